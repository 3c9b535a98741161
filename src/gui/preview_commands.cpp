/*
 * Ties the main window's Print and View menus, the preview page's toolbar and the page pane to the
 * JQotPreview, which makes report pages from the store. Commands go through the window's
 * runCommand. All work that makes pages goes through rendering(), which allows one run at a time,
 * lets Escape stop it and holds back other input until it ends. The printer list and printer
 * service supply the active printer, whose landscape bit and paper size feed the preview, printing
 * and PDF output; showPageSetUp keeps the orientation controls and layout choices in step with
 * that printer and the store. The page's widgets are built on the first call to pane() or
 * toolBar(), and the zoom buttons join the toolbar only if buildMenus has filled m_zoomActions
 * before then.
 */
#include "gui/preview_commands.h"

#include <optional>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table.h"
#include "gui/app_icons.h"
#include "gui/cp1252.h"
#include "gui/main_window.h"
#include "gui/page_pane.h"
#include "gui/qt_printers.h"
#include "model/item.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"
#include "popups/popups.h"
#include "render/pdf_canvas.h"
#include "reports/graph_reports.h"
#include "reports/paragraph_reports.h"
#include "reports/report_registry.h"
#include "reports/statistics_reports.h"
#include "shell/command_gate.h"
#include "shell/command_table.h"
#include "shell/delphi_preferences.h"

namespace qo::gui {

namespace {

// Logged command names.

// The trace line of a printing step: the catalogue's "...-A" with the step's letter.
std::string traceLine(int number, char step) {
    // The catalogue text's last character is replaced by the step letter, so a text ending "-A"
    // with step 'C' ends "-C"; an empty text stays empty.
    std::string line = message(number);
    if (!line.empty()) line.back() = step;
    return line;
}

// While pages are made: Escape asks to stop, and no other input reaches the window.
class StopFilter : public QObject {
public:
    explicit StopFilter(bool& stop) : m_stop(stop) {}

protected:
    // Installed on the application, the filter sees the events of every object; returning true
    // swallows an event.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                // Only Escape sets the flag, but every key press is swallowed so no command runs
                // while pages are made.
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) m_stop = true;
                return true;
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                return true;
            // Paint, timer and all other events pass, so the window keeps drawing while pages are
            // made.
            default:
                return false;
        }
    }

private:
    // The flag is PreviewCommands' m_stop, which outlives each filter made in rendering().
    bool& m_stop;
};

}  // namespace

// Parented to the window, so Qt deletes it with the window; with no service given, the Qt printer
// service is used.
PreviewCommands::PreviewCommands(TmainQOT32& window, QWidget* page,
                                 std::unique_ptr<PrinterService> service)
    : QObject(&window),
      m_window(window),
      m_store(window.store()),
      m_service(service ? std::move(service) : std::make_unique<QtPrinterService>()),
      m_printers(std::make_unique<JPrinterList>(&window.preferences())),
      m_preview(std::make_unique<JQotPreview>()),
      m_page(page) {
    registerReports(*m_preview, m_ticks);
    JDelphiPreferences& prefs = window.preferenceView();
    // The display ticks for the marks sheet come back from the saved menu checks.
    m_ticks.rank = prefs.restoreMenuCheck("MarksWithRank", false);
    m_ticks.studentID = prefs.restoreMenuCheck("MarksWithStudentID", false);
    m_ticks.className = prefs.restoreMenuCheck("MarksWithClassName", false);
    // The teacher tick is restored only together with the class-name tick.
    m_ticks.teacherName = m_ticks.className && prefs.restoreMenuCheck("MarksWithTeacher", false);
    m_printers->createPrinterItems(m_service.get());
    // The preview lays out its pages for the printer that is active at start.
    m_preview->setPrinter(&m_printers->activePrinter());
    // The option actions are made here, before both the toolbar and the View menu add them.
    createOptions();
}

PreviewCommands::~PreviewCommands() {
    // The pane shows pages owned by m_preview, which is destroyed with this object, so the pane
    // lets go of them first.
    if (m_pane != nullptr) m_pane->setPages(nullptr);
}

PagePane* PreviewCommands::pane() {
    // Built lazily: the first call to pane() or toolBar() builds the whole page, and later calls
    // reuse it.
    if (m_pane == nullptr) buildPage();
    return m_pane;
}

QToolBar* PreviewCommands::toolBar() {
    if (m_toolBar == nullptr) buildPage();
    return m_toolBar;
}

// ---- the page ----

void PreviewCommands::createOptions() {
    // The second argument is rerunOnly: true reruns the report already made, false refreshes it
    // from the store.
    m_grid = option("gridLinesAction", false);
    m_shade = option("shadeLinesAction", false);
    m_alternate = option("alternateAction", true);
    m_detailed = option("detailedAction", true);
    m_split = option("splitPageAction", true);
    m_separate = option("separateItemsAction", false);

    // The two orientation buttons follow each other and the Landscape menu item.
    auto* orientation = new QActionGroup(this);
    m_portraitButton = new QAction(messageText(kMsgPortrait), this);
    m_portraitButton->setObjectName(QStringLiteral("portraitButton"));
    m_landscapeButton = new QAction(messageText(kMsgLandscape), this);
    m_landscapeButton->setObjectName(QStringLiteral("landscapeButton"));
    for (QAction* button : {m_portraitButton, m_landscapeButton}) {
        button->setCheckable(true);
        orientation->addAction(button);
    }
    connect(m_portraitButton, &QAction::triggered, this, [this] { setLandscape(false); });
    connect(m_landscapeButton, &QAction::triggered, this, [this] { setLandscape(true); });
}

void PreviewCommands::buildPage() {
    QWidget* page = m_page;
    // The layout goes on the page widget given to the constructor; it is made once, since both
    // getters build only while their widget is null.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(page);
    m_toolBar->setObjectName(QStringLiteral("previewToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);
    m_pane = new PagePane(page);
    m_pane->setObjectName(QStringLiteral("previewPane"));
    layout->addWidget(m_pane, 1);
    m_pane->setPages(&m_preview->pages());
    // Any page move or page-count change in the pane updates the "page of" label.
    connect(m_pane, &PagePane::pageChanged, this, [this] { updatePageLabel(); });

    // The zoom buttons first, then which page is shown beside them, where a narrow window keeps
    // it; the buttons are the View menu's and the option items', made with the window.
    for (QAction* zoom : m_zoomActions) m_toolBar->addAction(zoom);
    if (!m_zoomActions.empty()) m_toolBar->addSeparator();
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    m_toolBar->addWidget(m_pageLabel);
    m_toolBar->addSeparator();
    // The same six option actions also sit in the View menu, so their checks and shortcuts are
    // shared.
    for (QAction* action : {m_grid, m_shade, m_alternate, m_detailed, m_split, m_separate})
        m_toolBar->addAction(action);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_portraitButton);
    m_toolBar->addAction(m_landscapeButton);
    m_toolBar->addSeparator();

    // The column-count choice "Auto", "1" ... "40" and the name-width choice "Auto", "50%" ...
    // "200%": their indexes are what the markbook keeps.
    m_toolBar->addWidget(new QLabel(messageText(kMsgColumns) + QLatin1Char(' '), m_toolBar));
    m_columnCount = new QComboBox(m_toolBar);
    m_columnCount->setObjectName(QStringLiteral("columnCountChoice"));
    m_columnCount->addItem(messageText(kMsgAuto));
    // Index 0 is Auto and index n stands for n columns, up to 40.
    for (int i = 1; i <= 40; ++i) m_columnCount->addItem(QString::number(i));
    m_toolBar->addWidget(m_columnCount);
    m_toolBar->addWidget(
        new QLabel(QLatin1Char(' ') + messageText(kMsgNames) + QLatin1Char(' '), m_toolBar));
    m_nameWidth = new QComboBox(m_toolBar);
    m_nameWidth->setObjectName(QStringLiteral("nameWidthChoice"));
    m_nameWidth->addItem(messageText(kMsgAuto));
    // Sixteen percentages follow Auto, each index turned into its percent by namePercentForIndex.
    for (int i = 1; i <= 16; ++i)
        m_nameWidth->addItem(QStringLiteral("%1%").arg(namePercentForIndex(i)));
    m_toolBar->addWidget(m_nameWidth);
    // activated fires only on the user's choice, not when showPageSetUp sets the index, so
    // restoring the shown value never runs this command.
    connect(m_columnCount, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        m_window.runCommand("columnCountChoice", [this, index] {
            m_preview->setColumnCount(index, m_store);
            // The choice is always stored, but graph reports are not rerun for it.
            if (!isGraphReport(m_preview->lastReportKind()))
                rendering([this] { m_preview->rerun(m_store); });
        });
    });
    connect(m_nameWidth, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        m_window.runCommand("nameWidthChoice", [this, index] {
            m_preview->setNamePercent(namePercentForIndex(index), m_store);
            if (!isGraphReport(m_preview->lastReportKind()))
                rendering([this] { m_preview->rerun(m_store); });
        });
    });
    updatePageLabel();
    // The combos are built now, so they are set from the store and the active printer here.
    showPageSetUp();
}

QAction* PreviewCommands::option(const char* id, bool rerunOnly) {
    // A short caption on the button, the full text as its hint.
    const CommandRow& row = commandRow(id);
    auto* action = new QAction(messageText(row.caption), this);
    action->setToolTip(messageText(row.hint));
    action->setObjectName(QString::fromLatin1(id));
    action->setCheckable(true);
    // Keys come from the command table in portable text form.
    if (!row.keys.empty())
        action->setShortcut(QKeySequence::fromString(
            QString::fromLatin1(row.keys.data(), static_cast<int>(row.keys.size())),
            QKeySequence::PortableText));
    connect(action, &QAction::triggered, this,
            [this, id, rerunOnly] { optionChanged(id, rerunOnly); });
    return action;
}

void PreviewCommands::optionChanged(const char* id, bool rerunOnly) {
    PreviewControls& controls = m_preview->controls;
    // The previous state is kept so a refused command can restore both the controls and the
    // buttons.
    const PreviewControls before = controls;
    // Qt has already toggled the clicked button, so every control is read back from all six
    // buttons.
    controls.gridLines = m_grid->isChecked();
    controls.shadeLines = m_shade->isChecked();
    controls.alternate = m_alternate->isChecked();
    controls.detailed = m_detailed->isChecked();
    controls.splitPage = m_split->isChecked();
    controls.separateItems = m_separate->isChecked();
    bool ran = false;
    m_window.runCommand(id, [&] {
        // Set only inside the work, so it stays false when runCommand declines to run it.
        ran = true;
        rendering([&] {
            // Option changes that only affect drawing rerun the kept report; others make it again
            // with items on separate pages or not.
            if (rerunOnly)
                m_preview->rerun(m_store);
            else
                m_preview->refresh(m_store, controls.separateItems);
        });
    });
    if (ran) return;
    // A refused option leaves the buttons as they were.
    controls = before;
    m_grid->setChecked(before.gridLines);
    m_shade->setChecked(before.shadeLines);
    m_alternate->setChecked(before.alternate);
    m_detailed->setChecked(before.detailed);
    m_split->setChecked(before.splitPage);
    m_separate->setChecked(before.separateItems);
}

void PreviewCommands::updatePageLabel() {
    // Null until the page is built; menu commands can change pages before then.
    if (m_pageLabel == nullptr) return;
    const int count = m_pane->pageCount();
    m_pageLabel->setText(
        count == 0 ? QString()
                   : fromCp1252(formatMessage(kMsgPageOf, {m_pane->pageIndex() + 1, count})));
}

// ---- menus ----

void PreviewCommands::buildMenus(QMenu* print, QMenu* view) {
    // Every report item runs printReport with its kind, which shows the preview page once the
    // report has run.
    auto report = [this](QMenu* menu, const char* id, int kind) {
        return m_window.addCommand(menu, id, [this, kind] { printReport(kind); });
    };
    report(print, "printMarksAction", kReportMarks);
    QMenu* with = print->addMenu(messageText(kMsgMarksWith));
    with->setObjectName(QStringLiteral("marksWithMenu"));
    report(with, "marksExtraAction", kReportMarksExtra);
    // The ticks toggle themselves, are remembered, and make the sheet with extra columns.
    struct Tick {
        const char* id;
        const char* key;
        // A pointer to member lets the loop read and save each tick by the same code.
        bool MarksExtraTicks::*tick;
    };
    static constexpr Tick kTicks[] = {
        {"marksRankAction", "MarksWithRank", &MarksExtraTicks::rank},
        {"marksStudentIdAction", "MarksWithStudentID", &MarksExtraTicks::studentID},
        {"marksClassNameAction", "MarksWithClassName", &MarksExtraTicks::className},
        {"marksTeacherAction", "MarksWithTeacher", &MarksExtraTicks::teacherName},
    };
    for (int i = 0; i < 4; ++i) {
        const Tick& t = kTicks[i];
        // The command's logged number from the command table tells toggle which tick to flip.
        const int logged = commandRow(t.id).logged;
        QAction* action = m_window.addItem(with, t.id, [this, id = t.id, logged] {
            m_window.runCommand(id, [this, logged] {
                m_ticks.toggle(logged);
                printReport(kReportMarksExtra);
            });
            // Whether the command ran or was refused, all four checks and saved values are re-read
            // from m_ticks, undoing Qt's own toggle of a refused item and showing whatever toggle
            // changed.
            for (int j = 0; j < 4; ++j) {
                m_tickActions[j]->setChecked(m_ticks.*kTicks[j].tick);
                m_window.preferenceView().saveMenuCheck(kTicks[j].key, m_ticks.*kTicks[j].tick);
            }
        });
        action->setCheckable(true);
        action->setChecked(m_ticks.*t.tick);
        m_tickActions[i] = action;
    }
    report(print, "printStatisticsAction", kReportStatistics);
    report(print, "printStudentStatisticsAction", kReportStudentStatistics);
    report(print, "printOutcomesAction", kReportOutcomes);
    report(print, "printClassRollAction", kReportClassRoll);
    report(print, "printStudentReportAction", kReportStudentReport);
    QMenu* notes = print->addMenu(messageText(kMsgNotes));
    notes->setObjectName(QStringLiteral("printNotesMenu"));
    report(notes, "printStudentNotesAction", kReportStudentNotes);
    report(notes, "printTaskNotesAction", kReportTaskNotes);
    report(notes, "printClassNotesAction", kReportClassNotes);
    report(notes, "printCommentsAction", kReportComments);
    QMenu* graphs = print->addMenu(messageText(kMsgGraphs));
    graphs->setObjectName(QStringLiteral("printGraphsMenu"));
    report(graphs, "graphComparisonAction", kReportGraphComparison);
    report(graphs, "graphDistributionAction", kReportGraphDistribution);
    report(graphs, "graphScatterAction", kReportGraphScatter);
    report(graphs, "graphProgressAction", kReportGraphProgress);
    print->addSeparator();

    // On the Help page the paging, zoom, font and print items act on the help pages.
    auto command = [this](QMenu* menu, const char* id, std::function<void()> work) {
        return m_window.addItem(menu, id, [this, id, work = std::move(work)] {
            // On the Help page runHelpCounterpart takes the command; only otherwise does the
            // preview's own work run.
            if (!m_window.runHelpCounterpart(id)) m_window.runCommand(id, work);
        });
    };
    command(print, "printAllAction", [this] { printPages(false); });
    command(print, "printOneAction", [this] { printPages(true); });
    command(print, "printToPdfAction", [this] { printToPdf(); });
    QMenu* font = print->addMenu(messageText(kMsgFont));
    font->setObjectName(QStringLiteral("printFontMenu"));
    command(font, "fontSmallerAction",
            [this] { rendering([this] { m_preview->stepFontSize(m_store, *m_printers, -1); }); });
    command(font, "fontLargerAction",
            [this] { rendering([this] { m_preview->stepFontSize(m_store, *m_printers, 1); }); });
    m_landscapeItem = m_window.addItem(print, "landscapeAction",
                                       [this] { setLandscape(m_landscapeItem->isChecked()); });
    m_landscapeItem->setCheckable(true);
    m_printerMenu = print->addMenu(messageText(kMsgPrinter));
    m_printerMenu->setObjectName(QStringLiteral("printerMenu"));
    buildPrinterMenu();
    // Printers come and go while the program runs: the menu lists them as they are now.
    connect(m_printerMenu, &QMenu::aboutToShow, this, [this] {
        m_window.runGuarded([this] {
            // A changed list is rebuilt, menu included, by refreshPrinters; otherwise the menu is
            // rebuilt here from the same items.
            if (!refreshPrinters()) buildPrinterMenu();
        });
    });

    // View: the pages of the preview, and how they are shown.
    view->addSeparator();
    command(view, "firstPageAction", [this] { pane()->firstPage(); });
    command(view, "previousPageAction", [this] { pane()->previousPage(); });
    command(view, "nextPageAction", [this] { pane()->nextPage(); });
    command(view, "lastPageAction", [this] { pane()->lastPage(); });
    view->addSeparator();
    auto* zooms = new QActionGroup(this);
    const struct {
        const char* id;
        int mode;
    } modes[] = {{"fullSizeAction", PagePane::kFullSize},
                 {"wholePageAction", PagePane::kWholePage},
                 {"fitWidthAction", PagePane::kFitWidth}};
    for (const auto& m : modes) {
        const int mode = m.mode;
        QAction* action = command(view, m.id, [this, mode] { setZoomMode(mode); });
        action->setCheckable(true);
        // The initial zoom check follows the pages' current zoom mode.
        action->setChecked(mode == m_preview->pages().zoomMode());
        zooms->addAction(action);
        // Kept so buildPage can put the same zoom actions on the toolbar.
        m_zoomActions.push_back(action);
    }
    // The display options keep their Shift keys while the preview's toolbar is hidden.
    view->addSeparator();
    for (QAction* action : {m_grid, m_shade, m_alternate, m_detailed, m_split, m_separate})
        view->addAction(action);
    // The landscape item now exists, so its check is set from the active printer.
    showPageSetUp();
}

void PreviewCommands::buildPrinterMenu() {
    // Deleting an action removes it from the menu; the old group goes too and a fresh one is made
    // for the new actions.
    for (QAction* action : m_printerActions) delete action;
    m_printerActions.clear();
    delete m_printerGroup;
    m_printerGroup = new QActionGroup(this);
    std::vector<JItem*> items(m_printers->items().begin(), m_printers->items().end());
    // No Printer is always last, so action i matches printer item i, an order choosePrinter relies
    // on.
    items.push_back(&m_printers->noPrinter());
    const JItem* active = &m_printers->activePrinter();
    for (JItem* item : items) {
        const QString caption = item == &m_printers->noPrinter() ? messageText(kMsgNoPrinter)
                                                                 : fromCp1252(item->name());
        QAction* action = m_printerMenu->addAction(
            QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(item == active);
        m_printerGroup->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, item] { m_window.runGuarded([this, item] { choosePrinter(*item); }); });
        m_printerActions.push_back(action);
    }
}

bool PreviewCommands::refreshPrinters() {
    // The queues the list holds, in the system's order, against the system's list now.
    m_service->refreshPrinters();
    const std::vector<std::string> names = m_service->printerNames();
    // One slot per listed printer, placed by the system index each item holds.
    std::vector<std::string> listed(static_cast<std::size_t>(m_printers->items().count()));
    for (const JItem* item : m_printers->items()) {
        const int index = item->getInt(kPrinterIndex);
        // An index outside the list means the items no longer match the system, so the list is
        // rebuilt.
        if (index < 0 || index >= static_cast<int>(listed.size())) return replacePrinters();
        listed[static_cast<std::size_t>(index)] = item->getValue(kPrinterQueue);
    }
    // Same queues in the same order: nothing changes. A list of 2 against 3 system names never
    // compares equal, so it is rebuilt.
    if (listed == names) return false;
    return replacePrinters();
}

bool PreviewCommands::replacePrinters() {
    // Each printer's set-up is kept before its item goes; a queue that is still there finds
    // it again. "No Printer" chosen stays chosen.
    const bool none = &m_printers->activePrinter() == &m_printers->noPrinter();
    // Stored before the items are made again from the service.
    m_printers->storeAll();
    m_printers->createPrinterItems(m_service.get());
    if (none) m_printers->selectPrinter(m_printers->noPrinter(), *m_service);
    // The pages must not keep the printer item that went.
    m_preview->setPrinter(&m_printers->activePrinter());
    // The Help page is told its page set-up changed, then the menu and set-up controls are rebuilt
    // for the new items.
    m_window.helpPageSetupChanged();
    buildPrinterMenu();
    showPageSetUp();
    return true;
}

void PreviewCommands::replacePrinterService(std::unique_ptr<PrinterService> service) {
    m_service = std::move(service);
    // The list, menu and preview printer are rebuilt from the new service.
    replacePrinters();
}

void PreviewCommands::choosePrinter(JItem& item) {
    m_printers->selectPrinter(item, *m_service);
    // The preview learns of the new printer later, when handleNotifications sees this
    // notification.
    m_window.hub().post(kChannelWindow, kNotifyPrinterChanged);
    const JItem* active = &m_printers->activePrinter();
    for (std::size_t i = 0; i < m_printerActions.size(); ++i) {
        const JItem* shown = i < static_cast<std::size_t>(m_printers->items().count())
                                 ? m_printers->items().at(static_cast<int>(i))
                                 : &m_printers->noPrinter();
        m_printerActions[i]->setChecked(shown == active);
    }
}

void PreviewCommands::storePrinterSettings() {
    m_printers->storeAll();
}

void PreviewCommands::showPageSetUp() {
    // The orientation shown always comes from the active printer's landscape bit.
    const bool landscape = m_printers->activePrinter().hasBits(kPrinterFlags, kPrinterLandscape);
    if (m_landscapeItem != nullptr) m_landscapeItem->setChecked(landscape);
    m_landscapeButton->setChecked(landscape);
    m_portraitButton->setChecked(!landscape);
    if (m_columnCount == nullptr) return;  // the page is not made yet: it shows them when made
    const int32_t column = m_store.preferenceInt(kPrefClassRoll, kPrefIntD);
    // A stored column count outside 0 to 40 shows as Auto.
    m_columnCount->setCurrentIndex(column >= 0 && column <= 40 ? column : 0);
    m_nameWidth->setCurrentIndex(
        namePercentIndexOf(m_store.preferenceInt(kPrefAdvanced, kAdvancedNamePercent)));
}

void PreviewCommands::setLandscape(bool on) {
    m_window.runCommand("landscapeAction", [this, on] {
        // The bit is changed on the active printer and stored with it, so the choice stays with
        // that printer.
        JItem& printer = m_printers->activePrinter();
        if (on)
            printer.setBits(kPrinterFlags, kPrinterLandscape);
        else
            printer.clearBits(kPrinterFlags, kPrinterLandscape);
        m_printers->store(printer);
        // With items on separate pages the report is made again: its pages were made by the
        // report itself and cannot be rebuilt from a kept table.
        rendering([this] { m_preview->refresh(m_store, m_preview->controls.separateItems); });
    });
    // Run whether or not the command ran, so a refused change puts the buttons and item back to
    // the printer's orientation.
    showPageSetUp();
    m_window.helpPageSetupChanged();
}

void PreviewCommands::setZoomMode(int mode) {
    pane()->setZoomMode(mode);
}

// ---- notifications ----

void PreviewCommands::handleNotifications(JNotifyView& hub) {
    if (hub.testAndClear(kChannelWindow, kNotifyPrinterChanged)) {
        // The orientation notification posted next is tested on the line below, so it is handled
        // in this same call.
        m_preview->setPrinter(&m_printers->activePrinter());
        m_window.helpPageSetupChanged();
        hub.post(kChannelWindow, kNotifyOrientationChanged);
    }
    if (hub.testAndClear(kChannelWindow, kNotifyOrientationChanged)) showPageSetUp();
    // A rebuild asked for while pages are being made waits for the next round.
    if (!m_rendering && hub.testAndClear(kChannelStore, kStorePreviewRebuild)) makePreview();
    if (hub.testAndClear(kChannelWindow, kNotifyShellRefresh) && m_pane != nullptr)
        m_pane->pagesChanged();
}

void PreviewCommands::pageSelected() {
    // Showing the preview page runs a pending rebuild now; with none pending, or while pages are
    // being made, the pane just takes the pages afresh.
    if (!m_rendering && m_window.hub().testAndClear(kChannelStore, kStorePreviewRebuild))
        makePreview();
    else
        pane()->pagesChanged();
}

bool PreviewCommands::makePreview() {
    bool made = false;
    rendering([&] { made = m_preview->makePreview(m_store); });
    // The pane may not exist yet; once built it shows the pages when made.
    if (m_pane != nullptr) m_pane->pagesChanged();
    return made;
}

template <typename Work>
void PreviewCommands::rendering(Work&& work) {
    // A second call while pages are being made does nothing, and its work is dropped.
    if (m_rendering) return;
    JAppGraphicsPages& pages = m_preview->pages();
    m_rendering = true;
    // A stop asked for in the last run does not carry over to this one.
    m_stop = false;
    StopFilter filter(m_stop);
    qApp->installEventFilter(&filter);
    pages.stopRequested = [this] { return m_stop; };
    // The status line says how far the pages are; the window keeps drawing meanwhile.
    pages.onPageAdded = [](int count) {
        // Events are processed only every tenth page (10, 20, ...), so Escape is seen and the
        // window redrawn without slowing every page.
        if (count % 10 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    };
    // The destructor runs even when the work throws, so the filter and both callbacks are always
    // removed and the flag cleared; Done is declared after the filter, so it is destroyed first
    // and the filter is never left installed after it dies.
    struct Done {
        PreviewCommands& self;
        StopFilter& filter;
        ~Done() {
            qApp->removeEventFilter(&filter);
            self.m_preview->pages().stopRequested = nullptr;
            self.m_preview->pages().onPageAdded = nullptr;
            self.m_rendering = false;
        }
    } done{*this, filter};
    work();
}

// ---- commands ----

void PreviewCommands::printReport(int kind) {
    bool ran = false;
    rendering([&] { ran = m_preview->runReport(kind, m_store); });
    // The preview page is shown only when the report actually ran.
    if (ran) m_window.showPreviewPage();
}

bool PreviewCommands::printPages(bool currentOnly) {
    JItem& printer = m_printers->activePrinter();
    // With No Printer chosen nothing is opened, and the error is shown.
    if (&printer == &m_printers->noPrinter()) {
        m_store.hub().showError(message(kMsgNoPrinterChosen));
        return false;
    }
    // Trace lines go to the action log only when the advanced debug-printer flag is set.
    const bool debug =
        (m_store.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedDebugPrinter) != 0;
    auto trace = [&](int number, char step) {
        if (debug) m_store.undoList().actionLog().add(traceLine(number, step));
    };
    trace(kMsgTracePreview, 'A');
    trace(kMsgTraceControl, 'A');
    // The service is given the printer's orientation before the job is opened.
    m_service->setLandscape(printer.hasBits(kPrinterFlags, kPrinterLandscape));
    std::string error;
    std::unique_ptr<JPrintJob> job = m_service->openJob(message(kMsgPrintJobTitle), error);
    if (!job) {
        trace(kMsgTraceControl, 'E');
        m_store.hub().showError(formatMessage(kMsgJobRefused, {}, {printer.name()}));
        return false;
    }
    trace(kMsgTraceControl, 'B');
    trace(kMsgTracePreview, 'B');
    // A failure while printing is reported as an error and the status line is left unchanged.
    try {
        if (currentOnly)
            m_preview->printPage(m_store, *job);
        else
            m_preview->printAll(m_store, *job);
    } catch (const std::exception& e) {
        trace(kMsgTracePreview, 'C');
        m_store.hub().showError(e.what());
        return false;
    }
    trace(kMsgTracePreview, 'D');
    m_store.hub().showStatus(formatMessage(kMsgPagesPrinted, {job->pageCount()}, {printer.name()}));
    return true;
}

bool PreviewCommands::printToPdf(const std::string& chosen) {
    std::string path = chosen;
    // No path given: the save dialog asks for one.
    if (path.empty()) {
        FileDialog dialog;
        dialog.title = message(kMsgPdfTitle);
        dialog.filter = message(kMsgPdfFilter);
        dialog.defaultExtension = "pdf";
        const std::string& markbook = m_store.fileName();
        // For a markbook at "/a/b/marks.x" the dialog starts in "/a/b" offering "marks.pdf";
        // completeBaseName drops only the last suffix.
        if (!markbook.empty()) {
            const QFileInfo info(fromPath(markbook));
            dialog.initialFolder = toPath(info.absolutePath());
            dialog.fileName = toPath(info.completeBaseName() + QStringLiteral(".pdf"));
        }
        if (!m_window.dialogs().chooseSaveFile(dialog)) return false;
        path = dialog.fileName;
    }
    // The chooser leaves the question to us, so it is asked the same way as everywhere else.
    if (QFileInfo::exists(fromPath(path)) &&
        !askOverwrite(m_window.dialogs(), kMsgOverwritePath, {path}))
        return false;
    const JItem& printer = m_printers->activePrinter();
    // The pages go through the one file writer: to a temporary file beside the chosen one,
    // which replaces it only once every page is written, so a failure leaves an older file as
    // it was; or straight through to a pipe or device.
    auto fail = [&](const std::string& reason) {
        m_store.hub().showError(formatMessage(kMsgPdfNotWritten, {}, {path, trim(reason)}));
        return false;
    };
    int32_t pages = 0;
    try {
        OutputFile file(path);
        std::string failure;
        PdfPrintJob job(message(kMsgPrintJobTitle), printer.getInt(kPrinterWidth),
                        printer.getInt(kPrinterHeight),
                        printer.hasBits(kPrinterFlags, kPrinterLandscape), 300,
                        [&file, &failure](std::string_view bytes) {
                            // After the first write failure every later write is refused, so the
                            // job stops sending bytes.
                            if (!failure.empty()) return false;
                            try {
                                file.write(bytes);
                                return true;
                            } catch (const JIOException& e) {
                                failure = e.text();
                                return false;
                            }
                        });
        m_preview->printAll(m_store, job);
        pages = job.pageCount();
        // A write failure is reported first; the file is committed only when neither the writes
        // nor the job failed.
        if (!failure.empty()) return fail(failure);
        if (job.failed()) return fail(systemErrorText(EIO));
        file.commit();
    } catch (const JIOException& e) {
        return fail(e.text());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    m_store.hub().showStatus(formatMessage(kMsgPagesWritten, {pages}, {path}));
    return true;
}

void PreviewCommands::copyToClipboard() {
    JStringTable table;
    // The pages' contents are put into a string table, which the clipboard writer then writes.
    m_preview->pages().exportForClipboard(table);
    JStringTableClipboardWriter writer;
    table.write(writer, true);
}

}  // namespace qo::gui
