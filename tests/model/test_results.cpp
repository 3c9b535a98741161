/*
 * These tests fix how a result text becomes a double plus a flag word. A single leading marker
 * sets its bit and is dropped ('!' locked, 'E'/'e' estimate, "N0"/"n0" non-scoring). The rest must
 * match a strict number grammar; anything else, or an overlarge number, gives 0 with kNotNumber.
 * The fixture tests go on to storing into a student's result slot under text and task locks, and
 * to the cached task maximum. The last test checks that a DecodedResults observer answers exactly
 * as the stored texts do and records every write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qo_string.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/results.h"

namespace qo {
namespace {

// decodeResultText keeps some bits from earlier calls (see DecodeKeepsMarkerBitsAcrossSources), so
// clearing first makes each expectation see only the bits of its own text.
double decode(std::string_view text, JResultFlags& flags) {
    flags.clear();
    return decodeResultText(text, flags);
}

TEST(Results, MarkersSetTheirBitsAndDropOneCharacter) {
    JResultFlags f;
    EXPECT_DOUBLE_EQ(decode("!85", f), 85.0);
    EXPECT_EQ(f.get(), JResultFlags::kNumber | JResultFlags::kLocked);

    EXPECT_DOUBLE_EQ(decode("E72.5", f), 72.5);
    EXPECT_EQ(f.get(), JResultFlags::kNumber | JResultFlags::kEstimate);
    EXPECT_DOUBLE_EQ(decode("e3", f), 3.0);
    EXPECT_TRUE(f.isEstimate());

    EXPECT_DOUBLE_EQ(decode("N0", f), 0.0);
    EXPECT_EQ(f.get(), JResultFlags::kNumber | JResultFlags::kNonScoring);
    EXPECT_DOUBLE_EQ(decode("n0", f), 0.0);
    EXPECT_TRUE(f.isNonScoring());
    // An 'N' before anything other than a lone "0" still yields the digits, but only kNumber is
    // set: "N5" gives 5.0 with no non-scoring bit.
    EXPECT_DOUBLE_EQ(decode("N5", f), 5.0);
    EXPECT_EQ(f.get(), JResultFlags::kNumber);
    EXPECT_DOUBLE_EQ(decode("N00", f), 0.0);  // only the two-character text is non-scoring
    EXPECT_FALSE(f.isNonScoring());

    // Only one marker is removed.
    decode("!E5", f);
    // Dropping '!' leaves "E5", which fails the number grammar, so the word holds kNotNumber
    // together with the locked bit.
    EXPECT_TRUE(f.isNotNumber());
    EXPECT_TRUE(f.isLocked());

    // A lone marker is ordinary text: not a number and not locked.
    decode("!", f);
    EXPECT_EQ(f.get(), JResultFlags::kNotNumber);
    // isLockedResultText needs at least one character after the '!', matching decode, which treats
    // a lone "!" as plain text.
    EXPECT_FALSE(isLockedResultText("!"));
    EXPECT_TRUE(isLockedResultText("!x"));

    decode("", f);
    EXPECT_EQ(f.get(), JResultFlags::kNotNumber);
    decode("Abs", f);
    EXPECT_EQ(f.get(), JResultFlags::kNotNumber);
}

TEST(Results, NumberGrammarIsStrict) {
    // Accepted forms are an optional leading '-', then digits with at most one '.' and at least
    // one digit on either side of it. A plus sign, a trailing sign, spaces or an exponent are
    // rejected.
    for (const char* yes : {"7.", "-0.5", "0", ".5", "007", "-12.25"}) {
        EXPECT_TRUE(isResultNumber(yes)) << yes;
    }
    for (const char* no : {"-", "+5", "5-", ".", "1.2.3", "", " 5", "5 ", "-.", "1e3", "--1"}) {
        EXPECT_FALSE(isResultNumber(no)) << no;
    }
    JResultFlags f;
    EXPECT_DOUBLE_EQ(decode("7.", f), 7.0);
    EXPECT_DOUBLE_EQ(decode("-0.5", f), -0.5);
    // Text that fails the grammar decodes to 0.0 rather than to a partial value such as 1.2.
    EXPECT_DOUBLE_EQ(decode("1.2.3", f), 0.0);
    EXPECT_TRUE(f.isNotNumber());
}

TEST(Results, OverlargeNumbersAreNotNumbersAndNeverThrow) {
    JResultFlags f;
    // Eleven integer digits count as overlarge, and decoding reports kNotNumber instead of
    // throwing from the conversion.
    EXPECT_NO_THROW(decode("12345678901", f));
    EXPECT_EQ(f.get(), JResultFlags::kNotNumber);
    EXPECT_NO_THROW(decode("!99999999999.5", f));
    EXPECT_TRUE(f.isNotNumber());
    // The size check looks past a leading marker, so "e" followed by eleven digits is overlarge,
    // while nine digits are not.
    EXPECT_TRUE(isOverlargeResultNumber("e12345678901"));
    EXPECT_FALSE(isOverlargeResultNumber("123456789"));
    // Long decimals are fine: the conversion drops digits past its precision.
    EXPECT_NEAR(decode("1.234567890123", f), 1.2345678, 1e-6);
    EXPECT_TRUE(f.isNumber());

    f.clear();
    // The rounded variant rejects an overlarge number in the same way.
    EXPECT_NO_THROW(decodeResultTextRounded("12345678901", 2, f));
    EXPECT_TRUE(f.isNotNumber());
}

TEST(Results, DecodedValueIsExactlyTheRealConversion) {
    // Results are decoded by a short path; every value must be the very double the general
    // conversion gives, or a recalculation would write other digits.
    for (const char* text :
         {"72.850105", "0.1", "-0", "-0.0", ".5", "5.", "99.99", "-12.25", "007", "123456789",
          "214748353.5", "21474835.45", "123.4567891", "1.2345678901234", "0.000000001",
          "99999999.99999999"}) {
        JResultFlags f;
        const double value = decode(text, f);
        EXPECT_TRUE(f.isNumber()) << text;
        EXPECT_EQ(value, realValue(text)) << text;
        // Checked separately because == treats -0.0 and 0.0 as equal, while "-0" and "-0.0" must
        // decode to negative zero as the general conversion does.
        EXPECT_EQ(std::signbit(value), std::signbit(realValue(text))) << text;
    }
}

TEST(Results, DecodeKeepsMarkerBitsAcrossSources) {
    JResultFlags f;
    // After these three calls the word holds kNumber (from "e50" and "60"), kEstimate (from "e50")
    // and kNotNumber (from "Abs"). Later texts add bits but do not remove them, except the locked
    // bit.
    decodeResultText("e50", f);
    decodeResultText("Abs", f);
    decodeResultText("60", f);
    EXPECT_TRUE(f.isNumber());
    EXPECT_TRUE(f.isEstimate());
    EXPECT_TRUE(f.isNotNumber());
    decodeResultText("!1", f);
    decodeResultText("2", f);
    EXPECT_FALSE(f.isLocked());  // cleared by every decode
}

// Rounding works on the written decimal digits, half away from zero. "71.25" at 1 place gives
// 71.3, "-9.96" at 1 place gives -10.0, and "0.5" at 0 places gives 1.0.
TEST(Results, RoundedDecodeRoundsTheWrittenDigits) {
    JResultFlags f;
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("2.345", 2, f), 2.35);
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("71.25", 1, f), 71.3);
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("9.96", 1, f), 10.0);
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("-9.96", 1, f), -10.0);
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("99.5", 0, f), 100.0);
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("0.5", 0, f), 1.0);
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("12.", 0, f), 12.0);
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("e2.44", 1, f), 2.4);
    EXPECT_TRUE(f.isEstimate());
    // Text with fewer decimals than asked for keeps its value: "12" at 3 places stays 12.0.
    EXPECT_DOUBLE_EQ(decodeResultTextRounded("12", 3, f), 12.0);
    EXPECT_TRUE(f.isNumber());
    std::string longText = "1." + std::string(100, '9');
    // The carry from 100 trailing nines runs back through every digit: "1.999…" at 2 places
    // becomes 2.0, with no limit from the text's length.
    EXPECT_DOUBLE_EQ(decodeResultTextRounded(longText, 2, f), 2.0);
}

TEST(Results, CalculatedValueText) {
    JResultFlags f;
    // Without the estimate bit the text has six decimals, and negatives are written as 0 unless
    // kKeepNegative is set.
    EXPECT_EQ(calculatedResultText(71.25, f, 0), "71.250000");
    EXPECT_EQ(calculatedResultText(-3.0, f, 0), "0.000000");
    EXPECT_EQ(calculatedResultText(0.00005, f, 0), "0.000000");
    f.setBits(JResultFlags::kKeepNegative);
    EXPECT_EQ(calculatedResultText(-3.0, f, 0), "-3.000000");

    JResultFlags estimate(JResultFlags::kEstimate);
    // An estimate is written with 'e' and places+1 decimals: places 0 gives "e71.3", places 1
    // gives "e71.25". A negative estimate still clamps to zero, as in "e0.00".
    EXPECT_EQ(calculatedResultText(71.25, estimate, 0), "e71.3");
    EXPECT_EQ(calculatedResultText(71.25, estimate, 1), "e71.25");
    EXPECT_EQ(calculatedResultText(-2.0, estimate, 1), "e0.00");

    JResultFlags missing(JResultFlags::kNotNumber | JResultFlags::kEstimate);
    // kNotNumber wins over kEstimate and over the value, giving "N/A".
    EXPECT_EQ(calculatedResultText(5.0, missing, 2), "N/A");
}

class TaskResults : public ::testing::Test {
protected:
    std::unique_ptr<JItemDescriptor> studentDescriptor = createStudentDescriptor();
    std::unique_ptr<JItemDescriptor> taskDescriptor = createTaskDescriptor();
    JMkStudentItem student{*studentDescriptor};
    JMkTaskItem task{*taskDescriptor};

    // Key 3 makes resultSlot put this task's result in student slot 20, as the first test checks.
    void SetUp() override { task.setInt(kTaskKey, 3); }
};

TEST_F(TaskResults, StoringHonoursLocks) {
    EXPECT_EQ(resultSlot(3), 20);
    JResultFlags f;
    EXPECT_TRUE(storeResultText(student, task, "17"));
    EXPECT_EQ(student.getValue(20), "17");
    EXPECT_DOUBLE_EQ(resultValue(student, task, f), 17.0);

    EXPECT_TRUE(storeCalculatedResult(student, task, 12.5, f));
    EXPECT_EQ(resultText(student, task), "12.500000");

    // After "!40" is stored, a calculated store or an unlocked store is refused and returns false.
    // A plain storeResultText still overwrites it.
    storeResultText(student, task, "!40");
    EXPECT_FALSE(storeCalculatedResult(student, task, 1.0, JResultFlags()));
    EXPECT_FALSE(storeResultTextUnlocked(student, task, "A"));
    EXPECT_TRUE(storeResultText(student, task, "!"));  // entry overrides a locked result
    EXPECT_TRUE(storeCalculatedResult(student, task, 1.0, JResultFlags()));  // lone "!" is open

    task.setInt(kTaskDecimalPlaces, 1);
    // With one decimal place the estimate is stored with two decimals, "e71.25".
    // resultValueRounded rounds that text to the task's one place, giving 71.3.
    EXPECT_TRUE(storeCalculatedResult(student, task, 71.25, JResultFlags(JResultFlags::kEstimate)));
    EXPECT_EQ(resultText(student, task), "e71.25");
    EXPECT_DOUBLE_EQ(resultValueRounded(student, task, f), 71.3);

    // A lock on the task refuses both kinds of store and leaves the earlier text in place.
    task.setBits(kTaskFlags, kTaskLocked);
    EXPECT_FALSE(storeResultText(student, task, "9"));
    EXPECT_FALSE(storeCalculatedResult(student, task, 9.0, JResultFlags()));
    EXPECT_EQ(resultText(student, task), "e71.25");
}

TEST_F(TaskResults, MaximumCacheAndPercentages) {
    // A fresh task's maximum is 100, and reading it sets both the cached and the positive bits.
    EXPECT_DOUBLE_EQ(taskMaximum(task), 100.0);
    EXPECT_TRUE(task.hasBits(kTaskFlags, kTaskMaximumCached | kTaskMaximumPositive));
    EXPECT_DOUBLE_EQ(resultPercentage(40.0, task), 40.0);

    // Zero, non-numbers, negatives, empty text and overlarge numbers all fall back to 1000000 with
    // the positive bit cleared.
    for (const char* unusable : {"0", "abc", "-5", "", "12345678901"}) {
        setTaskMaximumText(task, unusable);
        EXPECT_DOUBLE_EQ(taskMaximum(task), 1000000.0) << unusable;
        EXPECT_TRUE(task.hasBits(kTaskFlags, kTaskMaximumCached));
        EXPECT_FALSE(task.hasBits(kTaskFlags, kTaskMaximumPositive));
    }
    // With the 1000000 fallback, 50 gives 50 / 1000000 × 100 = 0.005 percent.
    EXPECT_DOUBLE_EQ(resultPercentage(50.0, task), 0.005);

    setTaskMaximumText(task, "20");
    EXPECT_DOUBLE_EQ(taskMaximum(task), 20.0);
    // A cache never outlives its text, even when the text is set directly or copied in with
    // the cached bit of another task.
    task.set(kTaskMaximum, std::string("50"));
    EXPECT_DOUBLE_EQ(taskMaximum(task), 50.0);
    JMkTaskItem other(*taskDescriptor);
    other.set(kTaskMaximum, std::string("40"));
    EXPECT_DOUBLE_EQ(taskMaximum(other), 40.0);
    other.copyFrom(task);
    EXPECT_DOUBLE_EQ(taskMaximum(other), 50.0);

    // A tiny excess is tolerated: 50.00009 does not count as over 50, while 50.001 does.
    EXPECT_FALSE(exceedsMaximum(50.00009, task));
    EXPECT_TRUE(exceedsMaximum(50.001, task));
    // The check decodes the marker, so "e51" is over a maximum of 50. Text that is not a number
    // passes with an empty message.
    EXPECT_EQ(checkAgainstMaximum("e51", task), overMaximumMessage());
    EXPECT_EQ(checkAgainstMaximum("50", task), "");
    EXPECT_EQ(checkAgainstMaximum("Abs", task), "");
    EXPECT_EQ(overMaximumMessage(),
              " The value is larger than the task maximum. It should be less than or equal to "
              "the task maximum.");
}

TEST_F(TaskResults, DecodedResultsAnswerAsTheTextsAndFollowTheStoreFunctions) {
    JMkStudentItem second(*studentDescriptor);
    JMkTaskItem other(*taskDescriptor);
    other.setInt(kTaskKey, 5);
    // The lists are built with false, and the items pushed are the test's own, so the lists are
    // not read here as owning them.
    JItemList students(10, *studentDescriptor, false);
    students.push(&student);
    students.push(&second);
    JItemList tasks(10, *taskDescriptor, false);
    tasks.push(&task);
    tasks.push(&other);
    // Three of the four student/task pairs get a result, and the pair second/other stays empty, so
    // every case of value, marker, non-number and empty is covered.
    storeResultText(student, task, "e72.5");
    storeResultText(second, task, "Abs");
    storeResultText(student, other, "!40");
    // second has no result on other

    const auto read = [](const JItem& s, const JItem& t, JResultFlags start, bool& empty) {
        JResultFlags f = start;
        const double v = resultValue(s, t, f, empty);
        return std::pair<double, int32_t>(v, f.get());
    };
    // Every combination, starting from a word that already carries bits, as the kinds pass
    // one word over a student's sources.
    const JResultFlags start(JResultFlags::kNumber | JResultFlags::kLocked |
                             JResultFlags::kNonScoring);
    std::vector<std::pair<double, int32_t>> fromTexts;
    std::vector<bool> emptyFromTexts;
    // The expected answers are read from the texts before the decoded results exist.
    for (const JItem* s : {&student, &second})
        for (const JItem* t : {&task, &other}) {
            bool empty = false;
            fromTexts.push_back(read(*s, *t, start, empty));
            emptyFromTexts.push_back(empty);
        }
    DecodedResults decoded;
    // Once attached as the descriptor's observer, decoded is told of writes to any student item.
    // cover then builds entries for every student/task pair in the two lists.
    studentDescriptor->setObserver(&decoded);
    decoded.cover(students, tasks);
    ASSERT_NE(decoded.entry(student, task), nullptr);
    std::size_t i = 0;
    for (const JItem* s : {&student, &second})
        for (const JItem* t : {&task, &other}) {
            bool empty = false;
            EXPECT_EQ(read(*s, *t, start, empty), fromTexts[i]) << i;
            EXPECT_EQ(empty, emptyFromTexts[i]) << i;
            ++i;
        }

    // Every write is seen at once, through the store functions or past them, and is recorded
    // as a change of that task's results.
    decoded.forgetChanges();
    JResultFlags f;
    EXPECT_TRUE(storeCalculatedResult(second, task, 12.5, f));
    EXPECT_DOUBLE_EQ(resultValue(second, task, f), 12.5);
    EXPECT_TRUE(f.isNumber());
    EXPECT_TRUE(decoded.resultsChanged(task.key()));
    EXPECT_FALSE(decoded.resultsChanged(other.key()));
    // A raw set that bypasses the store functions is still seen at once and marks the other task
    // as changed.
    student.set(resultSlot(other.key()), std::string("61"));
    f.clear();
    EXPECT_DOUBLE_EQ(resultValue(student, other, f), 61.0);
    EXPECT_TRUE(decoded.resultsChanged(other.key()));
    JMkStudentItem copy(*studentDescriptor);
    copy.set(resultSlot(task.key()), std::string("N0"));
    // copyFrom replaces the whole item; decoded reports that as itemsReplaced and still answers
    // with the copied "N0".
    second.copyFrom(copy);
    f.clear();
    bool empty = false;
    resultValue(second, task, f, empty);
    EXPECT_TRUE(f.isNonScoring());
    EXPECT_TRUE(decoded.itemsReplaced());

    // A student it was not built over is read from its text, even at a known row.
    JMkStudentItem stranger(*studentDescriptor);
    // The stranger shares an attached number with a covered student, yet entry returns null and
    // the value comes from its own text.
    stranger.setAttachedInt(0);
    storeResultText(stranger, task, "33");
    EXPECT_EQ(decoded.entry(stranger, task), nullptr);
    f.clear();
    EXPECT_DOUBLE_EQ(resultValue(stranger, task, f), 33.0);
    // Detached before decoded goes out of scope, so the fixture's descriptor keeps no pointer to
    // it.
    studentDescriptor->setObserver(nullptr);
}

}  // namespace
}  // namespace qo
