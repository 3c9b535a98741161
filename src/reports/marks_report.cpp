/*
 * Lays out and fills the printed marks sheet: a table template of resource lines (column widths,
 * alignment flags, field numbers, captions, statistic rows and one body row), with column widths
 * given in percentages of the table's width. prepare chooses the columns and their base widths.
 * widenForFigures then widens the columns whose figures need more room, taking that room from
 * blank columns, from the names and finally by leaving columns out. The parameters classes supply
 * the view's students and format each row's cells in the same column order as the template.
 * makeMarksReport sets the preview options, recalculates, warns when columns are left out, then
 * renders one table per class or one for the view, restoring the view and its statistics
 * afterwards. printMarks and printMarksWithExtraColumns set the option flags and then call it.
 */
#include "reports/marks_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "calc/grading.h"
#include "calc/recalculation.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/calculation_text.h"
#include "model/item.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/outcome_levels.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "pages/tables.h"
#include "reports/statistics_reports.h"

namespace qo {
namespace {

// The template lines.
constexpr int kLineWidths = 15390;
// The flags line for the plain sheet; the detail sheets use the next one.
constexpr int kLineFlagsMarks = 18678;
constexpr int kLineFlagsDetail = 18679;
constexpr int kLineFields = 15392;
constexpr int kLineStudent = 15393;
constexpr int kLineID = 15394;
// Used as three consecutive numbers by captionLines.
constexpr int kLineBlank = 15395;  // to 15397
constexpr int kLineMax = 18680;
constexpr int kLineNum = 18681;
constexpr int kLineAvg = 18682;
constexpr int kLineSD = 18683;
constexpr int kLineWgt = 18684;
constexpr int kLineRow = 15399;

// Every row is padded to this many cell strings before formatting.
constexpr int kMaxRowStrings = 255;
// The upper bound on the column count when no count is stored in the preferences.
constexpr int kMostAutomaticColumns = 40;

// What a column needs for its figures at the smallest size cells shrink to, in page units: a
// character of a figure, and the cell's indent. The sheet is laid out in
// percentages of the table's width before any page measures it, so the width is that of an A4
// page's printable area (a Letter page is hardly wider), halved when the page is split.
constexpr double kFloorCharacterUnits = 12;
constexpr double kCellPaddingUnits = 8;
constexpr double kPortraitAreaUnits = 1900;
constexpr double kLandscapeAreaUnits = 2770;
// The names keep at least this share of the table when task columns widen for their figures.
constexpr double kNarrowestNamesPercent = 24;

// Five caption lines in heading order: student, ID, then three blank lines.
std::vector<int> captionLines() {
    return {kLineStudent, kLineID, kLineBlank, kLineBlank + 1, kLineBlank + 2};
}

// Lines in template order: widths, flags, fields, the five captions, the statistic rows in the
// order given, then the body row.
std::vector<int> templateLines(int flagsLine, std::vector<int> statistics) {
    std::vector<int> lines{kLineWidths, flagsLine, kLineFields};
    for (int n : captionLines()) lines.push_back(n);
    for (int n : statistics) lines.push_back(n);
    lines.push_back(kLineRow);
    return lines;
}

}  // namespace

std::string captionCell(const std::string& text, int k, int last) {
    // Only the last caption line carries text; the lines before it give a space, so names sit on
    // the bottom line, next to the statistics.
    if (k != last) return " ";
    return kCaptionBlock + tableCellText(text);
}

namespace {

std::string width(double value) {
    return realToText(value);
}

}  // namespace

// Rank and the five grading kinds have no mean to show; callers use this to skip comparison graphs
// and to size columns for "N/A".
bool taskHasNoAverage(const JItem& task) {
    const int kind = calculationKind(task.getValue(kTaskCalculationArgs));
    return kind == kCalcRank || kind == kCalcGradeNumber || kind == kCalcGradePercent ||
           kind == kCalcGradeCutoff || kind == kCalcGradeAverage || kind == kCalcGradeWeight;
}

namespace {

int32_t alignmentOf(const JItem* task) {
    // A null task, such as a blank or outcome column, is right aligned. The left flag is tested
    // before the centre flag, so a task with both set is indented.
    if (task == nullptr) return kColRight;
    const int32_t flags = task->getInt(kTaskFlags);
    if ((flags & kTaskAlignLeft) != 0) return kColIndent;
    if ((flags & kTaskAlignCentre) != 0) return kColCentre;
    return kColRight;
}

}  // namespace

std::string outcomeLevelText(JQotBuffer& store, const JItem& outcome, const JItem& student) {
    const double percent = outcomePercentage(outcome, student, store.taskItems());
    // A negative percentage means there is nothing to grade, and the cell shows the "not
    // available" text.
    if (percent <= -0.0001) return message(kMsgNotAvailable);
    const std::string names = store.preferenceText(kPrefDescriptors, kPrefStrA);
    const std::string cutoffs = store.preferenceText(kPrefDescriptorCutoffs, kPrefStrA);
    // The level names and their cutoffs both come from preferences; the cache picks the name for
    // this outcome's cutoffs.
    return store.levelCache().levelName(percent, names,
                                        OutcomeLevelCache::cutoffsFor(outcome, cutoffs));
}

// ---- titles ----

std::string classTitle(const JItem& klass) {
    // The class name and the teacher's given and family names, in the order the title message
    // takes them.
    return formatMessage(
        kMsgClassTitle, {},
        {klass.name(), klass.getValue(kClassTeacherGiven), klass.getValue(kClassTeacherFamily)});
}

std::string yearCourseTitle(const JQotBuffer& store) {
    // The course preference's second string comes before its first in the title.
    return formatMessage(kMsgCourseTitle, {},
                         {store.preferenceText(kPrefCourse, kPrefStrB),
                          store.preferenceText(kPrefCourse, kPrefStrA)});
}

void JQotItemTableParameters::addTitle(std::string& buffer) {
    JQotBuffer& st = *store();
    const JItem* subject = this->subject();
    // A class subject, recognised by having the same kind as the all-students item without being
    // it, gets the class title with teachers. Any other subject gets its own name, and no subject
    // gets the all-students name.
    if (subject != nullptr && subject != &st.allStudents() &&
        subject->kind() == st.allStudents().kind())
        addTitleLine(buffer, classTitle(*subject));
    else
        addTitleLine(buffer, subject != nullptr ? subject->name() : st.allStudents().name());
    addTitleLine(buffer, yearCourseTitle(st));
    const std::string& file = st.fileName();
    // Only the part after the last slash or backslash is printed, so a full path shows as its file
    // name.
    const std::size_t slash = file.find_last_of("/\\");
    addTitleLine(buffer, slash == std::string::npos ? file : file.substr(slash + 1));
}

// ---- layout ----

void JTableTemplateMarkUniversal::prepare(JQotBuffer* context, int32_t flags) {
    // Resets the counter that headingLine steps through, so the caption rows start again at the
    // first line each time the layout is prepared.
    headingLine = 0;
    columnWidths.clear();
    const bool landscape = (flags & kOptionLandscape) != 0;
    const int wanted = columnCountWanted();
    // Every chosen column is printed up to the most a page can take, narrower as there are more:
    // the cells shrink their text to fit rather than cut it.
    taskColumns = std::clamp(wanted, 10, kMostAutomaticColumns);
    int32_t percent = 100;
    if (context != nullptr) {
        const int32_t stored = context->preferenceInt(kPrefClassRoll, kPrefIntD);
        // A stored column count above 0 replaces the automatic one; a name percentage below 1
        // means 100.
        if (stored > 0) taskColumns = stored;
        percent = context->preferenceInt(kPrefClassRoll, kPrefIntC);
        if (percent < 1) percent = 100;
    }
    numberWidth = 5;
    double portraitRoom = 70;
    double landscapeRoom = 80;
    if ((flags & kOptionSplitPage) != 0) {
        // A split page doubles the row-number column and shrinks the room for task columns to 42 %
        // (portrait) or 56 % (landscape).
        numberWidth = 10;
        portraitRoom = 0.6 * 70;
        landscapeRoom = 0.7 * 80;
    }
    classWidth = 0;
    if ((flags & kOptionClassColumn) != 0) {
        // The class column takes 10 % in portrait or 7 % in landscape, plus 4 % with the teacher.
        // It comes out of the task room.
        classWidth = landscape ? 7 : 10;
        if ((flags & kOptionTeacherColumn) != 0) classWidth += 4;
        portraitRoom -= classWidth;
        landscapeRoom -= classWidth;
    }
    idWidth = 0;
    if ((flags & kOptionIdColumn) != 0) {
        // The ID column is two task widths, estimated before the task width is known. For example,
        // portrait with 10 columns: 70 / 12 ≈ 5.83, so the ID takes ≈ 11.67.
        const double w = landscape ? landscapeRoom / (std::nearbyint(taskColumns * 1.4) + 3)
                                   : portraitRoom / (taskColumns + 2);
        idWidth = 2 * w;
        portraitRoom -= idWidth;
        landscapeRoom -= idWidth;
    }
    if (landscape) {
        // Landscape takes 1.4 times the columns plus one: 10 becomes 15.
        taskColumns = static_cast<int32_t>(std::nearbyint(taskColumns * 1.4)) + 1;
        taskWidth = landscapeRoom / taskColumns;
    } else {
        taskWidth = taskColumns < 1 ? 0 : portraitRoom / taskColumns;
    }
    // fixed is what the number, class and ID columns leave. namesTakeRest splits what the task
    // columns then leave equally between family and given names. For example, portrait with 10
    // columns of 7: 95 − 70 = 25, so each name gets 12.5.
    const auto fixed = [this] { return 100 - numberWidth - classWidth - idWidth; };
    const auto namesTakeRest = [&] {
        const double rest = fixed() - taskColumns * taskWidth;
        nameWidthFamily = rest / 2;
        nameWidthGiven = rest - nameWidthFamily;
    };
    if ((flags & kOptionAlternate) == 0) {
        namesTakeRest();
        // A name percentage scales the family name, then the task width is worked out again with
        // both names at that width. At 60 %: family 7.5, tasks (95 − 15) / 10 = 8, names 7.5 each.
        if (percent != 100) {
            nameWidthFamily = percent * nameWidthFamily / 100;
            taskWidth = taskColumns < 1 ? 0 : (fixed() - 2 * nameWidthFamily) / taskColumns;
            namesTakeRest();
        }
        return;
    }
    // Without names the task columns and the ID take the room.
    nameWidthFamily = nameWidthGiven = 0;
    // The alternate layout gives the room of two task columns to the ID instead of the names.
    taskColumns -= 2;
    idWidth = 2 * taskWidth;
    if (!detailedLayout(flags)) {
        // The leftover becomes as many more whole task columns as fit, and the remainder widens
        // the ID. For example, 10 columns of 7 with no other options: 8 columns and ID 14, fixed
        // 81; (81 − 56) / 7 truncates to 3, giving 11 columns, and the ID grows by 81 − 77 = 4 to
        // 18.
        if (taskWidth > 0.0001) {
            taskColumns +=
                static_cast<int32_t>(std::trunc((fixed() - taskWidth * taskColumns) / taskWidth));
            idWidth += fixed() - taskColumns * taskWidth;
        }
    } else {
        // The detailed layout keeps the column count and gives what is left to the names.
        namesTakeRest();
    }
}

std::string JTableTemplateMarkUniversal::widthsLine(JQotBuffer* /*context*/, int32_t /*flags*/,
                                                    int number) {
    // Five fixed widths, then one width per task column. Each column uses its widened width when
    // widenForFigures set one, otherwise the common task width.
    std::string line = formatMessage(number, {},
                                     {width(numberWidth), width(classWidth), width(nameWidthFamily),
                                      width(nameWidthGiven), width(idWidth)});
    for (int i = 0; i < taskColumns; ++i) {
        const auto k = static_cast<std::size_t>(i);
        line += '\t' + width(k < columnWidths.size() ? columnWidths[k] : taskWidth);
    }
    return line;
}

// ---- the marks templates ----

JTableTemplateMarks::JTableTemplateMarks(const JRendererFlags* flags, JQotBuffer& store)
    : JTableTemplateMarks(flags, store, templateLines(kLineFlagsMarks, {kLineMax})) {}

JTableTemplateMarks::JTableTemplateMarks(const JRendererFlags* flags, JQotBuffer& store,
                                         std::vector<int> numbers)
    : JTableTemplateMarkUniversal(flags, std::move(numbers), &store) {}

JTableTemplateMarksDetail::JTableTemplateMarksDetail(const JRendererFlags* flags, JQotBuffer& store)
    : JTableTemplateMarks(
          flags, store, templateLines(kLineFlagsDetail, {kLineNum, kLineAvg, kLineSD, kLineMax})) {}

JTableTemplateMarksWeightDetail::JTableTemplateMarksWeightDetail(const JRendererFlags* flags,
                                                                 JQotBuffer& store)
    : JTableTemplateMarksDetail(
          flags, store,
          templateLines(kLineFlagsDetail, {kLineNum, kLineAvg, kLineSD, kLineWgt, kLineMax})) {}

std::vector<MarksColumn> JTableTemplateMarks::contentColumns(JQotBuffer& store, bool rankColumn) {
    std::vector<MarksColumn> columns;
    // Tagged tasks in task order, each followed by its rank column when ranks are asked for and
    // the task carries the last-tagged bit; tagged outcomes follow all tasks.
    for (JItem* task : store.tasks()) {
        if (!task->hasBits(kTaskFlags, kTaskTagged)) continue;
        columns.push_back({MarksColumn::Kind::Task, task});
        if (rankColumn && task->hasBits(kTaskFlags, kTaskLastTagged))
            columns.push_back({MarksColumn::Kind::Rank, task});
    }
    for (JItem* outcome : store.outcomes()) {
        if (outcome->hasBits(kOutcomeFlags, kOutcomeTagged))
            columns.push_back({MarksColumn::Kind::Outcome, outcome});
    }
    return columns;
}

// Set by prepare before the base layout reads it.
int JTableTemplateMarks::columnCountWanted() const {
    return m_wanted;
}

void JTableTemplateMarks::prepare(JQotBuffer* context, int32_t flags) {
    // The order matters: the wanted count has to be known before the base prepare reads it through
    // columnCountWanted. Outcome columns are left out of that count, while the chosen count
    // includes them.
    m_columns = contentColumns(*context, (flags & kOptionRankColumn) != 0);
    m_wanted = 0;
    for (const MarksColumn& c : m_columns)
        if (c.kind != MarksColumn::Kind::Outcome) ++m_wanted;
    m_chosen = static_cast<int>(m_columns.size());
    JTableTemplateMarkUniversal::prepare(context, flags);
    m_asked = std::max(0, context->preferenceInt(kPrefClassRoll, kPrefIntD));
    // Resizing to the laid-out count cuts chosen columns that do not fit, or adds columns up to
    // the count.
    m_columns.resize(static_cast<std::size_t>(std::max(taskColumns, 0)));
    // Only the layout with names widens columns, since the names are where the room comes from.
    if ((flags & kOptionAlternate) == 0) widenForFigures(*context, flags, m_columns);
}

namespace {

int digitCount(int64_t n) {
    // 0 and negative numbers count as one digit; 1023 gives 4.
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

int characterCount(std::string_view text) {
    int characters = 0;
    // Counts UTF-8 lead bytes and skips continuation bytes (those of the form 10xxxxxx), so an
    // accented letter counts as one character.
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++characters;
    return characters;
}

// The longest level name an outcome column shows, or "N/A", in characters: a word's letters are
// on average about as wide as figures, a short code's capitals are not ("N/A" takes four).
int levelCharacters(JQotBuffer& store) {
    // Starts at 4, the width given to "N/A".
    int longest = 4;
    for (const std::string& name : splitBar(store.preferenceText(kPrefDescriptors, kPrefStrA)))
        longest = std::max(longest, characterCount(name));
    return longest;
}

// The characters of the widest figure a column shows: a mark up to its task's maximum with the
// task's decimals, a rank "=1023" by the number of students, a grade or "N/A", a level name. A
// text a mark column holds ("Abs") may still show as "#" marks; its figures may not.
int figureCharacters(JQotBuffer& store, const MarksColumn& c) {
    // A rank's digits for the student count plus one for its "=": 250 students give 4.
    const int rank = digitCount(store.students().count()) + 1;
    if (c.kind == MarksColumn::Kind::Rank) return rank;
    if (c.kind == MarksColumn::Kind::Outcome) return levelCharacters(store);
    // Blank columns return 0 and are never widened.
    if (c.kind != MarksColumn::Kind::Task) return 0;
    const JItem& task = *c.item;
    if (calculationKind(task.getValue(kTaskCalculationArgs)) == kCalcRank) return rank;
    const double maximum = task.getReal(kTaskMaximum);
    // Grades, and a task without a maximum (typed grades or codes): "N/A", as wide as four
    // figures.
    if (taskHasNoAverage(task) || !(maximum > 0)) return 4;
    const int decimals = taskDecimalPlaces(task);
    // The 1e9 cap keeps the cast in range. A maximum of 100 with one decimal gives 3 + 2 = 5
    // characters.
    const int whole = digitCount(static_cast<int64_t>(std::min(maximum, 1e9)));
    const int figures = whole + (decimals > 0 ? decimals + 1 : 0);
    // A calculated task says "N/A" where it has nothing to calculate from.
    const bool calculated = calculationKind(task.getValue(kTaskCalculationArgs)) != kCalcNone;
    if (calculated) return std::max(figures, 4);
    // A mark column holds the texts typed into it too ("N/A", "Abs"), as wide as they are.
    int typed = 0;
    const int slot = resultSlot(task.key());
    for (const JItem* student : store.students()) {
        const std::string& result = student->getValue(slot);
        // Each typed text counts one character more than its length; numeric texts are already
        // covered by the figures.
        if (!result.empty() && !isNumberText(result))
            typed = std::max(typed, characterCount(result) + 1);
    }
    return std::max(figures, typed);
}

}  // namespace

// A column of figures is never narrower than its widest figure needs at the smallest size, or it
// would print as "#" marks from top to bottom. The width comes first from the blank columns for
// hand entry after the chosen ones, then from the names down to a share they stay readable in,
// and last the later chosen columns are left out (and the sheet says so).
void JTableTemplateMarkUniversal::widenForFigures(JQotBuffer& store, int32_t flags,
                                                  std::vector<MarksColumn>& columns) {
    // The printable area in page units, halved on a split page, converts characters into a
    // percentage of the table's width.
    const double area =
        ((flags & kOptionLandscape) != 0 ? kLandscapeAreaUnits : kPortraitAreaUnits) /
        ((flags & kOptionSplitPage) != 0 ? 2 : 1);
    // Every column starts at the common width; only the columns that need more are raised.
    columnWidths.assign(columns.size(), taskWidth);
    double extra = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int characters = figureCharacters(store, columns[i]);
        if (characters == 0) continue;
        // For example, 4 characters in portrait: (12 × 4 + 8) × 100 / 1900 ≈ 2.95 %. Columns
        // already at least that wide are left as they are.
        const double needed = (kFloorCharacterUnits * characters + kCellPaddingUnits) * 100 / area;
        if (needed <= taskWidth) continue;
        columnWidths[i] = needed;
        extra += needed - taskWidth;
    }
    // When nothing needs widening, the per-column widths are cleared, so widthsLine uses the
    // common width everywhere.
    if (extra <= 0) {
        columnWidths.clear();
        return;
    }
    // Dropping the last column frees its whole width, so the extra can go below zero.
    const auto dropLast = [this, &extra, &columns] {
        extra -= columnWidths.back();
        columnWidths.pop_back();
        columns.pop_back();
        --taskColumns;
    };
    // Only blank columns at the end are dropped here, and only while room is still short.
    while (extra > 0 && !columns.empty() && columns.back().kind == MarksColumn::Kind::Blank)
        dropLast();
    const double names = nameWidthFamily + nameWidthGiven;
    // The names give up at most what they hold above 24 %. For example, names totalling 25 with 3
    // short: 1 is taken and 2 remain short.
    const double taken = std::clamp(extra, 0.0, std::max(0.0, names - kNarrowestNamesPercent));
    if (taken > 0) {
        // Both name fields shrink in proportion, so their ratio is kept.
        nameWidthFamily -= taken * nameWidthFamily / names;
        nameWidthGiven -= taken * nameWidthGiven / names;
        extra -= taken;
    }
    while (extra > 0 && columns.size() > 1) dropLast();
    // What dropping a column freed beyond the need goes back to the names.
    if (extra < 0) {
        // A negative extra is room freed beyond the need, and it is shared back equally between
        // the two names.
        nameWidthFamily -= extra / 2;
        nameWidthGiven -= extra / 2;
    }
}

std::string JTableTemplateMarks::flagsLine(JQotBuffer* context, int32_t /*flags*/, int number) {
    std::string line = message(number);
    bool anyTask = false;
    for (const MarksColumn& c : m_columns) anyTask = anyTask || c.kind == MarksColumn::Kind::Task;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // Each column takes the alignment of the task it shows; a rank column shifts the tasks
        // after the rank task, so counting tagged tasks would misalign them.
        const MarksColumn& c = m_columns[i];
        const JItem* task = c.kind == MarksColumn::Kind::Task ? c.item : nullptr;
        // When no task column is chosen, the first column takes the current task's alignment.
        if (!anyTask && i == 0 && context->hasCurrentTask()) task = &context->currentTask();
        const int32_t codes = c.kind == MarksColumn::Kind::Outcome ? kColCodes : 0;
        // Each column's alignment is combined with the codes bit for outcome columns and the
        // constant 6.
        line += '\t' + std::to_string(alignmentOf(task) | codes | 6);
    }
    return line;
}

std::string JTableTemplateMarks::fieldsLine(JQotBuffer* /*context*/, int32_t /*flags*/,
                                            int number) {
    std::string line = message(number);
    // Field numbers start at 4 and go up by one per column, continuing after the four cells
    // formatRow places before the column cells.
    for (int i = 0; i < taskColumns; ++i) line += '\t' + std::to_string(4 + i);
    return line;
}

std::string JTableTemplateMarks::headingLine(JQotBuffer* /*context*/, int32_t /*flags*/,
                                             int number) {
    // Each call handles the next heading line. The counter is reset in prepare, so calls must come
    // in template order.
    const int k = JTableTemplateMarkUniversal::headingLine++;
    // The caption lines are the heading lines less the statistic rows and 3; the last caption line
    // gets the names through captionCell.
    const int nameLines = headingLineCount() - statisticRows() - 3;
    std::string line = message(number);
    for (const MarksColumn& c : m_columns) {
        std::string cell;
        if (c.kind == MarksColumn::Kind::Blank) {
            cell = " ";
        } else if (k < nameLines) {
            const std::string caption = c.kind == MarksColumn::Kind::Rank
                                            ? formatMessage(kMsgRankOf, {}, {c.item->name()})
                                            : c.item->name();
            line += '\t' + captionCell(caption, k, nameLines - 1);
            continue;
        } else if (c.kind == MarksColumn::Kind::Rank) {
            // A rank column shows the number of present results on the maximum and count rows, and
            // nothing on the others.
            if (number == kLineMax || number == kLineNum)
                cell = intToText(c.item->getInt(kTaskPresent));
        } else if (c.kind == MarksColumn::Kind::Task) {
            const JItem& task = *c.item;
            switch (number) {
                case kLineMax:
                    cell = task.getText(kTaskMaximum);
                    break;
                case kLineWgt:
                    cell = task.getText(kTaskReservedA);
                    break;
                case kLineSD:
                    cell = statisticCell(task, kTaskSD);
                    break;
                case kLineAvg:
                    cell = statisticCell(task, kTaskMean);
                    break;
                case kLineNum:
                    cell = intToText(task.getInt(kTaskPresent));
                    break;
                default:
                    break;
            }
        }
        line += '\t' + tableCellText(cell);
    }
    return line;
}

std::string JTableTemplateMarks::bodyLine(JQotBuffer* /*context*/, int32_t /*flags*/, int number) {
    std::string line = message(number);
    // One placeholder per column, filled from formatRow's cells.
    for (int i = 0; i < taskColumns; ++i) line += "\t$";
    return line;
}

// ---- parameters ----

std::unique_ptr<JItemList> JMkClassItemTableParameters::createItems() {
    JQotBuffer& st = *store();
    // Students are taken in view order, and each is flagged as printed as it is listed.
    auto items = std::make_unique<JItemList>(255, st.students().descriptor(), false);
    for (JItem* student : st.view()) {
        student->setFlags(kItemPrinted);
        items->push(student);
    }
    return items;
}

std::unique_ptr<JTableTemplate> JMkClassItemTableParameters::createTemplate(
    JQotBuffer* st, const JRendererFlags* flags) {
    return std::make_unique<JTableTemplateMarks>(flags, *st);
}

std::unique_ptr<JTableTemplate> JMkClassItemDetailTableParameters::createTemplate(
    JQotBuffer* st, const JRendererFlags* flags) {
    return std::make_unique<JTableTemplateMarksDetail>(flags, *st);
}

std::unique_ptr<JTableTemplate> JMkClassItemWeightDetailTableParameters::createTemplate(
    JQotBuffer* st, const JRendererFlags* flags) {
    return std::make_unique<JTableTemplateMarksWeightDetail>(flags, *st);
}

std::optional<std::string> JMkClassItemTableParameters::formatRow(const std::string& line,
                                                                  int rowNumber, JItem& student) {
    JQotBuffer& st = *store();
    auto* templ = dynamic_cast<JTableTemplateMarks*>(getTemplate());
    std::vector<std::string> cells;
    cells.reserve(kMaxRowStrings);
    // The class is looked up by the student's class key; a student with no class found gets an
    // empty class cell.
    const JItem* klass = st.classes().findKey(student.getInt(kStudentClassKey));
    const std::string className = klass != nullptr ? klass->name() : std::string();
    if (rendererFlags() != nullptr && rendererFlags()->testAll(kOptionTeacherColumn)) {
        cells.push_back(formatMessage(
            kMsgTeacherClass, {},
            {klass != nullptr ? klass->getValue(kClassTeacherFamily) : "", className}));
    } else {
        cells.push_back(className);
    }
    // The four fixed cells come first, in the order of the widths line: class (or teacher and
    // class), family name, given name, ID.
    cells.push_back(student.getValue(kStudentFamily));
    cells.push_back(student.getValue(kStudentGiven));
    cells.push_back(student.getValue(kStudentID));
    // With no marks template, only the four fixed cells are filled; the padding below supplies the
    // rest.
    if (templ != nullptr) {
        for (const MarksColumn& c : templ->columns()) {
            switch (c.kind) {
                case MarksColumn::Kind::Task:
                    // Marks are rounded to the task's decimal places, matching the width worked
                    // out in figureCharacters.
                    cells.push_back(roundDecimals(student.getValue(resultSlot(c.item->key())),
                                                  taskDecimalPlaces(*c.item)));
                    break;
                case MarksColumn::Kind::Rank:
                    cells.push_back(student.getValue(kStudentRank));
                    break;
                case MarksColumn::Kind::Outcome:
                    cells.push_back(outcomeLevelText(st, *c.item, student));
                    break;
                case MarksColumn::Kind::Blank:
                    // A blank column adds no cell; the padding fills it with a space.
                    break;
            }
        }
    }
    for (std::string& cell : cells) cell = tableCellText(cell);
    while (cells.size() < kMaxRowStrings) cells.emplace_back(" ");
    return JResourceStrings::formatText(line, {rowNumber}, cells);
}

// ---- the report ----

void MarksExtraTicks::toggle(int command) {
    switch (command) {
        case 16260:
            rank = !rank;
            break;
        case 16261:
            studentID = !studentID;
            break;
        case 16262:
            className = !className;
            // Turning the class column off also clears the teacher column, which is only printed
            // beside the class.
            if (!className) teacherName = false;
            break;
        case 16263:
            teacherName = !teacherName;
            break;
        default:
            break;
    }
}

int32_t namePercentForIndex(int index) {
    // Indexes 1 to 16 give 50 % to 200 % in steps of 10; any other index means 100 %.
    if (index <= 0 || index > 16) return 100;
    return 40 + 10 * index;
}

int namePercentIndexOf(int32_t percent) {
    // The inverse of namePercentForIndex: 100 gives 6, 70 gives 3, and a percentage not on the
    // scale, such as 75, gives 0.
    for (int index = 1; index <= 16; ++index)
        if (namePercentForIndex(index) == percent) return index;
    return 0;
}

namespace {

std::unique_ptr<JMkClassItemTableParameters> newParameters(JQotBuffer& store, JQotPreview& preview,
                                                           JItem* subject) {
    const JRendererFlags* flags = &preview.flags();
    // The plain sheet unless the detailed option is on; detailed adds the weight row when the
    // appearance preference asks for it.
    if (!flags->testAll(kOptionDetailed))
        return std::make_unique<JMkClassItemTableParameters>(flags, store, subject);
    if ((store.preferenceInt(kPrefAppearance, kPrefFlags) & kAppearShowWeightOnTagRow) != 0)
        return std::make_unique<JMkClassItemWeightDetailTableParameters>(flags, store, subject);
    return std::make_unique<JMkClassItemDetailTableParameters>(flags, store, subject);
}

// Puts the view back as it was when it goes out of scope.
class ViewKeeper {
public:
    explicit ViewKeeper(JQotBuffer& store)
        : m_store(store), m_saved(store.view().begin(), store.view().end()) {}
    ~ViewKeeper() {
        JItemList& view = m_store.view();
        view.clear();
        for (JItem* s : m_saved) view.push(s);
    }
    ViewKeeper(const ViewKeeper&) = delete;
    ViewKeeper& operator=(const ViewKeeper&) = delete;

private:
    JQotBuffer& m_store;
    std::vector<JItem*> m_saved;
};

// A sheet that leaves out a chosen column, or shows none because nothing is tagged, says so:
// a teacher who expected marks must not take a blank or short sheet for the whole.
void tellWhatIsNotPrinted(JQotBuffer& store, JMkClassItemTableParameters& parameters) {
    bool anyTagged = false;
    for (const JItem* task : store.tasks())
        anyTagged = anyTagged || task->hasBits(kTaskFlags, kTaskTagged);
    if (!anyTagged) store.hub().showError(message(kMsgNoTaskTagged));
    auto* layout = dynamic_cast<JTableTemplateMarks*>(parameters.getTemplate());
    if (layout == nullptr) return;
    layout->lineCount();  // lays the columns out
    // Columns the layout cut count as left out. Otherwise, a stored column count larger than what
    // was printed is reported.
    const int shown = static_cast<int>(layout->columns().size());
    if (layout->columnsChosen() > shown)
        store.hub().showError(formatMessage(kMsgColumnsLeftOut, {shown, layout->columnsChosen()}));
    else if (layout->columnsAsked() > layout->columnsPrinted())
        store.hub().showError(formatMessage(kMsgColumnsAskedLeftOut,
                                            {layout->columnsPrinted(), layout->columnsAsked()}));
}

}  // namespace

void makeMarksReport(JQotBuffer& store, JQotPreview& preview, int namePercentIndex,
                     bool classesTagged, bool refreshOptions, int columnCountIndex) {
    // Clears the old pages before any options are read again.
    preview.pages().clear();
    preview.release();
    if (refreshOptions) preview.readOptions(store);
    JRendererFlags& flags = preview.flags();
    preview.setNamePercent(namePercentForIndex(namePercentIndex), store);
    preview.setColumnCount(columnCountIndex, store);
    // The recalculation is skipped only when both the extra-columns and rank bits are set; the
    // rank run has already recalculated before ranking.
    if (!flags.testAll(kOptionExtraColumns | kOptionRankColumn)) recalculateForReport(store);
    // The detail rows read these statistics for the current view.
    if (flags.testAll(kOptionDetailed)) store.computeStatistics();
    preview.setLastReportKind(flags.testAll(kOptionExtraColumns) ? kReportMarksExtra
                                                                 : kReportMarks);

    // A throwaway set of parameters, built only to lay the columns out for the warnings.
    tellWhatIsNotPrinted(store, *newParameters(store, preview, &store.currentClass()));

    const bool separate = flags.testAll(kOptionSeparateItems);
    const bool allView = flags.testAll(kOptionAllStudentsView);
    // One table per class (only tagged classes when classes are tagged), with the view switched to
    // each class and sorted before its table is rendered.
    if (separate || (classesTagged && !allView)) {
        ViewKeeper keep(store);
        flags.setBits(kOptionPreviewMade);
        for (JItem* klass : store.classes()) {
            if (classesTagged && !klass->hasBits(kClassFlags, kClassTagged)) continue;
            store.showClass(klass);
            store.sortView();
            // Each class's page shows that class's figures.
            if (flags.testAll(kOptionDetailed)) store.computeStatistics();
            auto parameters = newParameters(store, preview, klass);
            preview.pages().renderTable(flags, nullptr, *parameters);
        }
        preview.show(store);
    } else if (classesTagged && allView) {
        ViewKeeper keep(store);
        flags.setBits(kOptionPreviewMade);
        JItemList& view = store.view();
        // Walking backwards keeps the indexes still to be visited valid while items are removed.
        for (int i = view.count() - 1; i >= 0; --i) {
            const JItem* klass = store.classes().findKey(view.at(i)->getInt(kStudentClassKey));
            if (klass == nullptr || !klass->hasBits(kClassFlags, kClassTagged)) view.removeAt(i);
        }
        if (flags.testAll(kOptionDetailed)) store.computeStatistics();
        auto parameters = newParameters(store, preview, &store.currentClass());
        preview.pages().renderTable(flags, nullptr, *parameters);
        preview.show(store);
    } else {
        // The plain case hands the parameters to the preview to keep, instead of rendering pages
        // here.
        preview.keepTable(newParameters(store, preview, &store.currentClass()));
        preview.show(store);
    }
    // The figures of the restored view again, for the grid.
    if (flags.testAll(kOptionDetailed) && (separate || classesTagged)) store.computeStatistics();
    if ((store.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedDebugPrinter) != 0)
        store.hub().showMessageBox(message(kMsgDebugTitle) + ": " + message(kMsgDebugAfterPreview));
}

namespace {
bool anyClassTagged(const JQotBuffer& store) {
    // True as soon as any class carries its tagged bit.
    for (JItem* klass : store.classes())
        if (klass->hasBits(kClassFlags, kClassTagged)) return true;
    return false;
}
}  // namespace

void printMarks(JQotBuffer& store, JQotPreview& preview, int namePercentIndex,
                int columnCountIndex) {
    JRendererFlags& flags = preview.flags();
    // Records whether the store shows all students, which decides how tagged classes are printed.
    flags.set(store.viewsAllStudents(), kOptionAllStudentsView);
    // The plain sheet has no rank or teacher column, whatever an extra-columns run left.
    flags.clearBits(kOptionExtraColumns | kOptionRankColumn | kOptionTeacherColumn);
    makeMarksReport(store, preview, namePercentIndex, anyClassTagged(store), true,
                    columnCountIndex);
}

void printMarksWithExtraColumns(JQotBuffer& store, JQotPreview& preview,
                                const MarksExtraTicks& ticks, int namePercentIndex,
                                int columnCountIndex) {
    JRendererFlags& flags = preview.flags();
    flags.set(store.viewsAllStudents(), kOptionAllStudentsView);
    flags.setBits(kOptionExtraColumns);
    JMkTaskItem* rankTask = nullptr;
    // The last task in task order that passes the bit test becomes the task for the rank column.
    for (JMkTaskItem* task : store.taskItems())
        if (task->hasBits(kTaskFlags, kTaskLastTagged | kTaskTagged)) rankTask = task;
    // A ticked rank gives no column when no such task exists.
    flags.set(ticks.rank && rankTask != nullptr, kOptionRankColumn);
    if (flags.testAll(kOptionRankColumn)) {
        // The rank column shows the ranks of the latest results.
        recalculateForReport(store);
        // Ranks are worked out from freshly recalculated results before the sheet reads them.
        rankViewByTask(store, *rankTask, false);
    }
    flags.set(ticks.className, kOptionClassColumn);
    // The teacher column needs the class column, mirroring MarksExtraTicks::toggle.
    flags.set(ticks.className && ticks.teacherName, kOptionTeacherColumn);
    flags.set(ticks.studentID, kOptionIdColumn);
    makeMarksReport(store, preview, namePercentIndex, anyClassTagged(store), true,
                    columnCountIndex);
}

}  // namespace qo
