/*
 * Draws the outcomes grid from the outcome grid model and routes input back to it. rebuild pulls
 * the font from the store's preferences, takes the counts and fixed parts from the model, pulls
 * the current cell into the scrollable part and tells the model which outcome is current.
 * paintCells fills each visible cell's background and lines, then hands the cell to drawCell,
 * which reads its text, format, marks and tag from the model. Keys, clicks and tooltips move the
 * current cell through selectCell, which commits any open edit first. In-place edits reach the
 * model through beginCellEdit, storeCellText and cellEditCancelled, and afterCommit emits edited.
 */
#include "gui/outcomes_grid.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include "editing/outcome_grid.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "gui/cp1252.h"
#include "gui/grid_colours.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"

namespace qo::gui {

namespace {

// Padding in pixels between a cell's border and its text or pictures.
constexpr int kInset = 2;
// Column widths in average characters: tag, number, code, name, level; tasks after.
constexpr int kLeadingWidths[] = {2, 3, 9, 28, 9};
// Task columns are this many average characters plus room for a picture and both insets; with a
// 7-pixel character and 12-pixel pictures that is 56 + 12 + 4 = 72 pixels.
constexpr int kTaskWidth = 8;

const QColor kTagColour(0xD0, 0x20, 0x20);
const QColor kLinkColour(0x20, 0x80, 0x30);

// Text is always top-aligned; kDrawRight picks the right edge, otherwise the left. Word wrapping
// is chosen separately in drawCell.
Qt::Alignment alignmentOf(int32_t format) {
    Qt::Alignment flags = Qt::AlignTop;
    flags |= (format & kDrawRight) != 0 ? Qt::AlignRight : Qt::AlignLeft;
    return flags;
}

// A check mark in a small green box: the task counts towards the outcome.
void drawLinkPicture(QPainter& painter, const QRect& box) {
    // Saved and restored so the antialiasing, pen and brush set here do not carry over into the
    // next cell's drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kLinkColour, 1));
    painter.setBrush(QColor(0xE0, 0xF4, 0xE0));
    // The half-pixel shrink centres the 1-pixel outline on pixel centres, so it stays inside the
    // box.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    QPainterPath tick;
    // The tick starts at the left edge at 55% of the height, dips to 42% of the width near the
    // bottom and rises to the top right.
    tick.moveTo(box.left() + 2.5, box.top() + box.height() * 0.55);
    tick.lineTo(box.left() + box.width() * 0.42, box.bottom() - 2.5);
    tick.lineTo(box.right() - 2, box.top() + 2.5);
    painter.setPen(QPen(kLinkColour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

// The same flag the marks grid shows on a tagged item.
void drawTagPicture(QPainter& painter, const QRect& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath flag;
    // A pole up the left side and a filled triangle whose tip lies 3 pixels below the top at the
    // right edge.
    flag.moveTo(box.left() + 2, box.bottom());
    flag.lineTo(box.left() + 2, box.top());
    flag.lineTo(box.right(), box.top() + 3);
    flag.lineTo(box.left() + 2, box.top() + 6);
    painter.setPen(QPen(kTagColour, 1.5));
    painter.setBrush(kTagColour);
    painter.drawPath(flag);
    painter.restore();
}

}  // namespace

// The empty font makes the first rebuild load the font as well, even without its layout argument.
OutcomesGrid::OutcomesGrid(JQotBuffer& store, JQotOutcomeGridUI& model, QWidget* parent)
    : CellGrid(QStringLiteral("outcomesGridEditor"), parent), m_store(store), m_model(model) {
    setObjectName(QStringLiteral("outcomesGrid"));
    setAccessibleName(messageText(kMsgOutcomesGridName));
    setAccessibleDescription(messageText(kMsgOutcomesGridDescription));
    rebuild(true);
}

OutcomesGrid::~OutcomesGrid() = default;

void OutcomesGrid::handleNotifications(JNotifyView& hub) {
    // The layout flag is only read, not cleared, so it stays pending for the other handlers in the
    // round.
    const bool layout = hub.isPending(kChannelStore, kStoreLayoutChange);
    // A redraw also clears a pending repaint, because rebuild ends with a repaint of its own.
    if (hub.testAndClear(kChannelStore, kStoreRedrawOutcomes)) {
        hub.testAndClear(kChannelStore, kStoreRepaintOutcomes);
        rebuild(layout);
    } else if (hub.testAndClear(kChannelStore, kStoreRepaintOutcomes)) {
        viewport()->update();
    }
}

void OutcomesGrid::rebuild(bool layout) {
    // An empty family means no font has been loaded yet, so the first rebuild always loads one.
    if (layout || m_font.family().isEmpty()) {
        const std::string name = m_store.preferenceText(kPrefAppearance, kPrefStrA);
        const int size = m_store.preferenceInt(kPrefAppearance, kPrefIntD);
        // An empty name falls back to the widget's font; a stored size of 0 or below becomes 1.
        m_font = name.empty() ? font() : QFont(fromCp1252(name), std::max(1, size));
        m_editor->setFont(m_font);
        // Row heights are derived from this line spacing.
        m_lineHeight = QFontMetrics(m_font).lineSpacing();
    }
    m_model.takeCurrentStudent();
    m_rows = m_model.rowCount();
    m_columns = m_model.colCount();
    m_fixedRows = m_model.fixedRowCount();
    // The fixed column count depends on whether outcome editing is on.
    m_fixedColumns = m_model.fixedColCount(m_editingMode);
    // The current row is kept; the current outcome follows it.
    int row = m_row;
    // With 10 rows and 3 fixed ones, a current row of -1 or 12 becomes 3. When no rows lie past
    // the fixed part, it becomes -1.
    if (row >= m_rows || row < m_fixedRows) row = m_rows > m_fixedRows ? m_fixedRows : -1;
    int column = m_column;
    if (column >= m_columns || column < m_fixedColumns)
        column = m_columns > m_fixedColumns ? m_fixedColumns : -1;
    m_row = row;
    m_column = column;
    // Only rows past the heading row are outcomes; a current row of -1 never reaches the model.
    if (m_row > kOutcomeHeadingRow) m_model.setCurrentOutcome(m_row);
    updateScrollBars();
    // Sizes may have changed, so an open editor is moved back over its cell.
    if (isEditing()) placeEditor();
    viewport()->update();
}

void OutcomesGrid::setEditing(bool on) {
    if (on == m_editingMode) return;
    // The edit is stored before the mode changes, since the mode decides which cells are editable
    // and fixed.
    if (!on && isEditing()) commitEdit();
    m_editingMode = on;
    rebuild();
}

// ---- geometry ----

int OutcomesGrid::columnWidth(int column) const {
    // Widths follow the grid's font, so they change when rebuild reloads it.
    const int character = QFontMetrics(m_font).averageCharWidth();
    if (column < 0 || column >= m_columns) return 0;
    if (column < kOutcomeFirstTaskColumn) {
        const int width = kLeadingWidths[column] * character + 2 * kInset;
        // The tag column is never narrower than its picture plus both insets.
        return column == kOutcomeTagColumn ? std::max(width, kPictureSize + 2 * kInset) : width;
    }
    return kTaskWidth * character + kPictureSize + 2 * kInset;
}

int OutcomesGrid::rowHeight(int row) const {
    // The top row is half a line, and the name row holds three lines of wrapped names. Other rows
    // are one line plus both insets; with 16-pixel lines that gives 8, 50 and 20 pixels.
    if (row == 0) return m_lineHeight / 2;
    if (row == kOutcomeNameRow) return 3 * m_lineHeight + kInset;
    return m_lineHeight + 2 * kInset;
}

void OutcomesGrid::updateScrollBars() {
    // The bars count cells, not pixels: the value is the first scrolled row after the fixed part.
    // For example, 20 rows with 3 fixed give a range of 0 to 16.
    verticalScrollBar()->setRange(0, std::max(0, m_rows - m_fixedRows - 1));
    // The page step is the number of ordinary rows, measured on row 3, that fit in the viewport,
    // and is at least 1.
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height() / std::max(1, rowHeight(3))));
    horizontalScrollBar()->setRange(0, std::max(0, m_columns - m_fixedColumns - 1));
    // Columns differ in width, so a horizontal step is one column.
    horizontalScrollBar()->setPageStep(1);
}

// ---- drawing ----

void OutcomesGrid::paintCells(QPainter& painter, const QSize& size) {
    painter.fillRect(QRect(QPoint(0, 0), size), palette().base());
    painter.setFont(m_font);
    const std::vector<std::pair<int, int>> rows = visibleRows(size.height());
    const std::vector<std::pair<int, int>> columns = visibleColumns(size.width());
    const GridColours colours = GridColours::of(palette());
    for (const auto& [row, top] : rows) {
        for (const auto& [column, left] : columns) {
            const QRect rect(left, top, columnWidth(column), rowHeight(row));
            // Fixed cells take the fixed colour; among the rest, only the current row is
            // highlighted, with the current cell marked more strongly.
            const bool fixed = row < m_fixedRows || column < m_fixedColumns;
            if (fixed)
                painter.fillRect(rect, colours.fixed);
            else if (row == m_row)
                painter.fillRect(rect, column == m_column ? colours.current : colours.currentRow);
            painter.setPen(colours.line);
            // Each cell draws only its right and bottom lines; its neighbours draw the others.
            painter.drawLine(rect.topRight(), rect.bottomRight());
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            drawCell(painter, rect, row, column);
        }
    }
}

void OutcomesGrid::drawCell(QPainter& painter, const QRect& rect, int row, int column) {
    const std::string text = m_model.cellText(row, column);
    const int32_t format = m_model.cellFormat(row, column);
    const int32_t marks = m_model.cellMarks(row, column);
    // The bottom has no inset, so wrapped text may use the cell's full height.
    QRect textRect = rect.adjusted(kInset, kInset, -kInset, 0);
    const GridColours colours = GridColours::of(palette());
    const bool fixed = row < m_fixedRows || column < m_fixedColumns;
    QColor colour = fixed ? colours.fixedText : colours.text;
    // A linked task shows the tick at the top right, and its text ends 2 pixels short of it. An
    // unlinked one is faint and keeps the same space free, so both kinds of text line up.
    if ((marks & kOutcomeCellLinked) != 0) {
        const QRect picture(textRect.right() - kPictureSize + 1, textRect.top(), kPictureSize,
                            kPictureSize);
        drawLinkPicture(painter, picture);
        textRect.setRight(picture.left() - 2);
    } else if ((marks & kOutcomeCellUnlinked) != 0) {
        colour = colours.faintText;
        textRect.setRight(textRect.right() - kPictureSize - 2);
    }
    if (!text.empty()) {
        painter.save();
        // The clip stops one pixel short of the right and bottom, so long text cannot paint over
        // the grid lines.
        painter.setClipRect(rect.adjusted(0, 0, -1, -1));
        painter.setPen(colour);
        const int flags = static_cast<int>(alignmentOf(format)) |
                          ((format & kDrawWordBreak) != 0 ? Qt::TextWordWrap : Qt::TextSingleLine);
        painter.drawText(textRect, flags, fromCp1252(text));
        painter.restore();
    }
    // The tag flag is drawn last, over the left of the cell.
    if (m_model.cellTagged(row, column))
        drawTagPicture(painter,
                       QRect(rect.left() + 1, rect.top() + kInset, kPictureSize, kPictureSize));
}

// ---- the current cell ----

bool OutcomesGrid::selectCell(int row, int column) {
    // Fixed and out-of-range rows are refused. A column in the fixed part is raised to the first
    // scrollable one.
    if (row < m_fixedRows || row >= m_rows || column < 0 || column >= m_columns) return false;
    // The open edit is committed first, so its text goes to the cell it was opened on.
    if (isEditing()) commitEdit();
    m_row = row;
    m_column = std::max(column, m_fixedColumns);
    m_model.setCurrentOutcome(row);
    ensureVisible(m_row, m_column);
    viewport()->update();
    return true;
}

void OutcomesGrid::ensureVisible(int row, int column) {
    // A row above the view becomes the first scrolled row; one below the bottom moves the view by
    // a single row.
    if (row >= m_fixedRows && row < firstScrollRow())
        verticalScrollBar()->setValue(row - m_fixedRows);
    else if (row >= m_fixedRows && cellRect(row, m_fixedColumns).bottom() > viewport()->height() &&
             viewport()->height() > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    // Horizontally, only a column left of the view is scrolled to.
    if (column >= m_fixedColumns && column < firstScrollColumn())
        horizontalScrollBar()->setValue(column - m_fixedColumns);
}

// ---- editing ----

bool OutcomesGrid::cellEditable(int row, int column) const {
    // Only the code through level columns of outcome rows are editable, and only while outcome
    // editing is on.
    return m_editingMode && row >= kOutcomeFirstRow && column >= kOutcomeCodeColumn &&
           column <= kOutcomeLevelColumn;
}

QString OutcomesGrid::beginCellEdit(int row, int column) {
    // The model is told the edit has begun before the editor reads the cell's text.
    m_model.beginEdit(row, column);
    return fromCp1252(m_model.cellText(row, column));
}

void OutcomesGrid::storeCellText(int row, int column, const std::string& text) {
    m_model.setCellText(row, column, text);
}

void OutcomesGrid::afterCommit() {
    viewport()->update();
    // The page uses this signal to restart the editing mode's delay.
    emit edited();
}

void OutcomesGrid::cellEditCancelled() {
    // The model drops the edit begun in beginCellEdit.
    m_model.cancelEdit();
}

void OutcomesGrid::keyPressEvent(QKeyEvent* event) {
    // The keys move the current cell as in any grid; typing opens the editor while outcome
    // editing is on.
    switch (event->key()) {
        case Qt::Key_Up:
            // Movement stops at the first scrollable row and the last row, and at the first
            // scrollable column and the last column.
            selectCell(std::max(m_fixedRows, m_row - 1), m_column);
            return;
        case Qt::Key_Down:
        // Return and Enter move down as the Down arrow does; Tab and Backtab move right and left.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            selectCell(std::min(m_rows - 1, m_row + 1), m_column);
            return;
        case Qt::Key_Left:
        case Qt::Key_Backtab:
            selectCell(m_row, std::max(m_fixedColumns, m_column - 1));
            return;
        case Qt::Key_Right:
        case Qt::Key_Tab:
            selectCell(m_row, std::min(m_columns - 1, m_column + 1));
            return;
        case Qt::Key_F2:
            openEditor();
            return;
        default:
            break;
    }
    const QString typed = event->text();
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    // A printable key without Ctrl opens the editor seeded with that text. If openEditor refuses,
    // the key goes to the base grid.
    if (!control && !typed.isEmpty() && typed.at(0).isPrint() && openEditor(&typed)) return;
    CellGrid::keyPressEvent(event);
}

// ---- the pointer ----

void OutcomesGrid::mousePressEvent(QMouseEvent* event) {
    // Focus is taken so that later keys reach this grid.
    setFocus();
    const auto [row, column] = cellAt(event->position().toPoint());
    if (row < 0) return;
    // The edit is committed before the model handles the press, because the press may link, unlink
    // or tag.
    if (isEditing()) commitEdit();
    // The model is told whether this was the right button; selectCell may still refuse the row
    // after the model has handled the press.
    m_model.pressAt(row, column, event->button() == Qt::RightButton);
    selectCell(row, column);
    viewport()->update();
}

void OutcomesGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto [row, column] = cellAt(event->position().toPoint());
    // Header rows ignore double clicks.
    if (row < kOutcomeFirstRow) return;
    // In editing mode, the editable columns open the editor instead of the note.
    if (m_editingMode && column >= kOutcomeCodeColumn && column <= kOutcomeLevelColumn) {
        selectCell(row, column);
        openEditor();
        return;
    }
    if (column != kOutcomeNameColumn) return;
    selectCell(row, column);
    emit noteRequested();
}

bool OutcomesGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [row, column] = cellAt(help->pos());
        const std::string hint = row >= 0 ? m_model.cellHint(row, column) : std::string();
        if (hint.empty()) {
            // A cell without a hint hides any tooltip still showing.
            QToolTip::hideText();
        } else {
            QString shown = fromCp1252(hint);
            // Hints carry CRLF line ends, which are shown as plain newlines.
            shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Beside the pointer rather than under it.
            QToolTip::showText(help->globalPos() + QPoint(16, 0), shown, viewport(),
                               cellRect(row, column), 10000);
        }
        // The tooltip event is consumed here whether or not a hint was shown.
        return true;
    }
    return CellGrid::viewportEvent(event);
}

}  // namespace qo::gui
