/*
 * Builds the preferences dialog as Qt widgets over the core TdialQOTPreferences, which holds the
 * node list, the current node and the grid editor for it. Each tree item carries its node's index;
 * choosing one asks the core to select that node, and fillGrid then copies the editor's cells into
 * the table, the editor's row 0 becoming the headings and its row r becoming table row r-1. Edits
 * go back to the editor one cell at a time. While the code writes widgets itself, m_filling makes
 * the tree and table signal handlers ignore their own echoes. OK runs the core's checks and points
 * at the failing row, and Cancel lets the core cancel.
 */
#include "gui/preferences_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "gui/cp1252.h"
#include "gui/dialog_grid.h"
#include "gui/dialog_help.h"
#include "gui/status_line.h"

namespace qo::gui {

namespace {

// Each tree item stores its node's index in the core's list under this role, so a chosen item maps
// straight back to its node.
constexpr int kNodeRole = Qt::UserRole;

}  // namespace

PreferencesDialog::PreferencesDialog(JQotBuffer& store, JPreferenceList* userDefaults,
                                     std::vector<JItem*> printers, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(fromCp1252(TdialQOTPreferences::caption()));

    m_status = new StatusLine(this);
    m_status->setObjectName(QStringLiteral("status"));
    // Made before the core, which is given it by reference.
    m_labelStatus = std::make_unique<JLabelStatus>(*m_status);
    m_core = std::make_unique<TdialQOTPreferences>(store, userDefaults, std::move(printers),
                                                   *m_labelStatus);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    QTreeWidgetItem* group = nullptr;
    const auto& nodes = m_core->nodes();
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        const auto& n = nodes[static_cast<std::size_t>(i)];
        // Nodes arrive in order: a group node opens a new top-level item and the nodes after it
        // become its children until the next group; nodes before the first group sit at the top
        // level.
        QTreeWidgetItem* item =
            n.group || group == nullptr ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(group);
        item->setText(0, fromCp1252(n.caption));
        item->setData(0, kNodeRole, i);
        if (n.group) group = item;
        m_treeItems.push_back(item);
    }
    m_tree->expandAll();

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_grid = new DialogGrid(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // A Yes/No value is chosen from its two texts rather than typed.
    m_grid->setChoices([this](int row, int column) {
        QStringList texts;
        // Only the value column offers choices, and grid row r is editor row r+1 because the
        // editor's row 0 holds the headings.
        if (JGridEditItem* e = m_core->editor(); e != nullptr && column == 1)
            for (const std::string& text : e->choices(row + 1)) texts << fromCp1252(text);
        return texts;
    });
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_field = new QLabel(this);
    m_field->setObjectName(QStringLiteral("field"));

    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addWidget(m_caption);
    rightBox->addWidget(m_grid, 1);
    rightBox->addWidget(m_field);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 420});

    auto* ok = new QPushButton(messageText(kMsgOk), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    m_grid->setFinishButton(ok);
    auto* cancel = new QPushButton(messageText(kMsgCancel), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(makeHelpButton(QStringLiteral("The Preferences dialog"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(640, 460);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // fillGrid's setCurrentItem fires this signal; without the m_filling check showNode would
        // run again from inside fillGrid.
        if (m_filling || item == nullptr) return;
        showNode(item->data(0, kNodeRole).toInt());
    });
    connect(m_grid, &QTableWidget::cellChanged, this,
            [this](int row, int column) { cellEdited(row, column); });
    // The label under the grid follows the current row, showing that row's name in full.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { showField(row); });
    fillGrid();
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::showNode(int node) {
    // A message from an earlier attempt is cleared, so only this attempt's outcome shows.
    m_labelStatus->clear();
    if (node != m_core->current() && !m_core->select(node)) {
        // A group, or the shown item could not take what was typed: the shown node stays.
        fillGrid();
        // errorRow counts editor rows, heading included, so editor row 3 is grid row 2; the value
        // cell there is made current.
        if (JGridEditItem* e = m_core->editor(); e != nullptr && e->errorRow() >= 1)
            m_grid->setCurrentCell(e->errorRow() - 1, 1);
        return;
    }
    // The same node again, or a successful selection: the grid is redrawn for the core's current
    // node.
    fillGrid();
}

void PreferencesDialog::fillGrid() {
    m_filling = true;
    const int current = m_core->current();
    // current is negative when no node is selected, so the tree selection is left as it is.
    if (current >= 0 && current < static_cast<int>(m_treeItems.size()))
        m_tree->setCurrentItem(m_treeItems[static_cast<std::size_t>(current)]);
    JGridEditItem* e = m_core->editor();
    const int rows = e != nullptr ? e->rowCount() : 0;
    m_caption->setText(current >= 0
                           ? fromCp1252(m_core->nodes()[static_cast<std::size_t>(current)].caption)
                           : QString());
    // The heading row does not become a table row: an editor with 5 rows gives 4 rows, and no
    // editor (0 rows) gives 0 rather than -1.
    m_grid->setRowCount(std::max(0, rows - 1));
    if (e != nullptr)
        m_grid->setHorizontalHeaderLabels({fromCp1252(e->cell(0, 0)), fromCp1252(e->cell(0, 1))});
    for (int r = 1; r < rows; ++r) {
        auto* name = new QTableWidgetItem(fromCp1252(e->cell(r, 0)));
        // Names are read-only; only the value column can be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(r - 1, 0, name);
        auto* value = new QTableWidgetItem(fromCp1252(e->cell(r, 1)));
        value->setToolTip(value->text());  // a long folder or font name in full
        m_grid->setItem(r - 1, 1, value);
    }
    m_filling = false;
    // The value of the first row becomes current, ready for typing.
    if (rows > 1) m_grid->setCurrentCell(0, 1);
    // The first row may have been current already, on the node shown before.
    showField(m_grid->currentRow());
}

void PreferencesDialog::showField(int row) {
    // A row of -1 (no current cell) empties the label.
    const QTableWidgetItem* name = row >= 0 ? m_grid->item(row, 0) : nullptr;
    m_field->setText(name != nullptr ? name->text() : QString());
}

void PreferencesDialog::cellEdited(int row, int column) {
    // Only value edits made by the user are passed on; cells written while filling are ignored.
    if (m_filling || column != 1) return;
    JGridEditItem* e = m_core->editor();
    if (e == nullptr) return;
    // Table row r is written to editor row r+1, with the text turned back into the editor's
    // encoding.
    e->setCell(row + 1, 1, toCp1252(m_grid->item(row, 1)->text()));
    // A flag row shows what the item made of the text, and may have changed another row.
    m_filling = true;
    // Bounded by both row counts, so a grid and an editor of different lengths never index past
    // either.
    for (int r = 1; r < e->rowCount() && r - 1 < m_grid->rowCount(); ++r) {
        const QString shown = fromCp1252(e->cell(r, 1));
        if (QTableWidgetItem* cell = m_grid->item(r - 1, 1);
            cell != nullptr && cell->text() != shown)
            cell->setText(shown);
    }
    m_filling = false;
}

void PreferencesDialog::pressOk() {
    m_labelStatus->clear();
    // Every check passed: the dialog closes as accepted.
    if (m_core->ok()) {
        accept();
        return;
    }
    // The failing node and row are shown as the checks left them.
    const int errorRow = m_core->editor() != nullptr ? m_core->editor()->errorRow() : -1;
    // Any group the user collapsed is opened again, so the failing node's item can be seen.
    m_tree->expandAll();
    fillGrid();
    if (errorRow >= 1) m_grid->setCurrentCell(errorRow - 1, 1);
}

void PreferencesDialog::reject() {
    // The Cancel button and Escape both reach this override, because QDialog::reject is virtual;
    // the core cancels before the dialog closes.
    m_core->cancel();
    QDialog::reject();
}

}  // namespace qo::gui
