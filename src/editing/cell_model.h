#pragma once

// The marks grid as the store sees it: what each cell shows, how it is drawn, which marks and
// hint it carries, what the in-cell editor starts with, and what an edit or a click does. The
// grid widget asks these operations for everything it draws and reports every edit and click
// to them, so the rules can be tested without a display.
//
// Rows: 0 the tag row, 1 the task names, 2 the maxima, 3 on the shown students in view order.
// Columns: 0 the tag, 1 the row number, 2 the class, 3 ID, 4 preferred, 5 family and 6 given
// name, 7 on the tasks in list order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qo {

class JItem;
class JQotBuffer;

enum class CellAlignment { Left, Centre, Right };

struct CellFormat {
    // Texts are drawn inset by this many pixels at the left, right and top, without prefix
    // characters.
    static constexpr int kInset = 2;
    CellAlignment alignment = CellAlignment::Left;
    bool wordBreak = false;  // the task names
};

// The small pictures a cell carries; the note mark sits at the right edge, the others follow
// one another from the left.
inline constexpr uint32_t kCellMarkTag = 1;
inline constexpr uint32_t kCellMarkCalculation = 2;
inline constexpr uint32_t kCellMarkFrozen = 4;  // drawn as a second calculation picture
inline constexpr uint32_t kCellMarkLock = 8;
inline constexpr uint32_t kCellMarkNote = 16;

// Text measurement in the grid's font; the front end implements it for its font.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual int textWidth(std::string_view text) const = 0;
    virtual int textHeight(std::string_view text) const = 0;
};

// Sizes in pixels, counts of cells.
struct GridGeometry {
    int rowCount = 0;
    int columnCount = 0;
    int fixedRows = 0;
    int fixedColumns = 0;
    int rowHeight = 0;          // every row but the task names
    int taskNameRowHeight = 0;  // row 1
    int defaultColumnWidth = 0;
    std::vector<int> columnWidths;  // one per column; zero for a hidden column

    int rowHeightAt(int row) const { return row == 1 ? taskNameRowHeight : rowHeight; }
};

// What a pointer press on a cell asks for, after the tag clicks were handled.
enum class CellClick {
    None,               // a tag was toggled, or nothing happens
    Select,             // an ordinary cell: make it current
    CalculationDialog,  // the calculation picture of a calculated task
    TaskNote,
    ClassNote,
    StudentNote,
};

struct NameModes {
    bool students = false;
    bool tasks = false;
    bool classes = false;
};

class JQotCellModel {
public:
    explicit JQotCellModel(JQotBuffer& store);

    JQotBuffer& store() const { return m_store; }
    // The names-editing modes that are on (Edit > Student, Task, Class): they open the fixed
    // rows and columns whose names they edit and change what a click on a name does.
    void setNameModes(const NameModes& modes) { m_modes = modes; }
    const NameModes& nameModes() const { return m_modes; }

    int rowCount() const;
    int columnCount() const;
    int fixedRows() const;
    int fixedColumns() const;

    std::string cellText(int row, int column);
    CellFormat cellFormat(int row, int column) const;
    uint32_t cellMarks(int row, int column) const;
    // May first recompute the statistics, when they are out of date.
    std::string cellHint(int row, int column);
    std::string editText(int row, int column);
    // The student, task or class whose field the cell last asked for shows; null for none.
    JItem* itemAtCell() const { return m_item; }
    // Whether the in-cell editor may open there: outside the fixed part, on a field of an item.
    bool isEditable(int row, int column);

    // Records the item the cell shows for undo, as one group, before the editor opens.
    void beginEdit(int row, int column);
    // Delete or Backspace on a result cell: the result is emptied as one undoable change.
    // Answers whether the cell was a student's result.
    bool clearResult(int row, int column);
    // The editor closed without storing: the record beginEdit made goes again, so the next
    // Undo takes back a real change.
    void cancelEdit();
    // The editor's text, trimmed at both ends, into the store.
    void setCellText(int row, int column, std::string_view text);
    // Makes the row's student and the column's task current; a row or column of the fixed
    // part leaves the current one as it is.
    void setCurrentCell(int row, int column);
    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    // The grid's cell for the store's current student and task (after a refresh).
    int rowOfCurrentStudent() const;
    int columnOfCurrentTask() const;

    // The tag clicks: row 0 on a task, row 2 column 1 (the current class), column 0 of a
    // student row (with extend, the range up to the nearest tagged student). Answers whether a
    // tag was toggled.
    bool toggleTagAtCell(int row, int column, bool extend);
    // A left press: the calculation picture, the note editors, then the tags. onCalcPicture
    // tells whether the press was on the calculation picture of row 0.
    CellClick pointerPress(int row, int column, bool shift, bool onCalcPicture);

    // Enter on the current cell: moves one row down (asked of the window through the hub)
    // when a real task is current and the row is not the last. Answers whether it asked.
    bool enterPressed();
    // Leaving the grid while a result that feeds a calculation changed asks for a refresh.
    void leaveGrid();

    // The status line for the current cell: "# : #  -  $" or, with a task, with the task name
    // and the result too. Empty without a current student.
    std::string statusText() const;

    // Sizes from the Appearance preferences, measured in the grid's font (fontName, fontSize);
    // markWidth and markHeight are those of the tag picture.
    GridGeometry geometry(const TextMetrics& metrics, int markWidth, int markHeight) const;
    std::string fontName() const;
    int fontSize() const;

private:
    JItem* lookup(int row, int column);

    JQotBuffer& m_store;
    NameModes m_modes;
    JItem* m_item = nullptr;
    int m_currentRow = -1;
    int m_currentColumn = -1;
    int m_editRecords = -1;  // the undo record count just after beginEdit recorded
};

}  // namespace qo
