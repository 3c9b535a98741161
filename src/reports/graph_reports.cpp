/*
 * Builds the graph reports as paragraph records: the class comparison, the distribution histogram,
 * the scatter chart and two forms of student progress chart. Each writeBody picks its tasks
 * through chosenTasks and calls startGraph before every graph. It checks the task's maximum with
 * usableMaximum, opens a record with formatMessage and extends it field by field with appendText
 * and appendInt, then adds the record and its colour keys to the buffer. The comparison and
 * scatter makers switch the store's view class by class under a SavedView. Task statistics live on
 * the task items, so they are recomputed whenever the view they describe changes. makeGraphReport
 * recalculates first, chooses the maker for the report kind, and finish collects the maker's
 * buffer into a ParagraphReport, warning when paragraphs were dropped.
 */
#include "reports/graph_reports.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "calc/recalculation.h"
#include "calc/statistics.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/calculation_text.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "reports/marks_report.h"

namespace qo {
namespace {

// Sideways bar charts: the y labels sit half a division lower and the plot moves right by its
// own left offset, so long task names have room.
constexpr int32_t kProgressFlags = 0x60;

// Each field is a formatted text-field message appended to the record, so the order of calls is
// the order in which the renderer reads the fields.
void appendText(std::string& record, std::string_view text) {
    record += formatMessage(kMsgTextField, {}, {std::string(text)});
}

// The integer counterpart of appendText; counts, colour totals, x positions and percentages go
// through here.
void appendInt(std::string& record, int32_t value) {
    record += formatMessage(kMsgIntField, {value});
}

// Halves to even, held to what a record field takes.
int32_t roundedInt(double v) {
    // NaN and infinities become 0 because they have no integer to cast to; the clamp keeps the
    // cast in range, so 3e10 becomes 2147483647.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -2147483647.0, 2147483647.0)));
}

// value x 100 / the task's maximum; 0 when the maximum cannot be divided by.
int32_t percentOf(double value, JMkTaskItem& task) {
    // taskMaximum is called before the flag is tested, the same order usableMaximum uses. For
    // example, 18 out of a maximum of 24 gives 18 × 100 / 24 = 75.
    const double maximum = taskMaximum(task);
    // Both guards must pass: with the flag clear, or a maximum of 0 or within kResultTolerance,
    // the answer is 0 instead of a division.
    if (!task.hasBits(kTaskFlags, kTaskMaximumPositive) || maximum <= kResultTolerance) return 0;
    return roundedInt(value * 100.0 / maximum);
}

// The text of the value axis; callers fall back to "100" when usableMaximum said no.
std::string maximumText(JMkTaskItem& task) {
    return graphNumber(taskMaximum(task));
}

// The five grading calculation kinds: the same list as taskHasNoAverage without the rank.
bool isGrading(int kind) {
    return kind == kCalcGradeNumber || kind == kCalcGradePercent || kind == kCalcGradeCutoff ||
           kind == kCalcGradeAverage || kind == kCalcGradeWeight;
}

// Converts the task pointers to base item pointers, the element type computeStatistics takes.
std::vector<JItem*> asItems(const std::vector<JMkTaskItem*>& tasks) {
    return {tasks.begin(), tasks.end()};
}

}  // namespace

// ---- shared ----

std::vector<JMkTaskItem*> JQOTGraphMaker::chosenTasks() const {
    // Tasks are collected in the store's task order, so the graphs come out in that order.
    std::vector<JMkTaskItem*> out;
    for (JItem* task : m_store.tasks()) {
        if (task->hasBits(kTaskFlags, kTaskTagged)) out.push_back(static_cast<JMkTaskItem*>(task));
    }
    // Falls back to the current task only when nothing is tagged. With neither, the list is empty
    // and each writeBody prints its "no task" sentence.
    if (out.empty() && m_store.hasCurrentTask()) out.push_back(&m_store.currentTask());
    return out;
}

// Reads a single bit of the appearance preference; every maker chooses between its colour set and
// its grey set by this result.
bool JQOTGraphMaker::colours() const {
    return (m_store.preferenceInt(kPrefAppearance, kPrefFlags) & kAppearColoursOnGraphs) != 0;
}

// The first call only records that a graph has begun. Later calls end the page and repeat the
// heading, so every graph after the first starts on a page of its own. The flag belongs to the
// maker instance, so a fresh maker starts over.
void JQOTGraphMaker::startGraph(JParagraphBuffer& buffer) {
    if (m_started) {
        buffer.addEndOfPage();
        writeHeading(buffer);
    }
    m_started = true;
}

bool JQOTGraphMaker::usableMaximum(JMkTaskItem& task, JParagraphBuffer& buffer) const {
    // Called only for its effect on the task before the flag is read; the returned value is not
    // needed here.
    taskMaximum(task);
    if (task.hasBits(kTaskFlags, kTaskMaximumPositive)) return true;
    // The graph is still drawn afterwards, with "100" as its axis maximum and no values.
    buffer.addText(formatMessage(kMsgNoMaximum, {}, {task.name()}));
    return false;
}

void JQOTGraphMaker::addKey(JParagraphBuffer& buffer, const std::string& label,
                            const std::string& colour) {
    // A key paragraph pairs a label with a colour name; its integer argument is always 0 here.
    buffer.addParagraph(formatMessage(kMsgKeyControl, {0}, {graphText(label), colour}));
}

// ---- class comparison ----

void JMkClassComparisonGraph::writeBody(JParagraphBuffer& buffer) {
    // One colour for each of the lowest, mean, median and highest bars, in the same order as the
    // values appended below and the keys added at the end.
    static const char* const kOn[] = {"GraphRed", "GraphBlue", "GraphGreen", "GraphYellow"};
    static const char* const kOff[] = {"Black", "DkGray", "Silver", "White"};
    const char* const* set = colours() ? kOn : kOff;
    // The number of classes sets how many groups of bars the graph has.
    const int32_t classCount = m_store.classes().count();
    const std::vector<JMkTaskItem*> tasks = chosenTasks();
    if (tasks.empty()) buffer.addText(message(kMsgNoTaskToDraw));
    for (JMkTaskItem* task : tasks) {
        startGraph(buffer);
        if (taskHasNoAverage(*task)) {
            // Ranks and grades have no lowest, mean, median or highest to draw: an empty graph
            // would look like a class without results.
            const std::string why = formatMessage(kMsgNoComparison, {}, {task->name()});
            buffer.addText(why);
            m_store.hub().showError(' ' + why);
            continue;
        }
        // With no classes the graph header still goes out, with zero groups and no colours.
        if (classCount == 0) buffer.addText(message(kMsgNoClasses));
        const bool usable = usableMaximum(*task, buffer);
        // The header takes the graph flags with narrow x labels, the class count as both counts,
        // and the task name and axis maximum as texts.
        std::string record = formatMessage(
            kMsgComparison, {graphFlags() | kGraphNarrowXLabels, classCount, classCount, 10},
            {graphText(task->name()), usable ? maximumText(*task) : "100"});
        // A single colour field comes before the class names. Then, when there are classes, the
        // colour count and that many colours follow: with 3 classes, 12 colours cycling red, blue,
        // green, yellow, so each class's four bars match the four keys.
        appendText(record, set[0]);
        for (const JItem* klass : m_store.classes()) appendText(record, graphText(klass->name()));
        if (classCount > 0) {
            appendInt(record, 4 * classCount);
            for (int32_t i = 0; i < 4 * classCount; ++i) appendText(record, set[i % 4]);
        }
        std::vector<std::string> empty;
        // Values are appended only for a usable maximum, so an unusable task's graph carries
        // labels and colours but no bars.
        if (usable) {
            const std::vector<JItem*> only = {task};
            {
                // The view is restored when this block closes, before the statistics are
                // recomputed below.
                const SavedView saved(m_store);
                for (const JItem* klass : m_store.classes()) {
                    // Statistics are computed for this task alone on each class's students in
                    // turn, so the four values appended are that class's.
                    m_store.showClass(klass);
                    m_store.computeStatistics(true, only);
                    // A class where nobody has a present result is remembered for a sentence, but
                    // its four values are still appended so later classes keep their places.
                    if (task->getInt(kTaskPresent) <= 0) empty.push_back(klass->name());
                    for (int field : {kTaskLow, kTaskMean, kTaskMedian, kTaskHigh})
                        appendText(record, graphNumber(task->getReal(field)));
                }
            }
            // What reads the statistics next must find those of the shown students again.
            m_store.computeStatistics(true, only);
        }
        // These sentences go into the buffer before the graph paragraph, so they print above it.
        for (const std::string& name : empty)
            buffer.addText(formatMessage(kMsgClassNoResults, {}, {name, task->name()}));
        buffer.addParagraph(record);
        // The key order matches the colour set and the order of the four values per class.
        const int keys[] = {kMsgLowestResult, kMsgMeanResult, kMsgMedianResult, kMsgHighestResult};
        for (int i = 0; i < 4; ++i) addKey(buffer, message(keys[i]), set[i]);
    }
}

// ---- distribution ----

DistributionBins distributionBins(double maximum, double lowest, double highest, bool detailed) {
    // The step is the spread of results divided into 20 bins (detailed) or 10. It is then snapped
    // to a whole number of marks, and the number of bins is taken from the maximum, so the
    // histogram always runs from 0 to the maximum.
    DistributionBins out;
    double step = (highest - lowest) / (detailed ? 20.0 : 10.0);
    // The negated test also catches NaN. A spread under about one mark, or a negative spread
    // (which the caller's starting lowest and highest give when there are no results), uses a step
    // of 1.
    if (!(step >= 1.0001)) step = 1;
    // The 1e9 cap keeps the value finite; the added 0.0001 keeps a step such as 4.99999 from
    // truncating to 4.
    step = std::trunc(std::min(step, 1.0e9) + 0.0001);
    // For maxima of 50 or more, steps are snapped to 2, 5 or 10. For example, maximum 100 with
    // results from 20 to 95, not detailed: 75 / 10 = 7.5, which truncates to 7 and snaps to 5,
    // giving 20 bins. Detailed: 75 / 20 = 3.75, which truncates to 3 and snaps to 2, giving 50
    // bins.
    if (maximum + 0.0001 >= 50 && step != 1) {
        if (step <= 3)
            step = 2;
        else if (step == 4)
            step = detailed ? 2 : 5;
        else if (step <= 9)
            step = 5;
        else
            step = 10;
    }
    const double bins = std::trunc(maximum / step);
    // Beyond 100 bins, the count is held at 100 and the step widened to fit: a maximum of 500 with
    // step 1 gives 100 bins of 5.
    if (bins > 100) {
        out.bins = 100;
        out.step = maximum / 100;
    } else {
        // A maximum below one step still gets one bin: every result has somewhere to count.
        out.bins = std::max(1, static_cast<int>(bins));
        out.step = step;
    }
    return out;
}

FrequencyAxis frequencyAxis(int peak) {
    // The axis step grows with the tallest bin, and the axis maximum is the next multiple of the
    // step above the peak. A peak of 7 gives step 1, maximum 8 and 8 divisions. A peak of 37 gives
    // step 5, maximum 40 and 8 divisions. A peak of 0 gives maximum 1.
    const int step = peak <= 10 ? 1 : peak <= 100 ? 5 : peak <= 200 ? 20 : peak <= 400 ? 25 : 50;
    FrequencyAxis out;
    out.maximum = peak / step * step + step;
    out.divisions = out.maximum / step;
    // More than 20 divisions fall back to 10. A peak of 100 gives step 5 and maximum 105, which is
    // 21 divisions, so 10 are drawn.
    if (out.divisions > 20) out.divisions = 10;
    return out;
}

void JMkClassDistributionGraph::writeBody(JParagraphBuffer& buffer) {
    const std::string barColour = colours() ? "GraphBlue" : "Silver";
    const std::vector<JMkTaskItem*> tasks = chosenTasks();
    if (tasks.empty()) buffer.addText(message(kMsgNoTaskToDraw));
    for (JMkTaskItem* task : tasks) {
        startGraph(buffer);
        // The mean and median markers below read these statistics, computed for the current view
        // on this task alone.
        m_store.computeStatistics(true, std::vector<JItem*>{task});
        const bool usable = usableMaximum(*task, buffer);
        const double maximum = taskMaximum(*task);
        std::vector<double> values;
        // Starting the lowest value at twice the maximum and the highest at 0 lets any result
        // replace both. With no results they stay the wrong way round, which distributionBins
        // turns into a step of 1.
        double lowest = 2 * maximum;
        double highest = 0;
        for (const JItem* s : m_store.view()) {
            JResultFlags flags;
            const double v = resultValueRounded(*s, *task, flags);
            // Results that are not numbers, such as typed codes, are neither counted nor part of
            // the spread.
            if (!flags.isNumber()) continue;
            values.push_back(v);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        std::vector<int32_t> counts;
        if (usable) {
            const DistributionBins bins =
                distributionBins(maximum, lowest, highest, option(kOptionDetailed));
            counts.assign(static_cast<std::size_t>(bins.bins), 0);
            for (double v : values) {
                // The bin is the whole number of steps in the value, clamped into range. With step
                // 5 and 20 bins, a full mark of 100 gives 20 and lands in the last bin, 19; a
                // negative value lands in bin 0.
                const double at = std::trunc(v / bins.step);
                const auto bin = static_cast<std::size_t>(
                    std::clamp(at, 0.0, static_cast<double>(bins.bins - 1)));
                ++counts[bin];
            }
            // Inside the usable branch, so a task with no maximum gets only the maximum sentence,
            // not this one as well.
            if (values.empty()) buffer.addText(formatMessage(kMsgNoResults, {}, {task->name()}));
        }
        // With no counts (an unusable maximum) the peak is 0, giving an axis of 1 with one
        // division.
        const int peak = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
        const FrequencyAxis axis = frequencyAxis(peak);
        std::string record =
            formatMessage(kMsgDistribution, {graphFlags(), axis.maximum, axis.divisions},
                          {graphText(task->name()), usable ? maximumText(*task) : "100"});
        appendText(record, barColour);
        for (int32_t count : counts) appendInt(record, count);
        if (usable && !values.empty()) {
            // The markers place the mean and median as percentages of the maximum. They are left
            // out when there are no numeric results, because the statistics would then describe
            // nothing.
            record += formatMessage(kMsgMarker, {percentOf(task->getReal(kTaskMean), *task)},
                                    {message(kMsgGraphMean)});
            record += formatMessage(kMsgMarker, {percentOf(task->getReal(kTaskMedian), *task)},
                                    {message(kMsgMedian)});
        }
        buffer.addParagraph(record);
    }
}

// ---- scatter ----

void JMkClassScatterGraph::writeBody(JParagraphBuffer& buffer) {
    const std::string dotColour = colours() ? "GraphGreen" : "DkGray";
    // The detailed option gives one column of dots per class; otherwise all dots share a single
    // column.
    const bool detailed = option(kOptionDetailed);
    const int32_t classCount = m_store.classes().count();
    const int32_t groups = detailed ? classCount : 1;
    const std::vector<JMkTaskItem*> tasks = chosenTasks();
    if (tasks.empty()) buffer.addText(message(kMsgNoTaskToDraw));
    for (JMkTaskItem* task : tasks) {
        startGraph(buffer);
        // Only possible in detailed mode, when the markbook has no classes.
        if (groups == 0) buffer.addText(message(kMsgNoClasses));
        const bool usable = usableMaximum(*task, buffer);
        std::string record =
            formatMessage(kMsgScatter, {graphFlags() | kGraphNarrowXLabels, groups, groups, 10},
                          {graphText(task->name()), usable ? maximumText(*task) : "100"});
        if (detailed) {
            for (const JItem* klass : m_store.classes())
                appendText(record, graphText(klass->name()));
        } else {
            appendText(record, graphText(message(kMsgAllStudents)));
        }
        if (groups > 0) {
            appendInt(record, 4 * groups);
            // Every dot has the same colour; the count is four per group, matching the header's
            // group count.
            for (int32_t i = 0; i < 4 * groups; ++i) appendText(record, dotColour);
        }
        int dots = 0;
        if (usable) {
            const SavedView saved(m_store);
            // Shows the given class, sorts it by the task, and appends an x and value pair for
            // each numeric result, counting the dots for the sentences below.
            const auto addDots = [&](const JItem* klass, int32_t x) {
                m_store.showClass(klass);
                m_store.sortViewByTask(*task, true);
                for (const JItem* s : m_store.view()) {
                    JResultFlags flags;
                    const double v = resultValueRounded(*s, *task, flags);
                    if (!flags.isNumber()) continue;
                    appendInt(record, x);
                    appendText(record, graphNumber(v));
                    ++dots;
                }
            };
            if (detailed) {
                int32_t i = 0;
                for (const JItem* klass : m_store.classes())
                    addDots(klass, roundedInt(i++ * 100.0 / classCount));
            } else {
                // Not detailed: null is passed with x 0, so every dot goes into the single column.
                addDots(nullptr, 0);
            }
        }
        // Both sentences apply only to a usable maximum, where dots were actually looked for.
        if (usable && dots == 0) buffer.addText(formatMessage(kMsgNoResults, {}, {task->name()}));
        if (usable && dots == 1) buffer.addText(formatMessage(kMsgOneResult, {}, {task->name()}));
        buffer.addParagraph(record);
    }
}

// ---- student progress ----

namespace {

struct ProgressFrame {
    std::vector<JMkTaskItem*> tasks;
    std::vector<JItem*> students;
};

// The chosen tasks and students, or a sentence saying which is missing.
bool progressFrame(const std::vector<JMkTaskItem*>& tasks, const std::vector<JItem*>& students,
                   JParagraphBuffer& buffer) {
    // Both sentences can appear together; the frame is usable only when both lists have members.
    if (tasks.empty()) buffer.addText(message(kMsgNoTaskToDraw));
    if (students.empty()) buffer.addText(message(kMsgNoStudentToChart));
    return !tasks.empty() && !students.empty();
}

// The graph's height as a percentage of its width: so much per task, up to a cap.
int32_t progressHeight(std::size_t tasks, int32_t perTask, int32_t cap) {
    // Multiplied in 64 bits so a long task list cannot overflow before the cap applies. For
    // example, 8 tasks at 14 give 112, while 12 tasks give 168, which is capped to 150.
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(tasks) * perTask, cap));
}

std::string progressRecord(int32_t height, int32_t flags, const JItem& student,
                           const std::vector<JMkTaskItem*>& tasks) {
    const auto n = static_cast<int32_t>(tasks.size());
    // The header holds the height, the flags with the sideways layout, the task count twice and
    // the student's name; one label per task follows.
    std::string record = formatMessage(kMsgProgress, {height, flags | kProgressFlags, n, n},
                                       {graphText(student.name())});
    for (const JMkTaskItem* task : tasks) appendText(record, graphText(task->name()));
    return record;
}

int32_t studentPercent(const JItem& student, JMkTaskItem& task) {
    JResultFlags flags;
    const double v = resultValueRounded(student, task, flags);
    // A result that is not a number draws as 0 %, like a result with an unusable maximum.
    return flags.isNumber() ? percentOf(v, task) : 0;
}

}  // namespace

void JMkStudentProgressGraph::writeBody(JParagraphBuffer& buffer) {
    static const char* const kOn[] = {"GraphYellow", "GraphBlue", "GraphGreen"};
    static const char* const kOff[] = {"White", "Silver", "DkGray"};
    const char* const* set = colours() ? kOn : kOff;
    const std::vector<JMkTaskItem*> tasks = chosenTasks();
    const std::vector<JItem*> students = chosenStudents();
    if (!progressFrame(tasks, students, buffer)) return;
    // Statistics are computed once on the current view for all chosen tasks, so every student's
    // page shows the same mean and median.
    m_store.computeStatistics(true, asItems(tasks));
    // The return values are ignored: this only writes the sentences for tasks without a maximum,
    // once, before the first graph. Those tasks then draw as 0 %.
    for (JMkTaskItem* task : tasks) usableMaximum(*task, buffer);
    const auto n = static_cast<int32_t>(tasks.size());
    // 14 % of the width per task, at most 150 %; in landscape 10 %, at most 50 %.
    const bool landscape = option(kOptionLandscape);
    const int32_t height = progressHeight(tasks.size(), landscape ? 10 : 14, landscape ? 50 : 150);
    for (const JItem* student : students) {
        startGraph(buffer);
        std::string record = progressRecord(height, graphFlags(), *student, tasks);
        // Three colours per task, cycling student, mean and median, so each task's three bars
        // match the three keys.
        appendInt(record, 3 * n);
        for (int32_t i = 0; i < 3 * n; ++i) appendText(record, set[i % 3]);
        // Per task, three percentages in the same order as the colours.
        for (JMkTaskItem* task : tasks) {
            appendInt(record, studentPercent(*student, *task));
            appendInt(record, percentOf(task->getReal(kTaskMean), *task));
            appendInt(record, percentOf(task->getReal(kTaskMedian), *task));
        }
        buffer.addParagraph(record);
        const int keys[] = {kMsgStudentResult, kMsgMeanResult, kMsgMedianResult};
        for (int i = 0; i < 3; ++i) addKey(buffer, message(keys[i]), set[i]);
    }
}

void JMkStudentProgressAlternateGraph::writeBody(JParagraphBuffer& buffer) {
    const std::vector<JMkTaskItem*> tasks = chosenTasks();
    const std::vector<JItem*> students = chosenStudents();
    if (!progressFrame(tasks, students, buffer)) return;
    for (JMkTaskItem* task : tasks) usableMaximum(*task, buffer);

    // The task that grades each task alone (a grading calculation with one source); the last
    // in task order wins.
    std::map<const JItem*, const JItem*> grader;
    // Only tasks whose calculation is a grading kind with exactly one source task count. A source
    // ID that finds no task is skipped.
    for (const JItem* t : m_store.tasks()) {
        const std::string& args = t->getValue(kTaskCalculationArgs);
        if (!isGrading(calculationKind(args))) continue;
        const std::vector<int32_t> sources = calculationSourceIDs(args);
        if (sources.size() != 1) continue;
        if (const JItem* source = m_store.findTaskByCreateID(sources.front())) grader[source] = t;
    }

    // Grades from the best value down: each change of grade text takes the next colour.
    struct Obtained {
        double value;
        std::string grade;
    };
    std::vector<Obtained> obtained;
    // Every view student is paired with every chosen task that has a grader. A result that is not
    // a number sorts as the lowest value, so its grade comes last.
    for (const JItem* s : m_store.view()) {
        for (const JMkTaskItem* task : tasks) {
            const auto link = grader.find(task);
            if (link == grader.end()) continue;
            std::string grade = trim(resultText(*s, *link->second));
            if (grade.empty()) continue;  // no grade is no colour
            JResultFlags flags;
            const double v = resultValue(*s, *task, flags);
            obtained.push_back({flags.isNumber() ? v : -2147483647.0, std::move(grade)});
        }
    }
    // Sorted from highest value down; stable, so equal values keep view order.
    std::stable_sort(obtained.begin(), obtained.end(),
                     [](const Obtained& a, const Obtained& b) { return a.value > b.value; });
    std::vector<std::pair<std::string, std::string>> keys;  // grade, colour, in walk order
    std::map<std::string, std::string> colourOf;
    // A new key starts wherever the grade text differs from the previous entry in sorted order.
    // The number is capped at 10, so the tenth key and every later one share "Progress10".
    for (std::size_t i = 0; i < obtained.size(); ++i) {
        if (i > 0 && obtained[i].grade == obtained[i - 1].grade) continue;
        const std::size_t number = std::min<std::size_t>(keys.size() + 1, 10);
        keys.emplace_back(obtained[i].grade, "Progress" + std::to_string(number));
        colourOf[obtained[i].grade] = keys.back().second;
    }

    const auto n = static_cast<int32_t>(tasks.size());
    const bool landscape = option(kOptionLandscape);
    // Thinner than the standard progress chart: 7 % per task up to 75 %, or in landscape 5 % up to
    // 25 %.
    const int32_t height = progressHeight(tasks.size(), landscape ? 5 : 7, landscape ? 25 : 75);
    for (const JItem* student : students) {
        startGraph(buffer);
        std::string record = progressRecord(height, graphFlags(), *student, tasks);
        // One colour per task here, instead of three, because each bar shows only the student's
        // result.
        appendInt(record, n);
        for (const JMkTaskItem* task : tasks) {
            // A task without a grader, or a grade with no colour (such as a blank grade), stays
            // white.
            std::string colour = "ProgressWhite";
            if (const auto link = grader.find(task); link != grader.end()) {
                const auto found = colourOf.find(trim(resultText(*student, *link->second)));
                if (found != colourOf.end()) colour = found->second;
            }
            appendText(record, colour);
        }
        // Only the student's percentages follow; there are no mean or median bars in this form.
        for (JMkTaskItem* task : tasks) appendInt(record, studentPercent(*student, *task));
        buffer.addParagraph(record);
        // The grade keys are repeated under every student's graph, in the order they were found.
        for (const auto& [grade, colour] : keys) addKey(buffer, grade, colour);
    }
}

// ---- the makers behind the Print menu ----

namespace {

ParagraphReport finish(JQotBuffer& store, int kind, JParagraphMaker& maker) {
    // make runs the maker's writeBody; the paragraphs it could not keep are counted in dropped,
    // and the user is told how many.
    JParagraphBuffer buffer = maker.make();
    ParagraphReport report{kind, buffer.take(), buffer.dropped()};
    if (report.dropped > 0) store.hub().showError(formatMessage(kMsgReportCut, {report.dropped}));
    return report;
}

// One distribution per class, each under its own heading on pages of its own.
ParagraphReport distributionPerClass(JQotBuffer& store, const JRendererFlags& flags) {
    // The SavedView puts the original view back after the loop has shown each class.
    ParagraphReport report{kReportGraphDistribution, {}, 0};
    const SavedView saved(store);
    for (JItem* klass : store.classes()) {
        store.showClass(klass);
        // Each class is sorted by student name, descending in reverse mode, before its maker reads
        // the view.
        if (store.hasMode(kModeReverse))
            store.view().sortDescending(kStudentName);
        else
            store.view().sort(kStudentName);
        // A new maker per class starts with its own page-break flag, so the first graph of each
        // class follows that class's heading without an extra page end.
        JMkClassDistributionGraph maker(store, *klass, flags);
        ParagraphReport one = finish(store, kReportGraphDistribution, maker);
        // Between the content of consecutive classes, a record holding "." is placed between two
        // record separators.
        if (!report.content.empty()) {
            report.content += kRecordSeparator;
            report.content += '.';
            report.content += kRecordSeparator;
        }
        report.content += one.content;
        report.dropped += one.dropped;
    }
    return report;
}

}  // namespace

ParagraphReport makeGraphReport(JQotBuffer& store, const JRendererFlags& flags, int kind) {
    // Results are brought up to date before any maker reads them.
    recalculateForReport(store);
    const bool alternate = (flags.get() & kOptionAlternate) != 0;
    switch (kind) {
        case kReportGraphComparison: {
            JMkClassComparisonGraph maker(store, store.allStudents(), flags);
            return finish(store, kind, maker);
        }
        case kReportGraphDistribution: {
            // Separate items only take effect when there are classes; otherwise the single
            // distribution for the current class is made.
            if ((flags.get() & kOptionSeparateItems) != 0 && store.classes().count() > 0)
                return distributionPerClass(store, flags);
            JMkClassDistributionGraph maker(store, store.currentClass(), flags);
            return finish(store, kind, maker);
        }
        case kReportGraphScatter: {
            JMkClassScatterGraph maker(store, store.allStudents(), flags);
            return finish(store, kind, maker);
        }
        case kReportGraphProgress: {
            if (alternate) {
                JMkStudentProgressAlternateGraph maker(store, store.currentClass(), flags);
                return finish(store, kind, maker);
            }
            JMkStudentProgressGraph maker(store, store.currentClass(), flags);
            return finish(store, kind, maker);
        }
        default:
            // Any other kind gives an empty report.
            return {};
    }
}

}  // namespace qo
