#pragma once

// The marks grid: an owner-drawn grid over the store's cell model, with fixed header rows and
// student columns, word-wrapped task names, the tag, calculation, lock and note marks, hints,
// in-cell editing, tag clicks, note editors and column resizing. Everything it shows comes from
// JQotCellModel and every edit goes back through it; the grid only draws and routes input.

#include <memory>
#include <string>
#include <vector>

#include <QFont>

#include "editing/cell_model.h"
#include "editing/qot_ui_tool.h"
#include "gui/cell_grid.h"

namespace qo {
class DialogPort;
class JNotifyView;
class JQotBuffer;
}  // namespace qo

namespace qo::gui {

class MarksGrid : public CellGrid {
    Q_OBJECT
public:
    static constexpr int kMarkSize = 12;

    // The store and the dialogs are not owned and must outlive the grid.
    MarksGrid(JQotBuffer& store, DialogPort& dialogs, QWidget* parent = nullptr);
    ~MarksGrid() override;

    JQotUITool& tool() { return *m_tool; }
    JQotCellModel& cells() { return m_tool->cells(); }
    const GridGeometry& gridGeometry() const { return m_geometry; }

    // The names-editing modes now on; the fixed part and the editable cells follow them.
    void setNameModes(const NameModes& modes);

    // The split view's grid: the same cells with no fixed columns, so the student columns
    // scroll away with the tasks.
    void setWithoutFixedColumns(bool on);
    // Two grids over the same cells: each rebuild and each change of the current cell is
    // shown in both, and their vertical scrolling is kept the same.
    static void pair(MarksGrid& first, MarksGrid& second);
    // Scrolls horizontally so that the column is the first one after the fixed part.
    void scrollToColumn(int column);

    // The store's kinds the grid acts on (channel 2: refresh, redraw, layout, current row and
    // column, status line). The main window's handler calls it first in every round.
    void handleNotifications(JNotifyView& hub);
    // Counts, sizes and the current cell from the store.
    void rebuild(bool layout = false);

    // Selects a cell (committing an edit in progress); cells of the fixed part are refused.
    bool selectCell(int row, int column);

    // This grid or its partner has an editor open.
    bool editInProgress() const;

    void paintCells(QPainter& painter, const QSize& size) override;

    QString statusText() const;

signals:
    void statusTextChanged(const QString& text);
    // A cell became current: the teacher is at work (the name-editing modes stay on).
    void cellSelected();
    // The calculation picture of a calculated task was clicked (its task is current).
    void calculationRequested();
    // A right click on a cell, which is current unless it lies in the fixed part.
    void menuRequested(const QPoint& globalPosition, int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    int rowCount() const override { return m_geometry.rowCount; }
    int columnCount() const override { return m_geometry.columnCount; }
    int fixedRowCount() const override { return m_geometry.fixedRows; }
    int fixedColumnCount() const override { return m_geometry.fixedColumns; }
    int columnWidth(int column) const override;
    int rowHeight(int row) const override;
    void updateScrollBars() override;
    bool cellEditable(int row, int column) const override;
    QString beginCellEdit(int row, int column) override;
    Qt::Alignment editorAlignment(int row, int column) const override;
    void storeCellText(int row, int column, const std::string& text) override;
    void afterCommit() override;
    void cellEditCancelled() override;

private:
    void moveBy(int rows, int columns);
    void ensureVisible(int row, int column);
    // The column whose right border lies under x in a header row, or -1.
    int borderAt(const QPoint& position) const;
    void drawCell(QPainter& painter, const QRect& rect, int row, int column);
    void drawMarks(QPainter& painter, const QRect& rect, uint32_t marks);
    void announceCell();
    // The rebuild of this grid alone; rebuild also rebuilds the partner.
    void rebuildOwn(bool layout);
    // The first column a cell of which can be current.
    int firstSelectableColumn() const { return m_selectableColumn; }

    JQotBuffer& m_store;
    std::unique_ptr<JQotUITool> m_tool;
    GridGeometry m_geometry;
    QFont m_font;
    // The store's current student and task when the grid last followed them.
    const void* m_followedStudent = nullptr;
    const void* m_followedTask = nullptr;
    int m_resizing = -1;  // the column being resized by dragging
    int m_resizeOrigin = 0;
    int m_resizeStartWidth = 0;
    bool m_withoutFixedColumns = false;
    int m_selectableColumn = 0;  // the model's fixed columns, whatever this grid freezes
    MarksGrid* m_partner = nullptr;
};

}  // namespace qo::gui

namespace qo::gui {

struct MarksGrids {
    MarksGrid* main = nullptr;
    MarksGrid* split = nullptr;  // the split view's grid at the left, hidden until switched on
};

// Puts the marks grid over the whole page, with the split view's grid beside it.
MarksGrids addMarksGrids(QWidget* page, JQotBuffer& store, DialogPort& dialogs);

// The one commit of an edit in progress, in either grid: the command gate, the window's close,
// the tabs and the edit settlement call it before they act.
void commitEdits(const MarksGrids& grids);

}  // namespace qo::gui
