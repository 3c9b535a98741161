// Edit > Calculation on a markbook opened as the program opens it: one calculation of each
// family (combining, scaling, grading) defined through the dialog and its options dialogs, each
// taken back by Undo; and the grid's "New calculation..." item.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

#include "files/markbook_fixture.h"
#include "foundation/notify_view.h"
#include "gui/calculation_dialog.h"
#include "gui/main_window.h"
#include "gui/modal_script.h"
#include "gui/status_line.h"
#include "gui/toolkit_dialogs.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "shell/command_line.h"

using namespace qo;
using namespace qo::gui;
using qo::gui::test::whenShown;

namespace {

class CalculationWindow : public ::testing::Test {
protected:
    // book is initialised from settings, which works only because settings is declared before
    // book; reordering those fields would call file() on a TempDir not yet constructed.
    CalculationWindow() : book(settings.file("Year 7.mk")) {
        qo::test::writeSample(book);
        window = std::make_unique<TmainQOT32>(hub, settings.path(), data.path(), program.path());
        // The window keeps waits by reference, and waits is declared before window, so it is
        // destroyed after it.
        window->setFileWaits(waits);
        window->setCommandLine(parseCommandLine({book}, fileSystemProbe()));
        window->resize(1000, 600);
        // The idle steps come before the task is made, so the task is added to the markbook the
        // command line opened.
        idle();
        // Test 1: Brown 30, Smith 31 (of 50). Result: the task the tests define.
        result = window->store().newTask();
        result->set(kTaskName, "Result");
        result->set(kTaskMaximum, "100");
        window->store().setCurrentTask(result);
        // Clearing the records makes the new task itself not undoable: each test's Undo then takes
        // back only what the test did, and the grid-menu test can expect canUndo() to be false.
        window->store().undoList().clearRecords();
    }
    // Resetting in the body destroys the window before every member, hub and waits included,
    // whatever order the fields are later given.
    ~CalculationWindow() override { window.reset(); }

    void idle() {
        for (int i = 0; i < 4; ++i) window->idleStep();
    }
    // A failed ASSERT here returns only from trigger, not from the test, so the test's own checks
    // that follow still run and report.
    void trigger(const char* name) {
        QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        idle();
    }
    // Exactly one kind must match the name exactly; with none or two the helper fails and leaves
    // the current kind unchanged.
    static void chooseKind(CalculationDialog& d, const QString& name) {
        const auto found = d.kinds()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        d.kinds()->setCurrentItem(found.front());
    }
    static void includeTask(CalculationDialog& d, const QString& name) {
        // Without clearing, tasks selected by an earlier include would be included a second time
        // along with the named one.
        d.available()->clearSelection();
        const auto found = d.available()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        found.front()->setSelected(true);
        d.pressInclude();
    }
    std::string resultOf(const std::string& family) {
        for (JItem* s : window->store().students())
            if (s->getValue(kStudentFamily) == family) return std::string(resultText(*s, *result));
        return "<none>";
    }

    qo::test::TempDir settings, data, program;
    std::string book;
    JNotifyView hub;
    qo::test::ZeroWaits waits;
    std::unique_ptr<TmainQOT32> window;
    // Points into the store and is not owned; each case in the loop reassigns it.
    JMkTaskItem* result = nullptr;
};

TEST_F(CalculationWindow, EachFamilyIsDefinedThroughTheDialogAndUndone) {
    const struct {
        const char* kind;
        std::function<void(CalcOptionsDialog&)> options;  // null: the kind has none shown
        std::string brown;
        std::string smith;
    } cases[] = {
        // Combining: Test 1 and Total (a Weight of Test 1 alone: 60 and 62) added and scaled.
        {"Combine",
         [](CalcOptionsDialog& o) {
             // Combine's options are answered by unchecking the first box only; its results are
             // checked just for being non-empty.
             ASSERT_NE(o.box(0), nullptr);
             o.box(0)->setChecked(false);
             o.pressOk();
         },
         "", ""},
        // Scaling: a refused Range first, then one that fits.
        {"Range",
         [](CalcOptionsDialog& o) {
             // "0" is refused: the dialog stays open and the status line says why. Then 20 and 80
             // are accepted, and Brown's 30 and Smith's 31, the lowest and highest marks, map to
             // exactly 20 and 80.
             o.edit(0)->setText("0");
             o.pressOk();
             EXPECT_TRUE(o.isVisible());
             EXPECT_EQ(o.statusLine()->coreText(), "The lowest must be a number.");
             o.edit(0)->setText("20");
             o.edit(1)->setText("80");
             o.pressOk();
         },
         "20.000000", "80.000000"},
        // Grading: cut-offs typed into the grid.
        {"Grade Cut-off",
         [](CalcOptionsDialog& o) {
             QTableWidget* grid = o.grid();
             ASSERT_NE(grid, nullptr);
             // Every row's first two columns are cleared first so that no preset cut-off takes
             // part. With A at 31 and B at 0, Smith's 31 gets A and Brown's 30 gets B.
             for (int row = 0; row < grid->rowCount(); ++row)
                 for (int column = 0; column < 2; ++column) grid->item(row, column)->setText("");
             grid->item(0, 0)->setText("A");
             grid->item(0, 1)->setText("31");
             grid->item(1, 0)->setText("B");
             grid->item(1, 1)->setText("0");
             o.pressOk();
         },
         "B", "A"},
    };
    for (const auto& c : cases) {
        // A fresh task each time: an undone calculation leaves its last results behind.
        result = window->store().newTask();
        result->set(kTaskName, "Result");
        result->set(kTaskMaximum, "100");
        window->store().setCurrentTask(result);
        const QString kind = QString::fromLatin1(c.kind);
        const bool combine = kind == QLatin1String("Combine");
        // Queued before trigger opens the dialog, so the script runs from inside its modal loop;
        // capturing by reference is fine because trigger returns only after the dialog has closed.
        whenShown<CalculationDialog>([&](CalculationDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Edit Calculation - Result");
            chooseKind(d, kind);
            includeTask(d, "Test 1");
            if (combine) includeTask(d, "Total");
            ASSERT_TRUE(d.optionsButton()->isEnabled());
            // Queued before pressOptions, which opens the options dialog modally, so c.options
            // runs inside that dialog.
            whenShown<CalcOptionsDialog>(c.options);
            d.pressOptions();
            d.pressOk();
            // If OK was refused, the status line's text goes into the failure message.
            EXPECT_FALSE(d.isVisible()) << d.statusLine()->coreText();
        });
        trigger("editCalculationAction");
        ASSERT_TRUE(window->findChild<QAction*>("editCalculationAction")->isEnabled());
        ASSERT_TRUE(result->hasBits(kTaskFlags, kTaskHasCalculation)) << c.kind;
        if (!combine) {
            EXPECT_EQ(resultOf("Brown"), c.brown) << c.kind;
            EXPECT_EQ(resultOf("Smith"), c.smith) << c.kind;
        } else {
            EXPECT_FALSE(resultOf("Brown").empty());
        }
        trigger("undoAction");
        // Undo must leave the task with no calculation arguments; the next case makes a new task
        // because results remain.
        EXPECT_EQ(result->getValue(kTaskCalculationArgs), "") << c.kind;
    }
}

TEST_F(CalculationWindow, TheGridMenuOffersANewCalculation) {
    QString caption;
    bool shown = false;
    // The hook gets the menu before it is shown. The dialog script is queued inside the hook, just
    // before trigger opens the dialog modally.
    window->setGridMenuHook([&](QMenu& menu) {
        for (QAction* a : menu.actions()) {
            if (a->objectName() != QLatin1String("newCalculationAction")) continue;
            caption = a->text();
            whenShown<CalculationDialog>([&shown](CalculationDialog& d) {
                shown = true;
                d.reject();
            });
            a->trigger();
        }
    });
    window->showGridMenu(QPoint(0, 0), 0, 3);
    idle();
    EXPECT_EQ(caption, "New calculation...");
    EXPECT_TRUE(shown);
    // Cancelled: nothing to undo.
    EXPECT_FALSE(window->store().undoList().canUndo());
}

// Only the tagged task (Total) is affected; the input box is confirmed by typing DELETE.
TEST_F(CalculationWindow, DeleteCalculationsTakesThoseOfTheTaggedTasksAfterTheWordDelete) {
    JQotBuffer& store = window->store();
    JItem* total = store.tasks().findName("Total");
    store.toggleTaskTag(*total);
    whenShown<InputBoxDialog>([](InputBoxDialog& d) {
        d.edit()->setText("DELETE");
        d.pressOk();
    });
    trigger("deleteCalculationsAction");
    EXPECT_EQ(total->getValue(kTaskCalculationArgs), "");
    EXPECT_FALSE(total->hasBits(kTaskFlags, kTaskHasCalculation));
    trigger("undoAction");
    EXPECT_TRUE(total->hasBits(kTaskFlags, kTaskHasCalculation));
    // After Undo, Total has its flag and its arguments back.
    EXPECT_NE(total->getValue(kTaskCalculationArgs), "");
}

}  // namespace
