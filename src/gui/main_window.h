#pragma once

// The main window: the menu bar, the toolbar, the four pages over the tab strip, the coloured
// status line and the progress bar. It owns the markbook store, is the notification hub's
// owner (its handler turns the hub's kinds into window updates) and runs the idle processing
// from a timer: held error lines are released and pending notifications delivered there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include "foundation/clock.h"
#include "foundation/status.h"
#include "gui/marks_grid.h"
#include "gui/qt_dialog_port.h"
#include "popups/popups.h"
#include "shell/command_gate.h"
#include "shell/command_line.h"
#include "shell/command_runner.h"
#include "shell/command_table.h"
#include "shell/edit_settlement.h"
#include "shell/progress_meter.h"
#include "spelling/spell_checker.h"

class QAction;
class QKeySequence;
class QCloseEvent;
class QShowEvent;
class QActionGroup;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace qo {
class FileWaits;
class JDelphiPreferences;
class JNotifyView;
class JPreferenceFile;
class JPreferenceList;
class JPrinterList;
class PrinterService;
class JItem;
class JQotBuffer;
class JQotPreview;
class MarkbookFiles;
class PreferenceDialogFolders;
}  // namespace qo

namespace qo::gui {

class HelpPage;
class OutcomesGrid;
class PreviewCommands;
class QtFileLockPort;
class StatusLine;

class TmainQOT32 : public QMainWindow {
    Q_OBJECT
public:
    enum Page { kPageMarks = 0, kPageOutcomes = 1, kPagePreview = 2, kPageHelp = 3 };
    // Tools > Sort students and the toolbar's sort buttons, in menu order.
    static constexpr int kSortCount = 6;
    static constexpr int kSortReverse = 3;

    // How long an error line stays before the idle processing releases it.
    static constexpr int kErrorHoldMilliseconds = 5000;
    static constexpr int kBatchErrorHoldMilliseconds = 1000;
    static constexpr int kIdleMilliseconds = 100;

    // The hub is not owned and must outlive the window. The settings folder holds the
    // preference file and receives the crash log (without one the preferences live in memory
    // only and no log is written); the data folder is the store's and the file dialogs'
    // default folder; the program folder holds the sample markbook copied into the data folder.
    explicit TmainQOT32(JNotifyView& hub, std::string settingsFolder = {},
                        std::string dataFolder = {}, std::string programFolder = {},
                        QWidget* parent = nullptr);
    ~TmainQOT32() override;

    JQotBuffer& store() { return *m_store; }
    MarkbookFiles& files() { return *m_files; }
    JDelphiPreferences& preferenceView() { return *m_preferenceView; }
    JPreferenceList& preferences();
    // Whether the preference file was missing at start-up.
    bool firstRun() const { return m_firstRun; }
    // The markbook to open and the start-up options, read when start-up completes.
    void setCommandLine(CommandLine line) { m_commandLine = std::move(line); }
    // Replaces the waits of opening and saving (tests wait for nothing).
    void setFileWaits(FileWaits& waits);
    // Replaces the clock the idle processing times the edit delay and the error line by
    // (tests move it on themselves).
    void setClock(Clock& clock);

    // The command gate: true when the command may run, after which endCommand must follow.
    // A refusal shows its error line. number is the catalogue number of the logged name.
    bool beginCommand(int number, uint32_t flags);
    void endCommand();
    // A menu command: the gate, then the work guarded against escaping exceptions.
    void runCommand(int number, uint32_t flags, const std::function<void()>& work);
    // The command of the table's row id, run without a menu item of its own.
    void runCommand(std::string_view id, const std::function<void()>& work);
    // The menu item of the command table's row id: named, captioned, keyed and drawn as the
    // row says, it runs its work through the runner under the row's logged name and conditions.
    QAction* addCommand(QMenu* menu, std::string_view id, std::function<void()> work);
    // The same with a caption the window makes (a recent file, a number of places).
    QAction* addCommand(QMenu* menu, std::string_view id, const QString& caption,
                        std::function<void()> work);
    // The menu item of the row id for an item that chooses its command when it is chosen (the
    // Edit > Delete of the current cell); choose runs the chosen command.
    QAction* addItem(QMenu* menu, std::string_view id, std::function<void()> choose);
    QAction* addItem(QMenu* menu, std::string_view id, const QString& caption,
                     std::function<void()> choose);
    bool commandRunning() const { return m_runner->running(); }
    NameEditing& nameEditing() { return m_nameEditing; }

    // The marks page's grid and the split view's grid beside it.
    MarksGrid* marksGrid() const { return m_grids.main; }
    MarksGrid* splitGrid() const { return m_grids.split; }
    // The Outcomes page's grid.
    OutcomesGrid* outcomesGrid() const { return m_outcomesGrid; }
    // The Help page. The help file is read once, after the window is made and before start-up
    // completes; without one the help commands say that it is missing.
    HelpPage* helpPage() const;
    void loadHelp(const std::string& path);
    // The Help menu's commands (run through the gate by their menu items).
    void helpContents();
    void helpIndex();
    void helpBrowseAll();
    // Help|Find text through the gate: also Enter in the help page's find box.
    void helpFindText();
    // The help pages' own commands: paging, zoom, font size and printing, each through the
    // gate under its "Help|..." name and only while the help has pages. The View menu's page
    // items and the Show keys use them while the Help page is shown.
    enum class HelpPageCommand {
        FirstPage,
        PreviousPage,
        NextPage,
        LastPage,
        FullSize,
        WholePage,
        FitWidth,
        Smaller,
        Larger,
        PrintAll,
        PrintPage
    };
    void runHelpPageCommand(HelpPageCommand command);
    // On the Help page, the help pages' command that a View or Print item stands for (its row
    // names the item); false, running nothing, elsewhere or for an item that stands for none.
    bool runHelpCounterpart(std::string_view itemId);
    // Edit > Copy on the Help page.
    void helpCopy();
    // Replaces the system's printers for the help pages (not owned): tests print on their own.
    void setPrinterService(PrinterService* service);
    // The printer or its page set-up changed: the help pages are laid out again.
    void helpPageSetupChanged();
    // The Print Preview page with the Print menu's commands and the printers.
    PreviewCommands& printing() { return *m_print; }
    // Selects the Print Preview tab (a report made switches to it).
    void showPreviewPage();
    // View > Split screen (refused with two tasks or fewer).
    void setSplitView(bool on);
    bool splitViewOn() const;
    // Tools > Find student, or with again Find again with the last text (asking when none).
    void findStudent(bool again);
    // Edit > Delete: the student, task or class of the marks grid's current cell.
    void editDelete();
    // Edit > Calculation on the marks page (also the grid's "New calculation..." and a click on
    // a task's calculation picture): the current task's calculation dialog.
    void editCalculation();
    // The marks grid's pop-up menu for a right click on the cell.
    void showGridMenu(const QPoint& globalPosition, int row, int column);
    // Tests look at the pop-up menu instead of running it.
    void setGridMenuHook(std::function<void(QMenu&)> hook) { m_gridMenuHook = std::move(hook); }

    // The start-up open (and File|Open, a recent file): closes nothing, opens the path, then
    // remembers it among the recent files and shows it. Answers whether it opened. Forced, a
    // lock marker left behind is overridden once the user confirms it.
    bool openMarkbookFile(const std::string& path, bool force = false);
    // File menu commands.
    void fileNew();
    // File|Open, or with force File > Advanced > Force open.
    void fileOpen(bool force = false);
    void fileOpenRecent(int index);
    void fileSave();
    void fileSaveAs();
    void fileClose();
    void fileCloseWithoutSaving();
    // The File > Recent files items in order, as shown.
    QStringList recentFileCaptions() const;
    JNotifyView& hub() { return m_hub; }
    QtDialogPort& dialogs() { return m_dialogs; }
    JSpellChecker& spellChecker() { return m_spellChecker; }
    JDelphiStatus& status();

    QTabBar* tabStrip() const { return m_tabs; }
    QStackedWidget* pages() const { return m_pages; }
    StatusLine* statusLine() const { return m_statusLine; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QToolBar* toolBar() const { return m_toolBar; }
    const ProgressMeter& progress() const { return m_progress; }

    // The tab texts in order, as shown.
    QStringList tabTexts() const;
    // The tab strip from the store: " All Students ", the classes, then the three pages.
    void rebuildTabs();
    // "QO-Tally - " and the markbook's path, or "QO-Tally - Untitled".
    void updateTitle();
    QString titleText() const;
    // As a click on the tab: selects its page, and on a class tab its class.
    void selectTab(int index);
    int currentPage() const;

    // Runs a command's work; an exception that escapes it is reported as an internal error
    // rather than ending the program.
    void runGuarded(const std::function<void()>& work);
    // Logs the error, writes the crash log and shows the internal-error line, held.
    void reportUnhandledError(const std::string& text);
    std::string crashLogPath() const;

    bool errorLineHeld() const { return m_errorHeld; }
    void setBatchExit(bool on) { m_batchExit = on; }
    // One step of the idle processing; the idle timer calls it.
    void idleStep();
    // Called once the hub reports start-up complete (channel 2, 16).
    void setStartupAction(std::function<void()> action) { m_startupAction = std::move(action); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readPreferences(const std::string& dataFolder, const std::string& programFolder);
    void startupComplete();
    void openRequested(const std::string& path);
    void afterReset();
    void rebuildRecentMenu();
    void editUndo();
    void updateUndoAction();
    void restorePlacement();
    // The rectangle, moved onto the primary screen when no screen shows enough of it.
    static QRect onScreen(QRect wanted);
    // The settings folder cannot be written: said once per run.
    void reportSettingsFolder();
    void savePreferences();
    void buildFileMenu(QMenu* file);
    // Tools > Advanced > Change administrator password.
    void buildAdministratorCommand(QMenu* toolsAdvanced);
    void fileDelete();
    void buildMenus();
    // File > Import > Import... (update false) and Update...
    void fileImport(bool update);
    void buildEditMenu(QMenu* edit);
    void buildOptionsMenu(QMenu* options);
    void buildNewMenu(QMenu* menu);
    void buildActionMenu(QMenu* action);
    void buildToolsMenu(QMenu* tools);
    void buildSplitItem(QMenu* view);
    // Edit > Preferences... and Help > Calculation assistant... (first of the assistants).
    void buildCalculationHelpers(QMenu* edit, QMenu* help);
    void updateSplitItem();
    // The main toolbar, once the menus whose items it shows are built.
    void buildToolBar();
    // A Sort students item or sort button clicked, checked as the click left it.
    void sortStudents(int index, bool checked, bool fromToolBar);
    // The menu's and the buttons' checks from the store's order.
    void updateSortChecks();
    JQotUITool& gridTool();
    // Edit > Student, Task, Class: switches the mode and settles at once.
    void switchNameMode(NameEditMode mode);
    // The edit settlement, after which the grids show the modes now on.
    void settle();
    void showNameModeChecks();
    void buildPages();
    void buildHelpPage(QWidget* page);
    void buildHelpMenu(QMenu* help);
    // Whether the help has topics; otherwise the missing help file is said.
    bool helpRead();
    void showHelpPage();
    void showStartupTip();
    // The help pages' font: the active printer's information font size, one point smaller or
    // larger within 6 to 24.
    void stepHelpFontSize(int step);
    // Help|Print all, or Help|Print one page with currentOnly.
    void printHelp(bool currentOnly);
    const JItem& helpPrinter();
    void buildOutcomesPage();
    // The outcome, statistics and estimate commands, added to the menus built before.
    void buildOutcomeCommands(QMenu* edit, QMenu* create, QMenu* action, QMenu* tools, QMenu* help);
    // Help > Print assistant..., making its report in the report preview.
    void buildPrintAssistantCommand(QMenu* help);
    JQotPreview& reportPreview();
    void rebuildViewMenu();
    void handleNotifications(JNotifyView& hub);
    void showStatusText(const std::string& text);
    void showErrorLine(const std::string& text);
    void releaseErrorLine();
    void showProgress();
    void repaintNow();
    void showAbout();
    // Tools > Advanced > System log...: the diagnostic text.
    void showSystemLog();
    // The tab index of the current page or class, for keeping the selection across rebuilds.
    int tabFor(int page, int32_t classKey) const;

    JNotifyView& m_hub;
    std::string m_settingsFolder;
    std::string m_programFolder;
    // The one checker of the run (its user dictionary is saved when it goes); the editors of
    // the grids use it, so it is made before them and outlives them.
    JSpellChecker m_spellChecker;
    std::unique_ptr<JPreferenceList> m_preferences;  // the preference file when there is one
    JPreferenceFile* m_preferenceFile = nullptr;     // m_preferences as a file, or null
    std::unique_ptr<JDelphiPreferences> m_preferenceView;
    std::unique_ptr<PreferenceDialogFolders> m_dialogFolders;
    bool m_firstRun = false;
    bool m_idleQueued = false;  // an idle step is queued for what was posted
    std::unique_ptr<JQotBuffer> m_store;
    QtDialogPort m_dialogs;
    // The core's clipboard (Edit > Copy and Paste) is the desktop's while the window lives.
    QtClipboard m_systemClipboard;
    std::unique_ptr<FileWaits> m_systemWaits;
    FileWaits* m_waits = nullptr;
    std::unique_ptr<MarkbookFiles> m_files;
    CommandLine m_commandLine;
    bool m_firstOpenDialog = true;  // "/s" applies to the first File|Open only
    std::unique_ptr<PopupGateQuestions> m_gateQuestions;
    // How the window shows the runner's steps: the busy cursor, the status line, the idle timer.
    class CommandView;
    friend class CommandView;
    std::unique_ptr<CommandView> m_commandView;
    std::unique_ptr<CommandRunner> m_runner;
    // The gate's prompt for the word DELETE for the next command only; empty for the usual one.
    std::string m_deletePrompt;
    // File|Delete of the sample markbook gave up the preference file: it is not written again
    // unless a markbook is opened with File|Open.
    bool m_preferenceFileDeleted = false;
    std::unique_ptr<QtFileLockPort> m_fileLockPort;
    NameEditing m_nameEditing;
    // The marks grids' side of the settlement: an edit in progress is committed, as at every
    // command.
    class MarksEditing : public GridEditing {
    public:
        explicit MarksEditing(MarksGrids& grids) : m_grids(grids) {}
        void leaveMarksEditing() override { commitEdits(m_grids); }
        void leaveOutcomesEditing() override {}

    private:
        MarksGrids& m_grids;
    };
    MarksGrids m_grids;
    MarksEditing m_marksEditing{m_grids};
    QAction* m_nameModeActions[3] = {nullptr, nullptr, nullptr};
    QAction* m_outcomeModeAction = nullptr;
    QAction* m_cutoffsAction = nullptr;
    OutcomesGrid* m_outcomesGrid = nullptr;
    HelpPage* m_helpPage = nullptr;
    PrinterService* m_printerService = nullptr;
    std::unique_ptr<PreviewCommands> m_print;
    QAction* m_sortActions[kSortCount] = {};
    QAction* m_sortButtons[kSortCount] = {};
    QAction* m_splitAction = nullptr;
    QAction* m_viewSeparator = nullptr;
    std::string m_findText;
    std::function<void(QMenu&)> m_gridMenuHook;
    int32_t m_editDelay = 60;
    bool m_placementRestored = false;
    bool m_settingsReported = false;
    QMenu* m_recentMenu = nullptr;
    std::vector<QAction*> m_recentActions;
    QAction* m_recentNone = nullptr;
    QAction* m_undoAction = nullptr;
    std::unique_ptr<QuestionMessageBoxes> m_messageBoxPort;
    std::unique_ptr<JMessageBoxStatus> m_messageBoxes;

    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    StatusLine* m_statusLine = nullptr;
    std::unique_ptr<JLabelStatus> m_status;
    QProgressBar* m_progressBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_viewMenu = nullptr;
    QActionGroup* m_viewGroup = nullptr;
    std::vector<QAction*> m_viewActions;  // one per tab, in tab order

    // Each tab's meaning: a page, and for a marks tab the class key (-1 for All Students).
    struct TabTarget {
        int page = kPageMarks;
        int32_t classKey = -1;
    };
    std::vector<TabTarget> m_tabTargets;

    ProgressMeter m_progress;
    QTimer m_idleTimer;
    Stopwatch m_errorSince;
    Stopwatch m_activity;  // since the last command, for the edit delay
    bool m_errorHeld = false;
    bool m_batchExit = false;
    bool m_repainting = false;
    std::function<void()> m_startupAction;
};

}  // namespace qo::gui
