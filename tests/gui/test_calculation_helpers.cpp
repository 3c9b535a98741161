// Help > Calculation assistant... walked to a stored calculation in a new task and taken back by
// Undo, and Edit > Preferences... changing a markbook preference; under an X server, pictures
// of two assistant pages and of the preferences dialog.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "files/markbook_fixture.h"
#include "foundation/notify_view.h"
#include "grid_typing.h"
#include "gui/calculation_assistant.h"
#include "gui/main_window.h"
#include "gui/modal_script.h"
#include "gui/preferences_dialog.h"
#include "gui/status_line.h"
#include "model/calculation_text.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "sample_window.h"
#include "shell/command_line.h"

using namespace qo;
using namespace qo::gui;
using qo::gui::test::whenShown;

using qo::test::screenshotFolder;

namespace {

// The same window as CalculationWindow, on a freshly written sample, but with no task added and no
// undo records cleared.
class HelperWindow : public ::testing::Test {
protected:
    HelperWindow() : book(settings.file("Year 7.mk")) {
        qo::test::writeSample(book);
        window = std::make_unique<TmainQOT32>(hub, settings.path(), data.path(), program.path());
        window->setFileWaits(waits);
        window->setCommandLine(parseCommandLine({book}, fileSystemProbe()));
        idle();
    }
    ~HelperWindow() override { window.reset(); }

    void idle() {
        for (int i = 0; i < 4; ++i) window->idleStep();
    }
    // A failed ASSERT returns only from this helper, and the test goes on to its checks.
    void trigger(const char* name) {
        QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        idle();
    }

    qo::test::TempDir settings, data, program;
    std::string book;
    JNotifyView hub;
    qo::test::ZeroWaits waits;
    std::unique_ptr<TmainQOT32> window;
};

// The assistant works from check states, not from selection. Exactly one item must have the name.
void check(QListWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    found.front()->setCheckState(Qt::Checked);
}

TEST_F(HelperWindow, AssistantStoresARankInANewTaskThatUndoTakesAway) {
    JQotBuffer& store = window->store();
    // The count is taken first, so the checks can show that exactly one task is added and that
    // Undo removes it.
    const int tasks = store.tasks().count();
    whenShown<CalculationAssistantDialog>([&](CalculationAssistantDialog& d) {
        d.pressNext();
        // Next with no task checked is refused with a message and the page stays the same; after a
        // task is checked, the next Next clears the message.
        d.pressNext();  // no task chosen
        EXPECT_EQ(d.statusText(), "At least one task must be selected before choosing Next.");
        check(d.findChild<QListWidget*>(QStringLiteral("tasks")), QStringLiteral("Test 1"));
        d.pressNext();
        EXPECT_TRUE(d.statusText().isEmpty());
        d.pressNext();  // a new column
        d.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("total"));
        d.pressNext();
        // The lowercase "total" is still refused next to the sample's "Total", so the name check
        // does not depend on case.
        EXPECT_TRUE(d.statusText().startsWith(QStringLiteral("There is already a task")));
        d.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Position"));
        d.pressNext();
        EXPECT_EQ(d.assistant().page(), HelperPage::SingleType);
        d.pressNext();  // Rank
        d.pressNext();  // all classes
        ASSERT_EQ(d.assistant().page(), HelperPage::Details);
        // On Details the Next button reads "&Finish", so the following pressNext stores the
        // calculation and closes the dialog.
        EXPECT_EQ(d.findChild<QAbstractButton*>(QStringLiteral("next"))->text(), "&Finish");
        d.pressNext();
    });
    trigger("calculationAssistantAction");
    ASSERT_EQ(store.tasks().count(), tasks + 1);
    JItem* position = store.tasks().findName("Position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(&store.currentTask(), position);
    EXPECT_EQ(calculationKind(position->getValue(kTaskCalculationArgs)), kCalcRank);
    for (JItem* s : store.students())
        EXPECT_EQ(resultText(*s, *position), s->getValue(kStudentFamily) == "Smith" ? "1" : "2");

    trigger("undoAction");
    EXPECT_EQ(store.tasks().count(), tasks);
    EXPECT_EQ(store.tasks().findName("Position"), nullptr);
}

TEST_F(HelperWindow, AssistantWeightsAreTypedDownTheGridWithEnter) {
    whenShown<CalculationAssistantDialog>([&](CalculationAssistantDialog& d) {
        d.pressNext();
        QListWidget* tasks = d.findChild<QListWidget*>(QStringLiteral("tasks"));
        check(tasks, QStringLiteral("Test 1"));
        check(tasks, QStringLiteral("Total"));
        d.pressNext();
        d.pressNext();  // a new column
        d.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Sum"));
        d.pressNext();
        d.findChild<QAbstractButton*>(QStringLiteral("multi2"))->setChecked(true);
        d.pressNext();
        ASSERT_EQ(d.assistant().page(), HelperPage::Weights);
        auto* weights = d.findChild<QTableWidget*>(QStringLiteral("weights"));
        // With the grid focused and row 0, column 1 current, keyTargetOf returns the grid, so the
        // first key opens an editor in that cell.
        weights->setFocus();
        weights->setCurrentCell(0, 1);
        // Kept from here to the end of the script, so only warnings from the typing and the Next
        // after it are counted.
        const qo::test::QtWarnings warnings;
        qo::test::typeInGrid(weights, QStringLiteral("60%"));
        qo::test::enterInGrid(weights);
        qo::test::typeInGrid(weights, QStringLiteral("40"));
        qo::test::enterInGrid(weights);
        EXPECT_EQ(weights->item(0, 1)->text(), "60%");
        // Each Enter commits the edit and moves down one row: "40" lands in row 1, not over "60%".
        EXPECT_EQ(weights->item(1, 1)->text(), "40");
        EXPECT_EQ(d.assistant().page(), HelperPage::Weights);  // Enter pressed no button
        EXPECT_TRUE(warnings.kept().isEmpty()) << warnings.kept().join('\n').toStdString();
        d.pressNext();
        // A failure here prints the status text, which tells why the weights were refused.
        EXPECT_EQ(d.assistant().page(), HelperPage::AllClasses) << d.statusText().toStdString();
        d.reject();
    });
    trigger("calculationAssistantAction");
}

TEST_F(HelperWindow, PreferencesLabelFollowsTheRowAndFlagsAreChosen) {
    whenShown<PreferencesDialog>([&](PreferencesDialog& d) {
        d.showNode(d.core().nodeOf(kPrefStandardise));
        const QString standardiseField = d.fieldLabel()->text();
        // The field label follows the grid's first row, and the advanced node's label must differ
        // from the standardise one.
        EXPECT_EQ(standardiseField, d.grid()->item(0, 0)->text());
        d.showNode(d.core().nodeOf(kPrefAdvanced));
        EXPECT_EQ(d.fieldLabel()->text(), d.grid()->item(0, 0)->text());
        EXPECT_NE(d.fieldLabel()->text(), standardiseField);
        // A Yes/No row offers its two texts; a text row is typed.
        const auto keep =
            d.grid()->findItems(QStringLiteral("Keep students sorted"), Qt::MatchExactly);
        ASSERT_EQ(keep.size(), 1);
        EXPECT_EQ(d.grid()->choicesAt(keep.front()->row(), 1),
                  (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        // Only column 1 offers choices; column 0 holds the row's name.
        EXPECT_TRUE(d.grid()->choicesAt(keep.front()->row(), 0).isEmpty());
        d.showNode(d.core().nodeOf(kPrefFolders));
        int typed = 0;
        for (int row = 0; row < d.grid()->rowCount(); ++row)
            if (d.grid()->choicesAt(row, 1).isEmpty()) ++typed;
        EXPECT_GT(typed, 2);  // the folders are typed
        d.reject();
    });
    trigger("preferencesAction");
}

TEST_F(HelperWindow, PreferencesChangeTheStandardiseDefault) {
    JQotBuffer& store = window->store();
    whenShown<PreferencesDialog>([&](PreferencesDialog& d) {
        d.showNode(d.core().nodeOf(kPrefStandardise));
        QTableWidget* grid = d.grid();
        ASSERT_EQ(grid->rowCount(), 2);  // Mean and S.D. below the Name heading
        // "0" is refused: the dialog stays open, the status line names the field, and the current
        // row moves to the row that was refused.
        grid->item(1, 1)->setText(QStringLiteral("0"));
        d.pressOk();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.statusLine()->coreText(), "Mean and S.D. must be a number.");
        EXPECT_EQ(grid->currentRow(), 1);
        grid->item(1, 1)->setText(QStringLiteral("15"));
        d.pressOk();
    });
    trigger("preferencesAction");
    // The accepted "15" is stored in the standardise preference's kPrefStrB, and the markbook
    // counts as changed.
    EXPECT_EQ(store.preferenceText(kPrefStandardise, kPrefStrB), "15");
    EXPECT_TRUE(store.isModified());
}

TEST(Screenshot, CalculationAssistantPagesAndPreferences) {
    // The screenshots need the xcb platform; under the offscreen platform the test is skipped.
    if (!qo::test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    qo::test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    whenShown<CalculationAssistantDialog>([&](CalculationAssistantDialog& d) {
        d.pressNext();
        QListWidget* tasks = d.findChild<QListWidget*>(QStringLiteral("tasks"));
        // Up to three tasks are checked, fewer when the sample lists fewer.
        for (int i = 0; i < 3 && i < tasks->count(); ++i)
            tasks->item(i)->setCheckState(Qt::Checked);
        // Events run before each grab, so the picture shows the page after it has repainted.
        qo::test::processEventsFor(300);
        EXPECT_TRUE(d.grab().save(screenshotFolder() + "/assistant_tasks.png", "PNG"));
        d.pressNext();
        d.pressNext();
        d.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Semester"));
        d.pressNext();
        d.findChild<QAbstractButton*>(QStringLiteral("multi3"))->setChecked(true);
        d.pressNext();
        QTableWidget* weights = d.findChild<QTableWidget*>(QStringLiteral("weights"));
        weights->item(0, 1)->setText(QStringLiteral("25%"));
        d.pressNext();  // the other weights are missing
        qo::test::processEventsFor(300);
        EXPECT_TRUE(d.grab().save(screenshotFolder() + "/assistant_weights.png", "PNG"));
        d.reject();
    });
    // The action is triggered directly: SampleWindow has no idle steps, and the modal dialog's own
    // loop runs the queued script.
    sample.window.findChild<QAction*>(QStringLiteral("calculationAssistantAction"))->trigger();
    whenShown<PreferencesDialog>([&](PreferencesDialog& d) {
        d.showNode(d.core().nodeOf(kPrefMethods));
        qo::test::processEventsFor(300);
        EXPECT_TRUE(d.grab().save(screenshotFolder() + "/preferences.png", "PNG"));
        d.reject();
    });
    sample.window.findChild<QAction*>(QStringLiteral("preferencesAction"))->trigger();
    // Closed before the SampleWindow's folders are destroyed at the end of the test.
    sample.window.close();
}

}  // namespace
