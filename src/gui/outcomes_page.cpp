// The Outcomes page of the main window and the commands that belong with it and with the
// statistics and estimates: Edit > Outcome, Edit > Note > Outcome..., Edit > Calculation... (on
// this page the descriptor cut-offs), New > Outcome, the outcome tags, Tools > Estimate results,
// View statistics, Count grades and Count results, and Help > Estimate assistant. Every item passes
// the command gate with its logged name; the work is the core's.
#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "editing/outcome_grid.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/app_icons.h"
#include "gui/cp1252.h"
#include "gui/estimate_assistant.h"
#include "gui/main_window.h"
#include "gui/outcomes_grid.h"
#include "model/qot_buffer.h"

namespace qo::gui {

namespace {

QMenu* submenuTitled(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->menu() != nullptr && a->text() == title) return a->menu();
    return nullptr;
}

}  // namespace

void TmainQOT32::buildOutcomesPage() {
    QWidget* page = m_pages->widget(kPageOutcomes);
    m_outcomesGrid = new OutcomesGrid(*m_store, gridTool().outcomes(), page);
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_outcomesGrid);
    connect(m_outcomesGrid, &OutcomesGrid::noteRequested, this, [this] {
        runCommand("noteOutcomeAction", [this] { gridTool().editNote(NoteOf::Outcome); });
    });
    // An edit keeps outcome editing on for another delay.
    connect(m_outcomesGrid, &OutcomesGrid::edited, this, [this] { m_activity.restart(); });
    connect(m_pages, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index == kPageOutcomes) m_outcomesGrid->rebuild();
    });
}

void TmainQOT32::buildOutcomeCommands(QMenu* edit, QMenu* create, QMenu* action, QMenu* tools,
                                      QMenu* help) {
    edit->addSeparator();
    m_outcomeModeAction =
        addCommand(edit, "editOutcomesAction", [this] { switchNameMode(NameEditMode::Outcome); });
    m_outcomeModeAction->setCheckable(true);
    connect(m_outcomeModeAction, &QAction::triggered, this, [this] { showNameModeChecks(); });
    // One item for both pages: the task's calculation on the marks page, the descriptor
    // cut-offs on the Outcomes page, each through the gate with its own name and conditions.
    m_cutoffsAction = addItem(edit, "editCalculationAction", [this] {
        if (currentPage() != kPageOutcomes) {
            editCalculation();
            return;
        }
        runCommand("editCutoffs", [this] {
            // Its records, when OK stores, form one group.
            const UndoGroup group(m_store->undoList());
            gridTool().outcomes().editCutoffs(m_dialogs);
        });
    });
    const auto showHint = [this](int page) {
        m_cutoffsAction->setToolTip(
            messageText(page == kPageOutcomes ? kMsgHintCutoffs : kMsgHintCalculation));
        m_cutoffsAction->setEnabled(page == kPageOutcomes || page == kPageMarks);
    };
    showHint(currentPage());
    connect(m_pages, &QStackedWidget::currentChanged, this, showHint);
    if (QMenu* note = submenuTitled(edit, messageText(kMsgMenuNote)))
        addCommand(note, "noteOutcomeAction", [this] { gridTool().editNote(NoteOf::Outcome); });

    addCommand(create, "newOutcomeAction", [this] {
        gridTool().newOutcome();
        // The new outcome is the grid's current row.
        m_outcomesGrid->rebuild();
        m_outcomesGrid->selectCell(m_store->outcomes().count() + kOutcomeHeadingRow,
                                   m_outcomesGrid->currentColumn());
    });

    action->addSeparator();
    addCommand(action, "tagOutcomeAction", [this] { gridTool().reverseOutcomeTag(); });
    addCommand(action, "tagAllOutcomesAction", [this] { gridTool().tagAllOutcomes(true); });
    addCommand(action, "untagAllOutcomesAction", [this] { gridTool().tagAllOutcomes(false); });

    tools->addSeparator();
    addCommand(tools, "estimateAction", [this] { gridTool().estimateResults(); });
    addCommand(tools, "viewStatisticsAction",
               [this] { gridTool().showStatistics(StatisticsTable::View); });
    addCommand(tools, "countGradesAction",
               [this] { gridTool().showStatistics(StatisticsTable::Grades); });
    addCommand(tools, "countResultsAction",
               [this] { gridTool().showStatistics(StatisticsTable::Results); });

    QAction* assistant = addCommand(help, "estimateAssistantAction", [this] {
        EstimateAssistantDialog dialog(*m_store, this);
        dialog.exec();
    });
    // Before About, with the other assistants.
    if (help->actions().size() > 1) {
        help->removeAction(assistant);
        help->insertAction(help->actions().constFirst(), assistant);
    }
}

}  // namespace qo::gui
