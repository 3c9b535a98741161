/*
 * Fills in missing or estimated results from each student's standing on other tasks, and runs a
 * page-by-page assistant that gathers the choices for doing so. The assistant keeps a chosen-flag
 * per student, task, guide task and class. choices() turns those flags into EstimateChoices, and
 * runEstimates turns the choices into tag bits on the students, tasks and classes. estimateTask
 * reads those tags to pick the comparison group, the students to estimate and the guide tasks. It
 * averages each student's z-scores over the guide tasks and places that average on the target
 * task's distribution. The external guide instead places one student's outside result, given with
 * its own mean and S.D., on the task's distribution.
 */
#include "calc/estimates.h"

#include <algorithm>
#include <string>
#include <vector>

#include "calc/statistics.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {

namespace {

// True when the mean or the S.D. is at or below the tolerance, so a task whose results average
// zero is refused as well as one with no spread.
bool lacksSpread(const JMkTaskItem& task) {
    return task.getReal(kTaskMean) <= kResultTolerance || task.getReal(kTaskSD) <= kResultTolerance;
}

// A result the estimate may write over: none, a text that is no number, or an estimate.
bool needsEstimate(const JItem& student, const JItem& task) {
    JResultFlags flags;
    // Only the flags matter here; the decoded value is discarded.
    resultValue(student, task, flags);
    return !flags.isNumber() || flags.isEstimate();
}

// Pulls the value into the range from 0 to the task's maximum; with a maximum of 50, an estimate
// of 57.3 is stored as 50 and -4 as 0.
double clampToTask(double value, JMkTaskItem& task) {
    const double maximum = taskMaximum(task);
    return std::min(std::max(value, 0.0), maximum);
}

void storeEstimate(JQotBuffer& store, JItem& student, JMkTaskItem& task, double value) {
    store.recordStudentEdit(student);
    const JResultFlags flags(JResultFlags::kNumber | JResultFlags::kEstimate);
    // When the store call fails nothing is flagged or posted; otherwise the student and task are
    // marked changed and statistics are marked stale, and a recalculation is requested only if a
    // calculation uses this task.
    if (!storeCalculatedResult(student, task, value, flags)) return;
    student.setBits(kStudentFlags, kStudentResultsChanged);
    task.setBits(kTaskFlags, kTaskResultsChanged);
    store.setModeBits(kModeStatisticsStale);
    if (task.hasBits(kTaskFlags, kTaskUsedByCalculation)) store.setModeBits(kModeRecalcPending);
    store.setModified();
    store.hub().post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
}

// Shows the locked-task message and returns true when the task is locked, so callers stop before
// touching it.
bool refuseLockedTask(JQotBuffer& store, const JMkTaskItem& task) {
    if (!isTaskLocked(task)) return false;
    store.hub().showError(formatMessage(kMsgTaskLocked, {}, {task.name()}));
    return true;
}

// The task statistics as the window shows them: over the shown students, estimates counted.
void restoreStatistics(JQotBuffer& store) {
    // Recomputes every task, not only the ones estimated, with the same first argument true as the
    // window's statistics.
    std::vector<JItem*> tasks(store.tasks().begin(), store.tasks().end());
    store.computeStatistics(true, tasks);
}

}  // namespace

// Estimates the target task for the chosen students and returns how many results were stored; a
// locked task stores none. Relies on the tag bits set by runEstimates: tagged classes give the
// comparison group, tagged students limit who is estimated, and tagged tasks limit the guides.
int estimateTask(JQotBuffer& store, JMkTaskItem& task) {
    if (refuseLockedTask(store, task)) return 0;
    // The statistics passes read every result several times.
    store.decodeResults();
    int stored = 0;
    {
        // The view is replaced by the comparison group below so the statistics are taken over it;
        // everything that depends on that view stays inside this block, and the window's
        // statistics are recomputed after it closes.
        const SavedView saved(store);
        std::vector<JItem*> comparison;
        bool anyClassTagged = false;
        for (JItem* klass : store.classes()) {
            if (!klass->hasBits(kClassFlags, kClassTagged)) continue;
            anyClassTagged = true;
            for (JItem* s : store.studentsInClass(*klass)) comparison.push_back(s);
        }
        // With no class tagged, the current view is the comparison group.
        if (!anyClassTagged) comparison.assign(store.view().begin(), store.view().end());
        JItemList& view = store.view();
        view.clear();
        for (JItem* s : comparison) view.push(s);
        // Statistics over the comparison group only, giving the means and S.D.s used below for the
        // guide tasks and the target.
        store.computeStatistics(false);

        // A tag anywhere means the teacher chose students: a comparison group without any of
        // them is not a licence to estimate everybody in it.
        bool anyStudentTagged = false;
        for (const JItem* s : store.students())
            anyStudentTagged = anyStudentTagged || s->hasBits(kStudentFlags, kStudentTagged);
        std::vector<JItem*> estimated;
        for (JItem* s : comparison) {
            if (anyStudentTagged && !s->hasBits(kStudentFlags, kStudentTagged)) continue;
            // Each estimated student's z-score sum and guide count start at zero; students outside
            // the tag selection keep whatever those fields held and are skipped below.
            s->setReal(kStudentReservedA, 0.0);
            s->setInt(kStudentIntA, 0);
            estimated.push_back(s);
        }

        bool anyTaskTagged = false;
        for (const JItem* g : store.tasks())
            anyTaskTagged = anyTaskTagged || g->hasBits(kTaskFlags, kTaskTagged);
        for (JItem* g : store.tasks()) {
            // The target itself and calculated tasks never guide; tasks without spread are skipped
            // because a z-score would divide by their S.D.
            if (g == &task || g->hasBits(kTaskFlags, kTaskHasCalculation)) continue;
            if (anyTaskTagged && !g->hasBits(kTaskFlags, kTaskTagged)) continue;
            const double mean = g->getReal(kTaskMean);
            const double sd = g->getReal(kTaskSD);
            if (sd <= kResultTolerance) continue;
            for (JItem* s : estimated) {
                JResultFlags flags;
                const double value = resultValue(*s, *g, flags);
                // Missing, non-numeric and estimated results give no z-score, so an estimate never
                // feeds another estimate.
                if (!flags.isNumber() || flags.isEstimate()) continue;
                // With a guide mean of 60 and S.D. of 10, a result of 75 adds 1.5 to the student's
                // sum and 1 to the count.
                s->setReal(kStudentReservedA, s->getReal(kStudentReservedA) + (value - mean) / sd);
                s->setInt(kStudentIntA, s->getInt(kStudentIntA) + 1);
            }
        }

        if (lacksSpread(task)) {
            store.hub().showError(formatMessage(kMsgNotEnoughResults, {}, {task.name()}));
        } else {
            const double mean = task.getReal(kTaskMean);
            const double sd = task.getReal(kTaskSD);
            for (JItem* s : estimated) {
                const int n = s->getInt(kStudentIntA);
                // Students with no usable guide result are left alone, as are students who already
                // hold a real number on the target.
                if (n <= 0 || !needsEstimate(*s, task)) continue;
                // The mean z-score is placed on the target's distribution: a sum of 1.5 over 3
                // guides is 0.5, and with a target mean of 60 and S.D. of 12 the estimate is 66
                // before clamping.
                const double value = mean + s->getReal(kStudentReservedA) * sd / n;
                storeEstimate(store, *s, task, clampToTask(value, task));
                ++stored;
            }
        }
    }
    // Runs after the block, so the statistics return to the shown students with estimates counted.
    restoreStatistics(store);
    return stored;
}

// Places one outside result r, with the outside mean m and S.D. d, on the task's own distribution.
// An S.D. at or below tolerance, or a result that is already a real number, returns false before
// the lock is checked, so neither case shows the locked-task message.
bool estimateFromExternal(JQotBuffer& store, JItem& student, JMkTaskItem& task, double r, double m,
                          double d) {
    if (d <= kResultTolerance || !needsEstimate(student, task)) return false;
    if (refuseLockedTask(store, task)) return false;
    // Only the task's own distribution is needed.
    const std::vector<JItem*> only = {&task};
    store.computeStatistics(false, only);
    bool stored = false;
    // Without spread on the task there is no distribution to place the result on.
    if (lacksSpread(task)) {
        store.hub().showError(formatMessage(kMsgNotEnoughResults, {}, {task.name()}));
    } else {
        // With m at 50, d at 10 and r at 65 the outside z-score is 1.5; a task mean of 60 and S.D.
        // of 12 give 78.
        const double value = task.getReal(kTaskMean) + task.getReal(kTaskSD) * (r - m) / d;
        storeEstimate(store, student, task, clampToTask(value, task));
        stored = true;
    }
    // The task's statistics are taken again with the first argument true, as the window shows
    // them, whether or not an estimate was stored.
    store.computeStatistics(true, only);
    return stored;
}

// Turns the choices into tag bits, runs every chosen task inside one undo group and clears the
// tags again; returns the number of results stored. Tags from earlier work are cleared first, so
// only these choices steer estimateTask.
int runEstimates(JQotBuffer& store, const EstimateChoices& c) {
    const auto untagAll = [&store] {
        for (JItem* s : store.students()) s->clearBits(kStudentFlags, kStudentTagged);
        for (JItem* t : store.tasks()) t->clearBits(kTaskFlags, kTaskTagged);
        for (JItem* k : store.classes()) k->clearBits(kClassFlags, kClassTagged);
    };
    untagAll();
    // Chosen students are tagged; choosing all students while the whole list is shown tags none,
    // which estimateTask takes as everybody in the comparison group.
    if (!c.allStudents) {
        for (JItem* s : c.students) s->setBits(kStudentFlags, kStudentTagged);
    } else if (!store.viewsAllStudents()) {
        // "All students in <class>": compared with other classes, still only this class's.
        for (JItem* s : store.view()) s->setBits(kStudentFlags, kStudentTagged);
    }
    // Tagged tasks restrict the guides; with all tasks as guide none are tagged, and every
    // uncalculated task with spread is used.
    if (c.guide == GuideChoice::ChosenTasks)
        for (JItem* t : c.guideTasks) t->setBits(kTaskFlags, kTaskTagged);
    const bool external = c.guide == GuideChoice::External;
    // The external guide uses no comparison group, so no class is tagged.
    if (!external) {
        if (!c.allClasses) {
            for (JItem* k : c.classes) k->setBits(kClassFlags, kClassTagged);
        } else if (!store.viewsAllStudents()) {
            // The choice read "use <class>": the current class is the comparison group.
            store.currentClass().setBits(kClassFlags, kClassTagged);
        } else {
            for (JItem* k : store.classes()) k->setBits(kClassFlags, kClassTagged);
        }
    }

    int stored = 0;
    // Decoded here as well for the external path, which does not decode results itself.
    store.decodeResults();
    {
        const UndoGroup group(store.undoList());
        for (JMkTaskItem* task : c.tasks) {
            if (!external) {
                stored += estimateTask(store, *task);
            } else if (!c.students.empty()) {
                if (estimateFromExternal(store, *c.students.front(), *task, c.result, c.mean, c.sd))
                    ++stored;
            }
        }
    }
    // Tags are cleared even when nothing was stored, and the view is refreshed once for the whole
    // run.
    untagAll();
    store.setModified();
    store.hub().post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
    return stored;
}

// ---- the assistant ----

bool parseExternalFigure(const std::string& text, double low, double high, double& value) {
    // Accepts trimmed text that reads as a number within low to high inclusive; value is written
    // whenever the text is a number, even when the range check then fails.
    const std::string t = trim(text);
    if (!isResultNumber(t)) return false;
    value = realValue(t);
    return value >= low && value <= high;
}

// Snapshots the students, tasks and classes so each chosen-flag vector lines up with one list by
// index; guideChosen and taskChosen both index the same task list.
EstimateAssistant::EstimateAssistant(JQotBuffer& store)
    : m_store(store),
      m_students(store.students().begin(), store.students().end()),
      m_tasks(store.tasks().begin(), store.tasks().end()),
      m_classes(store.classes().begin(), store.classes().end()) {
    studentChosen.assign(m_students.size(), false);
    taskChosen.assign(m_tasks.size(), false);
    guideChosen.assign(m_tasks.size(), false);
    classChosen.assign(m_classes.size(), false);
    // The current student and task are the likely ones.
    for (std::size_t i = 0; i < m_students.size(); ++i)
        if (m_store.hasCurrentStudent() && m_students[i] == &m_store.currentStudent())
            studentChosen[i] = true;
    // Only the current task is preselected; no guide task or class starts chosen.
    for (std::size_t i = 0; i < m_tasks.size(); ++i)
        if (m_store.hasCurrentTask() && m_tasks[i] == &m_store.currentTask()) taskChosen[i] = true;
}

// Gives the page after the current one from the answers so far; Details is the last page and leads
// to itself.
EstimatePage EstimateAssistant::following() const {
    switch (page()) {
        case EstimatePage::Introduction:
            return EstimatePage::AllStudents;
        case EstimatePage::AllStudents:
            // Answering yes to all students skips the student list.
            return allStudents ? EstimatePage::Tasks : EstimatePage::Students;
        case EstimatePage::Students:
            return EstimatePage::Tasks;
        case EstimatePage::Tasks:
            return EstimatePage::Guide;
        case EstimatePage::Guide:
            if (guide == GuideChoice::External) return EstimatePage::External;
            // All tasks as guide goes straight to the comparison question; the external guide
            // never reaches the class pages.
            return guide == GuideChoice::ChosenTasks ? EstimatePage::GuideTasks
                                                     : EstimatePage::Comparison;
        case EstimatePage::GuideTasks:
            return EstimatePage::Comparison;
        case EstimatePage::Comparison:
            return allClasses ? EstimatePage::Details : EstimatePage::Classes;
        case EstimatePage::Classes:
        case EstimatePage::External:
        case EstimatePage::Details:
            return EstimatePage::Details;
    }
    return EstimatePage::Details;
}

// Validates the current page, stores the first refusal's message as the status or clears it, and
// returns whether the page may be left.
bool EstimateAssistant::check() {
    const auto none = [](const std::vector<bool>& flags) {
        return std::find(flags.begin(), flags.end(), true) == flags.end();
    };
    int refusal = 0;
    double value = 0;
    switch (page()) {
        case EstimatePage::Students:
            if (none(studentChosen)) refusal = kMsgSelectStudent;
            break;
        case EstimatePage::Tasks:
            if (none(taskChosen)) refusal = kMsgSelectTask;
            break;
        case EstimatePage::Guide:
            // The external guide needs exactly one chosen student, and all students counts as more
            // than one.
            if (guide == GuideChoice::External &&
                (allStudents || std::count(studentChosen.begin(), studentChosen.end(), true) != 1))
                refusal = kMsgExternalNeedsOneStudent;
            break;
        case EstimatePage::GuideTasks:
            if (none(guideChosen)) refusal = kMsgSelectTask;
            break;
        case EstimatePage::Classes:
            if (none(classChosen)) refusal = kMsgSelectClass;
            break;
        case EstimatePage::External:
            // Ranges are checked in order: mean 1 to 100, S.D. 0.0001 to 100 so it is never zero,
            // and result 0 to 100; only the first failure is reported.
            if (!parseExternalFigure(meanText, 1, 100, value))
                refusal = kMsgBadMean;
            else if (!parseExternalFigure(sdText, 0.0001, 100, value))
                refusal = kMsgBadSD;
            else if (!parseExternalFigure(resultText, 0, 100, value))
                refusal = kMsgBadResult;
            break;
        default:
            break;
    }
    m_status = refusal != 0 ? message(refusal) : std::string();
    return refusal == 0;
}

bool EstimateAssistant::next() {
    // The following page is pushed onto the history, so back() returns to whichever page led here.
    if (isLastPage() || !check()) return false;
    m_history.push_back(following());
    return true;
}

void EstimateAssistant::back() {
    // The status is cleared even on the first page, where there is nothing to pop.
    if (canGoBack()) m_history.pop_back();
    m_status.clear();
}

std::vector<JItem*> EstimateAssistant::chosen(const std::vector<JItem*>& items,
                                              const std::vector<bool>& flags) const {
    std::vector<JItem*> result;
    // Stops at the shorter of the two vectors.
    for (std::size_t i = 0; i < items.size() && i < flags.size(); ++i)
        if (flags[i]) result.push_back(items[i]);
    return result;
}

EstimateChoices EstimateAssistant::choices() const {
    EstimateChoices c;
    c.allStudents = allStudents;
    // Students are passed only when they were picked one by one, or for the external guide.
    if (!allStudents || guide == GuideChoice::External)
        c.students = chosen(m_students, studentChosen);
    for (JItem* t : chosen(m_tasks, taskChosen)) c.tasks.push_back(static_cast<JMkTaskItem*>(t));
    c.guide = guide;
    if (guide == GuideChoice::ChosenTasks) c.guideTasks = chosen(m_tasks, guideChosen);
    c.allClasses = allClasses;
    if (!allClasses) c.classes = chosen(m_classes, classChosen);
    // Parsed again here without checking the result; check() on the External page has already
    // refused figures that fail.
    if (guide == GuideChoice::External) {
        parseExternalFigure(meanText, 1, 100, c.mean);
        parseExternalFigure(sdText, 0.0001, 100, c.sd);
        parseExternalFigure(resultText, 0, 100, c.result);
    }
    return c;
}

int EstimateAssistant::finish() {
    // Runs on a fresh set of choices; within the assistant, only this call changes the store.
    return runEstimates(m_store, choices());
}

// Builds the summary shown on the Details page, one string per line, with empty strings between
// sections.
std::vector<std::string> EstimateAssistant::details() const {
    std::vector<std::string> lines;
    const auto names = [&lines](const std::vector<JItem*>& items) {
        for (const JItem* item : items) lines.push_back("  " + item->name());
    };
    if (allStudents) {
        lines.push_back(message(kMsgDoAllStudents));
    } else {
        lines.push_back(message(kMsgDoTheseStudents));
        names(chosen(m_students, studentChosen));
    }
    lines.emplace_back();
    lines.push_back(message(kMsgCheckTheseTasks));
    names(chosen(m_tasks, taskChosen));
    lines.emplace_back();
    switch (guide) {
        case GuideChoice::AllTasks:
            lines.push_back(message(kMsgUseAllTasks1));
            lines.push_back(message(kMsgUseAllTasks2));
            break;
        case GuideChoice::ChosenTasks:
            lines.push_back(message(kMsgUseTheseTasks1));
            lines.push_back(message(kMsgUseTheseTasks2));
            names(chosen(m_tasks, guideChosen));
            break;
        case GuideChoice::External:
            lines.push_back(message(kMsgUseExternal1));
            lines.push_back(message(kMsgUseExternal2));
            lines.push_back(formatMessage(kMsgExternalMean, {}, {trim(meanText)}));
            lines.push_back(formatMessage(kMsgExternalSD, {}, {trim(sdText)}));
            lines.push_back(formatMessage(kMsgExternalResult, {}, {trim(resultText)}));
            break;
    }
    if (guide != GuideChoice::External) {
        lines.emplace_back();
        // When one class is shown and all classes were chosen, runEstimates tags only that class,
        // so the summary names it alone.
        if (allClasses && !m_store.viewsAllStudents()) {
            lines.push_back(formatMessage(kMsgUseClass, {}, {m_store.currentClass().name()}));
        } else {
            // With no class shown, "all classes" are named one by one.
            lines.push_back(message(kMsgUseTheseClasses));
            names(allClasses ? m_classes : chosen(m_classes, classChosen));
        }
    }
    lines.emplace_back();
    lines.push_back(message(kMsgEndOfDetails));
    return lines;
}

std::string EstimateAssistant::title() {
    return message(kMsgEstimateAssistantTitle);
}
std::string EstimateAssistant::introduction() {
    return message(kMsgEstimateIntroduction);
}
std::string EstimateAssistant::allStudentsQuestion() const {
    // The question names the shown class when the list is limited to one, matching the students
    // runEstimates then tags.
    if (m_store.viewsAllStudents()) return message(kMsgAllStudentsQuestion);
    return formatMessage(kMsgAllStudentsInClassQuestion, {}, {m_store.currentClass().name()});
}
std::string EstimateAssistant::allStudentsYes() {
    return message(kMsgAllStudentsYes);
}
std::string EstimateAssistant::allStudentsNo() {
    return message(kMsgAllStudentsNo);
}
std::string EstimateAssistant::studentsLabel() {
    return message(kMsgEstimateStudentsLabel);
}
std::string EstimateAssistant::tasksLabel() {
    return message(kMsgEstimateTasksLabel);
}
std::string EstimateAssistant::guideQuestion() {
    return message(kMsgGuideQuestion);
}
std::string EstimateAssistant::guideAllText() {
    return message(kMsgGuideAll);
}
std::string EstimateAssistant::guideChosenText() {
    return message(kMsgGuideChosen);
}
std::string EstimateAssistant::guideExternalText() {
    return message(kMsgGuideExternal);
}
std::string EstimateAssistant::guideTasksLabel() {
    return message(kMsgGuideTasksLabel);
}
std::string EstimateAssistant::comparisonQuestion() const {
    // Names the shown class when the list is limited to one, since choosing yes then makes that
    // class alone the comparison group.
    if (m_store.viewsAllStudents()) return message(kMsgComparisonQuestion);
    return formatMessage(kMsgComparisonClassQuestion, {}, {m_store.currentClass().name()});
}
std::string EstimateAssistant::comparisonYes() const {
    if (m_store.viewsAllStudents()) return message(kMsgComparisonAll);
    return formatMessage(kMsgComparisonThisClass, {}, {m_store.currentClass().name()});
}
std::string EstimateAssistant::comparisonNo() {
    return message(kMsgNoClassesNext);
}
std::string EstimateAssistant::classesLabel() {
    return message(kMsgClassesLabel);
}
std::string EstimateAssistant::externalLabel() {
    return message(kMsgExternalLabel);
}
std::string EstimateAssistant::meanLabel() {
    return message(kMsgMeanLabel);
}
std::string EstimateAssistant::sdLabel() {
    return message(kMsgSDLabel);
}
std::string EstimateAssistant::resultLabel() {
    return message(kMsgResultLabel);
}
std::string EstimateAssistant::detailsLabel() {
    return message(kMsgDetailsLabel);
}

}  // namespace qo
