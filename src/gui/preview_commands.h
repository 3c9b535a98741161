#pragma once

// The Print Preview page and the Print menu: the preview controller with its pane and option
// buttons, the printers of the system with the Print > Printer menu, and the commands that make
// reports, print them on the active printer or into a PDF file, and copy them. Every report of
// the Print menu goes through the preview's report commands, so a report maker registered there
// is reached by its menu item and by the option buttons alike.

#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "reports/marks_report.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QWidget;

namespace qo {
class JItem;
class JNotifyView;
class JPrinterList;
class JQotBuffer;
class JQotPreview;
class PrinterService;
}  // namespace qo

namespace qo::gui {

class PagePane;
class TmainQOT32;

class PreviewCommands : public QObject {
    Q_OBJECT
public:
    // The page is the preview's place in the window, filled the first time it is shown or a
    // command needs its pane; the service lists the printers (the system's when none is given).
    PreviewCommands(TmainQOT32& window, QWidget* page,
                    std::unique_ptr<PrinterService> service = nullptr);
    ~PreviewCommands() override;

    // The Print menu, and the page and display items of the View menu.
    void buildMenus(QMenu* print, QMenu* view);

    JQotPreview& preview() { return *m_preview; }
    JPrinterList& printers() { return *m_printers; }
    PrinterService& printerService() { return *m_service; }
    // The page's pane and tool bar, made on first use.
    PagePane* pane();
    QToolBar* toolBar();

    // Takes the preview rebuild, the printer change, the page set-up and the repaint kinds.
    void handleNotifications(JNotifyView& hub);
    // The Print Preview tab was selected: the pages are made when a rebuild is pending.
    void pageSelected();
    // The pages of the kept report made again; false when there are none.
    bool makePreview();

    // A Print menu report by its kind, then the preview page.
    void printReport(int kind);
    // Print all pages (or only the current one) on the active printer.
    bool printPages(bool currentOnly);
    // The pages into a PDF file: a file chooser first when no path is given.
    bool printToPdf(const std::string& path = {});
    // Edit > Copy on the preview page.
    void copyToClipboard();
    // The printer chosen in the Print > Printer menu ("No Printer" included).
    void choosePrinter(JItem& item);
    // The settings of every printer into the preference file.
    void storePrinterSettings();
    // The system's printers read again; when they changed, the printer items and the Print >
    // Printer menu are made again. Answers whether they changed.
    bool refreshPrinters();
    // Another printer service (tests list printers of their own): the printers are read again.
    void replacePrinterService(std::unique_ptr<PrinterService> service);
    // The Print > Printer items, as shown.
    std::vector<QAction*> printerActions() const { return m_printerActions; }

private:
    // The display options and orientation buttons, which the View menu holds too.
    void createOptions();
    void buildPage();
    void buildPrinterMenu();
    bool replacePrinters();
    void updatePageLabel();
    // The landscape item and both buttons follow the active printer.
    void showPageSetUp();
    // A display option: the button's state is already the new one.
    void optionChanged(const char* id, bool rerunOnly);
    void setLandscape(bool on);
    void setZoomMode(int mode);
    // A display option, as the command table's row id says.
    QAction* option(const char* id, bool rerunOnly);
    // Runs one report command with progress and a stop request (Escape) while pages are made.
    template <typename Work>
    void rendering(Work&& work);

    TmainQOT32& m_window;
    JQotBuffer& m_store;
    std::unique_ptr<PrinterService> m_service;
    std::unique_ptr<JPrinterList> m_printers;
    std::unique_ptr<JQotPreview> m_preview;
    MarksExtraTicks m_ticks;

    QWidget* m_page;
    std::vector<QAction*> m_zoomActions;
    PagePane* m_pane = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_columnCount = nullptr;
    QComboBox* m_nameWidth = nullptr;
    QAction* m_grid = nullptr;
    QAction* m_shade = nullptr;
    QAction* m_alternate = nullptr;
    QAction* m_detailed = nullptr;
    QAction* m_split = nullptr;
    QAction* m_separate = nullptr;
    QAction* m_landscapeItem = nullptr;
    QAction* m_landscapeButton = nullptr;
    QAction* m_portraitButton = nullptr;
    QMenu* m_printerMenu = nullptr;
    QActionGroup* m_printerGroup = nullptr;
    std::vector<QAction*> m_printerActions;
    QAction* m_tickActions[4] = {};
    bool m_stop = false;
    bool m_rendering = false;
};

}  // namespace qo::gui
