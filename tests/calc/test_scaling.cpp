// The scaling kinds through a full recalculation of a small markbook: every expected text is
// worked out by hand from the statistics the store computes (population S.D. where the test
// turns it on, so the spreads come out round).
#include <string>
#include <vector>

#include "calc/calc_fixture.h"
#include "calc/scaling.h"

namespace qo {
namespace {

using Texts = std::vector<std::string>;

class ScalingKinds : public calctest::CalcTest {
protected:
    // One student per result text, in the class.
    std::vector<JItem*> addStudents(JItem* klass, const JItem* task, const Texts& results) {
        std::vector<JItem*> made;
        for (const std::string& r : results) {
            JItem* s = addStudent(klass, "S" + intToText(store->students().count() + 1));
            if (task != nullptr) set(s, task, r);
            made.push_back(s);
        }
        return made;
    }
    static Texts column(const std::vector<JItem*>& students, const JItem* task) {
        Texts texts;
        for (const JItem* s : students) texts.push_back(get(s, task));
        return texts;
    }
    static void define(JMkTaskItem* result, const std::string& keyword,
                       std::initializer_list<const JItem*> classes,
                       std::initializer_list<const JItem*> tasks,
                       std::initializer_list<std::string> numbers) {
        CalcTest::define(result, tokens(keyword, classes, tasks, {}, numbers));
    }
    std::vector<std::string> recalculate() {
        showAll();
        return recalc();
    }
};

TEST_F(ScalingKinds, StandardiseRescalesToTheTargetAndMarksWhatItCannotScore) {
    setMethod(kMethodSDTotalPopulation);
    JItem* k = addClass("7A");
    JMkTaskItem* a = addTask("Test");
    JMkTaskItem* r = addTask("Std");
    // Mean 50, S.D. 10 over the four numbers; the empty and Abs results take no part.
    auto s = addStudents(k, a, {"40", "60", "40", "60", "", "Abs"});
    set(s[3], r, "!1");
    define(r, "Standardise", {k}, {a}, {"60", "12.5", "60", "12.5"});
    EXPECT_TRUE(recalculate().empty());
    EXPECT_EQ(column(s, r), (Texts{"47.500000", "72.500000", "47.500000", "!1", "N/A", "N/A"}));

    // Fewer than two numbers: the defaults 60 and 12.5. A target mean of 75 pushes 60 past the
    // maximum of 80 (87.5 -> 80.0075); a target mean of 10 takes 40 below zero, which keeps
    // the raw result / 1000.
    define(r, "Standardise", {k}, {a}, {"75"});
    setTaskMaximumText(*r, "80");
    recalculate();
    EXPECT_EQ(get(s[0], r), "47.500000");
    define(r, "Standardise", {k}, {a}, {"75", "12.5"});
    recalculate();
    EXPECT_EQ(get(s[1], r), "80.007500");
    EXPECT_EQ(get(s[0], r), "62.500000");
    define(r, "Standardise", {k}, {a}, {"10", "12.5"});
    recalculate();
    EXPECT_EQ(get(s[0], r), "0.040000");
    EXPECT_EQ(get(s[1], r), "22.500000");
}

TEST_F(ScalingKinds, StandardiseOfEstimatesNonScoringZeroAndNoSpread) {
    setMethod(kMethodSDTotalPopulation);
    JItem* k = addClass("7A");
    JMkTaskItem* a = addTask("Test");
    JMkTaskItem* r = addTask("Std");
    // N0 counts as 0 in the statistics (mean 50, S.D. 50) but scores nothing itself.
    auto s = addStudents(k, a, {"N0", "e100"});
    define(r, "Standardise", {k}, {a}, {"60", "12.5"});
    recalculate();
    EXPECT_EQ(column(s, r), (Texts{"0.000000", "e72.5"}));

    JMkTaskItem* same = addTask("Same");
    set(s[0], same, "55");
    set(s[1], same, "55");
    define(r, "Standardise", {k}, {same}, {"60", "12.5"});
    recalculate();
    EXPECT_EQ(column(s, r), (Texts{"N/A", "N/A"}));
}

TEST_F(ScalingKinds, MaximaThatAreNotNumbersLeaveTheResultsAlone) {
    JItem* k = addClass("7A");
    JMkTaskItem* a = addTask("Test");
    JMkTaskItem* r = addTask("Std", "abc");
    auto s = addStudents(k, a, {"40", "60"});
    set(s[0], r, "old");
    define(r, "Standardise", {k}, {a}, {"60", "12.5"});
    auto messages = recalculate();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0],
              " The calculation for Std is not complete because the maximum for Std "
              "is not a number");
    EXPECT_EQ(get(s[0], r), "old");
    EXPECT_EQ(get(s[1], r), "");

    // The same for a source, for every kind of this family.
    setTaskMaximumText(*r, "100");
    setTaskMaximumText(*a, "0");
    for (const char* kind : {"Standardise", "ConvertZScores", "Range", "LinearMapping"}) {
        define(r, kind, {k}, {a}, {"0", "0", "100", "100"});
        messages = recalculate();
        ASSERT_FALSE(messages.empty()) << kind;
        EXPECT_EQ(messages[0],
                  " The calculation for Std is not complete because the maximum "
                  "for Test is not a number")
            << kind;
        EXPECT_EQ(get(s[0], r), "old") << kind;
    }
}

TEST_F(ScalingKinds, LockedAndFrozenResultTasksKeepTheirResults) {
    JItem* k = addClass("7A");
    JMkTaskItem* a = addTask("Test");
    JMkTaskItem* r = addTask("Z");
    auto s = addStudents(k, a, {"1.5", "-1"});
    set(s[0], r, "7");
    define(r, "ConvertZScores", {k}, {a}, {"60", "12.5"});
    r->setBits(kTaskFlags, kTaskLocked);
    recalculate();
    EXPECT_EQ(column(s, r), (Texts{"7", ""}));
    r->clearBits(kTaskFlags, kTaskLocked);
    r->setBits(kTaskFlags, kTaskFrozen);
    recalculate();
    EXPECT_EQ(column(s, r), (Texts{"7", ""}));
    r->clearBits(kTaskFlags, kTaskFrozen);
    recalculate();
    EXPECT_EQ(column(s, r), (Texts{"78.750000", "47.500000"}));
}

TEST_F(ScalingKinds, ConvertZScores) {
    JItem* k = addClass("7A");
    JMkTaskItem* a = addTask("Z");
    JMkTaskItem* r = addTask("Score");
    // -5 gives -2.5 with a negative raw value: 0. N0 is just a zero here. The estimate keeps
    // one decimal more than the result task shows.
    auto s = addStudents(k, a, {"1.5", "-5", "", "N0", "e0.5", "4"});
    define(r, "ConvertZScores", {k}, {a}, {"60", "12.5"});
    recalculate();
    EXPECT_EQ(column(s, r),
              (Texts{"78.750000", "0.000000", "N/A", "60.000000", "e66.3", "100.010000"}));
}

TEST_F(ScalingKinds, RangeMapsLowestAndHighestOntoTheNewOnes) {
    JItem* k = addClass("7A");
    JMkTaskItem* a = addTask("Test");
    JMkTaskItem* r = addTask("Ranged");
    auto s = addStudents(k, a, {"20", "45", "70", ""});
    define(r, "Range", {k}, {a}, {"10", "90"});
    recalculate();
    EXPECT_EQ(column(s, r), (Texts{"10.000000", "50.000000", "90.000000", "N/A"}));

    // N0 is a 0 to the statistics (low 0) but scores 0 itself.
    set(s[3], a, "N0");
    recalculate();
    EXPECT_EQ(column(s, r), (Texts{"32.857143", "61.428571", "90.000000", "0.000000"}));

    // All equal: the new lowest for everybody present.
    for (JItem* st : s) set(st, a, "50");
    recalculate();
    EXPECT_EQ(get(s[0], r), "10.000000");
    EXPECT_EQ(get(s[3], r), "10.000000");

    // The statistics' high starts at 0, so all-negative results scale from their low to 0.
    set(s[0], a, "-10");
    set(s[1], a, "-20");
    set(s[2], a, "");
    set(s[3], a, "");
    recalculate();
    EXPECT_EQ(get(s[0], r), "50.000000");
    EXPECT_EQ(get(s[1], r), "10.000000");
}

TEST_F(ScalingKinds, ModerateUsesEachClassOwnStatistics) {
    setMethod(kMethodSDTotalPopulation);
    JItem* k1 = addClass("7A");
    JItem* k2 = addClass("7B");
    JItem* k3 = addClass("7C");
    JMkTaskItem* a = addTask("Assessment");
    JMkTaskItem* b = addTask("Exam", "50");
    JMkTaskItem* r = addTask("Moderated");
    // 7A: assessment mean 70 S.D. 5, exam mean 30 S.D. 4 (out of 50).
    auto c1 = addStudents(k1, a, {"75", "65", ""});
    set(c1[0], b, "26");
    set(c1[1], b, "34");
    set(c1[2], b, "");
    // 7B: assessment mean 50 S.D. 10, exam mean 25 S.D. 5.
    auto c2 = addStudents(k2, a, {"60", "40"});
    set(c2[0], b, "20");
    set(c2[1], b, "30");
    // 7C: no spread in the assessment.
    auto c3 = addStudents(k3, a, {"50", "50"});
    set(c3[0], b, "10");
    set(c3[1], b, "40");
    define(r, "Moderate", {k1, k2, k3}, {a, b}, {});
    recalculate();
    EXPECT_EQ(column(c1, r), (Texts{"68.000000", "52.000000", "N/A"}));
    EXPECT_EQ(column(c2, r), (Texts{"60.000000", "40.000000"}));
    EXPECT_EQ(column(c3, r), (Texts{"N/A", "N/A"}));

    // Only the classes of the definition are touched.
    define(r, "Moderate", {k2}, {a, b}, {});
    set(c1[0], r, "x");
    recalculate();
    EXPECT_EQ(get(c1[0], r), "x");
}

TEST_F(ScalingKinds, LinearMappingThroughItsPoints) {
    JItem* k = addClass("7A");
    JMkTaskItem* a = addTask("Test", "200");
    JMkTaskItem* r = addTask("Mapped", "200");
    auto s = addStudents(k, a, {"25", "75", "120", "-10", "", "e50", "100"});
    define(r, "LinearMapping", {k}, {a}, {"0", "0", "50", "60", "100", "100"});
    recalculate();
    EXPECT_EQ(column(s, r), (Texts{"30.000000", "80.000000", "116.000000", "0.000000", "N/A",
                                   "e60.0", "100.000000"}));
    auto* calc = dynamic_cast<JCalcLinearMapping*>(calcEngineOf(*r));
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->slopes().empty());  // discarded after the evaluation

    // One point has no segment; a dangling x without its y adds none.
    define(r, "LinearMapping", {k}, {a}, {"0", "0", "50"});
    recalculate();
    EXPECT_EQ(get(s[0], r), "N/A");
    EXPECT_EQ(get(s[2], r), "N/A");
}

}  // namespace
}  // namespace qo
