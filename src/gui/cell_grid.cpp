/*
 * Implements the shared geometry and in-cell editing of the owner-drawn grid. cellRect and cellAt
 * walk the same layout: the fixed rows and columns first from the top left, then the scrollable
 * ones from the scroll bar's position, so a hit and a rectangle always agree. Painting hands the
 * viewport to the subclass's paintCells, and scrolling only moves an open editor and repaints. An
 * edit runs openEditor, then commitEdit or cancelEdit; m_editRow marks the open editor, and commit
 * clears it before storing, so a second commit reached from storeCellText or afterCommit does
 * nothing.
 */
#include "gui/cell_grid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include "gui/cp1252.h"

namespace qo::gui {

// The editor is a child of the viewport, so its geometry is in the same coordinates as cellRect;
// it stays hidden until opened, and the filter catches its keys.
CellGrid::CellGrid(const QString& editorName, QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    m_editor = new QLineEdit(viewport());
    m_editor->setObjectName(editorName);
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
}

// ---- geometry ----

int CellGrid::firstScrollRow() const {
    // The scroll value counts the scrollable rows passed: with 2 fixed rows and a value of 3, the
    // first scrollable row shown is row 5.
    return fixedRowCount() + verticalScrollBar()->value();
}

int CellGrid::firstScrollColumn() const {
    return fixedColumnCount() + horizontalScrollBar()->value();
}

QRect CellGrid::cellRect(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    const int fixedRows = fixedRowCount();
    const int fixedColumns = fixedColumnCount();
    int y = 0;
    if (row < fixedRows) {
        for (int r = 0; r < row; ++r) y += rowHeight(r);
    } else {
        for (int r = 0; r < fixedRows; ++r) y += rowHeight(r);
        // Rows between the fixed ones and the first shown one are scrolled away and have no
        // rectangle.
        if (row < firstScrollRow()) return {};
        for (int r = firstScrollRow(); r < row; ++r) y += rowHeight(r);
    }
    int x = 0;
    if (column < fixedColumns) {
        for (int c = 0; c < column; ++c) x += columnWidth(c);
    } else {
        for (int c = 0; c < fixedColumns; ++c) x += columnWidth(c);
        if (column < firstScrollColumn()) return {};
        for (int c = firstScrollColumn(); c < column; ++c) x += columnWidth(c);
    }
    // A hidden column has width 0 and so no rectangle, even when its position is on screen.
    if (columnWidth(column) == 0) return {};
    return {x, y, columnWidth(column), rowHeight(row)};
}

std::pair<int, int> CellGrid::cellAt(const QPoint& position) const {
    // Adds up sizes until the coordinate falls inside one; it skips the scrolled-away cells and
    // answers -1 past the last cell.
    const auto walk = [](int coordinate, int fixed, int first, int count, auto size) {
        int at = 0;
        for (int i = 0; i < fixed && i < count; ++i) {
            if (coordinate < at + size(i)) return i;
            at += size(i);
        }
        for (int i = first; i < count; ++i) {
            if (coordinate < at + size(i)) return i;
            at += size(i);
        }
        return -1;
    };
    if (position.x() < 0 || position.y() < 0) return {-1, -1};
    const int row = walk(position.y(), fixedRowCount(), firstScrollRow(), rowCount(),
                         [this](int r) { return rowHeight(r); });
    const int column = walk(position.x(), fixedColumnCount(), firstScrollColumn(), columnCount(),
                            [this](int c) { return columnWidth(c); });
    if (row < 0 || column < 0) return {-1, -1};
    return {row, column};
}

std::vector<std::pair<int, int>> CellGrid::visibleRows(int height) const {
    std::vector<std::pair<int, int>> rows;
    const int count = rowCount();
    int y = 0;
    for (int r = 0; r < fixedRowCount() && r < count; ++r) {
        rows.emplace_back(r, y);
        y += rowHeight(r);
    }
    // Stops once an edge reaches the height, so the last row listed may be cut off; fixed rows are
    // listed even beyond the height.
    for (int r = firstScrollRow(); r < count && y < height; ++r) {
        rows.emplace_back(r, y);
        y += rowHeight(r);
    }
    return rows;
}

std::vector<std::pair<int, int>> CellGrid::visibleColumns(int width) const {
    std::vector<std::pair<int, int>> columns;
    const int count = columnCount();
    int x = 0;
    for (int c = 0; c < fixedColumnCount() && c < count; ++c) {
        if (columnWidth(c) > 0) columns.emplace_back(c, x);
        x += columnWidth(c);
    }
    for (int c = firstScrollColumn(); c < count && x < width; ++c) {
        if (columnWidth(c) > 0) columns.emplace_back(c, x);
        x += columnWidth(c);
    }
    return columns;
}

void CellGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    paintCells(painter, viewport()->size());
}

void CellGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CellGrid::scrollContentsBy(int, int) {
    // When the cell is scrolled away, placeEditor parks the editor off screen.
    if (isEditing()) placeEditor();
    viewport()->update();
}

// ---- editing ----

Qt::Alignment CellGrid::editorAlignment(int, int) const {
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool CellGrid::openEditor(const QString* replacement) {
    // No current cell or a cell that cannot be edited gives false; an editor that is already open
    // gives true and keeps its text.
    if (m_row < 0 || m_column < 0 || !cellEditable(m_row, m_column)) return false;
    if (isEditing()) return true;
    // The model's undo record opens before the editor shows its text.
    const QString text = beginCellEdit(m_row, m_column);
    m_editRow = m_row;
    m_editColumn = m_column;
    m_editor->setText(replacement != nullptr ? *replacement : text);
    // The text stays where the cell shows it.
    m_editor->setAlignment(editorAlignment(m_row, m_column));
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    // Opened by typing, the typed text stays with the cursor after it; opened with F2, all is
    // selected so typing replaces it.
    if (replacement == nullptr) m_editor->selectAll();
    return true;
}

void CellGrid::placeEditor() {
    const QRect rect = cellRect(m_editRow, m_editColumn);
    // A cell that is not shown parks the editor outside the viewport, where it keeps its focus and
    // text; a shown 60 by 20 cell gives a 59 by 19 editor.
    m_editor->setGeometry(rect.isEmpty() ? QRect(-1000, -1000, 10, 10)
                                         : rect.adjusted(0, 0, -1, -1));
}

void CellGrid::commitEdit() {
    if (m_editRow < 0) return;
    const int row = m_editRow;
    const int column = m_editColumn;
    // Cleared before storing, so a commit reached again from the model or from a focus change
    // returns at once.
    m_editRow = -1;
    m_editColumn = -1;
    // Characters that Windows-1252 lacks arrive in the model as "?".
    const std::string text = toCp1252(m_editor->text());
    m_editor->hide();
    storeCellText(row, column, text);
    setFocus();
    afterCommit();
}

void CellGrid::cancelEdit() {
    if (m_editRow < 0) return;
    // The model hears of the cancel while the edited cell is still recorded.
    cellEditCancelled();
    m_editRow = -1;
    m_editColumn = -1;
    m_editor->hide();
    setFocus();
    viewport()->update();
}

bool CellGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Escape:
                cancelEdit();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                commitEdit();
                // After the commit, the key goes to the grid's own key handling, so Enter, the
                // arrows and Tab move the current cell as on the grid; returning true keeps the
                // key from the editor.
                keyPressEvent(key);
                return true;
            default:
                break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace qo::gui
