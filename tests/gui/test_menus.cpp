// The Edit, New, Action and Tools menus, the split view and the grid's pop-up menu on a
// two-class markbook opened as the program opens it: each item passes the command gate and
// reaches the grid tool or the store.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

#include "files/legacy_writer.h"
#include "files/markbook_fixture.h"
#include "files/markbook_protection.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/about_box.h"
#include "gui/cp1252.h"
#include "gui/file_lock_dialog.h"
#include "gui/main_window.h"
#include "gui/marks_grid.h"
#include "gui/modal_script.h"
#include "gui/spell_dialogs.h"
#include "gui/status_line.h"
#include "gui/system_log.h"
#include "gui/toolkit_dialogs.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "shell/command_line.h"
#include "shell/delphi_preferences.h"

using namespace qo;
using namespace qo::gui;

namespace {

class Menus : public ::testing::Test {
protected:
    // The settings folder is declared before book, so it exists when book takes a file name inside
    // it.
    Menus() : book(settings.file("Year 7.mk")) {
        qo::test::writeSample(book);
        // The window is given the settings, data and program folders; the sample markbook sits in
        // the settings folder.
        window = std::make_unique<TmainQOT32>(hub, settings.path(), data.path(), program.path());
        // The file waits are set before the command line is parsed and the first idle step runs
        // the startup open.
        window->setFileWaits(waits);
        // The sample is named on the command line, so the first idle steps open it as the program
        // would at startup.
        window->setCommandLine(parseCommandLine({book}, fileSystemProbe()));
        window->resize(1000, 600);
        // The startup open runs during the idle steps, so the grid is read only afterwards.
        idle();
        grid = window->marksGrid();
    }
    // The window goes first, while the hub and the temporary folders it uses still exist.
    ~Menus() override { window.reset(); }

    void idle() {
        // Four idle steps let notifications posted while handling others settle before a test
        // looks.
        for (int i = 0; i < 4; ++i) window->idleStep();
    }
    void trigger(const char* name) {
        // Actions are found by object name anywhere under the menu bar; a missing one fails the
        // test and leaves this helper at once.
        QAction* action = window->menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        idle();
    }
    // The class tab of the sample's first class (7A: Brown; Nguyen was deleted, Smith is in 7B).
    void viewFirstClass() {
        // Tab 0 is All Students, so tab 1 is the first class's tab.
        window->selectTab(1);
        idle();
    }
    std::string errorLine() const { return window->statusLine()->coreText(); }
    // Family names in the store's current view order, which is how the sorting tests read the
    // order.
    std::vector<std::string> viewFamilies() const {
        std::vector<std::string> names;
        for (const JItem* s : window->store().view()) names.push_back(s->getValue(kStudentFamily));
        return names;
    }

    qo::test::TempDir settings, data, program;
    std::string book;
    JNotifyView hub;
    qo::test::ZeroWaits waits;
    std::unique_ptr<TmainQOT32> window;
    MarksGrid* grid = nullptr;
};

TEST_F(Menus, NewItemsPassTheGateAndUndoTakesThemBack) {
    JQotBuffer& store = window->store();
    ASSERT_TRUE(store.viewsAllStudents());
    // On All Students no class is chosen, so the new student is refused and the count stays at 2.
    trigger("newStudentAction");
    EXPECT_EQ(errorLine(), " A class must be selected to make a new student.");
    EXPECT_EQ(store.students().count(), 2);

    viewFirstClass();
    trigger("newStudentAction");
    // The new student joins 7A, whose view now holds Brown and the new one.
    EXPECT_EQ(store.students().count(), 3);
    EXPECT_EQ(store.view().count(), 2);
    trigger("newTaskAction");
    EXPECT_EQ(store.tasks().count(), 3);
    // A new class becomes current, and its tab is shown.
    trigger("newClassAction");
    EXPECT_EQ(store.classes().count(), 3);
    // The tabs are now All Students, 7A, 7B and the new class, so 3 is the new class's tab.
    EXPECT_EQ(window->tabStrip()->currentIndex(), 3);

    // Undo takes back the newest change first: the class, then the task.
    trigger("undoAction");
    EXPECT_EQ(store.classes().count(), 2);
    trigger("undoAction");
    EXPECT_EQ(store.tasks().count(), 2);
}

TEST_F(Menus, NameModesOpenTheFixedPartAndEditDeleteTakesTheCurrentCellsItem) {
    // On All students there is no class to rename: the switch is refused, and unchecked.
    trigger("editClassNamesAction");
    EXPECT_FALSE(window->menuBar()->findChild<QAction*>("editClassNamesAction")->isChecked());
    EXPECT_EQ(errorLine(), " This action requires a class to be viewed.");
    viewFirstClass();
    JQotBuffer& store = window->store();
    // A class view normally has three fixed header rows; task names mode leaves one.
    EXPECT_EQ(grid->gridGeometry().fixedRows, 3);
    trigger("editTaskNamesAction");
    EXPECT_EQ(grid->gridGeometry().fixedRows, 1);
    auto* taskNames = window->menuBar()->findChild<QAction*>("editTaskNamesAction");
    EXPECT_TRUE(taskNames->isChecked());

    // The task header is now a cell of its own: typing there renames the task.
    ASSERT_TRUE(grid->selectCell(1, kGridFirstTaskColumn));
    // A printable key opens the editor on the task name cell.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "Q");
    QApplication::sendEvent(grid, &key);
    ASSERT_TRUE(grid->isEditing());
    grid->editor()->setText("Quiz");
    // Switching the mode off while the editor is open commits "Quiz" before the header closes.
    trigger("editTaskNamesAction");  // switching the mode off settles the edit
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(store.tasks().at(0)->name(), "Quiz");
    EXPECT_EQ(grid->gridGeometry().fixedRows, 3);

    // A result cell deletes its student; undo brings the student back.
    ASSERT_TRUE(grid->selectCell(kGridFirstStudentRow, kGridFirstTaskColumn));
    const std::string first = store.currentStudent().getValue(kStudentFamily);
    // With a result cell current, Delete removes that cell's student: the deleted list grows to
    // two, counting the one the sample already deleted.
    trigger("deleteAction");
    EXPECT_EQ(store.students().count(), 1);
    EXPECT_EQ(store.deletedStudents().count(), 2);
    trigger("undoAction");
    EXPECT_EQ(store.students().count(), 2);
    // The restored student is found again under the same family name and the given name Kim.
    EXPECT_NE(store.findStudentByName(first, "Kim"), nullptr);

    // A task used by a calculation refuses to go, and says so.
    trigger("editTaskNamesAction");
    ASSERT_TRUE(grid->selectCell(1, kGridFirstTaskColumn));
    trigger("deleteAction");
    EXPECT_EQ(store.tasks().count(), 2);
    EXPECT_NE(errorLine().find("is used in a calculation"), std::string::npos) << errorLine();
}

TEST_F(Menus, SplitViewSharesRowsAndGoesWithTheThirdTask) {
    JQotBuffer& store = window->store();
    window->show();
    window->setSplitView(true);
    // With only the sample's two tasks the split view stays off.
    EXPECT_FALSE(window->splitViewOn()) << "two tasks are too few";

    trigger("newTaskAction");
    window->setSplitView(true);
    ASSERT_TRUE(window->splitViewOn());
    MarksGrid* split = window->splitGrid();
    // The split grid has no fixed columns; the main grid keeps its seven.
    EXPECT_EQ(split->gridGeometry().fixedColumns, 0);
    EXPECT_EQ(grid->gridGeometry().fixedColumns, 7);
    // Both grids are about the same width, within 20 pixels.
    EXPECT_NEAR(split->width(), grid->width(), 20);

    // A cell chosen in one grid is current in both, and an edit shows in both.
    ASSERT_TRUE(split->selectCell(kGridFirstStudentRow + 1, kGridFirstTaskColumn));
    EXPECT_EQ(grid->currentRow(), kGridFirstStudentRow + 1);
    EXPECT_EQ(grid->currentColumn(), kGridFirstTaskColumn);
    // The edit is opened in the split grid, yet its commit must appear in the main grid's cell
    // too.
    ASSERT_TRUE(split->openEditor());
    split->editor()->setText("44");
    split->commitEdit();
    idle();
    EXPECT_EQ(grid->cells().cellText(kGridFirstStudentRow + 1, kGridFirstTaskColumn), "44");

    // Scrolling one grid scrolls the other.
    split->verticalScrollBar()->setMaximum(5);
    grid->verticalScrollBar()->setMaximum(5);
    split->verticalScrollBar()->setValue(1);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 1);

    // Down to two tasks, split view switches itself off.
    ASSERT_TRUE(store.deleteTask(*store.tasks().at(2)));
    idle();
    EXPECT_FALSE(window->splitViewOn());
}

// An edit in progress is committed when the teacher clicks into the other grid or a tab, and
// an edit given up with Escape leaves nothing to undo.
TEST_F(Menus, AnEditInProgressIsCommittedByTheOtherGridAndByATab) {
    JQotBuffer& store = window->store();
    window->show();
    trigger("newTaskAction");
    window->setSplitView(true);
    ASSERT_TRUE(window->splitViewOn());
    MarksGrid* split = window->splitGrid();
    const int row = kGridFirstStudentRow;
    const int column = kGridFirstTaskColumn;
    JItem* student = store.studentAtRow(row);
    const JItem* task = store.taskAtColumn(column);
    const std::string before(resultText(*student, *task));
    // Clearing the records here makes recordCount count only this test's edits.
    store.undoList().clearRecords();

    ASSERT_TRUE(grid->selectCell(row, column));
    ASSERT_TRUE(grid->openEditor());
    grid->editor()->setText("99");
    // A cancelled edit writes nothing and records nothing.
    grid->cancelEdit();
    EXPECT_EQ(store.undoList().recordCount(), 0);

    ASSERT_TRUE(grid->openEditor());
    grid->editor()->setText("41");
    // Selecting a cell in the split grid commits the main grid's open edit first.
    ASSERT_TRUE(split->selectCell(row + 1, column));
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(std::string(resultText(*student, *task)), "41");
    // That commit is undoable like any other edit.
    grid->tool().undo();
    EXPECT_EQ(std::string(resultText(*student, *task)), before);

    ASSERT_TRUE(grid->selectCell(row, column));
    ASSERT_TRUE(grid->openEditor());
    grid->editor()->setText("42");
    // Choosing a tab also commits the edit left open in the grid.
    window->selectTab(0);
    idle();
    EXPECT_EQ(std::string(resultText(*student, *task)), "42");
}

// A teacher's session: a mark typed and left in the cell, a note with an accent typed into
// the note editor and saved, another mark typed and the window closed; the reopened markbook
// holds all three.
TEST_F(Menus, MarksAndAnAccentedNoteTypedInTheWindowAreThereWhenReopened) {
    {
        // One key press with its text, sent straight to the target widget.
        const auto type = [](QWidget* target, int code, const char* text) {
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString::fromLatin1(text));
            QApplication::sendEvent(target, &press);
        };
        ASSERT_TRUE(grid->selectCell(kGridFirstStudentRow, kGridFirstTaskColumn));
        // The "7" stays in the open editor while the note command runs.
        type(grid, Qt::Key_7, "7");
        ASSERT_TRUE(grid->isEditing());
        // The answer must be registered before the command, because the note dialog is modal and
        // the trigger does not return until it closes.
        qo::gui::test::whenShown<SpellBoxDialog>([](SpellBoxDialog& note) {
            note.editor()->setPlainText(
                QString::fromUtf8("Caf\u00e9 visit\nwith \u00e5 and \u00f7"));
            note.okButton()->click();
        });
        trigger("studentNoteAction");
        trigger("saveAction");
        ASSERT_TRUE(grid->selectCell(kGridFirstStudentRow + 1, kGridFirstTaskColumn));
        type(grid, Qt::Key_8, "8");
        // The "8" is still in the editor when the window closes; the reopened markbook must hold
        // it.
        EXPECT_TRUE(window->close());
    }
    // A separate workbench reads the file back from disk, independent of the closed window.
    qo::test::Workbench bench;
    ASSERT_TRUE(bench.files.openMarkbook(book));
    const JItem* brown = bench.store.students().at(0);
    const JItem* smith = bench.store.students().at(1);
    const JMkTaskItem* first = bench.store.taskItems().at(0);
    EXPECT_EQ(std::string(resultText(*brown, *first)), "7");
    EXPECT_EQ(std::string(resultText(*smith, *first)), "8");
    // The note is saved in the single-byte encoding with CRLF line ends.
    EXPECT_EQ(brown->multiLineText(kStudentNote), "Caf\xE9 visit\r\nwith \xE5 and \xF7");
    bench.files.resetMarkbook();
}

TEST_F(Menus, GridMenuFollowsTheClickedAreaAndSetsTheCurrentTask) {
    viewFirstClass();
    JQotBuffer& store = window->store();
    QStringList captions;
    QMenu* shown = nullptr;
    // The hook sees the pop-up menu before it is shown; choosing "2 Decimal places" stands in for
    // the teacher's click.
    window->setGridMenuHook([&](QMenu& menu) {
        captions.clear();
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) captions << a->text();
        shown = &menu;
        // Two decimal places for the clicked task, as a click on the item would.
        for (QAction* a : menu.actions())
            if (a->text() == "2 Decimal places") a->trigger();
    });
    const QRect cell = grid->cellRect(kGridFirstStudentRow, kGridFirstTaskColumn);
    ASSERT_FALSE(cell.isEmpty());
    // A right-click on the first student's first result cell.
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                            grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &click);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(captions,
              (QStringList{"&Edit student names", "&New student", "New calculation...",
                           "0 Decimal places", "1 Decimal place", "2 Decimal places",
                           "3 Decimal places", "4 Decimal place", "&Left", "C&entre", "&Right"}));
    // The click made that cell's task current, so the decimal places went to it.
    EXPECT_EQ(store.currentTask().getInt(kTaskDecimalPlaces), 2);

    // On a task's header the menu offers the task items.
    const QRect header = grid->cellRect(1, kGridFirstTaskColumn);
    QContextMenuEvent onHeader(QContextMenuEvent::Mouse, header.center(),
                               grid->viewport()->mapToGlobal(header.center()));
    QApplication::sendEvent(grid->viewport(), &onHeader);
    ASSERT_GE(captions.size(), 2);
    EXPECT_EQ(captions[0], "&Edit task names");
    EXPECT_EQ(captions[1], "&New task");
}

TEST_F(Menus, SortTagAndFindCommands) {
    JQotBuffer& store = window->store();
    EXPECT_EQ(viewFamilies(), (std::vector<std::string>{"Brown", "Smith"}));
    QMenu* sort = window->menuBar()->findChild<QMenu*>("sortMenu");
    ASSERT_NE(sort, nullptr);
    // The fifth action: three orders, a separator, then Reverse.
    QAction* reverse = sort->actions().at(4);  // after three orders and a separator
    ASSERT_EQ(reverse->text(), "&Reverse");
    reverse->trigger();
    idle();
    EXPECT_TRUE(store.hasMode(kModeReverse));
    EXPECT_EQ(viewFamilies(), (std::vector<std::string>{"Smith", "Brown"}));
    // Choosing Alphabetically keeps Reverse on, since Reverse is a separate check.
    sort->actions().at(0)->trigger();  // Alphabetically keeps the Reverse check
    idle();
    EXPECT_TRUE(store.hasMode(kModeReverse));

    // Tag all students, then Action > Delete > Students after typing DELETE.
    QMenu* action = window->menuBar()->findChild<QMenu*>("actionMenu");
    // These menu items are found by their caption.
    for (QAction* a : action->actions())
        if (a->text() == "Tag &all students") a->trigger();
    idle();
    for (const JItem* s : store.view()) EXPECT_TRUE(s->hasBits(kStudentFlags, kStudentTagged));
    trigger("clearAllTagsAction");
    for (const JItem* s : store.view()) EXPECT_FALSE(s->hasBits(kStudentFlags, kStudentTagged));

    // Find student in another class shows that class's tab.
    viewFirstClass();
    // The answer is registered before the command, which blocks in the modal dialog.
    gui::test::whenShown<InputBoxDialog>([](InputBoxDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Find Student");
        d.edit()->setText("smith");
        d.okButton()->click();
    });
    trigger("findStudentAction");
    EXPECT_EQ(store.currentStudent().getValue(kStudentFamily), "Smith");
    EXPECT_EQ(window->tabStrip()->currentIndex(), 2);
}

TEST_F(Menus, SortButtonsSortUnderTheirOwnNamesAndShowTheMenusChecks) {
    JQotBuffer& store = window->store();
    QMenu* sort = window->menuBar()->findChild<QMenu*>("sortMenu");
    ASSERT_NE(sort, nullptr);
    QList<QAction*> items;
    for (QAction* a : sort->actions())
        if (!a->isSeparator()) items << a;
    // The buttons' names are in the same order as the menu's six checkable items.
    const char* const names[] = {"sortAlphabeticalButton", "sortNumericalButton",
                                 "sortUnsortedButton",     "sortReverseButton",
                                 "groupByClassButton",     "groupByGenderButton"};
    QList<QAction*> buttons;
    for (const char* name : names) buttons << window->toolBar()->findChild<QAction*>(name);
    ASSERT_EQ(items.size(), 6);
    for (QAction* b : buttons) ASSERT_NE(b, nullptr);
    // True when each menu item and its button agree on being checked.
    const auto inStep = [&] {
        for (int i = 0; i < 6; ++i)
            if (items[i]->isChecked() != buttons[i]->isChecked()) return false;
        return true;
    };
    // The newest entry of the store's action log.
    const auto lastLogged = [&store] {
        const JActionList& log = store.undoList().actionLog();
        return log.get(log.count() - 1);
    };
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_TRUE(inStep());

    buttons[3]->trigger();  // Reverse
    idle();
    EXPECT_TRUE(store.hasMode(kModeReverse));
    EXPECT_EQ(viewFamilies(), (std::vector<std::string>{"Smith", "Brown"}));
    // A toolbar sort is logged under "Toolbar", not under the menu's name.
    EXPECT_EQ(lastLogged(), "Toolbar|Sort Reverse");
    EXPECT_TRUE(items[3]->isChecked());
    EXPECT_TRUE(inStep());

    // Unchecking Reverse from the menu restores the plain order and unchecks the button.
    items[3]->trigger();  // the menu takes it back, and the button follows
    idle();
    EXPECT_EQ(viewFamilies(), (std::vector<std::string>{"Brown", "Smith"}));
    EXPECT_FALSE(buttons[3]->isChecked());

    buttons[2]->trigger();  // Unsorted
    idle();
    EXPECT_TRUE(store.hasMode(kModeUnsorted));
    EXPECT_EQ(lastLogged(), "Toolbar|Sort Unsorted");
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_TRUE(inStep());

    // By task needs a current task: refused without one, and the checks stay as the order is.
    grid->selectCell(kGridFirstStudentRow, 0);
    buttons[1]->trigger();
    idle();
    EXPECT_EQ(store.hasMode(kModeByTask), store.hasCurrentTask());
    EXPECT_EQ(buttons[1]->isChecked(), store.hasMode(kModeByTask));
    EXPECT_TRUE(inStep());

    // A markbook opened with its own order shows it on the buttons.
    store.setSortMode(kModeGroupByClass);
    window->hub().post(kChannelStore, kStoreRefreshView);
    idle();
    EXPECT_TRUE(buttons[4]->isChecked());
    // Grouping by class leaves the alphabetical order checked as well.
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_TRUE(inStep());
}

TEST_F(Menus, AboutNamesTheLibrariesAndTheSystemLogTheOpenMarkbook) {
    gui::test::whenShown<AboutBox>([](AboutBox& box) {
        EXPECT_EQ(box.windowTitle(), "About QO-Tally");
        EXPECT_TRUE(box.text().contains("QO-Tally")) << box.text().toStdString();
        const QString details = box.informativeText();
        EXPECT_TRUE(details.contains(QStringLiteral("Qt ") + qVersion())) << details.toStdString();
        EXPECT_TRUE(details.contains("libzip ")) << details.toStdString();
        EXPECT_TRUE(details.contains("(GPL-3.0-or-later)")) << details.toStdString();
        box.accept();
    });
    trigger("aboutAction");
    const JActionList& log = window->store().undoList().actionLog();
    // Opening the About box is logged as "Help|About".
    EXPECT_EQ(log.get(log.count() - 1), "Help|About");

    // The log shows the open markbook, the command-line parameter, and ends with the last logged
    // action.
    gui::test::whenShown<SystemLogDialog>([this](SystemLogDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Error Log");
        const QString text = dialog.text()->toPlainText();
        EXPECT_TRUE(text.contains(QString::fromStdString("Markbook: " + book)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString("Parameter 1: " + book)));
        EXPECT_TRUE(text.endsWith("Help|About")) << text.toStdString();
        dialog.reject();
    });
    trigger("systemLogAction");
}

TEST_F(Menus, FileImportAppliesAChosenTableToTheOpenMarkbook) {
    JQotBuffer& store = window->store();
    const std::string table = settings.file("results.csv");
    // One row that matches the sample's Brown, Kim with a Test 1 mark of 44.
    qo::test::writeBytes(table, "Class,Family,Given,Test 1\r\n7A,Brown,Kim,44\r\n");
    gui::test::whenShown<QFileDialog>([&table](QFileDialog& d) {
        d.selectFile(QString::fromStdString(table));
        static_cast<QDialog&>(d).accept();
    });
    // The imported mark lands in the first task and leaves the markbook modified.
    trigger("importAction");
    const JItem* brown = store.findStudentByName("Brown", "Kim");
    ASSERT_NE(brown, nullptr);
    EXPECT_EQ(resultText(*brown, *store.tasks().at(0)), "44");
    EXPECT_TRUE(store.isModified());
}

TEST_F(Menus, ForceOpenOpensAProtectedMarkbookLeftLockedAfterTheQuestionAndItsPassword) {
    // A second markbook, protected by the password "Secret".
    const std::string other = settings.file("Year 8.mk");
    qo::test::writeSample(other, [](JQotBuffer& s) { setMarkbookPassword(s, "Secret"); });
    // A marker file beside it stands for a lock left behind by a crash.
    const std::string marker = settings.file("~Year 8.tmp");
    qo::test::writeBytes(marker, "left by a crash");
    // Each answer is registered inside the one before, so it waits for the dialog that the
    // previous answer opens.
    gui::test::whenShown<QFileDialog>([&other](QFileDialog& d) {
        gui::test::whenShown<QMessageBox>([&other](QMessageBox& box) {
            EXPECT_EQ(box.text().toStdString(), "Do you want to force open the markbook " + other +
                                                    "? (Choosing Yes should be done with caution "
                                                    "and only if you know the markbook is not "
                                                    "already open.)");
            gui::test::whenShown<InputBoxDialog>([](InputBoxDialog& d) {
                EXPECT_EQ(d.windowTitle(), "Protected Markbook");
                d.edit()->setText("Secret");
                d.okButton()->click();
            });
            box.button(QMessageBox::Yes)->click();
        });
        d.selectFile(QString::fromStdString(other));
        static_cast<QDialog&>(d).accept();
    });
    trigger("forceOpenAction");
    EXPECT_EQ(window->store().fileName(), other);
    // Force open replaces the marker with its own.
    EXPECT_NE(qo::test::readBytes(marker), "left by a crash");  // the open made its own
    // Opening the other markbook closed the first, removing its marker.
    EXPECT_FALSE(lockMarkerExists(book));                       // the other one was closed
}

TEST_F(Menus, LockingClassesMakesClassCommandsAskForTheAdministratorOncePerOpenedMarkbook) {
    // The default administrator number's root, 7261, spelled with Q = 0 ... Z = 9.
    const QString administrator = QStringLiteral("#XSWR");
    // The administrator check comes first; the lock dialog opens only after its answer.
    gui::test::whenShown<InputBoxDialog>([&administrator](InputBoxDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Administrator Check");
        gui::test::whenShown<FileLockDialog>([](FileLockDialog& lock) {
            EXPECT_EQ(lock.windowTitle(), "File Lock");
            // The third box of the lock dialog is Classes.
            EXPECT_EQ(lock.box(2)->text(), "&Classes");
            lock.box(2)->setChecked(true);
            lock.okButton()->click();
        });
        d.edit()->setText(administrator);
        d.okButton()->click();
    });
    trigger("lockAction");
    EXPECT_TRUE(window->store().methodFlag(kMethodClassesLocked));
    // Locking saves at once, so nothing is left modified.
    EXPECT_FALSE(window->store().isModified());  // saved at once
    trigger("closeAction");
    // Closing and reopening starts a fresh opened markbook, so the administrator is asked again
    // once.
    ASSERT_TRUE(window->openMarkbookFile(book));

    const int classes = window->store().classes().count();
    gui::test::whenShown<InputBoxDialog>([&administrator](InputBoxDialog& d) {
        d.edit()->setText(administrator);
        d.okButton()->click();
    });
    trigger("newClassAction");
    EXPECT_EQ(window->store().classes().count(), classes + 1);
    bool askedAgain = false;
    // The timer runs on the next event processing; if a second check opened a modal dialog, it
    // would find and reject that dialog.
    QTimer::singleShot(0, [&askedAgain] {
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            askedAgain = true;
            open->reject();
        }
    });
    trigger("newClassAction");
    QApplication::processEvents();  // the check runs now, not in a later test
    EXPECT_FALSE(askedAgain);
    EXPECT_EQ(window->store().classes().count(), classes + 2);
}

TEST_F(Menus, DeleteAsksForTheTypedWordAndTheQuestionThenClosesAndDeletesTheMarkbook) {
    FileDialog before;
    before.title = message(kMsgOpenDialogTitle);
    before.fileName = book;
    // The open dialog remembers the book's folder and name before the deletion.
    window->preferenceView().saveDialogFolder(before);
    gui::test::whenShown<InputBoxDialog>([this](InputBoxDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Confirm Deletion");
        EXPECT_EQ(d.findChild<QLabel*>("label")->text(), "Type DELETE to delete the open markbook");
        gui::test::whenShown<QMessageBox>([this](QMessageBox& box) {
            EXPECT_EQ(box.text().toStdString(), "Do you want to delete the " + book + " markbook?");
            box.button(QMessageBox::Yes)->click();
        });
        d.edit()->setText("DELETE");
        d.okButton()->click();
    });
    trigger("deleteMarkbookAction");
    // The window is left with no markbook, titled Untitled.
    EXPECT_EQ(window->store().fileName(), "");
    EXPECT_FALSE(qo::test::fileExists(book));
    EXPECT_FALSE(lockMarkerExists(book));
    EXPECT_EQ(window->windowTitle(), "QO-Tally - Untitled");
    FileDialog open;
    open.title = message(kMsgOpenDialogTitle);
    window->preferenceView().restoreDialog(open);
    EXPECT_EQ(open.fileName, "");
    // After deletion the dialog remembers the folder but no longer the deleted file's name.
    EXPECT_EQ(open.initialFolder, book.substr(0, book.rfind('/')));
}

TEST_F(Menus, OptionsChangeTheGridsColumnsAndMarkTheMarkbookModified) {
    JQotBuffer& store = window->store();
    // Column 3, the ID, starts hidden with width 0.
    EXPECT_EQ(grid->gridGeometry().columnWidths[3], 0);
    trigger("showIDAction");
    EXPECT_GT(grid->gridGeometry().columnWidths[3], 0);
    EXPECT_TRUE(store.isModified());

    // A new task width replaces the widths the columns were dragged to.
    store.tasks().at(0)->setInt(kTaskReservedD, 150);
    const int before = grid->gridGeometry().defaultColumnWidth;
    gui::test::whenShown<InputBoxDialog>([](InputBoxDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Task width");
        d.edit()->setText("16");
        d.okButton()->click();
    });
    QMenu* options = window->menuBar()->findChild<QMenu*>("optionsMenu");
    ASSERT_NE(options, nullptr);
    // The second item of the Options menu asks for the task width.
    options->actions().at(1)->trigger();
    idle();
    EXPECT_EQ(store.preferenceInt(kPrefAppearance, kPrefIntB), 16);
    EXPECT_EQ(store.tasks().at(0)->getInt(kTaskReservedD), 0);
    // A width of 16 doubles the default column width the grid had before.
    EXPECT_EQ(grid->gridGeometry().defaultColumnWidth, 2 * before);
}

}  // namespace

// A legacy markbook: Tools > Advanced > Convert Qot markbooks writes the ".mk" beside it and
// leaves the open markbook alone; named on the command line it opens as that ".mk", modified.
TEST_F(Menus, LegacyMarkbooksAreConvertedAndOpenedAsMk) {
    qo::test::LegacyBook legacy;
    legacy.classes = {qo::test::LegacyClass{}};
    legacy.students = {qo::test::LegacyStudent{}};
    legacy.students[0].results = {"17"};
    legacy.tasks = {qo::test::LegacyTask{}};
    const std::string qot = settings.file("old.qot");
    qo::test::writeBytes(qot, qo::test::legacyBytes(legacy));
    gui::test::whenShown<QFileDialog>([&qot](QFileDialog& d) {
        // The convert dialog lets several files be chosen at once.
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFiles);
        d.selectFile(QString::fromStdString(qot));
        static_cast<QDialog&>(d).accept();
    });
    trigger("convertQotAction");
    EXPECT_TRUE(qo::test::fileExists(settings.file("old.mk")));
    // Converting leaves the open markbook as it was.
    EXPECT_EQ(window->store().fileName(), book);

    // The converted file is removed, so the second window must convert the legacy file itself when
    // opening it.
    std::remove(settings.file("old.mk").c_str());
    JNotifyView secondHub;
    // A second window with its own hub, started from a command line naming the ".qot" file.
    TmainQOT32 second(secondHub, settings.path(), data.path(), program.path());
    second.setFileWaits(waits);
    second.setCommandLine(parseCommandLine({qot}, fileSystemProbe()));
    for (int i = 0; i < 4; ++i) second.idleStep();
    EXPECT_EQ(second.store().fileName(), settings.file("old.mk"));
    EXPECT_TRUE(second.store().isModified());
    ASSERT_EQ(second.store().students().count(), 1);
    // The legacy student's single result "17" comes through in result slot 1.
    EXPECT_EQ(second.store().students().at(0)->getValue(resultSlot(1)), "17");
}
