/*
 * Assembles a calculation definition from classes, tasks, text arguments and number arguments,
 * checks it and writes it as one token text. Every isValid first calls its base's isValid and adds
 * its own checks only when that answered true. A failing check goes through fail, which records a
 * message and answers isForcedValid, so a forced builder records every message yet still answers
 * true. createTokenBuilder picks the builder for a calculation kind, and
 * storeCalculationDefinition validates a builder before writing its kind, token text and flags
 * into the task and marking the markbook modified.
 */
#include "calc/token_builders.h"

#include <cmath>
#include <limits>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {

namespace {

// Values closer than this are treated as equal in every ordering and range check below.
constexpr double kTolerance = 0.0001;

}  // namespace

// ---- JCalcTokenBuilder ----

JCalcTokenBuilder::JCalcTokenBuilder(JQotBuffer& store) : m_store(store) {}

std::string JCalcTokenBuilder::toString() const {
    const int k = kind();
    // Kinds outside the table, such as the -1 of the base and the intermediate builders, fall back
    // to the base class name.
    if (k < 0 || k >= kCalcKindCount) return "JCalcTokenBuilder";
    return calcKindInfo(k).builderClass;
}

bool JCalcTokenBuilder::isValid() {
    return true;
}

int JCalcTokenBuilder::kind() const {
    return -1;
}

// The sections always come in the same order: the kind keyword, then the classes' and tasks'
// CreateID values, then the text arguments, then the number arguments, each section opened by its
// marker and every token preceded by "|".
std::string JCalcTokenBuilder::tokenText() const {
    std::string out = calculationMarker(kCalcSectionKind);
    const auto append = [&out](std::string_view token) {
        out += '|';
        out += token;
    };
    append(calcKindKeyword(kind()));
    append(calculationMarker(kCalcSectionClasses));
    for (JItem* c : m_classes) append(intToText(c->getInt(kClassCreateID)));
    append(calculationMarker(kCalcSectionTasks));
    for (JItem* t : m_tasks) append(intToText(t->getInt(kTaskCreateID)));
    append(calculationMarker(kCalcSectionText));
    for (const std::string& s : m_textArgs.values()) append(s);
    append(calculationMarker(kCalcSectionNumbers));
    for (const std::string& s : m_numberArgs.values()) append(s);
    return out;
}

void JCalcTokenBuilder::addText(std::string_view text) {
    // "|" separates the tokens, so a text argument that kept one would read back as two arguments.
    m_textArgs.add(removeCharsInRange(text, '|', '|'));
}

void JCalcTokenBuilder::addNumber(double value) {
    m_numberArgs.add(trimTrailingZeros(realToText(value)));
}

void JCalcTokenBuilder::addNumberText(std::string_view text) {
    m_numberArgs.add(trimTrailingZeros(text));
}

// The break counts a student at most once, even when a class was added twice.
int JCalcTokenBuilder::studentCount() const {
    int n = 0;
    for (JItem* s : m_store.students()) {
        const int32_t key = s->getInt(kStudentClassKey);
        for (JItem* c : m_classes) {
            if (c->key() == key) {
                ++n;
                break;
            }
        }
    }
    return n;
}

bool JCalcTokenBuilder::fail(int messageNumber) {
    setMessage(messageNumber);
    // Normally false, so the caller stops at this check; when forced valid it is true and the
    // caller goes on to record later messages.
    return isForcedValid();
}

bool JCalcTokenBuilder::fail(int messageNumber, const std::vector<int32_t>& ints) {
    setMessage(messageNumber, ints);
    return isForcedValid();
}

// A NaN compares false with everything, so each check written as !(condition) fails on it.
double JCalcTokenBuilder::realArg(int index) const {
    try {
        return realValue(m_numberArgs.get(index));
    } catch (const PException&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// When intValue throws, value keeps what the caller put in it, so GradeNumber's sum adds 0 for
// that argument.
bool JCalcTokenBuilder::intArg(int index, int32_t& value) const {
    try {
        value = intValue(m_numberArgs.get(index));
        return true;
    } catch (const PException&) {
        return false;
    }
}

// ---- JNopTokenBuilder ----

std::string JNopTokenBuilder::tokenText() const {
    return {};
}

// ---- the task-count builders ----

bool JValidTokenBuilder::isValid() {
    if (!JCalcTokenBuilder::isValid()) return false;
    // Every validating builder needs at least one class before its task count is checked.
    if (classes().count() < 1) return fail(kMsgNeedClass);
    return true;
}

bool JSingleTaskTokenBuilder::isValid() {
    if (!JValidTokenBuilder::isValid()) return false;
    if (tasks().count() != 1) return fail(kMsgOneTask);
    return true;
}

bool JDualTaskTokenBuilder::isValid() {
    if (!JValidTokenBuilder::isValid()) return false;
    if (tasks().count() != 2) return fail(kMsgTwoTasks);
    return true;
}

bool JMultiTaskTokenBuilder::isValid() {
    if (!JValidTokenBuilder::isValid()) return false;
    if (tasks().count() < 2) return fail(kMsgManyTasks);
    return true;
}

bool JSingleMultiTaskTokenBuilder::isValid() {
    if (!JValidTokenBuilder::isValid()) return false;
    if (tasks().count() < 1) return fail(kMsgSomeTasks);
    return true;
}

// ---- kinds with their own checks ----

bool JWeightTokenBuilder::isValid() {
    if (!JMultiTaskTokenBuilder::isValid()) return false;
    const int n = numberArgs().count();
    const int t = tasks().count();
    // With 3 tasks, both 3 numbers (one weight per task) and 5 numbers are accepted; any other
    // count fails.
    if (n != t && n != t + 2) return fail(kMsgWeightEach);
    return true;
}

bool JGradeWeightTokenBuilder::isValid() {
    if (!JMultiTaskTokenBuilder::isValid()) return false;
    if (numberArgs().count() != tasks().count()) return fail(kMsgWeightEach);
    return true;
}

bool JRangeTokenBuilder::isValid() {
    if (!JSingleTaskTokenBuilder::isValid()) return false;
    // With fewer than two numbers there is no range to check, and the definition passes.
    if (numberArgs().count() < 2) return true;
    const double lowest = realArg(0);
    const double highest = realArg(1);
    // With no result task set, the check against its maximum is skipped.
    if (JMkTaskItem* result = resultTask()) {
        // When forced valid, fail answers true and the low/high check still runs and can add its
        // own message.
        if (!(highest <= taskMaximum(*result) + kTolerance) && !fail(kMsgHighAboveMaximum))
            return false;
    }
    // With lowest 40, a highest of 40.00005 fails because it is not above 40 by more than the
    // tolerance.
    if (!(highest > lowest + kTolerance)) return fail(kMsgHighNotAboveLow);
    return true;
}

bool JGradeNumberTokenBuilder::isValid() {
    if (!JSingleTaskTokenBuilder::isValid()) return false;
    // A 64-bit sum keeps many large 32-bit counts from overflowing.
    int64_t sum = 0;
    bool converted = true;
    for (int i = 0; i < numberArgs().count(); ++i) {
        int32_t v = 0;
        if (!intArg(i, v)) converted = false;
        sum += v;
    }
    const int students = studentCount();
    // With counts 5, 10 and 10 for 30 students, the sum of 25 is below 30, so the message reports
    // 30.
    if (!converted || sum < students) return fail(kMsgGradeNumbers, {students});
    return true;
}

bool JGradePercentTokenBuilder::isValid() {
    if (!JSingleTaskTokenBuilder::isValid()) return false;
    double sum = 0.0;
    for (int i = 0; i < numberArgs().count(); ++i) sum += realArg(i);
    // Percentages of 25, 25 and 49.99995 pass, since their sum is within tolerance of 100.
    if (!(std::fabs(sum - 100.0) <= kTolerance)) return fail(kMsgPercentTotal);
    return true;
}

bool JGradeCutoffTokenBuilder::isValid() {
    if (!JSingleTaskTokenBuilder::isValid()) return false;
    // The starting value means the first cutoff must be at most 999999.9999, and each later one
    // must be lower by at least the tolerance, as in 80, 65, 50.
    double previous = 1000000.0;
    for (int i = 0; i < numberArgs().count(); ++i) {
        const double c = realArg(i);
        if (!(c <= previous - kTolerance)) return fail(kMsgCutoffOrder);
        previous = c;
    }
    return true;
}

bool JLinearMapTokenBuilder::isValid() {
    if (!JSingleTaskTokenBuilder::isValid()) return false;
    // The from values (even indexes) and the to values (odd indexes) are checked separately. Each
    // must rise by at least the tolerance, and starting at -1 lets the first be as low as -0.9999.
    // With 0, 0, 50, 60, 100, 100 the from values 0, 50, 100 and the to values 0, 60, 100 both
    // pass.
    for (int first : {0, 1}) {
        double previous = -1.0;
        for (int i = first; i < numberArgs().count(); i += 2) {
            const double v = realArg(i);
            if (!(v >= previous + kTolerance)) {
                if (!fail(first == 0 ? kMsgMapFromOrder : kMsgMapToOrder)) return false;
                break;  // forced valid: one message per sequence
            }
            previous = v;
        }
    }
    return true;
}

namespace {

// The count check shared by the two Highest builders.
bool checkHighestCount(const JStringList& numbers, int taskCount, int32_t count, bool converted,
                       bool& missing) {
    // Missing means the count of numbers is not exactly one; otherwise the count must lie in
    // 1..taskCount, so with 4 tasks "3" passes and "5" fails.
    missing = numbers.count() != 1;
    if (missing) return false;
    return converted && count >= 1 && count <= taskCount;
}

}  // namespace

bool JAverageHighestTokenBuilder::isValid() {
    if (!JMultiTaskTokenBuilder::isValid()) return false;
    int32_t count = 0;
    // Short-circuiting means the conversion is only tried when there is exactly one number.
    const bool converted = numberArgs().count() == 1 && intArg(0, count);
    bool missing = false;
    if (!checkHighestCount(numberArgs(), tasks().count(), count, converted, missing))
        return fail(missing ? kMsgAverageCountSet : kMsgAverageCountRange);
    return true;
}

bool JCombineHighestTokenBuilder::isValid() {
    if (!JMultiTaskTokenBuilder::isValid()) return false;
    int32_t count = 0;
    const bool converted = numberArgs().count() == 1 && intArg(0, count);
    bool missing = false;
    if (!checkHighestCount(numberArgs(), tasks().count(), count, converted, missing))
        return fail(missing ? kMsgCombineCountSet : kMsgCombineCountRange);
    return true;
}

bool JGradePointAverageTokenBuilder::isValid() {
    if (!JMultiTaskTokenBuilder::isValid()) return false;
    const int n = numberArgs().count();
    // The numbers are the grade values followed by one weighting, so fewer than two cannot hold
    // both.
    if (n < 2) return fail(kMsgGpaValuesSet);
    double previous = 1000000.0;
    // Every number except the last is a grade value, and these must strictly descend.
    for (int i = 0; i < n - 1; ++i) {
        const double v = realArg(i);
        if (!(v <= previous - kTolerance)) {
            if (!fail(kMsgGpaValueOrder)) return false;
            break;
        }
        previous = v;
    }
    const double weighting = realArg(n - 1);
    // The last number, the weighting, must lie between 0 and 1 within tolerance.
    if (!(weighting >= -kTolerance && weighting <= 1.0 + kTolerance)) return fail(kMsgGpaWeighting);
    return true;
}

// ---- factory and storing ----

std::unique_ptr<JCalcTokenBuilder> createTokenBuilder(int kind, JQotBuffer& store) {
    // Only the kinds listed get a builder; the -1 intermediate builders are never made here, and
    // any other kind answers null.
    switch (kind) {
        case kCalcNone:
            return std::make_unique<JNopTokenBuilder>(store);
        case kCalcAverage:
            return std::make_unique<JAverageTokenBuilder>(store);
        case kCalcCombine:
            return std::make_unique<JCombineTokenBuilder>(store);
        case kCalcWeight:
            return std::make_unique<JWeightTokenBuilder>(store);
        case kCalcElectiveWeight:
            return std::make_unique<JElectiveWeightTokenBuilder>(store);
        case kCalcLinear:
            return std::make_unique<JLinearTokenBuilder>(store);
        case kCalcStandardise:
            return std::make_unique<JStandardiseTokenBuilder>(store);
        case kCalcRange:
            return std::make_unique<JRangeTokenBuilder>(store);
        case kCalcRank:
            return std::make_unique<JRankTokenBuilder>(store);
        case kCalcGradeNumber:
            return std::make_unique<JGradeNumberTokenBuilder>(store);
        case kCalcGradePercent:
            return std::make_unique<JGradePercentTokenBuilder>(store);
        case kCalcGradeCutoff:
            return std::make_unique<JGradeCutoffTokenBuilder>(store);
        case kCalcGradeAverage:
            return std::make_unique<JGradeAverageTokenBuilder>(store);
        case kCalcModerate:
            return std::make_unique<JModerateTokenBuilder>(store);
        case kCalcLinearMapping:
            return std::make_unique<JLinearMapTokenBuilder>(store);
        case kCalcRound:
            return std::make_unique<JRoundTokenBuilder>(store);
        case kCalcCopy:
            return std::make_unique<JCopyTokenBuilder>(store);
        case kCalcQuartiles:
            return std::make_unique<JQuartileTokenBuilder>(store);
        case kCalcDeciles:
            return std::make_unique<JDecileTokenBuilder>(store);
        case kCalcCompare:
            return std::make_unique<JCompareTokenBuilder>(store);
        case kCalcGradeWeight:
            return std::make_unique<JGradeWeightTokenBuilder>(store);
        case kCalcConvertZScores:
            return std::make_unique<JConvertZScoresTokenBuilder>(store);
        case kCalcAverageHighest:
            return std::make_unique<JAverageHighestTokenBuilder>(store);
        case kCalcCombineHighest:
            return std::make_unique<JCombineHighestTokenBuilder>(store);
        case kCalcGradePointAverage:
            return std::make_unique<JGradePointAverageTokenBuilder>(store);
        default:
            return nullptr;
    }
}

bool storeCalculationDefinition(JCalcTokenBuilder& builder, JMkTaskItem& task) {
    if (!builder.isValid()) return false;
    // A negative kind from a base or intermediate builder is stored as no calculation.
    const int kind = builder.kind() < 0 ? kCalcNone : builder.kind();
    task.setInt(kTaskCalculationType, kind);
    task.set(kTaskCalculationArgs, builder.tokenText());
    if (kind != kCalcNone)
        task.setBits(kTaskFlags, kTaskHasCalculation);
    else
        task.clearBits(kTaskFlags, kTaskHasCalculation);
    // The results-changed bit is set even when the calculation is cleared.
    task.setBits(kTaskFlags, kTaskResultsChanged);
    JQotBuffer& store = builder.store();
    // The markbook is marked modified before its view is refreshed.
    store.setModified(true);
    store.refreshView();
    return true;
}

}  // namespace qo
