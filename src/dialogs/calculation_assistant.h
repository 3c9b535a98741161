#pragma once

// The Calculation Assistant TdialQOTCalculationHelper: a page-by-page way to the common
// calculation kinds, which can also create the task that receives the results. This object
// holds the pages' entries, makes each page's checks, knows where Next and Back lead and what
// Finish stores; a front end shows the pages and carries the user's entries in. The definition
// itself is put together by the Edit Calculation dialog's assembly, so both ways of defining a
// calculation store the same token text for the same choices.

#include <string>
#include <vector>

namespace qo {

class JItem;
class JMkTaskItem;
class JQotBuffer;
class QuestionPort;

enum class HelperPage {
    Introduction,  // 0
    Tasks,         // 1
    StoreResults,  // 2
    NewTask,       // 3
    ExistingTask,  // 4
    SingleType,    // 5: the kinds for one task
    MultiType,     // 6: the kinds for several tasks
    GradeType,     // 7
    GradeCount,    // 8
    GradeDetails,  // 9
    Weights,       // 10
    Standardise,   // 11
    AllClasses,    // 12
    Classes,       // 13
    Details,       // 14
};
inline constexpr int kHelperPageCount = 15;

// The choices of the two type pages, in their order on the page.
enum class SingleKind { Rank, Grades, Standardise, LinearScale };
enum class MultiKind { Combine, Average, WeightLinear, WeightScaled, GradeAverage };
enum class GradeKind { Percent, Cutoff, Number };

class TdialQOTCalculationHelper {
public:
    // The entries start as the markbook suggests: every task and class listed, the grade names
    // of the Grades item, the Standardise item's mean and S.D., a new task's maximum of 100.
    // The question before overwriting an existing task goes through the port.
    TdialQOTCalculationHelper(JQotBuffer& store, QuestionPort& questions);

    HelperPage page() const { return m_page; }
    bool canGoBack() const { return m_page != HelperPage::Introduction; }
    bool isLastPage() const { return m_page == HelperPage::Details; }
    // Checks the page and moves on; a refusal answers false with its message in statusText()
    // (and, for a grid, the cell to make current) and keeps the page. Not for the last page.
    bool next();
    void back();
    // The status line: the last refusal, cleared by every Back and Next.
    const std::string& statusText() const { return m_status; }
    int errorRow() const { return m_errorRow; }  // the grid row of the refusal (from 1), or -1
    int errorColumn() const { return m_errorColumn; }

    // ---- the entries ----
    // Page 1: every task, in task order, with its check. A change of a check empties the
    // existing-task list, which is filled again from the checks when page 4 is reached.
    const std::vector<JItem*>& tasks() const { return m_tasks; }
    bool taskChosen(int index) const { return m_taskChosen.at(static_cast<std::size_t>(index)); }
    void setTaskChosen(int index, bool chosen);
    int chosenTaskCount() const;
    // Page 2.
    bool newColumn = true;
    // Page 3.
    std::string newName;
    std::string newMaximum = "100";
    // Page 4: the tasks not chosen on page 1, and the one selected (-1: none).
    const std::vector<JItem*>& existingTasks() const { return m_existing; }
    int existingChosen = -1;
    // Pages 5, 6 and 7.
    SingleKind singleKind = SingleKind::Rank;
    MultiKind multiKind = MultiKind::Combine;
    GradeKind gradeKind = GradeKind::Percent;
    // Page 8.
    std::string gradeCount;
    // Page 9: rows 1 .. count of the grade grid, (grade, value); row 0 holds the headings.
    static constexpr int kMaxGrades = 30;
    std::string gradeCells[kMaxGrades + 1][2];
    int gradeRows() const { return m_gradeRows; }  // the grid's rows, headings included
    // Page 10: one row per chosen task (the task's name and its weight text).
    struct WeightRow {
        JItem* task = nullptr;
        std::string weight;
    };
    std::vector<WeightRow> weights;
    // Page 11.
    std::string meanText;
    std::string sdText;
    // Pages 12 and 13.
    bool allClasses = true;
    const std::vector<JItem*>& classes() const { return m_classes; }
    std::vector<bool> classChosen;

    // Whether the chosen weighting uses a target mean and S.D. (decided on page 6).
    bool needsTarget() const { return m_needsTarget; }
    // The calculation kind the choices make (-1 before a type page was passed).
    int kind() const;
    // The summary of the last page, line by line.
    std::vector<std::string> summary() const;

    // Finish: stores the definition in the result task (creating it first when a new column
    // was chosen) as one undo group, makes it current and refreshes. The page checks stand in
    // for the builders' own validation. False, with the reason on the status, when no task
    // could be created.
    bool finish();
    // The task the definition went to (null before Finish).
    JMkTaskItem* resultTask() const { return m_result; }

private:
    bool refuse(int message, int row = -1, int column = -1);
    bool refuse(const std::string& text, int row, int column);
    bool checkNewTask();
    bool checkExistingTask();
    bool checkGradeCount();
    bool checkGradeDetails();
    bool checkWeights();
    bool checkTarget();
    HelperPage afterResultTask() const;
    void fillExisting();
    void fillWeights();
    void setGradeDefaults();
    std::vector<JItem*> chosenTasks() const;
    std::vector<JItem*> chosenClasses() const;
    bool isWeighting() const;
    bool isGrading() const;

    JQotBuffer& m_store;
    QuestionPort& m_questions;
    HelperPage m_page = HelperPage::Introduction;
    std::string m_status;
    int m_errorRow = -1;
    int m_errorColumn = -1;
    std::vector<JItem*> m_tasks;
    std::vector<bool> m_taskChosen;
    std::vector<JItem*> m_existing;
    std::vector<JItem*> m_classes;
    int m_gradeRows = 1;
    bool m_gradeDefaultsDue = false;
    bool m_needsTarget = false;
    double m_maximum = 100;
    // The target of a weighting that did not pass page 11 is the markbook's Standardise default,
    // so that a later change of the weighting method does not meet a mean and S.D. of 0.
    double m_mean = 0;
    double m_sd = 0;
    JMkTaskItem* m_result = nullptr;
};

}  // namespace qo
