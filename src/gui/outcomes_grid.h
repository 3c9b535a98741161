#pragma once

// The Outcomes page's grid: outcomes as rows against tasks as columns, drawn from
// JQotOutcomeGridUI with the link and tag pictures and unlinked results in silver. A right click
// on a task cell links or unlinks the task, a click in the first column tags the outcome, a
// double click on an outcome's name opens its note, and while outcome editing is on the code
// and name cells are edited in place. The grid only draws and routes input.

#include <QFont>

#include "gui/cell_grid.h"

namespace qo {
class JNotifyView;
class JQotBuffer;
class JQotOutcomeGridUI;
}  // namespace qo

namespace qo::gui {

class OutcomesGrid : public CellGrid {
    Q_OBJECT
public:
    static constexpr int kPictureSize = 12;

    // The store and the model are not owned and must outlive the grid.
    OutcomesGrid(JQotBuffer& store, JQotOutcomeGridUI& model, QWidget* parent = nullptr);
    ~OutcomesGrid() override;

    JQotOutcomeGridUI& model() { return m_model; }
    // Channel 2: 0x200000 rebuilds from the store, 0x400000 repaints.
    void handleNotifications(JNotifyView& hub);
    // The grid student from the store, the counts and the current row; with layout the font too.
    void rebuild(bool layout = false);
    // Outcome editing: only the first two columns stay fixed and the code and name are edited.
    void setEditing(bool on);
    bool editingMode() const { return m_editingMode; }

    bool selectCell(int row, int column);

    void paintCells(QPainter& painter, const QSize& size) override;

signals:
    // A double click on an outcome's name: its note is wanted (the outcome is current).
    void noteRequested();
    // An edit was finished: the editing mode's delay starts again.
    void edited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    int fixedRowCount() const override { return m_fixedRows; }
    int fixedColumnCount() const override { return m_fixedColumns; }
    int columnWidth(int column) const override;
    int rowHeight(int row) const override;
    void updateScrollBars() override;
    bool cellEditable(int row, int column) const override;
    QString beginCellEdit(int row, int column) override;
    void storeCellText(int row, int column, const std::string& text) override;
    void afterCommit() override;
    void cellEditCancelled() override;

private:
    void drawCell(QPainter& painter, const QRect& rect, int row, int column);
    void ensureVisible(int row, int column);

    JQotBuffer& m_store;
    JQotOutcomeGridUI& m_model;
    QFont m_font;
    int m_rows = 0;
    int m_columns = 0;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    int m_lineHeight = 16;
    bool m_editingMode = false;
};

}  // namespace qo::gui
