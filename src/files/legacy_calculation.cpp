/*
 * Converts a task's older calculation, a list of text tokens, into this system's calculation
 * through a token builder. The first token picks the kind; then come the source task pairs, the
 * classes and the values of that kind, each read from one shared cursor in that order. The builder
 * collects tasks, classes, numbers and option texts as they are read, and its kind and token text
 * are finally stored in the task. Tasks or classes that cannot be found are skipped and noted once
 * for each group in the action log.
 */
#include "files/legacy_calculation.h"

#include <memory>
#include <string_view>

#include "calc/calc_base.h"
#include "calc/token_builders.h"
#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"

namespace qo {

namespace {

constexpr int kRankSeparatelyCode = 13907;
constexpr double kTolerance = 0.0001;

// The kind an older calculation number stands for; -1 for a number the older format did not
// define.
int kindOfOlderNumber(int32_t number) {
    // Numbers 3, 4 and 12 all become a weight calculation, and 13 an elective weight; later steps
    // still test the raw number to tell where the weights come from.
    switch (number) {
        case 0:
            return kCalcNone;
        case 1:
            return kCalcAverage;
        case 2:
            return kCalcCombine;
        case 3:
        case 4:
        case 12:
            return kCalcWeight;
        case 5:
            return kCalcLinear;
        case 6:
            return kCalcStandardise;
        case 7:
            return kCalcRange;
        case 8:
            return kCalcRank;
        case 9:
            return kCalcGradeNumber;
        case 10:
            return kCalcGradePercent;
        case 11:
            return kCalcGradeCutoff;
        case 13:
            return kCalcElectiveWeight;
        case 14:
            return kCalcModerate;
        case 15:
            return kCalcLinearMapping;
        case 16:
            return kCalcCopy;
        case 17:
            return kCalcRound;
        case 18:
            return kCalcGradeAverage;
        default:
            return -1;
    }
}

// The values come from a file: one too long to be a number counts as no number (-1), as a
// stored calculation's unreadable number does.
double numberOf(std::string_view text) {
    // An unreadable value becomes -1 instead of stopping the conversion, so one bad token costs
    // only its own value.
    try {
        return realValue(text);
    } catch (const JNumberFormatException&) {
        return -1.0;
    }
}

int32_t wholeOf(std::string_view text) {
    try {
        return intValue(text);
    } catch (const JNumberFormatException&) {
        return -1;
    }
}

// A read cursor over tokens held by reference: the vector must outlive it. Reading past the end
// yields the empty text instead of failing, so the later counts and values can be read without
// bounds checks.
class Tokens {
public:
    explicit Tokens(const std::vector<std::string>& tokens) : m_tokens(tokens) {}
    bool more() const { return m_at < m_tokens.size(); }
    std::size_t remaining() const { return m_tokens.size() - m_at; }
    // The next token, or the empty text past the end.
    const std::string& next() {
        static const std::string none;
        return more() ? m_tokens[m_at++] : none;
    }

private:
    const std::vector<std::string>& m_tokens;
    std::size_t m_at = 0;
};

}  // namespace

void convertLegacyCalculation(JQotBuffer& store, JMkTaskItem& task,
                              const std::vector<std::string>& olderForm, int32_t oldFlags) {
    Tokens tokens(olderForm);
    // An empty older form gives -1, which no kind matches, so the task ends up without a
    // calculation.
    const int32_t number = tokens.more() ? wholeOf(tokens.next()) : -1;
    const int kind = kindOfOlderNumber(number);
    std::unique_ptr<JCalcTokenBuilder> builder =
        kind < 0 ? nullptr : createTokenBuilder(kind, store);
    // Reached for an undefined number or when no builder exists for the kind; the task is then
    // stripped of any calculation.
    if (!builder) {
        task.setInt(kTaskCalculationType, kCalcNone);
        task.set(kTaskCalculationArgs, "");
        task.clearBits(kTaskFlags, kTaskHasCalculation);
        return;
    }
    builder->setResultTask(&task);
    // Whatever the old definition held is kept: the teacher checks it in the dialog later.
    builder->forceValid();
    // Each note names the task in the formatted message added to the undo list's action log.
    auto note = [&store, &task](int messageNumber) {
        store.undoList().actionLog().add(formatMessage(messageNumber, {}, {task.name()}));
    };

    // The source tasks, each pair read whole so that a missing task leaves the later weights
    // with their own tasks.
    std::vector<JItem*> sources;
    bool noted = false;
    // A negative or unreadable count gives no iterations. Each pair takes its two tokens even when
    // its task is missing, so the alignment holds: with pairs "2", "5", "0.4", "7", "0.6" and no
    // task 5, task 7 still gets "0.6".
    const int32_t pairs = wholeOf(tokens.next());
    for (int32_t i = 0; i < pairs && tokens.more(); ++i) {
        const int32_t key = wholeOf(tokens.next());
        const std::string& weight = tokens.next();
        JItem* source = store.tasks().findKey(key);
        if (source == nullptr) {
            if (!noted) note(kMsgCheckCalcTasks);
            noted = true;
            continue;
        }
        // Only numbers 12 and 13 keep the stored weight of each pair, placed before its task; the
        // other numbers ignore it.
        if (number == 12 || number == 13) builder->addNumber(numberOf(weight));
        builder->addTask(*source);
        sources.push_back(source);
    }

    bool classAdded = false;
    // Reset so that missing classes get a note of their own, apart from missing tasks.
    noted = false;
    const int32_t classes = wholeOf(tokens.next());
    for (int32_t i = 0; i < classes && tokens.more(); ++i) {
        JItem* klass = store.classes().findKey(wholeOf(tokens.next()));
        if (klass == nullptr) {
            if (!noted) note(kMsgCheckCalcClasses);
            noted = true;
            continue;
        }
        builder->addClass(*klass);
        classAdded = true;
    }
    // When no listed class is found, or none was listed, every class in the store is added.
    if (!classAdded)
        for (JItem* klass : store.classes()) builder->addClass(*klass);

    // Adds at most the given number of values, stopping early when the tokens run out, and returns
    // how many were added.
    auto numbers = [&](std::size_t most) {
        std::size_t n = 0;
        for (; n < most && tokens.more(); ++n) builder->addNumber(numberOf(tokens.next()));
        return n;
    };
    auto linear = [&] {
        if ((oldFlags & kLegacyTaskLinear) != 0) builder->addText(message(kMsgOptionLinear));
    };
    switch (kind) {
        case kCalcCombine:
            // A nonzero flag token adds the rounded option; a missing token adds nothing.
            if (tokens.more() && wholeOf(tokens.next()) != 0)
                builder->addText(message(kMsgOptionRounded));
            break;
        case kCalcWeight:
            if (number == 3) {
                // The means are added as text in the order the sources were added, one for each
                // source found.
                for (JItem* source : sources) builder->addNumberText(source->getValue(kTaskMean));
            } else if (number == 4) {
                // The weights were the means of the tasks typed in.
                for (JMkTaskItem* other : store.taskItems()) {
                    // Only tasks without a calculation and with a mean above the tolerance count.
                    // When no source pair was found, those tasks become the sources as well.
                    if (other->getInt(kTaskCalculationType) != kCalcNone) continue;
                    if (numberOf(other->getValue(kTaskMean)) <= kTolerance) continue;
                    if (sources.empty()) builder->addTask(*other);
                    builder->addNumberText(other->getValue(kTaskMean));
                }
            }
            // Two more values follow the weights, then the linear option when the old flags hold
            // it.
            numbers(2);
            linear();
            break;
        case kCalcElectiveWeight:
            numbers(2);
            linear();
            break;
        case kCalcStandardise: {
            // Every remaining token becomes a number. With exactly two, the same two are added
            // again after the option: "50", "10" gives 50, 10, then the option if set, then 50,
            // 10.
            std::vector<std::string> read;
            while (tokens.more()) {
                read.push_back(tokens.next());
                builder->addNumber(numberOf(read.back()));
            }
            if ((oldFlags & kLegacyTaskStandardiseSeparately) != 0)
                builder->addText(message(kMsgOptionStandardiseSeparately));
            if (read.size() == 2)
                for (const std::string& value : read) builder->addNumber(numberOf(value));
            break;
        }
        case kCalcRange:
            // The range takes every token left.
            numbers(tokens.remaining());
            break;
        case kCalcRank:
            // The option is added only when the next token equals the constant exactly.
            if (tokens.more() && wholeOf(tokens.next()) == kRankSeparatelyCode)
                builder->addText(message(kMsgOptionRankSeparately));
            break;
        case kCalcGradeNumber:
        case kCalcGradePercent:
        case kCalcGradeCutoff:
            // Grade and number pairs: the grade text is kept as it stands, and a lone trailing
            // token is left unread.
            while (tokens.remaining() >= 2) {
                builder->addText(tokens.next());
                builder->addNumber(numberOf(tokens.next()));
            }
            break;
        case kCalcLinearMapping:
            while (tokens.remaining() >= 2) numbers(2);
            break;
        // The other kinds take no values of their own, and any tokens left over are ignored.
        default:
            break;
    }

    // The builder's kind decides the result, so even a defined number can end up as no calculation
    // and clear the flag.
    task.setInt(kTaskCalculationType, builder->kind());
    task.set(kTaskCalculationArgs, builder->tokenText());
    if (builder->kind() != kCalcNone)
        task.setBits(kTaskFlags, kTaskHasCalculation);
    else
        task.clearBits(kTaskFlags, kTaskHasCalculation);
}

}  // namespace qo
