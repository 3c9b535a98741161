/*
 * Five scaling calculations, each mapping a student's result on one source task (Moderate uses
 * two) into the result task, and the factory that builds them by kind. Where a kind has a prepare,
 * it reads the number arguments and any source statistics once per evaluation. calculateStudent
 * then transforms each student's value and passes value and flags to storeValue. Linear Mapping
 * keeps its slopes from prepare until cleanUp.
 */
#include "calc/scaling.h"

#include <cmath>

#include "model/qot_buffer.h"

namespace qo {

namespace {

// Below this, a spread, a range or a step between points counts as zero.
constexpr double kTolerance = 0.0001;
// Target mean and SD used unless at least two number arguments are given.
constexpr double kDefaultMean = 60.0;
constexpr double kDefaultSD = 12.5;

// A present result that scores: a number, and not the non-scoring N0.
bool scores(const JResultFlags& flags) {
    return flags.isNumber() && !flags.isNonScoring();
}

}  // namespace

// ---- Standardise ----

void JCalcStandardise::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                               const JItemList& tasks) {
    JCalcWithStats::prepare(store, classes, result, tasks);
    // Both targets come from the arguments only when both are given: with a single argument, both
    // defaults apply.
    const bool given = numberArgs().count() >= 2;
    m_targetMean = given ? numberArg(0) : kDefaultMean;
    m_targetSD = given ? numberArg(1) : kDefaultSD;
    // The first source's statistics are read once here, not per student. Without a source both
    // stay 0, but calculateStudent then returns before using them.
    m_sourceMean = tasks.count() > 0 ? statMean(*tasks.at(0)) : 0.0;
    m_sourceSD = tasks.count() > 0 ? statSD(*tasks.at(0)) : 0.0;
}

void JCalcStandardise::calculateStudent(const JItemList&, const JItemList& tasks,
                                        JMkTaskItem& result, JItem& student, JItem&) {
    if (tasks.count() < 1) return;
    const JItem& t = *tasks.at(0);
    const double mean = m_sourceMean;
    const double sd = m_sourceSD;
    JResultFlags flags;
    double value = 0.0;
    if (sd < kTolerance) {
        // Everybody scored the same: there is no spread to scale.
        flags.setBits(JResultFlags::kNotNumber);
    } else {
        const double v = resultValue(student, t, flags);
        if (scores(flags))
            value =
                fitToMaximum(taskMaximum(result), (v - mean) * m_targetSD / sd + m_targetMean, v);
    }
    storeValue(student, result, value, flags);
}

// ---- Convert z-scores ----

void JCalcConvertZScores::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                                  const JItemList& tasks) {
    JCalcWithRealValues::prepare(store, classes, result, tasks);
    const bool given = numberArgs().count() >= 2;
    m_targetMean = given ? numberArg(0) : kDefaultMean;
    m_targetSD = given ? numberArg(1) : kDefaultSD;
}

void JCalcConvertZScores::calculateStudent(const JItemList&, const JItemList& tasks,
                                           JMkTaskItem& result, JItem& student, JItem&) {
    if (tasks.count() < 1) return;
    JResultFlags flags;
    const double z = resultValue(student, *tasks.at(0), flags);
    double value = 0.0;
    // Only the number bit is tested, so a non-scoring N0 is converted too. Example: z = −1.2 with
    // defaults gives −1.2·12.5+60 = 45.
    if (flags.isNumber())
        value = fitToMaximum(taskMaximum(result), z * m_targetSD + m_targetMean, z);
    storeValue(student, result, value, flags);
}

// ---- Range ----

void JCalcRange::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                         const JItemList& tasks) {
    JCalcWithStats::prepare(store, classes, result, tasks);
    m_sourceLow = 0.0;
    m_scale = 0.0;
    m_newLow = 0.0;
    if (tasks.count() < 1) return;
    const JItem& t = *tasks.at(0);
    m_sourceLow = statLow(t);
    const double high = statHigh(t);
    if (numberArgs().count() >= 2) {
        m_newLow = numberArg(0);
        const double newHigh = numberArg(1);
        // The scale stays 0 when the source range is flat or fewer than two arguments are given,
        // so every scoring result then maps to m_newLow. Example: low 20, high 80, new range
        // 0–100: scale 100/60, a result of 50 gives 30·1.667 = 50.
        if (std::fabs(high - m_sourceLow) > kTolerance)
            m_scale = (newHigh - m_newLow) / (high - m_sourceLow);
    }
}

void JCalcRange::calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& result,
                                  JItem& student, JItem&) {
    if (tasks.count() < 1) return;
    JResultFlags flags;
    const double v = resultValue(student, *tasks.at(0), flags);
    const double value = scores(flags) ? (v - m_sourceLow) * m_scale + m_newLow : 0.0;
    storeValue(student, result, value, flags);
}

// ---- Moderate ----

void JCalcModerate::calculateStudent(const JItemList&, const JItemList& tasks, JMkTaskItem& result,
                                     JItem& student, JItem&) {
    if (tasks.count() < 2) return;
    const JItem& a = *tasks.at(0);
    auto& b = static_cast<JMkTaskItem&>(*tasks.at(1));
    JResultFlags flags;
    double value = 0.0;
    const double maximumB = taskMaximum(b);
    // A result task B whose maximum is zero leaves the value 0 with the flags untouched.
    if (maximumB > kTolerance) {
        // The statistics are the class's: the view is that class while it is evaluated.
        const double meanB = statMean(b);
        const double sdB = statSD(b);
        const double meanA = statMean(a);
        const double sdA = statSD(a);
        double g = 0.0;
        if (sdA < kTolerance) {
            flags.setBits(JResultFlags::kNotNumber);
        } else {
            const double v = resultValue(student, a, flags);
            if (scores(flags)) g = (v - meanA) * sdB / sdA + meanB;
        }
        // g stays 0 when A is flat or the result does not score. Example: A mean 50, SD 10; B mean
        // 30, SD 5; result 60 gives g = 35. With result maximum 100 and B maximum 50, the value is
        // 70.
        value = taskMaximum(result) / maximumB * g;
    }
    storeValue(student, result, value, flags);
}

// ---- Linear Mapping ----

void JCalcLinearMapping::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                                 const JItemList& tasks) {
    JCalcWithRealValues::prepare(store, classes, result, tasks);
    m_slopes.clear();
    const int count = numberArgs().count();
    // Arguments are x,y pairs, one slope per adjacent pair. 6 arguments give 2 slopes, and a
    // trailing odd argument is ignored. A step not rising in x gets slope 0.
    for (int k = 0; 2 * k < count - 3; ++k) {
        const double dx = numberArg(2 * k + 2) - numberArg(2 * k);
        m_slopes.push_back(dx <= kTolerance ? 0.0
                                            : (numberArg(2 * k + 3) - numberArg(2 * k + 1)) / dx);
    }
}

void JCalcLinearMapping::calculateStudent(const JItemList&, const JItemList& tasks,
                                          JMkTaskItem& result, JItem& student, JItem&) {
    if (tasks.count() < 1) return;
    JResultFlags flags;
    // Not tested for presence: a missing result reads 0 with the not-a-number bit and so
    // still gives "N/A".
    double value = resultValue(student, *tasks.at(0), flags);
    const int points = pointCount();
    // k becomes the last point whose x is at most the value. Values below the first point keep k =
    // 0 and extend the first segment. Example: points (0,0),(50,40),(100,100): 75 gives k = 1,
    // slope 1.2, so 40+25·1.2 = 70; 120 gives k = 2, lowered to 1, so 124.
    int k = 0;
    while (k + 1 < points && numberArg(2 * (k + 1)) <= value) ++k;
    // There is no segment after the last point: values beyond it extend the last segment.
    if (k == points - 1) --k;
    // With fewer than two points there is no slope, so the result is marked not a number.
    if (k >= 0 && k < static_cast<int>(m_slopes.size()))
        value = (value - numberArg(2 * k)) * m_slopes[static_cast<std::size_t>(k)] +
                numberArg(2 * k + 1);
    else
        flags.setBits(JResultFlags::kNotNumber);
    storeValue(student, result, value, flags);
}

void JCalcLinearMapping::cleanUp(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                                 const JItemList& tasks) {
    JCalcWithRealValues::cleanUp(store, classes, result, tasks);
    // Cleared so no slopes carry into the next evaluation.
    m_slopes.clear();
}

// ---- the factory hook ----

std::shared_ptr<JCalcBase> createScalingEngine(int kind) {
    // Any kind other than these five answers null.
    switch (kind) {
        case kCalcStandardise:
            return std::make_shared<JCalcStandardise>();
        case kCalcConvertZScores:
            return std::make_shared<JCalcConvertZScores>();
        case kCalcRange:
            return std::make_shared<JCalcRange>();
        case kCalcModerate:
            return std::make_shared<JCalcModerate>();
        case kCalcLinearMapping:
            return std::make_shared<JCalcLinearMapping>();
        default:
            return nullptr;
    }
}

}  // namespace qo
