/*
 * Exercises MarksGrid on a real JQotBuffer whose JNotifyView hub is deferred, so what the store or
 * grid posts reaches the grid only when the fixture's idle() drains the hub. The fixture builds
 * one class, two students, a Quiz out of 20 and an Average calculated from it, then makes the
 * class current and settles the grid. Each test sends key and mouse events straight to the grid or
 * its editor and then checks the store, the text the cell model shows, the status text or the
 * painted pixels. Setup's undo records are cleared, so an undo in a test takes back only that
 * test's own edits.
 */
#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "foundation/notify_view.h"
#include "gui/cp1252.h"
#include "gui/marks_grid.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "popups/fixed_answers.h"

using namespace qo;
using namespace qo::gui;

namespace {

// A class of two students, a task out of 20 and an Average of it, shown in a grid whose
// notifications are delivered as the main window's idle step would.
class MarksGridTest : public ::testing::Test {
protected:
    MarksGridTest() {
        // Every bit of both channels is enabled before the store exists, so nothing the store
        // posts while it is being filled is dropped.
        hub.enable(kChannelStore, 0xFFFFFFFFu);
        hub.enable(kChannelWindow, 0xFFFFFFFFu);
        // The grid reacts first; then every bit still pending or urgent on any channel is cleared,
        // so a notification the grid ignores cannot keep deliverPending reporting work.
        hub.setHandler([this](JNotifyView& h) {
            if (grid) grid->handleNotifications(h);
            for (int channel = 0; channel <= h.highestChannel(); ++channel) {
                const uint32_t left = h.pendingBits(channel) | h.urgentBits(channel);
                // Shifting 1 left until it overflows to 0 visits each of the 32 bits once.
                for (uint32_t bit = 1; bit != 0; bit <<= 1)
                    if ((left & bit) != 0) h.testAndClear(channel, bit);
            }
        });
        // Deferred posting queues notifications until deliverPending runs the handler, as the main
        // window's idle step would.
        hub.setDeferred(true);
        store = std::make_unique<JQotBuffer>(hub, nullptr, "/tmp", [] { return 3; });
        klass = store->newClass();
        klass->set(kClassName, "7A");
        ann = store->newStudent();
        ann->set(kStudentFamily, "Adams");
        ann->set(kStudentGiven, "Ann");
        bob = store->newStudent();
        bob->set(kStudentFamily, "Brown");
        bob->set(kStudentGiven, "Bob");
        quiz = store->newTask();
        quiz->set(kTaskName, "Quiz");
        // A maximum of 20 makes Ann's 10 shown as 50 in the Average: 10 / 20 = 50%.
        setTaskMaximumText(*quiz, "20");
        average = store->newTask();
        average->set(kTaskName, "Average");
        setTaskMaximumText(*average, "100");
        // The calculation names the class and the quiz by their create IDs, so it can only be
        // written once both exist.
        average->set(kTaskCalculationArgs,
                     "MKCalc:|Average|MKClass:|" + std::to_string(klass->getInt(kClassCreateID)) +
                         "|MKTask:|" + std::to_string(quiz->getInt(kTaskCreateID)) +
                         "|MKStrArg:|MKValArg:");
        // Without this flag the arguments above are not treated as a calculation.
        average->setBits(kTaskFlags, kTaskHasCalculation);
        ann->set(resultSlot(quiz->key()), "10");
        // The grid is made after the data so its first rebuild already holds the two students and
        // both tasks; the size gives the viewport room for every column the tests touch.
        grid = std::make_unique<MarksGrid>(*store, dialogs);
        grid->resize(800, 400);
        store->setCurrentClass(klass);
        // Making the class current posts notifications; delivering them here rebuilds the grid
        // before any test reads a cell.
        idle();
        store->undoList().clearRecords();
    }
    // The grid goes first while the hub still holds a handler that dereferences it; the handler is
    // then dropped so nothing captured by this fixture is called afterwards.
    ~MarksGridTest() override {
        grid.reset();
        hub.setHandler({});
    }

    void idle() {
        // Handling one notification can post another, so delivery is repeated, but at most five
        // rounds, which bounds a chain that keeps posting.
        for (int i = 0; i < 5 && hub.deliverPending(); ++i) {
        }
    }
    // Only a press is sent, and synchronously; its text is what an editor inserts or what starts
    // typing in the grid.
    static void key(QWidget* target, int code, const QString& text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(target, &press);
    }
    // The cell model's text is in the store's single-byte encoding, so accented names compare as
    // bytes such as "\xE9".
    std::string shown(int row, int column) { return grid->cells().cellText(row, column); }

    // Members are destroyed in reverse order, so the hub outlives the dialogs, the store and the
    // grid that post to it.
    JNotifyView hub;
    // No answers are queued, so any dialog the grid asks through this is cancelled.
    FixedAnswers dialogs;
    std::unique_ptr<JQotBuffer> store;
    std::unique_ptr<MarksGrid> grid;
    // These point into the store, which owns the items.
    JMkClassItem* klass = nullptr;
    JMkStudentItem* ann = nullptr;
    JMkStudentItem* bob = nullptr;
    JMkTaskItem* quiz = nullptr;
    JMkTaskItem* average = nullptr;
};

}  // namespace

TEST_F(MarksGridTest, TypingAResultAndMovingOnUpdatesTheAverageAndUndoBringsItBack) {
    // Row 3 is Ann's, column 7 the Quiz and column 8 the Average: 10 of 20 shows as 50.
    EXPECT_EQ(shown(3, 8), "50");
    ASSERT_TRUE(grid->selectCell(3, 7));
    EXPECT_EQ(grid->statusText(), QString::fromLatin1("1 : 2  -  ") + fromCp1252(ann->name()) +
                                      QString::fromLatin1(":  Quiz:  10"));

    // Typing starts the editor with the typed text; the arrow commits and moves on.
    key(grid.get(), Qt::Key_1, QStringLiteral("1"));
    // A printable key on a selected cell opens the editor holding that character, so the next key
    // appends to it.
    ASSERT_TRUE(grid->isEditing());
    key(grid->editor(), Qt::Key_7, QStringLiteral("7"));
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("17"));
    // Down commits the text to the store and moves to row 4, Bob's row.
    key(grid->editor(), Qt::Key_Down);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_EQ(std::string(resultText(*ann, *quiz)), "17");
    // The Average is recomputed only when the notifications are delivered: 17 / 20 gives 85.
    idle();
    EXPECT_EQ(shown(3, 8), "85");

    // Undo brings the earlier text back, and the refresh the average with it.
    grid->tool().undo();
    idle();
    EXPECT_EQ(shown(3, 7), "10");
    EXPECT_EQ(shown(3, 8), "50");
    EXPECT_EQ(grid->currentRow(), 3);
}

TEST_F(MarksGridTest, EnterMovesDownThroughTheWindowAndEscapeKeepsTheOldText) {
    ASSERT_TRUE(grid->selectCell(3, 7));
    // Ctrl+Return opens the editor on the cell's current text instead of replacing it.
    key(grid.get(), Qt::Key_Return, {}, Qt::ControlModifier);
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("10"));
    grid->editor()->setText(QStringLiteral("99"));
    // Escape closes the editor without writing "99" to the store.
    key(grid->editor(), Qt::Key_Escape);
    EXPECT_EQ(std::string(resultText(*ann, *quiz)), "10");

    key(grid.get(), Qt::Key_3, QStringLiteral("3"));
    // Plain Return commits "3" and moves down, which also makes Bob the store's current student.
    key(grid->editor(), Qt::Key_Return);
    idle();
    EXPECT_EQ(std::string(resultText(*ann, *quiz)), "3");
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_EQ(&store->currentStudent(), bob);
}

TEST_F(MarksGridTest, TaskNameEditShowsInTheHeader) {
    // Names are edited only in the task names mode, which opens the header rows.
    EXPECT_FALSE(grid->selectCell(1, 7));
    // Turning on the second mode drops the fixed rows from three to one, so row 1 becomes an
    // editable task name cell.
    grid->setNameModes({false, true, false});
    EXPECT_EQ(grid->gridGeometry().fixedRows, 1);
    ASSERT_TRUE(grid->selectCell(1, 7));
    key(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing());
    // The editor holds Unicode; the store keeps the name as single-byte text, so "é" becomes
    // "\xE9".
    grid->editor()->setText(QString::fromUtf8("Quiz \u00E9t\u00E9"));
    key(grid->editor(), Qt::Key_Down);
    idle();
    EXPECT_EQ(quiz->name(), "Quiz \xE9t\xE9");
    EXPECT_EQ(shown(1, 7), "Quiz \xE9t\xE9");

    // The header cell is drawn: its pixels differ from an empty header's.
    QImage before(grid->viewport()->size(), QImage::Format_RGB32);
    {
        QPainter painter(&before);
        grid->paintCells(painter, before.size());
    }
    // Emptying only the cell's text and rebuilding gives the same grid with a blank header, so any
    // pixel difference comes from the drawn name.
    grid->cells().setCellText(1, 7, "");
    grid->rebuild();
    QImage after(grid->viewport()->size(), QImage::Format_RGB32);
    {
        QPainter painter(&after);
        grid->paintCells(painter, after.size());
    }
    // Only the header cell's rectangle is compared, so the rest of the grid does not matter.
    const QRect header = grid->cellRect(1, 7);
    ASSERT_FALSE(header.isEmpty());
    EXPECT_NE(before.copy(header), after.copy(header));
}

TEST_F(MarksGridTest, TagClicksAndCellPositions) {
    // Column 0 of Ann's row is her tag cell.
    const QRect tag = grid->cellRect(3, 0);
    ASSERT_FALSE(tag.isEmpty());
    EXPECT_EQ(grid->cellAt(tag.center()), std::make_pair(3, 0));
    // A left press on the tag toggles the student's tagged flag and marks the cell with the tag
    // mark.
    QMouseEvent press(QEvent::MouseButtonPress, tag.center(),
                      grid->viewport()->mapToGlobal(tag.center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    EXPECT_TRUE(ann->hasBits(kStudentFlags, kStudentTagged));
    EXPECT_EQ(grid->cells().cellMarks(3, 0), kCellMarkTag);
    // Hidden columns (class, ID, preferred) take no room.
    EXPECT_TRUE(grid->cellRect(3, 3).isEmpty());
    EXPECT_EQ(grid->cellAt(QPoint(-1, 5)), std::make_pair(-1, -1));
}

TEST_F(MarksGridTest, EveryChangeOfTheCurrentStudentScrollsTheGridToIt) {
    // Enough students that most of them lie below a short grid.
    std::vector<JMkStudentItem*> added;
    // Sixty more students push most rows far below a 200-pixel-high grid, so keeping the current
    // row visible needs scrolling.
    for (int i = 0; i < 60; ++i) {
        JMkStudentItem* student = store->newStudent();
        student->set(kStudentFamily, "Zed" + std::to_string(100 + i));
        student->set(kStudentGiven, "Pupil");
        added.push_back(student);
    }
    grid->resize(400, 200);
    // The grid is shown and events processed so the viewport has its real size before rectangles
    // are tested.
    grid->show();
    QApplication::processEvents();
    // True only when the current cell has a rectangle and all of it lies inside the visible
    // viewport.
    const auto inView = [&] {
        const QRect cell = grid->cellRect(grid->currentRow(), grid->currentColumn());
        return !cell.isEmpty() && grid->viewport()->rect().contains(cell);
    };
    store->setCurrentStudent(ann);
    store->hub().post(kChannelStore, kStoreRefreshView);
    idle();
    ASSERT_TRUE(grid->selectCell(3, 7));

    // A find, a sort, an undo or a new student makes another student current in the store;
    // the grid's next rebuild shows that student's row.
    store->setCurrentStudent(added.back());
    store->hub().post(kChannelStore, kStoreRedrawMarks);
    idle();
    ASSERT_EQ(&store->currentStudent(), added.back());
    // The added students come after Ann and Bob, so the last of them sits well past row 40.
    EXPECT_GT(grid->currentRow(), 40);
    EXPECT_TRUE(inView());

    store->setCurrentStudent(ann);
    store->hub().post(kChannelStore, kStoreRefreshView);
    idle();
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_TRUE(inView());
}

TEST_F(MarksGridTest, ClickingANameAnnouncesTheStudentWhoseNoteOpens) {
    ASSERT_TRUE(grid->selectCell(3, 7));
    QString announced;
    // The last status text the grid emits is kept, to see whose name the click announced.
    QObject::connect(grid.get(), &MarksGrid::statusTextChanged,
                     [&](const QString& text) { announced = text; });
    idle();
    // Bob's given name opens his note; the memo is cancelled (no answer queued).
    const QRect given = grid->cellRect(4, 6);
    ASSERT_FALSE(given.isEmpty());
    QMouseEvent press(QEvent::MouseButtonPress, given.center(),
                      grid->viewport()->mapToGlobal(given.center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    idle();
    EXPECT_EQ(&store->currentStudent(), bob);
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_TRUE(announced.contains(fromCp1252(bob->name()))) << announced.toStdString();
}
