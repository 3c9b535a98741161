#include "gui/marks_grid.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>
#include <QToolTip>

#include "foundation/clipboard.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "gui/cp1252.h"
#include "gui/grid_colours.h"
#include "model/qot_buffer.h"
#include "pages/text_fit.h"

namespace qo::gui {

namespace {

// Text sizes in the grid's font, for the cell model's geometry.
class FontMetricsPort : public TextMetrics {
public:
    explicit FontMetricsPort(const QFont& font) : m_metrics(font) {}
    int textWidth(std::string_view text) const override {
        return m_metrics.horizontalAdvance(fromCp1252(text));
    }
    int textHeight(std::string_view) const override { return m_metrics.height(); }

private:
    QFontMetrics m_metrics;
};

constexpr int kBorderGrip = 3;  // pixels either side of a column border that start a resize
constexpr int kMinimumColumnWidth = 8;
constexpr int kNoteCorner = 8;  // the note mark's triangle at a cell's top right

const QColor kTagColour(0xD0, 0x20, 0x20);
const QColor kCalcColour(0x20, 0x60, 0xC0);
const QColor kLockColour(0x60, 0x60, 0x60);
const QColor kNoteColour(0xF0, 0xC0, 0x00);

// The single-line texts of the cells, laid out once. A screen of results repeats few distinct
// texts, and laying each one out again on every paint costs more than drawing it. Kept for one
// font at a time; emptied when it grows past some screens' worth of distinct texts.
class CellTextCache {
public:
    struct Text {
        QStaticText layout;
        qreal width = 0;
    };

    void useFont(const QFont& font) {
        if (font == m_font && m_metrics) return;
        m_font = font;
        m_metrics.emplace(font);
        m_texts.clear();
    }
    const Text& text(const std::string& bytes) {
        auto it = m_texts.find(bytes);
        if (it != m_texts.end()) return it->second;
        if (m_texts.size() >= kLimit) m_texts.clear();
        const QString shown = fromCp1252(bytes);
        Text t{QStaticText(shown), m_metrics->horizontalAdvance(shown)};
        t.layout.setTextFormat(Qt::PlainText);
        t.layout.setPerformanceHint(QStaticText::AggressiveCaching);
        t.layout.prepare(QTransform(), m_font);
        return m_texts.emplace(bytes, std::move(t)).first->second;
    }

private:
    static constexpr std::size_t kLimit = 8192;
    QFont m_font;
    std::optional<QFontMetricsF> m_metrics;
    std::unordered_map<std::string, Text> m_texts;
};

CellTextCache& cellTextCache() {
    static CellTextCache cache;
    return cache;
}

// A text the one-line layout shows as drawText does: no line breaks, tabs or other controls.
bool isPlainLine(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

MarksGrid::MarksGrid(JQotBuffer& store, DialogPort& dialogs, QWidget* parent)
    : CellGrid(QStringLiteral("marksGridEditor"), parent),
      m_store(store),
      m_tool(std::make_unique<JQotUITool>(store, dialogs, JClipboard::instance())) {
    setObjectName(QStringLiteral("marksGrid"));
    setAccessibleName(messageText(kMsgMarksGridName));
    setAccessibleDescription(messageText(kMsgMarksGridDescription));
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    rebuild(true);
}

MarksGrid::~MarksGrid() = default;

void MarksGrid::setNameModes(const NameModes& modes) {
    cells().setNameModes(modes);
    rebuildOwn(false);
}

void MarksGrid::setWithoutFixedColumns(bool on) {
    m_withoutFixedColumns = on;
    rebuildOwn(false);
}

void MarksGrid::pair(MarksGrid& first, MarksGrid& second) {
    first.m_partner = &second;
    second.m_partner = &first;
    // setValue emits nothing when the value is unchanged, which ends the exchange.
    connect(first.verticalScrollBar(), &QScrollBar::valueChanged, second.verticalScrollBar(),
            &QScrollBar::setValue);
    connect(second.verticalScrollBar(), &QScrollBar::valueChanged, first.verticalScrollBar(),
            &QScrollBar::setValue);
}

void MarksGrid::scrollToColumn(int column) {
    horizontalScrollBar()->setValue(std::max(0, column - m_geometry.fixedColumns));
}

// ---- notifications and rebuilding ----

void MarksGrid::handleNotifications(JNotifyView& hub) {
    bool rebuildNeeded = false;
    bool layout = false;
    // A refresh may reorder the rows under an open editor: it waits until the edit is
    // committed or cancelled.
    if (!editInProgress() && hub.testAndClear(kChannelStore, kStoreRefreshView)) {
        m_store.refreshView();
        rebuildNeeded = true;
        hub.post(kChannelStore, kStoreStatusLine);
    }
    if (hub.testAndClear(kChannelStore, kStoreLayoutChange)) {
        rebuildNeeded = true;
        layout = true;
    }
    if (hub.testAndClear(kChannelStore, kStoreRedrawMarks)) rebuildNeeded = true;
    if (rebuildNeeded) rebuild(layout);
    if (hub.testAndClear(kChannelStore, kStoreCurrentRow)) selectCell(hub.popInt(), m_column);
    if (hub.testAndClear(kChannelStore, kStoreCurrentColumn)) selectCell(m_row, hub.popInt());
    if (hub.testAndClear(kChannelStore, kStoreStatusLine)) emit statusTextChanged(statusText());
}

void MarksGrid::rebuild(bool layout) {
    rebuildOwn(layout);
    if (m_partner != nullptr && m_partner->isVisible()) m_partner->rebuildOwn(layout);
}

void MarksGrid::rebuildOwn(bool layout) {
    JQotCellModel& model = cells();
    if (layout || m_font.family().isEmpty()) {
        m_font = QFont(fromCp1252(model.fontName()), std::max(1, model.fontSize()));
        m_editor->setFont(m_font);
    }
    const FontMetricsPort metrics(m_font);
    m_geometry = model.geometry(metrics, kMarkSize, kMarkSize);
    m_selectableColumn = m_geometry.fixedColumns;
    if (m_withoutFixedColumns) m_geometry.fixedColumns = 0;

    // The current cell follows the store's current student and task; without them the grid's
    // own cell, when it lies below the fixed part, makes them current.
    const int studentRow = model.rowOfCurrentStudent();
    const int taskColumn = model.columnOfCurrentTask();
    int row = studentRow >= 0 ? studentRow : m_row;
    int column = taskColumn >= 0 ? taskColumn : m_column;
    if (row >= m_geometry.rowCount || row < m_geometry.fixedRows)
        row = m_geometry.rowCount > m_geometry.fixedRows ? m_geometry.fixedRows : -1;
    if (column >= m_geometry.columnCount || column < m_selectableColumn)
        column = m_geometry.columnCount > m_selectableColumn ? m_selectableColumn : -1;
    // A find, a sort, an undo or a new item that moved the current student or task brings its
    // cell into view; a rebuild that leaves them where they were keeps the teacher's scrolling.
    const void* student = m_store.hasCurrentStudent() ? &m_store.currentStudent() : nullptr;
    const void* task = m_store.hasCurrentTask() ? &m_store.currentTask() : nullptr;
    const bool moved = row != m_row || column != m_column || student != m_followedStudent ||
                       task != m_followedTask;
    m_followedStudent = student;
    m_followedTask = task;
    m_row = row;
    m_column = column;
    if ((studentRow < 0 || taskColumn < 0) && row >= 0 && column >= 0)
        model.setCurrentCell(row, column);
    updateScrollBars();
    if (moved && row >= 0 && column >= 0) ensureVisible(row, column);
    if (isEditing()) placeEditor();
    viewport()->update();
}

// ---- geometry ----

int MarksGrid::columnWidth(int column) const {
    if (column < 0 || column >= static_cast<int>(m_geometry.columnWidths.size())) return 0;
    return m_geometry.columnWidths[static_cast<std::size_t>(column)];
}

int MarksGrid::rowHeight(int row) const {
    return m_geometry.rowHeightAt(row);
}

void MarksGrid::updateScrollBars() {
    verticalScrollBar()->setRange(0, std::max(0, m_geometry.rowCount - m_geometry.fixedRows - 1));
    verticalScrollBar()->setPageStep(
        std::max(1, viewport()->height() / std::max(1, m_geometry.rowHeight)));
    horizontalScrollBar()->setRange(
        0, std::max(0, m_geometry.columnCount - m_geometry.fixedColumns - 1));
    horizontalScrollBar()->setPageStep(
        std::max(1, viewport()->width() / std::max(1, m_geometry.defaultColumnWidth)));
}

int MarksGrid::borderAt(const QPoint& position) const {
    const auto [row, column] = cellAt(position);
    if (row < 0 || row >= m_geometry.fixedRows) return -1;
    // The right border of this cell, or of the cell to the left when the press is at its left.
    for (int c : {column, column - 1}) {
        if (c < kGridFirstTaskColumn) continue;
        const QRect rect = cellRect(row, c);
        if (!rect.isEmpty() && std::abs(position.x() - rect.right()) <= kBorderGrip) return c;
    }
    return -1;
}

// ---- drawing ----

void MarksGrid::paintCells(QPainter& painter, const QSize& size) {
    const GridColours colours = GridColours::of(palette());
    painter.fillRect(QRect(QPoint(0, 0), size), colours.base);
    painter.setFont(m_font);
    cellTextCache().useFont(m_font);
    const std::vector<std::pair<int, int>> rows = visibleRows(size.height());
    const std::vector<std::pair<int, int>> columns = visibleColumns(size.width());
    if (rows.empty() || columns.empty()) return;

    // Every cell keeps what it draws inside its own rectangle, in the order background, lines,
    // text, marks; so the backgrounds and lines of all cells may go first, in a few long strokes
    // instead of a fill and two lines per cell.
    const int right = columns.back().second + columnWidth(columns.back().first);
    const int bottom = rows.back().second + rowHeight(rows.back().first);
    int fixedBottom = 0;
    for (const auto& [row, top] : rows)
        if (row < m_geometry.fixedRows) fixedBottom = top + rowHeight(row);
    int fixedRight = 0;
    for (const auto& [column, left] : columns)
        if (column < m_geometry.fixedColumns) fixedRight = left + columnWidth(column);
    if (fixedBottom > 0) painter.fillRect(QRect(0, 0, right, fixedBottom), colours.fixed);
    if (fixedRight > 0)
        painter.fillRect(QRect(0, fixedBottom, fixedRight, bottom - fixedBottom), colours.fixed);
    const QRect current = cellRect(m_row, m_column).intersected(QRect(0, 0, right, bottom));
    if (!current.isEmpty() && m_row >= m_geometry.fixedRows && m_column >= m_geometry.fixedColumns)
        painter.fillRect(current, colours.current);
    std::vector<QLine> lines;
    lines.reserve(rows.size() + columns.size());
    for (const auto& [column, left] : columns) {
        const int x = left + columnWidth(column) - 1;
        lines.emplace_back(x, 0, x, bottom - 1);
    }
    for (const auto& [row, top] : rows) {
        const int y = top + rowHeight(row) - 1;
        lines.emplace_back(0, y, right - 1, y);
    }
    painter.setPen(colours.line);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));

    for (const auto& [row, top] : rows)
        for (const auto& [column, left] : columns) {
            const bool fixed = row < m_geometry.fixedRows || column < m_geometry.fixedColumns;
            painter.setPen(fixed ? colours.fixedText : colours.text);
            drawCell(painter, QRect(left, top, columnWidth(column), rowHeight(row)), row, column);
        }
}

// The text and the marks of one cell, over its background and lines (paintCells), in the
// text pen.
void MarksGrid::drawCell(QPainter& painter, const QRect& rect, int row, int column) {
    JQotCellModel& model = cells();
    const uint32_t marks = model.cellMarks(row, column);
    const std::string text = model.cellText(row, column);
    QRect textRect = rect.adjusted(CellFormat::kInset, CellFormat::kInset, -CellFormat::kInset, 0);
    if ((marks & ~kCellMarkNote) != 0) {
        // The pictures sit at the left; the text keeps clear of them.
        int pictures = 0;
        for (uint32_t bit : {kCellMarkTag, kCellMarkCalculation, kCellMarkFrozen, kCellMarkLock})
            if ((marks & bit) != 0) ++pictures;
        textRect.setLeft(textRect.left() + pictures * (kMarkSize + 1));
    }
    // The note's corner is not written over.
    if ((marks & kCellMarkNote) != 0) textRect.setRight(textRect.right() - kNoteCorner);
    if (!text.empty()) {
        const CellFormat format = model.cellFormat(row, column);
        if (!format.wordBreak && isPlainLine(text)) {
            // At the top of the text rectangle, aligned in it, clipped to the cell only when
            // it does not fit.
            const CellTextCache::Text& shown = cellTextCache().text(text);
            qreal left = textRect.left();
            if (format.alignment == CellAlignment::Right)
                left += textRect.width() - shown.width;
            else if (format.alignment == CellAlignment::Centre)
                left += (textRect.width() - shown.width) / 2;
            const QPointF at(left, textRect.top());
            const QSizeF size = shown.layout.size();
            const bool fits = left >= textRect.left() &&
                              left + shown.width <= textRect.left() + textRect.width() &&
                              at.y() + size.height() <= rect.top() + rect.height();
            if (fits) {
                painter.drawStaticText(at, shown.layout);
            } else {
                // A text too long for its column stops at the inset, clear of the border.
                painter.save();
                painter.setClipRect(textRect.intersected(rect));
                painter.drawStaticText(at, shown.layout);
                painter.restore();
            }
            if (marks != 0) drawMarks(painter, rect, marks);
            return;
        }
        int flags = Qt::AlignTop;
        switch (format.alignment) {
            case CellAlignment::Left:
                flags |= Qt::AlignLeft;
                break;
            case CellAlignment::Centre:
                flags |= Qt::AlignHCenter;
                break;
            case CellAlignment::Right:
                flags |= Qt::AlignRight;
                break;
        }
        QRect clip = textRect.intersected(rect);
        if (format.wordBreak) {
            // Only whole lines: a name longer than the row shows the lines that fit.
            const int line = std::max(1, QFontMetrics(painter.font()).lineSpacing());
            clip.setHeight(std::max(1, (rect.bottom() - textRect.top()) / line) * line);
        }
        painter.save();
        painter.setClipRect(clip);
        if (format.wordBreak) {
            // The printed heading's rule: lines break between words, and a word wider than the
            // column alone ("Assignment" in a narrow one) breaks into even pieces.
            const QFontMetrics metrics(painter.font());
            const auto lines = wrapCaption(text, textRect.width(), [&metrics](std::string_view t) {
                return metrics.horizontalAdvance(fromCp1252(t));
            });
            QString shown;
            for (const std::string& line : lines) {
                if (!shown.isEmpty()) shown += QLatin1Char('\n');
                shown += fromCp1252(line);
            }
            painter.drawText(textRect, flags, shown);
        } else {
            painter.drawText(textRect, flags | Qt::TextSingleLine, fromCp1252(text));
        }
        painter.restore();
    }
    if (marks != 0) drawMarks(painter, rect, marks);
}

void MarksGrid::drawMarks(QPainter& painter, const QRect& rect, uint32_t marks) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    int x = rect.left() + 1;
    const int y = rect.top() + 1;
    const auto next = [&x] {
        const QRect box(x, 0, kMarkSize, kMarkSize);
        x += kMarkSize + 1;
        return box;
    };
    if ((marks & kCellMarkTag) != 0) {
        const QRect box = next().translated(0, y);
        QPainterPath flag;
        flag.moveTo(box.left() + 2, box.bottom());
        flag.lineTo(box.left() + 2, box.top());
        flag.lineTo(box.right(), box.top() + 3);
        flag.lineTo(box.left() + 2, box.top() + 6);
        painter.setPen(QPen(kTagColour, 1.5));
        painter.setBrush(kTagColour);
        painter.drawPath(flag);
    }
    // The square pictures are drawn on whole pixels: smoothed, a one-pixel line would spread
    // over two at half strength and look blurred.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (uint32_t bit : {kCellMarkCalculation, kCellMarkFrozen}) {
        if ((marks & bit) == 0) continue;
        const QRect box = next().translated(0, y);
        painter.setPen(QPen(kCalcColour, 1));
        painter.setBrush(bit == kCellMarkFrozen ? QColor(0xC8, 0xE0, 0xFF) : QColor(Qt::white));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawLine(box.left() + 3, box.top() + 4, box.right() - 3, box.top() + 4);
        painter.drawLine(box.left() + 3, box.top() + 7, box.right() - 3, box.top() + 7);
    }
    if ((marks & kCellMarkLock) != 0) {
        const QRect box = next().translated(0, y);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(kLockColour, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRect(box.left() + 3, box.top(), box.width() - 6, 8), 0, 180 * 16);
        painter.setBrush(kLockColour);
        painter.drawRect(QRect(box.left() + 2, box.top() + 5, box.width() - 4, box.height() - 6));
    }
    if ((marks & kCellMarkNote) != 0) {
        QPainterPath corner;
        corner.moveTo(rect.right() - kNoteCorner + 1, rect.top());
        corner.lineTo(rect.right(), rect.top());
        corner.lineTo(rect.right(), rect.top() + kNoteCorner - 1);
        corner.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(kNoteColour);
        painter.drawPath(corner);
    }
    painter.restore();
}

// ---- the current cell ----

bool MarksGrid::selectCell(int row, int column) {
    if (row < m_geometry.fixedRows || column < m_selectableColumn || row >= m_geometry.rowCount ||
        column >= m_geometry.columnCount)
        return false;
    // An edit open in either grid is stored before another cell becomes current.
    commitEdits({this, m_partner});
    m_row = row;
    m_column = column;
    cells().setCurrentCell(row, column);
    // Chosen here and made visible below: the next rebuild has nothing to follow.
    m_followedStudent = m_store.hasCurrentStudent() ? &m_store.currentStudent() : nullptr;
    m_followedTask = m_store.hasCurrentTask() ? &m_store.currentTask() : nullptr;
    emit cellSelected();
    ensureVisible(row, column);
    announceCell();
    viewport()->update();
    if (m_partner != nullptr && m_partner->isVisible()) {
        m_partner->m_row = row;
        m_partner->m_column = column;
        m_partner->viewport()->update();
    }
    return true;
}

void MarksGrid::announceCell() {
    m_store.hub().post(kChannelStore, kStoreStatusLine);
}

void MarksGrid::moveBy(int rows, int columns) {
    int row = std::clamp(m_row + rows, m_geometry.fixedRows, m_geometry.rowCount - 1);
    int column = m_column + columns;
    // Hidden columns are stepped over.
    while (column >= m_selectableColumn && column < m_geometry.columnCount &&
           columnWidth(column) == 0)
        column += columns > 0 ? 1 : -1;
    column = std::clamp(column, m_selectableColumn, m_geometry.columnCount - 1);
    selectCell(row, column);
}

void MarksGrid::ensureVisible(int row, int column) {
    if (row >= m_geometry.fixedRows) {
        const int first = firstScrollRow();
        if (row < first) {
            verticalScrollBar()->setValue(row - m_geometry.fixedRows);
        } else {
            int height = 0;
            for (int r = 0; r < m_geometry.fixedRows; ++r) height += rowHeight(r);
            for (int r = first; r <= row; ++r) height += rowHeight(r);
            // Never past the cell itself: before the window is laid out the viewport is only a
            // few pixels high, and scrolling by the excess would leave the grid past its end.
            if (height > viewport()->height() && viewport()->height() > 0)
                verticalScrollBar()->setValue(std::min(
                    row - m_geometry.fixedRows,
                    verticalScrollBar()->value() + 1 +
                        (height - viewport()->height()) / std::max(1, m_geometry.rowHeight)));
        }
    }
    if (column >= m_geometry.fixedColumns) {
        const int first = firstScrollColumn();
        if (column < first) {
            horizontalScrollBar()->setValue(column - m_geometry.fixedColumns);
        } else {
            int width = 0;
            for (int c = 0; c < m_geometry.fixedColumns; ++c) width += columnWidth(c);
            for (int c = first; c <= column; ++c) width += columnWidth(c);
            int value = horizontalScrollBar()->value();
            int c = first;
            while (width > viewport()->width() && viewport()->width() > 0 && c < column) {
                width -= columnWidth(c++);
                ++value;
            }
            horizontalScrollBar()->setValue(value);
        }
    }
}

QString MarksGrid::statusText() const {
    return fromCp1252(m_tool->cells().statusText());
}

// ---- editing ----

bool MarksGrid::editInProgress() const {
    return isEditing() || (m_partner != nullptr && m_partner->isEditing());
}

bool MarksGrid::cellEditable(int row, int column) const {
    return m_tool->cells().isEditable(row, column);
}

QString MarksGrid::beginCellEdit(int row, int column) {
    cells().beginEdit(row, column);
    return fromCp1252(cells().editText(row, column));
}

Qt::Alignment MarksGrid::editorAlignment(int row, int column) const {
    switch (m_tool->cells().cellFormat(row, column).alignment) {
        case CellAlignment::Centre:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case CellAlignment::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case CellAlignment::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void MarksGrid::storeCellText(int row, int column, const std::string& text) {
    cells().setCellText(row, column, text);
}

void MarksGrid::afterCommit() {
    rebuild();
    announceCell();
}

void MarksGrid::cellEditCancelled() {
    cells().cancelEdit();
}

void MarksGrid::keyPressEvent(QKeyEvent* event) {
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (event->key()) {
        case Qt::Key_Up:
            moveBy(-1, 0);
            return;
        case Qt::Key_Down:
            moveBy(1, 0);
            return;
        case Qt::Key_Left:
            moveBy(0, -1);
            return;
        case Qt::Key_Right:
        case Qt::Key_Tab:
            moveBy(0, 1);
            return;
        case Qt::Key_Backtab:
            moveBy(0, -1);
            return;
        case Qt::Key_PageUp:
            moveBy(-verticalScrollBar()->pageStep(), 0);
            return;
        case Qt::Key_PageDown:
            moveBy(verticalScrollBar()->pageStep(), 0);
            return;
        case Qt::Key_F2:
            openEditor();
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (cells().clearResult(m_row, m_column)) {
                rebuild();
                announceCell();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Enter (a line feed) opens the editor; Enter moves down through the window.
            if (control)
                openEditor();
            else
                cells().enterPressed();
            return;
        default:
            break;
    }
    const QString typed = event->text();
    if (!control && !typed.isEmpty() && typed.at(0).isPrint()) {
        openEditor(&typed);
        return;
    }
    CellGrid::keyPressEvent(event);
}

// ---- the pointer ----

void MarksGrid::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const QPoint position = event->position().toPoint();
    if (event->button() != Qt::LeftButton) return;
    if (const int border = borderAt(position); border >= 0) {
        m_resizing = border;
        m_resizeOrigin = position.x();
        m_resizeStartWidth = columnWidth(border);
        return;
    }
    const auto [row, column] = cellAt(position);
    if (row < 0) return;
    commitEdits({this, m_partner});
    const QRect rect = cellRect(row, column);
    // The calculation picture follows the tag picture when the task is tagged.
    const uint32_t marks = cells().cellMarks(row, column);
    const int calcLeft = rect.left() + 1 + ((marks & kCellMarkTag) != 0 ? kMarkSize + 1 : 0);
    const bool onCalc = (marks & kCellMarkCalculation) != 0 && position.x() >= calcLeft &&
                        position.x() < calcLeft + kMarkSize;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    switch (cells().pointerPress(row, column, shift, onCalc)) {
        case CellClick::CalculationDialog:
            emit calculationRequested();
            break;
        // A name or heading clicked makes its student or task current before its note opens:
        // the grid and the status line follow, whatever the note's answer.
        case CellClick::TaskNote:
            rebuild();
            announceCell();
            m_tool->editNote(NoteOf::Task);
            break;
        case CellClick::ClassNote:
            m_tool->editNote(NoteOf::Class);
            break;
        case CellClick::StudentNote:
            rebuild();
            announceCell();
            m_tool->editNote(NoteOf::Student);
            break;
        case CellClick::Select:
            selectCell(row, column);
            break;
        case CellClick::None:
            break;
    }
    viewport()->update();
}

void MarksGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto [row, column] = cellAt(event->position().toPoint());
    // The first click made the cell current (or opened a note, which a double-click leaves).
    if (row >= 0 && row == m_row && column == m_column) openEditor();
}

void MarksGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (m_resizing >= 0) {
        const int width =
            std::max(kMinimumColumnWidth, m_resizeStartWidth + position.x() - m_resizeOrigin);
        m_geometry.columnWidths[static_cast<std::size_t>(m_resizing)] = width;
        viewport()->update();
        return;
    }
    viewport()->setCursor(borderAt(position) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void MarksGrid::mouseReleaseEvent(QMouseEvent*) {
    if (m_resizing < 0) return;
    m_resizing = -1;
    // The width the user gave the column is kept with the task.
    m_tool->saveColumnWidths(m_geometry.columnWidths);
}

void MarksGrid::contextMenuEvent(QContextMenuEvent* event) {
    const auto [row, column] = cellAt(event->pos());
    if (row < 0) return;
    commitEdits({this, m_partner});
    selectCell(row, column);
    emit menuRequested(event->globalPos(), row, column);
}

void MarksGrid::focusOutEvent(QFocusEvent* event) {
    CellGrid::focusOutEvent(event);
    if (!m_editor->hasFocus()) cells().leaveGrid();
}

bool MarksGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [row, column] = cellAt(help->pos());
        const std::string hint = row >= 0 ? cells().cellHint(row, column) : std::string();
        if (hint.empty()) {
            QToolTip::hideText();
        } else {
            QString shown = fromCp1252(hint);
            shown.replace(QChar('\r'), QChar('\n'));
            QToolTip::showText(help->globalPos(), shown, viewport(), cellRect(row, column), 10000);
        }
        return true;
    }
    return CellGrid::viewportEvent(event);
}

}  // namespace qo::gui

#include <QSplitter>
#include <QVBoxLayout>

namespace qo::gui {

void commitEdits(const MarksGrids& grids) {
    for (MarksGrid* grid : {grids.main, grids.split})
        if (grid != nullptr) grid->commitEdit();
}

MarksGrids addMarksGrids(QWidget* page, JQotBuffer& store, DialogPort& dialogs) {
    if (page == nullptr) return {};
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setObjectName(QStringLiteral("marksSplitter"));
    splitter->setChildrenCollapsible(false);
    MarksGrids grids;
    grids.split = new MarksGrid(store, dialogs, splitter);
    grids.split->setObjectName(QStringLiteral("splitMarksGrid"));
    grids.split->setWithoutFixedColumns(true);
    grids.split->hide();
    grids.main = new MarksGrid(store, dialogs, splitter);
    splitter->addWidget(grids.split);
    splitter->addWidget(grids.main);
    MarksGrid::pair(*grids.main, *grids.split);
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(splitter);
    return grids;
}

}  // namespace qo::gui
