/*
 * Provides two modal dialogs over core calculation objects. CalculationDialog edits one
 * calculation: it lists the offered kinds and moves tasks between the calculation and the
 * available list by button, double-click or drag. It also opens CalcOptionsDialog for the current
 * kind's options or for its classes. CalcOptionsDialog builds its widgets according to the dynamic
 * type of the options object it receives, writes them back in check() and, on refusal, focuses the
 * entry the core names. Lists are rebuilt from the core after each change, so the core holds the
 * state and the widgets only show it.
 */
#include "gui/calculation_dialog.h"

#include <functional>

#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "calc/calc_base.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/dialog_grid.h"
#include "gui/dialog_help.h"
#include "gui/status_line.h"
#include "model/item.h"

namespace qo::gui {

namespace {

QPushButton* button(int caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(messageText(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without autoDefault, focusing a button does not make it the one that Enter presses; in the
    // calculation dialog only OK is set as the default.
    b->setAutoDefault(false);
    return b;
}

// One of a pair of lists between which selected items are dragged: a drop from the partner
// list does what Include or Remove does; the lists are refilled from the core afterwards, so the
// drag itself moves nothing.
class TransferList : public QListWidget {
public:
    TransferList(const char* name, QWidget* parent) : QListWidget(parent) {
        setObjectName(QString::fromLatin1(name));
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        // The drop action is set to copy so that Qt does not remove the dragged rows from their
        // source list.
        setDefaultDropAction(Qt::CopyAction);
    }
    // The only list whose drags this list accepts; it is set by pairLists.
    QListWidget* partner = nullptr;
    // Runs after an accepted drop and performs the matching Include or Remove on the core.
    std::function<void()> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { take(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { take(event); }
    // An accepted drop reports IgnoreAction, so neither list is changed by Qt itself, and the
    // refill in onDrop shows the result.
    void dropEvent(QDropEvent* event) override {
        if (!fromPartner(event)) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (onDrop) onDrop();
    }

private:
    bool fromPartner(const QDropEvent* event) const {
        return partner != nullptr && event->source() == partner;
    }
    // Enter and move events accept only drags that come from the partner. A drag that starts in
    // this same list has a different source and is therefore refused.
    void take(QDragMoveEvent* event) {
        if (fromPartner(event))
            event->acceptProposedAction();
        else
            event->ignore();
    }
};

TransferList* itemList(const char* name, QWidget* parent) {
    return new TransferList(name, parent);
}

// Links the two lists both ways: a drop on a runs dropOnA, and a drop on b runs dropOnB.
void pairLists(TransferList* a, TransferList* b, std::function<void()> dropOnA,
               std::function<void()> dropOnB) {
    a->partner = b;
    b->partner = a;
    a->onDrop = std::move(dropOnA);
    b->onDrop = std::move(dropOnB);
}

// Replaces all rows with the item names. A select outside 0..count-1, such as -1, leaves no row
// current or selected.
void fill(QListWidget* list, const std::vector<JItem*>& items, int select) {
    list->clear();
    for (JItem* item : items) list->addItem(fromCp1252(item->name()));
    if (select >= 0 && select < list->count()) {
        list->setCurrentRow(select);
        list->item(select)->setSelected(true);
    }
}

// Returns the selected row indices in ascending row order, whatever order they were selected in.
std::vector<int> selectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

// The label above a widget, its accelerator moving the focus there.
QWidget* labelled(int caption, QWidget* widget, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(messageText(caption), holder);
    label->setBuddy(widget);
    box->addWidget(label);
    // The widget takes any spare height below its label.
    box->addWidget(widget, 1);
    return holder;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CalcOptionsDialog::CalcOptionsDialog(TdialQOTCalcOptions& options, QWidget* parent)
    : BoxDialog(options, "Options", parent), m_options(options) {
    // The widgets depend on the dynamic type of options: checkboxes, edits, a two-column grid or
    // the pair of class lists. m_boxes and m_edits keep the order of addition, and takeEntries,
    // updateEnabled and showRefusal rely on those indices.
    setHelpTopic(QStringLiteral("Calculation options"));
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (auto* c = dynamic_cast<TdialQOTCalcCombine*>(&options)) {
        addBox(page, kMsgRounded, c->roundedEntry);
    } else if (auto* r = dynamic_cast<TdialQOTCalcRank*>(&options)) {
        addBox(page, kMsgRankSeparately, r->separatelyEntry);
        addBox(page, kMsgReverseRank, r->reverseEntry);
    } else if (auto* s = dynamic_cast<TdialQOTCalcStandardise*>(&options)) {
        // Edits 0 and 1 come before the box and edits 2 and 3 after it, matching entries[0] to
        // entries[3]; updateEnabled enables the last two only while the box is ticked.
        addEdit(page, kMsgMean, s->entries[0]);
        addEdit(page, kMsgStdDev, s->entries[1]);
        addBox(page, kMsgStandardiseSeparately, s->separatelyEntry);
        addEdit(page, kMsgMean, s->entries[2]);
        addEdit(page, kMsgStdDev, s->entries[3]);
        connect(m_boxes[0], &QCheckBox::toggled, this, [this] { updateEnabled(); });
    } else if (auto* range = dynamic_cast<TdialQOTCalcRange*>(&options)) {
        addEdit(page, kMsgLowest, range->lowestEntry);
        addEdit(page, kMsgHighest, range->highestEntry);
    } else if (auto* w = dynamic_cast<TdialQOTCalcWeight*>(&options)) {
        // Makes one row per task, with the name read-only and the weight editable.
        buildGrid(page, static_cast<int>(w->rowEntries.size()), kMsgTaskHeading, kMsgWeightHeading);
        for (int row = 0; row < m_grid->rowCount(); ++row) {
            const auto& entry = w->rowEntries[static_cast<std::size_t>(row)];
            auto* name = new QTableWidgetItem(fromCp1252(entry.task));
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(row, 0, name);
            m_grid->setItem(row, 1, new QTableWidgetItem(fromCp1252(entry.weight)));
        }
        // parentWidget() is the row holding both the label and the edit, so both are hidden
        // together. The edit still exists at its index, so takeEntries reads it either way.
        addEdit(page, kMsgMean, w->meanEntry)->parentWidget()->setVisible(w->showsMeanAndSD);
        addEdit(page, kMsgStdDev, w->sdEntry)->parentWidget()->setVisible(w->showsMeanAndSD);
        addBox(page, kMsgLinearWeighting, w->linearEntry)->setVisible(w->showsLinear);
        // Ticking the box switches the mean and SD edits on or off through updateEnabled.
        connect(m_boxes[0], &QCheckBox::toggled, this, [this] { updateEnabled(); });
    } else if (auto* g = dynamic_cast<TdialQOTCalcGrades*>(&options)) {
        // The value column's heading follows the grade kind: number, percent, or cutoff for any
        // other kind.
        const int value = g->kind() == kCalcGradeNumber    ? kMsgNumberHeading
                          : g->kind() == kCalcGradePercent ? kMsgPercentHeading
                                                           : kMsgCutoffHeading;
        buildGrid(page, TdialQOTCalcGrades::kRows, kMsgGradeHeading, value);
        for (int row = 0; row < TdialQOTCalcGrades::kRows; ++row)
            for (int column = 0; column < 2; ++column)
                m_grid->setItem(row, column,
                                new QTableWidgetItem(fromCp1252(g->entries[row][column])));
        if (g->kind() == kCalcGradeNumber) m_grid->setCurrentCell(0, 1);
    } else if (auto* m = dynamic_cast<TdialQOTCalcLinearMap*>(&options)) {
        // A heading id of 0 hides the header. Row 0 is shown read-only and is not written back,
        // and m_firstRow = 1 tells gridEnter that row 1 starts the Enter cycle.
        buildGrid(page, TdialQOTCalcLinearMap::kRows, 0, 0);
        m_firstRow = 1;
        for (int row = 0; row < TdialQOTCalcLinearMap::kRows; ++row)
            for (int column = 0; column < 2; ++column) {
                auto* cell = new QTableWidgetItem(fromCp1252(m->entries[row][column]));
                if (row == 0) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
                m_grid->setItem(row, column, cell);
            }
        m_grid->setCurrentCell(1, 0);
    } else if (dynamic_cast<TdialQOTCalcClass*>(&options) != nullptr) {
        buildClasses(page);
    }
    setInput(page);
    // Sets the first enabled states from the boxes' starting values.
    updateEnabled();
}

// Returns null when index is at or beyond the number of boxes; for example, box(2) on a page with
// two boxes is null.
QCheckBox* CalcOptionsDialog::box(int index) const {
    return index < static_cast<int>(m_boxes.size()) ? m_boxes[static_cast<std::size_t>(index)]
                                                    : nullptr;
}

// Returns null when index is at or beyond the number of edits, in the same way as box().
QLineEdit* CalcOptionsDialog::edit(int index) const {
    return index < static_cast<int>(m_edits.size()) ? m_edits[static_cast<std::size_t>(index)]
                                                    : nullptr;
}

// Boxes are named box0, box1, ... in order of addition, matching their index in m_boxes.
QCheckBox* CalcOptionsDialog::addBox(QWidget* page, int caption, bool checked) {
    auto* b = new QCheckBox(messageText(caption), page);
    b->setObjectName(QStringLiteral("box%1").arg(m_boxes.size()));
    b->setChecked(checked);
    page->layout()->addWidget(b);
    m_boxes.push_back(b);
    return b;
}

// Each edit sits in its own row after a buddy label at least 80 pixels wide, which lines up the
// edits of one page. Edits are named edit0, edit1, ... by their index in m_edits.
QLineEdit* CalcOptionsDialog::addEdit(QWidget* page, int caption, const std::string& value) {
    auto* row = new QWidget(page);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLineEdit(fromCp1252(value), row);
    e->setObjectName(QStringLiteral("edit%1").arg(m_edits.size()));
    auto* label = new QLabel(messageText(caption), row);
    label->setBuddy(e);
    label->setMinimumWidth(80);
    line->addWidget(label);
    line->addWidget(e, 1);
    page->layout()->addWidget(row);
    m_edits.push_back(e);
    return e;
}

// Enter moves through the grid by the rule below, and the finish button is OK. A first heading of
// 0 hides the column headings.
void CalcOptionsDialog::buildGrid(QWidget* page, int rows, int headingFirst, int headingSecond) {
    m_grid = new DialogGrid(rows, 2, page);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFinishButton(okButton());
    m_grid->setEnterRule([this](int row, int column) {
        const int last = m_grid->rowCount() - 1;
        // The weights have a name on every row; the grade grids go on while grades do.
        bool nextHasGrade = true;
        // For the grade grids, Enter stops going down when the next row's grade cell is missing or
        // blank. For example, with grades in rows 0 to 2 only, Enter on row 2 finds row 3 blank
        // and passes false.
        if (dynamic_cast<TdialQOTCalcWeight*>(&m_options) == nullptr && row < last) {
            const QTableWidgetItem* next = m_grid->item(row + 1, 0);
            nextHasGrade = next != nullptr && !next->text().trimmed().isEmpty();
        }
        return gridEnter(row, column, m_firstRow, last, nextHasGrade);
    });
    if (headingFirst != 0) {
        m_grid->setHorizontalHeaderLabels({messageText(headingFirst), messageText(headingSecond)});
    } else {
        m_grid->horizontalHeader()->hide();
    }
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumHeight(220);
    page->layout()->addWidget(m_grid);
}

// Builds two transfer lists with Include and Remove between them. The buttons, double-clicks and
// drops all call the same two lambdas, which ask the core's entries to move the selected rows.
// Each lambda then refills both lists and reselects, in the source list, the row the core returns;
// a negative row selects nothing.
void CalcOptionsDialog::buildClasses(QWidget* page) {
    auto* row = new QWidget(page);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    m_applied = itemList("applied", row);
    m_others = itemList("others", row);
    auto* moves = new QVBoxLayout;
    QPushButton* include = button(kMsgInclude, "include", row);
    QPushButton* remove = button(kMsgRemove, "remove", row);
    moves->addStretch(1);
    moves->addWidget(include);
    moves->addWidget(remove);
    moves->addStretch(1);
    line->addWidget(labelled(kMsgAppliedTo, m_applied, row), 1);
    line->addLayout(moves);
    line->addWidget(labelled(kMsgOtherClasses, m_others, row), 1);
    page->layout()->addWidget(row);
    // The static_cast holds because this is reached only from the constructor's TdialQOTCalcClass
    // branch.
    auto& classes = static_cast<TdialQOTCalcClass&>(m_options);
    const auto doInclude = [this, &classes] {
        status().clear();
        const int at =
            classes.entries().include(selectedRows(m_others), status(), kMsgSelectClassInclude);
        fillClasses();
        if (at >= 0) m_others->item(at)->setSelected(true);
    };
    const auto doRemove = [this, &classes] {
        status().clear();
        const int at =
            classes.entries().remove(selectedRows(m_applied), status(), kMsgSelectClassRemove);
        fillClasses();
        if (at >= 0) m_applied->item(at)->setSelected(true);
    };
    // A drop on the applied list (from the others) includes, and a drop on the others (from
    // applied) removes.
    pairLists(static_cast<TransferList*>(m_applied), static_cast<TransferList*>(m_others),
              doInclude, doRemove);
    connect(include, &QPushButton::clicked, this, doInclude);
    connect(remove, &QPushButton::clicked, this, doRemove);
    connect(m_others, &QListWidget::itemDoubleClicked, this, doInclude);
    connect(m_applied, &QListWidget::itemDoubleClicked, this, doRemove);
    fillClasses();
}

void CalcOptionsDialog::fillClasses() {
    auto& classes = static_cast<TdialQOTCalcClass&>(m_options);
    // Both lists are rebuilt from the core with nothing selected.
    fill(m_applied, classes.entries().chosen(), -1);
    fill(m_others, classes.entries().available(), -1);
}

// With standardise options, the second mean and SD pair is editable only while box 0 is ticked.
// With weight options, mean and SD are editable only while box 0 is unticked. The other kinds have
// nothing to switch.
void CalcOptionsDialog::updateEnabled() {
    if (auto* s = dynamic_cast<TdialQOTCalcStandardise*>(&m_options)) {
        (void)s;
        const bool separately = m_boxes[0]->isChecked();
        m_edits[2]->setEnabled(separately);
        m_edits[3]->setEnabled(separately);
    } else if (dynamic_cast<TdialQOTCalcWeight*>(&m_options) != nullptr) {
        const bool linear = m_boxes[0]->isChecked();
        m_edits[0]->setEnabled(!linear);
        m_edits[1]->setEnabled(!linear);
    }
}

// Copies the widgets into the options object, using the same indices the constructor used; a
// missing grid cell becomes an empty string.
void CalcOptionsDialog::takeEntries() {
    const auto cell = [this](int row, int column) {
        QTableWidgetItem* item = m_grid->item(row, column);
        return item == nullptr ? std::string() : toCp1252(item->text());
    };
    if (auto* c = dynamic_cast<TdialQOTCalcCombine*>(&m_options)) {
        c->roundedEntry = m_boxes[0]->isChecked();
    } else if (auto* r = dynamic_cast<TdialQOTCalcRank*>(&m_options)) {
        r->separatelyEntry = m_boxes[0]->isChecked();
        r->reverseEntry = m_boxes[1]->isChecked();
    } else if (auto* s = dynamic_cast<TdialQOTCalcStandardise*>(&m_options)) {
        for (int i = 0; i < TdialQOTCalcStandardise::kEditCount; ++i)
            s->entries[i] = toCp1252(m_edits[static_cast<std::size_t>(i)]->text());
        s->separatelyEntry = m_boxes[0]->isChecked();
    } else if (auto* range = dynamic_cast<TdialQOTCalcRange*>(&m_options)) {
        range->lowestEntry = toCp1252(m_edits[0]->text());
        range->highestEntry = toCp1252(m_edits[1]->text());
    } else if (auto* w = dynamic_cast<TdialQOTCalcWeight*>(&m_options)) {
        for (int row = 0; row < m_grid->rowCount(); ++row)
            w->rowEntries[static_cast<std::size_t>(row)].weight = cell(row, 1);
        w->meanEntry = toCp1252(m_edits[0]->text());
        w->sdEntry = toCp1252(m_edits[1]->text());
        w->linearEntry = m_boxes[0]->isChecked();
    } else if (auto* g = dynamic_cast<TdialQOTCalcGrades*>(&m_options)) {
        for (int row = 0; row < TdialQOTCalcGrades::kRows; ++row)
            for (int column = 0; column < 2; ++column) g->entries[row][column] = cell(row, column);
    } else if (auto* m = dynamic_cast<TdialQOTCalcLinearMap*>(&m_options)) {
        // Row 0 of the linear map is read-only and is not copied back.
        for (int row = 1; row < TdialQOTCalcLinearMap::kRows; ++row)
            for (int column = 0; column < 2; ++column) m->entries[row][column] = cell(row, column);
    }
}

// Writes the widgets into the options and lets the options' ok() judge them, with messages going
// to the status line. On refusal, it moves the cursor to the entry the core names.
bool CalcOptionsDialog::check() {
    // A cell still being edited counts with what has been typed so far.
    if (m_grid != nullptr)
        if (QWidget* editor = m_grid->focusWidget(); editor != nullptr && editor != m_grid)
            m_grid->setFocus();
    takeEntries();
    if (m_options.ok(status())) return true;
    showRefusal();
    return false;
}

void CalcOptionsDialog::showRefusal() {
    // The weights shown as cleaned ("25%" became "25") whatever the outcome.
    if (auto* w = dynamic_cast<TdialQOTCalcWeight*>(&m_options))
        for (int row = 0; row < m_grid->rowCount(); ++row)
            m_grid->item(row, 1)->setText(
                fromCp1252(w->rowEntries[static_cast<std::size_t>(row)].weight));
    // A row of 0 or more selects that grid cell, counted from 0 as in the grid itself. A negative
    // row with a valid column focuses and selects the edit at that index, and any other
    // combination leaves the focus where it is.
    const int row = m_options.errorRow();
    const int column = m_options.errorColumn();
    if (row >= 0 && m_grid != nullptr) {
        m_grid->setCurrentCell(row, column);
        m_grid->setFocus();
    } else if (row < 0 && column >= 0 && column < static_cast<int>(m_edits.size())) {
        m_edits[static_cast<std::size_t>(column)]->setFocus();
        m_edits[static_cast<std::size_t>(column)]->selectAll();
    }
}

// ---------------------------------------------------------------------------------------------

CalculationDialog::CalculationDialog(TdialQOTCalculation& dialog, QWidget* parent)
    : QDialog(parent), m_core(dialog) {
    // Lays out the kinds list, the two task lists with their move buttons, and a button column
    // above the status line. It then connects every control to a press method that changes the
    // core and redraws from it.
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row, 1);

    m_kinds = new QListWidget(this);
    m_kinds->setObjectName(QStringLiteral("kinds"));
    for (int kind : TdialQOTCalculation::offeredKinds()) {
        auto* item = new QListWidgetItem(fromCp1252(calcKindDisplayName(kind)), m_kinds);
        // The kind's id is kept in UserRole, so a selected row maps back to the core's kind
        // without depending on the display text.
        item->setData(Qt::UserRole, kind);
    }
    // Wide enough for every name without scrolling sideways.
    m_kinds->setMinimumWidth(m_kinds->sizeHintForColumn(0) + 2 * m_kinds->frameWidth() +
                             m_kinds->verticalScrollBar()->sizeHint().width());
    // The kinds list, the tasks and the available tasks share the width in the ratio 2 : 3 : 3.
    row->addWidget(labelled(kMsgKindsLabel, m_kinds, this), 2);

    m_tasks = itemList("tasks", this);
    m_available = itemList("available", this);
    m_include = button(kMsgInclude, "include", this);
    m_remove = button(kMsgRemove, "remove", this);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(m_include);
    moves->addWidget(m_remove);
    moves->addStretch(1);
    row->addWidget(labelled(kMsgTasksLabel, m_tasks, this), 3);
    row->addLayout(moves);
    row->addWidget(labelled(kMsgAvailableLabel, m_available, this), 3);

    auto* buttons = new QVBoxLayout;
    m_ok = button(kMsgOk, "ok", this);
    m_ok->setDefault(true);
    m_cancel = button(kMsgCancel, "cancel", this);
    m_options = button(kMsgOptions, "options", this);
    m_classes = button(kMsgClasses, "classes", this);
    m_clear = button(kMsgClear, "clear", this);
    m_freeze = button(kMsgFreeze, "freeze", this);
    QPushButton* help = makeHelpButton(QStringLiteral("The Edit Calculation dialog"), this);
    for (QPushButton* b : {m_ok, m_cancel, m_options, m_classes, m_clear, m_freeze, help})
        buttons->addWidget(b);
    buttons->addStretch(1);
    row->addLayout(buttons);

    m_status = new StatusLine(this);
    m_status->setObjectName(QStringLiteral("status"));
    // The core's messages are written through m_labelStatus, which is built on this status line.
    m_labelStatus = std::make_unique<JLabelStatus>(*m_status);
    layout->addWidget(m_status);

    // The core is told only when the kind differs from its current one, so selecting the same kind
    // again changes nothing.
    connect(m_kinds, &QListWidget::currentRowChanged, this, [this](int index) {
        if (index < 0) return;
        const int kind = m_kinds->item(index)->data(Qt::UserRole).toInt();
        if (kind == m_core.selectedKind()) return;
        m_core.selectKind(kind);
        showState();
    });
    // A drop on the tasks list includes, and a drop on the available list removes.
    pairLists(
        static_cast<TransferList*>(m_tasks), static_cast<TransferList*>(m_available),
        [this] { pressInclude(); }, [this] { pressRemove(); });
    connect(m_include, &QPushButton::clicked, this, &CalculationDialog::pressInclude);
    connect(m_remove, &QPushButton::clicked, this, &CalculationDialog::pressRemove);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &CalculationDialog::pressInclude);
    connect(m_tasks, &QListWidget::itemDoubleClicked, this, &CalculationDialog::pressRemove);
    connect(m_options, &QPushButton::clicked, this, &CalculationDialog::pressOptions);
    connect(m_classes, &QPushButton::clicked, this, &CalculationDialog::pressClasses);
    connect(m_clear, &QPushButton::clicked, this, &CalculationDialog::pressClear);
    connect(m_freeze, &QPushButton::clicked, this, &CalculationDialog::pressFreeze);
    connect(m_ok, &QPushButton::clicked, this, &CalculationDialog::pressOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    fillTasks(-1, -1);
    showState();
    resize(640, 360);
}

CalculationDialog::~CalculationDialog() = default;

// Each argument is the row to select in its list; -1 selects none.
void CalculationDialog::fillTasks(int selectTask, int selectAvailable) {
    fill(m_tasks, m_core.calculationTasks(), selectTask);
    fill(m_available, m_core.availableTasks(), selectAvailable);
}

// Brings the widgets in line with the core: the title, the current kind row (none if the core's
// kind is not offered), the task lists when their sizes differ from the core's, and the enabled
// state of Options, OK and Freeze.
void CalculationDialog::showState() {
    setWindowTitle(fromCp1252(m_core.title()));
    const auto& kinds = TdialQOTCalculation::offeredKinds();
    const auto at = std::find(kinds.begin(), kinds.end(), m_core.selectedKind());
    const int row = at == kinds.end() ? -1 : static_cast<int>(at - kinds.begin());
    if (m_kinds->currentRow() != row) {
        // Blocking signals keeps the currentRowChanged handler from sending the kind back to the
        // core.
        const QSignalBlocker quiet(m_kinds);
        m_kinds->setCurrentRow(row);
        if (row < 0) m_kinds->clearSelection();
    }
    // Only a change in count causes a rebuild here, while pressInclude and pressRemove refill the
    // lists themselves.
    if (static_cast<int>(m_core.calculationTasks().size()) != m_tasks->count() ||
        static_cast<int>(m_core.availableTasks().size()) != m_available->count())
        fillTasks(-1, -1);
    m_options->setEnabled(m_core.optionsEnabled());
    m_ok->setEnabled(m_core.okEnabled());
    m_freeze->setEnabled(m_core.freezeEnabled());
}

// Moves the selected available rows into the calculation. It then selects the last task row and
// the available row returned by the core; for example, with 4 tasks afterwards, task row 3 is
// selected.
void CalculationDialog::pressInclude() {
    m_labelStatus->clear();
    const int at = m_core.include(selectedRows(m_available), *m_labelStatus);
    fillTasks(static_cast<int>(m_core.calculationTasks().size()) - 1, at);
    showState();
}

void CalculationDialog::pressRemove() {
    m_labelStatus->clear();
    // The available list has no selection afterwards, and the tasks list selects the row the core
    // returns.
    const int at = m_core.remove(selectedRows(m_tasks), *m_labelStatus);
    fillTasks(at, -1);
    showState();
}

void CalculationDialog::pressOptions() {
    m_labelStatus->clear();
    TdialQOTCalcOptions* options = m_core.options();
    // Nothing opens when the core has no options object for the current kind. The dialog edits the
    // core's object through a reference.
    if (options == nullptr) return;
    CalcOptionsDialog dialog(*options, this);
    dialog.exec();
}

void CalculationDialog::pressClasses() {
    m_labelStatus->clear();
    CalcOptionsDialog dialog(m_core.classes(), this);
    dialog.exec();
}

void CalculationDialog::pressClear() {
    m_labelStatus->clear();
    m_core.clear();
    showState();
}

void CalculationDialog::pressFreeze() {
    m_labelStatus->clear();
    m_core.freeze();
    showState();
}

void CalculationDialog::pressOk() {
    m_labelStatus->clear();
    // Stored closes with OK, and Unchanged closes as if cancelled. Refused keeps the dialog open
    // with the core's message on the status line.
    switch (m_core.ok(*m_labelStatus)) {
        case CalculationOk::Stored:
            accept();
            break;
        case CalculationOk::Unchanged:
            reject();
            break;
        case CalculationOk::Refused:
            break;
    }
}

// Runs the dialog modally over the stored parent window and returns true only when it closed with
// accept, which happens only when the core stored the calculation.
bool QtCalculationDialogPort::runCalculationDialog(TdialQOTCalculation& dialog) {
    CalculationDialog shown(dialog, m_parent);
    return shown.exec() == QDialog::Accepted;
}

}  // namespace qo::gui
