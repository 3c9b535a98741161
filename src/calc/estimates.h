#pragma once

// Estimates of missing results. A student's usual standing (the mean of the z-scores of the
// student's raw results on the guide tasks) is placed on the distribution of the task missing
// the result; or a result on another scale is placed there. Estimates are stored with the "e"
// marker and one more decimal than the task shows; the statistics they are made from leave
// estimates out. The Estimate Assistant collects the choices and runs the estimates on Finish.

#include <string>
#include <vector>

namespace qo {

class JItem;
class JMkTaskItem;
class JQotBuffer;

// The tags are the parameters: tagged classes choose the comparison students (none tagged: the
// shown students), tagged students are the ones to estimate (none tagged: every comparison
// student), tagged tasks are the guides (none tagged: every task); calculated tasks and the
// task itself never guide. Typed results are kept; earlier estimates are made again. Every
// changed student is recorded for undo into the open group. A task without spread over the
// comparison students is reported and left as it was. Answers the number of estimates stored.
int estimateTask(JQotBuffer& store, JMkTaskItem& task);

// Places an external result r (from a scale with mean m and S.D. d) on the task's distribution
// over the shown students, for a student without a typed result on the task. Answers whether an
// estimate was stored.
bool estimateFromExternal(JQotBuffer& store, JItem& student, JMkTaskItem& task, double r, double m,
                          double d);

enum class GuideChoice { AllTasks, ChosenTasks, External };

// What a Finish of the assistant runs with.
struct EstimateChoices {
    bool allStudents = true;
    std::vector<JItem*> students;     // when not allStudents, in student-list order
    std::vector<JMkTaskItem*> tasks;  // the tasks that require estimates
    GuideChoice guide = GuideChoice::AllTasks;
    std::vector<JItem*> guideTasks;  // with ChosenTasks
    bool allClasses = true;          // with a current class: that class
    std::vector<JItem*> classes;     // when not allClasses
    double mean = 0;                 // with External: the other source's mean, S.D., result
    double sd = 0;
    double result = 0;
};

// Sets the tags from the choices, runs the estimates of every chosen task in one undo group,
// clears every tag again, marks the markbook modified and requests a refresh. Answers the
// number of estimates stored.
int runEstimates(JQotBuffer& store, const EstimateChoices& choices);

// ---- the assistant's pages ----

enum class EstimatePage {
    Introduction,
    AllStudents,
    Students,
    Tasks,
    Guide,
    GuideTasks,
    Comparison,
    Classes,
    External,
    Details
};

// The page sequence with its checks; the dialog shows the pages and hands the choices over.
class EstimateAssistant {
public:
    explicit EstimateAssistant(JQotBuffer& store);

    EstimatePage page() const { return m_history.back(); }
    bool canGoBack() const { return m_history.size() > 1; }
    bool isLastPage() const { return page() == EstimatePage::Details; }
    // Checks the page; on a refusal answers false with the message in statusText() and stays.
    bool next();
    void back();
    // The message of the last refused Next (empty after a Next that moved on).
    const std::string& statusText() const { return m_status; }

    // The lists the check-list pages show: every student, task and class in list order.
    const std::vector<JItem*>& studentItems() const { return m_students; }
    const std::vector<JItem*>& taskItems() const { return m_tasks; }
    const std::vector<JItem*>& classItems() const { return m_classes; }

    // The choices, set by the pages. The chosen vectors run parallel to the item lists.
    bool allStudents = true;
    std::vector<bool> studentChosen;
    std::vector<bool> taskChosen;
    GuideChoice guide = GuideChoice::AllTasks;
    std::vector<bool> guideChosen;
    bool allClasses = true;
    std::vector<bool> classChosen;
    std::string meanText;
    std::string sdText;
    std::string resultText;

    // The texts of the pages.
    static std::string title();  // "Estimate Assistant"
    static std::string introduction();
    std::string allStudentsQuestion() const;  // names the current class when there is one
    static std::string allStudentsYes();
    static std::string allStudentsNo();
    static std::string studentsLabel();
    static std::string tasksLabel();
    static std::string guideQuestion();
    static std::string guideAllText();
    static std::string guideChosenText();
    static std::string guideExternalText();
    static std::string guideTasksLabel();
    std::string comparisonQuestion() const;
    std::string comparisonYes() const;  // names the current class when there is one
    static std::string comparisonNo();
    static std::string classesLabel();
    static std::string externalLabel();
    static std::string meanLabel();
    static std::string sdLabel();
    static std::string resultLabel();
    static std::string detailsLabel();
    // The summary of the Check details page, line by line.
    std::vector<std::string> details() const;

    EstimateChoices choices() const;
    // Runs the estimates of the choices; answers the number stored.
    int finish();

private:
    bool check();
    EstimatePage following() const;
    std::vector<JItem*> chosen(const std::vector<JItem*>& items,
                               const std::vector<bool>& flags) const;

    JQotBuffer& m_store;
    std::vector<JItem*> m_students;
    std::vector<JItem*> m_tasks;
    std::vector<JItem*> m_classes;
    std::vector<EstimatePage> m_history{EstimatePage::Introduction};
    std::string m_status;
};

// Reads an external figure the assistant accepts: a number within [low, high]; false otherwise.
bool parseExternalFigure(const std::string& text, double low, double high, double& value);

}  // namespace qo
