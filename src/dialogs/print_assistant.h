#pragma once

// The Print Assistant: a step-by-step choice of what to print (a table of results, student
// summaries or class statistics; or a scatter chart, a distribution histogram or a bar chart
// comparing classes), which students, tasks and classes, how to sort and group them and how the
// table looks. Finish turns the choices into tags and a result; running the result makes the
// report in the preview and clears the tags again. The dialog only shows these pages.

#include <cstdint>
#include <string>
#include <vector>

#include "pages/report_kinds.h"

namespace qo {

class JItem;
class JQotBuffer;
class JQotPreview;

enum class PrintPage {
    Introduction,
    PrintType,
    TableInformation,
    GraphType,
    Students,
    Tasks,
    StudentSorting,
    SortTask,
    AllClasses,
    Classes,
    ClassGrouping,
    Options,
    CheckPreview
};

enum class PrintTable { Results, StudentSummaries, ClassStatistics };
enum class PrintGraph { Scatter, Distribution, BarChart };

class PrintAssistant {
public:
    explicit PrintAssistant(JQotBuffer& store);

    PrintPage page() const { return m_history.back(); }
    bool canGoBack() const { return m_history.size() > 1; }
    bool isLastPage() const { return page() == PrintPage::CheckPreview; }
    // Checks the page and moves on; on a refusal answers false with the message in statusText()
    // and stays. On the last page it is Finish: the choices are applied and true answered.
    bool next();
    // Back to the page the user came from, whatever the route.
    void back();
    const std::string& statusText() const { return m_status; }
    // The kind of report chosen (marks, statistics, student statistics or one of the first
    // three graphs); kReportNone until Finish.
    int result() const { return m_result; }

    // The lists the check-list pages show: every student, task and class in list order; and
    // the tasks checked on the tasks page, for the sort task.
    const std::vector<JItem*>& studentItems() const { return m_students; }
    const std::vector<JItem*>& taskItems() const { return m_tasks; }
    const std::vector<JItem*>& classItems() const { return m_classes; }
    const std::vector<JItem*>& sortTaskItems() const { return m_sortTasks; }

    // The choices, set by the pages; the defaults are the first choice of each page. The chosen
    // vectors run parallel to the item lists.
    bool table = true;
    PrintTable tableKind = PrintTable::Results;
    PrintGraph graphKind = PrintGraph::Scatter;
    std::vector<bool> studentChosen;
    std::vector<bool> taskChosen;
    bool sortNumerically = true;
    int sortTask = -1;  // index into sortTaskItems(), -1 for none
    bool allClasses = true;
    std::vector<bool> classChosen;
    bool classesTogether = true;
    bool gridLines = false;
    bool shadeLines = false;

    // The page's title and its question or label; the choices of a question page.
    static std::string title();  // "Print Assistant"
    static std::string pageTitle(PrintPage page);
    static std::string pageText(PrintPage page);
    static std::vector<std::string> pageChoices(PrintPage page);

private:
    bool check();
    PrintPage following() const;
    void apply();
    bool everyClassChecked() const;

    JQotBuffer& m_store;
    std::vector<JItem*> m_students;
    std::vector<JItem*> m_tasks;
    std::vector<JItem*> m_classes;
    std::vector<JItem*> m_sortTasks;
    std::vector<PrintPage> m_history{PrintPage::Introduction};
    std::string m_status;
    int m_result = kReportNone;
};

// Before the dialog: the alternate and detailed buttons of the preview are released and every
// report option but grid lines, shade lines and landscape is cleared.
void preparePrintAssistant(JQotBuffer& store, JQotPreview& preview);

// After Finish: makes the chosen report in the preview (its pages are made at once, while the
// tags still choose the rows), then clears every tag, marks the preview as made by the
// assistant (its option buttons do not re-run it) and restores the view. The graphs run the
// preview's command for their kind; answers false when there is none.
bool runPrintAssistant(JQotBuffer& store, JQotPreview& preview, const PrintAssistant& assistant,
                       int namePercentIndex);

}  // namespace qo
