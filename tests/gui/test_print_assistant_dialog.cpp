// The Print Assistant's pages carrying the choices into the assistant, and on the sample
// markbook under a real X server: two of its pages and the pages of the report it makes, kept
// as PNGs in the build folder.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/print_assistant.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/print_assistant_dialog.h"
#include "model/results.h"
#include "pages/printing.h"
#include "render/qt_surface.h"
#include "sample_window.h"

using namespace qo;
using namespace qo::gui;

namespace {

// Looks the button up by its object name rather than its caption, so the clicks below do not
// depend on the text shown on the button.
QPushButton* button(QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Compares every radio button's caption with the resource message converted from CP1252 and ticks
// each match; a number with no matching caption leaves the choice unchanged.
void choose(QWidget& dialog, int messageNumber) {
    for (QRadioButton* choice : dialog.findChildren<QRadioButton*>())
        if (choice->text() == fromCp1252(message(messageNumber))) choice->setChecked(true);
}

}  // namespace

// Builds a store with one class, two students and one task, walks every page to the end, and
// checks that the ticks and options reach the assistant and the store.
TEST(PrintAssistantDialog, PagesCarryTheChoicesAndBackRetracesTheRoute) {
    JNotifyView hub;
    JQotBuffer store(hub, nullptr, "/tmp", [] { return 3; });
    JItem* klass = store.newClass();
    klass->set(kClassName, "7A");
    for (const char* family : {"Adams", "Brown"}) store.newStudent()->set(kStudentFamily, family);
    JMkTaskItem* quiz = store.newTask();
    quiz->set(kTaskName, "Quiz");
    store.refreshView();

    TdialQOTPrintHelper dialog(store);
    QPushButton* next = button(dialog, "next");
    // The first click leaves the opening page; the second, per its comment, picks a table.
    next->click();
    next->click();          // a table
    choose(dialog, 18697);  // student summaries
    next->click();
    ASSERT_EQ(dialog.assistant().page(), PrintPage::Students);
    next->click();
    // The click on the Students page with no student ticked sets message 16519, and the page
    // stays: only after a tick does the next click reach Tasks.
    EXPECT_EQ(dialog.statusText(), fromCp1252(message(16519)));
    // Item 1 is the second student; the last check finds that student tagged once the dialog is
    // accepted.
    dialog.findChild<QListWidget*>(QStringLiteral("students"))->item(1)->setCheckState(Qt::Checked);
    next->click();
    ASSERT_EQ(dialog.assistant().page(), PrintPage::Tasks);
    // Going back to Students clears the status text that was set there.
    button(dialog, "back")->click();
    EXPECT_EQ(dialog.assistant().page(), PrintPage::Students);
    EXPECT_EQ(dialog.statusText(), QString());
    next->click();
    dialog.findChild<QListWidget*>(QStringLiteral("tasks"))->item(0)->setCheckState(Qt::Checked);
    next->click();
    dialog.findChild<QCheckBox*>(QStringLiteral("gridLines"))->setChecked(true);
    next->click();
    ASSERT_EQ(dialog.assistant().page(), PrintPage::CheckPreview);
    // On the CheckPreview page the next button shows message 15150, and clicking it accepts the
    // dialog.
    EXPECT_EQ(next->text(), fromCp1252(message(15150)));
    next->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.assistant().result(), kReportStudentStatistics);
    EXPECT_TRUE(dialog.assistant().gridLines);
    EXPECT_TRUE(store.students().at(1)->hasBits(kStudentFlags, kStudentTagged));
}

// Drives the assistant on the sample markbook to a separated class report, saves two pages as
// PNGs, then runs the report and saves its first page.
TEST(Screenshot, PrintAssistantOnTheSampleMarkbook) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    const QString folder = QString::fromUtf8(QO_BUILD_DIR) + "/screenshots";
    QDir().mkpath(folder);
    JQotBuffer& store = sample.store();
    // The preview gets a printer entry of the no-printer kind before the assistant is prepared
    // with it.
    JPrinterList printers;
    JQotPreview preview;
    preview.setPrinter(&printers.noPrinter());
    preparePrintAssistant(store, preview);

    TdialQOTPrintHelper dialog(store, &sample.window);
    dialog.show();
    QPushButton* next = button(dialog, "next");
    next->click();
    next->click();
    choose(dialog, 18698);  // class statistics
    // Lets pending events run so the grabbed picture shows the new choice.
    test::processEventsFor(200);
    EXPECT_TRUE(dialog.grab().save(folder + "/print_assistant_table.png", "PNG"));
    next->click();
    auto* tasks = dialog.findChild<QListWidget*>(QStringLiteral("tasks"));
    // Ticks every task, then unticks the last, so the saved picture holds both states.
    for (int i = 0; i < tasks->count(); ++i) tasks->item(i)->setCheckState(Qt::Checked);
    tasks->item(tasks->count() - 1)->setCheckState(Qt::Unchecked);
    test::processEventsFor(200);
    EXPECT_TRUE(dialog.grab().save(folder + "/print_assistant_tasks.png", "PNG"));
    next->click();
    next->click();          // every class
    choose(dialog, 18713);  // separated: a block per class
    next->click();
    dialog.findChild<QCheckBox*>(QStringLiteral("shadeLines"))->setChecked(true);
    next->click();
    next->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(runPrintAssistant(store, preview, dialog.assistant(), 0));
    EXPECT_EQ(preview.lastReportKind(), kReportPrintAssistant);

    ImagePrintJob job(210, 297, false, 96);
    // Prints every page of the preview into images; the test needs at least one and saves the
    // first.
    preview.pages().printAll(job);
    ASSERT_FALSE(job.images().empty());
    EXPECT_TRUE(job.images().front().save(folder + "/print_assistant_preview.png", "PNG"));
    sample.window.close();
}
