// The Calculation Assistant without a window: where Next and Back lead, what each page refuses,
// and what Finish stores for each kind it offers, with the new task taken back by one undo.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calc/calc_fixture.h"
#include "dialogs/calculation_assistant.h"
#include "foundation/resource_strings.h"
#include "popups/fixed_answers.h"

namespace qo::calctest {
namespace {

using P = HelperPage;
using Step = std::function<void(TdialQOTCalculationHelper&)>;

// Fixture with two classes and tasks T1 and T2, T2 made with "50" and "Old" later with "40". The
// create IDs 12 and 15 set here are the numbers that show up after MKTask: in the stored
// definitions. The default answer of yes lets any question Next asks go through, unless a test
// turns it off.
class Assistant : public CalcTest {
protected:
    Assistant() {
        addTwoClasses(true);
        t1 = addTask("T1");
        t2 = addTask("T2", "50");
        t1->setInt(kTaskCreateID, 12);
        t2->setInt(kTaskCreateID, 15);
        answers.setDefaultAnswer(true);
    }
    // Chooses the tasks (by index) and a new column, and walks to the type page.
    std::unique_ptr<TdialQOTCalculationHelper> open(std::vector<int> chosen = {0}) {
        // Three Nexts go from the first page to the task list, past the new-or-existing choice,
        // and onto the new-task page. That page is where every walk case starts and where Back
        // stops. The name is set after arriving so the new-task page's name check passes.
        auto a = std::make_unique<TdialQOTCalculationHelper>(*store, answers);
        a->next();
        for (int i : chosen) a->setTaskChosen(i, true);
        a->next();
        a->next();
        a->newName = "Result";
        return a;
    }
    // Next until the page is reached or Next is refused; answers the pages passed.
    static std::vector<P> walk(TdialQOTCalculationHelper& a, const Step& onEachPage = {}) {
        // The starting page is recorded first. onEachPage runs before each Next, so a case can set
        // the choice the current page asks for. A refused Next ends the walk early, which shortens
        // the list and makes the comparison fail visibly.
        std::vector<P> pages{a.page()};
        while (!a.isLastPage()) {
            if (onEachPage) onEachPage(a);
            if (!a.next()) break;
            pages.push_back(a.page());
        }
        return pages;
    }

    FixedAnswers answers;
    JMkTaskItem* t1;
    JMkTaskItem* t2;
};

// Each case gives the chosen tasks, the choices made on each page, and the pages expected from the
// new-task page to the last. One chosen task leads to SingleType and two lead to MultiType.
TEST_F(Assistant, NextAndBackFollowTheChoices) {
    const struct {
        const char* name;
        std::vector<int> tasks;
        Step choose;
        std::vector<P> pages;  // from the new-task page to the last
    } cases[] = {
        {"rank", {0}, {}, {P::NewTask, P::SingleType, P::AllClasses, P::Details}},
        {"grades",
         {0},
         [](auto& a) { a.singleKind = SingleKind::Grades; },
         {P::NewTask, P::SingleType, P::GradeType, P::GradeCount, P::GradeDetails, P::AllClasses,
          P::Details}},
        {"standardise, some classes",
         {0},
         [](auto& a) {
             // Leaving All Classes off with a class picked adds the Classes page after AllClasses.
             a.singleKind = SingleKind::Standardise;
             a.allClasses = false;
             a.classChosen = {false, true};
         },
         {P::NewTask, P::SingleType, P::Standardise, P::AllClasses, P::Classes, P::Details}},
        {"average",
         {0, 1},
         [](auto& a) { a.multiKind = MultiKind::Average; },
         {P::NewTask, P::MultiType, P::AllClasses, P::Details}},
        {"linear weighting",
         {0, 1},
         [](auto& a) {
             a.multiKind = MultiKind::WeightLinear;
             // The callback runs on every page, so these weights are already in place when Weights
             // checks them. Each one is positive, so Next is not refused.
             for (auto& w : a.weights) w.weight = "1";
         },
         {P::NewTask, P::MultiType, P::Weights, P::AllClasses, P::Details}},
        {"scaled weighting",
         {0, 1},
         [](auto& a) {
             a.multiKind = MultiKind::WeightScaled;
             for (auto& w : a.weights) w.weight = "1";
         },
         {P::NewTask, P::MultiType, P::Weights, P::Standardise, P::AllClasses, P::Details}},
    };
    // A fresh assistant for each case keeps one case's choices out of the next.
    for (const auto& c : cases) {
        auto a = open(c.tasks);
        EXPECT_EQ(walk(*a, c.choose), c.pages) << c.name;
        // Back retraces the same pages.
        std::vector<P> back{a->page()};
        // Back goes all the way to the new-task page. Reversed, the pages visited must match the
        // forward walk exactly.
        while (a->page() != P::NewTask) {
            a->back();
            back.push_back(a->page());
        }
        EXPECT_EQ(std::vector<P>(back.rbegin(), back.rend()), c.pages) << c.name;
    }
}

TEST_F(Assistant, AnExistingTaskIsAskedForAndBackReturnsToIt) {
    // "Old" is not chosen. Together with T2 it makes the two tasks the existing-task page offers.
    addTask("Old", "40");
    auto a = open({0});
    // Back from the new-task page reaches the new-or-existing choice, where the new column is
    // turned off.
    a->back();
    a->newColumn = false;
    ASSERT_TRUE(a->next());
    ASSERT_EQ(a->page(), P::ExistingTask);
    // Every task not chosen, in task order.
    ASSERT_EQ(a->existingTasks().size(), 2u);
    // No existing task picked yet, so Next is refused with 18482.
    EXPECT_FALSE(a->next());
    EXPECT_EQ(a->statusText(), message(18482));
    // Index 1 is the second unchosen task in task order, "Old".
    a->existingChosen = 1;
    // Answering no to the question Next asks keeps the assistant on the existing-task page.
    answers.setDefaultAnswer(false);
    EXPECT_FALSE(a->next());
    EXPECT_EQ(a->page(), P::ExistingTask);
    answers.setDefaultAnswer(true);
    ASSERT_TRUE(a->next());
    EXPECT_EQ(a->page(), P::SingleType);
    a->back();
    EXPECT_EQ(a->page(), P::ExistingTask);
    // Changing the chosen tasks lists the others again.
    a->setTaskChosen(1, true);
    EXPECT_TRUE(a->existingTasks().empty());
    // The remembered maximum (40) bounds the mean.
    a->setTaskChosen(1, false);
    a->back();
    a->next();
    // Picks "Old" again, so its maximum of 40 is the one that applies.
    a->existingChosen = 1;
    a->next();
    a->singleKind = SingleKind::Standardise;
    a->next();
    // A mean of 41 is above the maximum of 40, so Standardise refuses it with 18535.
    a->meanText = "41";
    EXPECT_FALSE(a->next());
    EXPECT_EQ(a->statusText(), message(18535));
}

TEST_F(Assistant, PagesRefuseWithTheirMessages) {
    // Two-part refusals join their messages with two carriage returns.
    const std::string cr2 = "\r\r";
    const struct {
        const char* name;
        Step reach;  // from the new-task page
        std::string message;
        // The row is -1 on pages without a grid. It counts grade rows from 1 where a grid is
        // involved.
        int row;
    } cases[] = {
        {"no name", [](auto& a) { a.newName = "  "; }, message(18517), -1},
        {"name taken in another case", [](auto& a) { a.newName = "t2"; },
         message(18518) + cr2 + message(18519), -1},
        {"maximum", [](auto& a) { a.newMaximum = "10001"; }, message(18520), -1},
        {"grade missing",
         [](auto& a) {
             // A count of six grades is checked against the five percents set below. The sixth row
             // is the one reported.
             a.next();
             a.singleKind = SingleKind::Grades;
             a.next();
             a.next();
             a.gradeCount = "6";
             a.next();
         },
         message(18521) + cr2 + message(18522), 6},
        {"percent total",
         [](auto& a) {
             a.next();
             a.singleKind = SingleKind::Grades;
             a.next();
             a.next();
             a.next();
             // Row 2 becomes 25, so the total is 10+25+40+20+10 = 105. The last row, 5, is
             // reported.
             a.gradeCells[2][1] = "25";
         },
         message(18529) + cr2 + message(18530), 5},
        {"number not whole",
         [](auto& a) {
             a.next();
             a.singleKind = SingleKind::Grades;
             a.next();
             a.gradeKind = GradeKind::Number;
             a.next();
             a.next();
             // Counts in a Number grade must be whole, so "2.5" is refused at its row.
             a.gradeCells[3][1] = "2.5";
         },
         message(18525) + cr2 + message(18524), 3},
        {"cutoff empty",
         [](auto& a) {
             a.next();
             a.singleKind = SingleKind::Grades;
             a.next();
             a.gradeKind = GradeKind::Cutoff;
             a.next();
             a.next();
             // An empty cut-off in row 1 is refused at that row.
             a.gradeCells[1][1] = "";
         },
         message(18531) + cr2 + message(18532), 1},
        {"sd above maximum",
         [](auto& a) {
             a.newMaximum = "20";
             a.next();
             a.singleKind = SingleKind::Standardise;
             a.next();
             a.meanText = "10";
             // With a maximum of 20 and a mean of 10, a non-numeric S.D. is refused with 18536.
             a.sdText = "abc";
         },
         message(18536), -1},
    };
    // Set once before the loop because each open() builds a new assistant that reads the grade
    // percents from the store.
    store->setPreferenceText(kPrefGradePercents, kPrefStrA, "10|20|40|20|10");
    for (const auto& c : cases) {
        auto a = open();
        c.reach(*a);
        const P page = a->page();
        // A refused Next must leave the page unchanged.
        EXPECT_FALSE(a->next()) << c.name;
        EXPECT_EQ(a->page(), page) << c.name;
        EXPECT_EQ(a->statusText(), c.message) << c.name;
        EXPECT_EQ(a->errorRow(), c.row) << c.name;
    }
    // Nothing chosen on the list pages.
    TdialQOTCalculationHelper a(*store, answers);
    a.next();
    // The task list refuses Next with no task chosen. Going Back clears the status text.
    EXPECT_FALSE(a.next());
    EXPECT_EQ(a.statusText(), message(18472));
    a.back();
    EXPECT_TRUE(a.statusText().empty());
    // Weights: "%" goes, nothing or nothing positive is refused.
    auto w = open({0, 1});
    w->next();
    w->multiKind = MultiKind::WeightLinear;
    w->next();
    // The "%" is stripped even though Next is refused. The zero weight in the second row is what
    // fails, and it is reported as row 2.
    w->weights[0].weight = "25%";
    w->weights[1].weight = "0";
    EXPECT_FALSE(w->next());
    EXPECT_EQ(w->weights[0].weight, "25");
    EXPECT_EQ(w->statusText(), message(18534));
    EXPECT_EQ(w->errorRow(), 2);
}

TEST_F(Assistant, FinishStoresEachKindAsTheCalculationDialogWould) {
    // The grade percent case below keeps the first default, 10, and sets the second row to 90.
    store->setPreferenceText(kPrefGradePercents, kPrefStrA, "10|20|40|20|10");
    const struct {
        std::vector<int> tasks;
        Step choose;
        std::string stored;
    } cases[] = {
        {{0}, {}, "MKCalc:|Rank|MKClass:|3|7|MKTask:|12|MKStrArg:|MKValArg:"},
        {{0},
         [](auto& a) { a.singleKind = SingleKind::LinearScale; },
         "MKCalc:|Linear|MKClass:|3|7|MKTask:|12|MKStrArg:|MKValArg:"},
        {{0},
         [](auto& a) {
             a.singleKind = SingleKind::Standardise;
             a.meanText = "50";
             a.sdText = "10";
         },
         "MKCalc:|Standardise|MKClass:|3|7|MKTask:|12|MKStrArg:|MKValArg:|50|10|50|10"},
        {{0},
         [](auto& a) {
             a.singleKind = SingleKind::Grades;
             a.gradeCount = "2";
             // The callback runs on every page. The cell is only set once GradeDetails is showing,
             // because that page is where the grade grid is filled.
             if (a.page() == P::GradeDetails) a.gradeCells[2][1] = "90";
         },
         "MKCalc:|GradePercent|MKClass:|3|7|MKTask:|12|MKStrArg:|A|B|MKValArg:|10|90"},
        {{0},
         [](auto& a) {
             a.singleKind = SingleKind::Grades;
             a.gradeKind = GradeKind::Number;
             a.gradeCount = "1";
             a.allClasses = false;
             // Only the second class is chosen, so MKClass keeps just 7 of the 3|7 that all
             // classes give.
             a.classChosen = {false, true};
         },
         "MKCalc:|GradeNumber|MKClass:|7|MKTask:|12|MKStrArg:|A|MKValArg:|0"},
        {{1, 0},
         [](auto& a) { a.multiKind = MultiKind::GradeAverage; },
         "MKCalc:|GradeAverage|MKClass:|3|7|MKTask:|12|15|MKStrArg:|MKValArg:"},
        {{0, 1},
         [](auto& a) {
             a.multiKind = MultiKind::WeightLinear;
             // "30.50" is stored as 30.5. Linear weighting adds "Linear" to the string arguments.
             for (auto& w : a.weights) w.weight = "30.50";
         },
         // The target the weighting does not ask for is the markbook's Standardise default.
         "MKCalc:|Weight|MKClass:|3|7|MKTask:|12|15|MKStrArg:|Linear|MKValArg:|30.5|30.5|60|12.5"},
        {{0, 1},
         [](auto& a) {
             a.multiKind = MultiKind::WeightScaled;
             for (auto& w : a.weights) w.weight = "2";
             // Only the mean is given here. The 12.5 after it is the markbook's default S.D.
             a.meanText = "55";
         },
         "MKCalc:|Weight|MKClass:|3|7|MKTask:|12|15|MKStrArg:|MKValArg:|2|2|55|12.5"},
    };
    for (const auto& c : cases) {
        auto a = open(c.tasks);
        walk(*a, c.choose);
        // The status text is shown in the message if the walk stopped short of the last page.
        ASSERT_TRUE(a->isLastPage()) << c.stored << ": " << a->statusText();
        ASSERT_TRUE(a->finish());
        JMkTaskItem* r = a->resultTask();
        EXPECT_EQ(r->getValue(kTaskCalculationArgs), c.stored);
        EXPECT_TRUE(r->hasBits(kTaskFlags, kTaskHasCalculation));
        // Finish also makes the new task the store's current task.
        EXPECT_EQ(&store->currentTask(), r);
        // Undo removes the new task, so the next case's "Result" name is not already taken.
        store->undo();
    }
}

TEST_F(Assistant, UndoTakesTheNewTaskAwayWithItsCalculation) {
    set(store->students().at(0), t1, "40");
    // With no records beforehand, canUndo being false after a single undo shows that Finish made
    // exactly one record.
    store->undoList().clearRecords();
    auto a = open({0});
    // The summary shows the maximum as typed, blanks included. The task stores it trimmed to "20".
    a->newMaximum = " 20 ";
    walk(*a);
    const std::vector<std::string> summary = a->summary();
    // The new-task heading and the new task's line are the third-last and second-last lines of the
    // summary.
    EXPECT_EQ(summary[summary.size() - 3], message(18558));
    EXPECT_EQ(summary[summary.size() - 2], "  Result, Maximum:  20 ");
    ASSERT_TRUE(a->finish());
    JMkTaskItem* r = a->resultTask();
    EXPECT_EQ(r->getValue(kTaskMaximum), "20");
    EXPECT_EQ(store->tasks().count(), 3);
    const int32_t key = r->key();

    // One undo takes the task count from 3 back to 2 and leaves nothing else to undo.
    store->undo();
    EXPECT_EQ(store->tasks().count(), 2);
    EXPECT_FALSE(store->undoList().canUndo());
    // A task made afterwards takes the key again and no calculation with it.
    JMkTaskItem* next = addTask("Next");
    EXPECT_EQ(next->key(), key);
    EXPECT_EQ(calculationKind(next->getValue(kTaskCalculationArgs)), kCalcNone);
}

}  // namespace
}  // namespace qo::calctest
