#pragma once

// The universal table: the one layout every importer fills and the CSV export writes. Row 0 is
// the header; columns 0-13 carry the fixed names "Class" ... "SID" and the columns after them
// are tasks, headed by the task's name and optionally "|" and its maximum (‹Test 1|50›). An
// optional defaults row 1 holds "QOLVN-1", the default course and year and each task column's
// maximum. Then one row per student in a class; a "skip" in the Flag column leaves the row out.
//
// When a table is applied its columns are found by their header text, so a file that carries
// the header row may order its columns freely. The helper offers the table-level operations
// the import commands need; it wraps a table it does not own.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/string_table.h"

namespace qo {

// The fixed columns, in the order the importers write them.
enum UniversalColumn : int {
    kUniClass = 0,
    kUniTeacher = 1,
    kUniFamily = 2,
    kUniGiven = 3,
    kUniGender = 4,
    kUniNote = 5,
    kUniComment = 6,
    kUniTeacherFamily = 7,
    kUniTeacherGiven = 8,
    kUniYear = 9,
    kUniCourse = 10,
    kUniPreferred = 11,
    kUniFlag = 12,
    kUniSID = 13,
};
inline constexpr int kUniFixedColumns = 14;
inline constexpr int kUniFirstTaskColumn = 14;
// The universal table holds 256 columns: column 255 is the last a task may use.
inline constexpr int kUniColumnLimit = 256;

// "Class", "Teacher", ... "SID" for columns 0-13.
const std::string& universalColumnName(int column);

// The course of a row cleaned of its year: the year text, then the number the year's digits
// make, then ‹Y› and that number are removed from its start, then it is trimmed. With the year
// ‹Year 10›, ‹Year 10 Science› becomes ‹Science› and ‹10SCI› becomes ‹SCI›.
std::string courseWithoutYear(std::string_view course, std::string_view year);

// The column of row 0 headed by the name (ASCII case folded, the last match), -1 when none.
int findHeaderColumn(const JTable& table, std::string_view name);

// A task column header split into the task's name and maximum: ‹Test 1|50› gives ‹Test 1› and
// ‹50›; a maximum beginning with "R" names a rank task, ‹Essay|R› gives ‹Essay Rank› and no
// maximum (rank true).
struct TaskHeader {
    std::string name;
    std::string maximum;
    bool hasMaximum = false;
    bool rank = false;
};
TaskHeader splitTaskHeader(std::string_view header);

class JUniversalTableHelper {
public:
    using Row = std::array<std::string, kUniFixedColumns>;

    explicit JUniversalTableHelper(JStringTable& table) : m_table(table) {}

    JStringTable& table() const { return m_table; }

    // Clears the table and writes the 14 fixed names into the row.
    void writeHeader(int row);
    // Writes the 14 fixed cells of a row, the course cleaned of the year first.
    void addRow(int row, Row cells);
    // Empties the header of each fixed column that carries details (gender, note, comment,
    // teachers, preferred name, ID) when no data row fills it: a layout without such details
    // then leaves them as the markbook holds them instead of blanking them.
    void dropUnfilledDetailColumns();
    // Results written with a decimal comma (‹12,5›, ‹e7,5›) in the task columns of the data
    // rows and the defaults row take a decimal point, as the markbook writes them.
    void useDecimalPoints();
    // Puts a cell unless its column lies beyond the table's last column; those are counted.
    bool putCell(int row, int column, std::string text);
    int droppedCells() const { return m_dropped; }
    void countDropped(int cells) { m_dropped += cells; }

    // The column headed by the name (ASCII case folded, the last match), -1 when none.
    int columnOf(std::string_view name) const;
    // The column of a fixed name, -1 when the header lacks it.
    int fixedColumn(int column) const { return columnOf(universalColumnName(column)); }
    // The cell of a fixed column in a row (empty when the column is missing).
    const std::string& fixedCell(int row, int column) const;

    bool hasDefaultsRow() const;
    // 2 with the defaults row, else 1.
    int firstDataRow() const;

    void mergeCourseVariants();
    void applyDefaults();
    void fillMissingYear();
    // The three above, in this order.
    void normalise();

    // A row's course key, its year and course joined by ", " (‹Year 10, Science›); its student
    // key, family and given names joined by a blank.
    std::string courseKey(int row) const;
    std::string studentKey(int row) const;
    // The distinct keys of the data rows, sorted.
    std::vector<std::string> courseList() const;
    std::vector<std::string> studentList() const;
    static std::string yearPart(std::string_view courseKey);
    static std::string coursePart(std::string_view courseKey);

    // Flag empty for the rows of the course, "skip" for every other data row.
    void selectCourse(std::string_view courseKey);
    void skipAll();
    void unskipStudent(std::string_view studentKey);
    bool isSkipped(int row) const;
    // The header cell becomes empty, so the column is ignored when the table is applied.
    void clearHeader(int column);
    // Removes every column whose header is not one of the names.
    void keepColumns(const std::vector<std::string>& names);

private:
    // The Flag column, added to the header when the table has none.
    int flagColumn();
    std::vector<int> dataRows() const;
    void fillColumn(int column);
    std::string keyOf(int row, int first, int second, int number) const;

    JStringTable& m_table;
    int m_dropped = 0;
};

}  // namespace qo
