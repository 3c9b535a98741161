#include <stdlib.h>

#include <filesystem>

#include "editing_fixture.h"
#include "files/markbook_files.h"

#include "foundation/resource_strings.h"
#include "foundation/string_table.h"
#include "test_support.h"

namespace qo::editingtest {

class NoWaits : public FileWaits {
public:
    void wait(int) override {}
    int random(int) override { return 0; }
    std::time_t now() override { return 1700000000; }
};

class Tool : public EditingTest {
protected:
    void SetUp() override {
        a = addClass("7A");
        b = addClass("7B");
        ann = addStudent(a, "Adams", "Ann");
        bob = addStudent(a, "Brown", "Bob");
        cat = addStudent(a, "Cole", "Cat");
        dan = addStudent(b, "Dunn", "Dan");
        test = addTask("Test", "20", 1);
        exam = addTask("Exam", "100");
        set(ann, test, "12.25");
        set(bob, test, "15");
        set(cat, test, "9");
        set(ann, exam, "70");
        show(a);
    }
    void tagStudents(std::initializer_list<JItem*> students) {
        for (JItem* s : students) s->setBits(kStudentFlags, kStudentTagged);
    }

    JMkClassItem* a = nullptr;
    JMkClassItem* b = nullptr;
    JMkStudentItem* ann = nullptr;
    JMkStudentItem* bob = nullptr;
    JMkStudentItem* cat = nullptr;
    JMkStudentItem* dan = nullptr;
    JMkTaskItem* test = nullptr;
    JMkTaskItem* exam = nullptr;
};

TEST_F(Tool, FillDownAsksThenFillsTheRestAsOneUndoGroup) {
    // Without a current cell nothing is asked.
    store->setCurrentStudent(nullptr);
    tool->fillDown();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], message(18562));
    EXPECT_TRUE(dialogs.asked().empty());

    tool->cells().setCurrentCell(3, 8);  // Ann, Exam
    dialogs.setAnswer(18563, true);
    tool->fillDown();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text,
              "This command fills the rest of the Exam task with the contents of the current "
              "cell, which is \"70\". Do you want to do this?");
    EXPECT_EQ(get(bob, exam), "70");
    EXPECT_EQ(get(cat, exam), "70");
    EXPECT_EQ(get(dan, exam), "");  // not shown
    EXPECT_TRUE(cat->hasBits(kStudentFlags, kStudentResultsChanged));
    tool->undo();
    EXPECT_EQ(get(bob, exam), "");
    EXPECT_EQ(get(cat, exam), "");
    EXPECT_FALSE(store->undoList().canUndo());

    // From the last shown student nothing changes and nothing is recorded: the next undo takes
    // back the group before.
    tool->cells().setCurrentCell(4, 7);
    tool->cells().beginEdit(4, 7);
    tool->cells().setCellText(4, 7, "16");
    tool->cells().setCurrentCell(5, 8);
    tool->fillDown();
    EXPECT_EQ(store->undoList().recordCount(), 1);
    tool->undo();
    EXPECT_EQ(get(bob, test), "15");
}

TEST_F(Tool, TaskSettingsAndLocks) {
    tool->cells().setCurrentCell(3, 7);
    tool->setDecimalPlaces(0);
    EXPECT_EQ(tool->cells().cellText(3, 7), "12");
    tool->setAlignment(kTaskAlignCentre);
    tool->setAlignment(kTaskAlignLeft);
    EXPECT_EQ(test->getInt(kTaskFlags) & 0x7000, kTaskAlignLeft);
    tool->undo();
    EXPECT_EQ(test->getInt(kTaskFlags) & 0x7000, kTaskAlignCentre);

    // Locking the current task also locks the tagged ones; doing it again unlocks them all.
    JMkTaskItem* extra = addTask("Extra");
    show(a);
    tool->cells().setCurrentCell(3, 7);
    exam->setBits(kTaskFlags, kTaskTagged);
    extra->setBits(kTaskFlags, kTaskTagged);
    tool->lockResults();
    for (JItem* t :
         {static_cast<JItem*>(test), static_cast<JItem*>(exam), static_cast<JItem*>(extra)})
        EXPECT_TRUE(t->hasBits(kTaskFlags, kTaskLocked)) << t->name();
    tool->lockResults();
    for (JItem* t :
         {static_cast<JItem*>(test), static_cast<JItem*>(exam), static_cast<JItem*>(extra)})
        EXPECT_FALSE(t->hasBits(kTaskFlags, kTaskLocked)) << t->name();
    EXPECT_TRUE(hub.isPending(kChannelStore, kStoreRefreshView));

    tool->saveColumnWidths({0, 0, 0, 0, 0, 0, 0, 80, 64, 55});
    EXPECT_EQ(test->getInt(kTaskReservedD), 80);
    EXPECT_EQ(extra->getInt(kTaskReservedD), 55);
    tool->copyMaximumIntoWorkFile();
    EXPECT_TRUE(test->hasBits(kTaskFlags, kTaskCopyMaximum));
}

TEST_F(Tool, SexOfTheCurrentOrTheTaggedStudents) {
    tool->cells().setCurrentCell(3, 7);
    tool->setSex(true);
    EXPECT_TRUE(ann->hasBits(kStudentFlags, kStudentMale));
    EXPECT_TRUE(dialogs.asked().empty());

    tagStudents({bob, cat});
    tool->setSex(true);  // declined: nothing changes
    EXPECT_FALSE(bob->hasBits(kStudentFlags, kStudentMale));
    dialogs.setAnswer(18564, true);
    tool->setSex(true);
    EXPECT_TRUE(bob->hasBits(kStudentFlags, kStudentMale));
    EXPECT_TRUE(cat->hasBits(kStudentFlags, kStudentMale));
    tool->undo();
    EXPECT_FALSE(bob->hasBits(kStudentFlags, kStudentMale));
    EXPECT_TRUE(ann->hasBits(kStudentFlags, kStudentMale));
}

// Every character of Windows-1252 a teacher can type, with line breaks and a tab, typed into
// each note editor, is what a saved and reopened file holds.
TEST_F(Tool, NotesTypedInEveryEditorSurviveSaveAndReopen) {
    std::string typed = "line 1\r\nline 2\t";
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            typed.push_back(static_cast<char>(b));
    store->newOutcome();
    tool->cells().setCurrentCell(3, 7);
    const NoteOf kinds[] = {NoteOf::Student, NoteOf::Task, NoteOf::Class, NoteOf::Outcome};
    for (NoteOf kind : kinds) {
        dialogs.queueText(DialogKind::Spell, typed + std::to_string(static_cast<int>(kind)));
        EXPECT_TRUE(tool->editNote(kind));
    }
    const test::TempDir folder;
    const std::string path = folder.file("notes.mk");
    {
        NoWaits waits;
        MarkbookFiles files(*store, dialogs, waits);
        ASSERT_TRUE(files.saveMarkbook(*store, path));
        store->clear();
        ASSERT_TRUE(files.openMarkbook(path));
    }
    const JItem* noted[] = {store->students().at(0), store->tasks().at(0), store->classes().at(0),
                            store->outcomes().at(0)};
    const int fields[] = {kStudentNote, kTaskNote, kClassNote, kOutcomeNote};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(noted[k]->multiLineText(fields[k]), typed + std::to_string(k)) << k;
}

// The report comment opens in the editor with the statement bank when the program's folder
// holds one, and in the Spell Box when no folder does; either way the comment is stored with
// its line break, as one undo step.
TEST_F(Tool, ReportCommentIsEditedWithTheBankOrTheSpellBox) {
    JItem* ann = addStudent(addClass("7A"), "Smith", "Ann");
    store->setCurrentStudent(ann);
    JSpellChecker checker;
    struct Case {
        std::string programFolder;
        DialogKind kind;
    } cases[] = {{std::string(QO_SOURCE_DIR) + "/resources/sample", DialogKind::Report},
                 {"/nonexistent", DialogKind::Spell}};
    for (const Case& c : cases) {
        tool->setSpelling(checker, c.programFolder);
        dialogs.clearRecord();
        dialogs.queueText(c.kind, "Ann tries hard.\r\nWell done.");
        ASSERT_TRUE(tool->editComment()) << c.programFolder;
        ASSERT_EQ(dialogs.count(c.kind), 1);
        EXPECT_EQ(dialogs.asked().back().caption, "Report Comment - " + ann->name());
        EXPECT_EQ(ann->multiLineText(kStudentComment), "Ann tries hard.\r\nWell done.");
        tool->undo();
        EXPECT_EQ(ann->multiLineText(kStudentComment), "");
    }
}

TEST_F(Tool, TagCommandsAndDeletingTaggedItems) {
    tool->cells().setCurrentCell(3, 7);
    tool->tagAllStudents(true);
    EXPECT_TRUE(cat->hasBits(kStudentFlags, kStudentTagged));
    EXPECT_FALSE(dan->hasBits(kStudentFlags, kStudentTagged));  // not shown
    tool->reverseStudentTag();
    EXPECT_FALSE(ann->hasBits(kStudentFlags, kStudentTagged));

    // The tagged shown students go, untagged, as one undo group.
    const int32_t bobID = bob->getInt(kStudentCreateID);
    tool->deleteTaggedStudents();
    EXPECT_EQ(store->students().count(), 2);
    ASSERT_EQ(store->deletedStudents().count(), 2);
    EXPECT_FALSE(store->deletedStudents().at(0)->hasBits(kStudentFlags, kStudentTagged));
    tool->undo();
    EXPECT_EQ(store->students().count(), 4);
    EXPECT_EQ(store->deletedStudents().count(), 0);
    JItem* back = store->students().findInt(kStudentCreateID, bobID);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(get(back, test), "15");

    // A task used by a calculation stays (with the refusal); the others go.
    tool->tagAllTasks(true);
    exam->setBits(kTaskFlags, kTaskUsedByCalculation);
    tool->deleteTaggedTasks();
    EXPECT_EQ(store->tasks().count(), 1);
    EXPECT_EQ(store->tasks().at(0), exam);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("is used in a calculation"), std::string::npos);

    tool->clearAllTags();
    for (JItem* s : store->view()) EXPECT_FALSE(s->hasBits(kStudentFlags, kStudentTagged));
    EXPECT_FALSE(exam->hasBits(kTaskFlags, kTaskTagged));
}

TEST_F(Tool, DeletingTheCurrentCellsItem) {
    EXPECT_EQ(JQotUITool::itemAtCell(5, 2), CellItem::Student);
    EXPECT_EQ(JQotUITool::itemAtCell(3, 9), CellItem::Student);
    EXPECT_EQ(JQotUITool::itemAtCell(1, 7), CellItem::Task);
    EXPECT_EQ(JQotUITool::itemAtCell(2, 8), CellItem::Task);
    EXPECT_EQ(JQotUITool::itemAtCell(2, 5), CellItem::Class);
    EXPECT_EQ(JQotUITool::itemAtCell(1, 6), CellItem::Class);
    EXPECT_EQ(JQotUITool::itemAtCell(0, 7), CellItem::None);
    EXPECT_EQ(JQotUITool::itemAtCell(2, 6), CellItem::None);

    // A class with students refuses; the current student goes and undo brings it back.
    tool->cells().setCurrentCell(4, 7);
    EXPECT_FALSE(tool->deleteCurrent(CellItem::Class));
    EXPECT_EQ(store->classes().count(), 2);
    ASSERT_TRUE(tool->deleteCurrent(CellItem::Student));
    EXPECT_EQ(store->students().count(), 3);
    EXPECT_EQ(store->deletedStudents().at(0), bob);
    tool->undo();
    EXPECT_EQ(store->students().count(), 4);

    // The current task goes with its column; undo brings back its results.
    tool->cells().setCurrentCell(3, 7);
    ASSERT_TRUE(tool->deleteCurrent(CellItem::Task));
    EXPECT_EQ(store->tasks().count(), 1);
    tool->undo();
    ASSERT_EQ(store->tasks().count(), 2);
    const JItem* back = nullptr;
    for (JItem* t : store->tasks())
        if (t->name() == "Test") back = t;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(get(ann, back), "12.25");

    // With All students viewed there is no class to delete.
    show(nullptr);
    EXPECT_FALSE(tool->deleteCurrent(CellItem::Class));
}

TEST_F(Tool, MovingStudentsTasksAndUndeleting) {
    tagStudents({bob, cat});
    dialogs.queueSelection(DialogKind::Select, {1});
    tool->moveStudents();
    EXPECT_EQ(bob->getInt(kStudentClassKey), b->key());
    EXPECT_EQ(cat->getInt(kStudentClassKey), b->key());
    EXPECT_EQ(ann->getInt(kStudentClassKey), a->key());
    EXPECT_FALSE(bob->hasBits(kStudentFlags, kStudentTagged));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, "Move Students");
    tool->undo();
    EXPECT_EQ(cat->getInt(kStudentClassKey), a->key());

    // Reversing the task order renumbers the sequences; the refresh puts the list in order.
    dialogs.reorder = [](TdialQOOrderBox& box) { box.moveRow(1, 0); };
    dialogs.queueAccept(DialogKind::Order);
    tool->moveTasks();
    EXPECT_EQ(exam->getInt(kTaskSequence), 0);
    EXPECT_EQ(test->getInt(kTaskSequence), 1);
    store->refreshView();
    EXPECT_EQ(store->tasks().at(0), exam);
    EXPECT_EQ(tool->cells().cellText(1, 7), "Exam");

    // Undelete gives the chosen student back to the class viewed.
    store->deleteStudent(*dan);
    show(a);
    dialogs.queueSelection(DialogKind::MultiSelect, {0});
    tool->undeleteStudents();
    EXPECT_EQ(store->deletedStudents().count(), 0);
    JItem* back = store->students().findInt(kStudentCreateID, dan->getInt(kStudentCreateID));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getInt(kStudentClassKey), a->key());
}

TEST_F(Tool, CopyOnlyResultsAndBlockPasteRoundTrip) {
    tool->setImporter(nullptr);          // the cells only, as a block
    tool->cells().setCurrentCell(3, 7);  // Test is current, no task tagged
    tool->copyResults();
    // Every student of the markbook when none is tagged, in student-list order.
    EXPECT_EQ(clipboard.text(),
              "Adams\tAnn\t12.3\r\nBrown\tBob\t15.0\r\nCole\tCat\t9.0\r\nDunn\tDan\t\r\n");

    // Pasted as a block onto the Exam column, the rounded results land in view order.
    clipboard.setText("12.3\r\n15.0\r\n9.0\r\n");
    tool->cells().setCurrentCell(3, 8);
    EXPECT_EQ(tool->paste(), PasteResult::Block);
    EXPECT_EQ(get(ann, exam), "12.3");
    EXPECT_EQ(get(bob, exam), "15.0");
    EXPECT_EQ(get(cat, exam), "9.0");
    EXPECT_TRUE(hub.isPending(kChannelStore, kStoreLayoutChange));

    // One undo takes the whole paste back, including the students it only partly covered.
    tool->undo();
    EXPECT_EQ(get(ann, exam), "70");
    EXPECT_EQ(get(bob, exam), "");
    EXPECT_EQ(get(cat, exam), "");

    // Cells beyond the last row and column are dropped.
    clipboard.setText("a\tb\tc\r\nd\r\ne\r\nf\r\n");
    tool->cells().setCurrentCell(4, 8);
    tool->paste();
    EXPECT_EQ(get(bob, exam), "a");
    EXPECT_EQ(get(cat, exam), "d");
    EXPECT_EQ(store->view().count(), 3);
}

TEST_F(Tool, BlockPasteRecordsSoAnEarlierUndoCannotBringBackOldResults) {
    // An edit, then a paste over the same cell: undoing both must leave the original text and
    // undoing the edit alone must not bring back what the paste replaced.
    tool->setImporter(nullptr);
    tool->cells().setCurrentCell(3, 8);
    tool->cells().beginEdit(3, 8);
    tool->cells().setCellText(3, 8, "80");
    clipboard.setText("90\r\n");
    tool->paste();
    EXPECT_EQ(get(ann, exam), "90");
    tool->undo();
    EXPECT_EQ(get(ann, exam), "80");
    tool->undo();
    EXPECT_EQ(get(ann, exam), "70");
}

namespace {

class RecordingImporter : public PasteImporter {
public:
    bool applyTable(JStringTable& table, bool keepClasses, bool, bool) override {
        applied.push_back(table.get(0, 0) + "/" + table.get(1, 1) + (keepClasses ? "/keep" : ""));
        return answer;
    }
    bool pasteNames(JStringTable&) override {
        ++names;
        return false;
    }
    std::vector<std::string> applied;
    int names = 0;
    bool answer = true;
};

}  // namespace

TEST_F(Tool, PasteThroughTheImporterAndPasteOverExistingStudents) {
    RecordingImporter importer;
    tool->setImporter(&importer);
    tool->cells().setCurrentCell(3, 8);
    tool->cells().beginEdit(3, 8);

    // A copied QO-Tally table is made a universal table first, and its Decimal row dropped.
    clipboard.setText("QO-Tally\tx\tTest\r\nmax\tm\t20\r\nAdams\tAnn\t5\r\nDecimal\t\t1\r\n");
    EXPECT_EQ(tool->paste(), PasteResult::Applied);
    ASSERT_EQ(importer.applied.size(), 1u);
    EXPECT_EQ(importer.applied[0], "Family/QO-Tally 1");
    EXPECT_FALSE(store->undoList().canUndo());

    tool->cells().beginEdit(3, 8);
    EXPECT_EQ(tool->paste(true), PasteResult::Applied);
    EXPECT_EQ(importer.applied.back(), "Family/QO-Tally 1/keep");
    EXPECT_FALSE(store->undoList().canUndo());

    // Nothing happens to an outcome results table.
    clipboard.setText(
        "Class\tFamily\tGiven\tYear\tCourse\tSID\tCode\tOutcome Heading\tPercent\tLevel\t"
        "Outcome\r\n7A\tAdams\r\n");
    EXPECT_EQ(tool->paste(), PasteResult::Nothing);
    EXPECT_EQ(importer.applied.size(), 2u);

    // When neither the table nor the names apply, the block paste follows.
    importer.answer = false;
    clipboard.setText("66\r\n");
    EXPECT_EQ(tool->paste(), PasteResult::Block);
    EXPECT_EQ(importer.names, 1);
    EXPECT_EQ(get(ann, exam), "66");
}

TEST_F(Tool, CopyAndPasteRoundTripThroughTheUniversalTable) {
    tool->copy();
    set(ann, test, "1");
    set(bob, exam, "2");
    tool->cells().beginEdit(3, 7);
    EXPECT_EQ(tool->paste(true), PasteResult::Applied);  // Paste over existing students
    EXPECT_EQ(get(ann, test), "12.25");
    EXPECT_EQ(get(bob, exam), "");
    EXPECT_EQ(store->students().count(), 4);
    EXPECT_FALSE(store->undoList().canUndo());

    set(cat, test, "3");
    EXPECT_EQ(tool->paste(), PasteResult::Applied);
    EXPECT_EQ(get(cat, test), "9");
    EXPECT_EQ(store->students().count(), 4);
}

TEST_F(Tool, CopyWritesTheUniversalTable) {
    tool->copy();
    JStringTable table;
    JClipboard::instance().loadText();
    JStringTableClipboardReader reader(JClipboard::instance());
    table.read(reader);
    EXPECT_EQ(table.get(0, 2), "Family");
    EXPECT_EQ(table.get(1, 0), "QOLVN-1");
    EXPECT_EQ(table.rowCount(), 6);  // header, defaults, four students
    EXPECT_EQ(table.findRow(2, 2, "Adams"), 2);
    EXPECT_EQ(table.get(2, 5), "12.25");  // results as stored
}

}  // namespace qo::editingtest
