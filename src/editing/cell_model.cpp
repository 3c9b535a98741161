/*
 * Answers a grid view's questions about the marks held in the store. Rows past the heading rows
 * are the students of the current view; columns from kGridFirstTaskColumn on are the tasks, with
 * tag, number, class and name columns before them. Most queries map a cell to a student, task or
 * class through the store, and lookup() also remembers that item in m_item. Edits go through the
 * store's undo list: beginEdit records the item, setCellText commits, and cancelEdit drops the
 * record only if nothing was added since. Clicks and Enter change tags or the store's current
 * student and task and post messages on the store channel; geometry() turns appearance preferences
 * and font metrics into row heights and column widths.
 */
#include "editing/cell_model.h"

#include <algorithm>
#include <cmath>

#include "calc/calc_base.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/calculation_text.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {

namespace {

// Column 0 holds student tags, column 1 the running number and column 2 the class name; row 0
// holds each task's tag and calculation marks.
constexpr int kTagColumn = 0;
constexpr int kNumberColumn = 1;
constexpr int kClassColumn = 2;
constexpr int kTagRow = 0;

// The text the sizes are measured with: a digit for widths, capitals and a descender for
// the height.
constexpr std::string_view kWidthSample = "0";
constexpr std::string_view kHeightSample = "Xyz";

// Every cell left of the first task column or above the first student row is a heading of some
// kind.
bool isTaskColumn(int column) {
    return column >= kGridFirstTaskColumn;
}

bool isStudentRow(int row) {
    return row >= kGridFirstStudentRow;
}

}  // namespace

JQotCellModel::JQotCellModel(JQotBuffer& store) : m_store(store) {}

// One row per student in the current view, plus the heading rows; an empty view still has its
// headings.
int JQotCellModel::rowCount() const {
    return m_store.view().count() + kGridFirstStudentRow;
}

// Counts every task in the store, tagged or not, plus the columns before the first task.
int JQotCellModel::columnCount() const {
    return m_store.tasks().count() + kGridFirstTaskColumn;
}

// With an empty view, or in task or class mode, only the tag row stays fixed; otherwise every
// heading row does.
int JQotCellModel::fixedRows() const {
    const bool tasksOrClasses = m_modes.tasks || m_modes.classes;
    if (m_store.view().isEmpty() || tasksOrClasses) return 1;
    return kGridFirstStudentRow;
}

// With tasks present and none of the student or class modes set, every column before the first
// task stays fixed. Otherwise the appearance flags choose where fixing ends: with ID and preferred
// names both shown it ends at the ID column, because ID is tested first.
int JQotCellModel::fixedColumns() const {
    const bool studentsOrClasses = m_modes.students || m_modes.classes;
    if (!m_store.tasks().isEmpty() && !studentsOrClasses) return kGridFirstTaskColumn;
    const int32_t flags = m_store.preferenceInt(kPrefAppearance, kPrefFlags);
    if ((flags & kAppearShowID) != 0) return kGridIDColumn;
    if ((flags & kAppearShowPreferredName) != 0) return kGridPreferredColumn;
    return kGridFamilyColumn;
}

// ---- what a cell shows ----

JItem* JQotCellModel::lookup(int row, int column) {
    // Reset first, so that m_item never keeps a previous cell's item when this cell has none.
    m_item = nullptr;
    const bool classViewed = !m_store.viewsAllStudents();
    if (isTaskColumn(column)) {
        JItem* task = m_store.taskAtColumn(column);
        if (task == nullptr) return nullptr;
        if (row < kGridFirstStudentRow) {
            m_item = task;
        } else {
            m_item = m_store.studentAtRow(row);
        }
    } else if (row == kGridTaskNameRow) {
        // The teacher cells of the task-name row and the class-name cell of the maximum row stand
        // for the class only while a single class is viewed.
        if (classViewed && (column == kGridFamilyColumn || column == kGridGivenColumn))
            m_item = &m_store.currentClass();
    } else if (row == kGridMaximumRow) {
        if (classViewed && column == kGridFamilyColumn) m_item = &m_store.currentClass();
    } else if (isStudentRow(row) && column >= kGridIDColumn) {
        // Student rows give their student from the ID column on; the tag, number and class columns
        // give nothing.
        m_item = m_store.studentAtRow(row);
    }
    return m_item;
}

std::string JQotCellModel::cellText(int row, int column) {
    // Calls lookup first, so m_item matches this cell even when the text is read elsewhere.
    JItem* item = lookup(row, column);
    if (isTaskColumn(column)) {
        if (item == nullptr) return {};
        JItem* task = m_store.taskAtColumn(column);
        switch (row) {
            case kTagRow:
                return task->getValue(kTaskReservedA);
            case kGridTaskNameRow:
                return task->getValue(kTaskName);
            case kGridMaximumRow:
                return task->getValue(kTaskMaximum);
            default:
                // Result cells are rounded to the task's decimal places; editText gives the
                // unrounded text instead.
                return roundDecimals(resultText(*item, *task), taskDecimalPlaces(*task));
        }
    }
    const JMkClassItem& klass = m_store.currentClass();
    if (row == kGridTaskNameRow) {
        if (column == kGridFamilyColumn) return klass.getValue(kClassTeacherFamily);
        if (column == kGridGivenColumn) return klass.getValue(kClassTeacherGiven);
        return {};
    }
    if (row == kGridMaximumRow) {
        // The maximum row shows the store's captions over the ID and preferred-name columns, and
        // the class name over the family names.
        if (column == kGridIDColumn) return m_store.captionSID();
        if (column == kGridPreferredColumn) return m_store.captionPreferred();
        if (column == kGridFamilyColumn) return klass.getValue(kClassName);
        return {};
    }
    if (!isStudentRow(row)) return {};
    JItem* student = m_store.studentAtRow(row);
    if (student == nullptr) return {};
    switch (column) {
        case kNumberColumn:
            return intToText(row - 2);
        case kClassColumn: {
            // The class column is empty while one class is viewed. Otherwise the student's class
            // is found by its key, and a key that matches no class gives empty text.
            if (!m_store.viewsAllStudents()) return {};
            const JItem* own = m_store.classes().findKey(student->getInt(kStudentClassKey));
            return own != nullptr ? own->name() : std::string();
        }
        case kGridIDColumn:
            return student->getValue(kStudentID);
        case kGridPreferredColumn:
            return student->getValue(kStudentPreferred);
        case kGridFamilyColumn:
            return student->getValue(kStudentFamily);
        case kGridGivenColumn:
            return student->getValue(kStudentGiven);
        default:
            return {};
    }
}

// Columns before the tasks keep the default format. In task columns the name row wraps and other
// rows are right aligned; from the maximum row down, the task's own alignment applies, with left
// winning when both the left and centre flags are set.
CellFormat JQotCellModel::cellFormat(int row, int column) const {
    CellFormat format;
    if (!isTaskColumn(column)) return format;
    if (row == kGridTaskNameRow) {
        format.wordBreak = true;
        return format;
    }
    format.alignment = CellAlignment::Right;
    if (row >= kGridMaximumRow) {
        if (const JItem* task = m_store.taskAtColumn(column)) {
            if (task->hasBits(kTaskFlags, kTaskAlignLeft))
                format.alignment = CellAlignment::Left;
            else if (task->hasBits(kTaskFlags, kTaskAlignCentre))
                format.alignment = CellAlignment::Centre;
        }
    }
    return format;
}

uint32_t JQotCellModel::cellMarks(int row, int column) const {
    uint32_t marks = 0;
    if (isTaskColumn(column)) {
        const JItem* task = m_store.taskAtColumn(column);
        if (task == nullptr) return 0;
        // Row 0 of a task column gathers the tag, calculation and lock marks, and the frozen mark
        // only alongside a calculation; the name row marks a task that has a note.
        if (row == kTagRow) {
            if (task->hasBits(kTaskFlags, kTaskTagged)) marks |= kCellMarkTag;
            if (task->hasBits(kTaskFlags, kTaskHasCalculation)) {
                marks |= kCellMarkCalculation;
                if (task->hasBits(kTaskFlags, kTaskFrozen)) marks |= kCellMarkFrozen;
            }
            if (task->hasBits(kTaskFlags, kTaskLocked)) marks |= kCellMarkLock;
        } else if (row == kGridTaskNameRow) {
            if (!task->getValue(kTaskNote).empty()) marks |= kCellMarkNote;
        }
        return marks;
    }
    // This cell carries the viewed class's tag, and only while a single class is viewed, matching
    // the cell toggleTagAtCell uses.
    if (row == kGridMaximumRow && column == kNumberColumn) {
        if (!m_store.viewsAllStudents() &&
            m_store.currentClass().hasBits(kClassFlags, kClassTagged))
            marks |= kCellMarkTag;
        return marks;
    }
    if (!isStudentRow(row)) return 0;
    const JItem* student = m_store.studentAtRow(row);
    if (student == nullptr) return 0;
    // Student tags show in column 0 and student notes in the family-name column.
    if (column == kTagColumn && student->hasBits(kStudentFlags, kStudentTagged))
        marks |= kCellMarkTag;
    if (column == kGridFamilyColumn && !student->getValue(kStudentNote).empty())
        marks |= kCellMarkNote;
    return marks;
}

std::string JQotCellModel::cellHint(int row, int column) {
    if (isTaskColumn(column)) {
        auto* task = static_cast<JMkTaskItem*>(m_store.taskAtColumn(column));
        if (task == nullptr) return {};
        if (row == kTagRow) {
            // The tag row's hint names the calculation kind parsed from the task's arguments, and
            // is empty for a task without a calculation.
            if (!task->hasBits(kTaskFlags, kTaskHasCalculation)) return {};
            return calcKindDisplayName(calculationKind(task->getValue(kTaskCalculationArgs)));
        }
        if (row == kGridTaskNameRow) return task->name();
        if (row == kGridMaximumRow) {
            // Stale statistics are recomputed before the mean and SD are read, so asking for this
            // hint can change store state; both values are shown to two decimals.
            if (m_store.hasMode(kModeStatisticsStale)) m_store.computeStatistics(true);
            return formatMessage(kMsgMeanAndSD, {},
                                 {roundDecimals(realToText(task->getReal(kTaskMean)), 2),
                                  roundDecimals(realToText(task->getReal(kTaskSD)), 2)});
        }
        return {};
    }
    if (isStudentRow(row) && (column == kGridFamilyColumn || column == kGridGivenColumn))
        if (const JItem* student = m_store.studentAtRow(row)) return student->name();
    return {};
}

std::string JQotCellModel::editText(int row, int column) {
    // Result cells start editing from the stored text, not the rounded text cellText shows; every
    // other cell edits what it displays.
    if (isStudentRow(row) && isTaskColumn(column)) {
        JItem* student = lookup(row, column);
        const JItem* task = m_store.taskAtColumn(column);
        if (student == nullptr || task == nullptr) return {};
        return std::string(resultText(*student, *task));
    }
    return cellText(row, column);
}

bool JQotCellModel::isEditable(int row, int column) {
    // Refuses fixed and out-of-range cells, the tag row, and the tag, number and class columns of
    // student rows. Any other cell is editable only if lookup finds an item for it.
    if (row < fixedRows() || column < fixedColumns() || row >= rowCount() ||
        column >= columnCount())
        return false;
    if (row == kTagRow) return false;
    if (!isTaskColumn(column) && isStudentRow(row) && column < kGridIDColumn) return false;
    return lookup(row, column) != nullptr;
}

// ---- edits ----

void JQotCellModel::beginEdit(int row, int column) {
    JItem* item = lookup(row, column);
    // Placeholder items and cells with no item record nothing and leave m_editRecords as it was.
    if (item == nullptr || m_store.isPlaceholder(*item)) return;
    JUndoList& undo = m_store.undoList();
    const int before = undo.recordCount();
    {
        const UndoGroup group(undo);
        m_store.recordEdit(*item);  // a student with its class and task; a task without its engine
    }
    // The count is read after the group has closed, so it marks the record this edit added, or is
    // -1 when recording added nothing; cancelEdit uses it to know what it may pop.
    m_editRecords = undo.recordCount() > before ? undo.recordCount() : -1;
}

bool JQotCellModel::clearResult(int row, int column) {
    // Only non-empty result cells are cleared. Going through beginEdit makes clearing undoable,
    // like a typed edit.
    if (!isStudentRow(row) || !isTaskColumn(column) || !isEditable(row, column) ||
        editText(row, column).empty())
        return false;
    beginEdit(row, column);
    setCellText(row, column, {});
    return true;
}

void JQotCellModel::cancelEdit() {
    JUndoList& undo = m_store.undoList();
    // Pops only while the count still equals the one beginEdit saw, so a record added since then
    // is never removed.
    if (m_editRecords > 0 && undo.recordCount() == m_editRecords) undo.popRecord();
    m_editRecords = -1;
}

void JQotCellModel::setCellText(int row, int column, std::string_view text) {
    // Committing forgets the edit's record, so a later cancelEdit cannot undo a committed edit.
    m_editRecords = -1;
    // Surrounding blanks are trimmed before the store receives the text.
    m_store.setCellText(row, column, trim(text));
}

void JQotCellModel::setCurrentCell(int row, int column) {
    m_currentRow = row;
    m_currentColumn = column;
    // A heading cell (a task's name or maximum, a student's name while names are edited) has
    // no student or no task: the store keeps none current, or the next refresh would take the
    // grid back to the previous student's row or task's column, under the teacher's typing.
    // Only a change is passed on: the store asks for a redraw at every call, and the grid
    // sets its cell again at every redraw.
    JItem* student = m_store.studentAtRow(row);
    if (student != (m_store.hasCurrentStudent() ? &m_store.currentStudent() : nullptr))
        m_store.setCurrentStudent(student);
    JItem* task = m_store.taskAtColumn(column);
    if (task != (m_store.hasCurrentTask() ? &m_store.currentTask() : nullptr))
        m_store.setCurrentTask(task);
}

int JQotCellModel::rowOfCurrentStudent() const {
    // -1 when no student is current; otherwise the store's row for that student.
    if (!m_store.hasCurrentStudent()) return -1;
    return m_store.rowOfStudent(m_store.currentStudent());
}

int JQotCellModel::columnOfCurrentTask() const {
    if (!m_store.hasCurrentTask()) return -1;
    return m_store.columnOfTask(m_store.currentTask());
}

bool JQotCellModel::toggleTagAtCell(int row, int column, bool extend) {
    // Three cells toggle tags: row 0 of a task column, the number column of the maximum row for
    // the viewed class, and column 0 of a student row. extend is passed only to the student
    // toggle, carrying the pointer's shift state.
    bool toggled = false;
    if (row == kTagRow && isTaskColumn(column)) {
        if (JItem* task = m_store.taskAtColumn(column)) {
            m_store.toggleTaskTag(*task);
            toggled = true;
        }
    } else if (row == kGridMaximumRow && column == kNumberColumn) {
        if (!m_store.viewsAllStudents()) {
            m_store.toggleClassTag(m_store.currentClass());
            toggled = true;
        }
    } else if (isStudentRow(row) && column == kTagColumn) {
        if (JItem* student = m_store.studentAtRow(row)) {
            m_store.toggleStudentTag(*student, extend);
            toggled = true;
        }
    }
    // A redraw is posted only when a tag actually changed.
    if (toggled) m_store.hub().post(kChannelStore, kStoreRedrawMarks);
    return toggled;
}

CellClick JQotCellModel::pointerPress(int row, int column, bool shift, bool onCalcPicture) {
    const bool taskModes = m_modes.tasks || m_modes.classes;
    const bool studentModes = m_modes.students || m_modes.classes;
    JItem* task = m_store.taskAtColumn(column);
    // Checked in order, so a click on the calculation picture opens the dialog before a tag could
    // toggle. The task-name and student-name cells open notes only outside task or class mode and
    // student or class mode respectively, and the class note only while one class is viewed
    // outside class mode. A toggled tag answers None; anything else answers Select.
    if (row == kTagRow && task != nullptr && onCalcPicture &&
        task->hasBits(kTaskFlags, kTaskHasCalculation)) {
        m_store.setCurrentTask(task);
        return CellClick::CalculationDialog;
    }
    if (row == kGridTaskNameRow && task != nullptr && !taskModes) {
        m_store.setCurrentTask(task);
        return CellClick::TaskNote;
    }
    if (row == kGridMaximumRow && column == kGridFamilyColumn && !m_store.viewsAllStudents() &&
        !m_modes.classes)
        return CellClick::ClassNote;
    if (isStudentRow(row) && (column == kGridFamilyColumn || column == kGridGivenColumn) &&
        !studentModes) {
        if (JItem* student = m_store.studentAtRow(row)) {
            m_store.setCurrentStudent(student);
            return CellClick::StudentNote;
        }
    }
    if (toggleTagAtCell(row, column, shift)) return CellClick::None;
    return CellClick::Select;
}

bool JQotCellModel::enterPressed() {
    // Without a current task, Enter does nothing.
    if (!m_store.hasCurrentTask()) return false;
    // The store's current student: a sort, or the split view's other grid, may have moved it
    // since this grid last chose a cell.
    int row = rowOfCurrentStudent();
    if (row < 0) row = m_currentRow;
    // Never moves past the last row: with rowCount 10, row 9 answers false, while row 8 posts 9.
    if (row < 0 || row >= rowCount() - 1) return false;
    m_store.hub().postInt(kChannelStore, kStoreCurrentRow, row + 1);
    return true;
}

void JQotCellModel::leaveGrid() {
    // Only a pending recalculation makes leaving the grid refresh the view.
    if (m_store.hasMode(kModeRecalcPending)) m_store.hub().post(kChannelStore, kStoreRefreshView);
}

std::string JQotCellModel::statusText() const {
    // Empty when no student is current; without a current task, only the student and its position
    // are shown.
    if (!m_store.hasCurrentStudent()) return {};
    const JMkStudentItem& student = m_store.currentStudent();
    // Positions count from 1, so the third student of the view reads 3 out of the view's count.
    const int position = m_store.view().find(&student) + 1;
    const int shown = m_store.view().count();
    if (!m_store.hasCurrentTask())
        return formatMessage(kMsgStatusStudent, {position, shown}, {student.name()});
    const JMkTaskItem& task = m_store.currentTask();
    // The result as the grid shows it: a calculated 68 is "68.0", not the stored "68.000000".
    return formatMessage(
        kMsgStatusResult, {position, shown},
        {student.name(), task.name(),
         roundDecimals(resultText(student, task), task.getInt(kTaskDecimalPlaces))});
}

// ---- geometry ----

std::string JQotCellModel::fontName() const {
    // Font name and size come from the appearance preferences.
    return m_store.preferenceText(kPrefAppearance, kPrefStrA);
}

int JQotCellModel::fontSize() const {
    return m_store.preferenceInt(kPrefAppearance, kPrefIntD);
}

GridGeometry JQotCellModel::geometry(const TextMetrics& metrics, int markWidth,
                                     int markHeight) const {
    GridGeometry g;
    g.rowCount = rowCount();
    g.columnCount = columnCount();
    g.fixedRows = fixedRows();
    g.fixedColumns = fixedColumns();

    // Example: a text height of 12 gives rows 12 + 4 = 16 high unless the marks are taller; marks
    // 16 high make rows 17.
    const int h = metrics.textHeight(kHeightSample);
    g.rowHeight = std::max(h + h / 3, markHeight + 1);
    // At least one row high, even if the preference is zero or negative.
    const int nameHeight = std::max(1, m_store.preferenceInt(kPrefAppearance, kPrefIntC));
    // In rows, not text lines: a name's lines sit below the cell's top inset, and measured in
    // bare text heights the last line of a wrapped name would be cut at the border.
    g.taskNameRowHeight = nameHeight * g.rowHeight;

    const int zero = metrics.textWidth(kWidthSample);
    // Widths count characters: a preference of 8 with a zero 7 wide gives 56, and the wide columns
    // get 1.5 times that, 84.
    g.defaultColumnWidth = m_store.preferenceInt(kPrefAppearance, kPrefIntB) * zero;
    const int nameWidth = m_store.preferenceInt(kPrefAppearance, kPrefIntA) * zero;
    const int wide = static_cast<int>(std::lround(1.5 * g.defaultColumnWidth));
    const int32_t flags = m_store.preferenceInt(kPrefAppearance, kPrefFlags);
    const bool showClass = (flags & kAppearShowClass) != 0 && m_store.viewsAllStudents();

    // Columns 0 to 6 are then set by position. A hidden class, ID or preferred-name column gets
    // width 0, and the class column shows only in the all-students view.
    g.columnWidths.assign(static_cast<std::size_t>(g.columnCount), g.defaultColumnWidth);
    g.columnWidths[0] = markWidth + 1;
    g.columnWidths[1] = 4 * zero;
    g.columnWidths[2] = showClass ? wide : 0;
    g.columnWidths[3] = (flags & kAppearShowID) != 0 ? wide : 0;
    g.columnWidths[4] = (flags & kAppearShowPreferredName) != 0 ? wide : 0;
    g.columnWidths[5] = nameWidth;
    g.columnWidths[6] = nameWidth;
    const JItemList& tasks = m_store.tasks();
    for (int i = 0; i < tasks.count(); ++i) {
        // A task's saved width replaces the default when positive, with 8 as the floor: a saved 5
        // becomes 8, while zero or a negative value keeps the default.
        const int32_t saved = tasks.at(i)->getInt(kTaskReservedD);
        if (saved > 0)
            g.columnWidths[static_cast<std::size_t>(kGridFirstTaskColumn + i)] =
                std::max<int32_t>(saved, 8);
    }
    return g;
}

}  // namespace qo
