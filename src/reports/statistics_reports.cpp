/*
 * Builds the table reports that sit beside the mark sheet: class statistics (plain and per class),
 * student statistics, a student outcomes table and an empty class roll grid. Each report pairs a
 * parameters class with a template class. The parameters class fills an item list and turns each
 * item into row text. The template's prepare works out column widths and column choices, and its
 * widths, flags, fields, heading and body lines then add one tab-separated cell per extra column
 * to their resource line. The make functions at the end reset the preview, recalculate, choose the
 * parameters and either hand them to the preview or render the pages at once.
 */
#include "reports/statistics_reports.h"

#include <algorithm>
#include <cmath>

#include "calc/grading.h"
#include "calc/recalculation.h"
#include "calc/statistics.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/item.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "pages/page.h"

namespace qo {
namespace {

// Each template passes one of these starts to lineRange with its count; for example,
// lineRange(kLinesStatistics, 7) covers 15334 through 15340, as the trailing comments note.
constexpr int kLinesStatistics = 15334;         // to 15340
constexpr int kLinesStudentStatistics = 15348;  // to 15354
constexpr int kLinesRoll = 15380;               // to 15389
constexpr int kLinesOutcomes = 15390;           // to 15399
// Heading-line headroom for a caption: captionCell is given kCaptionLines - 1, that is 5.
constexpr int kCaptionLines = 6;

// rowText appends single-space cells up to this count before formatting; for example, the twelve
// class statistics cells get 243 blanks appended.
constexpr int kMaxRowStrings = 255;
// Every lesson column of the roll starts from these flags, and flagsLine adds kColSpan and
// kColGroupEnd to them.
constexpr int32_t kLessonFlags = 0x4406;

// The narrowest a name column of the class roll may become before lessons are left out, and
// the narrowest lesson column, in percent of the table.
constexpr double kRollMinNameWidth = 10;
constexpr double kRollMinDayWidth = 1;

// Gives first, first + 1, … first + count - 1, so lineRange(15380, 10) yields 15380 through 15389;
// a count of zero or less gives an empty vector.
std::vector<int> lineRange(int first, int count) {
    std::vector<int> lines;
    for (int i = 0; i < count; ++i) lines.push_back(first + i);
    return lines;
}

std::string width(double value) {
    return realToText(value);
}

// The cells arrive by value, so the caller's vector is left untouched. Each cell passes through
// tableCellText before the padding. The row number is the single integer handed to formatText and
// is 0 when omitted, as in the statistics rows.
std::string rowText(const std::string& line, std::vector<std::string> cells, int rowNumber = 0) {
    for (std::string& cell : cells) cell = tableCellText(cell);
    while (cells.size() < kMaxRowStrings) cells.emplace_back(" ");
    return JResourceStrings::formatText(line, {rowNumber}, cells);
}

// An item is treated as a class when its kind equals the all-students item's kind, so that item
// itself counts too. The detailed statistics use this test to tell class rows from task rows.
bool isClass(const JQotBuffer& store, const JItem& item) {
    return item.kind() == store.allStudents().kind();
}

// Task rows are recognised the same way, by comparing kinds with the store's unknown task.
bool isTask(const JQotBuffer& store, const JItem& item) {
    return item.kind() == store.unknownTask().kind();
}

// When no class matches the student's class key, the cell is empty rather than an error.
std::string className(const JQotBuffer& store, const JItem& student) {
    const JItem* klass = store.classes().findKey(student.getInt(kStudentClassKey));
    return klass != nullptr ? klass->name() : std::string();
}

// The kItemPrinted flag is set on each item as it is queued, so every row of these lists carries
// it.
void pushPrinted(JItemList& items, JItem* item) {
    item->setFlags(kItemPrinted);
    items.push(item);
}

// The twelve cells of a task row of the class statistics.
std::vector<std::string> classStatisticsCells(JItem& task) {
    // The first cell is left blank on task rows. In the detailed variant, that column holds the
    // class name on class rows. The statistics go through statisticCell and may be blank, while
    // the counts are always printed.
    return {"",
            task.name(),
            task.getText(kTaskMaximum),
            statisticCell(task, kTaskMean),
            statisticCell(task, kTaskSD),
            intToText(task.getInt(kTaskPresent)),
            intToText(task.getInt(kTaskAbsent)),
            statisticCell(task, kTaskLow),
            statisticCell(task, kTaskMedian),
            statisticCell(task, kTaskHigh),
            intToText(task.getInt(kTaskFemale)),
            intToText(task.getInt(kTaskMale))};
}

// The date form the system reads, for the message that a start date could not be read.
std::string shortDatePattern(const DateLocale& locale) {
    // Any order other than month-day-year or year-month-day falls to day-month-year. For example,
    // MonthDayYear with '/' gives "mm/dd/yyyy".
    const std::string sep(1, locale.dateSeparator);
    switch (locale.order) {
        case DateLocale::Order::MonthDayYear:
            return "mm" + sep + "dd" + sep + "yyyy";
        case DateLocale::Order::YearMonthDay:
            return "yyyy" + sep + "mm" + sep + "dd";
        default:
            return "dd" + sep + "mm" + sep + "yyyy";
    }
}

}  // namespace

// Tags take precedence over the current task: with any task tagged, the current task appears only
// if it is tagged itself. With none tagged and no current task, the list is empty and the report
// has no task rows.
std::vector<JItem*> chosenTasks(const JQotBuffer& store) {
    std::vector<JItem*> tasks;
    for (JItem* task : store.tasks())
        if (task->hasBits(kTaskFlags, kTaskTagged)) tasks.push_back(task);
    if (tasks.empty() && store.hasCurrentTask()) tasks.push_back(&store.currentTask());
    return tasks;
}

std::string statisticCell(const JItem& task, int field) {
    // The checks run in order, each ending in a blank cell. First, nobody present or no average.
    // Next, a maximum that is not a positive number. Last, a non-finite value. Only then is the
    // value written and rounded to two decimals.
    if (task.getInt(kTaskPresent) <= 0 || taskHasNoAverage(task)) return "";
    const std::string& maximum = task.getText(kTaskMaximum);
    if (!isNumberText(maximum) || realValue(maximum) <= 0) return "";
    const double value = task.getReal(field);
    if (!std::isfinite(value)) return "";
    return roundDecimals(realToText(value), 2);
}

// ---- templates ----

JStatisticsTableTemplate::JStatisticsTableTemplate(const JRendererFlags* flags)
    : JTableTemplateRes(flags, lineRange(kLinesStatistics, 7)) {}

JStudentStatisticsTableTemplate::JStudentStatisticsTableTemplate(const JRendererFlags* flags,
                                                                 JQotBuffer& store)
    : JTableTemplateFlexRes(flags, lineRange(kLinesStudentStatistics, 7), &store) {}

// A null context or a non-positive preference counts as 100%. At 100%, nameWidth = 18 and each of
// the nine data columns gets (98 - 18) / 9 ≈ 8.89. At 600%, the name width is capped at 98 and the
// data columns get 0.
void JStudentStatisticsTableTemplate::prepare(JQotBuffer* context, int32_t /*flags*/) {
    int32_t percent = context != nullptr ? context->preferenceInt(kPrefClassRoll, kPrefIntC) : 100;
    if (percent <= 0) percent = 100;
    // The name column can take at most what the nine data columns leave.
    nameWidth = std::min(percent * 18.0 / 100, 98.0);
    dataWidth = (98 - nameWidth) / 9;
}

std::string JStudentStatisticsTableTemplate::widthsLine(JQotBuffer* /*context*/, int32_t /*flags*/,
                                                        int number) {
    // The name width goes first and the nine data widths follow; all ten together always add up to
    // 98.
    std::vector<std::string> widths{width(nameWidth)};
    for (int i = 0; i < 9; ++i) widths.push_back(width(dataWidth));
    return formatMessage(number, {}, widths);
}

JTableTemplateStudentOutcomes::JTableTemplateStudentOutcomes(const JRendererFlags* flags,
                                                             JQotBuffer& store)
    : JTableTemplateMarkUniversal(flags, lineRange(kLinesOutcomes, 10), &store) {}

// The context is dereferenced here without a null check. Outcomes come first: the tagged ones, or
// all of them when none is tagged. Tasks are added only when tagged, with no fallback. m_wanted is
// set before the base prepare runs, because columnCountWanted reports it to the base.
void JTableTemplateStudentOutcomes::prepare(JQotBuffer* context, int32_t flags) {
    m_columns.clear();
    std::vector<MarksColumn> tasks;
    int taggedOutcomes = 0;
    for (JItem* outcome : context->outcomes())
        if (outcome->hasBits(kOutcomeFlags, kOutcomeTagged)) ++taggedOutcomes;
    for (JItem* outcome : context->outcomes())
        if (taggedOutcomes == 0 || outcome->hasBits(kOutcomeFlags, kOutcomeTagged))
            m_columns.push_back({MarksColumn::Kind::Outcome, outcome});
    for (JItem* task : context->tasks())
        if (task->hasBits(kTaskFlags, kTaskTagged))
            m_columns.push_back({MarksColumn::Kind::Task, task});
    // Every column that is printed counts: with no outcome tagged all of them are.
    m_wanted = static_cast<int>(m_columns.size());
    JTableTemplateMarkUniversal::prepare(context, flags);
    // Cuts the list down to the base's taskColumns, with a negative count taken as zero. From here
    // on, columns() and formatRow see only this many columns, while m_wanted keeps the chosen
    // count for the left-out message.
    m_columns.resize(static_cast<std::size_t>(std::max(taskColumns, 0)));
    // Widening for figures applies only to the normal layout, never to the alternate one.
    if ((flags & kOptionAlternate) == 0) widenForFigures(*context, flags, m_columns);
}

std::string JTableTemplateStudentOutcomes::flagsLine(JQotBuffer* /*context*/, int32_t /*flags*/,
                                                     int number) {
    std::string line = message(number);
    // Each extra column gets kColIndent | 6, plus kColCodes when it is an outcome column. An index
    // beyond m_columns is treated as a task column.
    for (int i = 0; i < taskColumns; ++i) {
        // A level name is a code: its column takes one size and never shows a name in part.
        const bool outcome =
            i < static_cast<int>(m_columns.size()) &&
            m_columns[static_cast<std::size_t>(i)].kind == MarksColumn::Kind::Outcome;
        line += '\t' + std::to_string(kColIndent | (outcome ? kColCodes : 0) | 6);
    }
    return line;
}

std::string JTableTemplateStudentOutcomes::fieldsLine(JQotBuffer* /*context*/, int32_t /*flags*/,
                                                      int number) {
    std::string line = message(number);
    // Numbering starts at 4 because formatRow puts four fixed cells (class, family name, given
    // name, ID) before the columns, so column i fills cell i + 4.
    for (int i = 0; i < taskColumns; ++i) line += '\t' + std::to_string(i + 4);
    return line;
}

std::string JTableTemplateStudentOutcomes::headingLine(JQotBuffer* /*context*/, int32_t /*flags*/,
                                                       int number) {
    // Reads and then advances the base's counter, so the first heading line built gets k = 0, the
    // next k = 1, and so on; captionCell uses k to pick its part of the caption.
    const int k = JTableTemplateMarkUniversal::headingLine++;
    std::string line = message(number);
    for (const MarksColumn& c : m_columns) {
        std::string cell = " ";
        if (c.kind == MarksColumn::Kind::Outcome) {
            // An outcome is captioned by its name alone, and a task by its name and maximum
            // through kMsgTaskMaximum. Any other column keeps a single space.
            cell = captionCell(c.item->name(), k, kCaptionLines - 1);
        } else if (c.kind == MarksColumn::Kind::Task) {
            cell = captionCell(
                formatMessage(kMsgTaskMaximum, {}, {c.item->name(), c.item->getText(kTaskMaximum)}),
                k, kCaptionLines - 1);
        }
        line += '\t' + cell;
    }
    return line;
}

std::string JTableTemplateStudentOutcomes::bodyLine(JQotBuffer* /*context*/, int32_t /*flags*/,
                                                    int number) {
    std::string line = message(number);
    // Adds one tab-separated "$" body cell for each column the page has room for.
    for (int i = 0; i < taskColumns; ++i) line += "\t$";
    return line;
}

// Points m_notices at the caller's notices, or at this template's own member when none is given,
// so prepare and weekDates can always write through it.
JTableTemplateRoll::JTableTemplateRoll(const JRendererFlags* flags, JQotBuffer& store,
                                       RollNotices* notices)
    : JTableTemplateFlexRes(flags, lineRange(kLinesRoll, 10), &store),
      m_notices(notices != nullptr ? notices : &m_ownNotices) {}

void JTableTemplateRoll::prepare(JQotBuffer* context, int32_t flags) {
    // This template dereferences the context unconditionally. Three preferences come in: C is the
    // name percent (non-positive means 100), B is lessons per week (at least 1) and A is weeks (at
    // least 0).
    int32_t percent = context->preferenceInt(kPrefClassRoll, kPrefIntC);
    if (percent <= 0) percent = 100;
    lessonsPerWeek = std::max(context->preferenceInt(kPrefClassRoll, kPrefIntB), 1);
    weeksWanted = std::max(context->preferenceInt(kPrefClassRoll, kPrefIntA), 0);
    // The product is taken in 64 bits so that large preference values cannot overflow before the
    // comparison with room.
    const int64_t wanted = static_cast<int64_t>(weeksWanted) * lessonsPerWeek;
    // Resetting captionLine makes the heading lines of each prepared table count from 0, which
    // headingLine uses to choose week numbers, dates and keys.
    captionLine = 0;

    numberWidth = 5;
    classWidth = 0;  // the roll is printed class by class
    // The ID column is 10% wide when asked for, and 0 otherwise; fixed is therefore 5 or 15.
    idWidth = (flags & kOptionIdColumn) != 0 ? 10 : 0;
    const double fixed = numberWidth + classWidth + idWidth;

    // More lessons than the page holds at the narrowest width would squeeze the names below
    // nothing: whole weeks are left out from the end, and the teacher is told. The narrowest
    // widths are of a whole page: a split page's roll is half as wide.
    const double half = (flags & kOptionSplitPage) != 0 ? 2 : 1;
    // On a full page without IDs, room = floor((100 - 5 - 20) / 1) = 75 lessons. On a split page
    // with IDs, room = floor((100 - 15 - 40) / 2) = 22.
    const auto room = static_cast<int64_t>(
        std::floor((100 - fixed - 2 * kRollMinNameWidth * half) / (kRollMinDayWidth * half)));
    weeksShown = weeksWanted;
    if (wanted > room) {
        // Example: 5 lessons a week for 20 weeks is 100 lessons, more than the 75 that fit, so 75
        // / 5 = 15 whole weeks are shown.
        weeksShown = static_cast<int32_t>(room / lessonsPerWeek);
        if (weeksShown == 0) {
            // Not even one week fits: its first lessons do.
            weeksShown = 1;
            // With 30 lessons a week and room 22, 22 / 30 = 0, so one week of its first 22 lessons
            // is shown instead.
            lessonsPerWeek = static_cast<int32_t>(room);
        }
    }
    dayColumns = weeksShown * lessonsPerWeek;
    // This notice appears at most once for each RollNotices object. The wanted count is clamped to
    // the int32 range for the message.
    if (dayColumns < wanted && !m_notices->weeks) {
        m_notices->weeks = true;
        context->hub().showError(formatMessage(
            kMsgLessonsLeftOut,
            {dayColumns, static_cast<int32_t>(std::min<int64_t>(wanted, 2147483647))}));
    }

    // Each step keeps the lessons at no more than 75% of the width: 20 × 3.75, 30 × 2.5 and 60 ×
    // 1.25 are all 75. Ten columns or fewer take at most 60, and beyond 60 columns each is 1 wide
    // (75 columns use 75).
    dayWidth = dayColumns <= 10   ? 6
               : dayColumns <= 20 ? 3.75
               : dayColumns <= 30 ? 2.5
               : dayColumns <= 40 ? 1.875
               : dayColumns <= 50 ? 1.5
               : dayColumns <= 60 ? 1.25
                                  : 1;
    // The remaining width is split evenly. With 20 lessons and no IDs: rest = 100 - 75 - 5 = 20,
    // giving 10 for family names and 10 for given names.
    const double rest = 100 - dayColumns * dayWidth - fixed;
    nameWidthFamily = rest / 2;
    nameWidthGiven = rest - nameWidthFamily;
    if (percent != 100) {
        // A wide name column takes room from the lessons, but leaves each its narrowest width.
        const double widest = (100 - fixed - dayColumns * kRollMinDayWidth) / 2;
        // Continuing that example at 150%: family = min(15, (100 - 5 - 20) / 2 = 37.5) = 15,
        // dayWidth = (100 - 5 - 30) / 20 = 3.25 and the given-name width works out to 15 as well.
        // With no lesson columns, dayWidth is 0.
        nameWidthFamily = std::min(percent * nameWidthFamily / 100, widest);
        dayWidth = dayColumns <= 0 ? 0 : (100 - fixed - 2 * nameWidthFamily) / dayColumns;
        nameWidthGiven = 100 - dayColumns * dayWidth - fixed - nameWidthFamily;
    }
    // The dates are built last, because weekDates loops over the weeksShown value settled above.
    m_dates = weekDates(*context);
}

std::vector<std::string> JTableTemplateRoll::weekDates(JQotBuffer& store) {
    std::vector<std::string> dates;
    const std::string start = store.preferenceText(kPrefClassRoll, kPrefStrA);
    // An empty start date asks for no dates; only a date that cannot be read is a mistake.
    if (trim(start).empty()) return dates;
    const DateLocale locale = DateLocale::current();
    JDate first;
    try {
        // Text that cannot be read makes fromText throw JDateException. The message then shows the
        // form the system expects along with its separator, once for each RollNotices object, and
        // no dates are printed.
        first = JDate::fromText(start);
    } catch (const JDateException&) {
        if (!m_notices->date) {
            m_notices->date = true;
            store.hub().showError(
                formatMessage(kMsgBadStartDate, {},
                              {shortDatePattern(locale), std::string(1, locale.dateSeparator)}));
        }
        return dates;
    }
    const JDateFormat format = JDateFormat::shortDate();
    for (int32_t week = 0; week < weeksShown; ++week) {
        const std::optional<std::string> text =
            format.format(JDate::fromMillis(first.getTime() + week * kMillisPerWeek));
        // A week the format cannot render keeps an empty entry, so entries stay indexed by week
        // and headingLine prints a blank for it.
        if (!text) {
            dates.emplace_back();
            continue;
        }
        // Two digits of the year are enough on a narrow column.
        const std::size_t last = text->rfind(locale.dateSeparator);
        const std::string head = last == std::string::npos ? *text : text->substr(0, last);
        const std::string year = text->size() >= 2 ? text->substr(text->size() - 2) : *text;
        dates.push_back(head + locale.dateSeparator + year);
    }
    return dates;
}

std::string JTableTemplateRoll::widthsLine(JQotBuffer* /*context*/, int32_t /*flags*/, int number) {
    // The five fixed widths come first (number, class, family, given, ID), then one width for each
    // lesson column.
    std::string line = formatMessage(number, {},
                                     {width(numberWidth), width(classWidth), width(nameWidthFamily),
                                      width(nameWidthGiven), width(idWidth)});
    for (int i = 0; i < dayColumns; ++i) line += '\t' + width(dayWidth);
    return line;
}

std::string JTableTemplateRoll::flagsLine(JQotBuffer* /*context*/, int32_t /*flags*/, int number) {
    std::string line = message(number);
    for (int i = 0; i < dayColumns; ++i) {
        int32_t f = kLessonFlags;
        // With 3 lessons a week, columns 0, 3 and 6 open a span and columns 2, 5 and 8 end a
        // group. With one lesson a week, every column ends a group and none spans.
        if (i % lessonsPerWeek == 0 && lessonsPerWeek > 1) f |= kColSpan;
        if ((i + 1) % lessonsPerWeek == 0 || lessonsPerWeek < 2) f |= kColGroupEnd;
        line += '\t' + std::to_string(f);
    }
    return line;
}

std::string JTableTemplateRoll::fieldsLine(JQotBuffer* /*context*/, int32_t /*flags*/, int number) {
    std::string line = message(number);
    for (int i = 0; i < dayColumns; ++i) line += '\t' + std::to_string(i + 4);
    return line;
}

std::string JTableTemplateRoll::headingLine(JQotBuffer* context, int32_t /*flags*/, int number) {
    // The key captions come from preference text B split at commas. Heading line k shows keys k
    // and k + 6 in its two fixed cells, and a missing key gives an empty cell.
    const int k = captionLine++;
    const std::vector<std::string> keys =
        split(context->preferenceText(kPrefClassRoll, kPrefStrB), ",");
    const auto key = [&keys](int i) {
        return i < static_cast<int>(keys.size()) ? tableCellText(keys[static_cast<std::size_t>(i)])
                                                 : std::string();
    };
    std::string line = formatMessage(number, {}, {key(k), key(k + 6)});
    for (int i = 0; i < dayColumns; ++i) {
        std::string cell = " ";
        if (i % lessonsPerWeek == 0) {
            const int week = i / lessonsPerWeek;
            if (k == 0) {
                cell = formatMessage(kMsgWeekNumber, {week + 1});
            } else if (k == 1 && week < static_cast<int>(m_dates.size()) &&
                       !m_dates[static_cast<std::size_t>(week)].empty()) {
                cell = m_dates[static_cast<std::size_t>(week)];
            }
        }
        line += '\t' + cell;
    }
    return line;
}

std::string JTableTemplateRoll::bodyLine(JQotBuffer* /*context*/, int32_t /*flags*/, int number) {
    std::string line = message(number);
    // Each lesson cell is a single space, so the printed grid boxes are empty.
    for (int i = 0; i < dayColumns; ++i) line += "\t ";
    return line;
}

// ---- parameters ----

std::unique_ptr<JItemList> JMkClassStatisticsTableParameters::createItems() {
    JQotBuffer& st = *store();
    auto items = std::make_unique<JItemList>(255, st.tasks().descriptor(), false);
    // Holds only the chosen tasks, in task-list order; each task is one row.
    for (JItem* task : chosenTasks(st)) pushPrinted(*items, task);
    return items;
}

std::unique_ptr<JTableTemplate> JMkClassStatisticsTableParameters::createTemplate(
    JQotBuffer* /*store*/, const JRendererFlags* flags) {
    return std::make_unique<JStatisticsTableTemplate>(flags);
}

std::optional<std::string> JMkClassStatisticsTableParameters::formatRow(const std::string& line,
                                                                        int /*rowNumber*/,
                                                                        JItem& item) {
    // An item that is not of the task kind gives no row text.
    if (!isTask(*store(), item)) return std::nullopt;
    return rowText(line, classStatisticsCells(item));
}

std::unique_ptr<JItemList> JMkClassStatisticsDetailTableParameters::createItems() {
    JQotBuffer& st = *store();
    auto items = std::make_unique<JItemList>(255, st.tasks().descriptor(), false);
    const std::vector<JItem*> tasks = chosenTasks(st);
    // Every class in store order, then the all-students item, each followed by the chosen tasks.
    // With two classes and three tasks, the list holds 3 × 4 = 12 items, and the same task items
    // appear once per block.
    std::vector<JItem*> blocks(st.classes().begin(), st.classes().end());
    blocks.push_back(&st.allStudents());
    for (JItem* klass : blocks) {
        pushPrinted(*items, klass);
        for (JItem* task : tasks) pushPrinted(*items, task);
    }
    return items;
}

std::optional<std::string> JMkClassStatisticsDetailTableParameters::formatRow(
    const std::string& line, int rowNumber, JItem& item) {
    JQotBuffer& st = *store();
    // Task rows fall back to the plain statistics row, so they show whatever statistics the last
    // class row computed; this relies on the list being formatted in order.
    if (!isClass(st, item))
        return JMkClassStatisticsTableParameters::formatRow(line, rowNumber, item);
    {
        // The task rows after a class row show that class's statistics.
        SavedView saved(st);
        // The all-students row is shown with a null class. Each class row shows its class and
        // recomputes the statistics inside the block, and the row itself carries only the class
        // name.
        st.showClass(&item == &st.allStudents() ? nullptr : &item);
        st.computeStatistics();
    }
    return rowText(line, {item.name()});
}

std::unique_ptr<JItemList> JMkStudentStatisticsTableParameters::createItems() {
    JQotBuffer& st = *store();
    auto items = std::make_unique<JItemList>(255, st.students().descriptor(), false);
    const std::vector<JItem*> tasks = chosenTasks(st);
    // With the alternate or separate-items option, a page break item goes before every chosen
    // student except the first.
    const bool pageEach = rendererFlags() != nullptr &&
                          (rendererFlags()->get() & (kOptionAlternate | kOptionSeparateItems)) != 0;
    for (JItem* student : st.view()) {
        // A student is printed when tagged or current, in view order; each student is followed by
        // all the chosen tasks.
        const bool chosen = student->hasBits(kStudentFlags, kStudentTagged) ||
                            (st.hasCurrentStudent() && student == &st.currentStudent());
        if (!chosen) continue;
        if (pageEach && items->count() > 0) items->push(pageBreakItem());
        pushPrinted(*items, student);
        for (JItem* task : tasks) pushPrinted(*items, task);
    }
    return items;
}

std::unique_ptr<JTableTemplate> JMkStudentStatisticsTableParameters::createTemplate(
    JQotBuffer* st, const JRendererFlags* flags) {
    return std::make_unique<JStudentStatisticsTableTemplate>(flags, *st);
}

std::optional<std::string> JMkStudentStatisticsTableParameters::formatRow(const std::string& line,
                                                                          int /*rowNumber*/,
                                                                          JItem& item) {
    JQotBuffer& st = *store();
    if (!isTask(st, item)) {
        // Each student's block starts with its own caption row, and stays on one page when it
        // fits on one.
        m_student = &item;
        // The caption row has the student's name, a blank cell and nine captions from
        // kMsgCaptionResult onwards, and it carries the kRowBlockStart prefix. m_student is kept
        // for the task rows that follow.
        std::vector<std::string> cells{item.name(), ""};
        for (int i = 0; i < 9; ++i) cells.push_back(message(kMsgCaptionResult + i));
        return kRowBlockStart + rowText(line, cells);
    }
    auto& task = static_cast<JMkTaskItem&>(item);
    // The view is ranked by this task before the rank is read, so each task row shows the
    // student's rank in that task.
    rankViewByTask(st, task, false);
    std::string result, rank;
    // Before any student row has appeared, the result and rank cells stay blank. The result is
    // rounded to the task's own number of decimal places.
    if (m_student != nullptr) {
        result =
            roundDecimals(m_student->getValue(resultSlot(task.key())), taskDecimalPlaces(task));
        rank = m_student->getValue(kStudentRank);
    }
    return rowText(line, {"", task.name(), result, task.getText(kTaskMaximum), rank,
                          intToText(task.getInt(kTaskPresent)), statisticCell(task, kTaskMean),
                          statisticCell(task, kTaskSD), statisticCell(task, kTaskLow),
                          statisticCell(task, kTaskMedian), statisticCell(task, kTaskHigh)});
}

std::unique_ptr<JTableTemplate> JMkStudentOutcomesTableParameters::createTemplate(
    JQotBuffer* st, const JRendererFlags* flags) {
    return std::make_unique<JTableTemplateStudentOutcomes>(flags, *st);
}

std::optional<std::string> JMkStudentOutcomesTableParameters::formatRow(const std::string& line,
                                                                        int rowNumber,
                                                                        JItem& student) {
    JQotBuffer& st = *store();
    std::vector<std::string> cells{className(st, student), student.getValue(kStudentFamily),
                                   student.getValue(kStudentGiven), student.getValue(kStudentID)};
    // When the template is not an outcomes template, only the four fixed cells are printed.
    // Otherwise, an outcome column shows the student's level text and a task column shows the
    // rounded result, in the template's column order.
    if (auto* templ = dynamic_cast<JTableTemplateStudentOutcomes*>(getTemplate())) {
        for (const MarksColumn& c : templ->columns()) {
            if (c.kind == MarksColumn::Kind::Outcome)
                cells.push_back(outcomeLevelText(st, *c.item, student));
            else if (c.kind == MarksColumn::Kind::Task)
                cells.push_back(roundDecimals(student.getValue(resultSlot(c.item->key())),
                                              taskDecimalPlaces(*c.item)));
        }
    }
    return rowText(line, cells, rowNumber);
}

std::unique_ptr<JTableTemplate> JMkClassRollTableParameters::createTemplate(
    JQotBuffer* st, const JRendererFlags* flags) {
    // m_notices stays null unless shareNotices was called, so a single roll gets a template that
    // keeps its own notices.
    return std::make_unique<JTableTemplateRoll>(flags, *st, m_notices);
}

std::optional<std::string> JMkClassRollTableParameters::formatRow(const std::string& line,
                                                                  int rowNumber, JItem& student) {
    // The lesson cells stay empty boxes to fill in by hand.
    return rowText(line,
                   {className(*store(), student), student.getValue(kStudentFamily),
                    student.getValue(kStudentGiven), student.getValue(kStudentID)},
                   rowNumber);
}

void JMkClassRollTableParameters::addTitle(std::string& buffer) {
    JQotBuffer& st = *store();
    // The title uses the subject when one is set, else the current class. The all-students item is
    // titled by its plain name and a real class by classTitle. The note line appears only when
    // note is set, as on the empty roll.
    const JItem& klass = subject() != nullptr ? *subject() : st.currentClass();
    addTitleLine(buffer, message(kMsgClassRoll));
    addTitleLine(buffer, &klass == &st.allStudents() ? klass.name() : classTitle(klass));
    addTitleLine(buffer, yearCourseTitle(st));
    if (!note.empty()) addTitleLine(buffer, note);
}

// ---- the class roll's renderer ----

StyleName JClassRollListHeadingSection::defaultTextStyle() const {
    static const StyleName kStyle("HeadingClassRoll");
    return kStyle;
}

void JClassRollTableRenderer::registerTextStyles(JGraphicsPage& page) {
    JGenericTableRenderer::registerTextStyles(page);
    JTextStyles& s = page.textStyles();
    // All four styles are two sizes below the page's default font.
    const int32_t size = page.defaultFont().size - 2;
    s.defineTextStyle("HeadingClassRoll", "Arial", kFontRegular, size, 0x21 | kTextFit);
    // The caption rows are one line of the smaller type high: the Key captions and the ID
    // caption, aligned by their own columns, take the same size or lose their lower half.
    s.defineTextStyle("HeadingLeft", "Arial", kFontRegular, size, 0x20 | kTextFit);
    s.defineTextStyle("HeadingRight", "Arial", kFontRegular, size, 0x22 | kTextFit);
    s.defineTextStyle("HeadingCentre", "Arial", kFontRegular, size, 0x21 | kTextFit);
}

// ---- the report makers ----

namespace {

void startReport(JQotPreview& preview, JQotBuffer& store, bool refreshOptions) {
    // The old pages and report are dropped before anything else. Options are reread only when the
    // caller asks.
    preview.pages().clear();
    preview.release();
    if (refreshOptions) preview.readOptions(store);
}

// Hands the report to the preview, or makes its pages now.
void finishReport(JQotBuffer& store, JQotPreview& preview,
                  std::unique_ptr<JTableParameters> parameters, bool renderAtOnce) {
    if (renderAtOnce) {
        // The flags are marked as made for preview, then the parameters are refilled with them and
        // the table is rendered at once without a body factory; otherwise the preview keeps the
        // parameters. The preview is shown in both cases.
        JRendererFlags& flags = preview.flags();
        flags.setBits(kOptionPreviewMade);
        parameters->refill(flags.get());
        preview.pages().renderTable(flags, nullptr, *parameters);
    } else {
        preview.keepTable(std::move(parameters));
    }
    preview.show(store);
}

// Produces the factory that gives each rendered roll its own renderer, whose headings use the
// smaller caption styles.
JQotPreview::BodyFactoryMaker classRollBody() {
    return [](const JRendererFlags* flags) -> std::unique_ptr<JPaginateRendererFactory> {
        return std::make_unique<JMkClassRollTableRendererFactory>(flags);
    };
}

}  // namespace

void makeStatisticsReport(JQotBuffer& store, JQotPreview& preview, bool refreshOptions,
                          bool renderAtOnce) {
    startReport(preview, store, refreshOptions);
    recalculateForReport(store);
    preview.setLastReportKind(kReportStatistics);
    const JRendererFlags* flags = &preview.flags();
    std::unique_ptr<JTableParameters> parameters;
    // Only the detailed variant computes statistics here, before its class rows recompute them
    // class by class.
    if (flags->testAll(kOptionDetailed)) {
        store.computeStatistics();
        parameters = std::make_unique<JMkClassStatisticsDetailTableParameters>(
            flags, store, &store.currentClass());
    } else {
        parameters = std::make_unique<JMkClassStatisticsTableParameters>(flags, store,
                                                                         &store.currentClass());
    }
    finishReport(store, preview, std::move(parameters), renderAtOnce);
}

void makeStudentStatisticsReport(JQotBuffer& store, JQotPreview& preview, int namePercentIndex,
                                 bool refreshOptions, bool renderAtOnce) {
    startReport(preview, store, refreshOptions);
    // The name percent is set before recalculation, and the statistics are computed only after it.
    preview.setNamePercent(namePercentForIndex(namePercentIndex), store);
    recalculateForReport(store);
    preview.setLastReportKind(kReportStudentStatistics);
    store.computeStatistics();
    finishReport(store, preview,
                 std::make_unique<JMkStudentStatisticsTableParameters>(&preview.flags(), store,
                                                                       &store.currentClass()),
                 renderAtOnce);
}

void makeOutcomesReport(JQotBuffer& store, JQotPreview& preview, int namePercentIndex,
                        int columnCountIndex) {
    startReport(preview, store, true);
    preview.setNamePercent(namePercentForIndex(namePercentIndex), store);
    preview.setColumnCount(columnCountIndex, store);
    // With the alternate option, a content report is printed instead, without recalculation or a
    // kept table.
    if (preview.flags().testAll(kOptionAlternate)) {
        printContentReport(store, preview, kReportOutcomes);
        return;
    }
    recalculateForReport(store);
    preview.setLastReportKind(kReportOutcomes);
    auto parameters = std::make_unique<JMkStudentOutcomesTableParameters>(&preview.flags(), store,
                                                                          &store.currentClass());
    // A chosen column the page has no room for is named, never dropped without a word.
    if (auto* layout = dynamic_cast<JTableTemplateStudentOutcomes*>(parameters->getTemplate())) {
        // lineCount is called only for its effect, before columns() is read. For example, with 12
        // columns chosen and 8 shown, the message names 8 and 12.
        layout->lineCount();
        const int shown = static_cast<int>(layout->columns().size());
        if (layout->columnsChosen() > shown)
            store.hub().showError(
                formatMessage(kMsgColumnsLeftOut, {shown, layout->columnsChosen()}));
    }
    finishReport(store, preview, std::move(parameters), false);
}

void makeClassRollReport(JQotBuffer& store, JQotPreview& preview, int namePercentIndex) {
    startReport(preview, store, true);
    preview.setNamePercent(namePercentForIndex(namePercentIndex), store);
    preview.setLastReportKind(kReportClassRoll);
    JRendererFlags& flags = preview.flags();
    // A view of a single class keeps one roll for the preview, with the roll's body factory. A
    // view of all students renders every class now.
    if (!store.viewsAllStudents()) {
        preview.keepTable(
            std::make_unique<JMkClassRollTableParameters>(&flags, store, &store.currentClass()),
            classRollBody());
        preview.show(store);
        return;
    }
    // Every class on pages of its own, classes without students included.
    flags.setBits(kOptionPreviewMade | kOptionGrid);
    const JItem* printer = preview.pages().printer();
    // Pages are filled unless the printer is marked as a line saver; with no printer, they are
    // filled.
    flags.set(printer == nullptr || !printer->hasBits(kPrinterFlags, kPrinterLineSaver),
              kOptionFillPage);
    {
        SavedView saved(store);
        JMkClassRollTableRendererFactory body(&flags);
        RollNotices notices;
        // With no classes, the message is shown and a single page for all students is rendered
        // with the same text as its note.
        if (store.classes().count() == 0) {
            // No roll to print: one page with its title and headings says why.
            store.hub().showError(' ' + message(kMsgNoClassForRoll));
            JMkClassRollTableParameters parameters(&flags, store, &store.allStudents());
            parameters.note = message(kMsgNoClassForRoll);
            parameters.refill(flags.get());
            preview.pages().renderTable(flags, &body, parameters);
        }
        for (JItem* klass : store.classes()) {
            store.showClass(klass);
            // Each class is shown and sorted by name, descending in reverse mode, then gets its
            // own parameters.
            if (store.hasMode(kModeReverse))
                store.view().sortDescending(kStudentName);
            else
                store.view().sort(kStudentName);
            JMkClassRollTableParameters parameters(&flags, store, klass);
            // All classes share one RollNotices, so the weeks and start-date messages appear once
            // for the whole report rather than once for each class.
            parameters.shareNotices(&notices);
            parameters.refill(flags.get());
            preview.pages().renderTable(flags, &body, parameters);
        }
    }
    preview.show(store);
}

}  // namespace qo
