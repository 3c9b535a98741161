/*
 * Gathers the choices for a task calculation page by page and then writes them into a task as its
 * calculation definition. The constructor takes the store's tasks and classes and reads grade
 * names and the standardise target from its preferences. next() checks the current page with a
 * check method and moves to a page chosen from the task count and the chosen kinds. A failed check
 * goes through refuse, which keeps the message and the cell at fault, and back() walks the same
 * branches in reverse. summary() lists the choices in words, and finish() builds the definition
 * through a TdialQOTCalculation, as that dialog does.
 */
#include "dialogs/calculation_assistant.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "calc/calc_base.h"
#include "calc/token_builders.h"
#include "dialogs/calculation_dialog.h"
#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "model/calculation_text.h"
#include "model/outcome_levels.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "model/undo_list.h"
#include "popups/control_checks.h"
#include "popups/popups.h"

namespace qo {

namespace {

// Slack for comparing entered numbers with their limits, so 0.99995 still counts as at least 1.
constexpr double kTolerance = 0.0001;
// The largest maximum mark checkNewTask allows for a new result task.
constexpr double kLargestMaximum = 10000.0;

// Joins a message and its follow-up with a blank line between them; callers mostly pass a message
// number and the one after it.
std::string twoParts(int first, int second) {
    return message(first) + "\r\r" + message(second);
}

// A cell's value: a text that is not a number reads as -1.
double cellValue(std::string_view text) {
    // The -1 falls below every limit the callers test: checkWeights refuses it, checkExistingTask
    // replaces it with 100 and the constructor raises it to 0.
    try {
        return realValue(trim(text));
    } catch (const PException&) {
        return -1;
    }
}

// An edit's value in low .. high, with the usual tolerance.
bool editInRange(std::string_view text, double low, double high, double& value) {
    // A text that does not parse counts as 0, so it fails any range whose low end is 1.
    double v = 0;
    if (!parseNumber(text, v)) v = 0;
    // value is written even when the check fails; the callers keep it only on success. With
    // 1..10000, "0.5" fails and "10000.00005" passes.
    value = v;
    return v > low - kTolerance && v < high + kTolerance;
}

std::string line(const std::string& text) {
    return formatMessage(kMsgLine, {}, {text});
}

std::string pair(const std::string& first, const std::string& second) {
    return formatMessage(kMsgPair, {}, {first, second});
}

}  // namespace

// Row 0 of gradeCells holds the headings and the grades start at row 1, so m_gradeRows is always
// the grade count plus one.
TdialQOTCalculationHelper::TdialQOTCalculationHelper(JQotBuffer& store, QuestionPort& questions)
    : m_store(store), m_questions(questions) {
    // The task and class pointers are copied once, so the chosen flags, which run parallel to
    // them, keep their indices while the helper lives.
    m_tasks.assign(store.tasks().begin(), store.tasks().end());
    m_taskChosen.assign(m_tasks.size(), false);
    m_classes.assign(store.classes().begin(), store.classes().end());
    classChosen.assign(m_classes.size(), false);

    gradeCells[0][0] = message(kMsgGradeHeading);
    int count = 0;
    for (const std::string& name : splitBar(store.preferenceText(kPrefGrades, kPrefStrA))) {
        // Empty names are skipped, and names after the first kMaxGrades are ignored.
        if (name.empty() || count == kMaxGrades) continue;
        gradeCells[++count][0] = name;
    }
    // The grade count page starts with the number of grade names taken from the preference.
    gradeCount = intToText(count);
    m_gradeRows = count + 1;

    // A missing or unreadable preference reads as -1 and is raised to 0; the texts shown on the
    // target page carry two decimals.
    m_mean = std::max(0.0, cellValue(store.preferenceText(kPrefStandardise, kPrefStrA)));
    m_sd = std::max(0.0, cellValue(store.preferenceText(kPrefStandardise, kPrefStrB)));
    meanText = numberText(2, m_mean);
    sdText = numberText(2, m_sd);
}

// A change in the chosen tasks empties m_existing and drops the earlier pick. fillExisting then
// rebuilds the list from the tasks not chosen, where an old index could point at a different task.
void TdialQOTCalculationHelper::setTaskChosen(int index, bool chosen) {
    m_taskChosen.at(static_cast<std::size_t>(index)) = chosen;
    m_existing.clear();
    existingChosen = -1;
}

int TdialQOTCalculationHelper::chosenTaskCount() const {
    return static_cast<int>(std::count(m_taskChosen.begin(), m_taskChosen.end(), true));
}

// In the store's order, which is the order the summary lists them and finish includes them.
std::vector<JItem*> TdialQOTCalculationHelper::chosenTasks() const {
    std::vector<JItem*> out;
    for (std::size_t i = 0; i < m_tasks.size(); ++i)
        if (m_taskChosen[i]) out.push_back(m_tasks[i]);
    return out;
}

std::vector<JItem*> TdialQOTCalculationHelper::chosenClasses() const {
    // With allClasses set, classChosen is ignored; otherwise the loop stops at the shorter of the
    // two lists.
    if (allClasses) return m_classes;
    std::vector<JItem*> out;
    for (std::size_t i = 0; i < m_classes.size() && i < classChosen.size(); ++i)
        if (classChosen[i]) out.push_back(m_classes[i]);
    return out;
}

int TdialQOTCalculationHelper::kind() const {
    // Exactly one chosen task selects by singleKind (and by gradeKind for grades); any other count
    // selects by multiKind. WeightLinear and WeightScaled both fall to kCalcWeight.
    if (chosenTaskCount() == 1) {
        switch (singleKind) {
            case SingleKind::Rank:
                return kCalcRank;
            case SingleKind::Standardise:
                return kCalcStandardise;
            case SingleKind::LinearScale:
                return kCalcLinear;
            case SingleKind::Grades:
                return gradeKind == GradeKind::Number   ? kCalcGradeNumber
                       : gradeKind == GradeKind::Cutoff ? kCalcGradeCutoff
                                                        : kCalcGradePercent;
        }
    }
    switch (multiKind) {
        case MultiKind::Combine:
            return kCalcCombine;
        case MultiKind::Average:
            return kCalcAverage;
        case MultiKind::GradeAverage:
            return kCalcGradeAverage;
        default:
            return kCalcWeight;
    }
}

bool TdialQOTCalculationHelper::isWeighting() const {
    // A weighting kind left in multiKind does not count when exactly one task is chosen.
    return chosenTaskCount() != 1 &&
           (multiKind == MultiKind::WeightLinear || multiKind == MultiKind::WeightScaled);
}

bool TdialQOTCalculationHelper::isGrading() const {
    return chosenTaskCount() == 1 && singleKind == SingleKind::Grades;
}

bool TdialQOTCalculationHelper::refuse(int number, int row, int column) {
    return refuse(message(number), row, column);
}

// It always returns false, so a check can end with return refuse(...). On pages with edits instead
// of a grid, row is -1 and column picks the edit: 0 for the name or mean, 1 for the maximum or SD.
bool TdialQOTCalculationHelper::refuse(const std::string& text, int row, int column) {
    m_status = text;
    m_errorRow = row;
    m_errorColumn = column;
    return false;
}

HelperPage TdialQOTCalculationHelper::afterResultTask() const {
    return chosenTaskCount() == 1 ? HelperPage::SingleType : HelperPage::MultiType;
}

// The early return keeps the list and the pick when the page is revisited; setTaskChosen empties
// the list to force a rebuild.
void TdialQOTCalculationHelper::fillExisting() {
    if (!m_existing.empty()) return;
    for (std::size_t i = 0; i < m_tasks.size(); ++i)
        if (!m_taskChosen[i]) m_existing.push_back(m_tasks[i]);
    existingChosen = -1;
}

// Resizing keeps weight texts already typed in the rows that remain, while each row's task is set
// again from the current choice, in order.
void TdialQOTCalculationHelper::fillWeights() {
    const std::vector<JItem*> chosen = chosenTasks();
    weights.resize(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) weights[i].task = chosen[i];
}

// Percent and cutoff rows take the preference's value for that row, rounded to two places, or a
// blank when it has none; number rows start at "0".
void TdialQOTCalculationHelper::setGradeDefaults() {
    std::vector<std::string> values;
    if (gradeKind == GradeKind::Percent)
        values = splitBar(m_store.preferenceText(kPrefGradePercents, kPrefStrA));
    else if (gradeKind == GradeKind::Cutoff)
        values = splitBar(m_store.preferenceText(kPrefGradeCutoffs, kPrefStrA));
    for (int r = 1; r < m_gradeRows; ++r) {
        const auto k = static_cast<std::size_t>(r - 1);
        if (gradeKind == GradeKind::Number)
            gradeCells[r][1] = "0";
        else
            gradeCells[r][1] = k < values.size() && !trim(values[k]).empty()
                                   ? roundDecimals(trim(values[k]), 2)
                                   : std::string();
    }
}

// Returns false without moving when a check refuses or when the page is Details, the last one;
// otherwise it moves on and returns true. The earlier refusal's text and cell are cleared first.
bool TdialQOTCalculationHelper::next() {
    m_status.clear();
    m_errorRow = -1;
    m_errorColumn = -1;
    HelperPage to = m_page;
    switch (m_page) {
        case HelperPage::Introduction:
            to = HelperPage::Tasks;
            break;
        case HelperPage::Tasks:
            if (chosenTaskCount() == 0) return refuse(kMsgNeedATask);
            to = HelperPage::StoreResults;
            break;
        case HelperPage::StoreResults:
            // newColumn decides between creating a result task and overwriting one of the tasks
            // not chosen.
            if (newColumn) {
                to = HelperPage::NewTask;
            } else {
                fillExisting();
                to = HelperPage::ExistingTask;
            }
            break;
        case HelperPage::NewTask:
            if (!checkNewTask()) return false;
            to = afterResultTask();
            break;
        case HelperPage::ExistingTask:
            if (!checkExistingTask()) return false;
            to = afterResultTask();
            break;
        case HelperPage::SingleType:
            // Rank and linear scale need no further entries and go straight to the class choice.
            to = singleKind == SingleKind::Grades        ? HelperPage::GradeType
                 : singleKind == SingleKind::Standardise ? HelperPage::Standardise
                                                         : HelperPage::AllClasses;
            break;
        case HelperPage::MultiType:
            if (isWeighting()) {
                fillWeights();
                // The target is asked only for scaled weighting, and only when the store's method
                // flags call for a standardise after weighting. That is when post-weight
                // standardising is on, or when both weighted deviation and linear weighting are
                // off; with all three flags off, the target page is shown.
                m_needsTarget = multiKind == MultiKind::WeightScaled &&
                                (m_store.methodFlag(kMethodPostWeightStandardise) ||
                                 (!m_store.methodFlag(kMethodWeightedDeviation) &&
                                  !m_store.methodFlag(kMethodLinearWeighting)));
                to = HelperPage::Weights;
            } else {
                to = HelperPage::AllClasses;
            }
            break;
        case HelperPage::GradeType:
            // Passing GradeType arms the defaults, so the next GradeCount step refills the values
            // for the grade kind chosen. Coming back from GradeDetails to GradeCount and going
            // forward keeps what was typed.
            m_gradeDefaultsDue = true;
            to = HelperPage::GradeCount;
            break;
        case HelperPage::GradeCount:
            if (!checkGradeCount()) return false;
            if (m_gradeDefaultsDue) setGradeDefaults();
            m_gradeDefaultsDue = false;
            to = HelperPage::GradeDetails;
            break;
        case HelperPage::GradeDetails:
            if (!checkGradeDetails()) return false;
            to = HelperPage::AllClasses;
            break;
        case HelperPage::Weights:
            if (!checkWeights()) return false;
            // m_needsTarget was set when MultiType was left and decides whether the target page
            // follows.
            to = m_needsTarget ? HelperPage::Standardise : HelperPage::AllClasses;
            break;
        case HelperPage::Standardise:
            if (!checkTarget()) return false;
            to = HelperPage::AllClasses;
            break;
        case HelperPage::AllClasses:
            to = allClasses ? HelperPage::Details : HelperPage::Classes;
            break;
        case HelperPage::Classes:
            // Reached only with allClasses off, where at least one class must be ticked.
            if (std::find(classChosen.begin(), classChosen.end(), true) == classChosen.end())
                return refuse(kMsgNeedAClassNext);
            to = HelperPage::Details;
            break;
        case HelperPage::Details:
            // Details does not move; finish does the work from there.
            return false;
    }
    m_page = to;
    return true;
}

// Works out the previous page from the current choices, with no history, using the same fields
// next() used to branch.
void TdialQOTCalculationHelper::back() {
    m_status.clear();
    m_errorRow = -1;
    m_errorColumn = -1;
    switch (m_page) {
        case HelperPage::Introduction:
        case HelperPage::Tasks:
            m_page = HelperPage::Introduction;
            break;
        case HelperPage::StoreResults:
            m_page = HelperPage::Tasks;
            break;
        case HelperPage::NewTask:
        case HelperPage::ExistingTask:
            m_page = HelperPage::StoreResults;
            break;
        case HelperPage::SingleType:
        case HelperPage::MultiType:
            m_page = newColumn ? HelperPage::NewTask : HelperPage::ExistingTask;
            break;
        case HelperPage::GradeType:
            m_page = HelperPage::SingleType;
            break;
        case HelperPage::GradeCount:
            m_page = HelperPage::GradeType;
            break;
        case HelperPage::GradeDetails:
            m_page = HelperPage::GradeCount;
            break;
        case HelperPage::Weights:
            m_page = HelperPage::MultiType;
            break;
        case HelperPage::Standardise:
            // Standardise is reached after Weights for scaled weighting, and otherwise from
            // SingleType.
            m_page = isWeighting() ? HelperPage::Weights : HelperPage::SingleType;
            break;
        case HelperPage::AllClasses:
            // Five pages lead to AllClasses, so the tests run in the order next() branches:
            // weighting, then several tasks, then the single kinds.
            if (isWeighting())
                m_page = m_needsTarget ? HelperPage::Standardise : HelperPage::Weights;
            else if (chosenTaskCount() != 1)
                m_page = HelperPage::MultiType;
            else if (singleKind == SingleKind::Standardise)
                m_page = HelperPage::Standardise;
            else if (isGrading())
                m_page = HelperPage::GradeDetails;
            else
                m_page = HelperPage::SingleType;
            break;
        case HelperPage::Classes:
            m_page = HelperPage::AllClasses;
            break;
        case HelperPage::Details:
            m_page = allClasses ? HelperPage::AllClasses : HelperPage::Classes;
            break;
    }
}

bool TdialQOTCalculationHelper::checkNewTask() {
    // The name is trimmed and must differ from every task's name. A maximum of "0" is refused,
    // while "250" makes m_maximum 250, the upper bound for the target.
    const std::string name = trim(newName);
    if (name.empty()) return refuse(kMsgNeedName);
    if (m_store.tasks().findName(name) != nullptr)
        return refuse(twoParts(kMsgNameTaken, kMsgNameTaken + 1), -1, 0);
    double maximum = 0;
    if (!editInRange(newMaximum, 1, kLargestMaximum, maximum))
        return refuse(kMsgMaximumRange, -1, 1);
    m_maximum = maximum;
    return true;
}

bool TdialQOTCalculationHelper::checkExistingTask() {
    if (existingChosen < 0 || existingChosen >= static_cast<int>(m_existing.size()))
        return refuse(kMsgNeedExisting);
    const JItem& task = *m_existing[static_cast<std::size_t>(existingChosen)];
    // Declining the overwrite question returns false with no status, so the page stays as it was.
    if (!askMessage(m_questions, QuestionKind::Other, kMsgOverwrite, {}, {task.name()}))
        return false;
    const double maximum = cellValue(task.getValue(kTaskMaximum));
    // A maximum that is missing, unreadable or not positive becomes 100, the range checkTarget
    // later allows.
    m_maximum = maximum > 0 ? maximum : 100;
    return true;
}

bool TdialQOTCalculationHelper::checkGradeCount() {
    int32_t count = 0;
    // Allows 1 to kMaxGrades grades; the value column's heading follows the grade kind.
    if (!parseWholeNumber(gradeCount, count) || count < 1 || count > kMaxGrades) return false;
    m_gradeRows = count + 1;
    gradeCells[0][1] = message(gradeKind == GradeKind::Number    ? kMsgNumberHeading
                               : gradeKind == GradeKind::Percent ? kMsgPercentHeading
                                                                 : kMsgCutoffHeading);
    return true;
}

bool TdialQOTCalculationHelper::checkGradeDetails() {
    // Every name is checked before any value, so a missing name is reported ahead of a bad value
    // in an earlier row.
    for (int r = 1; r < m_gradeRows; ++r)
        if (trim(gradeCells[r][0]).empty())
            return refuse(twoParts(kMsgGradeMissing, kMsgGradeMissing + 1), r, 0);
    double total = 0;
    for (int r = 1; r < m_gradeRows; ++r) {
        const std::string value = trim(gradeCells[r][1]);
        switch (gradeKind) {
            case GradeKind::Number:
                if (value.empty())
                    return refuse(twoParts(kMsgNumberMissing, kMsgNumberMissing + 1), r, 1);
                if (!isIntegerText(value))
                    return refuse(twoParts(kMsgNumberWhole, kMsgNumberMissing + 1), r, 1);
                break;
            case GradeKind::Percent:
                if (value.empty())
                    return refuse(twoParts(kMsgPercentMissing, kMsgPercentMissing + 1), r, 1);
                if (!isNumberText(value))
                    return refuse(twoParts(kMsgPercentNumerical, kMsgPercentMissing + 1), r, 1);
                // Percents must add up to 100 within the tolerance: 50, 30, 20 passes, while 50,
                // 30 fails.
                total += cellValue(value);
                break;
            case GradeKind::Cutoff:
                if (!isNumberText(value))
                    return refuse(twoParts(kMsgCutoffNumerical, kMsgCutoffNumerical + 1), r, 1);
                break;
        }
    }
    if (gradeKind == GradeKind::Percent && std::fabs(total - 100.0) > kTolerance)
        return refuse(twoParts(kMsgGradePercentsTotal, kMsgGradePercentsTotal + 1), m_gradeRows - 1,
                      1);
    return true;
}

bool TdialQOTCalculationHelper::checkWeights() {
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        std::string& weight = weights[i].weight;
        // Percent signs are removed from the stored text itself, so "25%" stays "25" in the
        // summary and in finish.
        weight = removeChars(weight, "%");
        if (trim(weight).empty()) return refuse(kMsgWeightMissing, row, 1);
        // Each weight must be at least the tolerance: "0" is refused, and so is "abc", which reads
        // as -1.
        if (cellValue(weight) < kTolerance) return refuse(kMsgWeightNumerical, row, 1);
    }
    return true;
}

bool TdialQOTCalculationHelper::checkTarget() {
    double mean = 0;
    double sd = 0;
    // Mean and SD must each lie in 1 .. m_maximum, the maximum of the result task. Both are kept
    // only when both pass.
    if (!editInRange(meanText, 1, m_maximum, mean)) return refuse(kMsgMeanRange, -1, 0);
    if (!editInRange(sdText, 1, m_maximum, sd)) return refuse(kMsgSDRange, -1, 1);
    m_mean = mean;
    m_sd = sd;
    return true;
}

// Lists a heading for the kind, the tasks, the kind's extras, the classes, where the result goes
// and an end line. Texts appear as typed, such as meanText and newMaximum, not as parsed numbers.
std::vector<std::string> TdialQOTCalculationHelper::summary() const {
    std::vector<std::string> out;
    const std::vector<JItem*> chosen = chosenTasks();
    const auto taskLines = [&out, &chosen] {
        for (const JItem* t : chosen) out.push_back(line(t->name()));
    };
    const auto targetLines = [this, &out] {
        out.push_back(message(kMsgTargetFollows));
        out.push_back(formatMessage(kMsgMeanLine, {}, {meanText}));
        out.push_back(formatMessage(kMsgSDLine, {}, {sdText}));
    };
    const auto weightLines = [this, &out] {
        out.push_back(message(kMsgWeightsFollow));
        for (const WeightRow& w : weights)
            out.push_back(pair(w.weight, w.task != nullptr ? w.task->name() : std::string()));
    };
    // Decides on the same count as kind(), so the heading matches the kind finish stores.
    if (chosen.size() == 1) {
        switch (singleKind) {
            case SingleKind::Rank:
                out.push_back(message(kMsgRankOn));
                taskLines();
                break;
            case SingleKind::Grades:
                out.push_back(message(kMsgGradesOn));
                taskLines();
                out.push_back(message(gradeKind == GradeKind::Percent  ? kMsgGradesPercent
                                      : gradeKind == GradeKind::Cutoff ? kMsgGradesCutoff
                                                                       : kMsgGradesNumber));
                for (int r = 1; r < m_gradeRows; ++r)
                    out.push_back(pair(gradeCells[r][0], gradeCells[r][1]));
                break;
            case SingleKind::LinearScale:
                out.push_back(message(kMsgScaleOn));
                taskLines();
                break;
            case SingleKind::Standardise:
                out.push_back(message(kMsgStandardiseOn));
                taskLines();
                targetLines();
                break;
        }
    } else {
        switch (multiKind) {
            case MultiKind::Combine:
                out.push_back(message(kMsgCombineOn));
                taskLines();
                break;
            case MultiKind::Average:
                out.push_back(message(kMsgAverageOn));
                taskLines();
                break;
            case MultiKind::WeightLinear:
                out.push_back(message(kMsgWeightOn));
                taskLines();
                weightLines();
                break;
            case MultiKind::WeightScaled:
                out.push_back(message(kMsgScaledWeightOn));
                // Scaled weighting's heading takes two consecutive messages.
                out.push_back(message(kMsgScaledWeightOn + 1));
                taskLines();
                if (m_needsTarget) targetLines();
                weightLines();
                break;
            case MultiKind::GradeAverage:
                out.push_back(message(kMsgGradeAverageOn));
                taskLines();
                break;
        }
    }
    if (allClasses) {
        out.push_back(message(kMsgAllClasses));
    } else {
        out.push_back(message(kMsgSomeClasses));
        for (const JItem* c : chosenClasses()) out.push_back(line(c->name()));
    }
    if (newColumn) {
        out.push_back(message(kMsgStoreNew));
        out.push_back(formatMessage(kMsgNewTaskLine, {}, {newName, newMaximum}));
    } else {
        out.push_back(message(kMsgStoreExisting));
        // An out-of-range pick leaves the task line out and keeps only the heading.
        if (existingChosen >= 0 && existingChosen < static_cast<int>(m_existing.size()))
            out.push_back(line(m_existing[static_cast<std::size_t>(existingChosen)]->name()));
    }
    out.push_back(message(kMsgEndOfDetails));
    return out;
}

bool TdialQOTCalculationHelper::finish() {
    m_status.clear();
    // The group stays alive for the whole call, around every store change made below.
    const UndoGroup group(m_store.undoList());
    JMkTaskItem* result = nullptr;
    if (newColumn) {
        // The store's own creation records the new task (and the results its slot held), so an
        // undo takes the task away with its definition before its key can be given again.
        result = m_store.newTask();
        if (result != nullptr) {
            result->set(kTaskName, trim(newName));
            // Both texts are stored trimmed, and the maximum is stored as text.
            setTaskMaximumText(*result, trim(newMaximum));
        }
    } else if (existingChosen >= 0 && existingChosen < static_cast<int>(m_existing.size())) {
        result = static_cast<JMkTaskItem*>(m_existing[static_cast<std::size_t>(existingChosen)]);
        // The edit is recorded before the definition is replaced further down.
        m_store.recordCalculationEdit(*result);
    }
    if (result == nullptr) {
        // A null result means the store could not make a task (with the limit message when its
        // task list is full) or no existing task was picked.
        return refuse(m_store.tasks().isFull() ? kMsgTaskLimit : kMsgNeedExisting);
    }

    // The definition is put together as the Edit Calculation dialog does it, from these entries.
    TdialQOTCalculation calculation(m_store, *result, m_questions);
    calculation.selectKind(kCalcNone);  // no source tasks of an earlier definition
    const int calcKind = kind();
    calculation.selectKind(calcKind);
    RecordingStatus ignored;
    // Each chosen task is included by its index in the dialog's list of available tasks, which is
    // read afresh for each task. Tasks missing from that list are skipped, and the status of
    // include is not kept.
    for (JItem* task : chosenTasks()) {
        const auto& available = calculation.availableTasks();
        const auto at = std::find(available.begin(), available.end(), task);
        if (at != available.end())
            calculation.include({static_cast<int>(at - available.begin())}, ignored);
    }
    // The classes not applied go in as the others, in the store's order.
    const std::vector<JItem*> applied = chosenClasses();
    std::vector<JItem*> others;
    for (JItem* c : m_classes)
        if (std::find(applied.begin(), applied.end(), c) == applied.end()) others.push_back(c);
    calculation.classesDialog().setClasses(applied, others);

    switch (calcKind) {
        case kCalcStandardise: {
            auto& s = calculation.standardiseDialog();
            // Both mean and SD pairs get the same target, and separately is off, so every class
            // shares one target.
            s.values[TdialQOTCalcStandardise::kMean] = m_mean;
            s.values[TdialQOTCalcStandardise::kSD] = m_sd;
            s.values[TdialQOTCalcStandardise::kMean2] = m_mean;
            s.values[TdialQOTCalcStandardise::kSD2] = m_sd;
            s.separately = false;
            break;
        }
        case kCalcWeight: {
            auto& w = calculation.weightDialog();
            w.rows.clear();
            // Weights are read from their texts, which checkWeights has already made positive and
            // free of percent signs.
            for (const WeightRow& row : weights)
                w.rows.push_back({row.task, cellValue(row.weight)});
            // With no target page, the mean and SD are the preference values read by the
            // constructor.
            w.mean = m_mean;
            w.sd = m_sd;
            w.linear = multiKind == MultiKind::WeightLinear;
            break;
        }
        case kCalcGradeNumber:
        case kCalcGradePercent:
        case kCalcGradeCutoff: {
            auto& g = calculation.gradesDialog(calcKind);
            g.rows.clear();
            for (int r = 1; r < m_gradeRows; ++r)
                g.rows.emplace_back(gradeCells[r][0], cellValue(gradeCells[r][1]));
            break;
        }
        default:
            break;
    }

    std::unique_ptr<JCalcTokenBuilder> builder = calculation.assemble();
    // The definition is forced valid and stored, and the result becomes the store's current task
    // and m_result.
    builder->forceValid();
    storeCalculationDefinition(*builder, *result);
    m_store.setCurrentTask(result);
    m_result = result;
    return true;
}

}  // namespace qo
