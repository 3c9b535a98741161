#pragma once

// A student's standing on an outcome: the mean percentage over the tasks linked to the outcome,
// shown as a level name chosen by "|"-separated cut-offs.

#include <string>
#include <string_view>
#include <vector>

namespace qo {

class JItem;
class JMkTaskItem;

// The outcome percentage: the mean of value × 100 / maximum over the tasks (in the order given)
// whose link word in the outcome has bit 1, where the student's result is a number and the
// task's maximum exceeds 0.0001. -1 when nothing counted.
double outcomePercentage(const JItem& outcome, const JItem& student,
                         const std::vector<JMkTaskItem*>& tasksInListOrder);

// The level-name lookup with its cache. The store keeps one; it parses the two lists again
// only when the texts differ from those of the previous call.
class OutcomeLevelCache {
public:
    // "n.a." for a percentage of -0.0001 or less. Otherwise the name at the first position
    // whose cut-off (empty: 0) is not greater than the percentage; past the end of the
    // cut-offs, or on an empty name slot, the nearest non-empty name before it; "n.a." when
    // the names hold no name at all.
    std::string levelName(double percent, std::string_view names, std::string_view cutoffs);

    // The cut-offs of an outcome: its own list (Reserved A) when not empty, else the markbook's.
    static std::string_view cutoffsFor(const JItem& outcome, std::string_view markbookCutoffs);

    void clear();

    const std::vector<std::string>& names() const { return m_names; }
    const std::vector<double>& cutoffs() const { return m_cutoffs; }
    const std::vector<std::string>& cutoffTexts() const { return m_cutoffTexts; }

private:
    void parse(std::string_view names, std::string_view cutoffs);

    bool m_valid = false;
    std::string m_namesSource;
    std::string m_cutoffSource;
    std::vector<std::string> m_names;
    std::vector<double> m_cutoffs;
    std::vector<std::string> m_cutoffTexts;
};

// "|"-separated pieces, empty pieces kept (‹a||b|› gives a, "", b, "").
std::vector<std::string> splitBar(std::string_view text);

}  // namespace qo
