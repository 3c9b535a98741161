/*
 * Qt front ends for the core's dialog objects, plus helpers for memo line ends, captioned buttons
 * and the assistants' shared frame. BoxDialog builds what every box shares: a caption, a label,
 * the OK, Cancel and Help row, and a StatusLine that the core writes to through a JLabelStatus.
 * Each subclass creates its input widget, may add buttons, and then calls setInput once. OK runs
 * pressOk, which clears the status and calls the subclass's check. The check copies the widgets'
 * state into the box and returns the box's ok(), and only true accepts the dialog.
 */
#include "gui/toolkit_dialogs.h"

#include <algorithm>

#include <QComboBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/clipboard.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/dialog_grid.h"
#include "gui/dialog_help.h"
#include "gui/status_line.h"

namespace qo::gui {

namespace {

// The '#' the password entry shows for every character.
constexpr char kPasswordStyle[] = "QLineEdit { lineedit-password-character: 35; }";

// Typing with flags 16 and 32 changes the letter case as the user types, keeping the cursor.
void applyTypedCase(QLineEdit* edit, const TdialQOTextBox& box, bool isPath) {
    // With neither flag set, no handler is connected at all. The lambda keeps a reference to box,
    // so the box must outlive the edit. textEdited fires only for the user's edits and not for
    // setText, so the setText below does not call the handler again.
    if (!box.hasFlag(kTextTypeUpper) && !box.hasFlag(kTextTypeLower)) return;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, &box, isPath](const QString& text) {
        const QString typed =
            isPath ? fromPath(box.typed(toPath(text))) : fromCp1252(box.typed(toCp1252(text)));
        // Text that the case rule leaves unchanged is not touched, so the edit's text and cursor
        // change only when the case really changed.
        if (typed == text) return;
        // setText moves the cursor to the end; the old index is put back so typing goes on where
        // it was.
        const int cursor = edit->cursorPosition();
        edit->setText(typed);
        edit->setCursorPosition(cursor);
    });
}

}  // namespace

// Memos hold CR LF line ends in the core; the editor wants LF alone.
QString memoFromCore(const std::string& text) {
    QString shown = fromCp1252(text);
    // Pairs are replaced before lone CRs, because the other order would turn "a\r\nb" into
    // "a\n\nb". Traced: "a\r\nb\rc" becomes "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

std::string memoToCore(const QString& shown) {
    QString text = shown;
    // Every LF becomes CR LF, so "a\nb" goes back as "a\r\nb". A lone CR that memoFromCore turned
    // into LF also comes back as CR LF.
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return toCp1252(text);
}

QPushButton* makeButton(int number, const char* name, QWidget* parent) {
    auto* button = new QPushButton(fromCp1252(message(number)), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so an extra button that has the focus does not take Enter away from OK,
    // the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

// ---------------------------------------------------------------------------------------------

BoxDialog::BoxDialog(TdialQOBox& box, const char* formCaption, QWidget* parent)
    : QDialog(parent), m_box(box) {
    // An empty caption from the box falls back to the form's fixed name, read as Latin-1.
    setWindowTitle(box.caption().empty() ? QString::fromLatin1(formCaption)
                                         : fromCp1252(box.caption()));
    setModal(true);
    m_layout = new QVBoxLayout(this);
    m_label = new QLabel(fromCp1252(box.label()), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_layout->addWidget(m_label);

    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_ok = makeButton(kMsgOk, "ok", this);
    m_ok->setDefault(true);
    m_cancel = makeButton(kMsgCancel, "cancel", this);
    m_help = makeHelpButton(QStringLiteral("Answering QO-Tally's questions"), this);
    m_buttons->addWidget(m_ok);
    m_buttons->addWidget(m_cancel);
    m_buttons->addWidget(m_help);
    // With "&Help" hidden the buttons close up to the right: OK takes Help's place and Cancel
    // takes OK's.
    m_help->setVisible(!TdialQOBox::helpHidden());

    m_status = new StatusLine(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_labelStatus = std::make_unique<JLabelStatus>(*m_status);

    connect(m_ok, &QPushButton::clicked, this, &BoxDialog::pressOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The unique_ptr member is destroyed before QDialog's destructor deletes the child widgets. So the
// JLabelStatus goes before the StatusLine it writes into.
BoxDialog::~BoxDialog() = default;

void BoxDialog::setHelpTopic(const QString& topic) {
    m_help->setProperty("helpTopic", topic);
    m_help->setToolTip(topic);
}

JDelphiStatus& BoxDialog::status() {
    return *m_labelStatus;
}

void BoxDialog::setInput(QWidget* input) {
    // Each subclass calls this once, after adding its own buttons, because a second call would add
    // the button row and status line again. The input gets stretch 1, so it takes the dialog's
    // extra height, and it starts with the focus.
    m_label->setBuddy(input);
    m_layout->addWidget(input, 1);
    m_layout->addLayout(m_buttons);
    m_layout->addWidget(m_status);
    input->setFocus();
}

void BoxDialog::addButton(QPushButton* button) {
    // Extra buttons stand at the left, apart from OK and Cancel.
    m_buttons->insertWidget(0, button);
}

void BoxDialog::pressOk() {
    // An earlier refusal is cleared first, so only the message of this check, if there is one,
    // stays shown.
    m_labelStatus->clear();
    if (check()) accept();
}

// ---------------------------------------------------------------------------------------------

InputBoxDialog::InputBoxDialog(TdialQOInputBox& box, QWidget* parent)
    : BoxDialog(box, "Input Box", parent), m_box(box), m_edit(new QLineEdit(this)) {
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setText(fromCp1252(box.text()));
    if (box.masked()) {
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setStyleSheet(QString::fromLatin1(kPasswordStyle));
    }
    applyTypedCase(m_edit, box, false);
    setInput(m_edit);
    // The text is selected after setInput has given the edit the focus, so the first key typed
    // replaces the preset text.
    m_edit->selectAll();
}

bool InputBoxDialog::check() {
    // The shown text goes into the box before its check, so ok() judges what the user sees.
    m_box.setText(toCp1252(m_edit->text()));
    return m_box.ok(status());
}

// ---------------------------------------------------------------------------------------------

FolderBoxDialog::FolderBoxDialog(TdialQOFolderBox& box, FolderChooserPort& chooser, QWidget* parent)
    : BoxDialog(box, "Folder Box", parent),
      m_box(box),
      m_chooser(chooser),
      m_edit(new QLineEdit(this)),
      m_folder(makeButton(kMsgFolderButton, "folder", this)) {
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setText(fromPath(box.text()));
    applyTypedCase(m_edit, box, true);
    addButton(m_folder);
    setInput(m_edit);
    connect(m_folder, &QPushButton::clicked, this, [this] {
        // The typed text goes into the box first, so browsing starts from it. The edit takes the
        // box's text only when browse reports true.
        m_box.setText(toPath(m_edit->text()));
        if (m_box.browse(m_chooser)) m_edit->setText(fromPath(m_box.text()));
    });
}

bool FolderBoxDialog::check() {
    m_box.setText(toPath(m_edit->text()));
    return m_box.ok(status());
}

// ---------------------------------------------------------------------------------------------

MemoBoxDialog::MemoBoxDialog(TdialQOMemoBox& box, ClipboardPort& clipboard, QWidget* parent)
    : BoxDialog(box, "Memo Box", parent),
      m_box(box),
      m_clipboard(clipboard),
      m_memo(new QPlainTextEdit(this)),
      m_copy(makeButton(kMsgCopy, "copy", this)) {
    m_memo->setObjectName(QStringLiteral("memo"));
    m_memo->setPlainText(memoFromCore(box.text()));
    // Tab moves the focus on instead of typing a tab character, so the keyboard can reach the
    // buttons.
    m_memo->setTabChangesFocus(true);
    addButton(m_copy);
    setInput(m_memo);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The memo's current text goes into the box before copying, so edits not yet confirmed
        // with OK are copied too.
        takeText();
        m_box.copy(m_clipboard);
    });
}

void MemoBoxDialog::takeText() {
    m_box.setText(memoToCore(m_memo->toPlainText()));
}

bool MemoBoxDialog::check() {
    takeText();
    return m_box.ok(status());
}

// ---------------------------------------------------------------------------------------------

namespace {

void fillList(QListWidget* list, const std::vector<ListRow>& rows) {
    list->clear();
    for (const ListRow& row : rows) list->addItem(fromCp1252(row.text));
}

}  // namespace

SelectBoxDialog::SelectBoxDialog(TdialQOSelectBox& box, QWidget* parent)
    : BoxDialog(box, "Select Box", parent), m_box(box), m_list(new QListWidget(this)) {
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    fillList(m_list, box.rows());
    if (box.selected() >= 0 && box.selected() < m_list->count())
        m_list->setCurrentRow(box.selected());
    setInput(m_list);
    // A click on an item is the same as OK.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A click accepts straight away when the box's click returns true, without running check.
        // A refusal message stays on the status line.
        status().clear();
        if (m_box.click(m_list->row(item), status())) accept();
    });
}

bool SelectBoxDialog::check() {
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    m_box.select(chosen.isEmpty() ? -1 : m_list->row(chosen.first()));
    return m_box.ok(status());
}

ComboBoxDialog::ComboBoxDialog(TdialQOComboBox& box, QWidget* parent)
    : BoxDialog(box, "ComboBox", parent), m_box(box), m_combo(new QComboBox(this)) {
    m_combo->setObjectName(QStringLiteral("combo"));
    for (const ListRow& row : box.rows()) m_combo->addItem(fromCp1252(row.text));
    // An index at or past the item count becomes -1, so no item shows as chosen. With 3 items, 3
    // gives -1 and 2 gives the last item.
    m_combo->setCurrentIndex(box.selected() < m_combo->count() ? box.selected() : -1);
    setInput(m_combo);
}

bool ComboBoxDialog::check() {
    m_box.select(m_combo->currentIndex());
    return m_box.ok(status());
}

MultiSelectBoxDialog::MultiSelectBoxDialog(TdialQOMultiSelectBox& box, QWidget* parent)
    : BoxDialog(box, "Select Box", parent), m_box(box), m_list(new QListWidget(this)) {
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fillList(m_list, box.rows());
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setSelected(box.isSelected(row));
    setInput(m_list);
}

bool MultiSelectBoxDialog::check() {
    // The box's selection is cleared first, so rows the user deselected end up unselected there
    // too; then each selected row is set.
    m_box.clearSelection();
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected()) m_box.setSelected(row, true);
    return m_box.ok(status());
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr int kDragScrollMilliseconds = 100;
}

OrderList::OrderList(DropHandler onDrop, QWidget* parent)
    : QListWidget(parent), m_onDrop(std::move(onDrop)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The drop is carried out here, never by the view, so the view must not remove the source
    // row after a "move".
    setDefaultDropAction(Qt::CopyAction);
    // The view's own drag scrolling is turned off; the timer below scrolls instead, at a fixed
    // pace.
    setAutoScroll(false);
    // Per-item scrolling makes one scroll-bar step equal one row, so adding m_direction moves one
    // row per tick.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_scrollTimer.setInterval(kDragScrollMilliseconds);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + m_direction);
    });
}

void OrderList::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags started in this list are taken. The list reorders its own rows and accepts
    // nothing from outside.
    if (event->source() != this) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void OrderList::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // indexAt gives row -1 over empty space. The rows just inside the viewport's top and bottom
    // are the first and last visible rows. When the rows end above the bottom, bottom reads -1 and
    // is taken as the last row.
    const int over = indexAt(event->position().toPoint()).row();
    const int top = indexAt(QPoint(1, 1)).row();
    int bottom = indexAt(QPoint(1, viewport()->height() - 2)).row();
    if (bottom < 0) bottom = count() - 1;
    m_direction = TdialQOOrderBox::dragScroll(over, top, bottom);
    // A running timer is not restarted, so the tick pace holds while the drag keeps moving in the
    // same direction.
    if (m_direction == 0) {
        m_scrollTimer.stop();
    } else if (!m_scrollTimer.isActive()) {
        m_scrollTimer.start();
    }
}

void OrderList::dragLeaveEvent(QDragLeaveEvent* event) {
    stopScrolling();
    QListWidget::dragLeaveEvent(event);
}

void OrderList::dropEvent(QDropEvent* event) {
    stopScrolling();
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // The dragged row is taken to be the current row. A drop below the last row gives -1 and
    // counts as the last row: in a list of 5, to becomes 4.
    const int from = currentRow();
    int to = indexAt(event->position().toPoint()).row();
    if (to < 0) to = count() - 1;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // With no current row or no handler, nothing moves. The event is still accepted as a copy, so
    // the view itself changes no rows.
    if (from >= 0 && m_onDrop) m_onDrop(from, to);
}

void OrderList::stopScrolling() {
    m_scrollTimer.stop();
    m_direction = 0;
}

OrderBoxDialog::OrderBoxDialog(TdialQOOrderBox& box, QWidget* parent)
    : BoxDialog(box, "Order Box", parent),
      m_box(box),
      m_list(new OrderList([this](int from, int to) { dropRow(from, to); }, this)),
      m_up(makeButton(kMsgUp, "up", this)),
      m_down(makeButton(kMsgDown, "down", this)) {
    m_list->setObjectName(QStringLiteral("list"));
    fill();
    addButton(m_down);
    addButton(m_up);
    setInput(m_list);
    connect(m_up, &QPushButton::clicked, this, [this] {
        status().clear();
        // The chosen row goes into the box before the move, and the list is refilled only when the
        // box reports a move.
        takeSelection();
        if (m_box.up(status())) fill();
    });
    connect(m_down, &QPushButton::clicked, this, [this] {
        status().clear();
        takeSelection();
        if (m_box.down(status())) fill();
    });
}

void OrderBoxDialog::takeSelection() {
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    m_box.select(chosen.isEmpty() ? -1 : m_list->row(chosen.first()));
}

void OrderBoxDialog::fill() {
    // fillList clears and refills the list, which resets the scroll position, so the position is
    // saved and put back. scrollToItem then brings the selected row into view only if it is off
    // screen.
    const int scroll = m_list->verticalScrollBar()->value();
    fillList(m_list, m_box.rows());
    m_list->verticalScrollBar()->setValue(scroll);
    if (m_box.selected() >= 0 && m_box.selected() < m_list->count()) {
        m_list->setCurrentRow(m_box.selected());
        m_list->scrollToItem(m_list->currentItem());
    }
}

void OrderBoxDialog::dropRow(int from, int to) {
    // The view never moves rows itself, so the list changes only through this refill, after the
    // box accepts the move.
    if (m_box.moveRow(from, to)) fill();
}

bool OrderBoxDialog::check() {
    return m_box.ok(status());
}

// ---------------------------------------------------------------------------------------------

StringGridDialog::StringGridDialog(TdialQOStringGrid& box, ClipboardPort& clipboard,
                                   QWidget* parent)
    : BoxDialog(box, "String Grid", parent),
      m_box(box),
      m_clipboard(clipboard),
      m_grid(new DialogGrid(box.rowCount(), box.columnCount(), this)),
      m_copy(makeButton(kMsgCopy, "copy", this)) {
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    for (int r = 0; r < box.rowCount(); ++r)
        for (int c = 0; c < box.columnCount(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(fromCp1252(box.cell(r, c))));
    for (int c = 0; c < box.columnCount(); ++c) {
        // Column 0 starts from the box's first-column width, and the other columns from its
        // default width.
        int width = c == 0 ? box.firstColumnWidth() : box.defaultColumnWidth();
        // A table to read is as wide as its texts: no heading or value is cut off.
        if (box.readOnly()) {
            m_grid->resizeColumnToContents(c);
            // The width is the contents plus 8 pixels, but never narrower than the box's width.
            // Default 64 and contents 100 give 108; contents 40 keep 64.
            width = std::max(width, m_grid->columnWidth(c) + 8);
        }
        m_grid->setColumnWidth(c, width);
    }
    // A table only to be read is one of the task's statistics.
    if (box.readOnly()) {
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHelpTopic(QStringLiteral("View statistics"));
    }
    m_grid->setFinishButton(okButton());
    m_copy->setVisible(box.showsCopy());
    addButton(m_copy);
    setInput(m_grid);
    // Every column in view when the screen is wide enough: a table of statistics is read
    // across, not scrolled.
    int width = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < box.columnCount(); ++c) width += m_grid->columnWidth(c);
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    int room = 1600;
    // The room is nine tenths of the screen's free width, or 1600 pixels when the dialog has no
    // screen.
    if (const QScreen* screen = this->screen()) room = screen->availableGeometry().width() * 9 / 10;
    // And as high as its rows, up to most of the screen.
    int rows = 2 * m_grid->frameWidth() + m_grid->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < box.rowCount(); ++r) rows += m_grid->rowHeight(r);
    int tall = 900;
    if (const QScreen* screen = this->screen()) tall = screen->availableGeometry().height() * 2 / 3;
    // This is the height the grid needs beyond its size hint. It is capped at two thirds of the
    // screen height (900 without a screen) and is never negative. Rows of 1000, a cap of 720 and a
    // hint of 192 give 528 more.
    const int extra = std::max(0, std::min(rows, tall) - m_grid->sizeHint().height());
    // The width stays between 360 and the room, and 360 stays the floor even when the room is
    // smaller. A wanted 2000 on a room of 1728 gives 1728.
    resize(std::clamp(width + margins, 360, std::max(360, room)), sizeHint().height() + extra);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        takeCells();
        m_box.copy(m_clipboard);
    });
}

void StringGridDialog::takeCells() {
    // A read-only grid has nothing to carry back, so the box keeps its own cells.
    if (m_box.readOnly()) return;
    // A cell still being edited counts with what has been typed so far.
    if (QWidget* editor = m_grid->focusWidget(); editor != nullptr && editor != m_grid)
        m_grid->setFocus();
    for (int r = 0; r < m_box.rowCount(); ++r)
        for (int c = 0; c < m_box.columnCount(); ++c)
            if (const QTableWidgetItem* item = m_grid->item(r, c))
                m_box.setCell(r, c, toCp1252(item->text()));
}

bool StringGridDialog::check() {
    takeCells();
    if (m_box.ok(status())) return true;
    // On a refusal, the current cell moves to column 1 of the row the box names, when it names
    // one.
    if (m_box.errorRow() >= 0) m_grid->setCurrentCell(m_box.errorRow(), 1);
    return false;
}

AssistantFrame buildAssistantFrame(QDialog& dialog, QWidget* title, QWidget* pages,
                                   const QString& helpTopic, std::function<void()> back,
                                   std::function<void()> next) {
    // All widgets are parented to the dialog and a new QVBoxLayout is set on it, so the dialog
    // must not have a layout yet. The returned pointers are owned by the dialog.
    AssistantFrame frame;
    frame.status = new QLabel(&dialog);
    frame.status->setObjectName(QStringLiteral("status"));
    frame.status->setWordWrap(true);
    // A refusal in red that reads on the desktop's own background, light or dark.
    QPalette refusal = frame.status->palette();
    // A window colour with lightness below 128 counts as dark: pale red is used on dark, and deep
    // red on light.
    const bool dark = refusal.color(QPalette::Window).lightness() < 128;
    refusal.setColor(QPalette::WindowText, dark ? QColor(255, 140, 140) : QColor(160, 0, 0));
    frame.status->setPalette(refusal);
    frame.back = new QPushButton(messageText(kMsgAssistantBack), &dialog);
    frame.back->setObjectName(QStringLiteral("back"));
    frame.next = new QPushButton(messageText(kMsgAssistantNext), &dialog);
    frame.next->setObjectName(QStringLiteral("next"));
    frame.next->setDefault(true);
    auto* cancel = new QPushButton(messageText(kMsgCancel), &dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton* help = makeHelpButton(helpTopic, &dialog);
    // The dialog is the context of each connection, so the callbacks are dropped along with it.
    QObject::connect(frame.back, &QPushButton::clicked, &dialog, std::move(back));
    QObject::connect(frame.next, &QPushButton::clicked, &dialog, std::move(next));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(frame.back);
    buttons->addWidget(frame.next);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(&dialog);
    if (title != nullptr) layout->addWidget(title);
    layout->addWidget(pages, 1);
    layout->addWidget(frame.status);
    layout->addLayout(buttons);
    return frame;
}

}  // namespace qo::gui
