// The tables of the dialogs share one editing behaviour: a typed value is stored once in the
// cell it was typed in, and Enter moves down to the next one.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>

#include "dialogs/calculation_dialog.h"
#include "grid_typing.h"
#include "gui/calculation_dialog.h"
#include "model/calculation_text.h"

using namespace qo;
using namespace qo::gui;

namespace {

TEST(DialogGrids, EnterInTheCutoffGridStoresOnceAndMovesDown) {
    TdialQOTCalcGrades cutoffs(kCalcGradeCutoff);
    cutoffs.rows = {{"A", 80}, {"B", 60}, {"C", 40}};
    cutoffs.open();
    CalcOptionsDialog dialog(cutoffs);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QTableWidget* grid = dialog.grid();
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    const test::QtWarnings warnings;
    test::typeInGrid(grid, "85");
    test::enterInGrid(grid);
    test::typeInGrid(grid, "65");
    test::enterInGrid(grid);
    EXPECT_EQ(grid->item(0, 1)->text(), "85");
    EXPECT_EQ(grid->item(1, 1)->text(), "65");
    EXPECT_EQ(grid->item(2, 1)->text(), "40");
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(warnings.kept().isEmpty()) << warnings.kept().join('\n').toStdString();
    // From the last grade Enter goes to OK, which stays to be pressed.
    test::enterInGrid(grid);
    EXPECT_TRUE(dialog.okButton()->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
