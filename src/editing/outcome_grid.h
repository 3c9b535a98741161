#pragma once

// The model behind the Outcomes page: outcomes as rows against tasks as columns, with each
// outcome's code and name, the links that make a task count towards an outcome, and the grid
// student's level and results. The window asks it for every cell's text, format, marks, tag
// and hint and hands it clicks and edits; it also edits an outcome's descriptor cut-offs and
// builds the outcome results table that Copy puts on the clipboard.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/string_table.h"

namespace qo {

class DialogPort;
class JItem;
class JMkTaskItem;
class JQotBuffer;

// Grid coordinates.
inline constexpr int kOutcomeNameRow = 1;     // the grid student's name, the task names
inline constexpr int kOutcomeHeadingRow = 2;  // "Code", "Outcome name", "Level", the maxima
inline constexpr int kOutcomeFirstRow = 3;    // row r is outcome r - 3
inline constexpr int kOutcomeTagColumn = 0;
inline constexpr int kOutcomeNumberColumn = 1;
inline constexpr int kOutcomeCodeColumn = 2;
inline constexpr int kOutcomeNameColumn = 3;
inline constexpr int kOutcomeLevelColumn = 4;
inline constexpr int kOutcomeFirstTaskColumn = 5;  // column c is task c - 5

// Text-drawing flags of a cell (the usual DrawText values).
inline constexpr int32_t kDrawNoPrefix = 2048;
inline constexpr int32_t kDrawRight = 2;
inline constexpr int32_t kDrawWordBreak = 16;
// Cell marks of an outcome row's task cell.
inline constexpr int32_t kOutcomeCellLinked = 0x10000000;
inline constexpr int32_t kOutcomeCellUnlinked = 0x20000000;

class JQotOutcomeGridUI {
public:
    explicit JQotOutcomeGridUI(JQotBuffer& store);

    // The student whose levels and results are shown (null: none).
    void setStudent(JItem* student) { m_student = student; }
    JItem* student() const { return m_student; }
    // The refresh's part: the store's current student (none for the placeholder).
    void takeCurrentStudent();

    int rowCount() const;
    int colCount() const;
    int fixedRowCount() const;
    int fixedColCount(bool editing) const;

    JItem* outcomeAtRow(int row) const;
    JMkTaskItem* taskAtColumn(int column) const;

    // Also makes the last item the outcome for its code, name and level cells, none otherwise.
    std::string cellText(int row, int column);
    JItem* itemAtCell() const { return m_lastItem; }
    int32_t cellFormat(int row, int column) const;
    int32_t cellMarks(int row, int column) const;
    bool cellTagged(int row, int column) const;
    std::string cellHint(int row, int column) const;

    // Code and name cells keep the text, trimmed; any other cell is left alone.
    void setCellText(int row, int column, std::string_view text);
    // A task cell of an outcome row toggles the link, column 0 the outcome's tag.
    void toggleAtCell(int row, int column);
    // A pointer press: the right button toggles any cell while outcomes are not locked; any
    // other press (or any press while they are locked) only the tag column.
    void pressAt(int row, int column, bool rightButton);
    // An editor opening on a cell: an outcome's cells are recorded for undo, a group of their own.
    void beginEdit(int row, int column);
    // The editor closed without a change: the record beginEdit made is dropped, unless later
    // records came after it.
    void cancelEdit();

    void setCurrentOutcome(int row);
    JItem* currentOutcome() const;
    // The grid row of the current outcome (-1 when none).
    int currentRow() const;

    // The descriptor cut-offs of the current outcome in the string-grid dialog; on OK stored in
    // the outcome's own cut-offs. Answers whether they were stored.
    bool editCutoffs(DialogPort& dialogs);

private:
    bool isOutcomeRow(int row) const { return outcomeAtRow(row) != nullptr; }

    JQotBuffer& m_store;
    JItem* m_student = nullptr;
    JItem* m_lastItem = nullptr;
    int m_editRecords = -1;  // the undo list's record count after beginEdit, -1 when none
};

// The table Copy puts on the clipboard while the Outcomes page is shown: a heading row, then a
// row per shown student (the tagged ones when any is tagged) and outcome (the tagged ones when
// any is tagged), student by student.
JStringTable outcomeResultsTable(JQotBuffer& store);

// The cut-off table of an outcome (row 0 "Descriptor", "Cut-off", a row per descriptor) and
// the stored form of an edited one (the cut-offs joined by "|" in 30 slots).
JStringTable cutoffTable(JQotBuffer& store, const JItem& outcome);
std::string cutoffText(const JTable& table);

}  // namespace qo
