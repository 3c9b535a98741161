#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>

#include "colour_checks.h"
#include "foundation/notify_view.h"
#include "gui/app_icons.h"
#include "gui/cp1252.h"
#include "gui/main_window.h"
#include "gui/marks_grid.h"
#include "gui/status_line.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"

using namespace qo;
using namespace qo::gui;

namespace {

JMkClassItem* addClass(JQotBuffer& store, const char* name, const char* teacher) {
    JMkClassItem* klass = store.newClass();
    klass->set(kClassName, name);
    klass->set(kClassTeacherFamily, teacher);
    return klass;
}

}  // namespace

TEST(MainWindow, TabStripPagesAndTitle) {
    JNotifyView hub;
    TmainQOT32 window(hub);
    EXPECT_EQ(window.windowTitle(), "QO-Tally - Untitled");
    EXPECT_EQ(window.pages()->count(), 4);
    EXPECT_EQ(window.tabTexts(),
              (QStringList{" All Students ", " Outcomes ", " Print Preview ", " Help "}));

    addClass(window.store(), "7A", "Smith");
    addClass(window.store(), "7B", "Jones");
    hub.post(kChannelStore, kStoreRebuildTabs);
    window.idleStep();
    EXPECT_EQ(window.tabTexts(), (QStringList{" All Students ", " 7A ", " 7B ", " Outcomes ",
                                              " Print Preview ", " Help "}));

    // With "Show teacher on tabs" the family name follows the class name.
    window.store().preference(kPrefAppearance)->setBits(kPrefFlags, kAppearShowTeacherOnTabs);
    window.rebuildTabs();
    EXPECT_EQ(window.tabTexts().at(2), " 7B Jones ");

    // The path is the file system's: an accented folder name is shown as it is spelt there.
    window.store().setFileName("/home/t/caf\xC3\xA9/year7.mk");
    hub.post(kChannelStore, kStoreMarkbookWritten);
    window.idleStep();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("QO-Tally - /home/t/caf\u00E9/year7.mk"));
    EXPECT_NE(window.menuBar()->actions().size(), 0);
}

// Every icon is drawable, from the desktop's theme or from the program's own drawings (the
// offscreen platform has no theme, so these are the bundled ones): a broken or missing SVG, or
// Qt without its SVG plugin, gives an empty picture.
TEST(MainWindow, TheWindowAndItsToolbarButtonsHaveIcons) {
    JNotifyView hub;
    TmainQOT32 window(hub);
    EXPECT_FALSE(window.windowIcon().pixmap(48).isNull());
    const QList<QAction*> buttons = window.toolBar()->actions();
    ASSERT_GE(buttons.size(), 3);
    for (const QAction* button : buttons) {
        if (button->isSeparator()) continue;
        EXPECT_FALSE(button->icon().pixmap(24).isNull()) << button->objectName().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }
    EXPECT_EQ(window.toolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (const char* name : {"document-open", "document-save", "edit-undo", "edit-copy",
                             "edit-paste", "view-sort-ascending"})
        EXPECT_FALSE(themedIcon(name).pixmap(24).isNull()) << name;
}

TEST(MainWindow, TabsSelectPagesAndClassesAndSurviveARebuild) {
    JNotifyView hub;
    TmainQOT32 window(hub);
    addClass(window.store(), "7A", "Smith");
    JMkClassItem* b = addClass(window.store(), "7B", "Jones");
    window.rebuildTabs();

    window.selectTab(2);
    EXPECT_EQ(window.currentPage(), TmainQOT32::kPageMarks);
    EXPECT_EQ(&window.store().currentClass(), b);
    window.selectTab(3);
    EXPECT_EQ(window.currentPage(), TmainQOT32::kPageOutcomes);
    window.selectTab(5);
    EXPECT_EQ(window.currentPage(), TmainQOT32::kPageHelp);
    window.selectTab(0);
    EXPECT_TRUE(window.store().viewsAllStudents());

    // The tab follows the store's class: a new class is current, and the class tab is kept
    // when the strip is rebuilt with a class added before it.
    window.selectTab(2);
    addClass(window.store(), "8C", "Brown");
    window.rebuildTabs();
    EXPECT_EQ(window.tabStrip()->tabText(window.tabStrip()->currentIndex()), " 8C ");
    window.store().setCurrentClass(b);
    window.rebuildTabs();
    EXPECT_EQ(window.tabStrip()->tabText(window.tabStrip()->currentIndex()), " 7B ");
}

// Under a dark desktop theme the window stays dark and readable: the status line is a tint of
// the dark background, the grid's fixed part and cells are dark with light text.
TEST(MainWindow, FollowsADarkPalette) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(qo::test::darkPalette());
    {
        JNotifyView hub;
        TmainQOT32 window(hub);
        window.resize(800, 500);
        hub.showError(" A markbook must be open to do this action.");
        const QPalette line = window.statusLine()->palette();
        EXPECT_LT(line.color(QPalette::Window).lightness(), 128);
        EXPECT_GE(
            qo::test::contrast(line.color(QPalette::Window), line.color(QPalette::WindowText)),
            4.5);
        MarksGrid* grid = window.marksGrid();
        ASSERT_NE(grid, nullptr);
        grid->resize(600, 300);
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        grid->paintCells(painter, image.size());
        painter.end();
        EXPECT_LT(QColor(image.pixel(2, 2)).lightness(), 128);  // the fixed corner
        EXPECT_LT(QColor(image.pixel(image.width() - 3, image.height() - 3)).lightness(), 128);
    }
    QApplication::setPalette(before);
}

TEST(MainWindow, StatusAndErrorLinesAreColouredAndTheErrorIsHeld) {
    JNotifyView hub;
    TmainQOT32 window(hub);
    hub.showStatus(" Opening x...");
    EXPECT_EQ(window.statusLine()->coreText(), " Opening x...");
    EXPECT_EQ(window.statusLine()->background(), JLabelStatus::kGreen);

    hub.showError(" A markbook must be open to do this action.");
    EXPECT_EQ(window.statusLine()->background(), JLabelStatus::kYellow);
    EXPECT_TRUE(window.errorLineHeld());
    // A status text does not push a held error line away.
    hub.showStatus(" later");
    EXPECT_EQ(window.statusLine()->coreText(), " A markbook must be open to do this action.");
    window.idleStep();
    EXPECT_TRUE(window.errorLineHeld());
    // Every line the window was told is in the action log, the one it did not show too.
    EXPECT_EQ(window.store().undoList().actionLog().count(), 3);
}

TEST(MainWindow, ProgressBarFollowsTheHub) {
    JNotifyView hub;
    TmainQOT32 window(hub);
    EXPECT_TRUE(window.progressBar()->isHidden());  // no work, no "0%"
    hub.progressStart(4);
    hub.progressStep();
    EXPECT_FALSE(window.progressBar()->isHidden());
    EXPECT_EQ(window.progressBar()->value(), 25);
    hub.progressPosition(4);
    EXPECT_EQ(window.progressBar()->value(), 100);
    // Once the window is idle again the work is over, and the bar empties.
    hub.progressStart(10);
    hub.progressStep();
    window.idleStep();
    EXPECT_EQ(window.progressBar()->value(), 0);
    EXPECT_TRUE(window.progressBar()->isHidden());
}

TEST(MainWindow, AnEscapedExceptionIsReportedAndLogged) {
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    JNotifyView hub;
    TmainQOT32 window(hub, toPath(settings.path()));
    window.runGuarded([] { throw std::runtime_error("index out of range"); });
    EXPECT_EQ(window.statusLine()->coreText(),
              " The last action generated an internal error and may not be complete.");
    EXPECT_TRUE(window.errorLineHeld());
    QFile log(settings.filePath("QOTALLY2.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Unhandled Exception: index out of range"));
}

TEST(MainWindow, StartUpCompleteRunsTheStartUpActionOnce) {
    JNotifyView hub;
    TmainQOT32 window(hub);
    int runs = 0;
    window.setStartupAction([&runs] { ++runs; });
    window.idleStep();
    window.idleStep();
    EXPECT_EQ(runs, 1);
    // Nothing is left pending for ever.
    EXPECT_FALSE(hub.anyPending());
}

// A screen reader and the pointer's tips name every button of the toolbar and both grids.
TEST(MainWindow, ToolbarButtonsAndGridsHaveNamesAndTips) {
    JNotifyView hub;
    TmainQOT32 window(hub);
    QToolBar* bar = window.toolBar();
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) continue;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->accessibleName().isEmpty()) << action->objectName().toStdString();
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
        ++buttons;
    }
    EXPECT_GE(buttons, 10);
    EXPECT_FALSE(window.marksGrid()->accessibleName().isEmpty());
    auto* outcomes = window.findChild<QWidget*>(QStringLiteral("outcomesGrid"));
    ASSERT_NE(outcomes, nullptr);
    EXPECT_FALSE(outcomes->accessibleName().isEmpty());
}
