#include "gui/main_window.h"

#include <unistd.h>

#include <exception>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "calc/recalculation.h"
#include "exchange/exports.h"
#include "files/markbook_files.h"
#include "files/markbook_protection.h"
#include "foundation/clipboard.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "foundation/trace_log.h"
#include "gui/about_box.h"
#include "gui/app_icons.h"
#include "gui/cp1252.h"
#include "gui/dialog_help.h"
#include "gui/file_lock_dialog.h"
#include "gui/help_page.h"
#include "gui/marks_grid.h"
#include "gui/outcomes_grid.h"
#include "gui/page_pane.h"
#include "gui/preview_commands.h"
#include "gui/status_line.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"
#include "shell/delphi_preferences.h"
#include "shell/preference_file.h"
#include "shell/start_up.h"

namespace qo::gui {

namespace {

// What the window acts on (the others stay muted until their pages exist).
constexpr uint32_t kWindowKinds = 2 | 4 | 8 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048 | 4096 | 8192;
constexpr uint32_t kStoreKinds = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 1024 | 4096 | 8192 | 0x4000 |
                                 0x8000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 |
                                 0x800000;

}  // namespace

// ---------------------------------------------------------------------------------------------
// How the window shows the command runner's steps

class TmainQOT32::CommandView : public CommandFrontEnd {
public:
    explicit CommandView(TmainQOT32& window) : w(window) {}

    JQotBuffer& commandStore() override { return *w.m_store; }

    GateState gateState() const override {
        GateState state;
        state.hasStore = w.m_store != nullptr;
        state.markbookNamed = !w.m_store->fileName().empty();
        state.deletePrompt = w.m_deletePrompt;
        JQotBuffer& store = *w.m_store;
        state.methodFlags = store.preferenceInt(kPrefMethods, kPrefFlags);
        state.administratorNumber = store.preferenceInt(kPrefMethods, kPrefIntC);
        state.students = store.students().count();
        state.tasks = store.tasks().count();
        state.classes = store.classes().count();
        state.outcomes = store.outcomes().count();
        state.classViewed = !store.viewsAllStudents();
        state.outcomesPageShown = w.currentPage() == kPageOutcomes;
        state.hasCurrentStudent = store.hasCurrentStudent();
        state.hasCurrentTask = store.hasCurrentTask();
        state.currentTaskLocked =
            state.hasCurrentTask && (store.currentTask().getInt(kTaskFlags) & kTaskLocked) != 0;
        state.hasCurrentOutcome = state.outcomesPageShown && store.currentOutcome() != nullptr;
        state.previewHasPages =
            w.m_print != nullptr && w.m_print->preview().pages().pageCount() > 0;
        state.helpHasPages = w.m_helpPage != nullptr && w.m_helpPage->hasPages();
        return state;
    }

    void commandAsked() override { w.m_activity.restart(); }
    void showRefusal(const std::string& line) override { w.showErrorLine(line); }
    void settleBeforeCommand() override {
        commitEdits(w.m_grids);
        w.settle();
    }
    void commandsStarted() override {
        if (!w.m_errorHeld) {
            w.m_idleTimer.stop();
            w.m_status->clear();
        }
    }
    void commandsEnded() override {
        if (!w.m_errorHeld) {
            w.m_status->clear();
            // The marks page's cell line comes back once the command is over.
            if (w.currentPage() == kPageMarks) w.m_hub.post(kChannelStore, kStoreStatusLine);
        }
        if (!w.m_idleTimer.isActive()) w.m_idleTimer.start();
    }
    void setBusyCursor(bool on) override {
        if (on)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    }
    void unhandledError(const std::string& what) override { w.reportUnhandledError(what); }

private:
    TmainQOT32& w;
};

// ---------------------------------------------------------------------------------------------

TmainQOT32::TmainQOT32(JNotifyView& hub, std::string settingsFolder, std::string dataFolder,
                       std::string programFolder, QWidget* parent)
    : QMainWindow(parent),
      m_hub(hub),
      m_settingsFolder(std::move(settingsFolder)),
      m_programFolder(std::move(programFolder)),
      m_dialogs(this) {
    setObjectName(QStringLiteral("mainQOT32"));
    setWindowIcon(applicationIcon());
    JClipboard::instance().setPort(&m_systemClipboard);
    m_hub.enable(kChannelWindow, kWindowKinds);
    m_hub.enable(kChannelStore, kStoreKinds);

    // The preferences come before the store, whose new markbooks take the user's defaults.
    readPreferences(dataFolder, m_programFolder);
    m_store = std::make_unique<JQotBuffer>(hub, m_preferences.get(), dataFolder);
    installRecalculation(*m_store);
    m_editDelay = m_store->preferenceInt(kPrefAdvanced, kPrefIntA);
    m_systemWaits = std::make_unique<SystemFileWaits>();
    m_waits = m_systemWaits.get();
    setFileWaits(*m_waits);
    m_gateQuestions = std::make_unique<PopupGateQuestions>(m_dialogs);
    m_commandView = std::make_unique<CommandView>(*this);
    m_runner = std::make_unique<CommandRunner>(m_hub, *m_commandView, *m_gateQuestions);

    m_messageBoxPort = std::make_unique<QuestionMessageBoxes>(m_dialogs);
    m_messageBoxes = std::make_unique<JMessageBoxStatus>(*m_messageBoxPort);

    buildPages();
    setUpSpellChecker(m_spellChecker, m_programFolder, QO_BUILD_FILES, dataFolder);
    gridTool().setSpelling(m_spellChecker, m_programFolder);
    buildMenus();

    m_activity.restart();
    m_idleTimer.setInterval(kIdleMilliseconds);
    connect(&m_idleTimer, &QTimer::timeout, this, &TmainQOT32::idleStep);

    // The window is the hub's owner from here on: its handler receives everything, and posted
    // kinds wait for the idle processing.
    m_hub.setHandler([this](JNotifyView& view) { handleNotifications(view); });
    m_hub.setDeferred(true);
    // What is posted is handled as soon as the window is idle, not at the idle timer's next
    // tick: the markbook named on the command line opens at once, and an edit's refresh does
    // not wait a tenth of a second.
    m_hub.setWake([this] {
        if (m_idleQueued) return;
        m_idleQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_idleQueued = false;
            // Only where the timer's step would run: not inside a command's own dialogs.
            if (m_idleTimer.isActive()) idleStep();
        });
    });
    m_hub.post(kChannelWindow, kNotifyPrinterChanged);
    m_hub.post(kChannelStore, kStoreStartupComplete);

    rebuildTabs();
    updateTitle();
    resize(900, 600);
    m_idleTimer.start();
}

TmainQOT32::~TmainQOT32() {
    m_idleTimer.stop();
    // The dialogs' help asks this window for its printer.
    setDialogHelp({}, {});
    // A window still shown hands its focus on as it goes; the grids take that while the store
    // they read is still here.
    hide();
    // The preview's pane and buttons are widgets of this window: it goes while they are here.
    m_print.reset();
    if (&JClipboard::instance().port() == &m_systemClipboard)
        JClipboard::instance().setPort(nullptr);
    m_hub.setHandler({});
    m_hub.setWake({});
    m_hub.deactivate();
    // The marker goes with the markbook file object; the store it reads outlives it.
    m_files.reset();
    m_runner.reset();  // with the busy cursor it still shows
}

JDelphiStatus& TmainQOT32::status() {
    return *m_status;
}

JPreferenceList& TmainQOT32::preferences() {
    return *m_preferences;
}

void TmainQOT32::setFileWaits(FileWaits& waits) {
    m_waits = &waits;
    m_files = std::make_unique<MarkbookFiles>(*m_store, m_dialogs, waits, &m_dialogs);
    // The markbook shows while its backup is copied (on a shared folder that can take a
    // while); the idle step reports a backup that failed.
    m_files->setBackupAlongside(true);
}

void TmainQOT32::setClock(Clock& clock) {
    m_activity.setClock(clock);
    m_errorSince.setClock(clock);
}

void TmainQOT32::readPreferences(const std::string& dataFolder, const std::string& programFolder) {
    if (!m_settingsFolder.empty()) {
        auto file = std::make_unique<JPreferenceFile>(
            formatMessage(kMsgPreferenceFile, {}, {m_settingsFolder}));
        m_firstRun = !JFile(file->path()).exists();
        // A file that cannot be read is reported and then never written over.
        if (!file->read()) JTraceLog::instance().log(file->lastError());
        m_preferenceFile = file.get();
        m_preferences = std::move(file);
    } else {
        m_preferences = std::make_unique<JPreferenceList>();
    }
    m_preferenceView = std::make_unique<JDelphiPreferences>(*m_preferences);
    m_dialogFolders = std::make_unique<PreferenceDialogFolders>(*m_preferenceView);
    if (!dataFolder.empty()) {
        for (const std::string& title :
             {message(kMsgOpenDialogTitle), message(kMsgSaveDialogTitle),
              message(kMsgImportDialogTitle), message(kMsgUpdateDialogTitle),
              message(kMsgExportCsvTitle), message(kMsgExportOutcomeTitle),
              message(kMsgExportReportTitle)})
            m_preferenceView->defaultDialogFolder(title, dataFolder);
        copySampleMarkbook(programFolder, dataFolder);
    }
}

void TmainQOT32::buildPages() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The four pages; a page whose work is not there yet is an empty pane.
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("pages"));
    for (const char* name : {"marksPage", "outcomesPage", "previewPage", "helpPage"}) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QString::fromLatin1(name));
        m_pages->addWidget(page);
    }
    layout->addWidget(m_pages, 1);
    m_grids = addMarksGrids(m_pages->widget(kPageMarks), *m_store, m_dialogs);
    for (MarksGrid* grid : {m_grids.main, m_grids.split}) {
        connect(grid, &MarksGrid::menuRequested, this,
                [this](const QPoint& at, int row, int column) { showGridMenu(at, row, column); });
        // Selecting a cell is activity: the edit delay of the name-editing modes starts again.
        connect(grid, &MarksGrid::cellSelected, this, [this] { m_activity.restart(); });
        connect(grid, &MarksGrid::calculationRequested, this, [this] { editCalculation(); });
        // The cell line goes straight to the status line: it changes with every cell and is
        // not a message for the action log.
        connect(grid, &MarksGrid::statusTextChanged, this,
                [this](const QString& line) { showStatusText(toCp1252(line)); });
    }
    buildOutcomesPage();
    m_print = std::make_unique<PreviewCommands>(*this, m_pages->widget(kPagePreview));
    buildHelpPage(m_pages->widget(kPageHelp));

    m_tabs = new QTabBar(central);
    m_tabs->setObjectName(QStringLiteral("tabStrip"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) selectTab(index);
    });
    setCentralWidget(central);

    m_statusLine = new StatusLine(this);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_status = std::make_unique<JLabelStatus>(*m_statusLine);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setMaximumWidth(200);
    m_progressBar->setAccessibleName(m_progressBar->objectName());
    statusBar()->addWidget(m_statusLine, 1);
    statusBar()->addPermanentWidget(m_progressBar);
    // Shown only while work is in progress: an idle "0%" says nothing.
    m_progressBar->hide();
    statusBar()->setSizeGripEnabled(true);
}

void TmainQOT32::buildMenus() {
    QMenu* file = menuBar()->addMenu(messageText(kMsgMenuFile));
    file->setObjectName(QStringLiteral("fileMenu"));
    buildFileMenu(file);

    QMenu* edit = menuBar()->addMenu(messageText(kMsgMenuEdit));
    edit->setObjectName(QStringLiteral("editMenu"));
    m_undoAction = addItem(edit, "undoAction", [this] { editUndo(); });
    buildEditMenu(edit);

    QMenu* create = menuBar()->addMenu(messageText(kMsgMenuNew));
    create->setObjectName(QStringLiteral("newMenu"));
    buildNewMenu(create);

    m_viewMenu = menuBar()->addMenu(messageText(kMsgMenuView));
    m_viewMenu->setObjectName(QStringLiteral("viewMenu"));
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);
    buildSplitItem(m_viewMenu);

    QMenu* action = menuBar()->addMenu(messageText(kMsgMenuAction));
    action->setObjectName(QStringLiteral("actionMenu"));
    buildActionMenu(action);
    QMenu* print = menuBar()->addMenu(messageText(kMsgMenuPrint));
    print->setObjectName(QStringLiteral("printMenu"));
    m_print->buildMenus(print, m_viewMenu);
    QMenu* tools = menuBar()->addMenu(messageText(kMsgMenuTools));
    tools->setObjectName(QStringLiteral("toolsMenu"));
    buildToolsMenu(tools);
    QMenu* options = menuBar()->addMenu(messageText(kMsgMenuOptions));
    options->setObjectName(QStringLiteral("optionsMenu"));
    buildOptionsMenu(options);

    QMenu* help = menuBar()->addMenu(messageText(kMsgMenuHelp));
    help->setObjectName(QStringLiteral("helpMenu"));
    addCommand(help, "aboutAction", [this] { showAbout(); });

    m_toolBar = addToolBar(QStringLiteral("Main"));
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    buildOutcomeCommands(edit, create, action, tools, help);
    buildPrintAssistantCommand(help);
    buildCalculationHelpers(edit, help);
    buildHelpMenu(help);
    buildToolBar();
    updateUndoAction();
}

void TmainQOT32::editUndo() {
    runCommand("undoAction", [this] {
        m_grids.main->tool().undo();
        m_hub.post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs);
    });
    updateUndoAction();
}

// Undo is offered only when there is something to take back, its hint saying what.
void TmainQOT32::updateUndoAction() {
    if (m_undoAction == nullptr) return;
    const JUndoList& undo = m_store->undoList();
    m_undoAction->setEnabled(undo.canUndo());
    const QString caption = fromCp1252(undo.undoCaption());
    m_undoAction->setToolTip(caption.isEmpty() ? messageText(kMsgMenuUndo).remove(QLatin1Char('&'))
                                               : caption);
}

// ---------------------------------------------------------------------------------------------
// Tabs and title

void TmainQOT32::rebuildTabs() {
    const int oldIndex = m_tabs->currentIndex();
    const TabTarget old = oldIndex >= 0 && oldIndex < static_cast<int>(m_tabTargets.size())
                              ? m_tabTargets[static_cast<std::size_t>(oldIndex)]
                              : TabTarget{};

    const bool teacherOnTabs =
        (m_store->preferenceInt(kPrefAppearance, kPrefFlags) & kAppearShowTeacherOnTabs) != 0;
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 0) m_tabs->removeTab(0);
    m_tabTargets.clear();

    m_tabs->addTab(messageText(kMsgTabAllStudents));
    m_tabTargets.push_back({kPageMarks, -1});
    const JItemList& classes = m_store->classes();
    for (int i = 0; i < classes.count(); ++i) {
        const JItem* klass = classes.at(i);
        const std::string label =
            teacherOnTabs ? formatMessage(kMsgTabClassTeacher, {},
                                          {klass->name(), klass->getValue(kClassTeacherFamily)})
                          : formatMessage(kMsgTabClass, {}, {klass->name()});
        m_tabs->addTab(fromCp1252(label));
        m_tabTargets.push_back({kPageMarks, klass->key()});
    }
    m_tabs->addTab(messageText(kMsgTabOutcomes));
    m_tabTargets.push_back({kPageOutcomes, -1});
    m_tabs->addTab(messageText(kMsgTabPreview));
    m_tabTargets.push_back({kPagePreview, -1});
    m_tabs->addTab(messageText(kMsgTabHelp));
    m_tabTargets.push_back({kPageHelp, -1});

    // The current tab is kept when it still exists; a class that went leaves All Students.
    // On the marks page the tab follows the store's class, which a new class or a found
    // student may have changed.
    int index =
        old.page == kPageMarks && oldIndex >= 0
            ? tabFor(kPageMarks, m_store->viewsAllStudents() ? -1 : m_store->currentClass().key())
            : tabFor(old.page, old.classKey);
    if (index < 0) index = 0;
    m_tabs->setCurrentIndex(index);
    rebuildViewMenu();
}

int TmainQOT32::tabFor(int page, int32_t classKey) const {
    for (std::size_t i = 0; i < m_tabTargets.size(); ++i)
        if (m_tabTargets[i].page == page && m_tabTargets[i].classKey == classKey)
            return static_cast<int>(i);
    return -1;
}

void TmainQOT32::rebuildViewMenu() {
    for (QAction* action : m_viewActions) {
        m_viewGroup->removeAction(action);
        m_viewMenu->removeAction(action);
        delete action;
    }
    m_viewActions.clear();
    for (int i = 0; i < m_tabs->count(); ++i) {
        const TabTarget& target = m_tabTargets[static_cast<std::size_t>(i)];
        if (target.page == kPageHelp) continue;  // the Help tab has its own menu
        QString caption;
        if (target.page == kPageOutcomes) {
            caption = messageText(kMsgMenuOutcomes);
        } else if (target.page == kPagePreview) {
            caption = messageText(kMsgMenuPreview);
        } else if (target.classKey < 0) {
            caption = messageText(kMsgMenuAllStudents);
        } else {
            caption = m_tabs->tabText(i).trimmed();
            caption.replace(QChar('&'), QStringLiteral("&&"));
        }
        auto* action = new QAction(caption, m_viewMenu);
        m_viewMenu->insertAction(m_viewSeparator, action);
        action->setCheckable(true);
        action->setChecked(i == m_tabs->currentIndex());
        if (target.page == kPageMarks && target.classKey < 0)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        m_viewGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { selectTab(i); });
        m_viewActions.push_back(action);
    }
}

QStringList TmainQOT32::tabTexts() const {
    QStringList texts;
    for (int i = 0; i < m_tabs->count(); ++i) texts << m_tabs->tabText(i);
    return texts;
}

void TmainQOT32::selectTab(int index) {
    if (index < 0 || index >= static_cast<int>(m_tabTargets.size())) return;
    const TabTarget target = m_tabTargets[static_cast<std::size_t>(index)];
    commitEdits(m_grids);
    m_tabs->setCurrentIndex(index);
    if (target.page == kPagePreview) m_print->pane();  // made on first show
    m_pages->setCurrentIndex(target.page);
    if (target.page == kPageMarks) {
        JItem* klass = target.classKey < 0 ? nullptr : m_store->classes().findKey(target.classKey);
        m_store->setCurrentClass(klass);
        m_hub.post(kChannelStore, kStoreRefreshView);
    }
    if (target.page == kPagePreview) runGuarded([this] { m_print->pageSelected(); });
    // The Help page is never an empty pane: without a topic shown it opens at the contents.
    if (target.page == kPageHelp && m_helpPage != nullptr && m_helpPage->hasTopics() &&
        !m_helpPage->hasPages())
        m_helpPage->contents();
    // The matching View item is checked.
    for (QAction* action : m_viewActions) action->setChecked(false);
    int item = 0;
    for (int i = 0; i < static_cast<int>(m_tabTargets.size()); ++i) {
        if (m_tabTargets[static_cast<std::size_t>(i)].page == kPageHelp) continue;
        if (i == index && item < static_cast<int>(m_viewActions.size()))
            m_viewActions[static_cast<std::size_t>(item)]->setChecked(true);
        ++item;
    }
}

void TmainQOT32::showPreviewPage() {
    selectTab(tabFor(kPagePreview, -1));
}

int TmainQOT32::currentPage() const {
    return m_pages->currentIndex();
}

QString TmainQOT32::titleText() const {
    const std::string& path = m_store->fileName();
    if (path.empty()) return messageText(kMsgTitleUntitled);
    // The path is the file system's, not markbook text: only the template crosses the table.
    const std::string templ = message(kMsgWindowTitle);
    const auto mark = templ.find('$');
    if (mark == std::string::npos) return fromCp1252(templ);
    return fromCp1252(templ.substr(0, mark)) + fromPath(path) + fromCp1252(templ.substr(mark + 1));
}

void TmainQOT32::updateTitle() {
    setWindowTitle(titleText());
}

// ---------------------------------------------------------------------------------------------
// Notifications

namespace {

// The kinds this window and its marks grid act on; every other kind is dropped.
constexpr uint32_t kWindowKindsHandled =
    kNotifyErrorLine | kNotifyStatusLine | kNotifyMessageBox | kNotifyProgressStart |
    kNotifyProgressMaximum | kNotifyProgressStep | kNotifyProgressPosition | kNotifyRepaintNow |
    kNotifyUndoChanged | kNotifyPrinterChanged | kNotifyOrientationChanged | kNotifyShellRefresh;
constexpr uint32_t kStoreKindsHandled =
    kStoreRefreshView | kStoreLayoutChange | kStoreRedrawMarks | kStoreCurrentRow |
    kStoreCurrentColumn | kStoreStatusLine | kStoreRebuildTabs | kStoreMarkbookWritten |
    kStoreStartupComplete | kStoreOpenRequest | kStorePreviewRebuild;

}  // namespace

void TmainQOT32::handleNotifications(JNotifyView& hub) {
    // The marks grid takes its kinds first, so the status line it sends is shown this round.
    // The outcomes grid shows the current student of the same refresh.
    const bool studentsRedrawn = hub.isPending(kChannelStore, kStoreRefreshView) ||
                                 hub.isPending(kChannelStore, kStoreRedrawMarks);
    m_grids.main->handleNotifications(hub);
    if (m_outcomesGrid != nullptr) {
        if (studentsRedrawn) hub.post(kChannelStore, kStoreRedrawOutcomes);
        m_outcomesGrid->handleNotifications(hub);
    }
    // Split screen is offered only while there are more than two tasks.
    updateSplitItem();
    if (hub.testAndClear(kChannelWindow, kNotifyErrorLine)) showErrorLine(hub.messageText());
    // What the system tells the teacher is kept in the action log, as the error lines are.
    if (hub.testAndClear(kChannelWindow, kNotifyStatusLine)) {
        m_store->undoList().actionLog().add(hub.messageText());
        showStatusText(hub.messageText());
    }
    if (hub.testAndClear(kChannelWindow, kNotifyMessageBox)) {
        m_store->undoList().actionLog().add(hub.messageText());
        m_messageBoxes->setImportant();
        m_messageBoxes->show(hub.messageText());
    }
    if (hub.testAndClear(kChannelWindow, kNotifyProgressStart)) {
        m_progress.start(hub.popInt());
        showProgress();
    }
    if (hub.testAndClear(kChannelWindow, kNotifyProgressMaximum))
        m_progress.raiseMaximum(hub.popInt());
    if (hub.testAndClear(kChannelWindow, kNotifyProgressStep)) {
        m_progress.step();
        showProgress();
    }
    if (hub.testAndClear(kChannelWindow, kNotifyProgressPosition)) {
        m_progress.position(hub.popInt());
        showProgress();
    }
    if (hub.testAndClear(kChannelWindow, kNotifyRepaintNow)) repaintNow();
    if (hub.testAndClear(kChannelWindow, kNotifyUndoChanged)) updateUndoAction();
    if (hub.testAndClear(kChannelStore, kStoreRebuildTabs)) rebuildTabs();
    // An opened markbook or an undo brings its own order of students.
    if (studentsRedrawn) updateSortChecks();
    if (hub.testAndClear(kChannelStore, kStoreMarkbookWritten)) updateTitle();
    if (hub.testAndClear(kChannelStore, kStoreStartupComplete))
        runGuarded([this] { startupComplete(); });
    if (hub.testAndClear(kChannelStore, kStoreOpenRequest)) {
        const std::string path = hub.messageText();
        runGuarded([this, &path] { openRequested(path); });
    }
    if (!m_grids.main->editInProgress() && hub.testAndClear(kChannelStore, kStoreRefreshView)) {
        // Recalculates, rebuilds and sorts the view; the grids redraw from it.
        m_store->refreshView();
        hub.post(kChannelStore, kStoreRedrawMarks | kStoreStatusLine);
    }
    runGuarded([this, &hub] { m_print->handleNotifications(hub); });
    // Kinds whose pages are not built yet are taken and dropped, so they do not stay pending
    // and call the handler at every idle step. Kinds handled here that were posted during this
    // round (an open posts the redraws the grid has already taken once) wait for the next one.
    for (int channel = 0; channel <= hub.highestChannel(); ++channel) {
        const uint32_t handled = channel == kChannelWindow  ? kWindowKindsHandled
                                 : channel == kChannelStore ? kStoreKindsHandled
                                                            : 0u;
        const uint32_t left = (hub.pendingBits(channel) | hub.urgentBits(channel)) & ~handled;
        for (uint32_t bit = 1; bit != 0; bit <<= 1)
            if ((left & bit) != 0) hub.testAndClear(channel, bit);
    }
}

void TmainQOT32::showStatusText(const std::string& line) {
    // A held error line stays until the idle processing releases it.
    if (m_errorHeld) return;
    // Nothing to say (no current student): the panel's own colour, not an empty green strip.
    if (line.empty()) {
        m_status->clear();
        return;
    }
    m_status->setInformation();
    m_status->show(line);
}

void TmainQOT32::showErrorLine(const std::string& line) {
    m_status->setImportant();
    m_status->show(line);
    m_store->undoList().actionLog().add(line);
    m_errorHeld = true;
    m_errorSince.restart();
}

void TmainQOT32::releaseErrorLine() {
    m_errorHeld = false;
    m_status->clear();
    m_hub.post(kChannelStore, kStoreRedrawMarks);
}

void TmainQOT32::showProgress() {
    m_progressBar->setValue(m_progress.percentage());
    m_progressBar->show();
}

void TmainQOT32::repaintNow() {
    if (m_repainting) return;
    m_repainting = true;
    repaint();
    QCoreApplication::processEvents();
    m_repainting = false;
}

void TmainQOT32::idleStep() {
    // A name-editing mode left alone for the edit delay ends by itself.
    if (m_nameEditing.expire(m_activity.elapsed(), m_editDelay)) settle();
    if (m_errorHeld && m_errorSince.elapsed() >=
                           (m_batchExit ? kBatchErrorHoldMilliseconds : kErrorHoldMilliseconds)) {
        releaseErrorLine();
        if (m_batchExit) close();
    }
    m_files->reportFinishedBackup();
    m_hub.deliverPending();
    // Work that showed progress is over once the window is idle again; a bar left at the
    // last percentage would say that something is still going on.
    if (!m_runner->running() && !m_hub.isBusy() && !m_progressBar->isHidden()) {
        m_progress.start(0);
        m_progressBar->setValue(0);
        m_progressBar->hide();
    }
}

// ---------------------------------------------------------------------------------------------
// Errors that escape a command

void TmainQOT32::runGuarded(const std::function<void()>& work) {
    m_runner->guard(work);
}

std::string TmainQOT32::crashLogPath() const {
    if (m_settingsFolder.empty()) return {};
    return formatMessage(kMsgCrashLog, {}, {m_settingsFolder});
}

void TmainQOT32::reportUnhandledError(const std::string& what) {
    JTraceLog& trace = JTraceLog::instance();
    // There is no code address to give on this platform; the line keeps its form.
    trace.log(message(kMsgUnhandledException) + " " + what + message(kMsgAddress) + "0");
    if (const std::string path = crashLogPath(); !path.empty()) trace.writeLog(path);
    m_store->undoList().actionLog().add(what);
    showErrorLine(message(kMsgInternalError));
}

// ---------------------------------------------------------------------------------------------
// Start-up, opening and shutting down

void TmainQOT32::startupComplete() {
    // A markbook named on the command line is opened through the open request, as any other.
    if (m_commandLine.status == kStartReady && !m_commandLine.isBatch() &&
        !m_commandLine.markbook.empty())
        m_hub.postText(kChannelStore, kStoreOpenRequest, m_commandLine.markbook);
    m_hub.post(kChannelStore, kStoreRefreshView);
    showStartupTip();
    if (m_startupAction) {
        const auto action = m_startupAction;
        action();
    }
}

void TmainQOT32::openRequested(const std::string& path) {
    if (path.empty()) return;
    openMarkbookFile(path);
}

bool TmainQOT32::openMarkbookFile(const std::string& path, bool force) {
    bool opened = force ? m_files->forceOpenMarkbook(path) : m_files->openMarkbook(path);
    m_runner->resetAdministratorCheck();
    // A protected markbook stays open only for its password; batch runs ask nothing.
    if (opened && !m_commandLine.isBatch())
        opened = askMarkbookPassword(*m_files, *m_store, m_dialogs);
    if (opened) {
        m_editDelay = m_store->preferenceInt(kPrefAdvanced, kPrefIntA);
        m_preferenceView->addRecentFile(m_store->fileName());
        rebuildRecentMenu();
    }
    rebuildTabs();
    updateTitle();
    m_hub.post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks | kStoreStatusLine);
    return opened;
}

void TmainQOT32::afterReset() {
    m_runner->resetAdministratorCheck();
    m_nameEditing.switchAllOff();
    m_nameEditing.clearSwitched();
    settle();
    rebuildTabs();
    selectTab(0);
    updateTitle();
}

void TmainQOT32::closeEvent(QCloseEvent* event) {
    bool closed = false;
    // A mark still in the editor belongs to the markbook that is about to be saved.
    runGuarded([this, &closed] {
        commitEdits(m_grids);
        closed = m_files->closeMarkbook();
    });
    if (!closed) {
        // The markbook could not be saved: the window stays, and the markbook with it.
        event->ignore();
        return;
    }
    afterReset();
    m_idleTimer.stop();
    savePreferences();
    event->accept();
}

void TmainQOT32::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_placementRestored) {
        m_placementRestored = true;
        restorePlacement();
        // Settings that cannot be kept are said once, at the start, not lost in silence.
        if (!m_settingsFolder.empty() && ::access(m_settingsFolder.c_str(), W_OK) != 0)
            reportSettingsFolder();
    }
}

void TmainQOT32::reportSettingsFolder() {
    if (m_settingsReported) return;
    m_settingsReported = true;
    const std::string text = formatMessage(kMsgSettingsNotWritable, {}, {m_settingsFolder});
    JTraceLog::instance().log(text);
    showErrorLine(text);
}

void TmainQOT32::restorePlacement() {
    WindowPlacement placement;
    m_preferenceView->restoreWindow(placement);
    rebuildRecentMenu();
    if (placement.maximised) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setGeometry(
            onScreen(QRect(placement.left, placement.top, placement.width, placement.height)));
    }
}

QRect TmainQOT32::onScreen(QRect wanted) {
    // A placement saved on a screen that is gone (or nonsense in the file) is brought onto the
    // primary screen: a window with no part a teacher can reach is as good as lost.
    constexpr int kReachable = 40;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(wanted);
        if (shared.width() >= kReachable && shared.height() >= kReachable) return wanted;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return wanted;
    const QRect area = primary->availableGeometry();
    wanted.setSize(wanted.size().expandedTo(QSize(320, 240)).boundedTo(area.size()));
    wanted.moveTopLeft(area.topLeft());
    return wanted;
}

void TmainQOT32::savePreferences() {
    m_print->storePrinterSettings();
    WindowPlacement placement;
    placement.maximised = isMaximized();
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.left = normal.x();
    placement.top = normal.y();
    placement.width = normal.width();
    placement.height = normal.height();
    m_preferenceView->saveWindow(placement);
    if (m_preferenceFile != nullptr && !m_preferenceFileDeleted && !m_preferenceFile->write()) {
        JTraceLog::instance().log(m_preferenceFile->lastError());
        // Unless the start said so already, the teacher learns that the settings are lost.
        if (!m_settingsReported) {
            m_settingsReported = true;
            m_messageBoxes->setImportant();
            m_messageBoxes->show(formatMessage(kMsgSettingsNotWritable, {}, {m_settingsFolder}));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The command gate

bool TmainQOT32::beginCommand(int number, uint32_t flags) {
    return m_runner->begin(number, flags);
}

void TmainQOT32::endCommand() {
    m_runner->end();
}

void TmainQOT32::runCommand(int number, uint32_t flags, const std::function<void()>& work) {
    m_runner->run(number, flags, work);
}

void TmainQOT32::showAbout() {
    AboutBox box(this);
    box.exec();
}

}  // namespace qo::gui
