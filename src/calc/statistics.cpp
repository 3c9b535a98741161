/*
 * Builds a task's three statistics tables, each with one row per class in class-list order and a
 * last row for all students. viewStatistics narrows the store's view to each class in turn, has
 * the store recompute the task's statistics fields and copies them into the row, with a SavedView
 * putting the view back afterwards. countGrades and countResults tally students through
 * CountTable, which adds each student to its own class's row and to the last row. countResults
 * makes two passes over the students: the first collects the distinct column texts, the second
 * counts each student against those columns.
 */
#include "calc/statistics.h"

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {

// The view's items are copied here so the destructor can rebuild the view from them in the same
// order.
SavedView::SavedView(JQotBuffer& store)
    : m_store(store), m_items(store.view().begin(), store.view().end()) {}

// As a destructor this also runs when building a table throws, so the store never keeps a narrowed
// view.
SavedView::~SavedView() {
    JItemList& view = m_store.view();
    view.clear();
    for (JItem* s : m_items) view.push(s);
}

namespace {

// "Mean", "S.D.", "Present", "Absent", "Median", "Low", "High", "Female", "Male"
constexpr std::array<int, 9> kStatisticsHeadings = {14372, 14373, 14371, 18358, 14375,
                                                    14374, 14376, 14149, 14150};
constexpr std::array<char, 5> kGradeLetters = {'A', 'B', 'C', 'D', 'E'};

// The students of each class row, in class-list order, and then of the "All students" row.
struct ClassRows {
    std::vector<const JItem*> classes;  // null for the all-students row
    // Class key to row index; a student whose key is not here is counted only in the last row.
    std::map<int32_t, int> rowOfClassKey;
};

ClassRows classRows(const JQotBuffer& store) {
    ClassRows rows;
    for (const JItem* klass : store.classes()) {
        rows.rowOfClassKey.emplace(klass->key(), static_cast<int>(rows.classes.size()));
        rows.classes.push_back(klass);
    }
    // The null entry after the classes becomes the last row, which rowName labels with the
    // all-students message.
    rows.classes.push_back(nullptr);
    return rows;
}

std::string rowName(const JItem* klass) {
    return klass != nullptr ? klass->name() : message(kMsgAllStudents);
}

// Counts by class row and column: every student counts in its class's row and the last row.
class CountTable {
public:
    // One row per class plus the last row, each holding `columns` counts that start at zero.
    CountTable(const JQotBuffer& store, int columns)
        : m_rows(classRows(store)),
          m_counts(m_rows.classes.size(), std::vector<int>(static_cast<std::size_t>(columns))) {}

    // The column is not checked, so the caller must pass a value from 0 to columns - 1.
    void count(const JItem& student, int column) {
        const auto own = m_rows.rowOfClassKey.find(student.getInt(kStudentClassKey));
        if (own != m_rows.rowOfClassKey.end())
            ++m_counts[static_cast<std::size_t>(own->second)][static_cast<std::size_t>(column)];
        ++m_counts.back()[static_cast<std::size_t>(column)];
    }

    // Rows from 1: the class name, the counts, then their total.
    void putRows(JStringTable& table) const {
        // For example, with 2 classes and the 5 grade letters, table rows 1 and 2 are the classes
        // and row 3 is all students; columns 1 to 5 hold the counts and column 6 their total.
        for (std::size_t r = 0; r < m_counts.size(); ++r) {
            const int row = static_cast<int>(r) + 1;
            table.put(row, 0, rowName(m_rows.classes[r]));
            int total = 0;
            int column = 1;
            for (int n : m_counts[r]) {
                table.putInt(row, column++, n);
                total += n;
            }
            table.putInt(row, column, total);
        }
    }

private:
    ClassRows m_rows;
    std::vector<std::vector<int>> m_counts;
};

// The task's name is the message's only text argument.
std::string captionFor(int number, const JMkTaskItem& task) {
    return formatMessage(number, {}, {task.name()});
}

}  // namespace

JStringTable viewStatistics(JQotBuffer& store, JMkTaskItem& task) {
    JStringTable table;
    table.put(0, 0, message(kMsgUniversalClass));
    for (std::size_t i = 0; i < kStatisticsHeadings.size(); ++i)
        table.put(0, static_cast<int>(i) + 1, message(kStatisticsHeadings[i]));

    // Only this task is recomputed; the other tasks' statistics fields are left as they are.
    const std::vector<JItem*> only = {&task};
    {
        // The inner braces end SavedView's life before the recompute below, so that recompute sees
        // the restored view and not the last class shown.
        const SavedView saved(store);
        const ClassRows rows = classRows(store);
        int row = 1;
        for (const JItem* klass : rows.classes) {
            store.showClass(klass);
            // The statistics land in the task's own fields, so they must be read into the row
            // before the next class overwrites them.
            store.computeStatistics(true, only);
            table.put(row, 0, rowName(klass));
            table.putReal(row, 1, 2, task.getReal(kTaskMean));
            table.putReal(row, 2, 2, task.getReal(kTaskSD));
            table.putInt(row, 3, task.getInt(kTaskPresent));
            table.putInt(row, 4, task.getInt(kTaskAbsent));
            table.putReal(row, 5, 2, task.getReal(kTaskMedian));
            table.putReal(row, 6, 2, task.getReal(kTaskLow));
            table.putReal(row, 7, 2, task.getReal(kTaskHigh));
            table.putInt(row, 8, task.getInt(kTaskFemale));
            table.putInt(row, 9, task.getInt(kTaskMale));
            ++row;
        }
    }
    // Reports and exports read these fields next: they must describe the shown students again,
    // not the last row of the table.
    store.computeStatistics(true, only);
    return table;
}

JStringTable countGrades(JQotBuffer& store, const JMkTaskItem& task) {
    JStringTable table;
    table.put(0, 0, message(kMsgUniversalClass));
    for (std::size_t i = 0; i < kGradeLetters.size(); ++i)
        table.put(0, static_cast<int>(i) + 1, std::string(1, kGradeLetters[i]));
    table.put(0, static_cast<int>(kGradeLetters.size()) + 1, message(kMsgTotal));

    CountTable counts(store, static_cast<int>(kGradeLetters.size()));
    for (const JItem* s : store.students()) {
        const std::string text = trim(resultText(*s, task));
        // Only a result that is one character after trimming counts, and lower case matches too:
        // "b" counts as B, while "B+", the empty result and letters other than A to E count
        // nowhere, including the total.
        if (text.size() != 1) continue;
        const char upper = toUpperCase(text)[0];
        for (std::size_t i = 0; i < kGradeLetters.size(); ++i)
            if (upper == kGradeLetters[i]) counts.count(*s, static_cast<int>(i));
    }
    counts.putRows(table);
    return table;
}

JStringTable countResults(JQotBuffer& store, const JMkTaskItem& task) {
    struct Column {
        std::string text;
        double value;
    };
    std::vector<Column> numbers;  // ascending value
    std::vector<Column> texts;    // ascending ignoring case
    const int places = task.getInt(kTaskDecimalPlaces);
    std::vector<std::string> shown;
    // Each student's rounded text is kept in student order, so the second pass counts exactly the
    // texts the first pass placed into columns.
    shown.reserve(static_cast<std::size_t>(store.students().count()));

    // Tolerant equality is no strict order: each result goes into place by a linear search.
    const auto numberPosition = [&numbers](double value, bool& same) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (std::fabs(numbers[i].value - value) <= kResultTolerance) {
                same = true;
                return i;
            }
            // The columns are ascending, so the first larger value marks where this one belongs.
            if (numbers[i].value > value) return i;
        }
        return numbers.size();
    };
    // Case is ignored, so "abs" and "ABS" share one column, headed by whichever spelling came
    // first in student order.
    const auto textPosition = [&texts](const std::string& text, bool& same) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int order = compareToIgnoreCase(texts[i].text, text);
            if (order == 0) {
                same = true;
                return i;
            }
            if (order > 0) return i;
        }
        return texts.size();
    };

    for (const JItem* s : store.students()) {
        // Rounding before comparing makes results that differ only beyond the task's decimal
        // places share a column.
        std::string text = trim(roundDecimals(resultText(*s, task), places));
        bool same = false;
        if (isResultNumber(text)) {
            const double value = realValue(text);
            const std::size_t at = numberPosition(value, same);
            if (!same)
                numbers.insert(numbers.begin() + static_cast<std::ptrdiff_t>(at), {text, value});
        } else {
            const std::size_t at = textPosition(text, same);
            if (!same) texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at), {text, 0.0});
        }
        shown.push_back(std::move(text));
    }

    JStringTable table;
    table.put(0, 0, message(kMsgUniversalClass));
    int column = 1;
    for (const Column& c : numbers) table.put(0, column++, c.text);
    for (const Column& c : texts) table.put(0, column++, c.text);
    table.put(0, column, message(kMsgTotal));

    // The number columns come first, so a text's count column is offset by the number of number
    // columns.
    CountTable counts(store, static_cast<int>(numbers.size() + texts.size()));
    std::size_t i = 0;
    for (const JItem* s : store.students()) {
        const std::string& text = shown[i++];
        // The same searches are run again over the finished column lists to find each student's
        // column index.
        bool same = false;
        if (isResultNumber(text)) {
            const std::size_t at = numberPosition(realValue(text), same);
            counts.count(*s, static_cast<int>(at));
        } else {
            const std::size_t at = textPosition(text, same);
            counts.count(*s, static_cast<int>(numbers.size() + at));
        }
    }
    counts.putRows(table);
    return table;
}

// The captions name the task; the titles below carry no task.
std::string viewStatisticsCaption(const JMkTaskItem& task) {
    return captionFor(kMsgViewStatisticsCaption, task);
}
std::string countGradesCaption(const JMkTaskItem& task) {
    return captionFor(kMsgCountGradesCaption, task);
}
std::string countResultsCaption(const JMkTaskItem& task) {
    return captionFor(kMsgCountResultsCaption, task);
}
std::string viewStatisticsTitle() {
    return message(kMsgViewStatisticsTitle);
}
std::string countGradesTitle() {
    return message(kMsgCountGradesTitle);
}
std::string countResultsTitle() {
    return message(kMsgCountResultsTitle);
}

}  // namespace qo
