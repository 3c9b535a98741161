#include "calc/grading.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/insertion_order.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo {

namespace {

constexpr double kTolerance = 0.0001;
constexpr int kGroupNameCount = 10;  // "1st" .. "10th"

// The markers a rank comparison ignores: a locked 85 and an estimated 85 tie with 85.
constexpr std::string_view kMarkerChars = "!eEnN";

// The alphabet position of a letter grade's first character, or -1.
int letterPosition(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// Rounded to the nearest whole number, halves to the even neighbour.
double roundHalfEven(double value) {
    return std::nearbyint(value);
}

// The text of a position ("#" or "=#" with the number), made once per pattern and number: a
// markbook ranks every student of every class for each of its Rank tasks, over and over the
// same few numbers.
class PositionTexts {
public:
    const std::string& text(const std::string& pattern, int rank) {
        if (pattern != m_pattern) {
            m_pattern = pattern;
            m_texts.clear();
        }
        if (rank < 0) {
            m_other = JResourceStrings::formatText(pattern, {rank}, {});
            return m_other;
        }
        const auto at = static_cast<std::size_t>(rank);
        if (at >= m_texts.size()) m_texts.resize(at + 1);
        if (m_texts[at].empty()) m_texts[at] = JResourceStrings::formatText(pattern, {rank}, {});
        return m_texts[at];
    }

private:
    std::string m_pattern;
    std::vector<std::string> m_texts;
    std::string m_other;
};

}  // namespace

// ---- ranking the view ----

int rankViewByTask(JQotBuffer& store, JMkTaskItem& task, bool reverse) {
    const bool ignoreNotNumbers = store.methodFlag(kMethodRankIgnoresNA);
    const bool showEstimates = store.methodFlag(kMethodShowRankEstimates);

    struct Entry {
        double key;
        JItem* student;
        bool notNumber;
        bool estimate;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(store.view().count()));
    for (JItem* s : store.view()) {
        JResultFlags flags;
        const double value = resultValue(*s, task, flags);
        entries.push_back(Entry{flags.isNumber() ? value : kNotNumberSortKey, s, !flags.isNumber(),
                                flags.isEstimate()});
    }
    // Keys within the tolerance are equal: the order is the stable insertion's.
    const std::vector<Entry> ordered = insertionOrder(entries, kTolerance);

    const int places = taskDecimalPlaces(task);
    const std::string notAvailable = message(kMsgNotApplicable);
    // The texts of a position, taken from the catalogue once for the whole ranking.
    const std::string tiedText = message(kMsgRankTied);
    const std::string numberText = message(kMsgNumberOnly);
    static PositionTexts tied;
    static PositionTexts numbers;
    const std::string estimateText = message(kMsgEstimate);
    int rank = 0;
    int ties = 0;
    int ranked = 0;
    bool hasPrevious = false;
    std::string previousText;
    const Entry* previous = nullptr;
    const auto visit = [&](const Entry& e) {
        if (ignoreNotNumbers && e.notNumber) {
            e.student->set(kStudentRank, notAvailable);
            previous = &e;
            return;
        }
        std::string shown =
            removeChars(roundDecimals(resultText(*e.student, task), places), kMarkerChars);
        ++ranked;
        std::string text;
        if (hasPrevious && shown == previousText) {
            ++ties;
            text = tied.text(tiedText, rank);
            if (previous != nullptr) {
                std::string again = text;
                if (showEstimates && previous->estimate)
                    again = JResourceStrings::formatText(estimateText, {}, {again});
                previous->student->set(kStudentRank, again);
            }
        } else {
            rank = rank + 1 + ties;
            ties = 0;
            text = numbers.text(numberText, rank);
        }
        previousText = std::move(shown);
        hasPrevious = true;
        if (showEstimates && e.estimate)
            text = JResourceStrings::formatText(estimateText, {}, {text});
        e.student->set(kStudentRank, text);
        previous = &e;
    };
    // The students lie far apart in memory: ask a few ahead for the slots the visit reads.
    const int sourceField = isResultTaskKey(task.key()) ? resultSlot(task.key()) : -1;
    const std::size_t n = ordered.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t ahead = i + JCalcBase::kPrefetchAhead;
        if (ahead < n) {
            const JItem& student = *ordered[reverse ? ahead : n - 1 - ahead].student;
            student.prefetch(sourceField);
            student.prefetch(kStudentRank);
        }
        visit(ordered[reverse ? i : n - 1 - i]);
    }

    task.setInt(kTaskPresent, ranked);
    return ranked;
}

// ---- Rank ----

void JCalcRank::checkResultTask(JQotBuffer&, JMkTaskItem&, const JItemList&) {
    // The result holds positions: its maximum is written by the ranking, not tested.
}

void JCalcRank::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                        const JItemList& tasks) {
    JCalcWithVisibleStudents::prepare(store, classes, result, tasks);
    m_numberRanked = 0;
    if (tasks.count() < 1) {
        // Nothing to rank by: the students' Rank fields hold another ranking, which must not
        // be copied into this task.
        skipEvaluation();
        return;
    }
    auto& source = static_cast<JMkTaskItem&>(*tasks.at(0));
    const bool separately = hasOption(kMsgOptionRankSeparately, 2);
    const bool reverse = hasOption(kMsgOptionRankReverse, 2);
    if (!separately) {
        m_numberRanked = rankViewByTask(store, source, reverse);
        return;
    }
    JItemList& view = store.view();
    const std::vector<JItem*> all(view.begin(), view.end());
    for (JItem* klass : classes) {
        store.showClass(klass);
        m_numberRanked = rankViewByTask(store, source, reverse);
    }
    view.setCount(0);
    for (JItem* s : all) view.push(s);
}

void JCalcRank::calculateStudent(const JItemList&, const JItemList&, JMkTaskItem& result,
                                 JItem& student, JItem&) {
    storeText(student, result, student.getValue(kStudentRank));
}

void JCalcRank::finish(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                       const JItemList& tasks) {
    JCalcWithVisibleStudents::finish(store, classes, result, tasks);
    // Also discards the cached maximum, so percentages of the task use the new one.
    setTaskMaximumText(result, intToText(m_numberRanked));
}

// ---- Grade Number ----

void JCalcGradeNumber::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                               const JItemList& tasks) {
    JCalcGrade::prepare(store, classes, result, tasks);
    m_cursor = 0;
    m_placesLeft = 0;
    m_carried = 0;
    m_previousText.clear();
    m_currentGrade.clear();
    makeGroups(store);
    // Without grades every student gets "N/A"; grades without counts take no places, so every
    // student gets the last grade, as when the grades run out.
    if (tasks.count() < 1) skipEvaluation();
}

void JCalcGradeNumber::makeGroups(JQotBuffer&) {}

void JCalcGradeNumber::replaceNumbers(const std::vector<double>& values) {
    numberArgs().clear();
    for (double v : values) numberArgs().add(v);
}

int JCalcGradeNumber::gradeCount(int index) const {
    if (index < 0 || index >= numberArgs().count()) return 0;
    // Any count beyond the markbook's size behaves alike; the clamp keeps the place
    // arithmetic inside int.
    return std::clamp(numberArgs().getRounded(index), -1, 1000000);
}

void JCalcGradeNumber::calculateStudent(const JItemList&, const JItemList& tasks,
                                        JMkTaskItem& result, JItem& student, JItem&) {
    if (tasks.count() < 1) return;
    const JItem& source = *tasks.at(0);
    JResultFlags flags;
    resultValue(student, source, flags);
    if (!flags.isNumber() || textArgs().count() < 1) {
        markNotAvailable(student, result);
        return;
    }
    std::string shown = roundDecimals(resultText(student, source), taskDecimalPlaces(source));
    if (m_cursor > 0 && shown == m_previousText && m_placesLeft < 1) {
        // Equal to the previous result beyond the grade's quota: shares its grade, and the
        // place it takes comes off the next grade.
        ++m_carried;
    } else {
        if (m_placesLeft < 1) {
            while (m_cursor < textArgs().count()) {
                m_currentGrade = textArgs().get(m_cursor);
                m_placesLeft = gradeCount(m_cursor) - m_carried;
                m_carried = 0;
                ++m_cursor;
                if (m_placesLeft >= 1) break;
            }
        }
        m_previousText = std::move(shown);
    }
    --m_placesLeft;
    storeGrade(student, result, m_currentGrade);
}

// ---- Grade Percent ----

void JCalcGradePercent::makeGroups(JQotBuffer& store) {
    const int students = store.view().count();
    if (!m_saved) {
        m_percents.assign(numberArgs().count(), 0.0);
        for (int i = 0; i < numberArgs().count(); ++i)
            m_percents[static_cast<std::size_t>(i)] = numberArgs().get(i);
        m_saved = true;
    }
    std::vector<double> counts;
    counts.reserve(m_percents.size());
    for (double p : m_percents) counts.push_back(std::max(1.0, students * p / 100.0));
    replaceNumbers(counts);
}

void JCalcGradePercent::cleanUp(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                                const JItemList& tasks) {
    JCalcGradeNumber::cleanUp(store, classes, result, tasks);
    if (!m_saved) return;
    replaceNumbers(m_percents);
    m_saved = false;
}

// ---- Quartiles and Deciles ----

void JCalcQuartile::checkResultTask(JQotBuffer& store, JMkTaskItem& result,
                                    const JItemList& tasks) {
    JCalcGradeNumber::checkResultTask(store, result, tasks);
    m_groups = 4;
}

void JCalcQuartile::makeGroups(JQotBuffer& store) {
    const int groups = m_groups >= 1 && m_groups <= kGroupNameCount ? m_groups : 4;
    const double students = store.view().count();
    textArgs().clear();
    std::vector<double> counts;
    for (int g = 0; g < groups; ++g) {
        textArgs().add(qo::message(kMsgFirstGroupName + g));
        counts.push_back(std::max(1.0, students / groups));
    }
    replaceNumbers(counts);
}

void JCalcDecile::checkResultTask(JQotBuffer& store, JMkTaskItem& result, const JItemList& tasks) {
    JCalcQuartile::checkResultTask(store, result, tasks);
    setGroupCount(10);
}

// ---- Grade Cut-off ----

void JCalcGradeCutoff::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                               const JItemList& tasks) {
    JCalcGrade::prepare(store, classes, result, tasks);
    if (tasks.count() < 1) skipEvaluation();
}

void JCalcGradeCutoff::calculateStudent(const JItemList&, const JItemList& tasks,
                                        JMkTaskItem& result, JItem& student, JItem&) {
    if (tasks.count() < 1) return;
    JResultFlags flags;
    const double value = resultValueRounded(student, *tasks.at(0), flags);
    if (!flags.isNumber() || textArgs().count() < 1) {
        markNotAvailable(student, result);
        return;
    }
    const int cutoffs = numberArgs().count();
    int i = 0;
    while (i < cutoffs && numberArgs().get(i) > value) ++i;
    // Below every cut-off: the grade after the last one, or the last grade when there is none.
    if (i >= textArgs().count()) i = textArgs().count() - 1;
    storeGrade(student, result, textArgs().get(i));
}

// ---- Grade Average ----

const std::string& JCalcGradeAverage::letters() {
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return kLetters;
}

void JCalcGradeAverage::storeLetter(JItem& student, JMkTaskItem& result, double position) {
    const double rounded = roundHalfEven(position);
    if (!(rounded >= 0.0 && rounded < static_cast<double>(letters().size()))) {
        markNotAvailable(student, result);
        return;
    }
    storeText(student, result, letters().substr(static_cast<std::size_t>(rounded), 1));
}

void JCalcGradeAverage::calculateStudent(const JItemList&, const JItemList& tasks,
                                         JMkTaskItem& result, JItem& student, JItem&) {
    const std::string notAvailable = qo::message(kMsgNotApplicable);
    int n = 0;
    double sum = 0.0;
    for (JItem* t : tasks) {
        const std::string_view text = resultText(student, *t);
        // "N/A" is what a calculation writes for a missing grade, not the letter N.
        if (text.empty() || text == notAvailable) continue;
        const int position = letterPosition(text[0]);
        if (position < 0) continue;
        ++n;
        sum += position;
    }
    if (n < 1) {
        markNotAvailable(student, result);
        return;
    }
    storeLetter(student, result, sum / n);
}

// ---- Grade Weight ----

void JCalcGradeWeight::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                               const JItemList& tasks) {
    JCalcGradeAverage::prepare(store, classes, result, tasks);
    m_ignoreMissing = store.methodFlag(kMethodIgnoreMissing);
    m_totalWeight = 0.0;
    for (int i = 0; i < tasks.count(); ++i) m_totalWeight += numberArg(i, 0.0);
}

void JCalcGradeWeight::calculateStudent(const JItemList&, const JItemList& tasks,
                                        JMkTaskItem& result, JItem& student, JItem&) {
    int n = 0;
    double sum = 0.0;
    bool other = false;
    for (int j = 0; j < tasks.count(); ++j) {
        const std::string_view text = resultText(student, *tasks.at(j));
        if (text.empty()) continue;
        const int position = text.size() == 1 ? letterPosition(text[0]) : -1;
        if (position < 0) {
            other = true;
            continue;
        }
        // Divided by the weight of every source, so an empty result adds nothing.
        if (m_totalWeight > kTolerance) sum += numberArg(j, 0.0) / m_totalWeight * position;
        ++n;
    }
    if (n <= 0 || (other && !m_ignoreMissing)) {
        markNotAvailable(student, result);
        return;
    }
    storeLetter(student, result, sum);
}

// ---- Grade Point Average ----

void JCalcGradePointAverage::prepare(JQotBuffer& store, const JItemList& classes,
                                     JMkTaskItem& result, const JItemList& tasks) {
    JCalcBase::prepare(store, classes, result, tasks);
    const int grades = textArgs().count();
    m_weighting = numberArg(grades, 0.0);
}

void JCalcGradePointAverage::calculateStudent(const JItemList&, const JItemList& tasks,
                                              JMkTaskItem& result, JItem& student, JItem&) {
    int n = 0;
    double sum = 0.0;
    bool unknown = false;
    for (JItem* t : tasks) {
        const std::string_view stored = resultText(student, *t);
        if (stored.empty()) continue;
        const std::string grade = trim(stored);
        if (grade.empty()) continue;
        const int i = textArgs().indexOfIgnoreCase(grade);
        // A grade without a value (a value list shorter than the grades) is as unknown as a
        // text that is no grade.
        if (i < 0 || i >= numberArgs().count()) {
            unknown = true;
            continue;
        }
        double points = numberArgs().get(i);
        if (t->hasBits(kTaskFlags, kTaskCombineOption)) points += m_weighting;
        ++n;
        sum += points;
    }
    if (n <= 0 || unknown) {
        markNotAvailable(student, result);
        return;
    }
    storeValue(student, result, std::max(0.0, sum / n), JResultFlags());
}

// ---- the factory hook ----

std::shared_ptr<JCalcBase> createGradingEngine(int kind) {
    switch (kind) {
        case kCalcRank:
            return std::make_shared<JCalcRank>();
        case kCalcGradeNumber:
            return std::make_shared<JCalcGradeNumber>();
        case kCalcGradePercent:
            return std::make_shared<JCalcGradePercent>();
        case kCalcGradeCutoff:
            return std::make_shared<JCalcGradeCutoff>();
        case kCalcGradeAverage:
            return std::make_shared<JCalcGradeAverage>();
        case kCalcQuartiles:
            return std::make_shared<JCalcQuartile>();
        case kCalcDeciles:
            return std::make_shared<JCalcDecile>();
        case kCalcGradeWeight:
            return std::make_shared<JCalcGradeWeight>();
        case kCalcGradePointAverage:
            return std::make_shared<JCalcGradePointAverage>();
        default:
            return nullptr;
    }
}

}  // namespace qo
