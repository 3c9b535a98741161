#include "model/outcome_levels.h"

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "model/item.h"
#include "model/markbook_items.h"
#include "model/results.h"

namespace qo {

namespace {

// A cut-off's value: empty is 0; other text follows the result grammar. Text that is no number
// gives -1 as the real conversion would, so it never stops a percentage from reaching the
// level; a number too large to convert is out of reach.
double cutoffValue(std::string_view text) {
    if (text.empty()) {
        return 0.0;
    }
    if (!isResultNumber(text)) {
        return -1.0;
    }
    JResultFlags flags;
    const double value = decodeResultText(text, flags);
    return flags.isNumber() ? value : 1.0e300;
}

}  // namespace

std::vector<std::string> splitBar(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

double outcomePercentage(const JItem& outcome, const JItem& student,
                         const std::vector<JMkTaskItem*>& tasksInListOrder) {
    double sum = 0.0;
    int counted = 0;
    for (JMkTaskItem* task : tasksInListOrder) {
        if (task == nullptr || !isResultTaskKey(task->key())) {
            continue;
        }
        if (!outcome.hasBits(outcomeLinkField(task->key()), kOutcomeLinkCounts)) {
            continue;
        }
        JResultFlags flags;
        const double value = resultValue(student, *task, flags);
        const double maximum = taskMaximum(*task);
        if (flags.isNumber() && maximum > kResultTolerance) {
            sum += value * 100.0 / maximum;
            ++counted;
        }
    }
    return counted == 0 ? -1.0 : sum / counted;
}

std::string_view OutcomeLevelCache::cutoffsFor(const JItem& outcome,
                                               std::string_view markbookCutoffs) {
    const std::string& own = outcome.getValue(kOutcomeCutoffs);
    return own.empty() ? markbookCutoffs : std::string_view(own);
}

void OutcomeLevelCache::clear() {
    m_valid = false;
    m_namesSource.clear();
    m_cutoffSource.clear();
    m_names.clear();
    m_cutoffs.clear();
    m_cutoffTexts.clear();
}

void OutcomeLevelCache::parse(std::string_view names, std::string_view cutoffs) {
    m_namesSource = names;
    m_cutoffSource = cutoffs;
    m_names = splitBar(names);
    m_cutoffTexts = splitBar(cutoffs);
    m_cutoffs.clear();
    m_cutoffs.reserve(m_cutoffTexts.size());
    for (const std::string& text : m_cutoffTexts) {
        m_cutoffs.push_back(cutoffValue(text));
    }
    m_valid = true;
}

std::string OutcomeLevelCache::levelName(double percent, std::string_view names,
                                         std::string_view cutoffs) {
    if (percent <= -kResultTolerance) {
        return message(kMsgNotAvailable);
    }
    // The names are part of the key too: the Descriptors preference may change while the
    // cut-offs stay, and a cache keyed on the cut-offs alone would show the old names.
    if (!m_valid || m_cutoffSource != cutoffs || m_namesSource != names) {
        parse(names, cutoffs);
    }
    std::size_t i = 0;
    while (i < m_cutoffs.size() && m_cutoffs[i] > percent) {
        ++i;
    }
    if (m_names.empty()) {
        return message(kMsgNotAvailable);
    }
    // Past the names, or on an empty slot: the nearest name before it.
    std::size_t at = i < m_names.size() ? i : m_names.size() - 1;
    for (;;) {
        if (!m_names[at].empty()) {
            return m_names[at];
        }
        if (at == 0) {
            break;
        }
        --at;
    }
    return message(kMsgNotAvailable);
}

}  // namespace qo
