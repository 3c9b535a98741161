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

constexpr int kMsgMenuNote = 18935;  // "&Note"
constexpr int kMsgMenuOutcome = 20623;
constexpr int kMsgMenuOutcomeDots = 20624;
constexpr int kMsgMenuTagOutcome = 20625;  // … "Untag all o&utcomes" 20627
constexpr int kMsgMenuCalculation = 20628;
constexpr int kMsgMenuEstimate = 20617;
constexpr int kMsgMenuViewStatistics = 20618;
constexpr int kMsgMenuCountGrades = 20619;
constexpr int kMsgMenuCountResults = 20620;
constexpr int kMsgMenuEstimateAssistant = 20621;
constexpr int kMsgHintCutoffs = 18611;  // "Edit descriptor cut-offs"
constexpr int kMsgHintCalculation = 21112;

// Logged names.
constexpr int kCmdOutcomeNames = 18204;  // Edit > Outcome logs as "Edit|Class names"
constexpr int kCmdNewOutcome = 18209;
constexpr int kCmdNoteOutcome = 18211;
constexpr int kCmdCalculationOutcome = 18212;
constexpr int kCmdReverseOutcomeTag = 18573;
constexpr int kCmdTagAllOutcomes = 18574;
constexpr int kCmdUntagAllOutcomes = 18972;
constexpr int kCmdViewStatistics = 18355;
constexpr int kCmdEstimate = 18774;
constexpr int kCmdCountGrades = 18775;
constexpr int kCmdCountResults = 18776;
constexpr int kCmdEstimateAssistant = 18797;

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
        runCommand(kCmdNoteOutcome, kGateOutcome | kGateOutcomeLock,
                   [this] { gridTool().editNote(NoteOf::Outcome); });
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
    m_outcomeModeAction = addCommand(
        edit, kMsgMenuOutcome, kCmdOutcomeNames, kGateOutcome | kGateOutcomeLock,
        QKeySequence(Qt::CTRL | Qt::Key_F8), [this] { switchNameMode(NameEditMode::Outcome); });
    m_outcomeModeAction->setObjectName(QStringLiteral("editOutcomesAction"));
    m_outcomeModeAction->setCheckable(true);
    connect(m_outcomeModeAction, &QAction::triggered, this, [this] { showNameModeChecks(); });
    // One item for both pages: the task's calculation on the marks page, the descriptor
    // cut-offs on the Outcomes page, each through the gate with its own name and conditions.
    m_cutoffsAction = edit->addAction(messageText(kMsgMenuCalculation));
    m_cutoffsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    connect(m_cutoffsAction, &QAction::triggered, this, [this] {
        if (currentPage() != kPageOutcomes) {
            editCalculation();
            return;
        }
        runCommand(kCmdCalculationOutcome, kGateOutcome | kGateOutcomeLock, [this] {
            // Its records, when OK stores, form one group.
            m_store->undoList().beginGroup();
            gridTool().outcomes().editCutoffs(m_dialogs);
            m_store->undoList().endGroup();
        });
    });
    m_cutoffsAction->setObjectName(QStringLiteral("editCalculationAction"));
    m_cutoffsAction->setIcon(themedIcon("accessories-calculator"));
    const auto showHint = [this](int page) {
        m_cutoffsAction->setToolTip(
            messageText(page == kPageOutcomes ? kMsgHintCutoffs : kMsgHintCalculation));
        m_cutoffsAction->setEnabled(page == kPageOutcomes || page == kPageMarks);
    };
    showHint(currentPage());
    connect(m_pages, &QStackedWidget::currentChanged, this, showHint);
    if (QMenu* note = submenuTitled(edit, messageText(kMsgMenuNote)))
        addCommand(note, kMsgMenuOutcomeDots, kCmdNoteOutcome, kGateOutcome | kGateOutcomeLock,
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8),
                   [this] { gridTool().editNote(NoteOf::Outcome); })
            ->setObjectName(QStringLiteral("noteOutcomeAction"));

    addCommand(create, kMsgMenuOutcome, kCmdNewOutcome, kGateNewOutcome | kGateOutcomeLock,
               QKeySequence(Qt::Key_F8),
               [this] {
                   gridTool().newOutcome();
                   // The new outcome is the grid's current row.
                   m_outcomesGrid->rebuild();
                   m_outcomesGrid->selectCell(m_store->outcomes().count() + kOutcomeHeadingRow,
                                              m_outcomesGrid->currentColumn());
               })
        ->setObjectName(QStringLiteral("newOutcomeAction"));

    action->addSeparator();
    addCommand(action, kMsgMenuTagOutcome, kCmdReverseOutcomeTag, 0, {},
               [this] { gridTool().reverseOutcomeTag(); });
    addCommand(action, kMsgMenuTagOutcome + 1, kCmdTagAllOutcomes, 0, {},
               [this] { gridTool().tagAllOutcomes(true); });
    addCommand(action, kMsgMenuTagOutcome + 2, kCmdUntagAllOutcomes, 0, {},
               [this] { gridTool().tagAllOutcomes(false); });

    tools->addSeparator();
    addCommand(tools, kMsgMenuEstimate, kCmdEstimate, kGateTask, QKeySequence(Qt::CTRL | Qt::Key_E),
               [this] { gridTool().estimateResults(); })
        ->setObjectName(QStringLiteral("estimateAction"));
    addCommand(tools, kMsgMenuViewStatistics, kCmdViewStatistics, kGateTask, {}, [this] {
        gridTool().showStatistics(StatisticsTable::View);
    })->setObjectName(QStringLiteral("viewStatisticsAction"));
    addCommand(tools, kMsgMenuCountGrades, kCmdCountGrades, kGateTask,
               QKeySequence(Qt::CTRL | Qt::Key_G),
               [this] { gridTool().showStatistics(StatisticsTable::Grades); })
        ->setObjectName(QStringLiteral("countGradesAction"));
    addCommand(tools, kMsgMenuCountResults, kCmdCountResults, kGateTask, {}, [this] {
        gridTool().showStatistics(StatisticsTable::Results);
    })->setObjectName(QStringLiteral("countResultsAction"));

    QAction* assistant =
        addCommand(help, kMsgMenuEstimateAssistant, kCmdEstimateAssistant, 0, {}, [this] {
            EstimateAssistantDialog dialog(*m_store, this);
            dialog.exec();
        });
    assistant->setObjectName(QStringLiteral("estimateAssistantAction"));
    // Before About, with the other assistants.
    if (help->actions().size() > 1) {
        help->removeAction(assistant);
        help->insertAction(help->actions().constFirst(), assistant);
    }
}

}  // namespace qo::gui
