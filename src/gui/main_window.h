#pragma once

// The main window: the menu bar, the toolbar, the four pages over the tab strip, the coloured
// status line and the progress bar. It owns the markbook store, is the notification hub's
// owner (its handler turns the hub's kinds into window updates) and runs the idle processing
// from a timer: held error lines are released and pending notifications delivered there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include "dialogs/popups.h"
#include "foundation/status.h"
#include "gui/qt_dialog_port.h"
#include "shell/progress_meter.h"

class QAction;
class QActionGroup;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace qo {
class JNotifyView;
class JQotBuffer;
}  // namespace qo

namespace qo::gui {

class StatusLine;

class TmainQOT32 : public QMainWindow {
    Q_OBJECT
public:
    enum Page { kPageMarks = 0, kPageOutcomes = 1, kPagePreview = 2, kPageHelp = 3 };

    // How long an error line stays before the idle processing releases it.
    static constexpr int kErrorHoldMilliseconds = 5000;
    static constexpr int kBatchErrorHoldMilliseconds = 1000;
    static constexpr int kIdleMilliseconds = 100;

    // The hub is not owned and must outlive the window; the settings folder receives the crash
    // log (none is written without one); the data folder is the store's default folder.
    explicit TmainQOT32(JNotifyView& hub, std::string settingsFolder = {},
                        std::string dataFolder = {}, QWidget* parent = nullptr);
    ~TmainQOT32() override;

    JQotBuffer& store() { return *m_store; }
    JNotifyView& hub() { return m_hub; }
    QtDialogPort& dialogs() { return m_dialogs; }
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

private:
    void buildMenus();
    void buildPages();
    void rebuildViewMenu();
    void handleNotifications(JNotifyView& hub);
    void showStatusText(const std::string& text);
    void showErrorLine(const std::string& text);
    void releaseErrorLine();
    void showProgress();
    void repaintNow();
    void showAbout();
    // The tab index of the current page or class, for keeping the selection across rebuilds.
    int tabFor(int page, int32_t classKey) const;

    JNotifyView& m_hub;
    std::string m_settingsFolder;
    std::unique_ptr<JQotBuffer> m_store;
    QtDialogPort m_dialogs;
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
    QElapsedTimer m_errorSince;
    bool m_errorHeld = false;
    bool m_batchExit = false;
    bool m_repainting = false;
    std::function<void()> m_startupAction;
};

}  // namespace qo::gui
