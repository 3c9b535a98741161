// The statistics tables of a task and the estimates of missing results, with the assistant's
// page checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "calc/estimates.h"
#include "calc/statistics.h"
#include "calc_fixture.h"
#include "foundation/resource_strings.h"

namespace qo::calctest {
namespace {

class Estimates : public CalcTest {
protected:
    // Results by student, one text per task.
    void fill(const std::vector<JItem*>& students, const std::vector<JMkTaskItem*>& tasks,
              const std::vector<std::vector<std::string>>& rows) {
        // Rows are by student and columns by task, so a short row leaves the later tasks
        // untouched.
        for (std::size_t s = 0; s < rows.size(); ++s)
            for (std::size_t t = 0; t < rows[s].size(); ++t) set(students[s], tasks[t], rows[s][t]);
    }
    std::vector<std::string> row(const JStringTable& table, int r) {
        std::vector<std::string> cells;
        // Gives every column of row r, the header included when r is 0.
        for (int c = 0; c < table.columnCount(); ++c) cells.push_back(table.get(r, c));
        return cells;
    }
};

TEST_F(Estimates, ViewStatisticsRowsPerClassAndTheShownStatisticsComeBack) {
    JItem* a = addClass("10A");
    JItem* b = addClass("10B");
    JMkTaskItem* t = addTask("Test", "100", 1);
    JItem* a1 = addStudent(a, "A1");
    // The true argument counts A2 as male. Students added without it are counted as female, as B1
    // is in row 2.
    JItem* a2 = addStudent(a, "A2", true);
    JItem* b1 = addStudent(b, "B1");
    set(a1, t, "40");
    set(a2, t, "60");
    set(b1, t, "Abs");
    // The view is set to 10A before the tables are built, so the last test can check that it is
    // restored.
    store->setCurrentClass(a);
    store->refreshView();
    const JStringTable table = viewStatistics(*store, *t);

    EXPECT_EQ(row(table, 0), (std::vector<std::string>{"Class", "Mean", "S.D.", "Present", "Absent",
                                                       "Median", "Low", "High", "Female", "Male"}));
    // Row 1 shows 40 and 60: a mean of 50 and an S.D. of √200 = 14.14, with n − 1 in the divisor.
    EXPECT_EQ(row(table, 1), (std::vector<std::string>{"10A", "50.00", "14.14", "2", "0", "60.00",
                                                       "40.00", "60.00", "1", "1"}));
    // 10B's only result is "Abs", so every figure is zero and the one student is counted as
    // absent.
    EXPECT_EQ(row(table, 2), (std::vector<std::string>{"10B", "0.00", "0.00", "0", "1", "0.00",
                                                       "0.00", "0.00", "1", "0"}));
    EXPECT_EQ(table.get(3, 0), "All students");
    EXPECT_EQ(table.get(3, 3), "2");
    EXPECT_EQ(table.get(3, 4), "1");
    // The view and the task's fields describe 10A again, not the last row built.
    EXPECT_EQ(store->view().count(), 2);
    EXPECT_DOUBLE_EQ(t->getReal(kTaskMean), 50.0);
    EXPECT_EQ(t->getInt(kTaskAbsent), 0);
}

TEST_F(Estimates, CountGradesTakesSingleLettersIgnoringCase) {
    JItem* a = addClass("10A");
    JItem* b = addClass("10B");
    JMkTaskItem* t = addTask("Grade", "100");
    // " b " is trimmed and "a" is matched without case. "AB" is more than one letter, and "F" is
    // past E, so neither is counted.
    const std::vector<std::string> grades = {"A", " b ", "a", "AB", "E", "F"};
    for (std::size_t i = 0; i < grades.size(); ++i)
        set(addStudent(i < 3 ? a : b, "S" + std::to_string(i)), t, grades[i]);
    const JStringTable table = countGrades(*store, *t);
    EXPECT_EQ(row(table, 0), (std::vector<std::string>{"Class", "A", "B", "C", "D", "E", "Total"}));
    EXPECT_EQ(row(table, 1), (std::vector<std::string>{"10A", "2", "1", "0", "0", "0", "3"}));
    EXPECT_EQ(row(table, 2), (std::vector<std::string>{"10B", "0", "0", "0", "0", "1", "1"}));
    EXPECT_EQ(row(table, 3),
              (std::vector<std::string>{"All students", "2", "1", "0", "0", "1", "4"}));
}

TEST_F(Estimates, CountResultsPutsNumbersByValueThenTextsIgnoringCase) {
    JItem* a = addClass("10A");
    JMkTaskItem* t = addTask("Test", "100", 0);
    // Each text is also used as the student's name.
    for (const char* text : {"Abs", "7", "10", "7.0", "", "abs", "9.6"})
        set(addStudent(a, text), t, text);
    const JStringTable table = countResults(*store, *t);
    EXPECT_EQ(row(table, 0), (std::vector<std::string>{"Class", "7", "10", "", "Abs", "Total"}));
    // With no decimal places, 9.6 shows as 10 and 7.0 as 7, so each joins the other result with
    // the same value. "abs" joins "Abs", and the empty result gets a column of its own.
    EXPECT_EQ(row(table, 1), (std::vector<std::string>{"10A", "2", "2", "1", "2", "7"}));
}

// Two guides with (mean, S.D.) (60, 10) and (70, 5) over the whole population, and a target
// with (50, 8) over those who have a result.
class WorkedEstimate : public Estimates {
protected:
    void SetUp() override {
        // The S.D.s divide by n rather than n − 1, which gives the round figures in the class
        // comment.
        setMethod(kMethodSDTotalPopulation);
        JItem* k = addClass("10A");
        g1 = addTask("G1");
        g2 = addTask("G2");
        target = addTask("Target");
        x = addStudent(k, "X");
        for (int i = 0; i < 5; ++i) others.push_back(addStudent(k, "O" + std::to_string(i)));
        std::vector<JItem*> all = {x};
        all.insert(all.end(), others.begin(), others.end());
        // X's target holds only the estimate e55.0. The target figures of mean 50 and S.D. 8 come
        // from the other five students' 34, 54, 54, 54 and 54, so the estimate is not counted.
        fill(all, {g1, g2, target},
             {{"70", "80", "e55.0"},
              {"39", "65", "34"},
              {"60", "65", "54"},
              {"61", "70", "54"},
              {"63", "70", "54"},
              {"67", "70", "54"}});
        showAll();
    }
    JMkTaskItem* g1 = nullptr;
    JMkTaskItem* g2 = nullptr;
    JMkTaskItem* target = nullptr;
    JItem* x = nullptr;
    std::vector<JItem*> others;
};

TEST_F(WorkedEstimate, TheMeanZScoreIsPlacedOnTheTargetAndTypedResultsStay) {
    // The estimate is made inside one undo group, so that a single undo restores e55.0.
    store->undoList().beginGroup();
    // Returns the number of students estimated, and only X lacks a typed target. X is at G1 z =
    // (70 − 60) / 10 = 1 and G2 z = (80 − 70) / 5 = 2. Their mean of 1.5 gives 50 + 1.5 × 8 =
    // 62.0.
    EXPECT_EQ(estimateTask(*store, *target), 1);
    store->undoList().endGroup();
    EXPECT_EQ(get(x, target), "e62.0");
    EXPECT_EQ(get(others[0], target), "34");
    EXPECT_TRUE(x->hasBits(kStudentFlags, kStudentResultsChanged));
    // The shown statistics now count the estimate.
    EXPECT_EQ(target->getInt(kTaskPresent), 6);
    store->undo();
    EXPECT_EQ(get(x, target), "e55.0");
}

TEST_F(WorkedEstimate, AnExternalResultIsLoweredToTheMaximum) {
    // The target over those with a result: mean 70, S.D. 15; 70 + 15 × 3.5 = 122.5 is more
    // than the maximum of 100.
    fill(others, {target}, {{"55"}, {"85"}, {"55"}, {"85"}, {""}});
    set(x, target, "");
    // The arguments are X's external result of 95, then that result's mean of 60 and S.D. of 10,
    // which puts X at z = 3.5.
    EXPECT_TRUE(estimateFromExternal(*store, *x, *target, 95, 60, 10));
    EXPECT_EQ(get(x, target), "e100.0");
    // others[4] is missing too, but only the named student is estimated.
    EXPECT_EQ(get(others[4], target), "");
}

TEST_F(WorkedEstimate, ATargetWithoutSpreadIsReportedAndLeftAlone) {
    // Five equal results give the target an S.D. of 0, and both ways of estimating refuse.
    fill(others, {target}, {{"50"}, {"50"}, {"50"}, {"50"}, {"50"}});
    for (bool external : {false, true}) {
        shown.clear();
        if (external)
            EXPECT_FALSE(estimateFromExternal(*store, *x, *target, 95, 60, 10));
        else
            EXPECT_EQ(estimateTask(*store, *target), 0);
        // X's earlier estimate is not replaced, and no other student is given one.
        EXPECT_EQ(get(x, target), "e55.0");
        EXPECT_TRUE(
            shownContains(" Target does not have enough results to calculate reasonable "
                          "estimates."));
    }
}

TEST_F(Estimates, OnlyTheTaggedStudentIsEstimated) {
    JItem* k = addClass("10A");
    JMkTaskItem* g = addTask("G");
    JMkTaskItem* t = addTask("T");
    std::vector<JItem*> s;
    for (int i = 0; i < 4; ++i) s.push_back(addStudent(k, "S" + std::to_string(i)));
    fill(s, {g, t}, {{"10", "10"}, {"20", "30"}, {"30", ""}, {"40", ""}});
    showAll();
    // S2 and S3 both lack T, but S2 is the only one tagged.
    s[2]->setBits(kStudentFlags, kStudentTagged);
    EXPECT_EQ(estimateTask(*store, *t), 1);
    EXPECT_EQ(get(s[2], t).substr(0, 1), "e");
    EXPECT_EQ(get(s[3], t), "");
}

TEST_F(Estimates, TheAssistantRefusesNextUntilThePageIsComplete) {
    JItem* k = addClass("10A");
    JMkTaskItem* t = addTask("T");
    addStudent(k, "S0");
    const JItem* s1 = addStudent(k, "S1");
    showAll();
    EstimateAssistant assistant(*store);
    // One task exists in the store, and none is chosen yet.
    assistant.taskChosen.assign(1, false);
    ASSERT_TRUE(assistant.next());  // introduction
    // Turning off "all students" makes the student page appear after the introduction.
    assistant.allStudents = false;
    assistant.studentChosen.assign(2, false);
    ASSERT_TRUE(assistant.next());
    EXPECT_EQ(assistant.page(), EstimatePage::Students);

    struct Step {
        EstimatePage page;
        std::function<void()> fix;
        std::string refusal;
    };
    // Each step names a page, the refusal shown when Next is chosen there, and the change that
    // makes the page pass.
    const std::vector<Step> steps = {
        {EstimatePage::Students,
         [&] {
             assistant.studentChosen = {true, true};
         },
         " At least one student must be selected before choosing Next."},
        {EstimatePage::Tasks, [&] { assistant.taskChosen = {true}; },
         " At least one task must be selected before choosing Next."},
        {EstimatePage::Guide,
         [&] {
             assistant.guide = GuideChoice::External;
             // The external guide is refused while both students are chosen, and passes with S1
             // alone.
             assistant.studentChosen = {false, true};
         },
         message(20613)},
        {EstimatePage::External, [&] { assistant.meanText = "60"; },
         " Please enter a mean that is between 1 and 100."},
        {EstimatePage::External, [&] { assistant.sdText = "10"; },
         " Please enter a standard deviation that is between 0.0001 and 100."},
        {EstimatePage::External, [&] { assistant.resultText = "95"; },
         " Please enter a result that is between 0 and 100."},
    };
    // The starting values break every page: mean 0, S.D. 100.5 and result -1 are each outside the
    // ranges in the refusals.
    assistant.studentChosen = {false, false};
    assistant.guide = GuideChoice::External;
    assistant.meanText = "0";
    assistant.sdText = "100.5";
    assistant.resultText = "-1";
    // The return of the second next is not checked; the page assert at the top of the following
    // step shows whether it moved on. The External page appears three times because its fields are
    // fixed one at a time.
    for (const Step& step : steps) {
        ASSERT_EQ(assistant.page(), step.page);
        EXPECT_FALSE(assistant.next());
        EXPECT_EQ(assistant.statusText(), step.refusal);
        step.fix();
        assistant.next();
    }
    EXPECT_EQ(assistant.page(), EstimatePage::Details);
    // The details start with a heading, list the chosen S1 indented by two spaces, and end with a
    // closing line.
    const std::vector<std::string> details = assistant.details();
    EXPECT_EQ(details.front(), "Do estimates for these students:");
    EXPECT_EQ(details[1], "  " + s1->name());
    EXPECT_EQ(details.back(), "End of details.");
    EXPECT_NE(std::find(details.begin(), details.end(), "  Standard Deviation: 10"), details.end());
    (void)t;
}

}  // namespace
}  // namespace qo::calctest
