// The ranking and grading kinds through a full recalculation of a small markbook, with the
// expected ranks and grades worked out by hand.
#include <string>
#include <utility>
#include <vector>

#include "calc/calc_fixture.h"
#include "calc/grading.h"

namespace qo {
namespace {

using Texts = std::vector<std::string>;

class GradingKinds : public calctest::CalcTest {
protected:
    GradingKinds() {
        klass = addClass("7A");
        source = addTask("Test");
        result = addTask("Result");
    }

    // One student per result text, in the class.
    std::vector<JItem*> addStudents(JItem* k, const JItem* task, const Texts& results) {
        std::vector<JItem*> made;
        for (const std::string& r : results) {
            JItem* s = addStudent(k, "S" + intToText(store->students().count() + 1));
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
    static void define(JMkTaskItem* r, const std::string& keyword,
                       std::initializer_list<const JItem*> classes,
                       std::initializer_list<const JItem*> tasks,
                       std::initializer_list<std::string> texts,
                       std::initializer_list<std::string> numbers) {
        CalcTest::define(r, tokens(keyword, classes, tasks, texts, numbers));
    }
    std::vector<std::string> recalculate() {
        showAll();
        return recalc();
    }
    // Rank of the source into the result over the one class.
    Texts rank(const std::vector<JItem*>& s, std::initializer_list<std::string> options = {}) {
        define(result, "Rank", {klass}, {source}, options, {});
        recalculate();
        return column(s, result);
    }

    JItem* klass = nullptr;
    JMkTaskItem* source = nullptr;
    JMkTaskItem* result = nullptr;
};

// ---- Rank ----

TEST_F(GradingKinds, RankIsCompetitionRankingAndSetsTheMaximum) {
    auto s = addStudents(klass, source, {"85", "90", "70", "!85"});
    setTaskMaximumText(*result, "abc");  // a rank's maximum is never tested
    taskMaximum(*result);                // cached, so a stale cache would show below
    EXPECT_EQ(rank(s), (Texts{"=2", "1", "4", "=2"}));
    EXPECT_EQ(result->getValue(kTaskMaximum), "4");
    EXPECT_DOUBLE_EQ(taskMaximum(*result), 4.0);
    EXPECT_TRUE(result->hasBits(kTaskFlags, kTaskMaximumPositive));
    EXPECT_EQ(s[1]->getValue(kStudentRank), "1");

    EXPECT_EQ(rank(s, {"RankReverse"}), (Texts{"=2", "4", "1", "=2"}));
    // The option words count in either of the first two places.
    EXPECT_EQ(rank(s, {"Other", "RankReverse"}), (Texts{"=2", "4", "1", "=2"}));
}

TEST_F(GradingKinds, RankComparesTheResultsAsShown) {
    source->setInt(kTaskDecimalPlaces, 1);
    auto s = addStudents(klass, source, {"84.96", "85.04", "84.9"});
    EXPECT_EQ(rank(s), (Texts{"=1", "=1", "3"}));
}

TEST_F(GradingKinds, RankOfResultsCloserThanTheTolerance) {
    // 5.00005 is equal to 5.0 for the ordering, so it goes before it and ranks below it.
    source->setInt(kTaskDecimalPlaces, 5);
    auto s = addStudents(klass, source, {"5.0", "5.00005", "4.99995", "7", "7"});
    EXPECT_EQ(rank(s), (Texts{"3", "4", "5", "=1", "=1"}));
}

TEST_F(GradingKinds, RankOfMissingResults) {
    auto s = addStudents(klass, source, {"", "60", "", "80"});
    // Missing results come last and share one rank among themselves.
    EXPECT_EQ(rank(s), (Texts{"=3", "2", "=3", "1"}));
    EXPECT_EQ(result->getValue(kTaskMaximum), "4");
    EXPECT_EQ(rank(s, {"RankReverse"}), (Texts{"=1", "3", "=1", "4"}));

    setMethod(kMethodRankIgnoresNA);
    EXPECT_EQ(rank(s), (Texts{"N/A", "2", "N/A", "1"}));
    EXPECT_EQ(result->getValue(kTaskMaximum), "2");
    EXPECT_EQ(rank(s, {"RankReverse"}), (Texts{"N/A", "1", "N/A", "2"}));
}

TEST_F(GradingKinds, RankShowsEstimates) {
    setMethod(kMethodShowRankEstimates);
    auto s = addStudents(klass, source, {"90", "80", "e70", "e80", "60"});
    // The estimated 80 ties with the 80 above it (rewritten with its own prefix).
    EXPECT_EQ(rank(s), (Texts{"1", "=2", "e4", "e=2", "5"}));
    setMethod(kMethodShowRankEstimates, false);
    EXPECT_EQ(rank(s), (Texts{"1", "=2", "4", "=2", "5"}));
}

TEST_F(GradingKinds, RankSeparatelyRanksEachClass) {
    JItem* other = addClass("7B");
    auto a = addStudents(klass, source, {"50", "70"});
    auto b = addStudents(other, source, {"90", "10", "30"});
    define(result, "Rank", {klass, other}, {source}, {"RankSeparately"}, {});
    recalculate();
    EXPECT_EQ(column(a, result), (Texts{"2", "1"}));
    EXPECT_EQ(column(b, result), (Texts{"1", "3", "2"}));
    EXPECT_EQ(result->getValue(kTaskMaximum), "3");  // the last class's count

    define(result, "Rank", {klass, other}, {source}, {}, {});
    recalculate();
    EXPECT_EQ(column(a, result), (Texts{"3", "2"}));
    EXPECT_EQ(column(b, result), (Texts{"1", "5", "4"}));
    EXPECT_EQ(result->getValue(kTaskMaximum), "5");
}

TEST_F(GradingKinds, RankInvalidOrWithoutSourceLeavesTheTaskAlone) {
    auto s = addStudents(klass, source, {"50", "70"});
    set(s[0], result, "keep");
    result->set(kTaskCalculationArgs, "MKCalc:|Rank|MKClass:|MKTask:|MKStrArg:|MKValArg:");
    s[0]->set(kStudentRank, "9");
    recalculate();
    EXPECT_EQ(get(s[0], result), "keep");
    EXPECT_EQ(result->getValue(kTaskMaximum), "100");

    setTaskMaximumText(*source, "none");
    EXPECT_EQ(rank(s), (Texts{"keep", ""}));
    EXPECT_EQ(result->getValue(kTaskMaximum), "100");
}

// ---- Grade Number, Grade Percent, Quartiles, Deciles ----

TEST_F(GradingKinds, GradeNumberCarriesTiesIntoTheNextGrade) {
    auto s = addStudents(klass, source, {"40", "90", "80", "", "80", "70", "60", "50", "55"});
    set(s[8], result, "!X");
    define(result, "GradeNumber", {klass}, {source}, {"A", "B", "C"}, {"2", "3", "10"});
    recalculate();
    // 90 A, 80 A, the tied 80 A beyond the quota, so B keeps 2 places: 70 and 60; then C. The
    // locked result keeps its text but takes its place.
    EXPECT_EQ(column(s, result), (Texts{"C", "A", "A", "N/A", "A", "B", "B", "C", "!X"}));
}

TEST_F(GradingKinds, GradeNumberSkipsEmptyGradesAndKeepsTheLastOne) {
    auto s = addStudents(klass, source, {"90", "80", "70", "60"});
    define(result, "GradeNumber", {klass}, {source}, {"A", "B", "C"}, {"1", "0", "1"});
    recalculate();
    EXPECT_EQ(column(s, result), (Texts{"A", "C", "C", "C"}));
    // Fewer counts than grades: a grade without a count gets nobody.
    define(result, "GradeNumber", {klass}, {source}, {"A", "B", "C"}, {"2"});
    recalculate();
    EXPECT_EQ(column(s, result), (Texts{"A", "A", "C", "C"}));
}

TEST_F(GradingKinds, GradePercentTurnsPercentsIntoCounts) {
    Texts results;
    for (int i = 26; i >= 1; --i) results.push_back(std::to_string(i));
    auto s = addStudents(klass, source, results);
    define(result, "GradePercent", {klass}, {source}, {"A", "B", "C", "D", "E"},
           {"10", "20", "40", "20", "10"});
    recalculate();
    // 2.6, 5.2, 10.4, 5.2, 2.6 students: 3, 5, 10, 5, 3.
    Texts expected;
    for (auto [grade, count] : std::vector<std::pair<const char*, int>>{
             {"A", 3}, {"B", 5}, {"C", 10}, {"D", 5}, {"E", 3}})
        for (int i = 0; i < count; ++i) expected.push_back(grade);
    EXPECT_EQ(column(s, result), expected);
    JCalcBase* calc = calcEngineOf(*result);
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(calc->numberArgs().count(), 5);
    EXPECT_DOUBLE_EQ(calc->numberArgs().get(2), 40.0);  // the percents are back
}

TEST_F(GradingKinds, QuartilesAndDecilesOfTenStudents) {
    auto s = addStudents(klass, source, {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"});
    define(result, "Quartiles", {klass}, {source}, {}, {});
    recalculate();
    EXPECT_EQ(column(s, result),
              (Texts{"1st", "1st", "2nd", "2nd", "3rd", "3rd", "4th", "4th", "4th", "4th"}));
    define(result, "Deciles", {klass}, {source}, {}, {});
    recalculate();
    EXPECT_EQ(column(s, result),
              (Texts{"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"}));
}

// ---- Grade Cut-off ----

TEST_F(GradingKinds, GradeCutoffByTheResultAsShown) {
    auto s = addStudents(klass, source, {"79.96", "-3", "65", "", "70", "50", "Abs"});
    set(s[4], result, "!Z");
    define(result, "GradeCutoff", {klass}, {source}, {"A", "B", "C", "D", "E"},
           {"80", "70", "60", "50", "0"});
    recalculate();
    EXPECT_EQ(column(s, result), (Texts{"A", "E", "C", "N/A", "!Z", "D", "N/A"}));

    // Fewer cut-offs than grades: below them all is the grade after the last cut-off.
    define(result, "GradeCutoff", {klass}, {source}, {"A", "B", "C", "D", "E"}, {"80", "70"});
    recalculate();
    EXPECT_EQ(get(s[2], result), "C");
    // Fewer grades than cut-offs: the last grade.
    define(result, "GradeCutoff", {klass}, {source}, {"A", "B"}, {"80", "70", "60"});
    recalculate();
    EXPECT_EQ(get(s[2], result), "B");
    EXPECT_EQ(get(s[0], result), "A");

    // A locked task keeps every result.
    result->setBits(kTaskFlags, kTaskLocked);
    set(s[0], source, "10");
    recalculate();
    EXPECT_EQ(get(s[0], result), "A");
}

TEST_F(GradingKinds, GradeListsThatAreEmpty) {
    // Where no grade can be found the result is "N/A"; where the rule still finds one, it is
    // given (a definition edited by hand may hold any list empty).
    auto s = addStudents(klass, source, {"90", "40", ""});
    JMkTaskItem* letters = addTask("Letters");
    set(s[0], letters, "B");
    set(s[1], letters, "C");
    const struct {
        const char* keyword;
        JMkTaskItem* from;
        std::initializer_list<std::string> grades;
        std::initializer_list<std::string> numbers;
        Texts expected;
    } cases[] = {
        {"GradeCutoff", source, {"A", "B"}, {}, {"A", "A", "N/A"}},
        {"GradeCutoff", source, {}, {"50"}, {"N/A", "N/A", "N/A"}},
        {"GradeNumber", source, {}, {"5"}, {"N/A", "N/A", "N/A"}},
        {"GradeNumber", source, {"A", "B"}, {}, {"B", "B", "N/A"}},
        {"GradePercent", source, {"A"}, {}, {"A", "A", "N/A"}},
        {"GradePointAverage", letters, {}, {}, {"N/A", "N/A", "N/A"}},
        {"GradeWeight", letters, {}, {}, {"A", "A", "N/A"}},
    };
    for (const auto& c : cases) {
        for (JItem* student : s) set(student, result, "old");
        define(result, c.keyword, {klass}, {c.from}, c.grades, c.numbers);
        recalculate();
        EXPECT_EQ(column(s, result), c.expected) << c.keyword;
    }

    // A source whose maximum is not a number stops the grade kinds, with the message.
    set(s[0], result, "old");
    setTaskMaximumText(*source, "abc");
    define(result, "GradeCutoff", {klass}, {source}, {"A"}, {"50"});
    auto messages = recalculate();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0],
              " The calculation for Result is not complete because the maximum "
              "for Test is not a number");
    EXPECT_EQ(get(s[0], result), "old");
}

// ---- Grade Average and Grade Weight ----

TEST_F(GradingKinds, GradeAverageOfLetters) {
    JMkTaskItem* t2 = addTask("T2");
    JMkTaskItem* t3 = addTask("T3");
    auto s = addStudents(klass, nullptr, {"", "", "", "", "", ""});
    const std::vector<Texts> rows = {{"A", "C", "D"},    {"A", "B", ""}, {"N/A", "B", ""},
                                     {"B+", "Abs", "9"}, {"eC", "", ""}, {"", "N/A", "7"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        set(s[i], source, rows[i][0]);
        set(s[i], t2, rows[i][1]);
        set(s[i], t3, rows[i][2]);
    }
    setTaskMaximumText(*source, "none");  // no maxima are tested
    define(result, "GradeAverage", {klass}, {source, t2, t3}, {}, {});
    recalculate();
    // 5/3 -> C; 0.5 to the even A; "N/A" is no N; B+ and Abs count as B and A; eC as E.
    EXPECT_EQ(column(s, result), (Texts{"C", "A", "B", "A", "E", "N/A"}));
}

TEST_F(GradingKinds, GradeWeight) {
    JMkTaskItem* t2 = addTask("T2");
    auto s = addStudents(klass, nullptr, {"", "", "", "", ""});
    const std::vector<Texts> rows = {{"C", ""}, {"A", "C"}, {"B", "Abs"}, {"", ""}, {"b", "c"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        set(s[i], source, rows[i][0]);
        set(s[i], t2, rows[i][1]);
    }
    define(result, "GradeWeight", {klass}, {source, t2}, {}, {"1", "1"});
    recalculate();
    // An empty result adds nothing: C and nothing is 0.5 x 2 = 1, B.
    EXPECT_EQ(column(s, result), (Texts{"B", "B", "N/A", "N/A", "C"}));
    setMethod(kMethodIgnoreMissing);
    recalculate();
    EXPECT_EQ(get(s[2], result), "A");  // 0.5 x 1 rounds to the even 0

    // Weights that take the average outside the letters: "N/A", never a letter past Z.
    set(s[0], source, "Z");
    set(s[0], t2, "Z");
    define(result, "GradeWeight", {klass}, {source, t2}, {}, {"3", "-1"});
    recalculate();
    EXPECT_EQ(get(s[0], result), "Z");  // 1.5 x 25 - 0.5 x 25 = 25 is still a letter ...
    set(s[0], t2, "A");
    recalculate();
    EXPECT_EQ(get(s[0], result), "N/A");  // ... 1.5 x 25 = 37.5 is not

    // A task beyond the weights weighs 0.
    set(s[1], source, "B");
    define(result, "GradeWeight", {klass}, {source, t2}, {}, {"2"});
    recalculate();
    EXPECT_EQ(get(s[1], result), "B");
}

// ---- Grade Point Average ----

TEST_F(GradingKinds, GradePointAverage) {
    JMkTaskItem* t2 = addTask("T2");
    JMkTaskItem* ap = addTask("AP");
    ap->setBits(kTaskFlags, kTaskCombineOption);
    auto s = addStudents(klass, nullptr, {"", "", "", ""});
    const std::vector<Texts> rows = {
        {"A", "B", "C"}, {"A", "Abs", "B"}, {" b ", "", ""}, {"", "", ""}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        set(s[i], source, rows[i][0]);
        set(s[i], t2, rows[i][1]);
        set(s[i], ap, rows[i][2]);
    }
    set(s[3], result, "!4");
    define(result, "GradePointAverage", {klass}, {source, t2, ap}, {"A", "B", "C", "D", "F"},
           {"4", "3", "2", "1", "0", "1"});
    recalculate();
    EXPECT_EQ(column(s, result), (Texts{"3.333333", "N/A", "3.000000", "!4"}));

    // A grade without a value is unknown, not a value read from beyond the list.
    define(result, "GradePointAverage", {klass}, {source, t2, ap}, {"A", "B", "C"}, {"4"});
    recalculate();
    EXPECT_EQ(get(s[0], result), "N/A");
    set(s[0], t2, "");
    set(s[0], ap, "");
    recalculate();
    EXPECT_EQ(get(s[0], result), "4.000000");
}

}  // namespace
}  // namespace qo
