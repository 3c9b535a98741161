/*
 * Implements the Edit Calculation dialog. It loads a task's stored calculation, over the
 * markbook's preference defaults, into a set of option dialogs: combine, rank, standardise, range,
 * weights, three grade tables, linear mapping and classes. Each option dialog copies its stored
 * values into text entries on open() and checks and copies them back on ok(). ItemTransfer keeps
 * the chosen and available task and class lists. assemble() turns the chosen kind and options into
 * a token builder, ok() checks and stores it, and editCalculation() runs the whole dialog inside
 * one undo group.
 */
#include "dialogs/calculation_dialog.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "calc/calc_base.h"
#include "calc/token_builders.h"
#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "model/calculation_text.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "popups/control_checks.h"

namespace qo {

namespace {

// The slack for every numeric comparison in this file: edit ranges, the lowest/highest gap, cutoff
// and mapping order, and the percent total.
constexpr double kTolerance = 0.0001;
// The top of the edit range, and the starting "previous" value for cutoff ordering, so any first
// cutoff below it passes.
constexpr double kLargest = 1000000.0;

// The three messages of each grade dialog: grade without value, value without grade, value
// not acceptable.
struct GradeMessages {
    int caption;
    int needsValue;
    int needsGrade;
    int notAcceptable;
};
// Number and percent grading have their own message sets; every other kind, the cutoff dialog
// included, gets the third set.
GradeMessages gradeMessages(int kind) {
    switch (kind) {
        case kCalcGradeNumber:
            return {18293, 18418, 18419, 18420};
        case kCalcGradePercent:
            return {18294, 18421, 18422, 18423};
        default:
            return {18295, 18424, 18425, 18426};
    }
}

bool isBlank(std::string_view text) {
    return trim(text).empty();
}

// A grid cell's number: digits, signs and points only, and a value the conversion can hold (a
// text too long to convert is no number rather than an error escaping the dialog).
bool cellNumber(std::string_view text, double& value) {
    // The character check comes first, so the conversion only sees number-like text; a conversion
    // that still throws just makes the cell no number.
    if (!isNumberText(text)) return false;
    try {
        value = realValue(text);
        return true;
    } catch (const PException&) {
        return false;
    }
}

// Same as cellNumber, for a value that must fit an int32_t; an overflowing text is no number.
bool cellWholeNumber(std::string_view text, int32_t& value) {
    if (!isIntegerText(text)) return false;
    try {
        value = intValue(text);
        return true;
    } catch (const PException&) {
        return false;
    }
}

// An edit whose value must lie in 1 .. 1,000,000.
bool inEditRange(std::string_view text) {
    // The tolerance widens both ends slightly: "0.99995" is accepted, "0.9999" is not. Text that
    // fails to parse is refused.
    double v = 0;
    return parseNumber(text, v) && v > 1 - kTolerance && v < kLargest + kTolerance;
}

// The "|"-separated slots of a preference list, empty ones kept, the trailing empty ones
// dropped.
std::vector<std::string> slots(const std::string& text) {
    // Example: "A||B||" gives "A", "", "B"; an empty text gives one empty slot, which is then
    // dropped, leaving no slots.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        out.push_back(
            text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// Trims the text first; blank or non-numeric preference text reads as 0.
double textNumber(std::string_view text) {
    double v = 0;
    return cellNumber(trim(text), v) ? v : 0.0;
}

// A stable sort, so items whose names compare equal keep their previous order.
void sortByName(std::vector<JItem*>& items) {
    std::stable_sort(items.begin(), items.end(), [](const JItem* a, const JItem* b) {
        return naturalCompare(a->name(), b->name()) < 0;
    });
}

bool usesWeights(int kind) {
    return kind == kCalcWeight || kind == kCalcElectiveWeight || kind == kCalcGradeWeight;
}

}  // namespace

// Only a fraction just above a whole number counts as whole: 3.00005 is shown with no decimals,
// 2.5 and 2.99999 with two.
std::string gridNumberText(double value) {
    const double whole = std::floor(value);
    return numberText(value - whole < kTolerance ? 0 : 2, value);
}

std::string editNumberText(double value) {
    return numberText(2, value);
}

// Decides where Enter leads in a grade grid. At or past the last row, the cell stays and the flag
// is true. If the next row holds a grade, it moves down in the same column. In column 1, it stays
// with the flag true. Otherwise it jumps to column 1 of the first row. Example: row 3 of 1..5,
// column 0, next row empty gives {1, 1, false}.
GridEnter gridEnter(int row, int column, int firstRow, int lastRow, bool nextRowHasGrade) {
    if (row >= lastRow) return {row, column, true};
    if (nextRowHasGrade) return {row + 1, column, false};
    if (column == 1) return {row, column, true};
    return {firstRow, 1, false};
}

// ---- ItemTransfer ----

void ItemTransfer::set(std::vector<JItem*> chosen, std::vector<JItem*> available) {
    // The available list is always sorted by name; the chosen list only when m_chosenSorted is
    // set, otherwise it keeps the given order.
    m_chosen = std::move(chosen);
    m_available = std::move(available);
    sortByName(m_available);
    if (m_chosenSorted) sortByName(m_chosen);
}

// Rows are sorted, duplicates dropped and out-of-range rows discarded first. -2 means nothing
// valid was picked.
int ItemTransfer::move(std::vector<JItem*>& from, std::vector<JItem*>& to, std::vector<int> rows,
                       bool sortTarget) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(),
                       [&from](int r) { return r < 0 || r >= static_cast<int>(from.size()); }),
        rows.end());
    if (rows.empty()) return -2;
    // Items are appended in ascending row order. They are then erased from the highest row down,
    // so the lower indices still to be erased stay valid.
    for (int r : rows) to.push_back(from[static_cast<std::size_t>(r)]);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) from.erase(from.begin() + *it);
    if (sortTarget) sortByName(to);
    // The row the last moved item left, now holding the one after it.
    const int last = rows.back() - static_cast<int>(rows.size()) + 1;
    // Example: five items, rows {1,3} moved: three are left, last = 3 - 2 + 1 = 2, so row 2 is
    // selected. Rows {3,4} give 3, clamped to 2. Emptying the list gives -1.
    return std::min(last, static_cast<int>(from.size()) - 1);
}

// A pick with no valid rows reports the message; the caller always gets a row to select, or -1 for
// none.
int ItemTransfer::include(const std::vector<int>& rows, JDelphiStatus& status, int message) {
    const int at = move(m_available, m_chosen, rows, m_chosenSorted);
    if (at == -2) status.reportImportantMessage(message);
    return std::max(at, -1);
}

// Removed items always go back into name order in the available list, whatever m_chosenSorted
// says.
int ItemTransfer::remove(const std::vector<int>& rows, JDelphiStatus& status, int message) {
    const int at = move(m_chosen, m_available, rows, true);
    if (at == -2) status.reportImportantMessage(message);
    return std::max(at, -1);
}

// Moves every chosen item back to the available list; no message, since an empty chosen list just
// does nothing.
void ItemTransfer::removeAll() {
    std::vector<int> all(m_chosen.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    move(m_chosen, m_available, all, true);
}

// ---- the options dialogs ----

TdialQOTCalcOptions::TdialQOTCalcOptions(int captionNumber)
    : TdialQOBox(message(captionNumber), std::string(), 0) {}

// Records which cell to make current (-1 for no grid row) before refusing, so the front end can
// move the focus there.
bool TdialQOTCalcOptions::refuse(JDelphiStatus& status, int number, int row, int column,
                                 const std::vector<int32_t>& ints) {
    status.reportImportantMessage(number, ints);
    m_errorRow = row;
    m_errorColumn = column;
    return accept(false);
}

// Clears the error cell left by an earlier refusal.
bool TdialQOTCalcOptions::pass() {
    m_errorRow = -1;
    m_errorColumn = -1;
    return accept(true);
}

TdialQOTCalcClass::TdialQOTCalcClass() : TdialQOTCalcOptions(kMsgClassesHeading) {}

// m_kept holds the committed lists and m_entries the working copy; ok() copies the working copy
// back only when at least one class is chosen.
void TdialQOTCalcClass::setClasses(std::vector<JItem*> applied, std::vector<JItem*> others) {
    m_kept.set(std::move(applied), std::move(others));
    m_entries = m_kept;
}

bool TdialQOTCalcClass::ok(JDelphiStatus& status) {
    if (m_entries.chosen().empty()) return refuse(status, kMsgNeedAClass, 0, 0);
    m_kept = m_entries;
    return pass();
}

TdialQOTCalcCombine::TdialQOTCalcCombine() : TdialQOTCalcOptions(18269) {}

// The combine options need no check; the entry is just committed.
bool TdialQOTCalcCombine::ok(JDelphiStatus& /*status*/) {
    rounded = roundedEntry;
    return pass();
}

TdialQOTCalcRank::TdialQOTCalcRank() : TdialQOTCalcOptions(18274) {}

// Entries start from the committed values each time the options open.
void TdialQOTCalcRank::open() {
    separatelyEntry = separately;
    reverseEntry = reverse;
}

bool TdialQOTCalcRank::ok(JDelphiStatus& /*status*/) {
    separately = separatelyEntry;
    reverse = reverseEntry;
    return pass();
}

TdialQOTCalcStandardise::TdialQOTCalcStandardise() : TdialQOTCalcOptions(18272) {}

void TdialQOTCalcStandardise::open() {
    // All four edits are refilled from the stored values, shown with two decimal places.
    for (int i = 0; i < kEditCount; ++i) entries[i] = editNumberText(values[i]);
    separatelyEntry = separately;
}

bool TdialQOTCalcStandardise::ok(JDelphiStatus& status) {
    // The second mean and S.D. pair is checked only when standardising separately; kMean2 serves
    // as the count of the first pair. Even-numbered edits get the mean message, odd ones the S.D.
    // message.
    const int checked = separatelyEntry ? kEditCount : kMean2;
    for (int i = 0; i < checked; ++i)
        if (!inEditRange(entries[i]))
            return refuse(status, i % 2 == 0 ? kMsgMeanNumber : kMsgSDNumber, -1, i);
    // All four values are committed, whether or not the second pair was checked.
    for (int i = 0; i < kEditCount; ++i) values[i] = editReal(entries[i]);
    separately = separatelyEntry;
    return pass();
}

TdialQOTCalcRange::TdialQOTCalcRange() : TdialQOTCalcOptions(18273) {}

void TdialQOTCalcRange::open() {
    lowestEntry = editNumberText(lowest);
    highestEntry = editNumberText(highest);
}

bool TdialQOTCalcRange::ok(JDelphiStatus& status) {
    // Both ends are checked for range first, so editReal below only reads accepted text.
    if (!inEditRange(lowestEntry)) return refuse(status, kMsgLowestNumber, -1, 0);
    if (!inEditRange(highestEntry)) return refuse(status, kMsgHighestNumber, -1, 1);
    const double low = editReal(lowestEntry);
    const double high = editReal(highestEntry);
    // Highest must exceed lowest by the tolerance: lowest 10, highest 10.00005 is refused on the
    // highest edit.
    if (high < low + kTolerance) return refuse(status, kMsgHighestAboveLowest, -1, 1);
    lowest = low;
    highest = high;
    return pass();
}

TdialQOTCalcWeight::TdialQOTCalcWeight() : TdialQOTCalcOptions(kMsgWeightsCaption) {}

void TdialQOTCalcWeight::open() {
    rowEntries.clear();
    // A row without a task shows an empty name; each weight shows whole or with two decimals.
    for (const Row& r : rows)
        rowEntries.push_back(
            {r.task != nullptr ? r.task->name() : std::string(), gridNumberText(r.weight)});
    meanEntry = editNumberText(mean);
    sdEntry = editNumberText(sd);
    linearEntry = linear;
}

bool TdialQOTCalcWeight::ok(JDelphiStatus& status) {
    std::vector<double> weights;
    for (std::size_t i = 0; i < rowEntries.size(); ++i) {
        const int row = static_cast<int>(i);
        std::string& text = rowEntries[i].weight;
        // Grid rows here count from 0, the first weight row. A blank weight is refused before any
        // '%' is stripped.
        if (isBlank(text)) return refuse(status, kMsgWeightEach, row, 1);
        // The stripped text is written back into the entry, so "50%" is left showing as "50" even
        // if a later row is refused.
        text = removeChars(text, "%");
        double w = 0;
        if (!cellNumber(text, w)) return refuse(status, kMsgWeightNumber, row, 1);
        weights.push_back(w);
    }
    // The target mean and S.D. are checked only when they are shown and linear weighting is off.
    if (showsMeanAndSD && !linearEntry) {
        if (!inEditRange(meanEntry)) return refuse(status, kMsgMeanNumber, -1, 0);
        if (!inEditRange(sdEntry)) return refuse(status, kMsgSDNumber, -1, 1);
    }
    // Only as many weights as there are both entries and rows are copied; the mean, S.D. and
    // linear choice are committed unconditionally.
    for (std::size_t i = 0; i < weights.size() && i < rows.size(); ++i) rows[i].weight = weights[i];
    mean = editReal(meanEntry);
    sd = editReal(sdEntry);
    linear = linearEntry;
    return pass();
}

TdialQOTCalcGrades::TdialQOTCalcGrades(int kind)
    : TdialQOTCalcOptions(gradeMessages(kind).caption), m_kind(kind) {}

void TdialQOTCalcGrades::open() {
    for (int r = 0; r < kRows; ++r) {
        // Rows beyond the stored grades are shown empty. Number grading shows the value truncated
        // to a whole number, the others as grid numbers.
        const bool held = r < static_cast<int>(rows.size());
        const auto& row =
            held ? rows[static_cast<std::size_t>(r)] : std::pair<std::string, double>{};
        entries[r][0] = held ? row.first : std::string();
        entries[r][1] = !held                        ? std::string()
                        : m_kind == kCalcGradeNumber ? intToText(static_cast<int32_t>(row.second))
                                                     : gridNumberText(row.second);
    }
}

bool TdialQOTCalcGrades::ok(JDelphiStatus& status) {
    const GradeMessages m = gradeMessages(m_kind);
    std::vector<std::pair<std::string, double>> kept;
    int64_t wholeTotal = 0;
    double total = 0;
    double previous = kLargest;
    for (int r = 0; r < kRows; ++r) {
        const std::string grade = trim(entries[r][0]);
        const std::string value = trim(entries[r][1]);
        // A wholly blank row is skipped, so gaps between grades are allowed. A half-filled row is
        // refused on its empty cell.
        if (grade.empty() && value.empty()) continue;
        if (value.empty()) return refuse(status, m.needsValue, r, 1);
        if (grade.empty()) return refuse(status, m.needsGrade, r, 0);
        double v = 0;
        if (m_kind == kCalcGradeNumber) {
            int32_t whole = 0;
            if (!cellWholeNumber(value, whole)) return refuse(status, m.notAcceptable, r, 1);
            wholeTotal += whole;
            v = whole;
        } else {
            if (!cellNumber(value, v)) return refuse(status, m.notAcceptable, r, 1);
            // Cutoffs must fall by at least the tolerance from row to row. Example: 90, 80, 80 is
            // refused on the third row. The first cutoff is compared with kLargest.
            if (m_kind == kCalcGradeCutoff && !(v <= previous - kTolerance))
                return refuse(status, kMsgCutoffOrder, r, 1);
            previous = v;
            total += v;
        }
        // The grade is kept as typed (untrimmed), paired with the parsed value.
        kept.emplace_back(entries[r][0], v);
    }
    // Number grading must place at least minimumTotal students, which options() sets from the
    // applied classes' sizes.
    if (m_kind == kCalcGradeNumber && wholeTotal < minimumTotal)
        return refuse(status, kMsgGradeNumbers, 0, 1, {minimumTotal});
    // Percentages must total 100 within the tolerance: 40, 35, 25 passes, 40, 35, 20 is refused.
    if (m_kind == kCalcGradePercent && std::fabs(total - 100.0) > kTolerance)
        return refuse(status, kMsgPercentTotal, 0, 1);
    rows = std::move(kept);
    return pass();
}

TdialQOTCalcLinearMap::TdialQOTCalcLinearMap() : TdialQOTCalcOptions(18297) {}

void TdialQOTCalcLinearMap::open() {
    // Row 0 holds the column headings; mapping pairs start at grid row 1.
    entries[0][0] = message(18427);  // "Map From"
    entries[0][1] = message(18428);  // "Map To"
    for (int r = 1; r < kRows; ++r) {
        const bool held = r - 1 < static_cast<int>(rows.size());
        const auto& pair =
            held ? rows[static_cast<std::size_t>(r - 1)] : std::pair<double, double>{};
        entries[r][0] = held ? gridNumberText(pair.first) : std::string();
        entries[r][1] = held ? gridNumberText(pair.second) : std::string();
    }
}

bool TdialQOTCalcLinearMap::ok(JDelphiStatus& status) {
    std::vector<std::pair<double, double>> kept;
    // Both columns must rise strictly, by the tolerance. Starting at -1 lets 0 be the first value
    // but refuses -1. Example: 0→0, 50→60, 100→100 passes; 50→60, 40→70 is refused on 40.
    double previousFrom = -1;
    double previousTo = -1;
    for (int r = 1; r < kRows; ++r) {
        const std::string from = trim(entries[r][0]);
        const std::string to = trim(entries[r][1]);
        if (from.empty() && to.empty()) continue;
        if (to.empty()) return refuse(status, kMsgMapNeedsTo, r, 1);
        if (from.empty()) return refuse(status, kMsgMapNeedsFrom, r, 0);
        double f = 0;
        double t = 0;
        if (!cellNumber(from, f)) return refuse(status, kMsgMapFromNumber, r, 0);
        // Each from value is checked completely before its to value, so a row with two faults
        // reports the from cell.
        if (f < previousFrom + kTolerance) return refuse(status, kMsgMapFromOrder, r, 0);
        if (!cellNumber(to, t)) return refuse(status, kMsgMapToNumber, r, 1);
        if (t < previousTo + kTolerance) return refuse(status, kMsgMapToOrder, r, 1);
        previousFrom = f;
        previousTo = t;
        kept.emplace_back(f, t);
    }
    rows = std::move(kept);
    return pass();
}

// ---- TdialQOTCalculation ----

TdialQOTCalculation::TdialQOTCalculation(JQotBuffer& store, JMkTaskItem& task,
                                         QuestionPort& questions)
    : m_store(store),
      m_task(task),
      m_questions(questions),
      m_gradeNumber(kCalcGradeNumber),
      m_gradePercent(kCalcGradePercent),
      m_gradeCutoff(kCalcGradeCutoff) {
    // Defaults are loaded first, so whatever the stored definition holds overwrites them.
    loadDefaults();
    loadDefinition();
}

TdialQOTCalculation::~TdialQOTCalculation() = default;

void TdialQOTCalculation::loadDefaults() {
    // The Standardise preference feeds both standardise pairs and the weighting target, so every
    // one starts from the same mean and S.D.
    const double mean = textNumber(m_store.preferenceText(kPrefStandardise, kPrefStrA));
    const double sd = textNumber(m_store.preferenceText(kPrefStandardise, kPrefStrB));
    m_standardise.values[TdialQOTCalcStandardise::kMean] = mean;
    m_standardise.values[TdialQOTCalcStandardise::kSD] = sd;
    m_standardise.values[TdialQOTCalcStandardise::kMean2] = mean;
    m_standardise.values[TdialQOTCalcStandardise::kSD2] = sd;
    m_standardise.separately = false;
    m_weights.mean = mean;
    m_weights.sd = sd;
    m_weights.linear = false;
    m_range.lowest = textNumber(m_store.preferenceText(kPrefRange, kPrefStrA));
    m_range.highest = textNumber(m_store.preferenceText(kPrefRange, kPrefStrB));

    // Names, cutoffs and percents are matched by position. k counts only non-empty names, so names
    // "A||B" with cutoffs "90|80" give A 90 and B 80. A name without a cutoff or percent slot is
    // left out of that table.
    const std::vector<std::string> cutoffs =
        slots(m_store.preferenceText(kPrefGradeCutoffs, kPrefStrA));
    const std::vector<std::string> percents =
        slots(m_store.preferenceText(kPrefGradePercents, kPrefStrA));
    std::size_t k = 0;
    for (const std::string& name : slots(m_store.preferenceText(kPrefGrades, kPrefStrA))) {
        if (name.empty()) continue;
        m_gradeNumber.rows.emplace_back(name, 0);
        if (k < cutoffs.size()) m_gradeCutoff.rows.emplace_back(name, textNumber(cutoffs[k]));
        if (k < percents.size()) m_gradePercent.rows.emplace_back(name, textNumber(percents[k]));
        ++k;
    }
}

void TdialQOTCalculation::loadDefinition() {
    JCalcBase& calc = createEngine(m_task, m_store);
    // A parse that throws leaves the engine holding the arguments read before the failure.
    try {
        parse(calc, m_store, m_task);
    } catch (const PException&) {
        // A number too large to read: the dialog shows what was read before it.
    }
    m_openedKind = calculationKind(m_task.getValue(kTaskCalculationArgs));
    // A stored kind that the dialog does not offer leaves no kind chosen (-1).
    m_kind = isOffered(m_openedKind) ? m_openedKind : -1;

    const JStringList& texts = calc.textArgs();
    const JRealList& numbers = calc.numberArgs();
    // Reading past the end of either list gives an empty text or 0.
    const auto text = [&texts](int i) { return i < texts.count() ? texts.get(i) : std::string(); };
    const auto number = [&numbers](int i) { return i < numbers.count() ? numbers.get(i) : 0.0; };
    const JItemList& sources = calc.tasks();

    switch (m_openedKind) {
        case kCalcCombine:
            m_combine.rounded = text(0) == message(kMsgOptionRounded);
            break;
        case kCalcWeight:
        case kCalcElectiveWeight:
        case kCalcGradeWeight: {
            int i = 0;
            // One weight per source task, in task order, followed by the target mean and then the
            // S.D.; assemble() writes them in the same order.
            for (JItem* t : sources) m_weights.rows.push_back({t, number(i++)});
            m_weights.mean = number(i);
            m_weights.sd = number(i + 1);
            m_weights.linear = text(0) == message(kMsgOptionLinear);
            break;
        }
        case kCalcStandardise:
            for (int i = 0; i < TdialQOTCalcStandardise::kEditCount; ++i)
                m_standardise.values[i] = number(i);
            m_standardise.separately = text(0) == message(kMsgOptionStandardiseSeparately);
            break;
        case kCalcRange:
            m_range.lowest = number(0);
            m_range.highest = number(1);
            break;
        case kCalcRank: {
            const std::string separately = message(kMsgOptionRankSeparately);
            const std::string reverse = message(kMsgOptionRankReverse);
            // Each option text may appear in either of the first two slots.
            m_rank.separately = text(0) == separately || text(1) == separately;
            m_rank.reverse = text(0) == reverse || text(1) == reverse;
            break;
        }
        case kCalcGradeNumber:
        case kCalcGradePercent:
        case kCalcGradeCutoff: {
            TdialQOTCalcGrades& grades = gradesDialog(m_openedKind);
            grades.rows.clear();
            // Grade names and values are paired by index up to the shorter list; number grading
            // rounds its values to whole numbers.
            for (int i = 0; i < texts.count() && i < numbers.count(); ++i) {
                const double v = numbers.get(i);
                grades.rows.emplace_back(texts.get(i),
                                         m_openedKind == kCalcGradeNumber ? std::round(v) : v);
            }
            break;
        }
        case kCalcLinearMapping:
            m_linearMap.rows.clear();
            // Numbers are read in from/to pairs; an odd trailing number is ignored.
            for (int i = 0; i + 1 < numbers.count(); i += 2)
                m_linearMap.rows.emplace_back(numbers.get(i), numbers.get(i + 1));
            break;
        default:
            break;
    }

    // Chosen tasks keep the stored order. Available tasks are all the others except the result
    // task itself, so a task cannot feed its own calculation.
    std::vector<JItem*> chosen(sources.begin(), sources.end());
    std::vector<JItem*> available;
    for (JItem* t : m_store.tasks())
        if (t != &m_task && std::find(chosen.begin(), chosen.end(), t) == chosen.end())
            available.push_back(t);
    m_tasks.set(std::move(chosen), std::move(available));

    std::vector<JItem*> applied(calc.classes().begin(), calc.classes().end());
    // A definition with no classes applies to every class.
    if (applied.empty()) applied.assign(m_store.classes().begin(), m_store.classes().end());
    std::vector<JItem*> others;
    for (JItem* c : m_store.classes())
        if (std::find(applied.begin(), applied.end(), c) == applied.end()) others.push_back(c);
    m_classes.setClasses(std::move(applied), std::move(others));

    // A task with no calculation is never left frozen.
    if (m_openedKind == kCalcNone) m_task.clearBits(kTaskFlags, kTaskFrozen);
}

std::string TdialQOTCalculation::title() const {
    // The caption changes when the task is frozen, while okEnabled() blocks OK.
    const bool frozen = m_task.hasBits(kTaskFlags, kTaskFrozen);
    return formatMessage(frozen ? kMsgTitleFrozen : kMsgEditCalculationCaption, {},
                         {m_task.name()});
}

const std::vector<int>& TdialQOTCalculation::offeredKinds() {
    // Built once: every kind from kCalcNone to kCalcGradeWeight, in display-name order; the stable
    // sort keeps equal names in kind order.
    static const std::vector<int> kinds = [] {
        std::vector<int> k;
        for (int i = kCalcNone; i <= kCalcGradeWeight; ++i) k.push_back(i);
        std::stable_sort(k.begin(), k.end(), [](int a, int b) {
            return calcKindDisplayName(a) < calcKindDisplayName(b);
        });
        return k;
    }();
    return kinds;
}

bool TdialQOTCalculation::isOffered(int kind) {
    return kind >= kCalcNone && kind <= kCalcGradeWeight;
}

// Changing the kind drops the weight rows, so the next weights dialog rebuilds one row per chosen
// task. Choosing no calculation also empties the chosen tasks.
void TdialQOTCalculation::selectKind(int kind) {
    if (!isOffered(kind)) return;
    m_kind = kind;
    m_weights.rows.clear();
    if (kind == kCalcNone) m_tasks.removeAll();
}

bool TdialQOTCalculation::optionsEnabled() const {
    switch (m_kind) {
        case kCalcCombine:
        case kCalcWeight:
        case kCalcElectiveWeight:
        case kCalcLinearMapping:
            return true;
        default:
            return (m_kind >= kCalcStandardise && m_kind <= kCalcGradeCutoff) ||
                   m_kind >= kCalcGradeWeight;
    }
}

bool TdialQOTCalculation::okEnabled() const {
    return !m_task.hasBits(kTaskFlags, kTaskFrozen);
}

// Both include and remove drop the weight rows, since those rows must match the chosen tasks one
// for one.
int TdialQOTCalculation::include(const std::vector<int>& availableRows, JDelphiStatus& status) {
    m_weights.rows.clear();
    return m_tasks.include(availableRows, status, kMsgSelectTaskInclude);
}

int TdialQOTCalculation::remove(const std::vector<int>& calculationRows, JDelphiStatus& status) {
    m_weights.rows.clear();
    return m_tasks.remove(calculationRows, status, kMsgSelectTaskRemove);
}

TdialQOTCalcGrades& TdialQOTCalculation::gradesDialog(int kind) {
    if (kind == kCalcGradeNumber) return m_gradeNumber;
    if (kind == kCalcGradePercent) return m_gradePercent;
    return m_gradeCutoff;
}

void TdialQOTCalculation::showWeightsFor(int kind) {
    // Grade weighting, or a markbook weighting linearly, shows neither the linear choice nor the
    // target.
    if (kind == kCalcGradeWeight || m_store.methodFlag(kMethodLinearWeighting)) {
        m_weights.showsLinear = false;
        m_weights.showsMeanAndSD = false;
        return;
    }
    m_weights.showsLinear = true;
    // Otherwise the target is shown when weighting is followed by standardising, or when the
    // weighted-deviation method is off.
    m_weights.showsMeanAndSD = m_store.methodFlag(kMethodPostWeightStandardise) ||
                               !m_store.methodFlag(kMethodWeightedDeviation);
}

// Returns the opened options dialog for the current kind, or null for a kind without options.
TdialQOTCalcOptions* TdialQOTCalculation::options() {
    TdialQOTCalcOptions* dialog = nullptr;
    switch (m_kind) {
        case kCalcCombine:
            dialog = &m_combine;
            break;
        case kCalcRank:
            dialog = &m_rank;
            break;
        case kCalcStandardise:
            dialog = &m_standardise;
            break;
        case kCalcRange:
            dialog = &m_range;
            break;
        case kCalcGradePercent:
        case kCalcGradeCutoff:
            dialog = &gradesDialog(m_kind);
            break;
        case kCalcLinearMapping:
            dialog = &m_linearMap;
            break;
        case kCalcWeight:
        case kCalcElectiveWeight:
        case kCalcGradeWeight:
            // Rows are rebuilt only when empty, each chosen task starting with weight 1, so
            // weights already entered survive reopening.
            if (m_weights.rows.empty())
                for (JItem* t : m_tasks.chosen()) m_weights.rows.push_back({t, 1.0});
            showWeightsFor(m_kind);
            dialog = &m_weights;
            break;
        case kCalcGradeNumber: {
            int students = 0;
            // The required total is the sum of the applied classes' sizes, so every student must
            // receive a grade.
            for (JItem* c : m_classes.applied()) students += m_store.classSize(*c);
            m_gradeNumber.minimumTotal = students;
            dialog = &m_gradeNumber;
            break;
        }
        default:
            return nullptr;
    }
    dialog->open();
    return dialog;
}

TdialQOTCalcClass& TdialQOTCalculation::classes() {
    m_classes.open();
    return m_classes;
}

void TdialQOTCalculation::clear() {
    // On a frozen task the first Clear only unfreezes; a second Clear resets the kind and empties
    // the chosen tasks.
    if (m_task.hasBits(kTaskFlags, kTaskFrozen)) {
        m_task.clearBits(kTaskFlags, kTaskFrozen);
        return;
    }
    selectKind(kCalcNone);
}

bool TdialQOTCalculation::freeze() {
    // An already frozen task answers true without asking; declining the question answers false and
    // leaves the task unfrozen.
    if (!okEnabled()) return true;
    if (!askMessage(m_questions, QuestionKind::Other, kMsgFreezeQuestion)) return false;
    m_task.setBits(kTaskFlags, kTaskFrozen);
    return true;
}

std::unique_ptr<JCalcTokenBuilder> TdialQOTCalculation::assemble() const {
    // The options are written in the order loadDefinition() reads them back, then the tasks, the
    // classes and the result task.
    if (m_kind < 0) return nullptr;
    std::unique_ptr<JCalcTokenBuilder> b = createTokenBuilder(m_kind, m_store);
    switch (m_kind) {
        case kCalcCombine:
            if (m_combine.rounded) b->addText(message(kMsgOptionRounded));
            break;
        case kCalcWeight:
        case kCalcElectiveWeight:
            for (const auto& r : m_weights.rows) b->addNumber(r.weight);
            b->addNumber(m_weights.mean);
            b->addNumber(m_weights.sd);
            if (m_weights.linear) b->addText(message(kMsgOptionLinear));
            break;
        case kCalcGradeWeight:
            for (const auto& r : m_weights.rows) b->addNumber(r.weight);
            break;
        case kCalcStandardise:
            // All four standardise values are written, even when only the first pair applies.
            for (double v : m_standardise.values) b->addNumber(v);
            if (m_standardise.separately) b->addText(message(kMsgOptionStandardiseSeparately));
            break;
        case kCalcRange:
            b->addNumber(m_range.lowest);
            b->addNumber(m_range.highest);
            break;
        case kCalcRank:
            if (m_rank.separately) b->addText(message(kMsgOptionRankSeparately));
            if (m_rank.reverse) b->addText(message(kMsgOptionRankReverse));
            break;
        case kCalcGradeNumber:
        case kCalcGradePercent:
        case kCalcGradeCutoff: {
            const TdialQOTCalcGrades& grades = m_kind == kCalcGradeNumber    ? m_gradeNumber
                                               : m_kind == kCalcGradePercent ? m_gradePercent
                                                                             : m_gradeCutoff;
            for (const auto& [grade, value] : grades.rows) {
                b->addText(grade);
                b->addNumber(value);
            }
            break;
        }
        case kCalcLinearMapping:
            for (const auto& [from, to] : m_linearMap.rows) {
                b->addNumber(from);
                b->addNumber(to);
            }
            break;
        default:
            break;
    }
    for (JItem* t : m_tasks.chosen()) b->addTask(*t);
    for (JItem* c : m_classes.applied()) b->addClass(*c);
    b->setResultTask(&m_task);
    return b;
}

CalculationOk TdialQOTCalculation::ok(JDelphiStatus& status) {
    // With no kind chosen nothing is stored; a frozen task is refused.
    if (m_kind < 0) return CalculationOk::Unchanged;
    if (!okEnabled()) return CalculationOk::Refused;
    std::unique_ptr<JCalcTokenBuilder> builder = assemble();
    // An elective weighting has the checks of a weighting: its weights are as necessary.
    std::unique_ptr<JCalcTokenBuilder> checks;
    // The kind is switched to plain weighting only to build the checking builder, then restored;
    // the stored builder keeps the elective kind.
    if (m_kind == kCalcElectiveWeight) {
        m_kind = kCalcWeight;
        checks = assemble();
        m_kind = kCalcElectiveWeight;
    }
    JCalcTokenBuilder& checked = checks ? *checks : *builder;
    if (!checked.isValid()) {
        status.reportImportant(checked.message());
        return CalculationOk::Refused;
    }
    // Weights never shown would leave the target mean and S.D. to stand as weights.
    if (usesWeights(m_kind) && m_weights.rows.empty()) {
        status.reportImportantMessage(kMsgWeightEach);
        return CalculationOk::Refused;
    }
    // Only reached once both the builder's own check and the weight-row check pass.
    storeCalculationDefinition(*builder, m_task);
    return CalculationOk::Stored;
}

// ---- the command ----

int studentsWithResults(const JQotBuffer& store, const JItem& task) {
    // Counts the students whose result for the task is not empty text.
    int n = 0;
    for (JItem* s : store.students())
        if (!resultText(*s, task).empty()) ++n;
    return n;
}

bool editCalculation(JQotBuffer& store, JMkTaskItem& task, QuestionPort& questions,
                     CalculationDialogPort& port) {
    // Only a task with no calculation yet can hold typed results, which a new definition would
    // replace; the user is asked, with the count, before going on.
    if (calculationKind(task.getValue(kTaskCalculationArgs)) == kCalcNone) {
        const int n = studentsWithResults(store, task);
        if (n > 0 &&
            !askMessage(questions, QuestionKind::Other, kMsgTypedResults, {n}, {task.name()}))
            return false;
    }
    JUndoList& undo = store.undoList();
    // The whole edit is one undo group. The record count taken before recordCalculationEdit()
    // shows later whether that edit added a record.
    const UndoGroup group(undo);
    const int before = undo.recordCount();
    store.recordCalculationEdit(task);
    bool stored = false;
    {
        // The dialog is scoped so that it is destroyed before the marks are redrawn or the record
        // is dropped.
        TdialQOTCalculation dialog(store, task, questions);
        stored = port.runCalculationDialog(dialog);
    }
    // A stored definition redraws the marks; otherwise the edit record added above is removed.
    if (stored) {
        store.hub().post(kChannelStore, kStoreRedrawMarks);
    } else if (undo.recordCount() > before) {
        undo.popRecord();  // destroyed, not undone
    }
    return stored;
}

}  // namespace qo
