// The store is where every change to a markbook is made: these tests check the rules a teacher
// relies on (what becomes current, what is refused, how students are ordered) and that undo
// puts back exactly what was there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {
namespace {

// The hub handler collects the text of every error-line and message-box notice into messages, so
// tests can read what the store reported; it also clears structure-change notices. The store gets
// an identity source fixed at 7.
class Store : public ::testing::Test {
protected:
    Store() {
        hub.setHandler([this](JNotifyView& h) {
            if (h.testAndClear(kChannelWindow, kNotifyErrorLine))
                messages.push_back(h.messageText());
            if (h.testAndClear(kChannelWindow, kNotifyMessageBox))
                messages.push_back(h.messageText());
            h.testAndClear(kChannelStore, kStoreStructureChange);
        });
        store = std::make_unique<JQotBuffer>(hub, nullptr, "/home/t/QO-Tally", [] { return 7; });
    }

    JItem* addClass(const std::string& name) {
        JItem* c = store->newClass();
        c->set(kClassName, name);
        return c;
    }
    // The class is made current first because newStudent puts the student in the current class.
    JItem* addStudent(JItem* klass, const std::string& family, const std::string& given,
                      bool male = false) {
        store->setCurrentClass(klass);
        JItem* s = store->newStudent();
        s->set(kStudentFamily, family);
        s->set(kStudentGiven, given);
        if (male) s->setBits(kStudentFlags, kStudentMale);
        return s;
    }
    JMkTaskItem* addTask(const std::string& name, const std::string& maximum = "100") {
        JMkTaskItem* t = store->newTask();
        t->set(kTaskName, name);
        setTaskMaximumText(*t, maximum);
        return t;
    }
    // A student's result for a task lives in the result slot numbered by the task's key.
    void setResult(JItem* student, JItem* task, const std::string& text) {
        student->set(resultSlot(task->key()), text);
    }
    std::vector<std::string> viewNames() const {
        std::vector<std::string> names;
        for (JItem* s : store->view()) names.push_back(s->getValue(kStudentGiven));
        return names;
    }
    // A null current class makes the view hold every student.
    void showAll() {
        store->setCurrentClass(nullptr);
        store->refreshView();
    }

    JNotifyView hub;
    std::vector<std::string> messages;
    std::unique_ptr<JQotBuffer> store;
};

TEST_F(Store, NewItemsTakeFreeKeysFreshCreationNumbersAndBecomeCurrent) {
    // With no class at all, the first student brings a first class with it.
    JItem* s1 = store->newStudent();
    ASSERT_NE(s1, nullptr);
    ASSERT_EQ(store->classes().count(), 1);
    JItem* first = store->classes().at(0);
    // The class gets creation number 1 and the student 2: one counter serves classes, students and
    // tasks alike.
    EXPECT_EQ(first->key(), 1);
    EXPECT_EQ(first->getInt(kClassCreateID), 1);
    EXPECT_EQ(s1->getInt(kStudentClassKey), first->key());
    EXPECT_EQ(s1->getInt(kStudentCreateID), 2);
    EXPECT_EQ(&store->currentStudent(), s1);
    EXPECT_TRUE(store->isModified());

    // A new task becomes current and clears the current student; sequence numbers start at 0 and
    // follow creation order.
    JItem* t = store->newTask();
    EXPECT_EQ(t->key(), 1);
    EXPECT_EQ(t->getInt(kTaskSequence), 0);
    EXPECT_EQ(&store->currentTask(), t);
    EXPECT_FALSE(store->hasCurrentStudent());
    EXPECT_EQ(store->newTask()->getInt(kTaskSequence), 1);

    // A new class clears the current task. After one class, one student, two tasks and this class,
    // the shared counter stands at 5, the last number it issued.
    JItem* c2 = store->newClass();
    EXPECT_EQ(c2->key(), 2);
    EXPECT_EQ(&store->currentClass(), c2);
    EXPECT_FALSE(store->hasCurrentTask());
    EXPECT_EQ(store->preferenceInt(kPrefMethods, kMethodCreateIDCounter), 5);
}

TEST_F(Store, LimitsRefuseTheItemBeyondThemWithTheMarkbooksMessage) {
    for (int i = 0; i < kMaxClasses; ++i) ASSERT_NE(store->newClass(), nullptr);
    // Once kMaxClasses exist, newClass returns nullptr, adds nothing and reports the limit through
    // the hub.
    EXPECT_EQ(store->newClass(), nullptr);
    EXPECT_EQ(store->classes().count(), kMaxClasses);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), " A markbook cannot have more than 30 classes.");
    for (int i = 0; i < kMaxTasks; ++i) ASSERT_NE(store->newTask(), nullptr);
    // Task keys fill 1 to kMaxTasks, so the last accepted task takes the highest result slot and
    // one more is refused.
    EXPECT_EQ(store->tasks().at(kMaxTasks - 1)->key(), kMaxTasks);  // the last result slot
    EXPECT_EQ(store->newTask(), nullptr);
    EXPECT_EQ(messages.back(), " A markbook cannot have more than 200 tasks.");
}

TEST_F(Store, DeletingStudentsMovesCurrentToTheNeighbourAndNumbersTheDeleted) {
    JItem* c = addClass("7A");
    JItem* a = addStudent(c, "Able", "Ann");
    JItem* b = addStudent(c, "Baker", "Ben");
    JItem* d = addStudent(c, "Cole", "Cat");
    // The creation number follows the student through deletion and undeletion, unlike its key.
    const int32_t createB = b->getInt(kStudentCreateID);

    store->setCurrentStudent(d);
    store->deleteStudent(*d);  // the last: the one before becomes current
    EXPECT_EQ(&store->currentStudent(), b);
    store->setCurrentStudent(a);
    store->deleteStudent(*a);  // the student now at its place becomes current
    EXPECT_EQ(&store->currentStudent(), b);
    store->deleteStudent(*b);  // the only one: the placeholder
    EXPECT_FALSE(store->hasCurrentStudent());

    // Deleted students are numbered 1, 2 and 3 in the order they went: d, a, then b.
    ASSERT_EQ(store->deletedStudents().count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(store->deletedStudents().at(i)->key(), i + 1);

    // An undeleted student takes a free key of the student list, and a later deletion never
    // repeats a key still held in the deleted list.
    JItem* back = store->undeleteStudent(*store->deletedStudents().at(2));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getInt(kStudentCreateID), createB);
    // at(2) is b, the last deleted; with the student list now empty, key 1 is free again.
    EXPECT_EQ(back->key(), 1);
    store->deleteStudent(*back);
    std::vector<int32_t> keys;
    for (JItem* s : store->deletedStudents()) keys.push_back(s->key());
    std::sort(keys.begin(), keys.end());
    // Sorting and looking for equal neighbours checks that deleting the student a second time did
    // not reuse a key still held in the deleted list.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST_F(Store, RefusedDeletionsNameTheReasonAndChangeNothing) {
    JItem* c = addClass("Year 9 Maths");
    addStudent(c, "Able", "Ann");
    // A class that still has students is refused, and the message names the class.
    EXPECT_FALSE(store->deleteClass(*c));
    EXPECT_EQ(messages.back(),
              " Year 9 Maths has students and cannot be deleted until it has no students.");
    EXPECT_EQ(store->classes().count(), 1);

    JMkTaskItem* test = addTask("Test 1");
    JMkTaskItem* avg = addTask("Average");
    JMkTaskItem* best = addTask("Best");
    const std::string id = std::to_string(test->getInt(kTaskCreateID));
    // A calculation names its sources by creation number after MKTask:, so Average and Best both
    // refer to Test 1; the 99 matches none of the tasks made here.
    avg->set(kTaskCalculationArgs,
             "MKCalc:|Average|MKClass:|MKTask:|" + id + "|99|MKStrArg:|MKValArg:");
    best->set(kTaskCalculationArgs, "MKCalc:|Copy|MKClass:|MKTask:|" + id + "|MKStrArg:|MKValArg:");
    test->setBits(kTaskFlags, kTaskUsedByCalculation);
    // With kTaskUsedByCalculation set, the deletion is refused and the message lists each user by
    // name, joined with commas.
    EXPECT_FALSE(store->deleteTask(*test));
    EXPECT_EQ(
        messages.back(),
        " Test 1 is used in a calculation and cannot be deleted. It is used by: Average, Best.");
    EXPECT_EQ(store->tasks().count(), 3);
}

TEST_F(Store, CellTextGoesToTheFieldItsRowAndColumnStandFor) {
    JItem* c = addClass("8B");
    JItem* s = addStudent(c, "Able", "Ann");
    JMkTaskItem* t = addTask("Essay", "20");
    store->refreshView();
    // The first student in the view and the first task map to the first student row and first task
    // column of the grid.
    const int row = store->rowOfStudent(*s);
    const int col = store->columnOfTask(*t);
    ASSERT_EQ(row, kGridFirstStudentRow);
    ASSERT_EQ(col, kGridFirstTaskColumn);

    // Cell text is cleaned before it is stored: the carriage return inside becomes a space and the
    // trailing control characters leave nothing, giving "Ab le".
    store->setCellText(row, kGridFamilyColumn, "Ab\rle\x01\n");
    EXPECT_EQ(s->getValue(kStudentFamily), "Ab le");
    store->setCellText(row, kGridIDColumn, "S123");
    EXPECT_EQ(s->getValue(kStudentID), "S123");
    store->setCellText(kGridTaskNameRow, col, "Essay 1");
    EXPECT_EQ(t->name(), "Essay 1");
    // The maximum row in the family column edits the class name, not a student.
    store->setCellText(kGridMaximumRow, kGridFamilyColumn, "8B Science");
    EXPECT_EQ(c->name(), "8B Science");

    // Both mode bits are cleared first so the checks below show which ones a result edit sets.
    store->clearModeBits(kModeRecalcPending | kModeStatisticsStale);
    // A result edit marks the student and the task as changed and makes the statistics stale. A
    // recalculation becomes pending only once a calculation uses the task.
    store->setCellText(row, col, "15");
    EXPECT_EQ(resultText(*s, *t), "15");
    EXPECT_TRUE(s->hasBits(kStudentFlags, kStudentResultsChanged));
    EXPECT_TRUE(t->hasBits(kTaskFlags, kTaskResultsChanged));
    EXPECT_TRUE(store->hasMode(kModeStatisticsStale));
    EXPECT_FALSE(store->hasMode(kModeRecalcPending));  // no calculation uses the task
    t->setBits(kTaskFlags, kTaskUsedByCalculation);
    store->setCellText(row, col, "16");
    EXPECT_TRUE(store->hasMode(kModeRecalcPending));

    messages.clear();
    store->setCellText(row, col, "25");  // above the maximum: stored, with a warning
    EXPECT_EQ(resultText(*s, *t), "25");
    EXPECT_EQ(messages.size(), 1u);

    // An eleven-digit number is refused and the cell is emptied instead of keeping the old result.
    store->setCellText(row, col, "12345678901");
    EXPECT_EQ(resultText(*s, *t), "");
    EXPECT_EQ(messages.back(), " 12345678901 is too large a number for QO-Tally 2");

    setResult(s, t, "14");
    // A locked task keeps its 14 and reports the lock by the task's name.
    t->setBits(kTaskFlags, kTaskLocked);
    store->setCellText(row, col, "3");
    EXPECT_EQ(resultText(*s, *t), "14");
    EXPECT_EQ(messages.back(), " Essay 1 is locked. The results in this task cannot be changed.");

    // The maximum row in a task column sets that task's maximum, and taskMaximum then reads 40.
    store->setCellText(kGridMaximumRow, col, "40");
    EXPECT_EQ(t->getValue(kTaskMaximum), "40");
    EXPECT_DOUBLE_EQ(taskMaximum(*t), 40.0);
}

TEST_F(Store, ViewHoldsTheCurrentClassSortedByTheModeWord) {
    JItem* a = addClass("A");
    JItem* b = addClass("B");
    JItem* zed = addStudent(a, "Zed", "Zoe");
    JItem* kim = addStudent(b, "Kim", "Kai", true);
    JItem* lee = addStudent(a, "Lee", "Lia", true);
    JItem* ash = addStudent(b, "Ash", "Amy");

    store->refreshView();  // class B is current
    // The view sorts by family name by default, so Ash comes before Kim.
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Amy", "Kai"}));
    EXPECT_TRUE(ash->hasFlags(kItemShown));
    // kItemShown marks only the students currently in the view.
    EXPECT_FALSE(zed->hasFlags(kItemShown));

    showAll();
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Amy", "Kai", "Lia", "Zoe"}));
    // Reverse turns the whole family-name order round.
    store->setSortMode(kModeReverse);
    store->refreshView();
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Zoe", "Lia", "Kai", "Amy"}));
    // Unsorted keeps creation order: Zed, Kim, Lee, Ash.
    store->setSortMode(kModeUnsorted);
    store->refreshView();
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Zoe", "Kai", "Lia", "Amy"}));
    // Grouping by class puts class A (Lee, Zed) before class B (Ash, Kim), each sorted by family
    // name.
    store->setSortMode(kModeGroupByClass);
    store->refreshView();
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Lia", "Zoe", "Amy", "Kai"}));
    // With gender grouping added, gender is the outer key. Students without kStudentMale come
    // first, Zoe then Amy in class order, followed by Lia and Kai.
    store->setSortMode(kModeGroupByClass | kModeGroupByGender);
    store->refreshView();
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Zoe", "Amy", "Lia", "Kai"}));

    JMkTaskItem* t = addTask("Test");
    setResult(zed, t, "55");
    setResult(kim, t, "Abs");
    setResult(lee, t, "90");
    setResult(ash, t, "72.5");
    store->setCurrentTask(t);
    // Sorting by task puts numbers from highest down (90, 72.5, 55) and Abs last; with
    // kModeReverse the whole order flips, so Abs comes first.
    store->setSortMode(kModeByTask);
    store->refreshView();
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Lia", "Amy", "Zoe", "Kai"}));
    store->setSortMode(kModeByTask | kModeReverse);
    store->refreshView();
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Kai", "Zoe", "Amy", "Lia"}));

    // Without a current task (a markbook just opened) the first task becomes current and the
    // first refresh already sorts by it.
    store->setCurrentTask(nullptr);
    store->setSortMode(kModeByTask);
    store->refreshView();
    EXPECT_EQ(&store->currentTask(), t);
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Lia", "Amy", "Zoe", "Kai"}));

    // A Rank with one source sorts by that source.
    JMkTaskItem* rank = addTask("Rank");
    // Rank names t by creation number as its only source, so sorting by the rank task gives the
    // same order as sorting by t.
    rank->set(kTaskCalculationArgs, "MKCalc:|Rank|MKClass:|MKTask:|" +
                                        std::to_string(t->getInt(kTaskCreateID)) +
                                        "|MKStrArg:|MKValArg:");
    store->setCurrentTask(rank);
    store->setSortMode(kModeByTask);
    store->refreshView();
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Lia", "Amy", "Zoe", "Kai"}));
}

TEST_F(Store, SortingByATaskWithoutNumbersOrdersByTextWithEmptyResultsLast) {
    JItem* c = addClass("C");
    JItem* s1 = addStudent(c, "One", "One");
    JItem* s2 = addStudent(c, "Two", "Two");
    JItem* s3 = addStudent(c, "Three", "Three");
    addStudent(c, "Four", "Four");
    JMkTaskItem* t = addTask("Grade");
    setResult(s1, t, "b");
    setResult(s2, t, "A");
    setResult(s3, t, "C");
    store->setCurrentTask(t);
    store->setSortMode(kModeByTask);
    store->refreshView();
    // Results without numbers sort upward regardless of case (A, b, C), and the student with no
    // result goes last.
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"Two", "One", "Three", "Four"}));
}

TEST_F(Store, ResultSortKeepsTiesInViewOrderAndNeverThrowsOnOverlargeText) {
    JItem* c = addClass("C");
    JItem* s1 = addStudent(c, "A", "A");
    JItem* s2 = addStudent(c, "B", "B");
    JItem* s3 = addStudent(c, "C", "C");
    JMkTaskItem* t = addTask("T");
    setResult(s1, t, "50");
    // 50 and 50.00001 count as a tie and keep view order; the eleven-digit text is too large to be
    // a result and sorts after them without throwing.
    setResult(s2, t, "50.00001");
    setResult(s3, t, "12345678901");
    store->refreshView();
    EXPECT_NO_THROW(store->sortViewByTask(*t, true));
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Store, ResultSortOfSeparateKeysOrdersEqualResultsAsTheInsertionDid) {
    JItem* c = addClass("C");
    JMkTaskItem* t = addTask("T");
    const std::vector<std::pair<std::string, std::string>> results = {
        {"A", "50"}, {"B", "70"}, {"C", "50"}, {"D", "Abs"}, {"E", "e70"}};
    for (const auto& [name, result] : results) setResult(addStudent(c, name, name), t, result);
    store->setCurrentClass(c);
    store->refreshView();
    store->sortViewByTask(*t, true);
    // Descending: 70 (B) and the estimate e70 (E) tie, as do the two 50s. Ties keep view order,
    // and Abs comes last.
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"B", "E", "A", "C", "D"}));
    store->showClass(c);
    // After showClass, ascending gives the exact reverse of the descending list, ties included, so
    // C now precedes A.
    store->sortViewByTask(*t, false);
    EXPECT_EQ(viewNames(), (std::vector<std::string>{"D", "C", "A", "E", "B"}));
}

TEST_F(Store, StatisticsFollowTheViewAndCountTextsByTheTasksKind) {
    JItem* c = addClass("C");
    JItem* s1 = addStudent(c, "A", "A", true);
    JItem* s2 = addStudent(c, "B", "B");
    JItem* s3 = addStudent(c, "C", "C");
    JItem* s4 = addStudent(c, "D", "D");
    JMkTaskItem* t = addTask("T");
    setResult(s1, t, "10");
    setResult(s2, t, "20");
    setResult(s3, t, "e30");
    setResult(s4, t, "Abs");
    JMkTaskItem* g = addTask("G");
    g->set(kTaskCalculationArgs, "MKCalc:|GradeCutoff|MKClass:|MKTask:|MKStrArg:|MKValArg:");
    setResult(s1, g, "A");
    setResult(s2, g, "B");
    store->refreshView();
    // Estimates count here: 10, 20 and 30 give a mean and median of 20, a low of 10 and a high of
    // 30, with Abs counted absent.
    EXPECT_EQ(t->getValue(kTaskMean), "20.000000");
    EXPECT_EQ(t->getValue(kTaskSD), "10.000000");  // sample deviation of 10, 20, 30
    EXPECT_EQ(t->getValue(kTaskMedian), "20.000000");
    EXPECT_EQ(t->getValue(kTaskLow), "10.000000");
    EXPECT_EQ(t->getValue(kTaskHigh), "30.000000");
    EXPECT_EQ(t->getInt(kTaskPresent), 3);
    EXPECT_EQ(t->getInt(kTaskAbsent), 1);  // Abs on a numeric task
    // Gender counts cover every student in the view, with or without a result: one has
    // kStudentMale and three do not.
    EXPECT_EQ(t->getInt(kTaskMale), 1);
    EXPECT_EQ(t->getInt(kTaskFemale), 3);
    // A GradeCutoff task holds letters, so A and B count as present, the two without a grade count
    // as absent, and the mean stays 0.
    EXPECT_EQ(g->getInt(kTaskPresent), 2);  // grades count as present
    EXPECT_EQ(g->getInt(kTaskAbsent), 2);
    EXPECT_EQ(g->getValue(kTaskMean), "0");
    EXPECT_EQ(g->getInt(kTaskCalculationType), 11);

    store->computeStatistics(false);  // without the estimate
    // Without estimates, e30 counts as absent along with Abs, leaving 10 and 20: a mean of 15 and
    // two absent.
    EXPECT_EQ(t->getValue(kTaskMean), "15.000000");
    EXPECT_EQ(t->getInt(kTaskAbsent), 2);
}

TEST_F(Store, FindMatchesEveryWordAndSearchesOnIntoTheFollowingClasses) {
    JItem* a = addClass("A");
    JItem* b = addClass("B");
    JItem* john = addStudent(b, "Brown", "John");
    addStudent(a, "Smith", "Jo");
    JItem* jones = addStudent(a, "Jones", "Bronwyn");
    store->setCurrentClass(a);
    store->refreshView();
    store->setCurrentStudent(jones);
    // The search starts after the current student, Jones. Smith contains "jo" but not "bro", so it
    // runs on into class B, where John Brown contains both words regardless of case. Class B then
    // becomes current.
    ASSERT_TRUE(store->findStudent("jo bro"));
    EXPECT_EQ(&store->currentStudent(), john);
    EXPECT_EQ(&store->currentClass(), b);

    EXPECT_FALSE(store->findStudent("Nobody"));
    // A failed search reports the text it looked for and leaves the current student where it was.
    EXPECT_EQ(messages.back(), " Cannot find Nobody.");
    EXPECT_EQ(&store->currentStudent(), john);
}

TEST_F(Store, TaggingWithRangeFillsUpToTheNearestTaggedStudent) {
    JItem* c = addClass("C");
    for (const char* n : {"A", "B", "C", "D", "E", "F"}) addStudent(c, n, n);
    store->refreshView();
    JItemList& v = store->view();
    // Tagging with range fills from the nearest tagged student above the one clicked, down to it.
    store->toggleStudentTag(*v.at(1));
    store->toggleStudentTag(*v.at(4), true);  // B is above: C and D join
    std::vector<bool> tagged;
    for (JItem* s : v) tagged.push_back(s->hasBits(kStudentFlags, kStudentTagged));
    EXPECT_EQ(tagged, (std::vector<bool>{false, true, true, true, true, false}));

    store->tagAllStudents(false);
    store->toggleStudentTag(*v.at(4));
    store->toggleStudentTag(*v.at(0), true);  // nothing above: fills down to E
    tagged.clear();
    for (JItem* s : v) tagged.push_back(s->hasBits(kStudentFlags, kStudentTagged));
    EXPECT_EQ(tagged, (std::vector<bool>{true, true, true, true, true, false}));

    JItem* t1 = addTask("T1");
    JItem* t2 = addTask("T2");
    // kTaskLastTagged stays only on the task tagged most recently, so it moves off T1 when T2 is
    // tagged.
    store->toggleTaskTag(*t1);
    store->toggleTaskTag(*t2);
    EXPECT_FALSE(t1->hasBits(kTaskFlags, kTaskLastTagged));
    EXPECT_TRUE(t2->hasBits(kTaskFlags, kTaskLastTagged));
    // Toggling the all-students class leaves kClassTagged clear.
    store->toggleClassTag(store->allStudents());
    EXPECT_FALSE(store->allStudents().hasBits(kClassFlags, kClassTagged));
}

TEST_F(Store, NameChecksReportOnlyTheFirstFinding) {
    addTask("Test");
    addTask("Test");
    // Two tasks sharing a name fail the check with a message naming that name.
    EXPECT_FALSE(store->checkTaskNames());
    EXPECT_EQ(
        messages.back(),
        " More than one task is named Test. You should change the tasks to have unique names.");
    store->newOutcome()->set(kOutcomeName, "Test");
    EXPECT_FALSE(store->checkOutcomeNames());
    EXPECT_EQ(messages.back(),
              " An outcome and task are named Test. You should change the "
              "outcomes to have different names from the tasks.");
}

TEST_F(Store, RepairsAfterReadingRenumberDuplicatesAndShelterOrphans) {
    JItem* c = addClass("C");
    JItem* s = addStudent(c, "A", "A");
    JItem* t1 = addTask("One");
    JItem* t2 = addTask("Two");
    addTask("Three");
    // Giving t2 the creation number of t1 makes a duplicate for the repair to find.
    t2->setInt(kTaskCreateID, t1->getInt(kTaskCreateID));
    messages.clear();
    store->repairDuplicateCreateIDs();
    // Two messages follow; the first is the resource message with its $ replaced by the name One.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], message(18135).replace(message(18135).find('$'), 1, "One"));
    EXPECT_NE(t1->getInt(kTaskCreateID), t2->getInt(kTaskCreateID));
    // t1 is given a fresh number, one below the counter's final value, and is flagged
    // kTaskDuplicateCreateID, so the two tasks differ again.
    EXPECT_TRUE(t1->hasBits(kTaskFlags, kTaskDuplicateCreateID));
    EXPECT_EQ(t1->getInt(kTaskCreateID),
              store->preferenceInt(kPrefMethods, kMethodCreateIDCounter) - 1);

    // Class key 17 matches no class, so the repair adds a class and moves the student into it.
    s->setInt(kStudentClassKey, 17);
    store->repairOrphanStudents();
    ASSERT_EQ(store->classes().count(), 2);
    EXPECT_EQ(s->getInt(kStudentClassKey), store->classes().at(1)->key());
}

TEST_F(Store, RefreshRenumbersSequencesAndKeepsTheSortModeWhenAsked) {
    JItem* t1 = addTask("One");
    JItem* t2 = addTask("Two");
    t1->setInt(kTaskSequence, 5);
    t2->setInt(kTaskSequence, 3);
    // Refresh orders tasks by sequence, 3 before 5, then renumbers them 0 and 1.
    store->refreshView();
    EXPECT_EQ(store->tasks().at(0), t2);
    EXPECT_EQ(t2->getInt(kTaskSequence), 0);
    EXPECT_EQ(t1->getInt(kTaskSequence), 1);

    JItem* advanced = store->preference(kPrefAdvanced);
    // With kAdvancedKeepStudentsSorted set, setSortMode writes the sort bits into the Advanced
    // preference's flags, and restoreSortMode reads them back into the mode word.
    advanced->setBits(kPrefFlags, kAdvancedKeepStudentsSorted);
    store->setSortMode(kModeByTask | kModeReverse);
    EXPECT_EQ(advanced->getInt(kPrefFlags) & kAdvancedSortModeMask, 0x300000);
    store->setSortMode(0);
    // The mask is written directly as a saved preference would be, and restoreSortMode turns it
    // into unsorted and reversed.
    advanced->changeBits(kPrefFlags, 0x1100000, kAdvancedSortModeMask);
    store->restoreSortMode();
    EXPECT_EQ(store->mode() & kModeSortBits, kModeUnsorted | kModeReverse);
}

TEST_F(Store, RecalculationHookRunsFirstAndCurrentMovesOnlyWhenAResultMatters) {
    int runs = 0;
    // The hook counts its runs, so one refresh shows as one run.
    store->setRecalculationHook([&](JQotBuffer&) { ++runs; });
    JItem* c = addClass("C");
    JItem* a = addStudent(c, "A", "A");
    JItem* b = addStudent(c, "B", "B");
    store->refreshView();
    EXPECT_EQ(runs, 1);
    // The handler is removed and the hub deferred, so a requested refresh stays pending where
    // isPending can see it.
    hub.setHandler(nullptr);
    hub.enable(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
    hub.setDeferred(true);
    hub.testAndClear(kChannelStore, kStoreRefreshView);
    store->clearModeBits(kModeRecalcPending);
    // With no recalculation pending, moving between students requests no refresh.
    store->setCurrentStudent(a);
    store->setCurrentStudent(b);
    EXPECT_FALSE(hub.isPending(kChannelStore, kStoreRefreshView));
    store->setModeBits(kModeRecalcPending);
    // With kModeRecalcPending set, moving the current student requests a refresh.
    store->setCurrentStudent(a);
    EXPECT_TRUE(hub.isPending(kChannelStore, kStoreRefreshView));
    hub.testAndClear(kChannelStore, kStoreRefreshView);
    // kMethodDelayRefresh in the Methods preference suppresses that request.
    store->preference(kPrefMethods)->setBits(kPrefFlags, kMethodDelayRefresh);
    store->setCurrentStudent(b);
    EXPECT_FALSE(hub.isPending(kChannelStore, kStoreRefreshView));
}

TEST_F(Store, ClearLeavesAnEmptyUntitledMarkbook) {
    JItem* c = addClass("C");
    addStudent(c, "A", "A");
    addTask("T");
    store->setFileName("/tmp/x.mk");
    // clear empties every list and the undo records, forgets the file name and the modified state,
    // and shows all students again. It also rebuilds the preference items with the counter back at
    // 0.
    store->clear();
    EXPECT_TRUE(store->students().isEmpty());
    EXPECT_TRUE(store->classes().isEmpty());
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_TRUE(store->view().isEmpty());
    EXPECT_FALSE(store->undoList().canUndo());
    EXPECT_TRUE(store->fileName().empty());
    EXPECT_FALSE(store->isModified());
    EXPECT_TRUE(store->viewsAllStudents());
    EXPECT_EQ(store->preferences().count(), kPreferenceItemCount);
    EXPECT_EQ(store->preferenceInt(kPrefMethods, kMethodCreateIDCounter), 0);
}

// ---- undo ----

TEST_F(Store, UndoOfAnEditedResultRestoresItAndReturnsToTheCell) {
    JItem* a = addClass("A");
    JItem* b = addClass("B");
    JItem* s = addStudent(a, "Able", "Ann");
    addStudent(b, "Baker", "Ben");
    JMkTaskItem* t1 = addTask("T1");
    JMkTaskItem* t2 = addTask("T2");
    setResult(s, t1, "40");
    // Earlier records are dropped, so the undo below can reach only the group made in this test.
    store->undoList().clearRecords();

    store->setCurrentClass(a);
    store->refreshView();
    store->setCurrentStudent(s);
    store->setCurrentTask(t1);
    // A group brackets one user command. recordStudentEdit saves the student before setCellText
    // changes it, and the group's caption names that student.
    store->undoList().beginGroup();
    store->recordStudentEdit(*s);
    store->setCellText(store->rowOfStudent(*s), store->columnOfTask(*t1), "75");
    store->undoList().endGroup();
    EXPECT_EQ(store->undoList().undoCaption(), "Undo edited " + s->name());

    // Moving elsewhere before the undo shows that undo returns to the class, student and task
    // where the edit was made.
    store->setCurrentClass(b);
    store->setCurrentTask(t2);
    store->undo();
    EXPECT_EQ(resultText(*s, *t1), "40");
    EXPECT_EQ(&store->currentClass(), a);
    EXPECT_EQ(&store->currentStudent(), s);
    EXPECT_EQ(&store->currentTask(), t1);
    // Once the only group is undone nothing is left to undo, and recording is back on for later
    // commands.
    EXPECT_FALSE(store->undoList().canUndo());
    EXPECT_TRUE(store->undoList().isRecording());
}

TEST_F(Store, UndoOfAGroupOfDeletionsBringsEveryStudentBackWhole) {
    JItem* c = addClass("C");
    std::vector<JItem*> s;
    for (const char* n : {"A", "B", "C", "D"}) s.push_back(addStudent(c, n, n));
    JMkTaskItem* t = addTask("T");
    for (int i = 0; i < 4; ++i)
        setResult(s[static_cast<std::size_t>(i)], t, std::to_string(60 + i));
    // Each student's full text is captured, with key, creation number and results, to compare
    // after the undo.
    std::vector<std::string> before;
    for (JItem* x : store->students()) before.push_back(x->toString());
    store->undoList().clearRecords();

    store->undoList().beginGroup();
    for (int i : {0, 2, 3}) store->deleteStudent(*s[static_cast<std::size_t>(i)]);
    store->undoList().endGroup();
    EXPECT_EQ(store->students().count(), 1);
    // The group's caption comes from its first record: the first student deleted.
    EXPECT_EQ(store->undoList().undoCaption(), "Undo deleted " + s[0]->name());

    store->undo();
    // Undo takes the students back out of the deleted list as it restores them.
    EXPECT_TRUE(store->deletedStudents().isEmpty());
    ASSERT_EQ(store->students().count(), 4);
    std::vector<std::string> after;
    for (JItem* x : store->students()) after.push_back(x->toString());
    // Sorting both lists compares their contents without depending on the order the students
    // return in.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);  // keys, CreateIDs and results
}

TEST_F(Store, UndoOfNewAndDeletedTasksAndClasses) {
    JItem* c = addClass("C");
    JItem* s = addStudent(c, "A", "A");
    JMkTaskItem* t = addTask("Kept");
    setResult(s, t, "88");
    const std::string line = t->toString();

    store->undoList().beginGroup();
    // newTask records its own creation, so undoing the group removes the task again.
    JItem* extra = store->newTask();
    store->undoList().endGroup();
    EXPECT_EQ(store->undoList().undoCaption(), "Undo new " + extra->name());
    store->undo();
    EXPECT_EQ(store->tasks().count(), 1);

    store->undoList().beginGroup();
    store->deleteTask(*t);
    store->undoList().endGroup();
    EXPECT_TRUE(store->tasks().isEmpty());
    store->undo();
    // The restored task matches its earlier text exactly and becomes current. Keeping the same key
    // points it at the result slot that still holds 88.
    ASSERT_EQ(store->tasks().count(), 1);
    JItem* back = store->tasks().at(0);
    EXPECT_EQ(back->toString(), line);
    EXPECT_EQ(resultText(*s, *back), "88");  // the slot kept its results
    EXPECT_EQ(&store->currentTask(), back);

    store->undoList().beginGroup();
    JItem* c2 = store->newClass();
    store->undoList().endGroup();
    store->undoList().beginGroup();
    // recordEdit saves the class before the rename. Undoing that group gives back the default
    // name, and the next undo removes the class.
    store->recordEdit(*c2);
    c2->set(kClassName, "Renamed");
    store->undoList().endGroup();
    store->undo();
    EXPECT_EQ(c2->name(), "Class Name");
    store->undo();
    EXPECT_EQ(store->classes().count(), 1);
}

TEST_F(Store, UndoSkipsARecordWhoseItemIsGoneAndAnEmptyGroupTakesThePreviousOne) {
    JItem* c = addClass("C");
    JItem* a = addStudent(c, "A", "A");
    JItem* b = addStudent(c, "B", "B");
    store->undoList().clearRecords();
    store->undoList().beginGroup();
    store->recordStudentEdit(*b);
    b->set(kStudentFamily, "Bee");
    store->undoList().endGroup();
    store->undoList().beginGroup();  // a command that recorded nothing
    store->undoList().endGroup();
    // Undo passes over the empty group and undoes the edit of b before it.
    store->undo();
    EXPECT_EQ(b->getValue(kStudentFamily), "B");

    store->undoList().beginGroup();
    store->recordStudentEdit(*a);
    a->set(kStudentFamily, "Aye");
    store->undoList().endGroup();
    // With recording off, deleting a and making a new student leave no records, and the new
    // student takes a's freed key.
    store->undoList().setRecording(false);
    const int32_t keyA = a->key();
    store->deleteStudent(*a);
    JItem* other = store->newStudent();  // takes A's key
    store->undoList().setRecording(true);
    ASSERT_EQ(other->key(), keyA);
    const std::string untouched = other->toString();
    // The remaining record belongs to a, which is gone, so undo leaves the student now holding
    // that key untouched.
    store->undo();
    EXPECT_EQ(other->toString(), untouched);
}

TEST_F(Store, UndoOfAMoveOfStudentsAndOfTaskOrderRestoresBoth) {
    JItem* a = addClass("A");
    JItem* b = addClass("B");
    JItem* s1 = addStudent(a, "One", "One");
    JItem* s2 = addStudent(a, "Two", "Two");
    JItem* t1 = addTask("T1");
    JItem* t2 = addTask("T2");
    store->undoList().clearRecords();

    store->undoList().beginGroup();  // Move Students to class B
    for (JItem* s : {s1, s2}) {
        store->recordStudentEdit(*s);
        s->setInt(kStudentClassKey, b->key());
    }
    store->undoList().endGroup();
    store->undoList().beginGroup();  // Move Tasks: T2 first
    // Both tasks are recorded before their sequences change, so undo puts back the old sequences
    // and the next refresh puts T1 first again.
    for (JItem* t : {t2, t1}) store->recordEdit(*t);
    t2->setInt(kTaskSequence, 0);
    t1->setInt(kTaskSequence, 1);
    store->undoList().endGroup();
    store->refreshView();
    ASSERT_EQ(store->tasks().at(0), t2);

    // Groups come back in reverse order: the task order first, then the class move.
    store->undo();
    store->refreshView();
    EXPECT_EQ(store->tasks().at(0), t1);
    store->undo();
    EXPECT_EQ(s1->getInt(kStudentClassKey), a->key());
    EXPECT_EQ(s2->getInt(kStudentClassKey), a->key());
    store->refreshView();
    // classSize counts the students in the class after the refresh, 2 once both moves are undone.
    EXPECT_EQ(store->classSize(*a), 2);
}

TEST_F(Store, UndoOfADeletionDoesNotBringBackAStudentThatWasUndeleted) {
    JItem* c = addClass("C");
    JItem* s = addStudent(c, "Able", "Ann");
    const int32_t createID = s->getInt(kStudentCreateID);
    store->undoList().clearRecords();
    store->undoList().beginGroup();
    store->deleteStudent(*s);
    store->undoList().endGroup();
    // The student is undeleted outside any recorded group, and undoing the deletion must not add a
    // second student with the same creation number.
    store->undeleteStudent(*store->deletedStudents().at(0));
    store->undo();
    int copies = 0;
    for (JItem* x : store->students())
        if (x->getInt(kStudentCreateID) == createID) ++copies;
    EXPECT_EQ(copies, 1);
}

TEST_F(Store, ActionLogKeepsTheLastEightyLines) {
    JItem* c = addClass("C");
    JItem* s = addStudent(c, "A", "A");
    // Each pass starts a group without ending it and records two edits, so the log gets a begin
    // line and an edit line per pass. Only the newest 80 lines remain, ending with the last pass's
    // pair.
    for (int i = 0; i < 100; ++i) {
        store->undoList().beginGroup();
        store->recordStudentEdit(*s);
        store->recordStudentEdit(*s);
    }
    const JActionList& log = store->undoList().actionLog();
    EXPECT_EQ(log.count(), 80);
    EXPECT_EQ(log.get(79), " Edit: " + s->name());
    EXPECT_EQ(log.get(78), "Action begin: Edit: " + s->name());
    // The 200 edit records and the two made before the loop are all kept; the 80-line limit trims
    // only the log.
    EXPECT_EQ(store->undoList().recordCount(), 202);  // the records themselves are all kept
}

}  // namespace
}  // namespace qo
