// The main window and its marks grid on the sample markbook, drawn by a real X server (ctest
// runs this under xvfb-run) and kept as PNGs in the build folder for a person to look at. The
// grid's picture is also checked where it matters: alignment, wrapped names and the marks.
#include <functional>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "colour_checks.h"
#include "gui/about_box.h"
#include "gui/calculation_dialog.h"
#include "gui/cp1252.h"
#include "gui/main_window.h"
#include "gui/modal_script.h"
#include "gui/system_log.h"
#include "sample_window.h"

using namespace qo;

using qo::test::screenshotFolder;

namespace {

// Text is drawn in the palette's text colour; the lines, backgrounds and coloured marks are all
// lighter than this.
bool isInk(QRgb pixel) {
    return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}
bool isTagRed(QRgb pixel) {
    return qRed(pixel) > 160 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}
bool isNoteYellow(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 150 && qBlue(pixel) < 80;
}
// The calculation picture's thin outline blends with the white behind it, so only its hue is
// sure; the current cell's pale blue stays below it.
bool isCalcBlue(QRgb pixel) {
    return qBlue(pixel) > 180 && qBlue(pixel) - qRed(pixel) > 70;
}

int countPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& kind) {
    const QRect inside = area.intersected(image.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (kind(image.pixel(x, y))) ++count;
    return count;
}

// A cell cut in three upright strips.
QRect leftThird(const QRect& cell) {
    return {cell.left(), cell.top(), cell.width() / 3, cell.height()};
}
QRect middleThird(const QRect& cell) {
    return {cell.left() + cell.width() / 3, cell.top(), cell.width() - 2 * (cell.width() / 3),
            cell.height()};
}
QRect rightThird(const QRect& cell) {
    return {cell.right() - cell.width() / 3 + 1, cell.top(), cell.width() / 3, cell.height()};
}

}  // namespace

TEST(Screenshot, MainWindowOnTheSampleMarkbook) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    EXPECT_EQ(sample.store().fileName(), sample.data.file("sample.mk"));

    const QPixmap shot = sample.window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotFolder() + "/main_window.png", "PNG"));
    sample.window.close();
}

TEST(Screenshot, MarksGridOnTheSampleMarkbook) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    gui::MarksGrid* grid = sample.grid();
    JQotBuffer& store = sample.store();
    JQotCellModel& cells = grid->cells();
    const auto columnOf = [&store](const char* name) {
        for (JItem* task : store.tasks())
            if (task->name() == name) return store.columnOfTask(*task);
        return -1;
    };
    const int test1 = columnOf("Test 1");
    const int test2 = columnOf("Test 2");
    const int practical = columnOf("Practical");
    const int weighted = columnOf("Weighted");
    const int average = columnOf("Test Avg");
    ASSERT_TRUE(test1 > 0 && test2 > 0 && practical > 0 && weighted > 0 && average > 0);

    // Every task of the sample is right-aligned: Test 2 becomes left-aligned and Practical
    // centred as Format|Align would make them. A name too wide for its column is given too.
    for (const auto& [column, bit] :
         {std::pair{test2, kTaskAlignLeft}, std::pair{practical, kTaskAlignCentre}}) {
        ASSERT_TRUE(grid->selectCell(3, column));
        grid->tool().setAlignment(bit);
    }
    cells.setCellText(kGridTaskNameRow, weighted, "Weighted term mark");
    ASSERT_TRUE(cells.toggleTagAtCell(4, 0, false));  // the second student shown
    ASSERT_TRUE(grid->selectCell(3, test1));
    test::processEventsFor(300);
    ASSERT_EQ(cells.cellFormat(3, test2).alignment, CellAlignment::Left);

    const QImage shot = grid->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotFolder() + "/marks_grid.png", "PNG"));
    const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
    const auto shown = [grid](int row, int column) {
        const QRect rect = grid->cellRect(row, column);
        return !rect.isEmpty() && grid->viewport()->rect().contains(rect);
    };
    const auto cell = [&](int row, int column) {
        EXPECT_TRUE(shown(row, column)) << "cell " << row << ", " << column << " is not shown";
        return grid->cellRect(row, column).translated(origin);
    };
    const auto ink = [&](const QRect& area) { return countPixels(shot, area, isInk); };
    const QFontMetrics metrics(QFont(gui::fromCp1252(cells.fontName()), cells.fontSize()));

    // Maxima and results keep to their task's side. Only rows whose three texts are narrower
    // than a third of the column say anything about it.
    int checkedRows = 0;
    for (int row = kGridMaximumRow; row < kGridFirstStudentRow + 10; ++row) {
        bool narrow = true;
        for (int column : {test1, test2, practical}) {
            const QString text = gui::fromCp1252(cells.cellText(row, column));
            narrow = narrow && !text.isEmpty() &&
                     metrics.horizontalAdvance(text) + CellFormat::kInset <
                         grid->cellRect(row, column).width() / 3;
        }
        if (!narrow) continue;
        ++checkedRows;
        const QRect right = cell(row, test1);
        EXPECT_GT(ink(rightThird(right)), 0) << "row " << row;
        EXPECT_EQ(ink(leftThird(right)), 0) << "row " << row;
        const QRect left = cell(row, test2);
        EXPECT_GT(ink(leftThird(left)), 0) << "row " << row;
        EXPECT_EQ(ink(rightThird(left)), 0) << "row " << row;
        const QRect centre = cell(row, practical);
        EXPECT_GT(ink(middleThird(centre)), 0) << "row " << row;
        EXPECT_EQ(ink(leftThird(centre)) + ink(rightThird(centre)), 0) << "row " << row;
    }
    EXPECT_GE(checkedRows, 3);

    // A task name wider than its column goes on on the second line, at the next word or, for
    // a single word too long for the column, inside the word; one that fits stays on the
    // first.
    const int lineBottom = CellFormat::kInset + metrics.height();
    EXPECT_TRUE(shown(kGridTaskNameRow, weighted));
    for (int column = kGridFirstTaskColumn; shown(kGridTaskNameRow, column); ++column) {
        const QRect name = cell(kGridTaskNameRow, column);
        const QRect firstLine(name.left(), name.top(), name.width(), lineBottom);
        const QRect secondLine(name.left(), name.top() + lineBottom, name.width(),
                               name.height() - lineBottom);
        const QString text = gui::fromCp1252(store.taskAtColumn(column)->name());
        const bool wraps = metrics.horizontalAdvance(text) > name.width() - 2 * CellFormat::kInset;
        if (column == weighted) {
            EXPECT_TRUE(wraps) << text.toStdString();
        }
        EXPECT_GT(ink(firstLine), 0) << text.toStdString();
        if (wraps)
            EXPECT_GT(ink(secondLine), 0) << text.toStdString();
        else
            EXPECT_EQ(ink(secondLine), 0) << text.toStdString();
    }

    // The marks: the tagged student's flag, a task's note corner, the calculation picture on
    // the tag row and a student's note corner by the family name.
    EXPECT_GT(countPixels(shot, cell(4, 0), isTagRed), 0);
    EXPECT_EQ(countPixels(shot, cell(3, 0), isTagRed), 0);
    ASSERT_FALSE(store.taskAtColumn(test1)->getValue(kTaskNote).empty());
    EXPECT_GT(countPixels(shot, rightThird(cell(kGridTaskNameRow, test1)), isNoteYellow), 0);
    EXPECT_EQ(countPixels(shot, cell(kGridTaskNameRow, test2), isNoteYellow), 0);
    EXPECT_GT(countPixels(shot, cell(0, average), isCalcBlue), 0);
    EXPECT_EQ(countPixels(shot, cell(0, test1), isCalcBlue), 0);
    int noted = -1;
    int plain = -1;
    for (int row = kGridFirstStudentRow; row < cells.rowCount(); ++row) {
        if (!shown(row, kGridFamilyColumn)) break;
        int& found = store.studentAtRow(row)->getValue(kStudentNote).empty() ? plain : noted;
        if (found < 0) found = row;
    }
    ASSERT_GE(noted, 0) << "no student with a note is shown";
    ASSERT_GE(plain, 0);
    EXPECT_GT(countPixels(shot, cell(noted, kGridFamilyColumn), isNoteYellow), 0);
    EXPECT_EQ(countPixels(shot, cell(plain, kGridFamilyColumn), isNoteYellow), 0);
    sample.window.close();
}

// The calculation dialog on the sample's weighted task with its Weights dialog open over it, as
// a teacher sees them: the kind, the tasks in order, the weights.
TEST(Screenshot, CalculationDialogWithItsWeights) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    JQotBuffer& store = sample.store();
    store.setCurrentTask(store.tasks().findName("Weighted"));
    bool taken = false;
    gui::test::whenShown<gui::CalculationDialog>([&](gui::CalculationDialog& d) {
        d.move(sample.window.geometry().topLeft() + QPoint(40, 60));
        test::processEventsFor(300);
        d.grab().save(screenshotFolder() + "/calculation_dialog_alone.png", "PNG");
        gui::test::whenShown<gui::CalcOptionsDialog>([&](gui::CalcOptionsDialog& o) {
            o.move(d.geometry().topLeft() + QPoint(200, 80));
            test::processEventsFor(400);
            const QPixmap both = sample.window.screen()->grabWindow(0);
            taken = both.save(screenshotFolder() + "/calculation_dialog.png", "PNG");
            EXPECT_EQ(o.grid()->rowCount(), 4);
            EXPECT_EQ(o.grid()->item(0, 1)->text(), "30");
            o.reject();
        });
        d.pressOptions();
        d.reject();
    });
    QAction* edit = sample.window.findChild<QAction*>(QStringLiteral("editCalculationAction"));
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    EXPECT_TRUE(taken);
    sample.window.close();
}

// The About box and the system log over the window, kept for a person to look at.
TEST(Screenshot, AboutBoxAndSystemLog) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    int taken = 0;
    const auto shoot = [&](QDialog& d, const char* file) {
        test::processEventsFor(400);
        if (d.grab().save(screenshotFolder() + "/" + file, "PNG")) ++taken;
        d.reject();
    };
    gui::test::whenShown<gui::AboutBox>([&](gui::AboutBox& d) { shoot(d, "about_box.png"); });
    sample.window.findChild<QAction*>(QStringLiteral("aboutAction"))->trigger();
    gui::test::whenShown<gui::SystemLogDialog>(
        [&](gui::SystemLogDialog& d) { shoot(d, "system_log.png"); });
    sample.window.findChild<QAction*>(QStringLiteral("systemLogAction"))->trigger();
    EXPECT_EQ(taken, 2);
    sample.window.close();
}

// Every page and the dialogs of the common commands, under the desktop's palette and under a
// dark one (and at whatever QT_SCALE_FACTOR the run was given), kept for a person to look at:
// pages_<palette>_<what>.png. Each dialog has its Help button in view.
TEST(Screenshot, EveryPageAndDialogUnderALightAndADarkPalette) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    const QPalette desktop = QApplication::palette();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? test::darkPalette() : desktop);
        test::SampleWindow sample;
        ASSERT_TRUE(sample.open());
        sample.window.loadHelp(std::string(QO_BUILD_DIR) + "/resources/qotallyhelp.shp");
        const QString prefix = screenshotFolder() + "/pages_" + (dark ? "dark" : "light") +
                               (scale.isEmpty() ? QString() : "_x" + scale) + "_";
        const auto shootWindow = [&](const char* what) {
            test::processEventsFor(300);
            EXPECT_TRUE(sample.window.grab().save(prefix + what + ".png", "PNG"));
        };
        const auto tabOf = [&](int page) {
            for (int i = 0; i < sample.window.tabStrip()->count(); ++i) {
                sample.window.selectTab(i);
                if (sample.window.currentPage() == page) return;
            }
        };
        shootWindow("marks");
        tabOf(gui::TmainQOT32::kPageOutcomes);
        shootWindow("outcomes");
        sample.window.selectTab(0);
        sample.window.findChild<QAction*>(QStringLiteral("printMarksAction"))->trigger();
        shootWindow("preview");
        sample.window.findChild<QAction*>(QStringLiteral("helpContentsAction"))->trigger();
        shootWindow("help");
        sample.window.selectTab(0);
        test::processEventsFor(200);
        sample.grid()->selectCell(kGridFirstStudentRow, kGridFirstTaskColumn);

        int helpButtons = 0;
        for (const char* action :
             {"editCalculationAction", "preferencesAction", "calculationAssistantAction",
              "estimateAssistantAction", "printAssistantAction", "viewStatisticsAction",
              "studentNoteAction", "reportCommentAction", "yearAction", "findStudentAction",
              "moveStudentsAction", "aboutAction"}) {
            gui::test::AnswerModals shoot([&](QDialog& d) {
                test::processEventsFor(300);
                EXPECT_TRUE(d.grab().save(prefix + action + ".png", "PNG"));
                auto* help = d.findChild<QPushButton*>(QStringLiteral("help"));
                if (help != nullptr && help->isVisibleTo(&d)) ++helpButtons;
            });
            QAction* item = sample.window.findChild<QAction*>(QString::fromLatin1(action));
            ASSERT_NE(item, nullptr) << action;
            item->trigger();
            test::processEventsFor(200);
        }
        EXPECT_GE(helpButtons, 10);
        sample.window.close();
    }
    QApplication::setPalette(desktop);
}
