// The Outcomes page's grid under the pointer and the keys, the Estimate Assistant's buttons, and
// both drawn by a real X server on the sample markbook (kept as PNGs in the build folder).
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "editing/outcome_grid.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/estimate_assistant.h"
#include "gui/outcomes_grid.h"
#include "model/results.h"
#include "sample_window.h"

using namespace qo;
using namespace qo::gui;

using qo::test::screenshotFolder;

namespace {

// Sends only the press, with no release, to the viewport. The same button is passed as both the
// event's button and its held buttons. `twice` turns the press into a double-click event.
void press(QWidget* viewport, const QPoint& at, Qt::MouseButton button, bool twice = false) {
    QMouseEvent down(twice ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at,
                     viewport->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(viewport, &down);
}

// Each test gets a fresh markbook: one class "7A", one student, one task "Quiz" out of 20 and one
// outcome "Reading". The model and the grid are built on that markbook.
class OutcomesPageTest : public ::testing::Test {
protected:
    OutcomesPageTest() {
        store = std::make_unique<JQotBuffer>(hub, nullptr, "/tmp", [] { return 3; });
        JItem* klass = store->newClass();
        klass->set(kClassName, "7A");
        ann = store->newStudent();
        ann->set(kStudentFamily, "Adams");
        quiz = store->newTask();
        quiz->set(kTaskName, "Quiz");
        setTaskMaximumText(*quiz, "20");
        outcome = store->newOutcome();
        outcome->set(kOutcomeName, "Reading");
        // The view is refreshed after all the items exist and before the model and grid read the
        // store.
        store->refreshView();
        model = std::make_unique<JQotOutcomeGridUI>(*store);
        grid = std::make_unique<OutcomesGrid>(*store, *model);
        // The grid is sized before it is rebuilt. The tests depend on `cellRect` giving non-empty
        // rectangles for the cells they press.
        grid->resize(800, 300);
        grid->rebuild();
    }

    // `hub` is declared first so it is destroyed last, after the store that was given it.
    JNotifyView hub;
    std::unique_ptr<JQotBuffer> store;
    std::unique_ptr<JQotOutcomeGridUI> model;
    // Members are destroyed in reverse order, so the grid goes before the model it was built on,
    // and the model before the store.
    std::unique_ptr<OutcomesGrid> grid;
    JItem* ann = nullptr;
    JMkTaskItem* quiz = nullptr;
    JItem* outcome = nullptr;
};

// Row 3 is the one the test treats as the outcome's row.
TEST_F(OutcomesPageTest, ClicksLinkAndTagAndOutcomeEditingEditsTheName) {
    const QRect link = grid->cellRect(3, kOutcomeFirstTaskColumn);
    ASSERT_FALSE(link.isEmpty());
    // Each expectation checks the state after its own press. A left press leaves the link cell
    // unlinked, and a right press makes it linked again.
    press(grid->viewport(), link.center(), Qt::LeftButton);
    EXPECT_EQ(model->cellMarks(3, kOutcomeFirstTaskColumn), kOutcomeCellUnlinked);
    press(grid->viewport(), link.center(), Qt::RightButton);
    EXPECT_EQ(model->cellMarks(3, kOutcomeFirstTaskColumn), kOutcomeCellLinked);
    // A press in column 0 of the outcome row tags the outcome and also makes it the store's
    // current outcome.
    press(grid->viewport(), grid->cellRect(3, 0).center(), Qt::LeftButton);
    EXPECT_TRUE(outcome->hasBits(kOutcomeFlags, kOutcomeTagged));
    EXPECT_EQ(store->currentOutcome(), outcome);

    // Without outcome editing typing does nothing; with it the name is replaced.
    ASSERT_TRUE(grid->selectCell(3, kOutcomeNameColumn) || grid->currentRow() == 3);
    EXPECT_FALSE(grid->openEditor());
    grid->setEditing(true);
    ASSERT_TRUE(grid->selectCell(3, kOutcomeNameColumn));
    // With editing on, a printable key opens the editor. Its text is then set directly, and the
    // trailing space of "Writing " is dropped when the edit is committed.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("W"));
    QApplication::sendEvent(grid.get(), &typed);
    ASSERT_TRUE(grid->isEditing());
    grid->editor()->setText(QStringLiteral("Writing "));
    grid->commitEdit();
    EXPECT_EQ(outcome->name(), "Writing");
}

TEST_F(OutcomesPageTest, TheAssistantStaysOnAPageUntilItIsCompleteAndFinishEstimates) {
    EstimateAssistantDialog dialog(*store);
    QPushButton* next = dialog.findChild<QPushButton*>(QStringLiteral("next"));
    ASSERT_NE(next, nullptr);
    // The first Next only leaves the introduction page.
    next->click();  // introduction
    for (QRadioButton* choice : dialog.findChildren<QRadioButton*>())
        if (choice->text() == fromCp1252(message(18369))) choice->setChecked(true);
    next->click();
    ASSERT_EQ(dialog.assistant().page(), EstimatePage::Students);
    // The current student comes chosen; with nobody chosen Next is refused.
    auto* students = dialog.findChild<QListWidget*>(QStringLiteral("students"));
    ASSERT_NE(students, nullptr);
    EXPECT_EQ(students->item(0)->checkState(), Qt::Checked);
    students->item(0)->setCheckState(Qt::Unchecked);
    // With no student checked, Next stays on the Students page and leaves the button's caption as
    // it was, so the status line carries the refusal.
    next->click();
    EXPECT_EQ(dialog.statusText(),
              QStringLiteral(" At least one student must be selected before choosing Next."));
    EXPECT_EQ(dialog.assistant().page(), EstimatePage::Students);
    EXPECT_EQ(next->text(), fromCp1252(message(15098)));

    students->item(0)->setCheckState(Qt::Checked);
    // Four more Nexts with the default answers reach Details, where the button's caption changes
    // and its click accepts the dialog.
    for (int i = 0; i < 4; ++i) next->click();
    ASSERT_EQ(dialog.assistant().page(), EstimatePage::Details);
    EXPECT_EQ(next->text(), fromCp1252(message(15150)));
    next->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Counts the pixels in `area` that match `kind`. The area is first clipped to the image, so a cell
// partly off the grab reads no pixel outside it, and an area wholly outside counts 0. The loops
// use inclusive bounds because `QRect::bottom()` and `QRect::right()` are inclusive.
int countPixels(const QImage& image, const QRect& area, bool (*kind)(QRgb)) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (kind(image.pixel(x, y))) ++count;
    return count;
}

}  // namespace

TEST(Screenshot, OutcomesPageOnTheSampleMarkbook) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    // The Outcomes tab is found by its resource text. A missing tab gives -1, which the next
    // assertion stops on.
    const int tab = sample.window.tabTexts().indexOf(fromCp1252(message(18722)));
    ASSERT_GE(tab, 0);
    sample.window.selectTab(tab);
    OutcomesGrid* grid = sample.window.outcomesGrid();
    ASSERT_NE(grid, nullptr);
    // Presses the tag column of the second outcome row through the model directly, so only that
    // row should carry the flag.
    grid->model().pressAt(kOutcomeFirstRow + 1, kOutcomeTagColumn, false);
    // Lets the grid repaint before the grab; the tag would not appear in an unpainted image.
    test::processEventsFor(300);
    const QImage shot = grid->grab().toImage();
    EXPECT_TRUE(shot.save(screenshotFolder() + "/outcomes_page.png", "PNG"));
    EXPECT_TRUE(sample.window.grab().save(screenshotFolder() + "/outcomes_window.png", "PNG"));

    // The tagged outcome's flag, and the link picture on the linked tasks only.
    const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
    const auto cell = [&](int row, int column) {
        return grid->cellRect(row, column).translated(origin);
    };
    // Fixed colour bands: a strongly red pixel counts as flag, and a strongly green one as the
    // link picture.
    const auto red = [](QRgb p) { return qRed(p) > 160 && qGreen(p) < 100 && qBlue(p) < 100; };
    const auto green = [](QRgb p) { return qGreen(p) > 100 && qRed(p) < 90 && qBlue(p) < 90; };
    EXPECT_GT(countPixels(shot, cell(kOutcomeFirstRow + 1, 0), red), 0);
    EXPECT_EQ(countPixels(shot, cell(kOutcomeFirstRow, 0), red), 0);
    int linked = 0;
    for (int column = kOutcomeFirstTaskColumn; column < grid->model().colCount(); ++column) {
        // Columns scrolled out of view give empty rectangles, and the loop stops at the first one,
        // so only drawn cells are checked.
        if (grid->cellRect(kOutcomeFirstRow, column).isEmpty()) break;
        const bool isLinked =
            grid->model().cellMarks(kOutcomeFirstRow, column) == kOutcomeCellLinked;
        linked += isLinked ? 1 : 0;
        // Each visible task cell must show green exactly when the model marks it linked, which
        // catches both a missing and a stray picture.
        EXPECT_EQ(countPixels(shot, cell(kOutcomeFirstRow, column), green) > 0, isLinked)
            << "column " << column;
    }
    // At least one linked column keeps the check above from passing with nothing compared.
    EXPECT_GT(linked, 0);
    sample.window.close();
}

TEST(Screenshot, EstimateAssistantOnTheSampleMarkbook) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    EstimateAssistantDialog dialog(sample.store(), &sample.window);
    dialog.show();
    QPushButton* next = dialog.findChild<QPushButton*>(QStringLiteral("next"));
    ASSERT_NE(next, nullptr);
    // Through to the guide question, then on to the details with every "Yes".
    for (int i = 0; i < 3; ++i) next->click();
    ASSERT_EQ(dialog.assistant().page(), EstimatePage::Guide);
    test::processEventsFor(200);
    EXPECT_TRUE(dialog.grab().save(screenshotFolder() + "/estimate_assistant_guide.png", "PNG"));
    next->click();
    // Two more Nexts, answering "Yes" by default, reach the details page.
    next->click();
    ASSERT_EQ(dialog.assistant().page(), EstimatePage::Details);
    test::processEventsFor(200);
    EXPECT_TRUE(dialog.grab().save(screenshotFolder() + "/estimate_assistant_details.png", "PNG"));
    // Rejecting closes the dialog without making estimates.
    dialog.reject();
    sample.window.close();
}
