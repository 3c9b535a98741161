#include "gui/main_window.h"

#include <exception>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "foundation/trace_log.h"
#include "gui/cp1252.h"
#include "gui/status_line.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"

namespace qo::gui {

namespace {

constexpr int kMsgTabAllStudents = 18719;  // " All Students "
constexpr int kMsgTabClass = 18720;        // " $ "
constexpr int kMsgTabClassTeacher = 18721;  // " $ $ "
constexpr int kMsgTabOutcomes = 18722;
constexpr int kMsgTabPreview = 18723;
constexpr int kMsgTabHelp = 18724;
constexpr int kMsgTitle = 18727;          // "QO-Tally - $"
constexpr int kMsgTitleUntitled = 18728;  // "QO-Tally - Untitled"
constexpr int kMsgCrashLog = 18718;       // "$/QOTALLY2.LOG"
constexpr int kMsgUnhandledException = 18059;
constexpr int kMsgAddress = 18060;
constexpr int kMsgInternalError = 16555;
constexpr int kMsgReleaseText = 18887;  // "QO-Tally 2.0 for Linux"
constexpr int kMsgMenuFile = 18894;
constexpr int kMsgMenuExit = 18895;
constexpr int kMsgMenuView = 18896;
constexpr int kMsgMenuAllStudents = 18897;
constexpr int kMsgMenuOutcomes = 18208;
constexpr int kMsgMenuPreview = 18898;
constexpr int kMsgMenuHelp = 18220;
constexpr int kMsgMenuAbout = 18899;

// What the window acts on (the others stay muted until their pages exist).
constexpr uint32_t kWindowKinds = 2 | 4 | 8 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048 | 4096 |
                                  8192;
constexpr uint32_t kStoreKinds = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 1024 | 4096 | 8192 | 0x4000 |
                                 0x8000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 |
                                 0x800000;

QString text(int number) {
    return fromCp1252(message(number));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TmainQOT32::TmainQOT32(JNotifyView& hub, std::string settingsFolder, std::string dataFolder,
                       QWidget* parent)
    : QMainWindow(parent),
      m_hub(hub),
      m_settingsFolder(std::move(settingsFolder)),
      m_store(std::make_unique<JQotBuffer>(hub, nullptr, std::move(dataFolder))),
      m_dialogs(this) {
    setObjectName(QStringLiteral("mainQOT32"));
    m_hub.enable(kChannelWindow, kWindowKinds);
    m_hub.enable(kChannelStore, kStoreKinds);

    m_messageBoxPort = std::make_unique<QuestionMessageBoxes>(m_dialogs);
    m_messageBoxes = std::make_unique<JMessageBoxStatus>(*m_messageBoxPort);

    buildPages();
    buildMenus();

    m_idleTimer.setInterval(kIdleMilliseconds);
    connect(&m_idleTimer, &QTimer::timeout, this, &TmainQOT32::idleStep);

    // The window is the hub's owner from here on: its handler receives everything, and posted
    // kinds wait for the idle processing.
    m_hub.setHandler([this](JNotifyView& view) { handleNotifications(view); });
    m_hub.setDeferred(true);
    m_hub.post(kChannelWindow, kNotifyPrinterChanged);
    m_hub.post(kChannelStore, kStoreStartupComplete);

    rebuildTabs();
    updateTitle();
    resize(900, 600);
    m_idleTimer.start();
}

TmainQOT32::~TmainQOT32() {
    m_idleTimer.stop();
    m_hub.setHandler({});
    m_hub.deactivate();
}

JDelphiStatus& TmainQOT32::status() {
    return *m_status;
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
    statusBar()->addWidget(m_statusLine, 1);
    statusBar()->addPermanentWidget(m_progressBar);
    statusBar()->setSizeGripEnabled(true);
}

void TmainQOT32::buildMenus() {
    QMenu* file = menuBar()->addMenu(text(kMsgMenuFile));
    file->setObjectName(QStringLiteral("fileMenu"));
    QAction* exit = file->addAction(text(kMsgMenuExit));
    exit->setObjectName(QStringLiteral("exitAction"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    m_viewMenu = menuBar()->addMenu(text(kMsgMenuView));
    m_viewMenu->setObjectName(QStringLiteral("viewMenu"));
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);

    QMenu* help = menuBar()->addMenu(text(kMsgMenuHelp));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* about = help->addAction(text(kMsgMenuAbout));
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, [this] { runGuarded([this] { showAbout(); }); });

    m_toolBar = addToolBar(QStringLiteral("Main"));
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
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

    m_tabs->addTab(text(kMsgTabAllStudents));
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
    m_tabs->addTab(text(kMsgTabOutcomes));
    m_tabTargets.push_back({kPageOutcomes, -1});
    m_tabs->addTab(text(kMsgTabPreview));
    m_tabTargets.push_back({kPagePreview, -1});
    m_tabs->addTab(text(kMsgTabHelp));
    m_tabTargets.push_back({kPageHelp, -1});

    // The current tab is kept when it still exists; a class that went leaves All Students.
    int index = tabFor(old.page, old.classKey);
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
            caption = text(kMsgMenuOutcomes);
        } else if (target.page == kPagePreview) {
            caption = text(kMsgMenuPreview);
        } else if (target.classKey < 0) {
            caption = text(kMsgMenuAllStudents);
        } else {
            caption = m_tabs->tabText(i).trimmed();
            caption.replace(QChar('&'), QStringLiteral("&&"));
        }
        QAction* action = m_viewMenu->addAction(caption);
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
    m_tabs->setCurrentIndex(index);
    m_pages->setCurrentIndex(target.page);
    if (target.page == kPageMarks) {
        JItem* klass = target.classKey < 0 ? nullptr : m_store->classes().findKey(target.classKey);
        m_store->setCurrentClass(klass);
        m_hub.post(kChannelStore, kStoreRefreshView);
    }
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

int TmainQOT32::currentPage() const {
    return m_pages->currentIndex();
}

QString TmainQOT32::titleText() const {
    const std::string& path = m_store->fileName();
    if (path.empty()) return text(kMsgTitleUntitled);
    // The path is the file system's, not markbook text: only the template crosses the table.
    const std::string templ = message(kMsgTitle);
    const auto mark = templ.find('$');
    if (mark == std::string::npos) return fromCp1252(templ);
    return fromCp1252(templ.substr(0, mark)) + fromPath(path) + fromCp1252(templ.substr(mark + 1));
}

void TmainQOT32::updateTitle() {
    setWindowTitle(titleText());
}

// ---------------------------------------------------------------------------------------------
// Notifications

void TmainQOT32::handleNotifications(JNotifyView& hub) {
    if (hub.testAndClear(kChannelWindow, kNotifyErrorLine)) showErrorLine(hub.messageText());
    if (hub.testAndClear(kChannelWindow, kNotifyStatusLine)) showStatusText(hub.messageText());
    if (hub.testAndClear(kChannelWindow, kNotifyMessageBox)) {
        m_messageBoxes->setImportant();
        m_messageBoxes->show(hub.messageText());
    }
    if (hub.testAndClear(kChannelWindow, kNotifyProgressStart)) {
        m_progress.start(hub.popInt());
        showProgress();
    }
    if (hub.testAndClear(kChannelWindow, kNotifyProgressMaximum)) m_progress.raiseMaximum(hub.popInt());
    if (hub.testAndClear(kChannelWindow, kNotifyProgressStep)) {
        m_progress.step();
        showProgress();
    }
    if (hub.testAndClear(kChannelWindow, kNotifyProgressPosition)) {
        m_progress.position(hub.popInt());
        showProgress();
    }
    if (hub.testAndClear(kChannelWindow, kNotifyRepaintNow)) repaintNow();
    if (hub.testAndClear(kChannelStore, kStoreRebuildTabs)) rebuildTabs();
    if (hub.testAndClear(kChannelStore, kStoreMarkbookWritten)) updateTitle();
    if (hub.testAndClear(kChannelStore, kStoreStartupComplete) && m_startupAction) {
        const auto action = m_startupAction;
        runGuarded(action);
    }
    // Kinds whose pages are not built yet are taken and dropped, so they do not stay pending
    // and call the handler at every idle step.
    for (int channel = 0; channel <= hub.highestChannel(); ++channel) {
        const uint32_t left = hub.pendingBits(channel) | hub.urgentBits(channel);
        for (uint32_t bit = 1; bit != 0; bit <<= 1)
            if ((left & bit) != 0) hub.testAndClear(channel, bit);
    }
}

void TmainQOT32::showStatusText(const std::string& line) {
    // A held error line stays until the idle processing releases it.
    if (m_errorHeld) return;
    m_status->setInformation();
    m_status->show(line);
}

void TmainQOT32::showErrorLine(const std::string& line) {
    m_status->setImportant();
    m_status->show(line);
    m_store->undoList().actionLog().add(line);
    m_errorHeld = true;
    m_errorSince.start();
}

void TmainQOT32::releaseErrorLine() {
    m_errorHeld = false;
    m_status->clear();
    m_hub.post(kChannelStore, kStoreRedrawMarks);
}

void TmainQOT32::showProgress() {
    m_progressBar->setValue(m_progress.percentage());
}

void TmainQOT32::repaintNow() {
    if (m_repainting) return;
    m_repainting = true;
    repaint();
    QCoreApplication::processEvents();
    m_repainting = false;
}

void TmainQOT32::idleStep() {
    if (m_errorHeld &&
        m_errorSince.elapsed() >= (m_batchExit ? kBatchErrorHoldMilliseconds : kErrorHoldMilliseconds)) {
        releaseErrorLine();
        if (m_batchExit) close();
    }
    m_hub.deliverPending();
}

// ---------------------------------------------------------------------------------------------
// Errors that escape a command

void TmainQOT32::runGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        reportUnhandledError(e.what());
    } catch (...) {
        reportUnhandledError("unknown exception");
    }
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

void TmainQOT32::showAbout() {
    QMessageBox::about(this, text(17001), text(kMsgReleaseText));
}

}  // namespace qo::gui
