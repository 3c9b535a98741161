#include "editing_fixture.h"

#include "foundation/resource_strings.h"

namespace qo::editingtest {

namespace {

// Every digit 7 pixels wide, every text 12 high.
class FixedMetrics : public TextMetrics {
public:
    int textWidth(std::string_view text) const override {
        return 7 * static_cast<int>(text.size());
    }
    int textHeight(std::string_view) const override { return 12; }
};

}  // namespace

class CellModel : public EditingTest {
protected:
    void SetUp() override {
        a = addClass("7A");
        a->set(kClassTeacherFamily, "Smith");
        a->set(kClassTeacherGiven, "Ann");
        b = addClass("7B");
        ann = addStudent(a, "Adams", "Ann");
        bob = addStudent(a, "Brown", "Bob");
        cat = addStudent(b, "Cole", "Cat");
        test = addTask("Test 1", "20", 1);
        exam = addTask("Exam", "100");
        set(ann, test, "12.345");
        set(bob, test, "Abs");
        set(ann, exam, "85");
        show(a);
    }
    JQotCellModel& cells() { return tool->cells(); }

    JMkClassItem* a = nullptr;
    JMkClassItem* b = nullptr;
    JMkStudentItem* ann = nullptr;
    JMkStudentItem* bob = nullptr;
    JMkStudentItem* cat = nullptr;
    JMkTaskItem* test = nullptr;
    JMkTaskItem* exam = nullptr;
};

TEST_F(CellModel, TextsOfEveryRowAndColumnKind) {
    JQotCellModel& c = cells();
    EXPECT_EQ(c.rowCount(), 5);
    EXPECT_EQ(c.columnCount(), 9);

    // Headings: the teacher over the names, the class name and the captions on the maximum row.
    EXPECT_EQ(c.cellText(1, 5), "Smith");
    EXPECT_EQ(c.cellText(1, 6), "Ann");
    EXPECT_EQ(c.cellText(2, 3), "SID");
    EXPECT_EQ(c.cellText(2, 4), "Preferred");
    EXPECT_EQ(c.cellText(2, 5), "7A");
    EXPECT_EQ(c.itemAtCell(), a);
    EXPECT_EQ(c.cellText(1, 7), "Test 1");
    EXPECT_EQ(c.cellText(2, 7), "20");
    test->set(kTaskReservedA, "0.5");
    EXPECT_EQ(c.cellText(0, 7), "0.5");

    // Students in view order; the result is shown rounded but edited as stored.
    EXPECT_EQ(c.cellText(3, 1), "1");
    EXPECT_EQ(c.cellText(4, 1), "2");
    EXPECT_EQ(c.cellText(3, 5), "Adams");
    EXPECT_EQ(c.itemAtCell(), ann);
    EXPECT_EQ(c.cellText(3, 7), "12.3");
    EXPECT_EQ(c.editText(3, 7), "12.345");
    EXPECT_EQ(c.cellText(4, 7), "Abs");
    EXPECT_EQ(c.cellText(4, 8), "");
    // The class column names the class only while all students are shown.
    EXPECT_EQ(c.cellText(3, 2), "");
    show(nullptr);
    EXPECT_EQ(c.cellText(5, 2), "7B");
    // With all students viewed the class cells hold the placeholder and edit nothing.
    EXPECT_EQ(c.cellText(1, 5), "");
    EXPECT_EQ(c.itemAtCell(), nullptr);

    // Outside the view and the task list every cell is empty and shows no item.
    EXPECT_EQ(c.cellText(40, 7), "");
    EXPECT_EQ(c.cellText(3, 40), "");
    EXPECT_EQ(c.itemAtCell(), nullptr);
}

TEST_F(CellModel, FormatsMarksAndHints) {
    JQotCellModel& c = cells();
    EXPECT_TRUE(c.cellFormat(1, 7).wordBreak);
    EXPECT_EQ(c.cellFormat(1, 7).alignment, CellAlignment::Left);
    EXPECT_EQ(c.cellFormat(0, 7).alignment, CellAlignment::Right);
    EXPECT_EQ(c.cellFormat(3, 7).alignment, CellAlignment::Right);
    EXPECT_EQ(c.cellFormat(3, 5).alignment, CellAlignment::Left);
    test->setBits(kTaskFlags, kTaskAlignCentre);
    EXPECT_EQ(c.cellFormat(3, 7).alignment, CellAlignment::Centre);
    EXPECT_EQ(c.cellFormat(2, 7).alignment, CellAlignment::Centre);
    EXPECT_EQ(c.cellFormat(0, 7).alignment, CellAlignment::Right);  // the tag row keeps right
    exam->setBits(kTaskFlags, kTaskAlignLeft);
    EXPECT_EQ(c.cellFormat(4, 8).alignment, CellAlignment::Left);

    EXPECT_EQ(c.cellMarks(0, 7), 0u);
    test->setBits(kTaskFlags, kTaskTagged | kTaskHasCalculation | kTaskFrozen | kTaskLocked);
    EXPECT_EQ(c.cellMarks(0, 7),
              kCellMarkTag | kCellMarkCalculation | kCellMarkFrozen | kCellMarkLock);
    test->set(kTaskNote, "bring calculators");
    EXPECT_EQ(c.cellMarks(1, 7), kCellMarkNote);
    bob->set(kStudentNote, "x");
    bob->setBits(kStudentFlags, kStudentTagged);
    EXPECT_EQ(c.cellMarks(4, 0), kCellMarkTag);
    EXPECT_EQ(c.cellMarks(4, 5), kCellMarkNote);
    EXPECT_EQ(c.cellMarks(4, 6), 0u);
    a->setBits(kClassFlags, kClassTagged);
    EXPECT_EQ(c.cellMarks(2, 1), kCellMarkTag);

    // The maximum row's hint takes the statistics afresh when they are out of date.
    set(bob, exam, "75");
    store->setModeBits(kModeStatisticsStale);
    EXPECT_EQ(c.cellHint(2, 8), "Mean = 80.00\rS.D. = 7.07");
    EXPECT_EQ(c.cellHint(1, 8), "Exam");
    EXPECT_EQ(c.cellHint(3, 6), ann->name());
    EXPECT_EQ(c.cellHint(3, 7), "");
    exam->set(kTaskCalculationArgs, "MKCalc:|Average|MKClass:|MKTask:|MKStrArg:|MKValArg:");
    exam->setBits(kTaskFlags, kTaskHasCalculation);
    EXPECT_EQ(c.cellHint(0, 8), "Average");
}

TEST_F(CellModel, GeometryFollowsTheAppearanceAndTheNameModes) {
    FixedMetrics metrics;
    JQotCellModel& c = cells();
    // Show class on, Show ID off, a single class viewed: columns 2 and 3 are hidden.
    store->preference(kPrefAppearance)->setInt(kPrefFlags, kAppearShowClass);
    GridGeometry g = c.geometry(metrics, 12, 12);
    EXPECT_EQ(g.rowHeight, 16);
    EXPECT_EQ(g.taskNameRowHeight, 32);  // two rows, room for two lines below the inset
    EXPECT_EQ(g.defaultColumnWidth, 56);
    EXPECT_EQ(g.columnWidths, (std::vector<int>{13, 28, 0, 0, 0, 112, 112, 56, 56}));
    EXPECT_EQ(g.fixedRows, 3);
    EXPECT_EQ(g.fixedColumns, 7);

    // A dragged width is kept (at least 8); the class column shows for all students.
    test->setInt(kTaskReservedD, 90);
    exam->setInt(kTaskReservedD, 3);
    show(nullptr);
    g = c.geometry(metrics, 12, 20);
    EXPECT_EQ(g.rowHeight, 21);
    EXPECT_EQ(g.columnWidths[2], 84);
    EXPECT_EQ(g.columnWidths[7], 90);
    EXPECT_EQ(g.columnWidths[8], 8);

    // Editing names opens the fixed part: task names take one fixed row, student names the
    // fixed columns up to the first shown name column.
    c.setNameModes({false, true, false});
    EXPECT_EQ(c.fixedRows(), 1);
    EXPECT_TRUE(c.isEditable(1, 7));
    EXPECT_FALSE(c.isEditable(3, 5));
    c.setNameModes({true, false, false});
    EXPECT_EQ(c.fixedColumns(), 5);
    EXPECT_TRUE(c.isEditable(3, 5));
    store->preference(kPrefAppearance)->setInt(kPrefFlags, kAppearShowID);
    EXPECT_EQ(c.fixedColumns(), 3);
    c.setNameModes({});
    EXPECT_FALSE(c.isEditable(1, 7));
    EXPECT_TRUE(c.isEditable(3, 7));
    EXPECT_FALSE(c.isEditable(0, 7));
}

TEST_F(CellModel, StoringAnEditWithItsUndo) {
    JQotCellModel& c = cells();
    c.setCurrentCell(3, 8);
    c.beginEdit(3, 8);
    c.setCellText(3, 8, "  90 ");
    EXPECT_EQ(get(ann, exam), "90");
    EXPECT_TRUE(store->isModified());
    EXPECT_EQ(store->undoList().undoCaption(), "Undo edited " + ann->name());

    // Above the maximum: kept, with the warning.
    c.beginEdit(4, 8);
    c.setCellText(4, 8, "110");
    EXPECT_EQ(get(bob, exam), "110");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), message(18076));

    // A locked task refuses and keeps the old text.
    test->setBits(kTaskFlags, kTaskLocked);
    c.setCellText(3, 7, "5");
    EXPECT_EQ(get(ann, test), "12.345");
    EXPECT_EQ(errors.back(), " Test 1 is locked. The results in this task cannot be changed.");

    // A line break typed into a name becomes a blank.
    c.beginEdit(1, 8);
    c.setCellText(1, 8, "Final\rexam");
    EXPECT_EQ(exam->name(), "Final exam");

    // Each undo takes back one edit and puts the user back on its cell.
    store->setCurrentStudent(cat);
    tool->undo();
    EXPECT_EQ(exam->name(), "Exam");
    tool->undo();
    EXPECT_EQ(get(bob, exam), "");
    tool->undo();
    EXPECT_EQ(get(ann, exam), "85");
    EXPECT_EQ(&store->currentStudent(), ann);
    EXPECT_EQ(&store->currentTask(), exam);
    EXPECT_FALSE(store->undoList().canUndo());
}

TEST_F(CellModel, TagClicksNotesAndEnter) {
    JQotCellModel& c = cells();
    JMkStudentItem* dan = addStudent(a, "Dunn", "Dan");
    JMkStudentItem* eve = addStudent(a, "Evans", "Eve");
    show(a);
    // Shift-click on row 6 with row 3 tagged tags the rows between.
    EXPECT_EQ(c.pointerPress(3, 0, false, false), CellClick::None);
    EXPECT_EQ(c.pointerPress(6, 0, true, false), CellClick::None);
    for (JItem* s : {static_cast<JItem*>(ann), static_cast<JItem*>(bob), static_cast<JItem*>(dan),
                     static_cast<JItem*>(eve)})
        EXPECT_TRUE(s->hasBits(kStudentFlags, kStudentTagged)) << s->name();

    EXPECT_EQ(c.pointerPress(0, 8, false, false), CellClick::None);
    EXPECT_TRUE(exam->hasBits(kTaskFlags, kTaskTagged | kTaskLastTagged));
    EXPECT_EQ(c.pointerPress(0, 7, false, false), CellClick::None);
    EXPECT_FALSE(exam->hasBits(kTaskFlags, kTaskLastTagged));
    EXPECT_EQ(c.pointerPress(2, 1, false, false), CellClick::None);
    EXPECT_TRUE(a->hasBits(kClassFlags, kClassTagged));

    EXPECT_EQ(c.pointerPress(1, 8, false, false), CellClick::TaskNote);
    EXPECT_EQ(&store->currentTask(), exam);
    EXPECT_EQ(c.pointerPress(4, 6, false, false), CellClick::StudentNote);
    EXPECT_EQ(&store->currentStudent(), bob);
    EXPECT_EQ(c.pointerPress(2, 5, false, false), CellClick::ClassNote);
    EXPECT_EQ(c.pointerPress(4, 8, false, false), CellClick::Select);
    c.setNameModes({true, false, false});
    EXPECT_EQ(c.pointerPress(4, 6, false, false), CellClick::Select);

    // A heading cell leaves no student or no task current, so a refresh keeps the grid there.
    c.setCurrentCell(4, 6);
    EXPECT_EQ(&store->currentStudent(), bob);
    EXPECT_FALSE(store->hasCurrentTask());
    c.setNameModes({false, true, false});
    c.setCurrentCell(kGridTaskNameRow, 8);
    EXPECT_FALSE(store->hasCurrentStudent());
    EXPECT_EQ(&store->currentTask(), exam);
    c.setNameModes({});

    // Enter starts from the store's current student, wherever a sort or the split view's
    // other grid has put it since this grid last chose a cell.
    c.setCurrentCell(3, 8);
    store->setCurrentStudent(bob);
    EXPECT_TRUE(c.enterPressed());
    EXPECT_EQ(hub.popInt(), 5);

    // Enter asks the window for the next row, except on the last one.
    c.setCurrentCell(5, 8);
    EXPECT_TRUE(c.enterPressed());
    EXPECT_EQ(hub.popInt(), 6);
    c.setCurrentCell(6, 8);
    EXPECT_FALSE(c.enterPressed());

    EXPECT_EQ(c.statusText(), "4 : 4  -  " + eve->name() + ":  Exam:  ");
    // The result as the cell shows it, not as it is stored.
    set(ann, test, "68.000000");
    c.setCurrentCell(3, 7);
    EXPECT_EQ(c.statusText(), "1 : 4  -  " + ann->name() + ":  Test 1:  68.0");
}

}  // namespace qo::editingtest

namespace qo::editingtest {

TEST_F(CellModel, DeleteClearsAResultAsOneUndoableChange) {
    JQotCellModel& c = cells();
    EXPECT_FALSE(c.clearResult(3, 6));  // a name is not a result
    EXPECT_FALSE(c.clearResult(4, 8));  // nothing to clear
    EXPECT_FALSE(store->undoList().canUndo());
    ASSERT_TRUE(c.clearResult(3, 8));
    EXPECT_EQ(get(ann, exam), "");
    tool->undo();
    EXPECT_EQ(get(ann, exam), "85");
    EXPECT_FALSE(store->undoList().canUndo());
}

}  // namespace qo::editingtest
