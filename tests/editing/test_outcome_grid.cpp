// The Outcomes page's model: sizes, cell texts, links and tags by pointer, the outcome-editing
// cells, the descriptor cut-offs and the outcome results table.
#include <gtest/gtest.h>

#include <string>

#include "editing/outcome_grid.h"
#include "editing_fixture.h"
#include "foundation/string_table.h"

namespace qo::editingtest {
namespace {

// Helpers over EditingTest that write outcomes and descriptor levels straight into the store;
// grid() reaches the outcomes page through the tool.
class OutcomeGrid : public EditingTest {
protected:
    JQotOutcomeGridUI& grid() { return tool->outcomes(); }
    JItem* addOutcome(const std::string& code, const std::string& name) {
        JItem* o = store->newOutcome();
        o->set(kOutcomeCode, code);
        o->set(kOutcomeName, name);
        return o;
    }
    // Names and cut-offs are parallel bar-separated lists. With High|Low and 50|0, 15.26 of 20
    // (76.3 percent) reads High and 5 of 20 (25 percent) reads Low in the tests below.
    void setLevels(const std::string& names, const std::string& cutoffs) {
        store->setPreferenceText(kPrefDescriptors, kPrefStrA, names);
        store->setPreferenceText(kPrefDescriptorCutoffs, kPrefStrA, cutoffs);
    }
};

// An empty markbook gives three rows (one fixed) and five columns (two fixed). One outcome adds a
// row and one task adds a column, while the fixed counts grow to three rows and, with the flag
// false, five columns.
TEST_F(OutcomeGrid, SizesFollowTheOutcomesTasksAndEditingMode) {
    EXPECT_EQ(grid().rowCount(), 3);
    EXPECT_EQ(grid().fixedRowCount(), 1);
    EXPECT_EQ(grid().colCount(), 5);
    EXPECT_EQ(grid().fixedColCount(false), 2);
    addOutcome("O1", "Reading");
    addTask("T1");
    EXPECT_EQ(grid().rowCount(), 4);
    EXPECT_EQ(grid().fixedRowCount(), 3);
    EXPECT_EQ(grid().colCount(), 6);
    EXPECT_EQ(grid().fixedColCount(false), 5);
    EXPECT_EQ(grid().fixedColCount(true), 2);
}

TEST_F(OutcomeGrid, TheGridStudentsLevelAndResultsShowOnlyWithAStudent) {
    setLevels("High|Low", "50|0");
    JItem* k = addClass("10A");
    JItem* s = addStudent(k, "Brown", "Ann");
    JMkTaskItem* t = addTask("Essay", "20", 1);
    JItem* o = addOutcome("O1", "Reading");
    o->setInt(outcomeLinkField(t->key()), kOutcomeLinkCounts);
    set(s, t, "15.26");
    show(nullptr);

    // With no student, the student cell, level and result stay empty while the outcome name still
    // shows.
    grid().setStudent(nullptr);
    EXPECT_EQ(grid().cellText(1, 3), "");
    EXPECT_EQ(grid().cellText(3, 4), "");
    EXPECT_EQ(grid().cellText(3, 5), "");
    EXPECT_EQ(grid().cellText(3, 3), "Reading");
    // itemAtCell reports the item behind the cell last read with cellText, so each check depends
    // on the read just before it.
    EXPECT_EQ(grid().itemAtCell(), o);
    EXPECT_EQ(grid().cellText(3, 1), "1");
    EXPECT_EQ(grid().itemAtCell(), nullptr);

    // Taking the current student fills row 1 with the name and task. Row 3 gets the level High and
    // the result 15.26 shown as 15.3.
    grid().takeCurrentStudent();
    EXPECT_EQ(grid().cellText(1, 3), s->name());
    EXPECT_EQ(grid().cellText(1, 5), "Essay");
    EXPECT_EQ(grid().cellText(2, 5), "20");
    EXPECT_EQ(grid().cellText(3, 4), "High");
    EXPECT_EQ(grid().cellText(3, 5), "15.3");
    EXPECT_EQ(grid().cellFormat(3, 5), 2050);
    EXPECT_EQ(grid().cellFormat(1, 5), 2048 + 16);
    EXPECT_EQ(grid().cellFormat(3, 3), 2048);
}

TEST_F(OutcomeGrid, TheRightButtonTogglesLinksUnlessLockedAndAnyButtonTags) {
    JMkTaskItem* t = addTask("Essay");
    JItem* o = addOutcome("O1", "Reading");
    show(nullptr);
    // Only the right button (true) toggles the link; a left press leaves the cell unlinked. Each
    // toggle marks the store modified, and store->undo() takes it back.
    EXPECT_EQ(grid().cellMarks(3, 5), kOutcomeCellUnlinked);
    grid().pressAt(3, 5, false);
    EXPECT_EQ(grid().cellMarks(3, 5), kOutcomeCellUnlinked);
    grid().pressAt(3, 5, true);
    EXPECT_EQ(grid().cellMarks(3, 5), kOutcomeCellLinked);
    EXPECT_TRUE(store->isModified());
    grid().pressAt(3, 5, true);
    EXPECT_EQ(grid().cellMarks(3, 5), kOutcomeCellUnlinked);
    store->undo();
    EXPECT_EQ(grid().cellMarks(3, 5), kOutcomeCellLinked);

    // A press in column 0 toggles the row tag with either button. It keeps doing so after
    // kMethodOutcomesLocked stops the right button from unlinking.
    grid().pressAt(3, 0, false);
    EXPECT_TRUE(grid().cellTagged(3, 0));
    store->setPreferenceInt(kPrefMethods, kPrefFlags, kMethodOutcomesLocked);
    grid().pressAt(3, 5, true);
    EXPECT_EQ(grid().cellMarks(3, 5), kOutcomeCellLinked);
    grid().pressAt(3, 0, true);
    EXPECT_FALSE(grid().cellTagged(3, 0));
    (void)t;
    (void)o;
}

TEST_F(OutcomeGrid, OnlyTheCodeAndNameKeepWhatIsTypedTrimmedAndAnEditCanBeUndone) {
    setLevels("High|Low", "50|0");
    JItem* o = addOutcome("O1", "Reading");
    show(nullptr);
    // An edit given up leaves nothing to undo.
    const int records = store->undoList().recordCount();
    // Cancelling straight after beginEdit adds no undo record.
    grid().beginEdit(3, 3);
    grid().cancelEdit();
    EXPECT_EQ(store->undoList().recordCount(), records);
    grid().beginEdit(3, 3);
    // Surrounding spaces are trimmed. The level column and the heading row ignore typed text, so
    // the header still reads Outcome name.
    grid().setCellText(3, 3, " Writing ");
    grid().setCellText(3, 2, "W1");
    grid().setCellText(3, 4, "High");
    grid().setCellText(2, 3, "Heading");
    EXPECT_EQ(o->name(), "Writing");
    EXPECT_EQ(o->getValue(kOutcomeCode), "W1");
    EXPECT_EQ(grid().cellText(2, 3), "Outcome name");
    // One undo restores both name and code, so everything after the second beginEdit forms a
    // single step.
    store->undo();
    EXPECT_EQ(o->name(), "Reading");
    EXPECT_EQ(o->getValue(kOutcomeCode), "O1");
}

TEST_F(OutcomeGrid, EditedCutoffsAreStoredInThirtySlots) {
    setLevels("A|B|C|D|E||", "80|70|60|50|0");
    JItem* o = addOutcome("O1", "Reading");
    show(nullptr);
    // Row 3 is the first outcome row. The queued accept makes the fake dialog return true after
    // editGrid has run on it.
    grid().setCurrentOutcome(3);
    dialogs.queueAccept(DialogKind::StringGrid);
    dialogs.editGrid = [](TdialQOStringGrid& box) {
        // Empty level names are dropped: five named levels plus the header row give six rows, with
        // cut-offs in column 1.
        EXPECT_EQ(box.rowCount(), 6);
        EXPECT_EQ(box.cell(0, 1), "Cut-off");
        EXPECT_EQ(box.cell(5, 0), "E");
        EXPECT_EQ(box.cell(1, 1), "80");
        int row = 1;
        for (const char* cut : {"85", "75", "65", "50", "0"}) box.setCell(row++, 1, cut);
    };
    EXPECT_TRUE(grid().editCutoffs(dialogs));
    // The five edited cut-offs use four bars, and 25 more pad the text to 30 bar-separated slots.
    EXPECT_EQ(o->getValue(kOutcomeCutoffs), "85|75|65|50|0" + std::string(25, '|'));
}

TEST_F(OutcomeGrid, TheResultsTableListsTaggedStudentsByOutcome) {
    setLevels("High|Low", "50|0");
    JItem* k = addClass("10A");
    JItem* ann = addStudent(k, "Brown", "Ann");
    JItem* bob = addStudent(k, "Smith", "Bob");
    JMkTaskItem* t = addTask("Essay", "20");
    JItem* o1 = addOutcome("O1", "Reading");
    addOutcome("O2", "Writing");
    o1->setInt(outcomeLinkField(t->key()), kOutcomeLinkCounts);
    set(ann, t, "15");
    bob->setBits(kStudentFlags, kStudentTagged);
    set(bob, t, "5");
    show(nullptr);
    // Only the tagged student, Smith, is listed, with one row per outcome after the header. 5 of
    // 20 gives 25 percent and Low for Reading, while the unlinked Writing row has no percent.
    const JStringTable table = outcomeResultsTable(*store);
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.get(0, 7), "Outcome Heading");
    EXPECT_EQ(table.get(1, 1), "Smith");
    EXPECT_EQ(table.get(1, 8), "25");
    EXPECT_EQ(table.get(1, 9), "Low");
    EXPECT_EQ(table.get(2, 7), "Writing");
    EXPECT_EQ(table.get(2, 8), "");
}

}  // namespace
}  // namespace qo::editingtest
