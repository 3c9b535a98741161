/*
 * Holds the evaluating steps of the combining kinds and the factory that creates them: each kind's
 * calculateStudent reads one student's results in the source tasks and stores one value or text in
 * the result task. Average Highest and Combine Highest rank the usable source results in an
 * ascending list, with ties going before earlier entries, and sum the top entries. Steps that need
 * setup read it in prepare and keep it in members that calculateStudent later reads; Highest
 * count, rounding switch, Weight method, targets, means and deviations all work this way. Weight
 * marks its included sources with kTaskIncludedInWeight: prepare sets the flag on every source,
 * beforeStudent narrows it per student and cleanUp clears it.
 */
#include "calc/combining.h"

#include <vector>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo {

namespace {

// Maxima, deviations and totals at or below this count as zero. It is also the window within which
// insertAscending treats two values as equal.
constexpr double kTolerance = 0.0001;

// A number of tasks from the first number argument, rounded halves to even; 0 when absent.
int highestCount(const JCalcBase& calc) {
    // A count below 1 makes the Highest kinds skip evaluation in prepare.
    if (calc.numberArgs().count() < 1) return 0;
    return calc.numberArgs().getRounded(0);
}

// An ascending list where a new entry goes before the entries already present that are equal
// to it within the tolerance.
struct Ranked {
    double value;
    double maximum;
};
// Ties go before older entries, so among equal values the earlier source task ends nearer the end
// of the list and is summed first: inserting A=70 then B=70 gives [B, A].
void insertAscending(std::vector<Ranked>& list, Ranked entry) {
    std::size_t at = 0;
    while (at < list.size() && list[at].value < entry.value - kTolerance) ++at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

// The highest count entries of an ascending list: their values and maxima summed, how many
// were taken, and whether the list had that many.
struct Highest {
    double sum = 0.0;
    double total = 0.0;
    int taken = 0;
    bool complete = true;
};
// Takes entries from the end, which holds the highest values. For [40, 55, 80] and count 2 it sums
// 80+55=135 with taken 2. For count 5 it takes all 3 and complete becomes false.
Highest sumHighest(const std::vector<Ranked>& list, int count) {
    Highest h;
    h.taken = count;
    if (static_cast<int>(list.size()) < count) {
        h.taken = static_cast<int>(list.size());
        h.complete = false;
    }
    for (int i = 0; i < h.taken; ++i) {
        const Ranked& e = list[list.size() - 1 - static_cast<std::size_t>(i)];
        h.sum += e.value;
        h.total += e.maximum;
    }
    return h;
}

}  // namespace

// ---- Copy ----

void JCalcCopy::calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& result,
                                 JItem& student, JItem&) {
    // Stores the first non-empty result text in source order. When every source is empty, it
    // stores the empty text.
    std::string_view text;
    for (JItem* t : tasks) {
        text = resultText(student, *t);
        if (!text.empty()) break;
    }
    storeText(student, result, std::string(text));
}

// ---- Average ----

void JCalcAverage::calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& result,
                                    JItem& student, JItem&) {
    JResultFlags flags;
    int n = 0;
    double sum = 0.0;
    double last = 0.0;
    for (JItem* item : tasks) {
        auto& t = static_cast<JMkTaskItem&>(*item);
        last = resultValue(student, t, flags);
        const double maximum = taskMaximum(t);
        if (flags.isNumber() && maximum > kTolerance) {
            ++n;
            sum += last * 100.0 / maximum;
        }
    }
    // Each source counts equally, whatever its maximum. For 15/20 (75%) and 40/50 (80%) into a
    // maximum of 100: sum 155, n 2, 155*100/200 = 77.5. With no usable source, the last value read
    // is stored.
    const double value = n > 0 ? sum * taskMaximum(result) / (n * 100.0) : last;
    // With ignoreMissing and at least one usable source, the not-a-number state that flags carry
    // out of the loop is dropped. The average of the available results is then stored.
    if (flags.isNotNumber() && ignoreMissing() && n > 0) flags.clearBits(JResultFlags::kNotNumber);
    flags.setBits(JResultFlags::kKeepNegative);
    storeValue(student, result, value, flags);
}

// ---- Average Highest tasks ----

void JCalcAverageHighest::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                                  const JItemList& tasks) {
    JCalcWithRealValues::prepare(store, classes, result, tasks);
    m_count = highestCount(*this);
    // No count, or one below 1 (a hand-edited file): the task is left as it is.
    if (m_count < 1) skipEvaluation();
}

// Each usable source becomes a percentage of its maximum before ranking. Percentages 50, 90 and 70
// with count 2 give (90+70)*100/200 = 80 on a maximum of 100.
void JCalcAverageHighest::calculateStudent(const JItemList&, const JItemList& tasks,
                                           JMkTaskItem& result, JItem& student, JItem&) {
    JResultFlags flags;
    std::vector<Ranked> list;
    double last = 0.0;
    for (JItem* item : tasks) {
        auto& t = static_cast<JMkTaskItem&>(*item);
        last = resultValue(student, t, flags);
        const double maximum = taskMaximum(t);
        if (flags.isNumber() && maximum > kTolerance) {
            last = last * 100.0 / maximum;
            insertAscending(list, {last, maximum});
        }
    }
    const Highest h = sumHighest(list, m_count);
    const double value = h.taken > 0 ? h.sum * taskMaximum(result) / (h.taken * 100.0) : last;
    // Not-a-number is cleared when enough usable sources existed to fill the count, or when
    // missing results are ignored. Either way, at least one entry must have been taken.
    if (flags.isNotNumber() && (h.complete || ignoreMissing()) && h.taken > 0)
        flags.clearBits(JResultFlags::kNotNumber);
    flags.setBits(JResultFlags::kKeepNegative);
    storeValue(student, result, value, flags);
}

// ---- Combine ----

void JCalcCombine::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                           const JItemList& tasks) {
    JCalcWithRealValues::prepare(store, classes, result, tasks);
    // When the first text argument is the Rounded option, decodeSource reads every source through
    // resultValueRounded.
    m_rounded = textArgs().count() > 0 && textArgs().get(0) == qo::message(kMsgOptionRounded);
}

double JCalcCombine::decodeSource(const JItem& student, const JItem& task,
                                  JResultFlags& flags) const {
    return m_rounded ? resultValueRounded(student, task, flags) : resultValue(student, task, flags);
}

// Marks are summed over summed maxima, so larger tasks weigh more. 15/20 and 40/50 give 55*100/70
// ≈ 78.57, where Average gives 77.5.
void JCalcCombine::calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& result,
                                    JItem& student, JItem&) {
    JResultFlags flags;
    double total = 0.0;
    double sum = 0.0;
    double last = 0.0;
    for (JItem* item : tasks) {
        auto& t = static_cast<JMkTaskItem&>(*item);
        last = decodeSource(student, t, flags);
        if (flags.isNumber()) {
            total += taskMaximum(t);
            sum += last;
        }
    }
    const double value = total >= kTolerance ? sum * taskMaximum(result) / total : last;
    if (flags.isNotNumber() && ignoreMissing() && total >= kTolerance)
        flags.clearBits(JResultFlags::kNotNumber);
    flags.setBits(JResultFlags::kKeepNegative);
    storeValue(student, result, value, flags);
}

// ---- Combine Highest tasks ----

void JCalcCombineHighest::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                                  const JItemList& tasks) {
    JCalcCombine::prepare(store, classes, result, tasks);
    m_count = highestCount(*this);
    if (m_count < 1) skipEvaluation();
}

// Raw marks are ranked here, not percentages. With 18/20 and 30/50 and count 1, the 30 is taken:
// 30/50 gives 60% of the result maximum.
void JCalcCombineHighest::calculateStudent(const JItemList&, const JItemList& tasks,
                                           JMkTaskItem& result, JItem& student, JItem&) {
    JResultFlags flags;
    std::vector<Ranked> list;
    double last = 0.0;
    for (JItem* item : tasks) {
        auto& t = static_cast<JMkTaskItem&>(*item);
        last = decodeSource(student, t, flags);
        const double maximum = taskMaximum(t);
        if (flags.isNumber() && maximum > kTolerance) insertAscending(list, {last, maximum});
    }
    const Highest h = sumHighest(list, m_count);
    const double value = h.total >= kTolerance ? h.sum * taskMaximum(result) / h.total : last;
    if (flags.isNotNumber() && (h.complete || ignoreMissing()) && h.total >= kTolerance)
        flags.clearBits(JResultFlags::kNotNumber);
    flags.setBits(JResultFlags::kKeepNegative);
    storeValue(student, result, value, flags);
}

// ---- Linear Scale ----

void JCalcLinear::calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& result,
                                   JItem& student, JItem&) {
    // With no source task, nothing is stored and the student's result stays as it was.
    if (tasks.count() < 1) return;
    auto& t = static_cast<JMkTaskItem&>(*tasks.at(0));
    JResultFlags flags;
    double value = resultValue(student, t, flags);
    const double maximum = taskMaximum(t);
    // Scales 15 of 20 into a maximum of 50 as 37.5. A not-a-number result, or a source maximum
    // below tolerance, is stored as read.
    if (flags.isNumber() && maximum >= kTolerance) value = taskMaximum(result) * value / maximum;
    storeValue(student, result, value, flags);
}

// ---- Compare tasks ----

void JCalcCompare::calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& result,
                                    JItem& student, JItem&) {
    // Stores the second source minus the first: 60 then 72 gives 12. When the first is not a
    // number, its value is stored with its flags.
    if (tasks.count() < 2) return;
    JResultFlags flags;
    double x = resultValue(student, *tasks.at(0), flags);
    if (flags.isNumber()) x = resultValue(student, *tasks.at(1), flags) - x;
    flags.setBits(JResultFlags::kKeepNegative);
    storeValue(student, result, x, flags);
}

// ---- Round ----

void JCalcRound::calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& result,
                                  JItem& student, JItem&) {
    if (tasks.count() < 1) return;
    JResultFlags flags;
    // Stores the first source's result as resultValueRounded reads it.
    const double value = resultValueRounded(student, *tasks.at(0), flags);
    storeValue(student, result, value, flags);
}

// ---- Weight ----

void JCalcWeight::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                          const JItemList& tasks) {
    JCalcWithStats::prepare(store, classes, result, tasks);
    // Method 1 is standardising, 2 weighted deviation, 3 linear. Later tests win, and the Linear
    // option text forces 3 whatever the store's flags say.
    m_method = 1;
    if (store.methodFlag(kMethodWeightedDeviation)) m_method = 2;
    if (store.methodFlag(kMethodLinearWeighting)) m_method = 3;
    m_postStandardise = store.methodFlag(kMethodPostWeightStandardise);
    if (textArgs().count() > 0 && textArgs().get(0) == qo::message(kMsgOptionLinear)) m_method = 3;

    // The targets 60 and 12.5 are replaced only when there are exactly two number arguments beyond
    // one per source. With 3 sources and 5 arguments, arguments 3 and 4 become the mean and SD.
    m_targetMean = 60.0;
    m_targetSD = 12.5;
    const int n = tasks.count();
    if (numberArgs().count() == n + 2) {
        m_targetMean = numberArgs().get(n);
        m_targetSD = numberArgs().get(n + 1);
    }

    m_means.clear();
    m_sds.clear();
    for (int i = 0; i < n; ++i) {
        // Read once from the statistics JCalcWithStats::prepare produced, indexed by source
        // position for calculateStudent.
        m_means.push_back(statMean(sourceTask(i)));
        m_sds.push_back(statSD(sourceTask(i)));
    }
    for (JItem* t : tasks) t->setFlags(kTaskIncludedInWeight);
    computeTotals(result);

    // When the appearance preference asks for weights on the tag row, each source's kTaskReservedA
    // receives its weight as text with trailing zeros trimmed.
    JItem* appearance = store.preference(kPrefAppearance);
    if (appearance != nullptr && appearance->hasBits(kPrefFlags, kAppearShowWeightOnTagRow)) {
        for (int i = 0; i < n; ++i)
            tasks.at(i)->set(kTaskReservedA, trimTrailingZeros(realToText(weight(i))));
    }
}

// Sums the weights of included sources. For method 2 the scale becomes result maximum /
// Σ(w·max/sd). Weights 1 and 1, maxima 100, SDs 10 and 20 give 10+5=15, so the scale is 100/15 ≈
// 6.67.
void JCalcWeight::computeTotals(JMkTaskItem& result) {
    m_totalWeight = 0.0;
    m_deviationScale = 0.0;
    for (int i = 0; i < taskCount(); ++i) {
        JMkTaskItem& t = sourceTask(i);
        if (!t.hasFlags(kTaskIncludedInWeight)) continue;
        const double w = weight(i);
        m_totalWeight += w;
        if (m_method == 2) {
            const double sd = statSD(t);
            if (sd >= kTolerance) m_deviationScale += w * taskMaximum(t) / sd;
        }
    }
    if (m_method == 2 && m_deviationScale >= kTolerance)
        m_deviationScale = taskMaximum(result) / m_deviationScale;
}

void JCalcWeight::beforeStudent(JQotBuffer& store, JMkTaskItem& result, JItem* student,
                                JItem& klass, const JItemList& tasks, const JItemList& classes) {
    JCalcWithStats::beforeStudent(store, result, student, klass, tasks, classes);
    // Only for a real student when missing results are ignored. Sources the student lacks are
    // excluded and the totals are recomputed, so the remaining weights renormalise.
    if (!ignoreMissing() || student == nullptr) return;
    for (JItem* t : tasks) {
        JResultFlags flags;
        resultValue(*student, *t, flags);
        if (flags.isNumber())
            t->setFlags(kTaskIncludedInWeight);
        else
            t->clearFlags(kTaskIncludedInWeight);
    }
    computeTotals(result);
}

// Method 1: v=70, m=60, sd=10 and targets 60/12.5 give 72.5, times wi/w. Method 3: weights 1 and 3
// with fractions 0.8 and 0.6 give 0.2+0.45=0.65, which becomes 32.5 on a maximum of 50.
void JCalcWeight::calculateStudent(const JItemList&, const JItemList&, JMkTaskItem& result,
                                   JItem& student, JItem&) {
    JResultFlags flags;
    double a = 0.0;
    const double w = m_totalWeight;
    for (int i = 0; i < taskCount(); ++i) {
        JMkTaskItem& t = sourceTask(i);
        if (!t.hasFlags(kTaskIncludedInWeight)) continue;
        const double v = resultValue(student, t, flags);
        if (!flags.isNumber()) continue;
        const double wi = weight(i);
        const double m = m_means[static_cast<std::size_t>(i)];
        const double sd = m_sds[static_cast<std::size_t>(i)];
        switch (m_method) {
            case 1:
                if (sd > kTolerance && w > kTolerance)
                    a += ((v - m) * m_targetSD / sd + m_targetMean) * wi / w;
                break;
            case 2:
                if (sd > kTolerance) a += wi * v * m_deviationScale / sd;
                break;
            default:
                if (w > kTolerance) a += (wi / w) * (v / taskMaximum(t));
                break;
        }
    }
    const double maximum = taskMaximum(result);
    double value = 0.0;
    switch (m_method) {
        case 1:
            // With post-standardisation the raw weighted average is stored as it is, and finish
            // rescales it.
            value = m_postStandardise ? a : fitToMaximum(maximum, a, a);
            break;
        case 2:
            value = fitToMaximum(maximum, a, a);
            break;
        default:
            value = a * maximum;
            break;
    }
    if (flags.isNotNumber() && ignoreMissing()) flags.clearBits(JResultFlags::kNotNumber);
    storeValue(student, result, value, flags);
}

void JCalcWeight::finish(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                         const JItemList& tasks) {
    // Only method 1 with post-standardisation continues. The view and the statistics are rebuilt
    // so that the mean and SD are those of the results just stored.
    JCalcWithStats::finish(store, classes, result, tasks);
    if (!m_postStandardise || m_method != 1) return;
    viewOfClasses(store, classes);
    statisticsOfCalculation(store, result);
    const double m = statMean(result);
    const double sd = statSD(result);
    const double maximum = taskMaximum(result);
    const std::vector<JItem*> students(store.view().begin(), store.view().end());
    for (JItem* s : students) {
        JResultFlags flags;
        double value = 0.0;
        // A result SD below tolerance makes every student's result N/A with the value 0.
        // Non-scoring results are stored as 0.
        if (sd < kTolerance) {
            flags.setBits(JResultFlags::kNotNumber);
        } else {
            const double v = resultValue(*s, result, flags);
            if (flags.isNumber() && !flags.isNonScoring())
                value = fitToMaximum(maximum, (v - m) * m_targetSD / sd + m_targetMean, v);
        }
        storeValue(*s, result, value, flags);
    }
}

void JCalcWeight::cleanUp(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                          const JItemList& tasks) {
    JCalcWithStats::cleanUp(store, classes, result, tasks);
    // cleanUp runs even when evaluation was skipped, so no source keeps the inclusion flag after
    // the calculation.
    for (JItem* t : tasks) t->clearFlags(kTaskIncludedInWeight);
}

// ---- Elective Weight ----

void JCalcElectiveWeight::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                                  const JItemList& tasks) {
    JCalcWeight::prepare(store, classes, result, tasks);
    // Same as Weight, except missing results are always ignored: each student's weights
    // renormalise over the sources that student has.
    setIgnoreMissing(true);
}

// ---- the factory of the combining kinds ----

std::shared_ptr<JCalcBase> createCombiningEngine(int kind) {
    // Answers null for every kind not handled here, such as the scaling and grading kinds.
    switch (kind) {
        case kCalcNone:
            return std::make_shared<JCalcNop>();
        case kCalcAverage:
            return std::make_shared<JCalcAverage>();
        case kCalcCombine:
            return std::make_shared<JCalcCombine>();
        case kCalcWeight:
            return std::make_shared<JCalcWeight>();
        case kCalcElectiveWeight:
            return std::make_shared<JCalcElectiveWeight>();
        case kCalcLinear:
            return std::make_shared<JCalcLinear>();
        case kCalcRound:
            return std::make_shared<JCalcRound>();
        case kCalcCopy:
            return std::make_shared<JCalcCopy>();
        case kCalcCompare:
            return std::make_shared<JCalcCompare>();
        case kCalcAverageHighest:
            return std::make_shared<JCalcAverageHighest>();
        case kCalcCombineHighest:
            return std::make_shared<JCalcCombineHighest>();
        default:
            return nullptr;
    }
}

}  // namespace qo
