// The Help page's commands: the Help menu (Contents, Index, Browse all topics, Find text), the
// help page's own toolbar (paging, zoom, font size, printing) and the tip of the day.
#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/clipboard.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/dialog_help.h"
#include "gui/help_page.h"
#include "gui/main_window.h"
#include "gui/page_pane.h"
#include "gui/preview_commands.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"

namespace qo::gui {

namespace {

constexpr int kCmdHelpContents = 16187;
constexpr int kCmdHelpIndex = 16418;
constexpr int kCmdHelpBrowseAll = 16419;
constexpr int kCmdHelpFindText = 16414;
constexpr int kCmdHelpPrintAll = 16409;
constexpr int kCmdHelpPrintPage = 16410;
constexpr int kCmdHelpFirstPage = 18773;
constexpr int kCmdHelpPreviousPage = 22504;
constexpr int kCmdHelpNextPage = 22505;
constexpr int kCmdHelpLastPage = 22506;
constexpr int kCmdHelpFullSize = 18811;
constexpr int kCmdHelpWholePage = 22507;
constexpr int kCmdHelpFitWidth = 22508;
constexpr int kCmdHelpSmaller = 22509;
constexpr int kCmdHelpLarger = 22510;

constexpr int kMsgMenuContents = 22500;
constexpr int kMsgMenuIndex = 22501;
constexpr int kMsgMenuBrowseAll = 22502;
constexpr int kMsgMenuFindText = 22503;
constexpr int kMsgFirstPage = 22512;
constexpr int kMsgPreviousPage = 22513;
constexpr int kMsgNextPage = 22514;
constexpr int kMsgLastPage = 22515;
constexpr int kMsgFullSize = 22516;
constexpr int kMsgWholePage = 18812;
constexpr int kMsgFitWidth = 18813;
constexpr int kMsgSmaller = 22517;
constexpr int kMsgLarger = 22518;
constexpr int kMsgPrintAll = 22519;
constexpr int kMsgPrintPage = 22522;
constexpr int kMsgNoPrinterService = 22523;  // " There is no printer to print the help on."

using HelpPageCommand = TmainQOT32::HelpPageCommand;

// The help page's buttons in order: what each is called, the name it is logged under.
struct HelpPageItem {
    HelpPageCommand command;
    int caption;
    int logged;
    bool separatorBefore;
};
constexpr HelpPageItem kHelpPageItems[] = {
    {HelpPageCommand::FirstPage, kMsgFirstPage, kCmdHelpFirstPage, false},
    {HelpPageCommand::PreviousPage, kMsgPreviousPage, kCmdHelpPreviousPage, false},
    {HelpPageCommand::NextPage, kMsgNextPage, kCmdHelpNextPage, false},
    {HelpPageCommand::LastPage, kMsgLastPage, kCmdHelpLastPage, false},
    {HelpPageCommand::FullSize, kMsgFullSize, kCmdHelpFullSize, true},
    {HelpPageCommand::WholePage, kMsgWholePage, kCmdHelpWholePage, false},
    {HelpPageCommand::FitWidth, kMsgFitWidth, kCmdHelpFitWidth, false},
    {HelpPageCommand::Smaller, kMsgSmaller, kCmdHelpSmaller, true},
    {HelpPageCommand::Larger, kMsgLarger, kCmdHelpLarger, false},
    {HelpPageCommand::PrintAll, kMsgPrintAll, kCmdHelpPrintAll, true},
    {HelpPageCommand::PrintPage, kMsgPrintPage, kCmdHelpPrintPage, false},
};

// The program's base name, which names the help file.
const char* const kProgramBaseName = "qotally";

}  // namespace

void TmainQOT32::buildHelpPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_helpPage = new HelpPage(page);
    layout->addWidget(m_helpPage);
    m_helpPage->setObjectName(QStringLiteral("help"));
    m_helpPage->setPrinter(&helpPrinter());
    connect(m_helpPage, &HelpPage::findRequested, this, [this] { helpFindText(); });
}

void TmainQOT32::loadHelp(const std::string& path) {
    m_helpPage->loadHelp(path);
    m_helpPage->setPrinter(&helpPrinter());
    setDialogHelp(path, [this] { return &helpPrinter(); });
}

void TmainQOT32::buildHelpMenu(QMenu* help) {
    QAction* first = help->actions().isEmpty() ? nullptr : help->actions().constFirst();
    QMenu items;  // the commands are made here, then moved before the menu's first item
    addCommand(&items, kMsgMenuContents, kCmdHelpContents, 0, QKeySequence(Qt::Key_F1), [this] {
        helpContents();
    })->setObjectName(QStringLiteral("helpContentsAction"));
    addCommand(&items, kMsgMenuIndex, kCmdHelpIndex, 0, {}, [this] {
        helpIndex();
    })->setObjectName(QStringLiteral("helpIndexAction"));
    addCommand(&items, kMsgMenuBrowseAll, kCmdHelpBrowseAll, 0, {}, [this] {
        helpBrowseAll();
    })->setObjectName(QStringLiteral("helpBrowseAllAction"));
    QAction* find = items.addAction(messageText(kMsgMenuFindText));
    find->setObjectName(QStringLiteral("helpFindTextAction"));
    connect(find, &QAction::triggered, this, [this] { helpFindText(); });
    for (QAction* action : items.actions()) {
        items.removeAction(action);
        action->setParent(help);
        help->insertAction(first, action);
    }
    help->insertSeparator(first);

    // The help page's own buttons: they act on the help pages only.
    QToolBar* bar = m_helpPage->toolBar();
    for (const HelpPageItem& item : kHelpPageItems) {
        if (item.separatorBefore) bar->addSeparator();
        QAction* action = bar->addAction(messageText(item.caption));
        const HelpPageCommand command = item.command;
        connect(action, &QAction::triggered, this,
                [this, command] { runHelpPageCommand(command); });
    }
}

void TmainQOT32::runHelpPageCommand(HelpPageCommand command) {
    for (const HelpPageItem& item : kHelpPageItems) {
        if (item.command != command) continue;
        runCommand(item.logged, kGateHelpPages, [this, command] {
            PagePane& pane = *m_helpPage->pane();
            switch (command) {
                case HelpPageCommand::FirstPage:
                    pane.firstPage();
                    break;
                case HelpPageCommand::PreviousPage:
                    pane.previousPage();
                    break;
                case HelpPageCommand::NextPage:
                    pane.nextPage();
                    break;
                case HelpPageCommand::LastPage:
                    pane.lastPage();
                    break;
                case HelpPageCommand::FullSize:
                    m_helpPage->setZoomMode(PagePane::kFullSize);
                    break;
                case HelpPageCommand::WholePage:
                    m_helpPage->setZoomMode(PagePane::kWholePage);
                    break;
                case HelpPageCommand::FitWidth:
                    m_helpPage->setZoomMode(PagePane::kFitWidth);
                    break;
                case HelpPageCommand::Smaller:
                    stepHelpFontSize(-1);
                    break;
                case HelpPageCommand::Larger:
                    stepHelpFontSize(1);
                    break;
                case HelpPageCommand::PrintAll:
                    printHelp(false);
                    break;
                case HelpPageCommand::PrintPage:
                    printHelp(true);
                    break;
            }
        });
        return;
    }
}

HelpPage* TmainQOT32::helpPage() const {
    return m_helpPage;
}

bool TmainQOT32::helpRead() {
    if (m_helpPage->hasTopics()) return true;
    m_hub.showError(helpMissingMessage(kProgramBaseName));
    return false;
}

void TmainQOT32::showHelpPage() {
    const int tab = tabFor(kPageHelp, -1);
    if (tab >= 0 && currentPage() != kPageHelp) selectTab(tab);
}

void TmainQOT32::helpContents() {
    if (!helpRead()) return;
    showHelpPage();
    m_helpPage->contents();
}

void TmainQOT32::helpIndex() {
    if (!helpRead()) return;
    showHelpPage();
    m_helpPage->index();
}

void TmainQOT32::helpBrowseAll() {
    if (!helpRead()) return;
    const int topics = m_helpPage->help().count();
    m_hub.progressStart(topics);
    m_helpPage->browseAll([this](int) { m_hub.progressStep(); });
    showHelpPage();
}

void TmainQOT32::helpFindText() {
    runCommand(kCmdHelpFindText, 0, [this] {
        if (!helpRead()) return;
        const std::string why = m_helpPage->findText();
        if (!why.empty()) {
            m_hub.showError(why);
            return;
        }
        showHelpPage();
    });
}

void TmainQOT32::helpCopy() {
    m_helpPage->copyToClipboard(JClipboard::instance());
}

void TmainQOT32::helpPageSetupChanged() {
    m_helpPage->setPrinter(&helpPrinter());
    m_helpPage->renderAgain();
}

void TmainQOT32::showStartupTip() {
    // A markbook named on the command line is about to open: no tip over it.
    const bool markbookOpen = !m_store->fileName().empty() ||
                              (!m_commandLine.markbook.empty() && !m_commandLine.isBatch());
    const int tip = m_helpPage->helpPages().startupTip(m_firstRun, markbookOpen);
    if (tip < 0) return;
    const int tab = tabFor(kPageHelp, -1);
    if (tab >= 0) selectTab(tab);
    m_helpPage->showStartupTip(tip);
}

const JItem& TmainQOT32::helpPrinter() {
    return m_print->printers().activePrinter();
}

void TmainQOT32::stepHelpFontSize(int step) {
    JPrinterList& printers = m_print->printers();
    const int32_t size = printers.activePrinter().getInt(kPrinterFontSize);
    const int32_t wanted = std::clamp(size + step, kPrinterMinFontSize, kPrinterMaxFontSize);
    if (wanted == size) return;
    printers.setActiveField(kPrinterFontSize, wanted);
    m_helpPage->renderAgain();
}

void TmainQOT32::setPrinterService(PrinterService* service) {
    m_printerService = service;
}

void TmainQOT32::printHelp(bool currentOnly) {
    const JItem& printer = helpPrinter();
    if (m_printerService == nullptr && &printer == &m_print->printers().noPrinter()) {
        m_hub.showError(message(kMsgNoPrinterService));
        return;
    }
    PrinterService& service =
        m_printerService != nullptr ? *m_printerService : m_print->printerService();
    service.setLandscape(printer.hasBits(kPrinterFlags, kPrinterLandscape));
    std::string error;
    std::unique_ptr<JPrintJob> job = service.openJob(message(kMsgHelpPrintTitle), error);
    if (!job) {
        m_hub.showError(error);
        return;
    }
    JAppGraphicsPages& pages = m_helpPage->helpPages().pages();
    if (currentOnly)
        pages.printPage(*job);
    else
        pages.printAll(*job);
}

}  // namespace qo::gui
