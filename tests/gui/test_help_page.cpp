// The Help page in the window: the help commands without a help file, the tree, Contents, Find
// text and Browse all topics, paging through the gate, the tip of the day at start-up; and, on a
// real X server, pictures of the page for a person to look at.
#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

#include "files/markbook_fixture.h"
#include "foundation/notify_view.h"
#include "gui/cp1252.h"
#include "gui/help_page.h"
#include "gui/main_window.h"
#include "gui/page_pane.h"
#include "gui/status_line.h"
#include "pages/printing.h"
#include "pages/recording_canvas.h"
#include "sample_window.h"

using namespace qo;
using namespace qo::gui;

namespace {

const char* const kHelp =
    "Getting started\r\nWelcome\r\n^Welcome\r\n\r\nA markbook holds classes.\r\n_\r\n"
    "Getting started\r\nOpening\r\nFile > Open opens a markbook.\r\n_\r\n"
    "Calculations\r\nWeight\r\nA weighted total of tasks.\r\n_\r\n"
    "Tip of the day\r\nOne\r\nPress F1 for help.\r\n_\r\n"
    "Tip of the day\r\nTwo\r\nTag tasks to print them.\r\n_\r\n";

QAction* helpAction(TmainQOT32& window, const char* name) {
    return window.menuBar()
        ->findChild<QMenu*>(QStringLiteral("helpMenu"))
        ->findChild<QAction*>(QString::fromLatin1(name));
}

QAction* toolButton(HelpPage& page, int index) {
    QList<QAction*> buttons;
    for (QAction* a : page.toolBar()->actions())
        if (!a->isSeparator()) buttons << a;
    return buttons.at(index);
}

// A printer that counts the pages it is given and the titles of its jobs.
struct CountingPrinter : PrinterService {
    struct Job : JPrintJob {
        explicit Job(CountingPrinter& p) : printer(p) {}
        void beginDocument() override {}
        void endDocument() override {}
        JCanvas& nextPageCanvas() override {
            ++printer.pages;
            return canvas;
        }
        JDimension getPageSize() const override { return {2480, 3508}; }
        int32_t getResolution() const override { return 300; }
        std::string toString() const override { return "counting"; }
        CountingPrinter& printer;
        RecordingCanvas canvas{300};
    };
    std::vector<std::string> printerNames() override { return {"Counting"}; }
    int currentIndex() override { return 0; }
    void makeCurrent(int) override {}
    bool measurePage(JDimension&, int32_t&, std::string&) override { return false; }
    std::unique_ptr<JPrintJob> openJob(const std::string& title, std::string&) override {
        titles.push_back(title);
        return std::make_unique<Job>(*this);
    }
    int pages = 0;
    std::vector<std::string> titles;
};

QString currentNode(HelpPage& page) {
    return page.tree()->currentItem() != nullptr ? page.tree()->currentItem()->text(0) : QString();
}

}  // namespace

TEST(HelpPage, CommandsSayTheHelpFileIsMissing) {
    JNotifyView hub;
    TmainQOT32 window(hub);
    window.loadHelp("/no/such/folder/qotallyhelp.shp");
    helpAction(window, "helpContentsAction")->trigger();
    window.idleStep();
    EXPECT_EQ(window.statusLine()->coreText(),
              " The Help file QOTALLYhelp.shp is missing from the program folder.");
    EXPECT_NE(window.currentPage(), TmainQOT32::kPageHelp);
}

TEST(HelpPage, TreeContentsFindAndBrowse) {
    test::TempDir folder;
    test::writeBytes(folder.file("qotallyhelp.shp"), kHelp);
    JNotifyView hub;
    TmainQOT32 window(hub);
    window.loadHelp(folder.file("qotallyhelp.shp"));
    window.idleStep();  // start-up completes
    HelpPage& page = *window.helpPage();

    // The root, the first topic under it, then a node per section.
    QTreeWidgetItem* root = page.tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Help");
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(root->child(0)->text(0), "Welcome");
    EXPECT_EQ(root->child(1)->text(0), "Getting started");
    // Tips go by their first words.
    EXPECT_EQ(root->child(3)->child(1)->text(0), "Tag tasks to print them.");

    helpAction(window, "helpContentsAction")->trigger();
    EXPECT_EQ(window.currentPage(), TmainQOT32::kPageHelp);
    EXPECT_EQ(currentNode(page), "Welcome");
    // Folded to the sections, at the pane's width.
    EXPECT_TRUE(root->isExpanded());
    EXPECT_FALSE(root->child(1)->isExpanded());
    EXPECT_EQ(page.pane()->zoomMode(), PagePane::kFitWidth);
    EXPECT_EQ(page.helpPages().shownTopic(), 0);

    // Find continues after the topic found, and wraps round to find it again.
    page.findBox()->setEditText("  WEIGHT ");
    window.helpFindText();
    EXPECT_EQ(currentNode(page), "Weight");
    window.helpFindText();
    EXPECT_EQ(currentNode(page), "Weight");
    EXPECT_EQ(page.findBox()->count(), 1);
    page.findBox()->setEditText("nowhere");
    window.helpFindText();
    window.idleStep();
    EXPECT_EQ(window.statusLine()->coreText(), " Cannot find \"nowhere\" in Help folder.");

    helpAction(window, "helpBrowseAllAction")->trigger();
    EXPECT_EQ(page.pane()->pageCount(), 5);
    EXPECT_EQ(currentNode(page), "Help");
    toolButton(page, 3)->trigger();  // the last page
    EXPECT_EQ(page.pane()->pageIndex(), 4);
    toolButton(page, 0)->trigger();  // the first page
    EXPECT_EQ(page.pane()->pageIndex(), 0);
    // The View menu's page items turn the help pages while the Help page is shown.
    window.findChild<QAction*>(QStringLiteral("nextPageAction"))->trigger();
    EXPECT_EQ(page.pane()->pageIndex(), 1);

    // Print all, then Print one page.
    CountingPrinter printer;
    window.setPrinterService(&printer);
    toolButton(page, 9)->trigger();
    toolButton(page, 10)->trigger();
    EXPECT_EQ(printer.pages, 6);
    EXPECT_EQ(printer.titles, (std::vector<std::string>{"QO-Tally Help", "QO-Tally Help"}));
}

TEST(HelpPage, TheFirstStartWithoutAMarkbookShowsTheFirstTip) {
    test::TempDir settings;
    test::TempDir folder;
    test::writeBytes(folder.file("qotallyhelp.shp"), kHelp);
    JNotifyView hub;
    TmainQOT32 window(hub, settings.path());
    window.loadHelp(folder.file("qotallyhelp.shp"));
    ASSERT_TRUE(window.firstRun());
    window.idleStep();  // start-up completes
    EXPECT_EQ(window.currentPage(), TmainQOT32::kPageHelp);
    EXPECT_EQ(currentNode(*window.helpPage()), "Press F1 for help.");
    EXPECT_EQ(window.helpPage()->pane()->zoomMode(), PagePane::kFitWidth);
}

// The Help page as a teacher sees it: the tip at start-up, the tree unfolded by Index, and a
// found text, with the help the program ships.
TEST(Screenshot, HelpPage) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    const QString folder = QString::fromUtf8(QO_BUILD_DIR) + "/screenshots";
    QDir().mkpath(folder);
    test::TempDir settings;
    JNotifyView hub;
    TmainQOT32 window(hub, settings.path());
    window.loadHelp(std::string(QO_BUILD_DIR) + "/resources/qotallyhelp.shp");
    ASSERT_TRUE(window.helpPage()->hasTopics());
    window.resize(1100, 760);
    window.show();
    test::processEventsUntil(5000, [&] { return window.helpPage()->hasPages(); });
    test::processEventsFor(300);
    EXPECT_TRUE(currentNode(*window.helpPage()).startsWith("Made a mistake?"));
    EXPECT_TRUE(window.grab().save(folder + "/help_tip.png", "PNG"));

    helpAction(window, "helpIndexAction")->trigger();
    window.helpPage()->tree()->scrollToTop();
    test::processEventsFor(200);
    EXPECT_TRUE(window.grab().save(folder + "/help_index.png", "PNG"));

    window.helpPage()->findBox()->setEditText("weighted");
    window.helpFindText();
    test::processEventsFor(300);
    EXPECT_FALSE(currentNode(*window.helpPage()).isEmpty());
    EXPECT_TRUE(window.grab().save(folder + "/help_found.png", "PNG"));
    window.close();
}
