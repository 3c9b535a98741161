// Calculation definitions: the kind table, the stored token text, parsing it back and every builder
// validation with its message.
#include <gtest/gtest.h>

#include <string>

#include "calc/calc_fixture.h"
#include "calc/combining.h"
#include "calc/token_builders.h"
#include "foundation/exceptions.h"

namespace qo::calctest {
namespace {

// Checks the kind table: keywords and display names for several kinds, an empty name for an index
// outside the table, each keyword mapping back to its own kind when placed after "MKCalc:|", and
// which kinds have options. Any kind added or changed in the table shows up here first.
TEST(KindTable, KeywordsDisplayNamesAndOptions) {
    EXPECT_EQ(calcKindKeyword(kCalcNone), "NoCalculation");
    EXPECT_EQ(calcKindDisplayName(kCalcNone), "No calculation");
    EXPECT_EQ(calcKindKeyword(kCalcElectiveWeight), "ElectiveWeight");
    EXPECT_EQ(calcKindDisplayName(kCalcElectiveWeight), "Elective Weight");
    EXPECT_EQ(calcKindKeyword(kCalcLinear), "Linear");
    EXPECT_EQ(calcKindDisplayName(kCalcLinear), "Linear Scale");
    EXPECT_EQ(calcKindKeyword(kCalcCompare), "Compare");
    EXPECT_EQ(calcKindDisplayName(kCalcCompare), "Compare tasks");
    EXPECT_EQ(calcKindKeyword(kCalcGradePointAverage), "GradePointAverage");
    EXPECT_EQ(calcKindDisplayName(kCalcGradePointAverage), "Grade Point Average");
    EXPECT_EQ(calcKindDisplayName(kCalcCombineHighest), "Combine Highest tasks");
    EXPECT_EQ(calcKindDisplayName(kCalcGradeCutoff), "Grade Cut-off");
    EXPECT_EQ(calcKindDisplayName(kCalcConvertZScores), "Convert z-scores");
    // An index outside the table gives an empty display name instead of failing, so callers can
    // pass any int.
    EXPECT_EQ(calcKindDisplayName(-1), "");
    // Every keyword derives its own number back.
    for (int k = 0; k < kCalcKindCount; ++k)
        EXPECT_EQ(calculationKind("MKCalc:|" + calcKindKeyword(k)), k) << k;
    // Counting hasOptions across the whole table pins its content: a kind that gains or loses
    // options moves the expected total of 15.
    int withOptions = 0;
    for (int k = 0; k < kCalcKindCount; ++k) withOptions += calcKindInfo(k).hasOptions ? 1 : 0;
    EXPECT_EQ(withOptions, 15);
    EXPECT_FALSE(calcKindInfo(kCalcQuartiles).hasOptions);
    EXPECT_TRUE(calcKindInfo(kCalcGradeWeight).hasOptions);
    // builderClass and evaluatingClass are C strings, so EXPECT_STREQ compares their text, not
    // their pointers.
    EXPECT_STREQ(calcKindInfo(kCalcLinearMapping).builderClass, "JLinearMapTokenBuilder");
    EXPECT_STREQ(calcKindInfo(kCalcQuartiles).evaluatingClass, "JCalcQuartile");
}

// calculationKind finds the token after the "MKCalc:" marker wherever the marker stands, and
// matches it exactly and with letter case. Empty text, a misspelt keyword, a lower-case keyword or
// a marker with nothing after it all give kCalcNone. Only the text matters; no store or task is
// involved.
TEST(KindDerivation, TheKindComesFromTheTextOnly) {
    EXPECT_EQ(calculationKind(""), kCalcNone);
    EXPECT_EQ(calculationKind("MKCalc:|Averag|MKClass:|1"), kCalcNone);  // misspelt
    EXPECT_EQ(calculationKind("MKCalc:|average"), kCalcNone);            // case-sensitive
    EXPECT_EQ(calculationKind("MKClass:|1|MKCalc:|Rank"), kCalcRank);
    EXPECT_EQ(calculationKind("MKCalc:"), kCalcNone);  // no following token
}

// The fixture starts from two classes and three tasks. Their keys appear in the stored token text:
// the classes as 3 and 7 (c1, c2), and the tasks by CreateID.
class Builders : public CalcTest {
protected:
    Builders() {
        addTwoClasses(false);
        t1 = addTask("T1");
        t2 = addTask("T2");
        t3 = addTask("T3");
        // CreateIDs are set explicitly so the expected texts stay fixed: t1 is 12, t2 is 15, t3 is
        // 18. The parser resolves these numbers back to the task items.
        t1->setInt(kTaskCreateID, 12);
        t2->setInt(kTaskCreateID, 15);
        t3->setInt(kTaskCreateID, 18);
    }
    // make builds a builder of type B on the store and feeds classes, then tasks, then numbers,
    // each in list order. Order matters because the number checks are positional, such as a weight
    // for each task or from/to pairs.
    template <typename B>
    std::unique_ptr<B> make(std::initializer_list<JItem*> classes,
                            std::initializer_list<JItem*> tasks,
                            std::initializer_list<double> numbers = {}) {
        auto b = std::make_unique<B>(*store);
        for (JItem* c : classes) b->addClass(*c);
        for (JItem* t : tasks) b->addTask(*t);
        for (double n : numbers) b->addNumber(n);
        return b;
    }
    JMkTaskItem* t1;
    JMkTaskItem* t2;
    JMkTaskItem* t3;
};

// ---- token text ----

TEST_F(Builders, TheTokenTextOfAWeightOverTwoClasses) {
    // A Weight over both classes and two tasks. The four numbers are two weights plus two more,
    // which the rule at 291 allows.
    JWeightTokenBuilder b(*store);
    b.addClass(*c1);
    b.addClass(*c2);
    b.addTask(*t1);
    b.addTask(*t2);
    b.addNumber(40);
    b.addNumber(60);
    b.addNumber(60);
    b.addNumber(12.5);
    EXPECT_TRUE(b.isValid());
    // The layout is the kind keyword, then the class keys, the task CreateIDs, an empty text
    // section and the numbers, all joined by '|'. Whole numbers such as 40 are written with no
    // decimal point.
    EXPECT_EQ(b.tokenText(),
              "MKCalc:|Weight|MKClass:|3|7|MKTask:|12|15|MKStrArg:|MKValArg:|40|60|60|12.5");
    // toString gives the builder's class name, the same name the kind table lists (compared at
    // 132).
    EXPECT_EQ(b.toString(), "JWeightTokenBuilder");
}

// A builder with nothing added still writes all four section markers, so a parser always finds
// each section. Only the Nop builder writes an empty text.
TEST_F(Builders, EverySectionMarkerIsWrittenEvenWhenEmpty) {
    JGradeAverageTokenBuilder b(*store);
    // The GradeAverage builder runs no checks, so empty class and task lists still pass.
    EXPECT_TRUE(b.isValid());  // no checks at all
    EXPECT_EQ(b.tokenText(), "MKCalc:|GradeAverage|MKClass:|MKTask:|MKStrArg:|MKValArg:");
    JNopTokenBuilder nop(*store);
    nop.addClass(*c1);
    // Even with a class added, the Nop builder writes nothing and reports kCalcNone. Storing it is
    // how a task's definition is cleared (see 430).
    EXPECT_EQ(nop.tokenText(), "");
    EXPECT_EQ(nop.kind(), kCalcNone);
}

// addText removes the '|' separator ("A|B" becomes "AB") so one argument cannot split into two
// tokens. Numbers are stored in their shortest text whether they come in as doubles or as text:
// "2.500" becomes "2.5" and "7." becomes "7".
TEST_F(Builders, TextAndNumberArgumentsAreStoredInTheirTextForms) {
    JRankTokenBuilder b(*store);
    b.addText("A|B");
    b.addText("RankReverse");
    b.addNumber(0.125);
    b.addNumber(100);
    b.addNumber(-1.25);
    b.addNumberText("2.500");
    b.addNumberText("7.");
    ASSERT_EQ(b.textArgs().count(), 2);
    EXPECT_EQ(b.textArgs().get(0), "AB");
    ASSERT_EQ(b.numberArgs().count(), 5);
    EXPECT_EQ(b.numberArgs().get(0), "0.125");
    EXPECT_EQ(b.numberArgs().get(1), "100");
    EXPECT_EQ(b.numberArgs().get(2), "-1.25");
    EXPECT_EQ(b.numberArgs().get(3), "2.5");
    EXPECT_EQ(b.numberArgs().get(4), "7");
    EXPECT_EQ(
        b.tokenText(),
        "MKCalc:|Rank|MKClass:|MKTask:|MKStrArg:|AB|RankReverse|MKValArg:|0.125|100|-1.25|2.5|7");
}

// For every kind from 0 to kCalcKindCount-1, createTokenBuilder must return a builder that reports
// that same kind and the class name listed in the table.
TEST_F(Builders, EveryKindHasItsBuilder) {
    for (int k = 0; k < kCalcKindCount; ++k) {
        auto b = createTokenBuilder(k, *store);
        ASSERT_NE(b, nullptr) << k;
        EXPECT_EQ(b->kind(), k);
        EXPECT_EQ(b->toString(), calcKindInfo(k).builderClass);
    }
    // Kind 25 has no builder, and the factory answers nullptr instead of throwing.
    EXPECT_EQ(createTokenBuilder(25, *store), nullptr);
}

// Round trip. The builder's text is stored in kTaskCalculationArgs, the engine is made from it,
// and parsing turns the class keys and CreateIDs back into items. The written order is kept (t2
// before t1). Each used task is marked kTaskUsedByCalculation and each chosen class kClassChosen,
// while the class left out stays unmarked.
TEST_F(Builders, ATokenTextParsesBackIntoTheSameDefinition) {
    JWeightTokenBuilder b(*store);
    b.addClass(*c2);
    b.addTask(*t2);
    b.addTask(*t1);
    b.addText("Linear");
    b.addNumber(40);
    b.addNumber(60);
    t3->set(kTaskCalculationArgs, b.tokenText());
    // createEngine already sets kTaskCalculationType and the engine's kind from the text (checked
    // at 147 and 148), before any parse.
    JCalcBase& calc = createEngine(*t3, *store);
    EXPECT_EQ(t3->getInt(kTaskCalculationType), kCalcWeight);
    EXPECT_EQ(calc.kind(), kCalcWeight);
    parse(calc, *store, *t3);
    EXPECT_TRUE(calc.isParsed());
    ASSERT_EQ(calc.classes().count(), 1);
    EXPECT_EQ(calc.classes().at(0), c2);
    ASSERT_EQ(calc.tasks().count(), 2);
    EXPECT_EQ(calc.tasks().at(0), t2);
    EXPECT_EQ(calc.tasks().at(1), t1);
    ASSERT_EQ(calc.textArgs().count(), 1);
    EXPECT_EQ(calc.textArgs().get(0), "Linear");
    ASSERT_EQ(calc.numberArgs().count(), 2);
    EXPECT_DOUBLE_EQ(calc.numberArgs().get(1), 60);
    EXPECT_TRUE(t1->hasBits(kTaskFlags, kTaskUsedByCalculation));
    EXPECT_TRUE(c2->hasBits(kClassFlags, kClassChosen));
    EXPECT_FALSE(c1->hasBits(kClassFlags, kClassChosen));
    // With no message recorded, message() still returns a default text, so callers must test
    // hasMessage rather than an empty message.
    EXPECT_FALSE(calc.hasMessage());
    EXPECT_EQ(calc.message(), "Undefined calculation error");
}

// ---- parse ----

TEST_F(Builders, TheEmptyTextGivesKindZeroAndAnEmptyDefinition) {
    t3->set(kTaskCalculationArgs, "");
    JCalcBase& calc = createEngine(*t3, *store);
    EXPECT_EQ(calc.kind(), kCalcNone);
    parse(calc, *store, *t3);
    EXPECT_EQ(calc.classes().count(), 0);  // no kind token: no classes added
    EXPECT_EQ(calc.tasks().count(), 0);
}

// A misspelt keyword gives kind none, both in the engine and in the task's type field.
// calculationOrder then comes back empty, so the task is never calculated even with a student
// present.
TEST_F(Builders, AMisspeltKeywordIsNotCalculated) {
    addStudent(c1, "Ann");
    t3->set(kTaskCalculationArgs, "MKCalc:|Averag|MKClass:|3|MKTask:|12|MKStrArg:|MKValArg:");
    EXPECT_EQ(createEngine(*t3, *store).kind(), kCalcNone);
    EXPECT_EQ(t3->getInt(kTaskCalculationType), kCalcNone);
    EXPECT_TRUE(calculationOrder(*store).empty());
}

// Class key 99 matches no class, so the class list would end up empty. parse then takes every
// class in store order, marks each one chosen and records no message.
TEST_F(Builders, ADefinitionWhoseClassesAreGoneAppliesToEveryClass) {
    t3->set(kTaskCalculationArgs, "MKCalc:|Average|MKClass:|99|MKTask:|12|MKStrArg:|MKValArg:");
    JCalcBase& calc = createEngine(*t3, *store);
    parse(calc, *store, *t3);
    ASSERT_EQ(calc.classes().count(), 2);
    EXPECT_EQ(calc.classes().at(0), c1);
    EXPECT_EQ(calc.classes().at(1), c2);
    EXPECT_TRUE(c1->hasBits(kClassFlags, kClassChosen));
    EXPECT_TRUE(c2->hasBits(kClassFlags, kClassChosen));
    EXPECT_FALSE(calc.hasMessage());  // unknown classes are dropped silently
}

// Task 404 and the non-number "x" match no task. They are dropped, and the known tasks are kept in
// their written order. A message naming the calculating task T3 is recorded, yet the engine stays
// valid. The number "abc" is kept as -1 rather than dropped, so the positions of the later numbers
// do not shift.
TEST_F(Builders, AnUnknownTaskIsReportedAndTheOthersKept) {
    t3->set(kTaskCalculationArgs,
            "MKCalc:|Average|MKClass:|3|MKTask:|12|404|x|15|MKStrArg:|MKValArg:|abc|7.5");
    JCalcBase& calc = createEngine(*t3, *store);
    parse(calc, *store, *t3);
    ASSERT_EQ(calc.tasks().count(), 2);
    EXPECT_EQ(calc.tasks().at(0), t1);
    EXPECT_EQ(calc.tasks().at(1), t2);
    EXPECT_TRUE(calc.hasMessage());
    EXPECT_EQ(calc.message(), " Please check the tasks set for the calculation in T3.");
    EXPECT_TRUE(calc.isValid());
    ASSERT_EQ(calc.numberArgs().count(), 2);
    EXPECT_DOUBLE_EQ(calc.numberArgs().get(0), -1);  // not a number
    EXPECT_DOUBLE_EQ(calc.numberArgs().get(1), 7.5);
}

// Tokens before the first marker are skipped, and sections may come in any order: here MKTask
// comes before MKClass, and class key 7 still resolves to c2.
TEST_F(Builders, TokensBeforeAnyMarkerAreIgnored) {
    t3->set(kTaskCalculationArgs, "junk|12|MKCalc:|Copy|MKTask:|12|MKClass:|7");
    JCalcBase& calc = createEngine(*t3, *store);
    parse(calc, *store, *t3);
    EXPECT_EQ(calc.kind(), kCalcCopy);
    ASSERT_EQ(calc.tasks().count(), 1);
    ASSERT_EQ(calc.classes().count(), 1);
    EXPECT_EQ(calc.classes().at(0), c2);
}

// Parsing a second time empties each list first. Without that, every count below would be two.
TEST_F(Builders, ParsingAgainEmptiesTheListsFirst) {
    t3->set(kTaskCalculationArgs,
            "MKCalc:|Weight|MKClass:|3|MKTask:|12|MKStrArg:|Linear|MKValArg:|1");
    JCalcBase& calc = createEngine(*t3, *store);
    parse(calc, *store, *t3);
    parse(calc, *store, *t3);
    EXPECT_EQ(calc.classes().count(), 1);
    EXPECT_EQ(calc.tasks().count(), 1);
    EXPECT_EQ(calc.textArgs().count(), 1);
    EXPECT_EQ(calc.numberArgs().count(), 1);
}

// A class key too large to read as a number makes parse throw PException, and the engine is left
// unparsed.
TEST_F(Builders, AnOverlargeTokenRaisesTheApplicationsError) {
    t3->set(kTaskCalculationArgs, "MKCalc:|Average|MKClass:|123456789012345678901234|MKTask:");
    JCalcBase& calc = createEngine(*t3, *store);
    EXPECT_THROW(parse(calc, *store, *t3), PException);
    EXPECT_FALSE(calc.isParsed());
}

// Each createEngine call replaces the engine attached to the task. calcEngineOf returns the newest
// one, whose kind comes from the current text.
TEST_F(Builders, CreateEngineReplacesTheObject) {
    t3->set(kTaskCalculationArgs, "MKCalc:|Average");
    JCalcBase* first = &createEngine(*t3, *store);
    EXPECT_EQ(calcEngineOf(*t3), first);
    t3->set(kTaskCalculationArgs, "MKCalc:|Combine");
    JCalcBase* second = &createEngine(*t3, *store);
    EXPECT_EQ(calcEngineOf(*t3), second);
    EXPECT_EQ(second->kind(), kCalcCombine);
    EXPECT_TRUE(second->isAttached());
}

// ---- validation ----

TEST_F(Builders, AtLeastOneClass) {
    // Builder messages begin with a space, as the stored message texts do, except the few without
    // one (281, 366, 388).
    auto b = make<JAverageTokenBuilder>({}, {t1, t2});
    EXPECT_FALSE(b->isValid());
    EXPECT_EQ(b->message(), " You must select at least one class for the calculation.");
}

// Task-count families: Linear takes exactly one task, Compare and Moderate exactly two, Average
// and Combine more than one, and Copy one or more. Copy's message is the only one here without a
// leading space.
TEST_F(Builders, TheTaskCountsOfEachFamily) {
    auto single = make<JLinearTokenBuilder>({c1}, {t1, t2});
    EXPECT_FALSE(single->isValid());
    EXPECT_EQ(single->message(), " You must select only one task for this calculation.");
    EXPECT_TRUE(make<JLinearTokenBuilder>({c1}, {t1})->isValid());

    auto dual = make<JCompareTokenBuilder>({c1}, {t1});
    EXPECT_FALSE(dual->isValid());
    EXPECT_EQ(dual->message(), " You must select two tasks for this calculation.");
    EXPECT_TRUE(make<JModerateTokenBuilder>({c1}, {t1, t2})->isValid());
    EXPECT_FALSE(make<JModerateTokenBuilder>({c1}, {t1, t2, t3})->isValid());

    auto multi = make<JAverageTokenBuilder>({c1}, {t1});
    EXPECT_FALSE(multi->isValid());
    EXPECT_EQ(multi->message(), " You must select more than one task for this calculation.");
    EXPECT_TRUE(make<JCombineTokenBuilder>({c1}, {t1, t2, t3})->isValid());

    auto copy = make<JCopyTokenBuilder>({c1}, {});
    EXPECT_FALSE(copy->isValid());
    EXPECT_EQ(copy->message(), "You must select one, or more, tasks for this calculation.");
    EXPECT_TRUE(make<JCopyTokenBuilder>({c1}, {t1})->isValid());
    EXPECT_TRUE(make<JCopyTokenBuilder>({c1}, {t1, t2})->isValid());

    // The class check comes first.
    auto both = make<JLinearTokenBuilder>({}, {});
    EXPECT_FALSE(both->isValid());
    EXPECT_EQ(both->message(), " You must select at least one class for the calculation.");
}

// A Weight must have exactly one number per task, or that count plus two. With three tasks, 3 and
// 5 numbers pass and 4 fails.
TEST_F(Builders, AWeightForEachTaskOptionallyWithMeanAndSD) {
    EXPECT_TRUE(make<JWeightTokenBuilder>({c1}, {t1, t2, t3}, {1, 2, 3})->isValid());
    EXPECT_TRUE(make<JWeightTokenBuilder>({c1}, {t1, t2, t3}, {1, 2, 3, 60, 12.5})->isValid());
    auto four = make<JWeightTokenBuilder>({c1}, {t1, t2, t3}, {1, 2, 3, 60});
    EXPECT_FALSE(four->isValid());
    EXPECT_EQ(four->message(), " Each task must have a weight.");
    // Elective Weight makes the multi-task checks only.
    EXPECT_TRUE(make<JElectiveWeightTokenBuilder>({c1}, {t1, t2, t3}, {1})->isValid());
    // Grade Weight wants exactly one per task.
    EXPECT_TRUE(make<JGradeWeightTokenBuilder>({c1}, {t1, t2}, {1, 2})->isValid());
    // Grade Weight accepts only one number per task. Four numbers for two tasks (task count plus
    // two) fail here, though the same shape passes for Weight.
    auto gw = make<JGradeWeightTokenBuilder>({c1}, {t1, t2}, {1, 2, 3, 4});
    EXPECT_FALSE(gw->isValid());
    EXPECT_EQ(gw->message(), " Each task must have a weight.");
}

// With result task R (maximum 50), a high of 90 fails. Without a result task there is no maximum
// to test against. The comparisons allow a small margin: 40.00005 counts as not greater than 40,
// and 50.00005 counts as not above 50. With fewer than two numbers, no range check applies.
TEST_F(Builders, RangeHighMustFitTheMaximumAndExceedTheLow) {
    auto* r = addTask("R", "50");
    auto range = make<JRangeTokenBuilder>({c1}, {t1}, {10, 90});
    range->setResultTask(r);
    EXPECT_FALSE(range->isValid());
    EXPECT_EQ(range->message(), " The high must be less than or equal to the task maximum.");
    auto noTask = make<JRangeTokenBuilder>({c1}, {t1}, {10, 90});
    EXPECT_TRUE(noTask->isValid());  // no result task: no maximum test
    auto inverted = make<JRangeTokenBuilder>({c1}, {t1}, {40, 40.00005});
    inverted->setResultTask(r);
    EXPECT_FALSE(inverted->isValid());
    EXPECT_EQ(inverted->message(), " The high must be greater than the low.");
    auto edge = make<JRangeTokenBuilder>({c1}, {t1}, {10, 50.00005});
    edge->setResultTask(r);
    EXPECT_TRUE(edge->isValid());
    EXPECT_TRUE(make<JRangeTokenBuilder>({c1}, {t1}, {10})->isValid());  // fewer than two
}

// studentCount covers only the chosen classes: 20 + 6 = 26, and the class "Other" is ignored. The
// grade numbers are totalled: 5+10+10 = 25 is below 26 and fails, while 5+10+11 = 26 passes. With
// c1 alone, 5+10+5 = 20 matches its 20 students.
TEST_F(Builders, GradeNumbersMustCoverTheStudents) {
    for (int i = 0; i < 20; ++i) addStudent(c1, "S" + std::to_string(i));
    for (int i = 0; i < 6; ++i) addStudent(c2, "U" + std::to_string(i));
    addClass("Other");
    auto b = make<JGradeNumberTokenBuilder>({c1, c2}, {t1}, {5, 10, 10});
    EXPECT_EQ(b->studentCount(), 26);
    EXPECT_FALSE(b->isValid());
    EXPECT_EQ(b->message(), " The number of grades must be equal to or larger than 26.");
    EXPECT_TRUE(make<JGradeNumberTokenBuilder>({c1, c2}, {t1}, {5, 10, 11})->isValid());
    EXPECT_TRUE(make<JGradeNumberTokenBuilder>({c1}, {t1}, {5, 10, 5})->isValid());
}

// The first five numbers total 99.99995, which is accepted as 100. A total of 99.9 is refused, so
// the margin covers 0.00005 but not 0.1.
TEST_F(Builders, GradePercentsMustTotal100) {
    EXPECT_TRUE(make<JGradePercentTokenBuilder>({c1}, {t1}, {10, 20, 40, 20, 9.99995})->isValid());
    auto b = make<JGradePercentTokenBuilder>({c1}, {t1}, {10, 20, 40, 20, 9.9});
    EXPECT_FALSE(b->isValid());
    EXPECT_EQ(b->message(), " The percentages must total 100.");
}

// Each cut-off must be strictly below the one before: 80, 70, 70 fails at the repeated 70. A lone
// cut-off of 1000000 is refused as well, although it has no previous value.
TEST_F(Builders, CutoffsMustDecrease) {
    EXPECT_TRUE(make<JGradeCutoffTokenBuilder>({c1}, {t1}, {80, 70, 60, 50, 0})->isValid());
    auto b = make<JGradeCutoffTokenBuilder>({c1}, {t1}, {80, 70, 70, 0});
    EXPECT_FALSE(b->isValid());
    EXPECT_EQ(b->message(), " Each cut-off must be smaller than the previous one.");
    EXPECT_FALSE(make<JGradeCutoffTokenBuilder>({c1}, {t1}, {1000000})->isValid());
}

// The numbers are read as from/to pairs: (0,0), (50,60), (100,100). Both the from values and the
// to values must strictly increase, and each direction has its own message: from 50 repeated, then
// to 100 falling to 60.
TEST_F(Builders, LinearMappingPointsMustIncrease) {
    EXPECT_TRUE(make<JLinearMapTokenBuilder>({c1}, {t1}, {0, 0, 50, 60, 100, 100})->isValid());
    auto from = make<JLinearMapTokenBuilder>({c1}, {t1}, {0, 0, 50, 60, 50, 100});
    EXPECT_FALSE(from->isValid());
    EXPECT_EQ(from->message(), " Each map from must be larger than the previous one.");
    auto to = make<JLinearMapTokenBuilder>({c1}, {t1}, {0, 0, 50, 60, 100, 60});
    EXPECT_FALSE(to->isValid());
    EXPECT_EQ(to->message(), " Each map to must be larger than the previous one.");
    auto belowFirst = make<JLinearMapTokenBuilder>({c1}, {t1}, {-1, 0});
    EXPECT_FALSE(belowFirst->isValid());  // the first compared with -1
}

// The Highest kinds need exactly one number, a count from 1 up to the number of tasks. With two
// tasks, no number gives the "must be set" message, 0 and 3 are out of range, {2} passes, and two
// numbers {1, 2} fail.
TEST_F(Builders, TheHighestKindsNeedACountWithinTheTasks) {
    auto none = make<JAverageHighestTokenBuilder>({c1}, {t1, t2});
    EXPECT_FALSE(none->isValid());
    EXPECT_EQ(none->message(), "The number of tasks to average must be set.");
    auto zero = make<JAverageHighestTokenBuilder>({c1}, {t1, t2}, {0});
    EXPECT_FALSE(zero->isValid());
    EXPECT_EQ(zero->message(),
              "The number of tasks to average must be between 1 and the number of tasks.");
    EXPECT_FALSE(make<JAverageHighestTokenBuilder>({c1}, {t1, t2}, {3})->isValid());
    EXPECT_TRUE(make<JAverageHighestTokenBuilder>({c1}, {t1, t2}, {2})->isValid());
    EXPECT_FALSE(make<JAverageHighestTokenBuilder>({c1}, {t1, t2}, {1, 2})->isValid());

    auto cnone = make<JCombineHighestTokenBuilder>({c1}, {t1, t2});
    EXPECT_FALSE(cnone->isValid());
    EXPECT_EQ(cnone->message(), "The number of tasks to combine must be set.");
    auto cbig = make<JCombineHighestTokenBuilder>({c1}, {t1, t2}, {3});
    EXPECT_FALSE(cbig->isValid());
    EXPECT_EQ(cbig->message(),
              "The number of tasks to combine must be between 1 and the number of tasks.");
    EXPECT_TRUE(make<JCombineHighestTokenBuilder>({c1}, {t1, t2}, {1})->isValid());
}

TEST_F(Builders, GradePointAverageValuesAndWeighting) {
    // A single value is too few to count as the grade values being set.
    auto few = make<JGradePointAverageTokenBuilder>({c1}, {t1, t2}, {4});
    EXPECT_FALSE(few->isValid());
    EXPECT_EQ(few->message(), "The grade values are not set for the Grade Point Average");
    EXPECT_TRUE(
        make<JGradePointAverageTokenBuilder>({c1}, {t1, t2}, {4, 3, 2, 1, 0, 0})->isValid());
    // The repeated 3 breaks the strictly falling order the grade values must keep.
    auto order = make<JGradePointAverageTokenBuilder>({c1}, {t1, t2}, {4, 3, 3, 0});
    EXPECT_FALSE(order->isValid());
    EXPECT_EQ(order->message(), "Each value must be smaller than the previous one.");
    auto weighting = make<JGradePointAverageTokenBuilder>({c1}, {t1, t2}, {4, 3, 1.2});
    EXPECT_FALSE(weighting->isValid());
    EXPECT_EQ(weighting->message(), "The Weighting must be between 1.0 and 1.5.");
    EXPECT_TRUE(make<JGradePointAverageTokenBuilder>({c1}, {t1, t2}, {4, 3, 1})->isValid());
    EXPECT_FALSE(make<JGradePointAverageTokenBuilder>({c1}, {t1, t2}, {4, 3, -0.5})->isValid());
}

// The builder has no class and cut-offs that rise from 80 to 90. forceValid makes isValid answer
// true anyway, but hasMessage still reports the failures found.
TEST_F(Builders, ForcedValidAnswersTrueButStillRecordsTheMessage) {
    auto b = make<JGradeCutoffTokenBuilder>({}, {t1, t2}, {80, 90});
    b->forceValid();
    EXPECT_TRUE(b->isForcedValid());
    EXPECT_TRUE(b->isValid());
    EXPECT_TRUE(b->hasMessage());
    // Every check ran: the last one failing recorded last.
    EXPECT_EQ(b->message(), " Each cut-off must be smaller than the previous one.");
}

// storeCalculationDefinition writes the kind and token text into the task, sets
// kTaskHasCalculation and kTaskResultsChanged, and marks the store modified. With recalculation
// installed, results refresh at once: the average of 40 and 60 is stored as "50.000000". An
// invalid builder returns false and writes nothing, and storing the Nop builder clears the
// definition and the flag.
TEST_F(Builders, StoringADefinitionSetsTheTaskFieldsAndRefreshes) {
    auto* s = addStudent(c1, "Ann");
    set(s, t1, "40");
    set(s, t2, "60");
    // Without installRecalculation, the immediate refresh checked at 423 would not happen.
    installRecalculation(*store);
    auto b = make<JAverageTokenBuilder>({c1}, {t1, t2});
    // The modified mark is cleared first, so 422 shows that storing the definition sets it.
    store->setModified(false);
    ASSERT_TRUE(storeCalculationDefinition(*b, *t3));
    EXPECT_EQ(t3->getInt(kTaskCalculationType), kCalcAverage);
    EXPECT_EQ(t3->getValue(kTaskCalculationArgs), b->tokenText());
    EXPECT_TRUE(t3->hasBits(kTaskFlags, kTaskHasCalculation | kTaskResultsChanged));
    EXPECT_TRUE(store->isModified());
    EXPECT_EQ(get(s, t3), "50.000000");  // refreshed at once

    auto bad = make<JAverageTokenBuilder>({c1}, {t1});
    EXPECT_FALSE(storeCalculationDefinition(*bad, *t2));
    EXPECT_EQ(t2->getValue(kTaskCalculationArgs), "");

    JNopTokenBuilder nop(*store);
    ASSERT_TRUE(storeCalculationDefinition(nop, *t3));
    EXPECT_FALSE(t3->hasBits(kTaskFlags, kTaskHasCalculation));
    EXPECT_EQ(t3->getValue(kTaskCalculationArgs), "");
}

}  // namespace
}  // namespace qo::calctest
