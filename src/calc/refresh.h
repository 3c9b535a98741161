#pragma once

// The recalculation a refresh begins with. The first one recalculates everything; each later one
// compares the markbook with what the one before left behind and does only the work whose
// inputs differ: the calculated tasks that use a result changed since (directly or through other
// calculated tasks), and the statistics of the tasks whose results changed or whose statistics
// someone else has written over meanwhile (a statistics table, a calculation over a class). What
// it leaves is exactly what recalculateAll leaves; anything it cannot account for precisely (a
// student added, a class renamed, a definition or preference changed) makes it recalculate
// everything.

#include <cstdint>
#include <string>
#include <vector>

namespace qo {

class JItem;
class JQotBuffer;

// What the last refresh left behind. Owned by the store's recalculation hook
// (installRecalculation), so it lives and goes with the store.
class RefreshRecord {
public:
    bool isHeld() const { return m_held; }
    // The next refresh recalculates everything.
    void forget() { m_held = false; }

    // Whether the markbook differs from the record in anything that only a full recalculation
    // accounts for.
    bool needsFullRecalculation(const JQotBuffer& store) const;
    // Whether the statistics of every task must be taken again: the view or a student's gender
    // differs from the record.
    bool needsAllStatistics(const JQotBuffer& store) const;
    // Whether the view holds other students than the record, whatever their order.
    bool shownStudentsDiffer(const JQotBuffer& store) const;
    // Whether the task's statistics fields differ from the record (someone wrote over them).
    bool statisticsDiffer(const JQotBuffer& store, int taskIndex) const;
    // Whether the task's definition or its cached maximum differs from the record (or the task
    // is not in it).
    bool definitionDiffers(const JItem& task) const;
    // Whether the calculated task posted a message when it was last evaluated.
    bool posted(uint64_t taskSerial) const;

    // Records the markbook as the refresh leaves it; posted lists the calculated tasks whose
    // evaluation posted a message and keeps them (the ones not evaluated this time keep theirs).
    void take(const JQotBuffer& store, const std::vector<uint64_t>& postedNow,
              const std::vector<uint64_t>& evaluatedNow);

private:
    bool m_held = false;
    bool m_everyTaskStatistics = false;
    std::vector<uint64_t> m_students;
    std::vector<int32_t> m_classKeys;
    std::vector<bool> m_male;
    std::vector<uint64_t> m_tasks;
    std::vector<std::string> m_taskDefinitions;
    std::vector<std::string> m_taskStatistics;
    std::vector<int32_t> m_cachedMaximum;
    std::vector<uint64_t> m_classes;
    std::vector<std::string> m_classTexts;
    std::vector<uint64_t> m_preferences;
    std::vector<std::string> m_preferenceTexts;
    std::vector<uint64_t> m_view;
    std::vector<uint64_t> m_posted;  // sorted
};

// As recalculateAll (and answering the messages it posted), doing only the work whose inputs
// changed since the refresh the record was taken at; then takes the record again.
std::vector<std::string> refreshCalculations(JQotBuffer& store, RefreshRecord& record);

}  // namespace qo
