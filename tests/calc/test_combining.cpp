// The combining kinds, each over a markbook whose results were worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "calc/calc_fixture.h"
#include "calc/combining.h"

namespace qo::calctest {
namespace {

// Three students in 10A take part in every calculation, while Dan sits in 10B so that the tests
// can check that a student outside the calculation's classes gets no result.
class Combining : public CalcTest {
protected:
    Combining() {
        klass = addClass("10A");
        other = addClass("10B");
        s1 = addStudent(klass, "Ann");
        s2 = addStudent(klass, "Ben");
        s3 = addStudent(klass, "Cat");
        outsider = addStudent(other, "Dan");
        // Called last, once every class and student has been added.
        showAll();
    }
    JMkClassItem* klass;
    JMkClassItem* other;
    JMkStudentItem* s1;
    JMkStudentItem* s2;
    JMkStudentItem* s3;
    JMkStudentItem* outsider;
};

// ---- Average ----

TEST_F(Combining, AverageIsTheMeanPercentageAgainstTheResultMaximum) {
    auto* a = addTask("A", "50");
    auto* b = addTask("B", "100");
    auto* r = addTask("R", "20");
    // Only 10A is listed as a class, so Dan's results in A and B never reach R.
    define(r, tokens("Average", {klass}, {a, b}));
    set(s1, a, "30");
    set(s1, b, "80");
    set(s2, a, "30");  // B missing
    set(s3, a, "N0");  // a non-scoring zero counts as a present 0
    set(s3, b, "80");
    set(outsider, a, "50");
    set(outsider, b, "100");
    recalc();
    EXPECT_EQ(get(s1, r), "14.000000");  // (60 + 80) / 2 = 70 % of 20
    // Under the default method, a student missing any source gets "N/A" rather than an average of
    // what is present.
    EXPECT_EQ(get(s2, r), "N/A");
    EXPECT_EQ(get(s3, r), "8.000000");  // (0 + 80) / 2 = 40 % of 20
    EXPECT_EQ(get(outsider, r), "");    // not of the calculation's classes

    // With missing results ignored, s2 is averaged over A alone: 30 of 50 is 60 %, and 60 % of 20
    // is 12.
    setMethod(kMethodIgnoreMissing);
    recalc();
    EXPECT_EQ(get(s2, r), "12.000000");  // 60 % of 20
}

TEST_F(Combining, AverageWithEveryResultMissingIsNotAvailableEvenIgnoringMissing) {
    auto* a = addTask("A");
    auto* b = addTask("B");
    auto* r = addTask("R");
    // Both sources are empty for every student, so even the ignoring method has nothing to
    // average.
    define(r, tokens("Average", {klass}, {a, b}));
    setMethod(kMethodIgnoreMissing);
    recalc();
    EXPECT_EQ(get(s1, r), "N/A");
}

TEST_F(Combining, AnEstimatedSourceMakesTheResultAnEstimateWithOneMoreDecimal) {
    auto* a = addTask("A", "50");
    auto* b = addTask("B", "100");
    // The third argument gives R one decimal place, so the estimate form shows two, one more than
    // the task's own places.
    auto* r = addTask("R", "20", 1);
    define(r, tokens("Average", {klass}, {a, b}));
    set(s1, a, "e30");
    set(s1, b, "81");
    recalc();
    EXPECT_EQ(get(s1, r), "e14.10");  // (60 + 81) / 2 = 70.5 % of 20 = 14.1, two decimals
}

TEST_F(Combining, LockedResultsAndLockedTasksAreNeverWritten) {
    auto* a = addTask("A");
    auto* r = addTask("R");
    define(r, tokens("Average", {klass}, {a}));
    set(s1, a, "50");
    set(s2, a, "60");
    set(s1, r, "!90");
    recalc();
    // The leading "!" keeps s1's typed 90, while s2's unlocked result follows A; with no maxima
    // given, 60 stays 60.
    EXPECT_EQ(get(s1, r), "!90");
    EXPECT_EQ(get(s2, r), "60.000000");

    set(s2, a, "70");
    // Locking the task itself keeps s2 at 60 although A now holds 70.
    r->setBits(kTaskFlags, kTaskLocked);
    recalc();
    EXPECT_EQ(get(s2, r), "60.000000");
}

TEST_F(Combining, AFrozenTaskKeepsItsResults) {
    auto* a = addTask("A");
    auto* r = addTask("R");
    define(r, tokens("Average", {klass}, {a}));
    set(s1, a, "50");
    recalc();
    EXPECT_EQ(get(s1, r), "50.000000");
    // A frozen task keeps every stored result, yet its definition is still read, so A stays marked
    // as used by a calculation.
    r->setBits(kTaskFlags, kTaskFrozen);
    set(s1, a, "70");
    recalc();
    EXPECT_EQ(get(s1, r), "50.000000");
    EXPECT_TRUE(a->hasBits(kTaskFlags, kTaskUsedByCalculation));  // still parsed
}

TEST_F(Combining, ASourceMaximumThatIsNotANumberStopsTheTaskOnly) {
    auto* a = addTask("A", "abc");
    auto* b = addTask("B");
    auto* r = addTask("R");
    auto* r2 = addTask("R2");
    // R2 does not depend on A, so A's bad maximum stops only R and R2 is still worked out.
    define(r, tokens("Average", {klass}, {a, b}));
    define(r2, tokens("Average", {klass}, {b}));
    set(s1, a, "10");
    set(s1, b, "40");
    set(s1, r, "old");
    const auto messages = recalc();
    EXPECT_EQ(get(s1, r), "old");
    EXPECT_EQ(get(s1, r2), "40.000000");
    EXPECT_TRUE(shownContains(
        " The calculation for R is not complete because the maximum for A is not a number"));
    // recalc returns the same messages that were shown, in the same order.
    EXPECT_EQ(messages, shown);
}

TEST_F(Combining, AResultMaximumThatIsNotANumberIsNamedTwice) {
    auto* a = addTask("A");
    auto* r = addTask("R", "abc");
    define(r, tokens("Average", {klass}, {a}));
    set(s1, a, "10");
    recalc();
    // The result's own bad maximum also leaves the result empty, and the message names R as both
    // the calculation and the maximum.
    EXPECT_EQ(get(s1, r), "");
    EXPECT_TRUE(shownContains(
        " The calculation for R is not complete because the maximum for R is not a number"));
}

TEST_F(Combining, AZeroOrNegativeMaximumIsNotANumberEither) {
    // A zero source maximum and a negative result maximum are both refused like text, so R stays
    // empty and a message is shown.
    auto* a = addTask("A", "0");
    auto* r = addTask("R", "-5");
    define(r, tokens("Average", {klass}, {a}));
    set(s1, a, "10");
    recalc();
    EXPECT_EQ(get(s1, r), "");
    EXPECT_FALSE(shown.empty());
}

// ---- Combine ----

TEST_F(Combining, CombineAddsThePresentMarksOverTheirMaxima) {
    // Combine sums the present marks and sums their maxima, then scales onto R's maximum, rather
    // than averaging percentages.
    auto* a = addTask("A", "50");
    auto* b = addTask("B", "100");
    auto* r = addTask("R", "100");
    define(r, tokens("Combine", {klass}, {a, b}));
    set(s1, a, "30");
    set(s1, b, "80");
    set(s2, a, "30");
    recalc();
    EXPECT_EQ(get(s1, r), "73.333333");  // 110 / 150 × 100
    EXPECT_EQ(get(s2, r), "N/A");
    setMethod(kMethodIgnoreMissing);
    recalc();
    // With missing results ignored, only A counts for s2: 30 of 50 is 60 % of 100.
    EXPECT_EQ(get(s2, r), "60.000000");  // 30 / 50
}

TEST_F(Combining, CombineRoundedRoundsEachSourceToItsDecimalPlaces) {
    auto* a = addTask("A", "50");
    auto* b = addTask("B", "100");
    auto* r = addTask("R", "150");
    set(s1, a, "29.6");
    set(s1, b, "80.4");
    set(s2, a, "29.6");
    set(s2, b, "80.6");
    // The default decimal places round 29.6 to 30, 80.4 to 80 and 80.6 to 81 before adding. R's
    // maximum of 150 equals the sum of the maxima, so the sum is written unchanged.
    define(r, tokens("Combine", {klass}, {a, b}, {"Rounded"}));
    recalc();
    EXPECT_EQ(get(s1, r), "110.000000");  // 30 + 80
    EXPECT_EQ(get(s2, r), "111.000000");  // 30 + 81
    define(r, tokens("Combine", {klass}, {a, b}));
    recalc();
    // Without "Rounded", s2's exact marks add to 29.6 + 80.6 = 110.2.
    EXPECT_EQ(get(s2, r), "110.200000");
}

// ---- Combine Highest / Average Highest ----

TEST_F(Combining, CombineHighestTakesTheHighestRawMarks) {
    auto* a = addTask("A", "50");
    auto* b = addTask("B", "100");
    auto* r = addTask("R", "100");
    // The number after the options is the count of highest sources to take, here 1.
    define(r, tokens("CombineHighest", {klass}, {a, b}, {}, {"1"}));
    set(s1, a, "45");
    set(s1, b, "60");
    set(s2, a, "50");  // equal marks: the earlier task counts as the higher
    set(s2, b, "50");
    set(s3, a, "45");  // fewer present than asked: complete, since N = 1 present
    recalc();
    EXPECT_EQ(get(s1, r), "60.000000");   // 60 of 100, not the 90 % of A
    // A and B both hold 50, and the earlier A is taken; 50 of A's maximum 50 is 100 %.
    EXPECT_EQ(get(s2, r), "100.000000");  // 50 of 50
    // s3 has only A, and one present result meets the count of 1: 45 of 50 is 90 %.
    EXPECT_EQ(get(s3, r), "90.000000");
}

TEST_F(Combining, CombineHighestWithFewerResultsThanTheCount) {
    auto* a = addTask("A", "50");
    auto* b = addTask("B", "100");
    auto* r = addTask("R", "100");
    define(r, tokens("CombineHighest", {klass}, {a, b}, {}, {"2"}));
    set(s1, a, "45");
    recalc();
    // Asking for the highest 2 while only A is present gives "N/A" under the default method.
    EXPECT_EQ(get(s1, r), "N/A");
    setMethod(kMethodIgnoreMissing);
    recalc();
    // With missing results ignored, A alone counts: 45 of 50 is 90 %.
    EXPECT_EQ(get(s1, r), "90.000000");
}

TEST_F(Combining, AverageHighestAveragesTheHighestPercentages) {
    auto* a = addTask("A", "10");
    auto* b = addTask("B", "20");
    auto* c = addTask("C", "100");
    auto* r = addTask("R", "50");
    define(r, tokens("AverageHighest", {klass}, {a, b, c}, {}, {"2"}));
    set(s1, a, "9");   // 90 %
    set(s1, b, "10");  // 50 %
    set(s1, c, "70");  // 70 %
    set(s2, b, "15");  // only one present: 75 %
    recalc();
    // The two highest percentages are 90 and 70, whose mean is 80 %, and 80 % of R's maximum 50 is
    // 40. B's 50 % is dropped.
    EXPECT_EQ(get(s1, r), "40.000000");  // 80 % of 50
    EXPECT_EQ(get(s2, r), "N/A");
    setMethod(kMethodIgnoreMissing);
    recalc();
    // With missing results ignored, s2's single 75 % is used: 75 % of 50 is 37.5.
    EXPECT_EQ(get(s2, r), "37.500000");
}

TEST_F(Combining, HighestKindsWithoutAUsableCountLeaveTheTaskAsItWas) {
    auto* a = addTask("A");
    auto* b = addTask("B");
    auto* r = addTask("R");
    set(s1, a, "50");
    set(s1, b, "70");
    set(s1, r, "keep");
    // Both highest kinds share the same rules for the count, so each case is checked for each
    // kind.
    for (const char* kind : {"AverageHighest", "CombineHighest"}) {
        define(r, tokens(kind, {klass}, {a, b}));  // no count
        recalc();
        EXPECT_EQ(get(s1, r), "keep") << kind;
        for (const char* count : {"0", "-3", "0.4"}) {  // a hand-edited file
            define(r, tokens(kind, {klass}, {a, b}, {}, {count}));
            recalc();
            EXPECT_EQ(get(s1, r), "keep") << kind << " " << count;
        }
        // More than the tasks: all are used, and with none missing the value is complete.
        define(r, tokens(kind, {klass}, {a, b}, {}, {"5"}));
        recalc();
        // Both tasks are used. The average of 50 % and 70 % is 60, and the combined 120 of 200 is
        // also 60 % of 100.
        EXPECT_EQ(get(s1, r), "60.000000") << kind;
        set(s1, r, "keep");
    }
}

// ---- Linear, Compare, Round ----

TEST_F(Combining, LinearScalesOntoTheResultMaximumAndClampsNegatives) {
    auto* a = addTask("A", "50");
    auto* r = addTask("R", "20");
    // Linear scales one source by its fraction of the maximum: s1's 30 of 50 is 0.6, and 0.6 × 20
    // = 12.
    define(r, tokens("Linear", {klass}, {a}));
    set(s1, a, "30");
    set(s2, a, "-5");
    set(s3, a, "Abs");
    recalc();
    EXPECT_EQ(get(s1, r), "12.000000");
    // s2's -5 is raised to 0 rather than written as a negative result. s3's "Abs" is not a number,
    // so it gives "N/A".
    EXPECT_EQ(get(s2, r), "0.000000");
    EXPECT_EQ(get(s3, r), "N/A");
}

TEST_F(Combining, CompareKeepsNegativeDifferencesAndNeverANegativeZero) {
    auto* a = addTask("A");
    auto* b = addTask("B");
    auto* r = addTask("R");
    // The difference is B minus A: s1's 55 − 70 gives -15.
    define(r, tokens("Compare", {klass}, {a, b}));
    set(s1, a, "70");
    set(s1, b, "55");
    set(s2, a, "70.0000001");
    set(s2, b, "70");
    set(s3, a, "70");  // B missing
    recalc();
    EXPECT_EQ(get(s1, r), "-15.000000");
    // 70 − 70.0000001 is a tiny negative, but it is written as 0.000000 with no minus sign.
    EXPECT_EQ(get(s2, r), "0.000000");
    EXPECT_EQ(get(s3, r), "N/A");

    set(s2, a, "e70.01");  // an estimate: the "e" form rounds -0.01 to one decimal
    recalc();
    EXPECT_EQ(get(s2, r), "e0.0");
}

TEST_F(Combining, RoundRoundsToTheSourceDecimalPlaces) {
    auto* a = addTask("A", "100", 1);
    auto* r = addTask("R", "100", 1);
    // Round takes A's one decimal place: 72.46 becomes 72.5.
    define(r, tokens("Round", {klass}, {a}));
    set(s1, a, "72.46");
    set(s2, a, "e72.44");
    set(s3, a, "");
    recalc();
    EXPECT_EQ(get(s1, r), "72.500000");
    // An estimate stays an estimate and shows one decimal more than R's one place, so it has two.
    EXPECT_EQ(get(s2, r), "e72.40");
    EXPECT_EQ(get(s3, r), "N/A");
}

// ---- Copy ----

TEST_F(Combining, CopyTakesTheFirstNonEmptyTextEvenOverALockedResult) {
    // Copy writes a result's text as it stands, taking the first source that is not empty.
    auto* a = addTask("A");
    auto* b = addTask("B");
    auto* r = addTask("R", "abc");  // Copy makes no maximum test
    // R's maximum is "abc", yet no message is shown, since Copy makes no maximum test.
    define(r, tokens("Copy", {klass}, {a, b}));
    set(s1, b, "!Abs");
    set(s1, r, "!90");
    set(s2, a, "e12");
    set(s2, b, "13");
    set(s3, r, "old");
    recalc();
    // s1's A is empty, so B's "!Abs" is copied, and it replaces s1's own locked "!90".
    EXPECT_EQ(get(s1, r), "!Abs");
    EXPECT_EQ(get(s2, r), "e12");
    // Both of s3's sources are empty, so its "old" is cleared to an empty text.
    EXPECT_EQ(get(s3, r), "");
    EXPECT_TRUE(shown.empty());

    set(s2, a, "20");
    // Locking the task, unlike locking a result, stops Copy, so s2 keeps "e12" although A now
    // holds 20.
    r->setBits(kTaskFlags, kTaskLocked);
    recalc();
    EXPECT_EQ(get(s2, r), "e12");
}

// ---- Weight and Elective Weight ----

class Weighting : public Combining {
protected:
    // Every Weighting test starts from these six marks. Each source has an S.D. of 10, so each
    // student's z-score is -1, 0 or +1 on both A and B.
    Weighting() {
        a = addTask("A");
        b = addTask("B");
        r = addTask("R");
        // A: 40, 50, 60 (mean 50, S.D. 10); B: 70, 80, 90 (mean 80, S.D. 10).
        set(s1, a, "40");
        set(s2, a, "50");
        set(s3, a, "60");
        set(s1, b, "70");
        set(s2, b, "80");
        set(s3, b, "90");
        set(outsider, a, "100");  // not in the calculation's classes: not in the statistics
        set(outsider, b, "0");
    }
    JMkTaskItem* a;
    JMkTaskItem* b;
    JMkTaskItem* r;
};

TEST_F(Weighting, ZScoreWeightingGivesTheTargetMeanAtTheMeans) {
    // The two numbers are the weights of A and B. With no target given, the z-scores are placed
    // around a mean of 60 with an S.D. of 12.5.
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"1", "1"}));
    recalc();
    EXPECT_EQ(get(s1, r), "47.500000");  // z = -1 on both: 60 - 12.5
    EXPECT_EQ(get(s2, r), "60.000000");
    EXPECT_EQ(get(s3, r), "72.500000");
    EXPECT_EQ(get(outsider, r), "");

    // With a maximum of 50, the values are brought down to just above 50 but keep their order:
    // s2's 60 gives 50.01 and s3's 72.5 gives 50.0225.
    setTaskMaximumText(*r, "50");
    recalc();
    EXPECT_EQ(get(s2, r), "50.010000");  // fitToMaximum
    EXPECT_EQ(get(s3, r), "50.022500");
}

TEST_F(Weighting, TheTwoNumbersAfterTheWeightsAreTheTargetMeanAndSD) {
    // Weights 1 and 3 are followed by a target mean of 50 and S.D. of 10. s1 is at z = -1 on both
    // sources, so it gets 50 − 10, and s3 gets 50 + 10.
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"1", "3", "50", "10"}));
    recalc();
    EXPECT_EQ(get(s1, r), "40.000000");
    EXPECT_EQ(get(s3, r), "60.000000");
}

TEST_F(Weighting, UnequalWeightsAndATaskWithoutAWeight) {
    // C's marks would change each student's z-scores if C were weighted. Only two weights are
    // given, so C weighs nothing.
    auto* c = addTask("C");
    set(s1, c, "1");
    set(s2, c, "2");
    set(s3, c, "3");
    // A weighs 3, B 1, C has no weight (0). s3: A z=+1, B z=+1 -> 72.5; s1: A z=-1 (47.5)...
    set(s1, b, "90");
    set(s3, b, "70");
    define(r, tokens("Weight", {klass}, {a, b, c}, {}, {"3", "1"}));
    recalc();
    // s1: (47.5 × 3 + 72.5 × 1) / 4 = 53.75; s3: (72.5 × 3 + 47.5) / 4 = 66.25
    EXPECT_EQ(get(s1, r), "53.750000");
    EXPECT_EQ(get(s3, r), "66.250000");
}

TEST_F(Weighting, LinearWeightingUsesTheFractionsOfTheMaxima) {
    setTaskMaximumText(*a, "50");
    set(s1, a, "30");
    // A's maximum is now 50, and s1's A becomes 30, so s1 holds 0.6 of A and 0.7 of B. The weights
    // 40 and 60 act as shares of 100.
    define(r, tokens("Weight", {klass}, {a, b}, {"Linear"}, {"40", "60"}));
    recalc();
    EXPECT_EQ(get(s1, r), "66.000000");  // (0.4 × 0.6 + 0.6 × 0.7) × 100
    // The method flag gives the same linear weighting as the "Linear" option in the definition.
    setMethod(kMethodLinearWeighting);
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"40", "60"}));
    recalc();
    EXPECT_EQ(get(s1, r), "66.000000");
}

TEST_F(Weighting, WeightedDeviationScalesByTheSpread) {
    setMethod(kMethodWeightedDeviation);
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"1", "1"}));
    recalc();
    // D = 100 / (1 × 100 / 10 + 1 × 100 / 10) = 5; a = v_a × 5 / 10 + v_b × 5 / 10.
    EXPECT_EQ(get(s1, r), "55.000000");
    // s3: 60 × 5 / 10 + 90 × 5 / 10 = 75, as s1's 40 and 70 give 55.
    EXPECT_EQ(get(s3, r), "75.000000");
}

TEST_F(Weighting, AMissingResultIsNotAvailableUnlessMissingResultsAreIgnored) {
    set(s1, b, "");
    set(s2, a, "");
    set(s2, b, "");
    // s1 lacks B, and s2 lacks both A and B.
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"1", "1"}));
    recalc();
    EXPECT_EQ(get(s1, r), "N/A");
    EXPECT_EQ(get(s2, r), "N/A");
    // Statistics now: A over 40, 60 -> mean 50, S.D. 14.142136; s1's A z = -0.707107.
    setMethod(kMethodIgnoreMissing);
    recalc();
    EXPECT_EQ(get(s1, r), "51.161165");  // (40 - 50) × 12.5 / 14.142136 + 60
    EXPECT_EQ(get(s2, r), "0.000000");   // no results at all: 0, not N/A
}

TEST_F(Weighting, ElectiveWeightAlwaysIgnoresMissingResults) {
    set(s1, b, "");
    // ElectiveWeight skips a missing result without the ignoring method being set.
    define(r, tokens("ElectiveWeight", {klass}, {a, b}, {}, {"1", "1"}));
    recalc();
    // A over 40, 50, 60: mean 50, S.D. 10; B over 80, 90 only: mean 85, S.D. 7.071068.
    EXPECT_EQ(get(s1, r), "47.500000");  // A alone, weight renormalised to 1
    // A z = 0 gives 60; B gives (80 - 85) × 12.5 / 7.071068 + 60 = 51.161165; halves of each.
    EXPECT_EQ(get(s2, r), "55.580583");
}

TEST_F(Weighting, NoSpreadGivesZero) {
    set(s1, a, "50");
    set(s3, a, "50");
    set(s1, b, "80");
    set(s3, b, "80");
    // Both sources now have the same value for every student, so their S.D. is 0 and the weighted
    // result is 0 rather than a division by zero.
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"1", "1"}));
    recalc();
    EXPECT_EQ(get(s1, r), "0.000000");
}

TEST_F(Weighting, PostStandardiseRescalesTheWeightedResults) {
    setMethod(kMethodPostWeightStandardise);
    set(s3, b, "100");  // B: 70, 80, 100 -> mean 83.333333, S.D. 15.275252
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"1", "1"}));
    recalc();
    // The weighted values are standardised again to 60 / 12.5 over the calculation's students:
    // their mean becomes 60 and their S.D. 12.5 (to the six stored decimals).
    const double v1 = realValue(get(s1, r));
    const double v2 = realValue(get(s2, r));
    const double v3 = realValue(get(s3, r));
    EXPECT_NEAR((v1 + v2 + v3) / 3, 60.0, 0.00001);
    // The spread is taken with n − 1 in the divisor, as a sample S.D. of the three students.
    const double sd =
        std::sqrt(((v1 - 60) * (v1 - 60) + (v2 - 60) * (v2 - 60) + (v3 - 60) * (v3 - 60)) / 2);
    EXPECT_NEAR(sd, 12.5, 0.00001);
}

TEST_F(Weighting, ShowWeightOnTagRowWritesTheWeights) {
    int32_t flags = store->preferenceInt(kPrefAppearance, kPrefFlags);
    // Only the appearance flag is added; the other appearance flags are kept.
    store->setPreferenceInt(kPrefAppearance, kPrefFlags, flags | kAppearShowWeightOnTagRow);
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"40", "12.5"}));
    recalc();
    EXPECT_EQ(a->getValue(kTaskReservedA), "40");
    EXPECT_EQ(b->getValue(kTaskReservedA), "12.5");
    // The weights are written as they were typed, onto each source's reserved field, and the
    // result task's own field stays empty.
    EXPECT_EQ(r->getValue(kTaskReservedA), "");
}

TEST_F(Weighting, TheRunTimeInclusionMarkIsClearedAfterwards) {
    setMethod(kMethodIgnoreMissing);
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"1", "1"}));
    recalc();
    // The run-time mark is cleared on every source once the calculation ends, even with the
    // ignoring method set.
    EXPECT_FALSE(a->hasFlags(kTaskIncludedInWeight));
    EXPECT_FALSE(b->hasFlags(kTaskIncludedInWeight));
}

TEST_F(Weighting, WeightTestsEveryMaximum) {
    // Weight tests the maximum of every source, not just the first, so B's "x" stops the
    // calculation and s1 keeps "old".
    setTaskMaximumText(*b, "x");
    set(s1, r, "old");
    define(r, tokens("Weight", {klass}, {a, b}, {}, {"1", "1"}));
    recalc();
    EXPECT_EQ(get(s1, r), "old");
    EXPECT_TRUE(shownContains(
        " The calculation for R is not complete because the maximum for B is not a number"));
}

// ---- NoCalculation and the factory ----

TEST_F(Combining, NoCalculationIsNotEvaluated) {
    auto* r = addTask("R");
    set(s1, r, "typed");
    // An empty definition still gives the task an engine, one of kind kCalcNone that evaluates
    // nothing, so the typed text is kept.
    define(r, "");
    recalc();
    EXPECT_EQ(get(s1, r), "typed");
    JCalcBase* calc = calcEngineOf(*r);
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->kind(), kCalcNone);
    EXPECT_EQ(calc->toString(), "JCalcNop");
}

// Each listed kind's engine must report its own number, its evaluating class name and whether it
// takes options, all as the kind table gives them.
TEST(CombiningFactory, EachKindAnswersItsNumberAndOptions) {
    for (int kind :
         {kCalcNone, kCalcAverage, kCalcCombine, kCalcWeight, kCalcElectiveWeight, kCalcLinear,
          kCalcRound, kCalcCopy, kCalcCompare, kCalcAverageHighest, kCalcCombineHighest}) {
        auto engine = createKindEngine(kind);
        ASSERT_NE(engine, nullptr) << kind;
        EXPECT_EQ(engine->kind(), kind);
        EXPECT_EQ(engine->toString(), calcKindInfo(kind).evaluatingClass);
        EXPECT_EQ(engine->hasOptions(), calcKindInfo(kind).hasOptions);
    }
    EXPECT_TRUE(createKindEngine(kCalcCombine)->hasOptions());
    EXPECT_FALSE(createKindEngine(kCalcAverage)->hasOptions());
    // Numbers outside 0 to kCalcKindCount − 1 give no engine.
    EXPECT_EQ(createKindEngine(-1), nullptr);
    EXPECT_EQ(createKindEngine(kCalcKindCount), nullptr);
}

}  // namespace
}  // namespace qo::calctest
