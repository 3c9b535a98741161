// Undo gives back exactly the markbook as it was: the whole written file, line by line, is the
// same before a change and after its undo, with refreshes in between.
#include <functional>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "files/markbook_format.h"

namespace qo::editingtest {

namespace {

class TextWriter : public JQotStandardWriter {
public:
    void writeLine(std::string_view line) override {
        text.append(line);
        text += "\r\n";
    }
    std::string text;
};

class UndoExact : public EditingTest {
protected:
    // Three of each kind, so that the middle one can go; 7X has no students.
    void build() {
        store->clear();
        JItem* a = addClass("7A");
        addClass("7X");
        JItem* b = addClass("7B");
        ann = addStudent(a, "Adams", "Ann");
        bob = addStudent(a, "Brown", "Bob");
        cat = addStudent(b, "Cole", "Cat");
        test = addTask("Test");
        exam = addTask("Exam");
        quiz = addTask("Quiz");
        set(ann, test, "12");
        set(bob, exam, "88");
        set(cat, exam, "71");
        set(cat, quiz, "5");
        for (const char* name : {"O1", "O2", "O3"}) store->newOutcome()->set(kOutcomeName, name);
        store->setCurrentClass(nullptr);
        store->refreshView();
        store->undoList().clearRecords();
    }
    // The written markbook, the CreateID counter aside (a restored item draws a new one). The
    // statistics written with the tasks are those of the students shown, and the maximum's
    // cache bits go with the file, so both are taken in the same state each time: all students
    // shown, every maximum read. A task's "results changed" mark only says that its results may
    // differ from a copy's; an undone edit leaves it, so it is not compared.
    std::string written() {
        store->setCurrentClass(nullptr);
        store->refreshView();
        store->computeStatistics();
        for (JMkTaskItem* t : store->taskItems()) {
            taskMaximum(*t);
            t->clearBits(kTaskFlags, kTaskResultsChanged);
        }
        store->preference(kPrefMethods)->setInt(kPrefIntB, 0);
        TextWriter writer;
        write(*store, writer);
        return writer.text;
    }
    void command(const std::function<void()>& change) {
        store->undoList().beginGroup();
        change();
        store->undoList().endGroup();
        store->refreshView();
    }

    JItem* ann = nullptr;
    JItem* bob = nullptr;
    JItem* cat = nullptr;
    JMkTaskItem* test = nullptr;
    JMkTaskItem* exam = nullptr;
    JMkTaskItem* quiz = nullptr;
};

}  // namespace

TEST_F(UndoExact, EveryRecordedChangeUndoesToTheSameFile) {
    struct Case {
        const char* name;
        std::vector<std::function<void()>> commands;  // each one undo group
    };
    const std::vector<Case> cases = {
        {"edit a result",
         {[&] {
             store->recordStudentEdit(*bob);
             store->setCellText(store->rowOfStudent(*bob), store->columnOfTask(*exam), "90");
         }}},
        {"edit a task", {[&] {
             store->recordEdit(*exam);
             exam->set(kTaskName, "Final");
         }}},
        {"new student", {[&] {
             store->setCurrentClass(store->classes().at(0));
             store->newStudent();
         }}},
        {"new task", {[&] { store->newTask(); }}},
        {"new class", {[&] { store->newClass(); }}},
        {"new outcome", {[&] { store->newOutcome(); }}},
        {"delete a student", {[&] { store->deleteStudent(*bob); }}},
        {"delete a task", {[&] { store->deleteTask(*exam); }}},
        {"delete a class", {[&] { store->deleteClass(*store->classes().at(1)); }}},
        {"delete an outcome", {[&] { store->deleteOutcome(*store->outcomes().at(1)); }}},
        {"delete two tasks", {[&] {
             store->deleteTask(*quiz);
             store->deleteTask(*test);
         }}},
        {"delete a task, then a new task takes its key",
         {[&] { store->deleteTask(*exam); }, [&] { store->newTask(); }}},
        {"a new task empties the slot a deleted student still holds",
         {[&] { store->deleteTask(*quiz); }, [&] { store->deleteStudent(*cat); },
          [&] { store->newTask(); }}},
    };
    for (const Case& c : cases) {
        build();
        const std::string before = written();
        for (const auto& change : c.commands) command(change);
        EXPECT_NE(written(), before) << c.name;
        for (std::size_t i = 0; i < c.commands.size(); ++i) {
            tool->undo();
            store->refreshView();
        }
        EXPECT_EQ(written(), before) << c.name;
        EXPECT_FALSE(store->undoList().canUndo()) << c.name;
    }
}

}  // namespace qo::editingtest
