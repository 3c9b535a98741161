// The main window as the program starts it: the preference file in the settings folder, the
// sample copied into the data folder, the markbook named on the command line, the File
// commands through the command gate, and the shut-down that saves.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "files/markbook_fixture.h"
#include "foundation/clock.h"
#include "foundation/notify_view.h"
#include "gui/main_window.h"
#include "gui/marks_grid.h"
#include "gui/status_line.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "shell/command_line.h"
#include "shell/delphi_preferences.h"

using namespace qo;
using namespace qo::gui;

namespace {

struct Folders {
    test::TempDir settings;
    test::TempDir data;
    test::TempDir program;
    test::TempDir books;
};

class ShellWindow : public ::testing::Test {
protected:
    ShellWindow() : book(folders.books.file("Year 7.mk")) { test::writeSample(book); }

    std::unique_ptr<TmainQOT32> start(const std::vector<std::string>& arguments) {
        auto window = std::make_unique<TmainQOT32>(hub, folders.settings.path(),
                                                   folders.data.path(), folders.program.path());
        window->setFileWaits(waits);
        window->setCommandLine(parseCommandLine(arguments, fileSystemProbe()));
        window->idleStep();  // start-up complete, then the open request
        window->idleStep();
        return window;
    }

    QAction* fileAction(TmainQOT32& window, const char* name) {
        return window.menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }

    Folders folders;
    std::string book;
    JNotifyView hub;
    test::ZeroWaits waits;
};

TEST_F(ShellWindow, StartUpOpensTheMarkbookNamedOnTheCommandLine) {
    test::writeBytes(folders.program.file("sample.mk"), "the sample");
    auto window = start({book});
    EXPECT_TRUE(window->firstRun());
    EXPECT_EQ(window->store().fileName(), book);
    EXPECT_EQ(window->windowTitle(), QString::fromStdString("QO-Tally - " + book));
    EXPECT_EQ(window->tabTexts(), (QStringList{" All Students ", " 7A ", " 7B ", " Outcomes ",
                                               " Print Preview ", " Help "}));
    EXPECT_TRUE(lockMarkerExists(book));
    EXPECT_EQ(window->recentFileCaptions(), QStringList{"&1 Year 7.mk"});
    // The folder of each recent markbook shows beside its name.
    auto* recent = window->findChild<QMenu*>(QStringLiteral("recentMenu"));
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->toolTipsVisible());
    EXPECT_EQ(recent->actions().front()->toolTip().toStdString(), book.substr(0, book.rfind('/')));
    // The grid was rebuilt after the open: a row for every shown student, the first one current.
    auto* grid = window->findChild<gui::MarksGrid*>(QStringLiteral("marksGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->gridGeometry().rowCount, 3 + window->store().view().count());
    EXPECT_GE(grid->currentRow(), 3);
    // A new user's data folder receives the sample.
    EXPECT_EQ(test::readBytes(folders.data.file("sample.mk")), "the sample");

    // A class tab filters the store's view; the first tab shows everyone again.
    window->selectTab(2);
    EXPECT_EQ(window->store().currentClass().name(), "7B");
    window->selectTab(0);
    EXPECT_TRUE(window->store().viewsAllStudents());
}

TEST_F(ShellWindow, TheFileMenuHoldsTheBuiltCommands) {
    auto window = start({});
    EXPECT_EQ(window->windowTitle(), "QO-Tally - Untitled");
    QMenu* file = window->menuBar()->findChild<QMenu*>("fileMenu");
    ASSERT_NE(file, nullptr);
    QStringList texts;
    for (QAction* action : file->actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_EQ(texts,
              (QStringList{"&New", "&Open...", "&Recent files", "&Save", "Save &As...", "&Close",
                           "Close &without saving", "Re&name...", "&Delete...",
                           "Create &backups...", "A&dvanced", "&Import", "&Export", "E&xit"}));
    EXPECT_EQ(window->recentFileCaptions(), QStringList{"<none>"});
    ASSERT_NE(fileAction(*window, "exportCsvAction"), nullptr);
}

TEST_F(ShellWindow, AGateRefusalShowsItsErrorLine) {
    auto window = start({});
    // Untitled: a command that needs a named markbook is refused.
    EXPECT_FALSE(window->beginCommand(-1, kGateNamed));
    EXPECT_EQ(window->statusLine()->coreText(), " A markbook must be open to do this action.");
    EXPECT_TRUE(window->errorLineHeld());
    EXPECT_FALSE(window->commandRunning());

    // Inside a running command only a busy-ok one may start.
    bool plain = true;
    bool busyOk = false;
    window->runCommand(18753, 0, [&] {
        plain = window->beginCommand(18751, 0);
        busyOk = window->beginCommand(18753, kGateBusyOk);
        if (busyOk) window->endCommand();
    });
    EXPECT_FALSE(plain);
    EXPECT_TRUE(busyOk);
    EXPECT_EQ(window->statusLine()->coreText(), " Please wait for current action to end...");
    EXPECT_FALSE(window->commandRunning());
    EXPECT_FALSE(hub.isBusy());
    // The commands that passed are in the action log by name.
    const JActionList& log = window->store().undoList().actionLog();
    EXPECT_TRUE(log.contains("File|Save"));
}

TEST_F(ShellWindow, AnExceptionInACommandIsReportedAndTheGateReopens) {
    auto window = start({book});
    window->runCommand(18757, 0, [] { throw std::out_of_range("row 99 of 3"); });
    EXPECT_EQ(window->statusLine()->coreText(),
              " The last action generated an internal error and may not be complete.");
    EXPECT_FALSE(window->commandRunning());
    EXPECT_FALSE(hub.isBusy());
    EXPECT_TRUE(test::readBytes(folders.settings.file("QOTALLY2.LOG")).find("row 99 of 3") !=
                std::string::npos);
    // The next command runs.
    bool ran = false;
    window->runCommand(18753, kGateBusyOk, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(ShellWindow, ClosingTheWindowSavesAModifiedMarkbookAndThePreferences) {
    {
        auto window = start({book});
        JQotBuffer& store = window->store();
        store.students().at(0)->set(resultSlot(store.tasks().at(0)->key()), "47");
        store.setModified();
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(lockMarkerExists(book));
    }
    {
        test::Workbench bench;
        ASSERT_TRUE(bench.files.openMarkbook(book));
        EXPECT_EQ(
            bench.store.students().at(0)->getValue(resultSlot(bench.store.tasks().at(0)->key())),
            "47");
        bench.files.resetMarkbook();
    }
    // The next start reads what the last one wrote: the recent file is back in the menu.
    const std::string cfg = test::readBytes(folders.settings.file("qotally2.cfg"));
    EXPECT_NE(cfg.find("MRU1.Str A=" + book + "\r\n"), std::string::npos);
    auto again = start({});
    EXPECT_FALSE(again->firstRun());
    // The placement and the recent files come back when the window is first shown.
    again->show();
    EXPECT_EQ(again->recentFileCaptions(), QStringList{"&1 Year 7.mk"});
    again->close();
}

TEST_F(ShellWindow, RecentFilesAndCloseGoThroughTheMarkbookFiles) {
    auto window = start({book});
    fileAction(*window, "closeAction")->trigger();
    EXPECT_EQ(window->windowTitle(), "QO-Tally - Untitled");
    EXPECT_FALSE(lockMarkerExists(book));
    EXPECT_EQ(window->tabTexts().size(), 4);
    // Closed, the new empty markbook makes a backup when it is first opened again.
    EXPECT_NE(window->store().preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedMakeBackup, 0);
    EXPECT_FALSE(window->store().isModified());

    window->fileOpenRecent(0);
    EXPECT_EQ(window->store().fileName(), book);
    EXPECT_TRUE(lockMarkerExists(book));
    // Unchanged, it closes without a question and without a save.
    const std::string before = test::readBytes(book);
    fileAction(*window, "closeWithoutSavingAction")->trigger();
    EXPECT_EQ(window->windowTitle(), "QO-Tally - Untitled");
    EXPECT_FALSE(lockMarkerExists(book));
    EXPECT_EQ(test::readBytes(book), before);
    window->fileOpenRecent(0);
    EXPECT_EQ(window->store().fileName(), book);

    // A recent file that has gone is reported and the open markbook stays.
    const std::string other = folders.books.file("Gone.mk");
    test::writeSample(other);
    window->openMarkbookFile(other);
    std::remove(other.c_str());
    ASSERT_EQ(window->preferenceView().recentFile(0), other);
    window->fileOpenRecent(0);
    EXPECT_EQ(window->store().fileName(), other);
    EXPECT_NE(window->statusLine()->coreText().find("Gone.mk"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ShellWindow, EditUndoFollowsTheUndoListAndTakesBackTheLastCommand) {
    auto window = start({book});
    QAction* undo = window->menuBar()->findChild<QAction*>(QStringLiteral("undoAction"));
    ASSERT_NE(undo, nullptr);
    window->idleStep();
    EXPECT_FALSE(undo->isEnabled());  // a freshly opened markbook has nothing to undo

    JQotBuffer& store = window->store();
    JItem* student = store.view().at(0);
    JItem* task = store.tasks().at(0);
    const std::string before(resultText(*student, *task));
    store.undoList().beginGroup();
    store.recordStudentEdit(*student);
    store.setCellText(store.rowOfStudent(*student), store.columnOfTask(*task), "7");
    store.undoList().endGroup();
    window->idleStep();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->toolTip().toStdString(), "Undo edited " + student->name());

    undo->trigger();
    window->idleStep();
    EXPECT_EQ(std::string(resultText(*student, *task)), before);
    EXPECT_FALSE(undo->isEnabled());
}

// What the teacher typed into the cell is in the file after File > Exit, with no other step.
TEST_F(ShellWindow, AMarkStillInTheEditorIsSavedWhenTheWindowCloses) {
    {
        auto window = start({book});
        window->idleStep();
        MarksGrid* grid = window->marksGrid();
        ASSERT_TRUE(grid->selectCell(kGridFirstStudentRow, kGridFirstTaskColumn));
        ASSERT_TRUE(grid->openEditor());
        grid->editor()->setText("7");
        EXPECT_TRUE(window->close());
    }
    test::Workbench bench;
    ASSERT_TRUE(bench.files.openMarkbook(book));
    const JItem* brown = bench.store.students().at(0);  // the first row, sorted by name
    EXPECT_EQ(brown->getValue(kStudentFamily), "Brown");
    EXPECT_EQ(std::string(resultText(*brown, *bench.store.taskItems().at(0))), "7");
    bench.files.resetMarkbook();
}

// The edit delay counts from the last activity: clicking cells keeps a name-editing mode on.
TEST_F(ShellWindow, SelectingCellsKeepsANameEditingModeOn) {
    test::writeSample(book, [](JQotBuffer& store) {
        store.preference(kPrefAdvanced)->setInt(kPrefIntA, 1);  // one second
    });
    struct : Clock {
        int64_t now = 0;
        int64_t milliseconds() override { return now; }
    } clock;
    auto window = start({book});
    window->setClock(clock);
    window->idleStep();
    QAction* studentNames = fileAction(*window, "editStudentNamesAction");
    ASSERT_NE(studentNames, nullptr);
    studentNames->trigger();
    ASSERT_TRUE(window->nameEditing().isOn(NameEditMode::Student));
    clock.now += 1100;
    ASSERT_TRUE(window->marksGrid()->selectCell(kGridFirstStudentRow + 1, kGridFirstTaskColumn));
    window->idleStep();
    EXPECT_TRUE(window->nameEditing().isOn(NameEditMode::Student));
    clock.now += 1100;
    window->idleStep();
    EXPECT_FALSE(window->nameEditing().isOn(NameEditMode::Student));
}

}  // namespace
