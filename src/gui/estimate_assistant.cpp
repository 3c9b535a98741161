/*
 * Runs the estimate assistant as a dialog: each page of the core EstimateAssistant is one widget
 * in a QStackedWidget, added in the order pageIndex expects. Back and Next first call readPage,
 * which copies the widgets of the current page into the assistant's public fields. They then move
 * the assistant and call showPage, which shows the assistant's page, its buttons and its status
 * line. The assistant owns the choices and the navigation. The dialog holds no state of its own
 * beyond the widget pointers, so the widgets must be made before showPage and readPage first run.
 */
#include "gui/estimate_assistant.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/toolkit_dialogs.h"
#include "model/item.h"

namespace qo::gui {

namespace {

// Every string from the core is Windows-1252 bytes, so all captions pass through here before they
// reach a widget.
QString text(const std::string& bytes) {
    return fromCp1252(bytes);
}

// The label is made with word wrap so that long question and help texts wrap to the page's width
// instead of widening the dialog.
QLabel* wrappedLabel(const std::string& bytes, QWidget* parent) {
    auto* label = new QLabel(text(bytes), parent);
    label->setWordWrap(true);
    return label;
}

// The pages in the order of EstimatePage.
constexpr int pageIndex(EstimatePage page) {
    // Relies on the widgets being added to m_pages in the same order as the enum, so that the enum
    // value is also the stack index.
    return static_cast<int>(page);
}

// Stops at the shorter of the list and the vector. With 3 rows and 2 values, the third row keeps
// the unchecked state that checkListPage gave it.
void setChecks(QListWidget* list, const std::vector<bool>& chosen) {
    for (int i = 0; i < list->count() && i < static_cast<int>(chosen.size()); ++i)
        list->item(i)->setCheckState(chosen[static_cast<std::size_t>(i)] ? Qt::Checked
                                                                         : Qt::Unchecked);
}

// Returns one value per row in row order, true where the row is checked. An empty list gives an
// empty vector.
std::vector<bool> checks(const QListWidget* list) {
    std::vector<bool> chosen;
    for (int i = 0; i < list->count(); ++i)
        chosen.push_back(list->item(i)->checkState() == Qt::Checked);
    return chosen;
}

}  // namespace

EstimateAssistantDialog::EstimateAssistantDialog(JQotBuffer& store, QWidget* parent)
    : QDialog(parent), m_assistant(store) {
    setObjectName(QStringLiteral("estimateAssistant"));
    setWindowTitle(text(EstimateAssistant::title()));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));

    // The order of these addWidget calls must match EstimatePage. A page inserted out of place
    // would make showPage show the wrong widget for the assistant's page.
    m_pages->addWidget(wrappedLabel(EstimateAssistant::introduction(), m_pages));
    // Each questionPage call numbers the radio buttons from 0 in the order of the choices.
    // readPage reads those ids back, so the order of the choices here fixes their meaning.
    m_pages->addWidget(questionPage(
        m_assistant.allStudentsQuestion(),
        {EstimateAssistant::allStudentsYes(), EstimateAssistant::allStudentsNo()}, m_allStudents));
    m_pages->addWidget(
        checkListPage(EstimateAssistant::studentsLabel(), m_assistant.studentItems(), m_students));
    m_students->setObjectName(QStringLiteral("students"));
    m_pages->addWidget(
        checkListPage(EstimateAssistant::tasksLabel(), m_assistant.taskItems(), m_tasks));
    m_tasks->setObjectName(QStringLiteral("tasks"));
    m_pages->addWidget(
        questionPage(EstimateAssistant::guideQuestion(),
                     {EstimateAssistant::guideAllText(), EstimateAssistant::guideChosenText(),
                      EstimateAssistant::guideExternalText()},
                     m_guide));
    // The guide-tasks page lists the same task items as the tasks page but keeps its own list
    // widget and its own checks in guideChosen.
    m_pages->addWidget(
        checkListPage(EstimateAssistant::guideTasksLabel(), m_assistant.taskItems(), m_guideTasks));
    m_pages->addWidget(questionPage(
        m_assistant.comparisonQuestion(),
        {m_assistant.comparisonYes(), EstimateAssistant::comparisonNo()}, m_comparison));
    m_pages->addWidget(
        checkListPage(EstimateAssistant::classesLabel(), m_assistant.classItems(), m_classes));

    auto* external = new QWidget(m_pages);
    auto* form = new QFormLayout;
    m_mean = new QLineEdit(external);
    m_mean->setObjectName(QStringLiteral("mean"));
    m_sd = new QLineEdit(external);
    m_sd->setObjectName(QStringLiteral("sd"));
    m_result = new QLineEdit(external);
    m_result->setObjectName(QStringLiteral("result"));
    // The label, the edit and the caption's buddy are made in one loop, so each field's caption
    // gives keyboard focus to its edit.
    const std::pair<std::string, QLineEdit*> fields[] = {
        {EstimateAssistant::meanLabel(), m_mean},
        {EstimateAssistant::sdLabel(), m_sd},
        {EstimateAssistant::resultLabel(), m_result}};
    for (const auto& [label, edit] : fields) {
        auto* caption = new QLabel(text(label), external);
        caption->setBuddy(edit);
        form->addRow(caption, edit);
    }
    auto* externalBox = new QVBoxLayout(external);
    externalBox->addWidget(wrappedLabel(EstimateAssistant::externalLabel(), external));
    externalBox->addLayout(form);
    externalBox->addStretch(1);
    m_pages->addWidget(external);

    auto* details = new QWidget(m_pages);
    auto* detailsBox = new QVBoxLayout(details);
    detailsBox->addWidget(wrappedLabel(EstimateAssistant::detailsLabel(), details));
    m_details = new QPlainTextEdit(details);
    m_details->setObjectName(QStringLiteral("details"));
    // The details page only shows the summary that showPage writes into it, so it is read-only.
    m_details->setReadOnly(true);
    detailsBox->addWidget(m_details, 1);
    m_pages->addWidget(details);

    // The frame supplies the status line and the Back and Next buttons, and it wires them to
    // pressBack and pressNext. Those pointers are kept for showPage.
    const AssistantFrame frame = buildAssistantFrame(
        *this, nullptr, m_pages, QStringLiteral("The Estimate Assistant"), [this] { pressBack(); },
        [this] { pressNext(); });
    m_status = frame.status;
    m_back = frame.back;
    m_next = frame.next;
    resize(520, 400);

    // Checking the first button of each exclusive group means checkedId is never -1 when readPage
    // first reads a question page.
    m_allStudents->button(0)->setChecked(true);
    m_guide->button(0)->setChecked(true);
    m_comparison->button(0)->setChecked(true);
    // The student and task lists start from the assistant's current choices. The guide-task and
    // class lists start all unchecked.
    setChecks(m_students, m_assistant.studentChosen);
    setChecks(m_tasks, m_assistant.taskChosen);
    // Shows the assistant's starting page and sets the Back, Next and status texts for it.
    showPage();
}

QWidget* EstimateAssistantDialog::questionPage(const std::string& question,
                                               const std::vector<std::string>& choices,
                                               QButtonGroup*& group, QLabel** questionLabel) {
    auto* page = new QWidget(m_pages);
    auto* box = new QVBoxLayout(page);
    QLabel* label = wrappedLabel(question, page);
    // The label is handed back only when the caller asks for it.
    if (questionLabel != nullptr) *questionLabel = label;
    box->addWidget(label);
    // The group is parented to the page and is exclusive by default, so only one choice can be
    // checked at a time.
    group = new QButtonGroup(page);
    int id = 0;
    for (const std::string& choice : choices) {
        auto* button = new QRadioButton(text(choice), page);
        group->addButton(button, id++);
        box->addWidget(button);
    }
    box->addStretch(1);
    return page;
}

QWidget* EstimateAssistantDialog::checkListPage(const std::string& label,
                                                const std::vector<JItem*>& items,
                                                QListWidget*& list) {
    auto* page = new QWidget(m_pages);
    auto* box = new QVBoxLayout(page);
    auto* caption = new QLabel(text(label), page);
    list = new QListWidget(page);
    caption->setBuddy(list);
    for (const JItem* item : items) {
        // Rows are made in the order of items. checks and setChecks rely on row i matching element
        // i of the assistant's vectors.
        auto* row = new QListWidgetItem(text(item->name()), list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    box->addWidget(caption);
    box->addWidget(list, 1);
    return page;
}

// Only the widgets of the page now shown are read. Choices on other pages stay in the assistant as
// last read.
void EstimateAssistantDialog::readPage() {
    EstimateAssistant& a = m_assistant;
    switch (a.page()) {
        case EstimatePage::AllStudents:
            a.allStudents = m_allStudents->checkedId() == 0;
            break;
        case EstimatePage::Students:
            a.studentChosen = checks(m_students);
            break;
        case EstimatePage::Tasks:
            a.taskChosen = checks(m_tasks);
            break;
        case EstimatePage::Guide:
            // Id 1 maps to ChosenTasks and id 2 to External. Any other id, including 0, maps to
            // AllTasks.
            a.guide = m_guide->checkedId() == 1   ? GuideChoice::ChosenTasks
                      : m_guide->checkedId() == 2 ? GuideChoice::External
                                                  : GuideChoice::AllTasks;
            break;
        case EstimatePage::GuideTasks:
            a.guideChosen = checks(m_guideTasks);
            break;
        case EstimatePage::Comparison:
            a.allClasses = m_comparison->checkedId() == 0;
            break;
        case EstimatePage::Classes:
            a.classChosen = checks(m_classes);
            break;
        case EstimatePage::External:
            // The edits' text goes back to the core as Windows-1252 bytes. The assistant parses
            // them, not the dialog.
            a.meanText = toCp1252(m_mean->text());
            a.sdText = toCp1252(m_sd->text());
            a.resultText = toCp1252(m_result->text());
            break;
        default:
            break;
    }
}

void EstimateAssistantDialog::showPage() {
    m_pages->setCurrentIndex(pageIndex(m_assistant.page()));
    // The summary is rebuilt each time the last page is reached, so it reflects choices changed
    // after going back.
    if (m_assistant.isLastPage()) {
        QString summary;
        for (const std::string& line : m_assistant.details()) summary += text(line) + '\n';
        m_details->setPlainText(summary);
    }
    m_back->setEnabled(m_assistant.canGoBack());
    // On the last page the Next button's caption becomes the finish message.
    m_next->setText(text(message(m_assistant.isLastPage() ? kMsgFinish : kMsgAssistantNext)));
    m_status->setText(text(m_assistant.statusText()));
}

void EstimateAssistantDialog::pressNext() {
    // The page is read before the assistant moves, so next and finish see what is on screen. When
    // the assistant keeps the page, showPage shows its message on the status line.
    readPage();
    if (m_assistant.isLastPage()) {
        m_assistant.finish();
        // Finish runs the assistant's finish step and closes the dialog as accepted. No showPage
        // follows.
        accept();
        return;
    }
    m_assistant.next();
    showPage();
}

void EstimateAssistantDialog::pressBack() {
    // The current page is read before going back too, so its choices are still there when the user
    // returns to it.
    readPage();
    m_assistant.back();
    showPage();
}

QString EstimateAssistantDialog::statusText() const {
    return m_status->text();
}

}  // namespace qo::gui
