/*
 * Builds and edits the universal table through a helper that wraps a string table it does not own.
 * An importer calls writeHeader, which clears the table, then addRow for each student. It then
 * runs normalise, useDecimalPoints and dropUnfilledDetailColumns. Every fixed column is found
 * again by its header text on each use, so clearing or adding a header changes which column later
 * calls reach. The course and student keys built from the Year/Course and Family/Given cells drive
 * the Flag column, which selectCourse, skipAll and unskipStudent rewrite.
 */
#include "exchange/universal_table.h"

#include <algorithm>
#include <set>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// Only ASCII digits count, whatever the locale.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Orders keys as a list box shows them: letters without case, then by bytes.
bool keyLess(const std::string& a, const std::string& b) {
    // Keys equal without case are ordered by bytes, so ‹ABC› comes before ‹abc› ('A' is 65, 'a'
    // 97) and the order is total.
    const int c = compareToIgnoreCase(a, b);
    return c != 0 ? c < 0 : a < b;
}

std::vector<std::string> sortedDistinct(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end(), keyLess);
    // std::unique compares with ==, so ‹ABC› and ‹abc› both survive. They sit next to each other
    // after the sort.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

}  // namespace

const std::string& universalColumnName(int column) {
    // The names come from consecutive message numbers starting at kMsgUniversalClass. They are
    // built once, on the first call.
    static const std::array<std::string, kUniFixedColumns> names = [] {
        std::array<std::string, kUniFixedColumns> n;
        for (int k = 0; k < kUniFixedColumns; ++k)
            n[static_cast<std::size_t>(k)] = message(kMsgUniversalClass + k);
        return n;
    }();
    static const std::string kNone;
    // An out-of-range column gets an empty name; findHeaderColumn never matches an empty name, so
    // fixedColumn then gives -1.
    if (column < 0 || column >= kUniFixedColumns) return kNone;
    return names[static_cast<std::size_t>(column)];
}

std::string courseWithoutYear(std::string_view course, std::string_view year) {
    std::string c(course);
    // The three removals run one after another on the same text. With year ‹Year 10›, ‹Y10SCI›
    // passes the first two untouched and loses ‹Y10›, giving ‹SCI›.
    if (!year.empty() && startsWithIgnoreCase(c, year)) c = c.substr(year.size());
    bool hasDigit = false;
    for (char ch : year) hasDigit = hasDigit || isDigit(ch);
    if (hasDigit) {
        std::string number;
        try {
            number = intToText(digitsValue(year));
        } catch (const JException&) {
            number.clear();  // a year whose digits overflow names no number to remove
        }
        if (!number.empty()) {
            if (startsWith(c, number)) c = c.substr(number.size());
            const std::string withY = "Y" + number;
            if (startsWithIgnoreCase(c, withY)) c = c.substr(withY.size());
        }
    }
    return trim(c);
}

TaskHeader splitTaskHeader(std::string_view header) {
    TaskHeader h;
    // Only the first bar splits: ‹Test|5|0› gives the name ‹Test› and the maximum ‹5|0›.
    const std::size_t bar = header.find('|');
    if (bar == std::string_view::npos) {
        h.name = std::string(header);
        return h;
    }
    h.name = std::string(header.substr(0, bar));
    const std::string_view maximum = header.substr(bar + 1);
    // ‹Essay|r› and ‹Essay|Rank› both make a rank task. ‹Test|› gives hasMaximum with an empty
    // maximum.
    if (!maximum.empty() && (maximum[0] == 'R' || maximum[0] == 'r')) {
        h.rank = true;
        h.name = formatMessage(kMsgRankTaskName, {}, {h.name});
    } else {
        h.maximum = std::string(maximum);
        h.hasMaximum = true;
    }
    return h;
}

// ---- building ----

void JUniversalTableHelper::writeHeader(int row) {
    // Everything already in the table is discarded, so this must come before any addRow.
    m_table.clear();
    for (int k = 0; k < kUniFixedColumns; ++k) m_table.put(row, k, universalColumnName(k));
}

void JUniversalTableHelper::addRow(int row, Row cells) {
    // The course is cleaned with the row's own year before any cell is written.
    cells[kUniCourse] = courseWithoutYear(cells[kUniCourse], cells[kUniYear]);
    for (int k = 0; k < kUniFixedColumns; ++k)
        m_table.put(row, k, std::move(cells[static_cast<std::size_t>(k)]));
}

void JUniversalTableHelper::dropUnfilledDetailColumns() {
    static constexpr int kDetails[] = {
        kUniTeacher,       kUniGender,       kUniNote,      kUniComment,
        kUniTeacherFamily, kUniTeacherGiven, kUniPreferred, kUniSID};
    // The defaults row is not among the data rows, so its maxima never count as filling a detail
    // column.
    const std::vector<int> rows = dataRows();
    for (int column : kDetails) {
        // A column whose header was already cleared is not found and is passed over.
        const int k = fixedColumn(column);
        if (k < 0) continue;
        const bool filled = std::any_of(rows.begin(), rows.end(),
                                        [&](int r) { return !m_table.get(r, k).empty(); });
        if (!filled) clearHeader(k);
    }
}

namespace {

// Where the number of a result written with a decimal comma has its comma: ‹12,5›, ‹-0,25›,
// ‹e12,5› (an estimate) or ‹!7,5› (locked); npos for any other text.
std::size_t decimalCommaAt(std::string_view text) {
    // Up to two markers from "!eEnN" may lead. ‹e12,5› gives 3; ‹12,5 ›, ‹1,234,5›, ‹,5› and ‹12,›
    // give npos.
    std::size_t i = 0;
    while (i < text.size() && i < 2 &&
           std::string_view("!eEnN").find(text[i]) != std::string_view::npos)
        ++i;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t digits = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == digits || i >= text.size() || text[i] != ',') return std::string_view::npos;
    const std::size_t comma = i++;
    const std::size_t fraction = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i == fraction || i != text.size() ? std::string_view::npos : comma;
}

}  // namespace

void JUniversalTableHelper::useDecimalPoints() {
    // Only the task columns hold numbers: a note's or a name's comma stays.
    std::vector<bool> task;
    const int last = m_table.lastColumnInRow(0);
    for (int k = 0; k <= last; ++k) {
        const std::string& header = m_table.get(0, k);
        bool fixed = false;
        // A header that equals any fixed name, in any column and without regard to case, marks a
        // non-task column.
        for (int f = 0; f < kUniFixedColumns; ++f)
            fixed = fixed || equalsIgnoreCase(header, universalColumnName(f));
        task.push_back(!header.empty() && !fixed);
    }
    for (const JTableItemStr& item : m_table.items()) {
        const int k = item.column();
        // Row 0 is the only row left alone, so a defaults row's maxima are converted along with
        // the results.
        if (item.row() == 0 || k > last || !task[static_cast<std::size_t>(k)]) continue;
        const std::size_t comma = decimalCommaAt(item.text);
        if (comma == std::string_view::npos) continue;
        // Only the comma found changes: ‹!7,5› becomes ‹!7.5›.
        std::string text = item.text;
        text[comma] = '.';
        m_table.put(item.row(), k, std::move(text));
    }
}

bool JUniversalTableHelper::putCell(int row, int column, std::string text) {
    // Columns from 256 on are refused here even where the table itself could hold them. Every
    // refusal is counted for droppedCells.
    if (column < 0 || column >= kUniColumnLimit || !JTable::isValidCell(row, column)) {
        ++m_dropped;
        return false;
    }
    m_table.put(row, column, std::move(text));
    return true;
}

// ---- finding ----

int findHeaderColumn(const JTable& table, std::string_view name) {
    if (name.empty()) return -1;
    int found = -1;
    const int last = table.lastColumnInRow(0);
    // The scan does not stop at a match: with ‹Year› at columns 9 and 20, 20 is returned.
    for (int k = 0; k <= last; ++k)
        if (equalsIgnoreCase(table.get(0, k), name)) found = k;
    return found;
}

int JUniversalTableHelper::columnOf(std::string_view name) const {
    return findHeaderColumn(m_table, name);
}

const std::string& JUniversalTableHelper::fixedCell(int row, int column) const {
    static const std::string kNone;
    const int k = fixedColumn(column);
    return k < 0 ? kNone : m_table.get(row, k);
}

bool JUniversalTableHelper::hasDefaultsRow() const {
    // The marker is looked for only in row 1, column 0.
    return m_table.get(1, 0) == message(kMsgDefaultsRowMark);
}

int JUniversalTableHelper::firstDataRow() const {
    return hasDefaultsRow() ? 2 : 1;
}

std::vector<int> JUniversalTableHelper::dataRows() const {
    std::vector<int> rows;
    const int count = m_table.rowCount();
    for (int r = firstDataRow(); r < count; ++r) rows.push_back(r);
    return rows;
}

void JUniversalTableHelper::fillColumn(int column) {
    m_table.fillColumn(firstDataRow(), column);
}

// ---- normalising ----

void JUniversalTableHelper::mergeCourseVariants() {
    const int courseColumn = fixedColumn(kUniCourse);
    if (courseColumn < 0) return;
    const int first = firstDataRow();
    const int count = m_table.rowCount();
    std::vector<bool> handled(static_cast<std::size_t>(std::max(count, 0)), false);
    // The column is scanned once for every distinct course: it is read into a list first, and
    // the list follows each change written back to the table.
    std::vector<std::string> courses(static_cast<std::size_t>(std::max(count, 0)));
    for (int r = first; r < count; ++r)
        courses[static_cast<std::size_t>(r)] = m_table.get(r, courseColumn);
    for (int r = first; r < count; ++r) {
        if (handled[static_cast<std::size_t>(r)]) continue;
        const std::string course = courses[static_cast<std::size_t>(r)];
        const std::size_t length = course.size();
        // A course of one character has no prefix to merge under.
        if (length <= 1) continue;
        // Rows whose course has the same length and starts with the prefix, ignoring case, are
        // grouped. ‹Science A› and ‹science B› become ‹Science›; ‹Science A› alone stays as it is.
        const std::string prefix = trim(std::string_view(course).substr(0, length - 1));
        std::vector<int> collected;
        std::set<std::string> distinct;
        // Only rows from r on are scanned; earlier rows were handled or rewritten in earlier
        // passes.
        for (int j = r; j < count; ++j) {
            const std::string& other = courses[static_cast<std::size_t>(j)];
            if (other.size() != length || !startsWithIgnoreCase(other, prefix)) continue;
            collected.push_back(j);
            if (distinct.size() < 2) distinct.insert(other);  // two tell that there are variants
            if (other == course) handled[static_cast<std::size_t>(j)] = true;
        }
        if (distinct.size() > 1)
            for (int j : collected) {
                m_table.put(j, courseColumn, prefix);
                courses[static_cast<std::size_t>(j)] = prefix;
            }
    }
}

void JUniversalTableHelper::applyDefaults() {
    if (!hasDefaultsRow()) return;
    // The default course and year are read from columns 1 and 2 by position, not by header.
    const std::string course = trim(m_table.get(1, 1));
    const std::string year = trim(m_table.get(1, 2));
    // An empty default leaves its column untouched.
    const int courseColumn = course.empty() ? -1 : fixedColumn(kUniCourse);
    const int yearColumn = year.empty() ? -1 : fixedColumn(kUniYear);
    if (courseColumn >= 0) fillColumn(courseColumn);
    if (yearColumn >= 0) fillColumn(yearColumn);
    for (int r : dataRows()) {
        // A cell holding only blanks counts as empty and takes the default.
        if (courseColumn >= 0 && trim(m_table.get(r, courseColumn)).empty())
            m_table.put(r, courseColumn, course);
        if (yearColumn >= 0 && trim(m_table.get(r, yearColumn)).empty())
            m_table.put(r, yearColumn, year);
    }
}

void JUniversalTableHelper::fillMissingYear() {
    int yearColumn = fixedColumn(kUniYear);
    if (yearColumn < 0) {
        // A table without a Year column has no year on any row.
        yearColumn = std::max(m_table.columnCount(), kUniFixedColumns);
        if (yearColumn >= kUniColumnLimit) return;
        m_table.put(0, yearColumn, universalColumnName(kUniYear));
    }
    const std::string unknown = message(kMsgYearUnknownX);
    fillColumn(yearColumn);
    for (int r : dataRows())
        if (trim(m_table.get(r, yearColumn)).empty()) m_table.put(r, yearColumn, unknown);
}

void JUniversalTableHelper::normalise() {
    // Defaults come after merging, so default courses are never merged. Unknown years come last,
    // so a default year takes precedence.
    mergeCourseVariants();
    applyDefaults();
    fillMissingYear();
}

// ---- keys and selections ----

std::string JUniversalTableHelper::courseKey(int row) const {
    // A missing Year or Course column contributes an empty part. ‹Year 10› and ‹Science› give
    // ‹Year 10, Science›.
    return keyOf(row, fixedColumn(kUniYear), fixedColumn(kUniCourse), kMsgCourseKey);
}

std::string JUniversalTableHelper::studentKey(int row) const {
    return keyOf(row, fixedColumn(kUniFamily), fixedColumn(kUniGiven), kMsgTwoTexts);
}

std::string JUniversalTableHelper::keyOf(int row, int first, int second, int number) const {
    static const std::string kNone;
    return formatMessage(number, {},
                         {first < 0 ? kNone : m_table.get(row, first),
                          second < 0 ? kNone : m_table.get(row, second)});
}

std::vector<std::string> JUniversalTableHelper::courseList() const {
    const int year = fixedColumn(kUniYear);
    const int course = fixedColumn(kUniCourse);
    std::vector<std::string> keys;
    for (int r : dataRows()) keys.push_back(keyOf(r, year, course, kMsgCourseKey));
    return sortedDistinct(std::move(keys));
}

std::vector<std::string> JUniversalTableHelper::studentList() const {
    const int family = fixedColumn(kUniFamily);
    const int given = fixedColumn(kUniGiven);
    std::vector<std::string> keys;
    for (int r : dataRows()) keys.push_back(keyOf(r, family, given, kMsgTwoTexts));
    return sortedDistinct(std::move(keys));
}

std::string JUniversalTableHelper::yearPart(std::string_view courseKey) {
    // Everything before the first comma. A course holding a comma stays whole in coursePart: ‹Year
    // 10, Art, Design› gives ‹Art, Design›.
    return beforeFirst(courseKey, ',');
}

std::string JUniversalTableHelper::coursePart(std::string_view courseKey) {
    const std::size_t comma = courseKey.find(',');
    // A key without a comma has no course part.
    if (comma == std::string_view::npos) return {};
    return trim(courseKey.substr(comma + 1));
}

int JUniversalTableHelper::flagColumn() {
    int k = fixedColumn(kUniFlag);
    if (k >= 0) {
        fillColumn(k);
        return k;
    }
    // An empty header at column 12 is reused; otherwise the flag goes after the last column. A
    // result of -1 means no room, and the callers then change nothing.
    k = m_table.get(0, kUniFlag).empty() ? kUniFlag
                                         : std::max(m_table.columnCount(), kUniFixedColumns);
    if (k >= kUniColumnLimit) return -1;
    m_table.put(0, k, universalColumnName(kUniFlag));
    fillColumn(k);
    return k;
}

void JUniversalTableHelper::selectCourse(std::string_view key) {
    const int flag = flagColumn();
    if (flag < 0) return;
    const std::string skip = message(kMsgSkipFlag);
    const int year = fixedColumn(kUniYear);
    const int course = fixedColumn(kUniCourse);
    for (int r : dataRows())
        m_table.put(r, flag, keyOf(r, year, course, kMsgCourseKey) == key ? std::string() : skip);
}

void JUniversalTableHelper::skipAll() {
    const int flag = flagColumn();
    if (flag < 0) return;
    const std::string skip = message(kMsgSkipFlag);
    for (int r : dataRows()) m_table.put(r, flag, skip);
}

void JUniversalTableHelper::unskipStudent(std::string_view key) {
    const int flag = flagColumn();
    if (flag < 0) return;
    const int family = fixedColumn(kUniFamily);
    const int given = fixedColumn(kUniGiven);
    for (int r : dataRows())
        if (keyOf(r, family, given, kMsgTwoTexts) == key) m_table.put(r, flag, std::string());
}

bool JUniversalTableHelper::isSkipped(int row) const {
    // Blanks around the flag and its case are ignored, so ‹ SKIP › counts as skipped.
    return equalsIgnoreCase(trim(fixedCell(row, kUniFlag)), message(kMsgSkipFlag));
}

void JUniversalTableHelper::clearHeader(int column) {
    // A missing header cell is not created.
    if (m_table.hasCell(0, column)) m_table.put(0, column, std::string());
}

void JUniversalTableHelper::keepColumns(const std::vector<std::string>& names) {
    // An empty table is left as it is.
    if (m_table.cellCount() == 0) return;
    // Columns are removed from right to left, so a removal never shifts a column not yet visited.
    for (int k = m_table.columnCount() - 1; k >= 0; --k) {
        const std::string& header = m_table.get(0, k);
        const bool keep = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return equalsIgnoreCase(n, header);
        });
        if (!keep && m_table.cellCount() > 0) m_table.removeColumn(k);
    }
}

}  // namespace qo
