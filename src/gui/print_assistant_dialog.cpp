/*
 * Shows the PrintAssistant's pages as a stack of widgets and carries the choices between them and
 * the core object. The constructor adds one page per PrintPage in that enum's order, because
 * showPage picks the stacked page by the enum value. Radio groups are numbered from zero in the
 * order of the page's choice texts, and check lists follow the order of the assistant's items.
 * Each Next or Back first reads the shown page into the assistant, then moves it, and showPage
 * then copies the assistant's state back into the widgets, title, buttons and status line.
 */
#include "gui/print_assistant_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/toolkit_dialogs.h"
#include "model/item.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"
#include "reports/marks_report.h"

namespace qo::gui {

namespace {

// Core strings are Windows-1252 bytes, so every text shown in the dialog goes through this
// conversion.
QString text(const std::string& bytes) {
    return fromCp1252(bytes);
}

QLabel* wrappedLabel(const std::string& bytes, QWidget* parent) {
    auto* label = new QLabel(text(bytes), parent);
    label->setWordWrap(true);
    return label;
}

// One entry per row in list order, true where the row is checked; an empty list gives an empty
// vector.
std::vector<bool> checks(const QListWidget* list) {
    std::vector<bool> chosen;
    for (int i = 0; i < list->count(); ++i)
        chosen.push_back(list->item(i)->checkState() == Qt::Checked);
    return chosen;
}

// Stops at the shorter of the list and the vector, so rows past the vector's end keep their state
// and extra entries are ignored.
void setChecks(QListWidget* list, const std::vector<bool>& chosen) {
    for (int i = 0; i < list->count() && i < static_cast<int>(chosen.size()); ++i)
        list->item(i)->setCheckState(chosen[static_cast<std::size_t>(i)] ? Qt::Checked
                                                                         : Qt::Unchecked);
}

}  // namespace

TdialQOTPrintHelper::TdialQOTPrintHelper(JQotBuffer& store, QWidget* parent)
    : QDialog(parent), m_assistant(store) {
    setObjectName(QStringLiteral("printAssistant"));
    setWindowTitle(text(PrintAssistant::title()));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));

    // One widget per page, in the order of PrintPage.
    addPage(PrintPage::Introduction, nullptr);
    // questionPage stores the new group into the member through the reference, so the groups are
    // set before the loop below checks their first buttons.
    questionPage(PrintPage::PrintType, m_type);
    questionPage(PrintPage::TableInformation, m_table);
    questionPage(PrintPage::GraphType, m_graph);
    checkListPage(PrintPage::Students, m_assistant.studentItems(), m_students);
    m_students->setObjectName(QStringLiteral("students"));
    checkListPage(PrintPage::Tasks, m_assistant.taskItems(), m_tasks);
    m_tasks->setObjectName(QStringLiteral("tasks"));
    questionPage(PrintPage::StudentSorting, m_sorting);
    // The sort task list stays empty here; showPage fills it from the checked tasks each time its
    // page comes up.
    m_sortTask = new QListWidget;
    m_sortTask->setObjectName(QStringLiteral("sortTask"));
    addPage(PrintPage::SortTask, m_sortTask);
    questionPage(PrintPage::AllClasses, m_allClasses);
    checkListPage(PrintPage::Classes, m_assistant.classItems(), m_classes);
    m_classes->setObjectName(QStringLiteral("classes"));
    questionPage(PrintPage::ClassGrouping, m_grouping);
    auto* options = new QWidget;
    auto* optionsBox = new QVBoxLayout(options);
    optionsBox->setContentsMargins(0, 0, 0, 0);
    // The Options page's first two choice texts label the grid and shade boxes; at() throws if
    // fewer than two are given.
    const std::vector<std::string> optionTexts = PrintAssistant::pageChoices(PrintPage::Options);
    m_grid = new QCheckBox(text(optionTexts.at(0)), options);
    m_grid->setObjectName(QStringLiteral("gridLines"));
    m_shade = new QCheckBox(text(optionTexts.at(1)), options);
    m_shade->setObjectName(QStringLiteral("shadeLines"));
    optionsBox->addWidget(m_grid);
    optionsBox->addWidget(m_shade);
    addPage(PrintPage::Options, options);
    addPage(PrintPage::CheckPreview, nullptr);

    // The frame wires Back and Next to pressBack and pressNext and hands back the status label and
    // buttons that showPage updates.
    const AssistantFrame frame = buildAssistantFrame(
        *this, m_title, m_pages, QStringLiteral("The Print Assistant"), [this] { pressBack(); },
        [this] { pressNext(); });
    m_status = frame.status;
    m_back = frame.back;
    m_next = frame.next;
    resize(520, 400);

    // Each group starts on choice 0, so a question page always has a checked button; in readPage
    // id 0 gives the table print, Results, Scatter, numeric sorting, all classes and classes
    // together.
    for (QButtonGroup* group : {m_type, m_table, m_graph, m_sorting, m_allClasses, m_grouping})
        group->button(0)->setChecked(true);
    showPage();
}

// The label becomes the content's buddy, so a mnemonic in the page text moves focus to the
// content; a page without content gets a stretch that keeps the text at the top. The page is
// appended to the stack before it is returned.
QWidget* TdialQOTPrintHelper::addPage(PrintPage page, QWidget* content) {
    auto* widget = new QWidget(m_pages);
    auto* box = new QVBoxLayout(widget);
    QLabel* label = wrappedLabel(PrintAssistant::pageText(page), widget);
    box->addWidget(label);
    if (content != nullptr) {
        content->setParent(widget);
        label->setBuddy(content);
        box->addWidget(content, 1);
    } else {
        box->addStretch(1);
    }
    m_pages->addWidget(widget);
    return widget;
}

// Buttons get ids 0, 1, 2 and so on in the order of the page's choice texts, which the id mapping
// in readPage relies on; the group is parented to the choices widget and goes with it.
QWidget* TdialQOTPrintHelper::questionPage(PrintPage page, QButtonGroup*& group) {
    auto* choices = new QWidget;
    auto* box = new QVBoxLayout(choices);
    box->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(choices);
    int id = 0;
    for (const std::string& choice : PrintAssistant::pageChoices(page)) {
        auto* button = new QRadioButton(text(choice), choices);
        group->addButton(button, id++);
        box->addWidget(button);
    }
    box->addStretch(1);
    return addPage(page, choices);
}

// One checkable row per item, in the items' order, all unchecked until showPage applies the
// assistant's choices.
QWidget* TdialQOTPrintHelper::checkListPage(PrintPage page, const std::vector<JItem*>& items,
                                            QListWidget*& list) {
    list = new QListWidget;
    for (const JItem* item : items) {
        auto* row = new QListWidgetItem(text(item->name()), list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    return addPage(page, list);
}

// Only the page now shown is read; pages without widgets, such as Introduction and CheckPreview,
// change nothing.
void TdialQOTPrintHelper::readPage() {
    PrintAssistant& a = m_assistant;
    switch (a.page()) {
        case PrintPage::PrintType:
            a.table = m_type->checkedId() == 0;
            break;
        case PrintPage::TableInformation:
            // Ids 1 and 2 pick summaries and statistics; any other id, 0 included, gives Results.
            a.tableKind = m_table->checkedId() == 1   ? PrintTable::StudentSummaries
                          : m_table->checkedId() == 2 ? PrintTable::ClassStatistics
                                                      : PrintTable::Results;
            break;
        case PrintPage::GraphType:
            a.graphKind = m_graph->checkedId() == 1   ? PrintGraph::Distribution
                          : m_graph->checkedId() == 2 ? PrintGraph::BarChart
                                                      : PrintGraph::Scatter;
            break;
        case PrintPage::Students:
            a.studentChosen = checks(m_students);
            break;
        case PrintPage::Tasks:
            a.taskChosen = checks(m_tasks);
            break;
        case PrintPage::StudentSorting:
            a.sortNumerically = m_sorting->checkedId() == 0;
            break;
        case PrintPage::SortTask:
            // currentRow is -1 when no row is current, as when the list is empty.
            a.sortTask = m_sortTask->currentRow();
            break;
        case PrintPage::AllClasses:
            a.allClasses = m_allClasses->checkedId() == 0;
            break;
        case PrintPage::Classes:
            a.classChosen = checks(m_classes);
            break;
        case PrintPage::ClassGrouping:
            a.classesTogether = m_grouping->checkedId() == 0;
            break;
        case PrintPage::Options:
            a.gridLines = m_grid->isChecked();
            a.shadeLines = m_shade->isChecked();
            break;
        default:
            break;
    }
}

void TdialQOTPrintHelper::showPage() {
    const PrintAssistant& a = m_assistant;
    if (a.page() == PrintPage::SortTask) {
        // The tasks checked on the tasks page; the choice made before stays.
        m_sortTask->clear();
        for (const JItem* task : a.sortTaskItems()) m_sortTask->addItem(text(task->name()));
        m_sortTask->setCurrentRow(a.sortTask);
    }
    // A bar chart compares every class, so the page shows that choice.
    m_allClasses->button(a.allClasses ? 0 : 1)->setChecked(true);
    // The check lists are rewritten on every page change, so they always show what the assistant
    // holds.
    setChecks(m_students, a.studentChosen);
    setChecks(m_tasks, a.taskChosen);
    setChecks(m_classes, a.classChosen);
    // The stack index equals the PrintPage value only because the pages were added in enum order.
    m_pages->setCurrentIndex(static_cast<int>(a.page()));
    m_title->setText(text(PrintAssistant::pageTitle(a.page())));
    m_back->setEnabled(a.canGoBack());
    m_next->setText(text(message(a.isLastPage() ? kMsgFinish : kMsgAssistantNext)));
    m_status->setText(text(a.statusText()));
}

// finishing is taken before next() moves the page, since afterwards isLastPage would describe the
// new page; the dialog closes only when the assistant accepts Next on the last page, and a refused
// Next redraws the same page with the assistant's status text.
void TdialQOTPrintHelper::pressNext() {
    readPage();
    const bool finishing = m_assistant.isLastPage();
    if (m_assistant.next() && finishing) {
        accept();
        return;
    }
    showPage();
}

// The shown page is read before going back, so its choices are there when the user returns.
void TdialQOTPrintHelper::pressBack() {
    readPage();
    m_assistant.back();
    showPage();
}

QString TdialQOTPrintHelper::statusText() const {
    return m_status->text();
}

bool runPrintAssistantDialog(JQotBuffer& store, JQotPreview& preview, QWidget* parent) {
    preparePrintAssistant(store, preview);
    TdialQOTPrintHelper dialog(store, parent);
    // Cancel answers false without making a report.
    if (dialog.exec() != QDialog::Accepted) return false;
    const int namePercentIndex = namePercentIndexOf(store.preferenceInt(kPrefClassRoll, kPrefIntC));
    return runPrintAssistant(store, preview, dialog.assistant(), namePercentIndex);
}

}  // namespace qo::gui
