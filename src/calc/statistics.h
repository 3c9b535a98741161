#pragma once

// The three statistics tables of a task, class by class with a last row for all students:
// View Statistics (the task's statistics fields), Count Grades (single letters A to E) and Count
// Results (every distinct result). Each answers a new table; real numbers carry 2 decimals.

#include <vector>

#include "foundation/string_table.h"

namespace qo {

class JQotBuffer;
class JMkTaskItem;
class JItem;

// The store's view for the time a table is built or an estimate is run: put back when it goes,
// whatever happens between.
class SavedView {
public:
    explicit SavedView(JQotBuffer& store);
    ~SavedView();
    SavedView(const SavedView&) = delete;
    SavedView& operator=(const SavedView&) = delete;

private:
    JQotBuffer& m_store;
    std::vector<JItem*> m_items;
};

// Row 0 the headings, then one row per class in class-list order, then "All students". The view
// is made each class in turn for the statistics; afterwards the view is the one it was and the
// task's statistics fields again hold the statistics of the shown students.
JStringTable viewStatistics(JQotBuffer& store, JMkTaskItem& task);
JStringTable countGrades(JQotBuffer& store, const JMkTaskItem& task);
// The columns are the distinct results rounded to the task's decimal places and trimmed:
// numbers first in ascending value (equal within 0.0001), then the other texts in ascending
// order ignoring case (the empty result among them).
JStringTable countResults(JQotBuffer& store, const JMkTaskItem& task);

// The dialog captions of the three tables for the task ("&Statistics for $" ...).
std::string viewStatisticsCaption(const JMkTaskItem& task);
std::string countGradesCaption(const JMkTaskItem& task);
std::string countResultsCaption(const JMkTaskItem& task);
// The dialog titles ("View Statistics", "Count Grades", "Count Results").
std::string viewStatisticsTitle();
std::string countGradesTitle();
std::string countResultsTitle();

}  // namespace qo
