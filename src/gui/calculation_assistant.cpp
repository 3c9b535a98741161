/*
 * Presents the core TdialQOTCalculationHelper as a paged wizard, with one QStackedWidget page per
 * HelperPage value. The pages are added in that enum's order, so the helper's current page number
 * is also the stack index. Each Next or Back first copies the current page's widgets into the
 * helper's fields (readPage), then lets the helper move. It then refreshes the pages whose
 * contents depend on earlier answers, the buttons and the status line (showPage). The helper holds
 * all entered state and the widgets only mirror it, with text converted to and from CP1252 at each
 * crossing. When the helper refuses a move, the page stays and the widget at the helper's reported
 * error row and column gets the focus.
 */
#include "gui/calculation_assistant.h"

#include <QButtonGroup>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/dialog_grid.h"
#include "gui/toolkit_dialogs.h"
#include "model/item.h"

namespace qo::gui {

namespace {

// Word wrap keeps long resource messages within the dialog's width instead of widening the dialog.
QLabel* wrapped(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Builds every page up front and wires the shared Back/Next frame. It then loads the helper's
// current texts into the edits and checks the first button of each choice group before showing the
// helper's current page.
CalculationAssistantDialog::CalculationAssistantDialog(JQotBuffer& store, QuestionPort& questions,
                                                       QWidget* parent)
    : QDialog(parent), m_assistant(store, questions) {
    setObjectName(QStringLiteral("calculationAssistant"));
    setWindowTitle(messageText(kMsgCalculationAssistantTitle));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    TdialQOTCalculationHelper& a = m_assistant;

    // In the order of HelperPage.
    m_pages->addWidget(page(18465, {18466, 18467, 18468, 18469}));
    m_tasks = checkList("tasks", a.tasks());
    m_pages->addWidget(page(18470, {18471}, m_tasks));
    // A tick reaches the helper at once, by row, which is why readPage has no case for the tasks
    // page.
    connect(m_tasks, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_assistant.setTaskChosen(m_tasks->row(item), item->checkState() == Qt::Checked);
    });
    // choices sets m_store through its reference parameter before page() receives the widget.
    m_pages->addWidget(page(18473, {18474}, choices("store", {18475, 18476}, m_store)));

    // page() takes a single content widget, so the two captioned edits are first put together in
    // one holder.
    auto* newTask = new QWidget(m_pages);
    auto* newBox = new QVBoxLayout(newTask);
    newBox->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(newTask);
    m_name->setObjectName(QStringLiteral("name"));
    m_maximum = new QLineEdit(newTask);
    m_maximum->setObjectName(QStringLiteral("maximum"));
    // Each label's buddy is its edit, so the caption's accelerator moves the focus into that edit.
    for (const auto& [caption, edit] : {std::pair{18478, m_name}, std::pair{18479, m_maximum}}) {
        QLabel* label = wrapped(messageText(caption), newTask);
        label->setBuddy(edit);
        newBox->addWidget(label);
        newBox->addWidget(edit);
    }
    m_pages->addWidget(page(18477, {}, newTask));

    // Left empty here; showPage rebuilds it from the helper each time this page is shown.
    m_existing = new QListWidget(m_pages);
    m_existing->setObjectName(QStringLiteral("existing"));
    m_pages->addWidget(page(18480, {18481}, m_existing));
    // The single-type and multi-type pages share the same heading and text and differ only in
    // their choices; the helper decides which one is visited.
    m_pages->addWidget(
        page(18484, {18485}, choices("single", {18486, 18487, 18488, 18489}, m_single)));
    m_pages->addWidget(
        page(18484, {18485}, choices("multi", {18490, 18491, 18492, 18493, 18494}, m_multi)));
    m_pages->addWidget(page(18495, {18496}, choices("grade", {18497, 18498, 18499}, m_grade)));
    m_count = new QLineEdit(m_pages);
    m_count->setObjectName(QStringLiteral("count"));
    m_pages->addWidget(page(18500, {18501}, m_count));

    // The row count and both column headings are set in showPage from the helper's grade cells.
    m_grades = new DialogGrid(0, 2, m_pages);
    m_grades->setObjectName(QStringLiteral("grades"));
    m_grades->verticalHeader()->hide();
    m_grades->horizontalHeader()->setStretchLastSection(true);
    m_pages->addWidget(page(18503, {18504}, m_grades));
    // The rows are also set in showPage, one per helper weight; only the headings are fixed here.
    m_weights = new DialogGrid(0, 2, m_pages);
    m_weights->setObjectName(QStringLiteral("weights"));
    m_weights->verticalHeader()->hide();
    m_weights->horizontalHeader()->setStretchLastSection(true);
    m_weights->setHorizontalHeaderLabels(
        {messageText(kMsgTaskHeading), messageText(kMsgWeightHeading)});
    m_pages->addWidget(page(18505, {18506}, m_weights));

    auto* target = new QWidget(m_pages);
    auto* targetBox = new QVBoxLayout(target);
    targetBox->setContentsMargins(0, 0, 0, 0);
    m_mean = new QLineEdit(target);
    m_mean->setObjectName(QStringLiteral("mean"));
    m_sd = new QLineEdit(target);
    m_sd->setObjectName(QStringLiteral("sd"));
    for (const auto& [caption, edit] : {std::pair{18507, m_mean}, std::pair{18508, m_sd}}) {
        QLabel* label = wrapped(messageText(caption), target);
        label->setBuddy(edit);
        targetBox->addWidget(label);
        targetBox->addWidget(edit);
    }
    m_pages->addWidget(page(kMsgStandardise, {}, target));
    m_pages->addWidget(page(18509, {18510}, choices("all", {18511, 18512}, m_all)));
    // The rows are fixed here from a.classes(), and readPage copies the ticks back by the same
    // index.
    m_classes = checkList("classes", a.classes());
    m_pages->addWidget(page(kMsgClassesHeading, {18513}, m_classes));
    m_summary = new QPlainTextEdit(m_pages);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setReadOnly(true);
    m_pages->addWidget(page(18515, {18516}, m_summary));

    // The frame adds the Back/Next/Cancel row and the status line around the stack, and its
    // buttons call pressBack and pressNext.
    const AssistantFrame frame = buildAssistantFrame(
        *this, nullptr, m_pages, QStringLiteral("The Calculation Assistant"),
        [this] { pressBack(); }, [this] { pressNext(); });
    m_status = frame.status;
    m_back = frame.back;
    m_next = frame.next;
    // Enter moves down the grids and from their last row to Next; the grades go on from the
    // last grade to the first value.
    m_weights->setFinishButton(m_next);
    m_grades->setFinishButton(m_next);
    // Worked example with three grade rows (last = 2): Enter in row 2, column 0 jumps to row 0,
    // column 1. Every other cell follows gridEnter with first row 0 and with the next row always
    // counted as holding a grade.
    m_grades->setEnterRule([this](int row, int column) {
        const int last = m_grades->rowCount() - 1;
        if (row >= last && column == 0) return GridEnter{0, 1, false};
        return gridEnter(row, column, 0, last, true);
    });
    resize(540, 420);

    // The edits start from whatever texts the helper already holds.
    m_name->setText(fromCp1252(a.newName));
    m_maximum->setText(fromCp1252(a.newMaximum));
    m_count->setText(fromCp1252(a.gradeCount));
    m_mean->setText(fromCp1252(a.meanText));
    m_sd->setText(fromCp1252(a.sdText));
    // Each group starts on its first option. readPage turns checkedId back into the helper's
    // value, and id 0 is the first caption.
    m_store->button(0)->setChecked(true);
    m_single->button(0)->setChecked(true);
    m_multi->button(0)->setChecked(true);
    m_grade->button(0)->setChecked(true);
    m_all->button(0)->setChecked(true);
    showPage();
}

// Lays out one page: an enlarged bold heading, the wrapped explanatory lines, then the content.
// The content is reparented into the page and gets stretch factor 1. A page with no content, or
// with only a line edit, also gets a trailing stretch so that everything sits at the top.
QWidget* CalculationAssistantDialog::page(int heading, const std::vector<int>& lines,
                                          QWidget* content) {
    auto* widget = new QWidget(m_pages);
    auto* box = new QVBoxLayout(widget);
    auto* title = new QLabel(messageText(heading), widget);
    QFont bold = title->font();
    bold.setBold(true);
    // The heading is 20% larger than the label's font; for example, 10 pt becomes 12 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    box->addWidget(title);
    for (int line : lines) box->addWidget(wrapped(messageText(line), widget));
    if (content != nullptr) {
        // Reparenting hands ownership of a widget created under m_pages to this page.
        content->setParent(widget);
        box->addWidget(content, 1);
    }
    if (content == nullptr || qobject_cast<QLineEdit*>(content) != nullptr) box->addStretch(1);
    return widget;
}

// Creates radio buttons numbered from 0 in caption order. The number is both the group id and the
// object-name suffix; for example, the third grade choice is "grade2". The group is returned
// through the reference so that the caller's member is set.
QWidget* CalculationAssistantDialog::choices(const char* name, const std::vector<int>& captions,
                                             QButtonGroup*& group) {
    auto* widget = new QWidget(m_pages);
    auto* box = new QVBoxLayout(widget);
    box->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(widget);
    int id = 0;
    for (int caption : captions) {
        auto* button = new QRadioButton(messageText(caption), widget);
        button->setObjectName(QString::fromLatin1(name) + QString::number(id));
        group->addButton(button, id++);
        box->addWidget(button);
    }
    box->addStretch(1);
    return widget;
}

// Adds one unchecked, user-checkable row per item, in vector order, so row i stands for items[i].
QListWidget* CalculationAssistantDialog::checkList(const char* name,
                                                   const std::vector<JItem*>& items) {
    auto* list = new QListWidget(m_pages);
    list->setObjectName(QString::fromLatin1(name));
    for (const JItem* item : items) {
        auto* row = new QListWidgetItem(fromCp1252(item->name()), list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    return list;
}

// Copies only the current page's widgets into the helper, and it must run before the helper moves.
// The remaining pages have no entries to copy here, and ticks on the task list reach the helper as
// they change.
void CalculationAssistantDialog::readPage() {
    TdialQOTCalculationHelper& a = m_assistant;
    switch (a.page()) {
        case HelperPage::StoreResults:
            // Only the first choice means a new column; the second, or none checked (-1), gives
            // false.
            a.newColumn = m_store->checkedId() == 0;
            break;
        case HelperPage::NewTask:
            a.newName = toCp1252(m_name->text());
            a.newMaximum = toCp1252(m_maximum->text());
            break;
        case HelperPage::ExistingTask:
            // currentRow is -1 when no row is current, and that value is passed on unchanged.
            a.existingChosen = m_existing->currentRow();
            break;
        case HelperPage::SingleType:
            // max(0, ...) turns -1 (no button checked) into the first kind, so the cast never
            // receives a negative id.
            a.singleKind = static_cast<SingleKind>(std::max(0, m_single->checkedId()));
            break;
        case HelperPage::MultiType:
            a.multiKind = static_cast<MultiKind>(std::max(0, m_multi->checkedId()));
            break;
        case HelperPage::GradeType:
            a.gradeKind = static_cast<GradeKind>(std::max(0, m_grade->checkedId()));
            break;
        case HelperPage::GradeCount:
            a.gradeCount = toCp1252(m_count->text());
            break;
        case HelperPage::GradeDetails:
            // Grid row r is stored as helper row r + 1 because helper row 0 holds the column
            // headings. Rows from kMaxGrades onward are not read, and a missing cell is stored as
            // an empty string.
            for (int r = 0; r < m_grades->rowCount() && r < TdialQOTCalculationHelper::kMaxGrades;
                 ++r)
                for (int c = 0; c < 2; ++c) {
                    const QTableWidgetItem* cell = m_grades->item(r, c);
                    a.gradeCells[r + 1][c] =
                        cell != nullptr ? toCp1252(cell->text()) : std::string();
                }
            break;
        case HelperPage::Weights:
            // Only the weight column is read, and the loop stops at the shorter of the grid and
            // the helper's weight list.
            for (int r = 0; r < m_weights->rowCount() && r < static_cast<int>(a.weights.size());
                 ++r) {
                const QTableWidgetItem* cell = m_weights->item(r, 1);
                a.weights[static_cast<std::size_t>(r)].weight =
                    cell != nullptr ? toCp1252(cell->text()) : std::string();
            }
            break;
        case HelperPage::Standardise:
            a.meanText = toCp1252(m_mean->text());
            a.sdText = toCp1252(m_sd->text());
            break;
        case HelperPage::AllClasses:
            a.allClasses = m_all->checkedId() == 0;
            break;
        case HelperPage::Classes:
            for (int i = 0; i < m_classes->count() && i < static_cast<int>(a.classChosen.size());
                 ++i)
                a.classChosen[static_cast<std::size_t>(i)] =
                    m_classes->item(i)->checkState() == Qt::Checked;
            break;
        default:
            break;
    }
}

// Rebuilds the pages that depend on earlier answers, then shows the helper's page in the stack,
// where the HelperPage value is the index. It enables Back only when the helper allows going back,
// labels Next as Finish on the last page, and refreshes the status line.
void CalculationAssistantDialog::showPage() {
    TdialQOTCalculationHelper& a = m_assistant;
    switch (a.page()) {
        case HelperPage::ExistingTask:
            m_existing->clear();
            for (const JItem* t : a.existingTasks()) m_existing->addItem(fromCp1252(t->name()));
            m_existing->setCurrentRow(a.existingChosen);
            break;
        case HelperPage::GradeDetails:
            // For example, a gradeRows() of 6 gives 5 grid rows, filled from helper rows 1 to 5;
            // helper row 0 supplies the two headings.
            m_grades->setRowCount(a.gradeRows() - 1);
            m_grades->setHorizontalHeaderLabels(
                {fromCp1252(a.gradeCells[0][0]), fromCp1252(a.gradeCells[0][1])});
            for (int r = 1; r < a.gradeRows(); ++r)
                for (int c = 0; c < 2; ++c)
                    m_grades->setItem(r - 1, c,
                                      new QTableWidgetItem(fromCp1252(a.gradeCells[r][c])));
            // The first cell is selected only when there is no current cell yet, so an existing
            // position is kept.
            if (m_grades->currentRow() < 0 && m_grades->rowCount() > 0)
                m_grades->setCurrentCell(0, 0);
            break;
        case HelperPage::Weights:
            m_weights->setRowCount(static_cast<int>(a.weights.size()));
            for (int r = 0; r < static_cast<int>(a.weights.size()); ++r) {
                const auto& w = a.weights[static_cast<std::size_t>(r)];
                auto* name = new QTableWidgetItem(fromCp1252(w.task->name()));
                // Task names are read-only; only the weight column can be edited.
                name->setFlags(name->flags() & ~Qt::ItemIsEditable);
                m_weights->setItem(r, 0, name);
                m_weights->setItem(r, 1, new QTableWidgetItem(fromCp1252(w.weight)));
            }
            // Typing goes straight into the first weight.
            if (m_weights->currentRow() < 0 && m_weights->rowCount() > 0)
                m_weights->setCurrentCell(0, 1);
            break;
        case HelperPage::Details: {
            QString summary;
            // Every summary line, including the last one, ends with a newline.
            for (const std::string& line : a.summary()) summary += fromCp1252(line) + '\n';
            m_summary->setPlainText(summary);
            break;
        }
        default:
            break;
    }
    m_pages->setCurrentIndex(static_cast<int>(a.page()));
    m_back->setEnabled(a.canGoBack());
    m_next->setText(messageText(a.isLastPage() ? kMsgFinish : kMsgAssistantNext));
    showStatus();
}

// A message in two parts is two paragraphs.
void CalculationAssistantDialog::showStatus() {
    QString status = fromCp1252(m_assistant.statusText());
    // The carriage returns in the helper's text become line feeds, which the label shows as line
    // breaks.
    status.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_status->setText(status);
}

// The page's entries are always stored before the helper judges them. On the last page, a refused
// finish leaves the dialog open with the message in the status line. Elsewhere, showPage runs
// whether or not the helper moved, so a refusal still shows its message, and then the widget at
// the reported error position gets the focus.
void CalculationAssistantDialog::pressNext() {
    readPage();
    if (m_assistant.isLastPage()) {
        if (m_assistant.finish()) {
            accept();
            return;
        }
        showStatus();
        return;
    }
    const bool moved = m_assistant.next();
    showPage();
    if (moved) return;
    // The refused entry becomes current.
    const int row = m_assistant.errorRow();
    // A negative error column is treated as the first column.
    const int column = std::max(0, m_assistant.errorColumn());
    if (m_assistant.page() == HelperPage::GradeDetails && row >= 1) {
        // Grade errors count helper rows from 1 because row 0 holds the headings; for example,
        // error row 3 selects grid row 2.
        m_grades->setCurrentCell(row - 1, column);
        m_grades->setFocus();
    } else if (m_assistant.page() == HelperPage::Weights && row >= 1) {
        // The weight column gets the focus whatever column was reported.
        m_weights->setCurrentCell(row - 1, 1);
        m_weights->setFocus();
    } else if (m_assistant.page() == HelperPage::NewTask) {
        (column == 1 ? m_maximum : m_name)->setFocus();
    } else if (m_assistant.page() == HelperPage::Standardise) {
        (column == 1 ? m_sd : m_mean)->setFocus();
    }
}

void CalculationAssistantDialog::pressBack() {
    // Reading the page first keeps what was typed there when the user comes back to it.
    readPage();
    m_assistant.back();
    showPage();
}

QString CalculationAssistantDialog::statusText() const {
    // The text as displayed, after the carriage-return conversion done in showStatus.
    return m_status->text();
}

}  // namespace qo::gui
