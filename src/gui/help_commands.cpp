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
#include "foundation/message_ids.h"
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

using HelpPageCommand = TmainQOT32::HelpPageCommand;

// The help page's buttons in order, each with its row of the command table.
struct HelpPageItem {
    // The command is what runHelpPageCommand switches on.
    HelpPageCommand command;
    // The row of the command table that gives the button its caption and runs the command.
    const char* id;
    // When true, a toolbar separator is placed before this button, grouping paging, zoom, font
    // size and printing.
    bool separatorBefore;
};
// The toolbar shows the buttons in this order. Lookups by command or by a row's via field scan it
// from the top and stop at the first match.
constexpr HelpPageItem kHelpPageItems[] = {
    {HelpPageCommand::FirstPage, "helpFirstPage", false},
    {HelpPageCommand::PreviousPage, "helpPreviousPage", false},
    {HelpPageCommand::NextPage, "helpNextPage", false},
    {HelpPageCommand::LastPage, "helpLastPage", false},
    {HelpPageCommand::FullSize, "helpFullSize", true},
    {HelpPageCommand::WholePage, "helpWholePage", false},
    {HelpPageCommand::FitWidth, "helpFitWidth", false},
    {HelpPageCommand::Smaller, "helpSmaller", true},
    {HelpPageCommand::Larger, "helpLarger", false},
    {HelpPageCommand::PrintAll, "helpPrintAll", true},
    {HelpPageCommand::PrintPage, "helpPrintPage", false},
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
    // The printer is set before any help is loaded, so pages are laid out for the active printer's
    // settings from the start.
    m_helpPage->setPrinter(&helpPrinter());
    connect(m_helpPage, &HelpPage::findRequested, this, [this] { helpFindText(); });
}

void TmainQOT32::loadHelp(const std::string& path) {
    m_helpPage->loadHelp(path);
    // Loading new help sets the printer again. Dialog help gets a callback instead of a fixed
    // printer, so it always asks for the active printer when it needs one.
    m_helpPage->setPrinter(&helpPrinter());
    setDialogHelp(path, [this] { return &helpPrinter(); });
}

void TmainQOT32::buildHelpMenu(QMenu* help) {
    // When the Help menu is empty, first is null, and the inserts below append to the end.
    QAction* first = help->actions().isEmpty() ? nullptr : help->actions().constFirst();
    QMenu items;  // the commands are made here, then moved before the menu's first item
    addCommand(&items, "helpContentsAction", [this] { helpContents(); });
    addCommand(&items, "helpIndexAction", [this] { helpIndex(); });
    addCommand(&items, "helpBrowseAllAction", [this] { helpBrowseAll(); });
    addItem(&items, "helpFindTextAction", [this] { helpFindText(); });
    // actions() returns a copy of the list, so removing actions while looping over it is safe.
    // Reparenting to help keeps the actions alive when the stack menu is destroyed.
    for (QAction* action : items.actions()) {
        items.removeAction(action);
        action->setParent(help);
        help->insertAction(first, action);
    }
    // Separates the new commands from the items the menu already had.
    help->insertSeparator(first);

    // The help page's own buttons: they act on the help pages only.
    QToolBar* bar = m_helpPage->toolBar();
    for (const HelpPageItem& item : kHelpPageItems) {
        if (item.separatorBefore) bar->addSeparator();
        // The caption comes from the command table row, so the toolbar and the table agree.
        QAction* action = bar->addAction(messageText(commandRow(item.id).caption));
        const HelpPageCommand command = item.command;
        connect(action, &QAction::triggered, this,
                [this, command] { runHelpPageCommand(command); });
    }
}

bool TmainQOT32::runHelpCounterpart(std::string_view itemId) {
    // A menu command is redirected only while the help page is current. Otherwise the caller
    // handles it as usual.
    if (currentPage() != kPageHelp) return false;
    for (const HelpPageItem& item : kHelpPageItems) {
        // Matches the command table row whose via field names the menu item, then runs that row's
        // help page command.
        if (commandRow(item.id).via != itemId) continue;
        runHelpPageCommand(item.command);
        return true;
    }
    return false;
}

void TmainQOT32::runHelpPageCommand(HelpPageCommand command) {
    for (const HelpPageItem& item : kHelpPageItems) {
        if (item.command != command) continue;
        // Runs through the runner under the item's own row. A command with no row in the table
        // does nothing.
        runCommand(item.id, [this, command] {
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
    // Once the help has topics, the help commands can go on. Without topics, each one shows the
    // missing-help message and stops.
    if (m_helpPage->hasTopics()) return true;
    m_hub.showError(helpMissingMessage(kProgramBaseName));
    return false;
}

void TmainQOT32::showHelpPage() {
    const int tab = tabFor(kPageHelp, -1);
    // The tab is selected only if the help page has a tab and is not already current.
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
    // The progress bar runs from 0 up to the number of topics, one step per topic browsed.
    const int topics = m_helpPage->help().count();
    m_hub.progressStart(topics);
    m_helpPage->browseAll([this](int) { m_hub.progressStep(); });
    showHelpPage();
}

void TmainQOT32::helpFindText() {
    runCommand("helpFindTextAction", [this] {
        if (!helpRead()) return;
        // An empty reply means the text was found. Anything else is the reason to show, and the
        // page is then not brought forward.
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
    // A negative index means no tip is shown this time.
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
    // The size stays within the printer's limits. At the maximum, a step of +1 clamps back to the
    // same size, and the early return skips a needless re-render.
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
    // With no service set and only the placeholder printer active, there is nothing to print to.
    if (m_printerService == nullptr && &printer == &m_print->printers().noPrinter()) {
        m_hub.showError(message(kMsgNoPrinterService));
        return;
    }
    // A service set with setPrinterService takes the place of the print module's own service.
    PrinterService& service =
        m_printerService != nullptr ? *m_printerService : m_print->printerService();
    // The orientation comes from the active printer's flags and is set before the job is opened.
    service.setLandscape(printer.hasBits(kPrinterFlags, kPrinterLandscape));
    std::string error;
    std::unique_ptr<JPrintJob> job = service.openJob(message(kMsgHelpPrintTitle), error);
    if (!job) {
        m_hub.showError(error);
        return;
    }
    JAppGraphicsPages& pages = m_helpPage->helpPages().pages();
    // Prints only the page shown, or every help page.
    if (currentOnly)
        pages.printPage(*job);
    else
        pages.printAll(*job);
}

}  // namespace qo::gui
