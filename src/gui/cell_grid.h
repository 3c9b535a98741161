#pragma once

// What the marks grid and the outcomes grid share: an owner-drawn grid of cells with fixed rows
// and columns at the top left, the walk from cells to rectangles and back, the visible cells
// for painting, and the one in-cell editor with its commit and cancel. A grid says how many
// cells it has and how big they are, what a cell's editor starts with, and where the text goes;
// the core model behind it trims the text and drops the undo record of a cancelled edit.

#include <string>
#include <utility>
#include <vector>

#include <QAbstractScrollArea>

class QLineEdit;
class QPainter;

namespace qo::gui {

class CellGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    int currentRow() const { return m_row; }
    int currentColumn() const { return m_column; }

    // The cell under a viewport position (-1, -1 outside every cell) and a cell's rectangle
    // in viewport coordinates (empty when it is scrolled away or hidden).
    std::pair<int, int> cellAt(const QPoint& position) const;
    QRect cellRect(int row, int column) const;

    // In-cell editing of the current cell: opening records the item for undo (replacement is
    // what was typed to open it); commit stores the text and does nothing when no editor is
    // open; cancel closes the editor and drops its record.
    bool openEditor(const QString* replacement = nullptr);
    void commitEdit();
    void cancelEdit();
    bool isEditing() const { return m_editRow >= 0; }
    QLineEdit* editor() const { return m_editor; }

    // Draws the visible part of the grid into any painter, the size of the viewport given.
    virtual void paintCells(QPainter& painter, const QSize& size) = 0;

protected:
    CellGrid(const QString& editorName, QWidget* parent);

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual int fixedRowCount() const = 0;
    virtual int fixedColumnCount() const = 0;
    // 0 for a hidden column.
    virtual int columnWidth(int column) const = 0;
    virtual int rowHeight(int row) const = 0;
    virtual void updateScrollBars() = 0;

    // Whether the cell can be edited now.
    virtual bool cellEditable(int row, int column) const = 0;
    // Opens the model's edit of the cell (its undo record) and answers the editor's text.
    virtual QString beginCellEdit(int row, int column) = 0;
    virtual Qt::Alignment editorAlignment(int row, int column) const;
    // The edited text into the model, then what the grid shows after it.
    virtual void storeCellText(int row, int column, const std::string& text) = 0;
    virtual void afterCommit() = 0;
    // The model's edit of the cell ends without a change.
    virtual void cellEditCancelled() = 0;

    int firstScrollRow() const;
    int firstScrollColumn() const;
    // The rows and columns shown in a viewport of the size, each with its top or left edge:
    // the fixed ones, then those from the scroll position on; hidden columns left out.
    std::vector<std::pair<int, int>> visibleRows(int height) const;
    std::vector<std::pair<int, int>> visibleColumns(int width) const;
    void placeEditor();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_editor = nullptr;
    int m_row = -1;
    int m_column = -1;

private:
    int m_editRow = -1;
    int m_editColumn = -1;
};

}  // namespace qo::gui
