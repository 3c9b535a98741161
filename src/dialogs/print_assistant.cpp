/*
 * Drives a step-by-step wizard whose current page is the top of a history stack. next() validates
 * the page with check(), picks the next page from the choices through following() and pushes it,
 * while back() pops it, so the way back always retraces the way taken. The dialog pages write the
 * choices into public fields; the item lists are copied from the store once, at construction, and
 * the chosen flags run parallel to them. Finishing on the last page calls apply(), which rewrites
 * the store's tags and sort mode and records a report kind. runPrintAssistant then builds that
 * report in the preview under a saved view, reading the class tags apply() set, and clears every
 * tag afterwards.
 */
#include "dialogs/print_assistant.h"

#include <algorithm>

#include "calc/statistics.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/item.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"
#include "reports/marks_report.h"
#include "reports/statistics_reports.h"

namespace qo {
namespace {

// The low five bits of the store's mode (1+2+4+8+16 = 31); apply() keeps only these when it builds
// the sort mode for a results table.
constexpr int32_t kSortBits = 1 | 2 | 4 | 8 | 16;

// A page's position in the enum, used both as an index into kTitles and as an offset from
// kMsgPrintIntroduction.
int index(PrintPage page) {
    return static_cast<int>(page);
}

}  // namespace

// Copies the store's student, task and class pointers once, in list order, and sizes each chosen
// vector to match with every entry false. As a result, the Students, Tasks and Classes pages
// refuse to move on until something is checked.
PrintAssistant::PrintAssistant(JQotBuffer& store)
    : m_store(store),
      m_students(store.students().begin(), store.students().end()),
      m_tasks(store.tasks().begin(), store.tasks().end()),
      m_classes(store.classes().begin(), store.classes().end()) {
    studentChosen.assign(m_students.size(), false);
    taskChosen.assign(m_tasks.size(), false);
    classChosen.assign(m_classes.size(), false);
}

std::string PrintAssistant::title() {
    return message(kMsgPrintAssistantTitle);
}

// Introduction, Options and CheckPreview have their own messages; every other page is looked up by
// its position, e.g. GraphType at position 3 reads kTitles[3]. Entry 0 is never read because
// Introduction is handled first.
std::string PrintAssistant::pageTitle(PrintPage page) {
    switch (page) {
        case PrintPage::Introduction:
            return message(kMsgIntroductionTitle);
        case PrintPage::Options:
            return message(kMsgOptionsTitle);
        case PrintPage::CheckPreview:
            return message(18716);
        default:
            // "Print Type" (18692) to "Class Grouping" (18711), each after its page's choices.
            static const int kTitles[] = {0,     18692, 18695, 18699, 18703, 18704,
                                          18705, 18708, 18709, 18709, 18711};
            return message(kTitles[index(page)]);
    }
}

// Each page's text is the message one past the previous page's: Tasks, at position 5, reads
// kMsgPrintIntroduction + 5.
std::string PrintAssistant::pageText(PrintPage page) {
    return message(kMsgPrintIntroduction + index(page));
}

// Only question pages have choices; Introduction, Students, Tasks, SortTask, Classes and
// CheckPreview give an empty list. The first choice listed is the default held by the matching
// field.
std::vector<std::string> PrintAssistant::pageChoices(PrintPage page) {
    std::vector<int> numbers;
    switch (page) {
        case PrintPage::PrintType:
            numbers = {18693, 18694};
            break;
        case PrintPage::TableInformation:
            numbers = {18696, 18697, 18698};
            break;
        case PrintPage::GraphType:
            numbers = {18700, 18701, 18702};
            break;
        case PrintPage::StudentSorting:
            numbers = {18706, 18707};
            break;
        case PrintPage::AllClasses:
            numbers = {18710, kMsgNoClassesNext};
            break;
        case PrintPage::ClassGrouping:
            numbers = {18712, 18713};
            break;
        case PrintPage::Options:
            numbers = {18714, 18715};
            break;
        default:
            break;
    }
    std::vector<std::string> texts;
    for (int n : numbers) texts.push_back(message(n));
    return texts;
}

// True on an empty class list, since all_of holds vacuously; following() then sends the Classes
// page on to ClassGrouping.
bool PrintAssistant::everyClassChecked() const {
    return std::all_of(classChosen.begin(), classChosen.end(), [](bool b) { return b; });
}

// Only the four check-list pages can refuse. The sort task must index sortTaskItems(), so the -1
// that next() leaves when the checked tasks changed is refused too. The status is written on
// success as well, which clears an earlier refusal.
bool PrintAssistant::check() {
    const auto none = [](const std::vector<bool>& chosen) {
        return std::none_of(chosen.begin(), chosen.end(), [](bool b) { return b; });
    };
    int refusal = 0;
    switch (page()) {
        case PrintPage::Students:
            if (none(studentChosen)) refusal = kMsgSelectStudent;
            break;
        case PrintPage::Tasks:
            if (none(taskChosen)) refusal = kMsgSelectTask;
            break;
        case PrintPage::SortTask:
            if (sortTask < 0 || sortTask >= static_cast<int>(m_sortTasks.size()))
                refusal = kMsgNoSortTask;
            break;
        case PrintPage::Classes:
            if (none(classChosen)) refusal = kMsgSelectClass;
            break;
        default:
            break;
    }
    m_status = refusal != 0 ? message(refusal) : std::string();
    return refusal == 0;
}

// Route for a numerically sorted results table: Introduction, PrintType, TableInformation, Tasks,
// StudentSorting, SortTask, AllClasses, then ClassGrouping or Classes, then Options and
// CheckPreview. A bar chart goes GraphType, Tasks, CheckPreview; the other graphs pass through
// ClassGrouping before CheckPreview.
PrintPage PrintAssistant::following() const {
    switch (page()) {
        case PrintPage::Introduction:
            return PrintPage::PrintType;
        case PrintPage::PrintType:
            return table ? PrintPage::TableInformation : PrintPage::GraphType;
        case PrintPage::TableInformation:
            return tableKind == PrintTable::StudentSummaries ? PrintPage::Students
                                                             : PrintPage::Tasks;
        case PrintPage::GraphType:
        case PrintPage::Students:
            return PrintPage::Tasks;
        case PrintPage::Tasks:
            if (!table)
                return graphKind == PrintGraph::BarChart ? PrintPage::CheckPreview
                                                         : PrintPage::ClassGrouping;
            switch (tableKind) {
                case PrintTable::Results:
                    return PrintPage::StudentSorting;
                case PrintTable::StudentSummaries:
                    return PrintPage::Options;
                case PrintTable::ClassStatistics:
                    return PrintPage::AllClasses;
            }
            // Reached only for a tableKind outside the three enumerators.
            return PrintPage::Options;
        case PrintPage::StudentSorting:
            return sortNumerically ? PrintPage::SortTask : PrintPage::AllClasses;
        case PrintPage::SortTask:
            return PrintPage::AllClasses;
        case PrintPage::AllClasses:
            return allClasses ? PrintPage::ClassGrouping : PrintPage::Classes;
        case PrintPage::Classes:
            // Grouping is asked only when every class ended up checked; with a partial choice the
            // route skips it.
            if (everyClassChecked()) return PrintPage::ClassGrouping;
            return table ? PrintPage::Options : PrintPage::CheckPreview;
        case PrintPage::ClassGrouping:
            return table ? PrintPage::Options : PrintPage::CheckPreview;
        case PrintPage::Options:
        case PrintPage::CheckPreview:
            return PrintPage::CheckPreview;
    }
    // Fallback for a page value outside the enumerators.
    return PrintPage::CheckPreview;
}

// Pushes rather than replaces the page, so back() returns along the same route. Finish applies the
// choices without pushing, which leaves the history on CheckPreview.
bool PrintAssistant::next() {
    if (!check()) return false;
    if (isLastPage()) {
        apply();
        return true;
    }
    // A bar chart never visits the AllClasses or Classes pages, so apply() is made to tag every
    // class.
    if (page() == PrintPage::GraphType && graphKind == PrintGraph::BarChart) allClasses = true;
    if (page() == PrintPage::Tasks) {
        // The sort task is one of the tasks checked; a choice made before stays when it still is.
        const JItem* before = sortTask >= 0 && sortTask < static_cast<int>(m_sortTasks.size())
                                  ? m_sortTasks[static_cast<std::size_t>(sortTask)]
                                  : nullptr;
        // Example: tasks A, B and C, with A and C checked and C the sort task at index 1.
        // Unchecking A rebuilds the list as [C], and sortTask becomes 0. Unchecking C instead
        // leaves -1, which the SortTask page's check refuses.
        m_sortTasks.clear();
        sortTask = -1;
        for (std::size_t i = 0; i < m_tasks.size() && i < taskChosen.size(); ++i) {
            if (!taskChosen[i]) continue;
            if (m_tasks[i] == before) sortTask = static_cast<int>(m_sortTasks.size());
            m_sortTasks.push_back(m_tasks[i]);
        }
    }
    m_history.push_back(following());
    return true;
}

void PrintAssistant::back() {
    m_status.clear();
    // The Introduction entry is never popped, so page() always has a page; the status is cleared
    // so that an old refusal is not shown on the earlier page.
    if (m_history.size() > 1) m_history.pop_back();
}

// Clears every tag first, so toggleTaskTag on a checked task always sets its tag. Students are
// tagged only for student summaries; classes are tagged for every kind, all of them when
// allClasses is set.
void PrintAssistant::apply() {
    m_store.tagAllStudents(false);
    m_store.tagAllTasks(false);
    m_store.tagAllClasses(false);
    for (std::size_t i = 0; i < m_tasks.size() && i < taskChosen.size(); ++i)
        if (taskChosen[i]) m_store.toggleTaskTag(*m_tasks[i]);
    for (std::size_t i = 0; i < m_classes.size(); ++i)
        if (allClasses || (i < classChosen.size() && classChosen[i]))
            m_classes[i]->setBits(kClassFlags, kClassTagged);
    if (!table) {
        // Any graph kind other than scatter and distribution, i.e. the bar chart, becomes the
        // comparison report.
        m_result = graphKind == PrintGraph::Scatter        ? kReportGraphScatter
                   : graphKind == PrintGraph::Distribution ? kReportGraphDistribution
                                                           : kReportGraphComparison;
        return;
    }
    switch (tableKind) {
        case PrintTable::Results: {
            // Keeps the store's low five mode bits but drops the by-task and unsorted bits, so
            // without a numerical sort task the mode carries neither.
            int32_t mode = m_store.mode() & kSortBits & ~(kModeByTask | kModeUnsorted);
            if (sortNumerically && sortTask >= 0 &&
                sortTask < static_cast<int>(m_sortTasks.size())) {
                // The chosen sort task becomes the store's current task before kModeByTask is
                // added to the mode.
                m_store.setCurrentTask(m_sortTasks[static_cast<std::size_t>(sortTask)]);
                mode |= kModeByTask;
            }
            m_store.setSortMode(mode);
            m_result = kReportMarks;
            break;
        }
        case PrintTable::StudentSummaries:
            for (std::size_t i = 0; i < m_students.size() && i < studentChosen.size(); ++i)
                if (studentChosen[i]) m_students[i]->setBits(kStudentFlags, kStudentTagged);
            m_result = kReportStudentStatistics;
            break;
        case PrintTable::ClassStatistics:
            m_result = kReportStatistics;
            break;
    }
}

// ---- running the result ----

void preparePrintAssistant(JQotBuffer& store, JQotPreview& preview) {
    preview.controls.alternate = false;
    preview.controls.detailed = false;
    preview.readOptions(store);
    JRendererFlags& flags = preview.flags();
    // Read after readOptions, so the kept bits are whatever grid, shade and landscape bits the
    // flags hold at that point; every other bit is cleared and only these three are set back.
    const int32_t kept = flags.get() & (kOptionGrid | kOptionShade | kOptionLandscape);
    flags.clear();
    flags.setBits(kept);
}

namespace {

// The view made every student, sorted by name.
void viewAllByName(JQotBuffer& store) {
    store.showClass(nullptr);
    // The sort direction follows the store's reverse mode.
    if (store.hasMode(kModeReverse))
        store.view().sortDescending(kStudentName);
    else
        store.view().sort(kStudentName);
}

// True for an empty class list. It reads the tags apply() set, so it also holds when the user
// checked every class one by one with allClasses off.
bool everyClassTagged(const JQotBuffer& store) {
    return std::all_of(store.classes().begin(), store.classes().end(),
                       [](const JItem* c) { return c->hasBits(kClassFlags, kClassTagged); });
}

}  // namespace

// Everything runs inside the SavedView's scope, so the view is restored when the block closes,
// after the tags are cleared. made stays true for the table reports. It turns false for a graph
// whose command fails, or for a result such as kReportNone that names no report.
bool runPrintAssistant(JQotBuffer& store, JQotPreview& preview, const PrintAssistant& assistant,
                       int namePercentIndex) {
    JRendererFlags& flags = preview.flags();
    const bool separate = !assistant.classesTogether;
    bool made = true;
    {
        SavedView saved(store);
        switch (assistant.result()) {
            case kReportMarks:
                // With every class chosen, the grouping choice decides between one table and
                // separate ones; a partial class choice always prints separately.
                if (assistant.allClasses || everyClassTagged(store)) {
                    flags.set(separate, kOptionSeparateItems);
                    if (!separate) {
                        // All the chosen classes in one table, in the order the sort mode
                        // gives (by the sort task when numerical).
                        store.showClass(nullptr);
                        store.sortView();
                        flags.setBits(kOptionAllStudentsView);
                    }
                } else {
                    flags.setBits(kOptionSeparateItems);
                }
                flags.set(assistant.gridLines, kOptionGrid);
                flags.set(assistant.shadeLines, kOptionShade);
                makeMarksReport(store, preview, namePercentIndex, true, false, -1);
                break;
            case kReportStatistics:
                // For class statistics, the grouping choice maps onto the detailed option rather
                // than onto separate items.
                flags.set(separate, kOptionDetailed);
                flags.set(assistant.gridLines, kOptionGrid);
                flags.set(assistant.shadeLines, kOptionShade);
                makeStatisticsReport(store, preview, false, true);
                break;
            case kReportStudentStatistics: {
                // The students checked, whichever class they are in, and no other: the student
                // the grid stands on is left out for the while.
                flags.set(assistant.gridLines, kOptionGrid);
                flags.set(assistant.shadeLines, kOptionShade);
                // The current student is saved here and restored once the report is made.
                JItem* current = store.hasCurrentStudent() ? &store.currentStudent() : nullptr;
                viewAllByName(store);
                store.setCurrentStudent(nullptr);
                makeStudentStatisticsReport(store, preview, namePercentIndex, false, true);
                store.setCurrentStudent(current);
                break;
            }
            case kReportGraphComparison:
            case kReportGraphScatter:
            case kReportGraphDistribution:
                viewAllByName(store);
                // The distribution graph takes the grouping choice as separate items; the other
                // two graphs take it as the detailed option.
                if (assistant.result() == kReportGraphDistribution)
                    flags.set(separate, kOptionSeparateItems);
                else
                    flags.set(separate, kOptionDetailed);
                made = preview.runReportCommand(assistant.result(), store);
                if (made) {
                    // The graph's pages are made now, while the tags choose what it shows.
                    preview.makePreview(store);
                    preview.release();
                    flags.setBits(kOptionPreviewMade);
                } else {
                    store.hub().showError(message(kMsgNoGraphs));
                }
                break;
            default:
                made = false;
                break;
        }
        // Runs after every case, including a failed graph, so no tag the assistant set outlives
        // it.
        store.tagAllStudents(false);
        store.tagAllTasks(false);
        store.tagAllClasses(false);
        preview.setLastReportKind(kReportPrintAssistant);
    }
    return made;
}

}  // namespace qo
