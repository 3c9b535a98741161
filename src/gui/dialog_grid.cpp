#include "gui/dialog_grid.h"

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace qo::gui {

namespace {

// A cell with a fixed choice of texts is edited in a drop-down list; the chosen text is stored
// as it is, the moment it is chosen.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    explicit ChoiceDelegate(DialogGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const QStringList choices = m_grid.choicesAt(index.row(), index.column());
        if (choices.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("choice"));
        box->addItems(choices);
        connect(box, &QComboBox::activated, this,
                [this, box] { emit const_cast<ChoiceDelegate*>(this)->commitData(box); });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int at = box->findText(index.data(Qt::EditRole).toString(), Qt::MatchFixedString);
            box->setCurrentIndex(std::max(0, at));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            if (model->data(index, Qt::EditRole).toString() != box->currentText())
                model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    DialogGrid& m_grid;
};

}  // namespace

DialogGrid::DialogGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent) {
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new ChoiceDelegate(*this));
}

void DialogGrid::setChoices(Choices choices) {
    m_choices = std::move(choices);
}

QStringList DialogGrid::choicesAt(int row, int column) const {
    return m_choices ? m_choices(row, column) : QStringList();
}

void DialogGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A table only to be read leaves Enter to the dialog's default button.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (!enter || modifiers != Qt::NoModifier ||
        editTriggers() == QAbstractItemView::NoEditTriggers) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const int row = currentRow();
    const int column = currentColumn();
    if (row < 0 || column < 0) return;
    const GridEnter to =
        m_rule ? m_rule(row, column) : gridEnter(row, column, 0, rowCount() - 1, true);
    // An Enter typed in an open editor reaches the grid before the editor's own commit, which
    // the item delegate has queued: the move waits for it, so the edit is stored once, in the
    // cell it was typed in.
    if (state() == QAbstractItemView::EditingState)
        QMetaObject::invokeMethod(
            this, [this, to] { moveOn(to); }, Qt::QueuedConnection);
    else
        moveOn(to);
}

void DialogGrid::moveOn(const GridEnter& to) {
    if (to.toOk) {
        if (m_finish != nullptr) m_finish->setFocus();
        return;
    }
    setCurrentCell(to.row, to.column);
}

}  // namespace qo::gui
