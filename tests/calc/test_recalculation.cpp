// Recalculation: the evaluation order, the driver's sequence and its guarantees (the view restored,
// failures confined to one task), the shared steps of the intermediate classes and the
// refresh triggers of the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/calc_fixture.h"
#include "calc/combining.h"
#include "foundation/exceptions.h"

namespace qo::calctest {
namespace {

// Fixture with one class, 9A, holding Ann and Ben, all put in the view by showAll before any test
// adds its tasks; Triggers builds on it, so what it creates here is present in those tests too.
class Recalc : public CalcTest {
protected:
    Recalc() {
        klass = addClass("9A");
        s1 = addStudent(klass, "Ann");
        s2 = addStudent(klass, "Ben");
        showAll();
    }
    // Reduces calculationOrder to task names so the expectations read as lists; as the tests below
    // expect, only tasks with a definition appear, never the typed sources they use.
    std::vector<std::string> orderNames() {
        std::vector<std::string> names;
        for (JMkTaskItem* t : calculationOrder(*store)) names.push_back(t->name());
        return names;
    }
    JMkClassItem* klass;
    JMkStudentItem* s1;
    JMkStudentItem* s2;
};

// ---- order ----

TEST_F(Recalc, ATaskIsEvaluatedAfterTheCalculatedTasksItUses) {
    // Task list order C, B, A: C weights A and B, B averages A.
    auto* c = addTask("C");
    auto* b = addTask("B");
    auto* a = addTask("A");
    define(b, tokens("Average", {klass}, {a}));
    define(c, tokens("Combine", {klass}, {a, b}));
    // B comes before C although C stands first in the task list, because C takes B's results and B
    // must be evaluated first.
    EXPECT_EQ(orderNames(), (std::vector<std::string>{"B", "C"}));
    set(s1, a, "40");
    recalc();
    // Average over a single source reproduces it, written with six decimals.
    EXPECT_EQ(get(s1, b), "40.000000");
    EXPECT_EQ(get(s1, c), "40.000000");  // (40 + 40) / 200 × 100, with B already done
    set(s1, a, "60");
    // The second recalculation must evaluate B afresh before C: with A at 60, C is (60 + 60) / 200
    // × 100 = 60, not a mix with B's old 40.
    recalc();
    EXPECT_EQ(get(s1, c), "60.000000");
}

// The same definitions with the list order A, B, C give the same order as in the previous test, so
// only the dependencies decide it.
TEST_F(Recalc, TheOrderDoesNotDependOnTheTaskListOrder) {
    auto* a = addTask("A");
    auto* b = addTask("B");
    auto* c = addTask("C");
    define(b, tokens("Average", {klass}, {a}));
    define(c, tokens("Combine", {klass}, {a, b}));
    EXPECT_EQ(orderNames(), (std::vector<std::string>{"B", "C"}));
}

TEST_F(Recalc, SourcesAreVisitedInTheOrderOfTheDefinition) {
    // U uses S and T, T uses S: S, T, U.
    auto* u = addTask("U");
    // X is typed and used by S only, so it never enters the order; S stands before T because U
    // lists S first and T also needs S.
    auto* x = addTask("X");
    auto* t = addTask("T");
    auto* s = addTask("S");
    define(s, tokens("Average", {klass}, {x}));
    define(t, tokens("Average", {klass}, {s}));
    define(u, tokens("Combine", {klass}, {s, t}));
    EXPECT_EQ(orderNames(), (std::vector<std::string>{"S", "T", "U"}));
}

TEST_F(Recalc, ACycleIsBrokenAndEachTaskEvaluatedOnce) {
    auto* p = addTask("P");
    auto* q = addTask("Q");
    define(p, tokens("Average", {klass}, {q}));
    define(q, tokens("Average", {klass}, {p}));
    // Each task of the cycle appears once: the visit does not re-enter a task it has already
    // reached.
    const auto order = orderNames();
    ASSERT_EQ(order.size(), 2u);
    // From the last calculated task: Q is visited first, reaches P, which reaches Q again.
    EXPECT_EQ(order, (std::vector<std::string>{"P", "Q"}));
    set(s1, q, "10");
    recalc();  // terminates; P takes Q's result, then Q takes P's
    // Q's own result 10 stays, because P's average of Q's 10 is 10 again; both show six decimals,
    // so both were evaluated.
    EXPECT_EQ(get(s1, q), "10.000000");
    EXPECT_EQ(get(s1, p), "10.000000");
}

// The order call does more than sort: it rewrites the calculation type from the definition, marks
// the sources as used, marks the classes as chosen and gives the task a parsed engine.
TEST_F(Recalc, TheOrderReDerivesTheKindAndParses) {
    auto* a = addTask("A");
    auto* r = addTask("R");
    define(r, tokens("Average", {klass}, {a}));
    r->setInt(kTaskCalculationType, 17);  // never trusted as read
    // A has no definition, so its stored type 3 must come back as kCalcNone.
    a->setInt(kTaskCalculationType, 3);
    calculationOrder(*store);
    EXPECT_EQ(r->getInt(kTaskCalculationType), kCalcAverage);
    EXPECT_EQ(a->getInt(kTaskCalculationType), kCalcNone);
    EXPECT_TRUE(a->hasBits(kTaskFlags, kTaskUsedByCalculation));
    EXPECT_TRUE(klass->hasBits(kClassFlags, kClassChosen));
    ASSERT_NE(calcEngineOf(*r), nullptr);
    EXPECT_TRUE(calcEngineOf(*r)->isParsed());
}

// ---- recalculateAll ----

TEST_F(Recalc, RecalculateAllResetsTheMarksAndTheModeBits) {
    // Stale marks are planted first: a used bit and a reserved value on a task nothing uses, a
    // chosen bit on a class no definition names, the pending bit set and the stale bit cleared.
    auto* a = addTask("A");
    auto* unused = addTask("Unused");
    auto* r = addTask("R");
    auto* other = addClass("Other");
    define(r, tokens("Average", {klass}, {a}));
    unused->setBits(kTaskFlags, kTaskUsedByCalculation);
    unused->set(kTaskReservedA, "40");
    other->setBits(kClassFlags, kClassChosen);
    store->setModeBits(kModeRecalcPending);
    store->clearModeBits(kModeStatisticsStale);
    set(s1, a, "50");
    set(s2, a, "70");
    recalc();
    // After recalculateAll every planted mark is gone or inverted, while A, which R really uses,
    // keeps its used bit.
    EXPECT_FALSE(unused->hasBits(kTaskFlags, kTaskUsedByCalculation));
    EXPECT_EQ(unused->getValue(kTaskReservedA), "");
    EXPECT_FALSE(other->hasBits(kClassFlags, kClassChosen));
    EXPECT_TRUE(a->hasBits(kTaskFlags, kTaskUsedByCalculation));
    EXPECT_FALSE(store->hasMode(kModeRecalcPending));
    EXPECT_TRUE(store->hasMode(kModeStatisticsStale));
    // The statistics of every task over the view, including the calculated one.
    EXPECT_EQ(r->getValue(kTaskMean), "60.000000");
    EXPECT_EQ(r->getInt(kTaskPresent), 2);
}

TEST_F(Recalc, AFrozenTaskKeepsItsResultsAndItsUsersSeeThem) {
    auto* a = addTask("A");
    auto* f = addTask("F");
    auto* u = addTask("U");
    define(f, tokens("Average", {klass}, {a}));
    define(u, tokens("Average", {klass}, {f}));
    set(s1, a, "30");
    recalc();
    // F is frozen only after a first recalculation gave it 30; the new A of 90 and the typed 45
    // then show whether the second recalculation touches F.
    f->setBits(kTaskFlags, kTaskFrozen);
    set(s1, a, "90");
    set(s1, f, "45");  // typed over the frozen result
    recalc();
    // F keeps the typed 45, U averages F and so sees 45, and A stays marked as used although its
    // only user is frozen.
    EXPECT_EQ(get(s1, f), "45");
    EXPECT_EQ(get(s1, u), "45.000000");
    EXPECT_TRUE(a->hasBits(kTaskFlags, kTaskUsedByCalculation));
}

TEST_F(Recalc, ADeletedSourceIsReportedAndTheRestCalculated) {
    auto* a = addTask("A");
    auto* r = addTask("R");
    // CreateID 999 names no task (one deleted while the file was edited elsewhere).
    define(r, "MKCalc:|Average|MKClass:|" + id(klass) + "|MKTask:|" + id(a) +
                  "|999|MKStrArg:|MKValArg:");
    set(s1, a, "50");
    recalc();
    EXPECT_EQ(get(s1, r), "50.000000");
    EXPECT_TRUE(shownContains("  Please check the tasks set for the calculation in R."));
}

TEST_F(Recalc, AnOverlargeNumberTokenAbortsOnlyThatTask) {
    auto* a = addTask("A");
    auto* bad = addTask("Bad");
    auto* good = addTask("Good");
    set(s1, a, "50");
    set(s1, bad, "old");
    // Twenty digits cannot stand for any task id; the failure is confined to Bad, which keeps its
    // old text while Good is still evaluated.
    define(bad, "MKCalc:|Average|MKClass:|" + id(klass) +
                    "|MKTask:|99999999999999999999|MKStrArg:|MKValArg:");
    define(good, tokens("Average", {klass}, {a}));
    EXPECT_NO_THROW(recalc());
    EXPECT_EQ(get(s1, bad), "old");
    EXPECT_EQ(get(s1, good), "50.000000");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].rfind(" Bad calculation error: ", 0), 0u) << shown[0];

    // The same in a number argument, and through the store's refresh.
    define(bad, tokens("Weight", {klass}, {a}, {}, {"99999999999999999999999"}));
    // installRecalculation makes refreshView run the recalculation; shown is cleared so that
    // shown[0] is the message of this second round.
    installRecalculation(*store);
    shown.clear();
    EXPECT_NO_THROW(store->refreshView());
    EXPECT_EQ(get(s1, bad), "old");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].rfind(" Bad calculation error: ", 0), 0u) << shown[0];
}

TEST_F(Recalc, TheViewItsOrderAndTheCurrentStudentAreAsBefore) {
    auto* other = addClass("9B");
    auto* s3 = addStudent(other, "Cat");
    auto* a = addTask("A");
    auto* w = addTask("W");
    auto* m = addTask("M");
    set(s1, a, "10");
    set(s2, a, "20");
    set(s3, a, "30");
    // W and M give a calculation over 9A and one over 9B, so the evaluation reaches students in
    // both classes and in neither the view's order nor its membership.
    define(w, tokens("Weight", {klass}, {a}, {}, {"1"}));  // replaces the view for a while
    define(m, tokens("Average", {other}, {a}));
    // The view is first widened to every class, then narrowed by hand to Cat before Ann, with
    // markShown setting the shown flags from it; the checks below compare against exactly this
    // state.
    store->setCurrentClass(nullptr);
    store->refreshView();
    store->view().setCount(0);
    store->view().push(s3);
    store->view().push(s1);  // s2 not shown
    store->markShown();
    store->setCurrentStudent(s1);
    recalc();
    ASSERT_EQ(store->view().count(), 2);
    EXPECT_EQ(store->view().at(0), s3);
    EXPECT_EQ(store->view().at(1), s1);
    EXPECT_TRUE(s1->hasFlags(kItemShown));
    EXPECT_FALSE(s2->hasFlags(kItemShown));
    // The current student is the same object after the recalculation, not merely a student with
    // the same name.
    EXPECT_EQ(&store->currentStudent(), s1);
    // Evaluated although not shown: A over 10, 20 has mean 15 and S.D. 7.071068, so
    // (20 - 15) × 12.5 / 7.071068 + 60.
    EXPECT_EQ(get(s2, w), "68.838835");  // 62.5 / 7.071068 = 8.838835
}

// ---- the driver with kinds of the test ----

struct Trace {
    // Collects one entry per operation the driver calls, in calling order, for comparison with the
    // expected sequence.
    std::vector<std::string> calls;
};

// A kind that records the calling order and can fail at a chosen step.
class TracingKind : public JCalcWithRealValues {
public:
    // Holds the trace by reference, so the Trace must outlive the kind.
    explicit TracingKind(Trace& trace) : m_trace(trace) {}
    // Reports the Average kind, matching the Average definitions the tests give their result
    // tasks.
    int kind() const override { return kCalcAverage; }
    void checkResultTask(JQotBuffer& s, JMkTaskItem& r, const JItemList& t) override {
        m_trace.calls.push_back("checkResultTask");
        // Delegates after recording, so the inherited checks still decide whether the calculation
        // is valid.
        JCalcWithRealValues::checkResultTask(s, r, t);
    }
    void checkClass(JQotBuffer&, JMkTaskItem&, JItem& k, const JItemList&,
                    const JItemList&) override {
        // Records only; the inherited class check does not run.
        m_trace.calls.push_back("checkClass " + k.name());
    }
    void checkSourceTask(JQotBuffer& s, JMkTaskItem& r, JMkTaskItem& t, const JItemList& ts,
                         const JItemList& cs) override {
        m_trace.calls.push_back("checkSourceTask " + t.name());
        JCalcWithRealValues::checkSourceTask(s, r, t, ts, cs);
    }
    void prepare(JQotBuffer& s, const JItemList& c, JMkTaskItem& r, const JItemList& t) override {
        m_trace.calls.push_back("prepare");
        JCalcWithRealValues::prepare(s, c, r, t);
        // skipEvaluation after the inherited preparation: the driver then goes straight to cleanUp
        // with no finish and no message.
        if (skip) skipEvaluation();
    }
    void beforeStudent(JQotBuffer&, JMkTaskItem&, JItem* s, JItem&, const JItemList&,
                       const JItemList&) override {
        m_trace.calls.push_back("before " + s->getValue(kStudentGiven));
    }
    void calculateStudent(const JItemList&, const JItemList&, JMkTaskItem& r, JItem& s,
                          JItem&) override {
        m_trace.calls.push_back("calculate " + s.getValue(kStudentGiven));
        if (throwInRun) {
            store().view().setCount(0);  // disturb the view first
            // A JValidateException is the application's own failure: the driver reports it as
            // "<task> calculation error: <text>" and restores the view emptied on the line before.
            throw JValidateException(LiteralText{"boom"});
        }
        if (recreate) createEngine(r, store());  // destroys the task's object: not this run
        // The constant 1.0 is written as "1.000000", so a test can see which students were
        // reached.
        storeValue(s, r, 1.0, JResultFlags());
    }
    void afterStudent(JQotBuffer&, JMkTaskItem&, JItem* s, JItem&, const JItemList&,
                      const JItemList&) override {
        m_trace.calls.push_back("after " + s->getValue(kStudentGiven));
    }
    void finish(JQotBuffer&, const JItemList&, JMkTaskItem& r, const JItemList&) override {
        m_trace.calls.push_back("finish");
        // A maximum of 77 is visible afterwards only if finish ran; the invalid case checks that
        // the maximum stays 100.
        setTaskMaximumText(r, "77");
    }
    void cleanUp(JQotBuffer&, const JItemList&, JMkTaskItem&, const JItemList&) override {
        // cleanUp closes every run in these tests: normal, invalid, skipped and throwing.
        m_trace.calls.push_back("cleanUp");
    }
    // Switches a test sets before calling calculate; each chooses a different path through the
    // driver.
    bool skip = false;
    bool throwInRun = false;
    bool recreate = false;

private:
    Trace& m_trace;
};

// Two classes and two sources show that the checks run per class and per source before prepare,
// while the per-student steps cover only Ann and Ben because 9B has no students.
TEST_F(Recalc, TheDriverCallsTheOperationsInTheirOrder) {
    auto* other = addClass("9B");
    auto* a = addTask("A");
    auto* b = addTask("B");
    auto* r = addTask("R");
    define(r, tokens("Average", {klass, other}, {a, b}));
    Trace trace;
    auto calc = std::make_shared<TracingKind>(trace);
    calc->attach(*store);
    // The task holds the engine, as a real recalculation would arrange, besides the local
    // shared_ptr.
    r->setCalcEngine(calc);
    calculate(*calc, *store, *r);
    EXPECT_EQ(trace.calls,
              (std::vector<std::string>{"checkResultTask", "checkClass 9A", "checkClass 9B",
                                        "checkSourceTask A", "checkSourceTask B", "prepare",
                                        "before Ann", "calculate Ann", "after Ann", "before Ben",
                                        "calculate Ben", "after Ben", "finish", "cleanUp"}));
    EXPECT_EQ(get(s1, r), "1.000000");
    EXPECT_EQ(r->getValue(kTaskMaximum), "77");
}

TEST_F(Recalc, AnInvalidCalculationRunsNoStepThatWrites) {
    // The second argument gives A the maximum "abc", which is not a number and makes the
    // calculation invalid.
    auto* a = addTask("A", "abc");
    auto* r = addTask("R");
    define(r, tokens("Average", {klass}, {a}));
    set(s1, r, "old");
    Trace trace;
    auto calc = std::make_shared<TracingKind>(trace);
    calc->attach(*store);
    calculate(*calc, *store, *r);
    // After the failed check the driver skips every step that writes (per-student steps and
    // finish) and calls only cleanUp.
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"checkResultTask", "checkClass 9A",
                                                     "checkSourceTask A", "prepare", "cleanUp"}));
    EXPECT_EQ(get(s1, r), "old");
    // The maximum is still the default 100 because finish never ran to write 77.
    EXPECT_EQ(r->getValue(kTaskMaximum), "100");
    EXPECT_FALSE(calc->isValid());
    EXPECT_TRUE(shownContains(
        " The calculation for R is not complete because the maximum for A is not a number"));
}

TEST_F(Recalc, ASkippedEvaluationLeavesTheTaskSilently) {
    auto* a = addTask("A");
    auto* r = addTask("R");
    define(r, tokens("Average", {klass}, {a}));
    Trace trace;
    auto calc = std::make_shared<TracingKind>(trace);
    calc->skip = true;
    calc->attach(*store);
    calculate(*calc, *store, *r);
    // cleanUp still closes the run, but finish is never called, nothing is shown and R stays
    // empty.
    EXPECT_EQ(trace.calls.back(), "cleanUp");
    EXPECT_EQ(std::count(trace.calls.begin(), trace.calls.end(), "finish"), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(get(s1, r), "");
}

TEST_F(Recalc, AnErrorOfTheApplicationIsReportedAndTheViewRestored) {
    auto* a = addTask("A");
    auto* r = addTask("R");
    define(r, tokens("Average", {klass}, {a}));
    Trace trace;
    auto calc = std::make_shared<TracingKind>(trace);
    calc->throwInRun = true;
    calc->attach(*store);
    // Only Ben is shown before the run, so the restore can be told apart from a rebuilt view of
    // the whole class.
    store->view().setCount(0);
    store->view().push(s2);
    store->markShown();
    calculate(*calc, *store, *r);
    // The view is back to Ben alone with the same shown flags, although calculateStudent emptied
    // it before throwing.
    ASSERT_EQ(store->view().count(), 1);
    EXPECT_EQ(store->view().at(0), s2);
    EXPECT_TRUE(s2->hasFlags(kItemShown));
    EXPECT_FALSE(s1->hasFlags(kItemShown));
    EXPECT_TRUE(shownContains(" R calculation error: boom"));
    EXPECT_EQ(trace.calls.back(), "cleanUp");  // the kind may still drop its scratch state
}

// Any other failure propagates, with the view restored all the same.
class CrashingKind : public JCalcBase {
public:
    int kind() const override { return kCalcCopy; }
    // Overrides run itself, empties the view and throws an exception of a standard type rather
    // than the application's own.
    void run(JQotBuffer& s, JMkTaskItem&) override {
        s.view().setCount(0);
        throw std::runtime_error("not ours");
    }
};

TEST_F(Recalc, OtherFailuresPropagateWithTheViewRestored) {
    auto* r = addTask("R");
    define(r, tokens("Copy", {klass}, {}));
    CrashingKind calc;  // not held by a shared_ptr: the driver copes
    calc.attach(*store);
    const int shownBefore = store->view().count();
    // The standard exception is not reported as a message; it reaches the caller, and the view
    // count is still restored first.
    EXPECT_THROW(calculate(calc, *store, *r), std::runtime_error);
    EXPECT_EQ(store->view().count(), shownBefore);
}

TEST_F(Recalc, ARunningCalculationSurvivesTheReplacementOfItsObject) {
    auto* a = addTask("A");
    auto* r = addTask("R");
    define(r, tokens("Average", {klass}, {a}));
    Trace trace;
    auto calc = std::make_shared<TracingKind>(trace);
    // With recreate set, calculateStudent replaces the task's engine while that engine is running.
    calc->recreate = true;
    calc->attach(*store);
    r->setCalcEngine(calc);
    TracingKind* raw = calc.get();
    calc.reset();                 // the task is now the only owner
    calculate(*raw, *store, *r);  // AddressSanitizer would catch a use after free
    EXPECT_EQ(trace.calls.back(), "cleanUp");
    // Ben, reached after Ann's replacement of the engine, still gets 1.0, so the run completes on
    // the old object.
    EXPECT_EQ(get(s2, r), "1.000000");
}

TEST_F(Recalc, StatisticsKindDerivationLeavesTheRunningObjectAlone) {
    // computeStatistics derives the kinds of tasks holding texts while a Weight is running.
    auto* a = addTask("A");
    auto* g = addTask("G");
    auto* w = addTask("W");
    set(s1, a, "40");
    set(s2, a, "60");
    set(s1, g, "Abs");
    // G is a Copy task holding the text "Abs", the kind of task whose kind is derived while
    // statistics are computed.
    define(g, tokens("Copy", {klass}, {}));
    define(w, tokens("Weight", {klass}, {a}, {}, {"1"}));
    JCalcBase* before = nullptr;
    calculationOrder(*store);
    // The engine is taken from the task after calculationOrder has created it, so the check below
    // compares the task's own engine before and after.
    before = calcEngineOf(*w);
    calculate(*before, *store, *w);
    // The task still holds the same engine after the run: deriving kinds for statistics did not
    // replace W's running object.
    EXPECT_EQ(calcEngineOf(*w), before);
    EXPECT_EQ(get(s1, w), "51.161165");  // (40 - 50) × 12.5 / 14.142136 + 60
}

// ---- intermediate classes ----

TEST(FitToMaximum, TheFourCases) {
    // In order: a value above the maximum, one within it, zero, and negatives with a positive and
    // with a negative third argument.
    EXPECT_NEAR(JCalcWithRealValues::fitToMaximum(100, 103, 50), 100.003, 1e-12);
    EXPECT_DOUBLE_EQ(JCalcWithRealValues::fitToMaximum(100, 40, 50), 40);
    EXPECT_DOUBLE_EQ(JCalcWithRealValues::fitToMaximum(100, 0, -5), 0);
    EXPECT_NEAR(JCalcWithRealValues::fitToMaximum(100, -4, 12), 0.012, 1e-12);
    EXPECT_DOUBLE_EQ(JCalcWithRealValues::fitToMaximum(100, -4, -1), 0);
}

TEST_F(Recalc, StoreValueNeverWritesANegativeZero) {
    // A task with maximum 100; the third argument of addTask is set to 0.
    auto* r = addTask("R", "100", 0);
    JResultFlags keep(JResultFlags::kKeepNegative);
    JCalcBase::storeValue(*s1, *r, -0.0000001, keep);
    // A tiny negative with kKeepNegative rounds to zero and is written without a minus sign.
    EXPECT_EQ(get(s1, r), "0.000000");
    JResultFlags estimate(JResultFlags::kKeepNegative | JResultFlags::kEstimate);
    JCalcBase::storeValue(*s1, *r, -0.04, estimate);
    // With the estimate flag the text takes the "e" prefix and one decimal: -0.04 becomes "e0.0",
    // while -0.06 becomes "e-0.1".
    EXPECT_EQ(get(s1, r), "e0.0");
    JCalcBase::storeValue(*s1, *r, -0.06, estimate);
    EXPECT_EQ(get(s1, r), "e-0.1");
    JCalcBase::storeValue(*s1, *r, -2.5, keep);
    // kKeepNegative lets a real negative through unchanged.
    EXPECT_EQ(get(s1, r), "-2.500000");
    JCalcBase::markNotAvailable(*s1, *r);
    EXPECT_EQ(get(s1, r), "N/A");
}

// 9A's mean of A is (10 + 30) / 2 = 20 and 9B holds only Cat with 100, so each student's result
// shows the class its statistics came from.
TEST_F(Recalc, ByClassKindsSeeOneClassAtATimeWithItsStatistics) {
    auto* other = addClass("9B");
    auto* s3 = addStudent(other, "Cat");
    auto* a = addTask("A");
    set(s1, a, "10");
    set(s2, a, "30");
    set(s3, a, "100");
    struct PerClass : JCalcByClassWithStats {
        int kind() const override { return kCalcModerate; }
        void calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& r, JItem& s,
                              JItem&) override {
            // statMean reads the statistic of the first source for the class now being evaluated.
            storeValue(s, r, statMean(*tasks.at(0)), JResultFlags());
        }
    };
    auto* r = addTask("R");
    define(r, tokens("Moderate", {klass, other}, {a}));
    auto calc = std::make_shared<PerClass>();
    calc->attach(*store);
    calculate(*calc, *store, *r);
    EXPECT_EQ(get(s1, r), "20.000000");
    EXPECT_EQ(get(s2, r), "20.000000");
    EXPECT_EQ(get(s3, r), "100.000000");
}

// Order writes 1, 2, … in the sequence the driver visits the students, so the numbers show that
// sequence.
TEST_F(Recalc, GradeKindsSortTheirStudentsHighestFirstAndSkipTheMaximumTest) {
    auto* a = addTask("A");
    set(s1, a, "10");
    set(s2, a, "30");
    struct Order : JCalcGrade {
        int kind() const override { return kCalcGradeNumber; }
        void calculateStudent(const JItemList&, const JItemList&, JMkTaskItem& r, JItem& s,
                              JItem&) override {
            storeText(s, r, std::to_string(++n));
        }
        int n = 0;
    };
    // The maximum "grades" is not a number, yet the calculation stays valid: grade kinds skip the
    // maximum test.
    auto* r = addTask("R", "grades");
    define(r, tokens("GradeNumber", {klass}, {a}, {"A", "B"}, {"1", "1"}));
    auto calc = std::make_shared<Order>();
    calc->attach(*store);
    calculate(*calc, *store, *r);
    EXPECT_TRUE(calc->isValid());
    // Ben with 30 is visited first and Ann with 10 second, so the students are sorted highest
    // first.
    EXPECT_EQ(get(s2, r), "1");
    EXPECT_EQ(get(s1, r), "2");
}

// ---- the store's triggers ----

class Triggers : public Recalc {
protected:
    // Sets up A, Free and R = Average of A, installs the recalculation and makes Ann and A
    // current; the hub and the pending bit are then cleared so each test starts with nothing
    // requested.
    Triggers() {
        hub.enable(kChannelStore, kStoreRefreshView);
        a = addTask("A");
        free = addTask("Free");
        r = addTask("R");
        define(r, tokens("Average", {klass}, {a}));
        installRecalculation(*store);
        store->setCurrentClass(nullptr);
        store->refreshView();
        store->setCurrentStudent(s1);
        store->setCurrentTask(a);
        hub.clearAll();
        hub.enable(kChannelStore, kStoreRefreshView);
        store->clearModeBits(kModeRecalcPending);
    }
    // Only the refresh bit on the store channel counts; other pending bits are ignored.
    bool refreshRequested() const {
        return (hub.pendingBits(kChannelStore) & kStoreRefreshView) != 0;
    }
    // Grid coordinates for setCellText, so the tests edit the way the grid does.
    int rowOf(JItem* s) const { return store->rowOfStudent(*s); }
    int columnOf(JItem* t) const { return store->columnOfTask(*t); }
    JMkTaskItem* a;
    JMkTaskItem* free;
    JMkTaskItem* r;
};

TEST_F(Triggers, AResultNoCalculationUsesRequestsNothing) {
    // Free is used by no calculation: its change only marks the statistics stale, and moving to
    // Ben requests nothing.
    store->setCellText(rowOf(s1), columnOf(free), "55");
    EXPECT_FALSE(store->hasMode(kModeRecalcPending));
    EXPECT_TRUE(store->hasMode(kModeStatisticsStale));
    store->setCurrentStudent(s2);
    EXPECT_FALSE(refreshRequested());
}

TEST_F(Triggers, AUsedResultRequestsARefreshWhenTheStudentChanges) {
    // A is used by R: the pending bit is set at once, but the refresh is requested only when the
    // current student changes.
    store->setCellText(rowOf(s1), columnOf(a), "55");
    EXPECT_TRUE(store->hasMode(kModeRecalcPending));
    EXPECT_FALSE(refreshRequested());
    store->setCurrentStudent(s2);
    EXPECT_TRUE(refreshRequested());
    store->refreshView();  // the idle step's refresh: begins with the recalculation
    // R averages Ann's single result of A, so the refresh's recalculation gives 55.
    EXPECT_EQ(get(s1, r), "55.000000");
    EXPECT_FALSE(store->hasMode(kModeRecalcPending));
}

TEST_F(Triggers, DelayCalculationRefreshWaitsForAnotherTask) {
    // With this method leaving the student is not enough; the refresh waits until another task
    // becomes current.
    setMethod(kMethodDelayRefresh);
    store->setCellText(rowOf(s1), columnOf(a), "55");
    store->setCurrentStudent(s2);
    EXPECT_FALSE(refreshRequested());
    store->setCurrentTask(free);
    EXPECT_TRUE(refreshRequested());
}

TEST_F(Triggers, AMaximumOfACalculatedOrUsedTaskSetsThePendingBit) {
    // A maximum of Free sets nothing; one of R (calculated) or of A (used by R) sets the pending
    // bit, cleared between the two.
    store->setCellText(kGridMaximumRow, columnOf(free), "50");
    EXPECT_FALSE(store->hasMode(kModeRecalcPending));
    store->setCellText(kGridMaximumRow, columnOf(r), "50");
    EXPECT_TRUE(store->hasMode(kModeRecalcPending));
    store->clearModeBits(kModeRecalcPending);
    store->setCellText(kGridMaximumRow, columnOf(a), "50");
    EXPECT_TRUE(store->hasMode(kModeRecalcPending));
}

TEST_F(Triggers, MakingAClassCurrentAlwaysRequestsARefresh) {
    // Unlike the edits above, a class change requests a refresh at once, with nothing pending.
    store->setCurrentClass(klass);
    EXPECT_TRUE(refreshRequested());
}

}  // namespace
}  // namespace qo::calctest

namespace qo::calctest {
namespace {

// The calculations take the statistics of their own tasks only; the results must be exactly
// those of the literal rule (the statistics of every task inside every preparation).
struct MixedMarkbook {
    // Each markbook has its own hub and store, so the two compared instances share no state.
    JNotifyView hub;
    JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};

    // Three classes, forty tasks with maximum 50 where t % 7 == 3 and decimals t % 3, and sixty
    // students spread over the classes with twenty typed results each.
    explicit MixedMarkbook(bool postStandardise) {
        for (int c = 0; c < 3; ++c) store.newClass();
        for (int t = 0; t < 40; ++t) {
            JMkTaskItem* task = store.newTask();
            task->set(kTaskName, "T" + std::to_string(t + 1));
            setTaskMaximumText(*task, t % 7 == 3 ? "50" : "100");
            task->setInt(kTaskDecimalPlaces, t % 3);
        }
        uint32_t seed = 99;
        for (int s = 0; s < 60; ++s) {
            store.setCurrentClass(store.classes().at(s % 3));
            JItem* student = store.newStudent();
            if (s % 4 == 1) student->setBits(kStudentFlags, kStudentMale);
            for (int k = 1; k <= 20; ++k) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t r = (seed >> 8) % 1000;
                // r / 20 gives the whole part and r % 10 the decimal digit: r = 523 gives "26.3";
                // r below 75 replaces it with Abs, empty, an estimate or N0.
                std::string text = std::to_string(r / 20) + "." + std::to_string(r % 10);
                if (r < 40)
                    text = "Abs";
                else if (r < 60)
                    text = "";
                else if (r < 70)
                    text = "e" + text;
                else if (r < 75)
                    text = "N0";
                store_result(student, k, text);
            }
        }
        // Definitions refer to tasks and classes by their CreateID, not by position.
        const auto id = [this](int index) {
            return std::to_string(store.tasks().at(index)->getInt(kTaskCreateID));
        };
        const std::string all =
            "|" + std::to_string(store.classes().at(0)->getInt(kClassCreateID)) + "|" +
            std::to_string(store.classes().at(1)->getInt(kClassCreateID)) + "|" +
            std::to_string(store.classes().at(2)->getInt(kClassCreateID));
        // Cuts the last "|id" from the list of all three classes, leaving the first two.
        const std::string two = all.substr(0, all.rfind('|'));
        // Fifteen definitions over many kinds; several take as sources tasks 20 to 28, which are
        // themselves calculated, so evaluation order and chained results are exercised.
        const std::vector<std::string> defs = {
            "Average|MKClass:" + all + "|MKTask:|" + id(0) + "|" + id(1) + "|MKStrArg:|MKValArg:",
            "Weight|MKClass:" + all + "|MKTask:|" + id(2) + "|" + id(20) +
                "|MKStrArg:|MKValArg:|2|1",
            "Standardise|MKClass:" + two + "|MKTask:|" + id(21) + "|MKStrArg:|MKValArg:|60|12.5",
            "Range|MKClass:" + all + "|MKTask:|" + id(3) + "|MKStrArg:|MKValArg:|10|90",
            "Moderate|MKClass:" + all + "|MKTask:|" + id(4) + "|" + id(5) + "|MKStrArg:|MKValArg:",
            "Rank|MKClass:" + all + "|MKTask:|" + id(22) + "|MKStrArg:|RankSeparately|MKValArg:",
            "GradeCutoff|MKClass:" + all + "|MKTask:|" + id(23) +
                "|MKStrArg:|A|B|C|D|E|MKValArg:|80|70|60|50|0",
            "Quartiles|MKClass:" + two + "|MKTask:|" + id(6) + "|MKStrArg:|MKValArg:",
            "ElectiveWeight|MKClass:" + all + "|MKTask:|" + id(7) + "|" + id(8) + "|" + id(9) +
                "|MKStrArg:|MKValArg:|1|1|1|50|10",
            "Combine|MKClass:" + all + "|MKTask:|" + id(10) + "|" + id(24) +
                "|MKStrArg:|Rounded|MKValArg:",
            "Standardise|MKClass:" + all + "|MKTask:|" + id(25) + "|MKStrArg:|MKValArg:|50|10",
            "Weight|MKClass:" + all + "|MKTask:|" + id(11) + "|" + id(12) +
                "|MKStrArg:|Linear|MKValArg:|1|3",
            "GradePercent|MKClass:" + all + "|MKTask:|" + id(26) +
                "|MKStrArg:|A|B|C|MKValArg:|20|30|50",
            "Moderate|MKClass:" + two + "|MKTask:|" + id(27) + "|" + id(13) +
                "|MKStrArg:|MKValArg:",
            "LinearMapping|MKClass:" + all + "|MKTask:|" + id(28) +
                "|MKStrArg:|MKValArg:|0|0|50|60|100|100",
        };
        // Definition i goes on task 20 + i, which together with the sources above forms the
        // dependency chains.
        for (std::size_t i = 0; i < defs.size(); ++i) {
            auto* task = static_cast<JMkTaskItem*>(store.tasks().at(20 + static_cast<int>(i)));
            task->set(kTaskCalculationArgs, "MKCalc:|" + defs[i]);
            task->setBits(kTaskFlags, kTaskHasCalculation);
        }
        // The second pass runs the same markbook under these method flags.
        if (postStandardise) {
            store.setPreferenceInt(kPrefMethods, kPrefFlags,
                                   kMethodPostWeightStandardise | kMethodIgnoreMissing);
        }
        store.setCurrentClass(nullptr);
        store.rebuildView();
    }
    // Writes a typed result into result slot key of the student.
    void store_result(JItem* student, int key, const std::string& text) {
        student->set(resultSlot(key), text);
    }
    // Serialises every student, task and class, so any difference in results, statistics or flags
    // fails the comparison.
    std::string snapshot() const {
        std::string out;
        for (JItem* s : store.students()) out += s->toString() + "\n";
        for (JItem* t : store.tasks()) out += t->toString() + "\n";
        for (JItem* c : store.classes()) out += c->toString() + "\n";
        return out;
    }
};

TEST(StatisticsOfTheCalculation, GiveTheSameDigitsAsTheStatisticsOfEveryTask) {
    for (bool post : {false, true}) {
        MixedMarkbook fast(post);
        MixedMarkbook literal(post);
        recalculateAll(fast.store);
        // setStatisticsOfEveryTask is a global switch; it is set back to false right after each
        // use so the fast store and later tests run without it.
        JCalcBase::setStatisticsOfEveryTask(true);
        recalculateAll(literal.store);
        JCalcBase::setStatisticsOfEveryTask(false);
        EXPECT_EQ(fast.snapshot(), literal.snapshot());
        // A second recalculation over the results of the first.
        recalculateAll(fast.store);
        JCalcBase::setStatisticsOfEveryTask(true);
        recalculateAll(literal.store);
        JCalcBase::setStatisticsOfEveryTask(false);
        EXPECT_EQ(fast.snapshot(), literal.snapshot());
        EXPECT_NE(fast.snapshot().find("N/A"), std::string::npos);  // the mix reaches every rule
    }
}

}  // namespace
}  // namespace qo::calctest
