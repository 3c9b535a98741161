// A teacher's whole session on a real X server (ctest runs it under xvfb-run), driven only by
// mouse clicks and key presses on the window's menus, grid and dialogs: a new markbook, a class
// list imported from a CSV file, the class, teacher, year and course named, results for two
// tasks, an average and a grade cut-off with the teacher's own cut-offs, a note
// with accented letters and a report comment, a numeric sort, the mark sheet and the student
// report printed to PDF, an undo, Save As, Close and Open again. The screenshots of each step are
// kept in the build folder as teacher_*.png for a person to look at.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "files/markbook_fixture.h"
#include "foundation/notify_view.h"
#include "gui/calculation_dialog.h"
#include "gui/main_window.h"
#include "gui/marks_grid.h"
#include "gui/modal_script.h"
#include "gui/preferences_dialog.h"
#include "gui/spell_dialogs.h"
#include "gui/status_line.h"
#include "gui/toolkit_dialogs.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "sample_window.h"

using namespace qo;
using namespace qo::gui;
using qo::test::processEventsFor;
using qo::test::processEventsUntil;

namespace {

QString shotPath(const char* name) {
    return qo::test::screenshotFolder() + "/teacher_" + QString::fromLatin1(name) + ".png";
}

// The whole screen: a dialog shows over the window.
void screenShot(const char* name) {
    processEventsFor(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(shotPath(name), "PNG");
}

QString plain(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

QAction* itemCaptioned(const QList<QAction*>& actions, const QString& caption) {
    for (QAction* action : actions)
        if (plain(action->text()) == caption) return action;
    return nullptr;
}

// Where keys go: the widget with the focus, as on the desktop.
// Where keys go: the widget with the focus in the window typed into, as on the desktop. Without
// a window manager the window may not become the active one, so keys go to it directly.
QWidget* keyTarget(QWidget* fallback) {
    QWidget* focus = fallback->window()->focusWidget();
    return focus != nullptr ? focus : fallback;
}

// A dialog takes the focus when it opens, as the window manager would give it.
void activate(QWidget& dialog) {
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog, 1000)) QApplication::setActiveWindow(&dialog);
}

void typeText(QWidget* fallback, const QString& text) {
    for (QChar c : text) {
        // A letter beyond ASCII comes as its key with its text, as a keyboard layout sends it.
        if (c.unicode() < 128)
            QTest::keyClick(keyTarget(fallback), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, keyTarget(fallback), Qt::Key(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
    }
}

void pressKey(QWidget* fallback, Qt::Key key) {
    QTest::keyClick(keyTarget(fallback), key);
}

// Replaces a line edit's text as a user does: click, rub out, type.
void retype(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_End);
    while (!edit->text().isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
    for (QChar c : text) QTest::keyClick(edit, c.toLatin1());
}

// Qt's own file dialog: its folder chosen, the name typed into its file-name box, then Enter.
void chooseFile(QFileDialog& dialog, const QString& path) {
    const QFileInfo file(path);
    dialog.setDirectory(file.absolutePath());
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    retype(name, file.fileName());
    // The completion list the typing opened would take the Enter.
    if (name->completer() != nullptr && name->completer()->popup()->isVisible())
        QTest::keyClick(name->completer()->popup(), Qt::Key_Escape);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible()) << path.toStdString();
}

int pdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    // The page tree's root holds the count of every page.
    int count = 0;
    for (qsizetype at = bytes.indexOf("/Count "); at >= 0; at = bytes.indexOf("/Count ", at + 1))
        count =
            std::max(count, bytes.mid(at + 7, 8).split(' ').first().split('\n').first().toInt());
    return count;
}

class TeacherRun {
public:
    TeacherRun() : window(hub, settings.path(), data.path(), data.path()) {
        window.resize(1100, 700);
        window.show();
        window.activateWindow();
    }

    // Clicks through the menu bar: each caption (without its '&') names an item of the menu
    // the previous click opened. The last click runs the command, and returns when it ends.
    bool choose(const QStringList& path) {
        QMenuBar* bar = window.menuBar();
        QAction* top = itemCaptioned(bar->actions(), path.front());
        if (top == nullptr || top->menu() == nullptr) {
            ADD_FAILURE() << "no menu " << path.front().toStdString();
            return false;
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        for (qsizetype i = 1; i < path.size(); ++i) {
            if (!processEventsUntil(3000, [menu] { return menu->isVisible(); })) {
                ADD_FAILURE() << "the menu with " << path[i].toStdString() << " did not open";
                return false;
            }
            QAction* item = itemCaptioned(menu->actions(), path[i]);
            if (item == nullptr || !item->isEnabled()) {
                ADD_FAILURE() << "no enabled item " << path[i].toStdString();
                menu->close();
                return false;
            }
            const QPoint at = menu->actionGeometry(item).center();
            if (item->menu() != nullptr) {
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                menu = item->menu();
            } else {
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            }
        }
        processEventsFor(250);  // the notifications of the command, delivered at idle
        activate();
        return true;
    }

    // A closed dialog leaves the desktop's focus to the window manager, and there is none here:
    // the window takes it back as it would on a desktop.
    void activate() {
        if (QApplication::activeModalWidget() != nullptr || window.isActiveWindow()) return;
        ::activate(window);
    }

    MarksGrid& grid() { return *window.marksGrid(); }
    JQotBuffer& store() { return window.store(); }

    int columnOf(const char* name) {
        for (JItem* task : store().tasks())
            if (task->name() == name) return store().columnOfTask(*task);
        return -1;
    }
    int rowOf(const char* family) {
        for (int row = kGridFirstStudentRow; row < grid().cells().rowCount(); ++row)
            if (JItem* s = store().studentAtRow(row); s && s->getValue(kStudentFamily) == family)
                return row;
        return -1;
    }
    void clickCell(int row, int column) {
        activate();
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {},
                          grid().cellRect(row, column).center());
        processEventsFor(150);
    }
    // Types into a cell and commits it with Enter.
    void typeIntoCell(int row, int column, const QString& text) {
        clickCell(row, column);
        typeText(&grid(), text);
        // On a busy machine the editor may lag: the text is in it before Enter stores it.
        processEventsUntil(3000,
                           [&] { return grid().isEditing() && grid().editor()->text() == text; });
        pressKey(&grid(), Qt::Key_Return);
        processEventsUntil(3000, [&] { return !grid().isEditing(); });
        processEventsFor(200);
    }
    std::string result(const char* family, const char* task) {
        JItem* student = nullptr;
        for (JItem* s : store().students())
            if (s->getValue(kStudentFamily) == family) student = s;
        JItem* t = store().tasks().findName(task);
        if (student == nullptr || t == nullptr) return "?";
        return student->getValue(t->key() + 17);
    }
    std::vector<std::string> viewFamilies() {
        std::vector<std::string> names;
        for (const JItem* s : store().view()) names.push_back(s->getValue(kStudentFamily));
        return names;
    }
    void shot(const char* name) {
        processEventsFor(200);
        window.grab().save(shotPath(name), "PNG");
    }

    qo::test::TempDir settings, data, work;
    JNotifyView hub;
    TmainQOT32 window;
};

}  // namespace

TEST(TeacherRun, ATermOfMarksFromClassListToReopenedMarkbook) {
    if (!qo::test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    TeacherRun run;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.window));
    processEventsFor(500);
    EXPECT_TRUE(run.store().fileName().empty());
    run.shot("01_start");

    // The school's class list: Windows-1252 bytes, accents in two names.
    const std::string csv = run.work.file("7C class list.csv");
    qo::test::writeBytes(csv,
                         "Family,Given\r\n"
                         "Adams,Ben\r\n"
                         "Bell,Zo\xEB\r\n"
                         "Chen,Li\r\n"
                         "M\xFCller,Anna\r\n"
                         "Okafor,Sam\r\n");

    // File > New and New > Class: the list goes into the class shown, through the import
    // dialog and the choice of the students (all of them).
    ASSERT_TRUE(run.choose({"File", "New"}));
    ASSERT_TRUE(run.choose({"New", "Class"}));
    ASSERT_EQ(run.store().classes().count(), 1);
    run.shot("02_new_class");
    gui::test::whenOpened<QFileDialog>([&](QFileDialog& d) {
        activate(d);
        screenShot("03_import_dialog");
        gui::test::whenOpened<MultiSelectBoxDialog>([&](MultiSelectBoxDialog& names) {
            activate(names);
            QListWidget* list = names.list();
            ASSERT_EQ(list->count(), 5);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                              list->visualItemRect(list->item(4)).center());
            screenShot("04_import_names");
            QTest::mouseClick(names.okButton(), Qt::LeftButton);
        });
        chooseFile(d, QString::fromStdString(csv));
    });
    ASSERT_TRUE(run.choose({"File", "Import", "Import..."}));
    processEventsFor(300);
    ASSERT_EQ(run.store().students().count(), 5) << run.window.statusLine()->coreText();
    run.shot("05_imported");

    // The class's name and its teacher, typed in the class-editing mode where the placeholders
    // stood; the markbook saved under its own name; its year and course set.
    ASSERT_TRUE(run.choose({"Edit", "Class"}));
    run.typeIntoCell(kGridMaximumRow, kGridFamilyColumn, "7C");
    run.typeIntoCell(kGridTaskNameRow, kGridFamilyColumn, "Okoro");
    run.typeIntoCell(kGridTaskNameRow, kGridGivenColumn, "Grace");
    ASSERT_TRUE(run.choose({"Edit", "Class"}));
    JItem* klass = run.store().classes().at(0);
    EXPECT_EQ(klass->getValue(kClassName), "7C");
    EXPECT_EQ(klass->getValue(kClassTeacherFamily), "Okoro");
    EXPECT_EQ(klass->getValue(kClassTeacherGiven), "Grace");
    const std::string book = run.work.file("7C Science.mk");
    gui::test::whenOpened<QFileDialog>([&](QFileDialog& d) {
        activate(d);
        chooseFile(d, QString::fromStdString(book));
    });
    ASSERT_TRUE(run.choose({"File", "Save As..."}));
    ASSERT_EQ(run.store().fileName(), book);
    const auto answer = [&](const char* caption, const char* text, const char* step) {
        gui::test::whenOpened<InputBoxDialog>([&](InputBoxDialog& d) {
            activate(d);
            retype(d.edit(), QString::fromLatin1(text));
            screenShot(step);
            QTest::keyClick(d.edit(), Qt::Key_Return);
        });
        ASSERT_TRUE(run.choose({"Options", caption}));
    };
    answer("Year...", "2026", "05a_year");
    answer("Course...", "Science", "05b_course");
    EXPECT_EQ(run.store().preferenceText(kPrefCourse, kPrefStrB), "2026");
    EXPECT_EQ(run.store().preferenceText(kPrefCourse, kPrefStrA), "Science");
    run.shot("05c_named");

    // Two tasks, named with their maxima in the task-editing mode: Test 1 out of 50, Test 2 out
    // of 20.
    const auto newTask = [&](const char* name, const char* maximum) {
        ASSERT_TRUE(run.choose({"New", "Task"}));
        const int column = run.store().columnOfTask(run.store().currentTask());
        ASSERT_GE(column, kGridFirstTaskColumn);
        ASSERT_TRUE(run.choose({"Edit", "Task"}));
        run.typeIntoCell(kGridTaskNameRow, column, QString::fromLatin1(name));
        if (maximum != nullptr) run.typeIntoCell(kGridMaximumRow, column, maximum);
        ASSERT_TRUE(run.choose({"Edit", "Task"}));
        EXPECT_EQ(run.store().tasks().at(run.store().tasks().count() - 1)->name(), name);
    };
    newTask("Test 1", "50");
    newTask("Test 2", "20");
    const char* families[] = {"Adams", "Bell", "Chen", "M\xFCller", "Okafor"};
    const char* test1[] = {"35", "48", "41", "27", "44"};
    const char* test2[] = {"12", "19", "15", "9", "17"};
    for (int i = 0; i < 5; ++i) {
        run.typeIntoCell(run.rowOf(families[i]), run.columnOf("Test 1"), test1[i]);
        run.typeIntoCell(run.rowOf(families[i]), run.columnOf("Test 2"), test2[i]);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(run.result(families[i], "Test 1"), test1[i]) << families[i];
        EXPECT_EQ(run.result(families[i], "Test 2"), test2[i]) << families[i];
    }
    run.shot("06_results");

    // The average of the two tests, then a grade by cut-offs on the average, each through the
    // calculation dialog of its own new task.
    newTask("Average", nullptr);
    gui::test::whenOpened<CalculationDialog>([&](CalculationDialog& d) {
        activate(d);
        QListWidget* kinds = d.kinds();
        const QList<QListWidgetItem*> average = kinds->findItems("Average", Qt::MatchExactly);
        ASSERT_EQ(average.size(), 1);
        kinds->scrollToItem(average.front());
        QTest::mouseClick(kinds->viewport(), Qt::LeftButton, {},
                          kinds->visualItemRect(average.front()).center());
        QListWidget* available = d.available();
        ASSERT_EQ(available->count(), 2);
        QTest::mouseClick(available->viewport(), Qt::LeftButton, {},
                          available->visualItemRect(available->item(0)).center());
        QTest::mouseClick(available->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          available->visualItemRect(available->item(1)).center());
        QTest::mouseClick(d.findChild<QPushButton*>("include"), Qt::LeftButton);
        EXPECT_EQ(d.tasks()->count(), 2);
        screenShot("07_average_dialog");
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(run.choose({"Edit", "Calculation..."}));
    processEventsFor(300);

    newTask("Grade", nullptr);
    gui::test::whenOpened<CalculationDialog>([&](CalculationDialog& d) {
        activate(d);
        QListWidget* kinds = d.kinds();
        const QList<QListWidgetItem*> cutoff = kinds->findItems("Grade Cut-off", Qt::MatchExactly);
        ASSERT_EQ(cutoff.size(), 1);
        kinds->scrollToItem(cutoff.front());
        QTest::mouseClick(kinds->viewport(), Qt::LeftButton, {},
                          kinds->visualItemRect(cutoff.front()).center());
        QListWidget* available = d.available();
        const QList<QListWidgetItem*> average = available->findItems("Average", Qt::MatchExactly);
        ASSERT_EQ(average.size(), 1);
        QTest::mouseClick(available->viewport(), Qt::LeftButton, {},
                          available->visualItemRect(average.front()).center());
        QTest::mouseClick(d.findChild<QPushButton*>("include"), Qt::LeftButton);
        ASSERT_EQ(d.tasks()->count(), 1);
        gui::test::whenOpened<CalcOptionsDialog>([&](CalcOptionsDialog& o) {
            activate(o);
            QTableWidget* grid = o.grid();
            ASSERT_NE(grid, nullptr);
            // The markbook's cut-offs as offered (A from 80, B 70, C 60, D 50), replaced by the
            // teacher's own: each cell clicked, typed into and stored with Enter.
            ASSERT_EQ(grid->item(1, 1)->text(), "70");
            const char* cutoffs[] = {"85", "72", "58", "45"};
            for (int row = 0; row < 4; ++row) {
                const QString cutoff = QString::fromLatin1(cutoffs[row]);
                activate(o);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(row, 1)).center());
                typeText(grid, cutoff);
                pressKey(grid, Qt::Key_Return);
                processEventsUntil(3000, [&] { return grid->item(row, 1)->text() == cutoff; });
            }
            EXPECT_EQ(grid->item(0, 1)->text(), "85");
            EXPECT_EQ(grid->item(3, 1)->text(), "45");
            screenShot("08_cutoff_dialog");
            QTest::mouseClick(o.okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(d.optionsButton(), Qt::LeftButton);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(run.choose({"Edit", "Calculation..."}));
    processEventsUntil(3000, [&] { return run.result("Adams", "Grade") == "C"; });
    // With the cut-offs typed (A 85, B 72, C 58, D 45): (35/50 + 12/20) / 2 = 65%, a C;
    // (48/50 + 19/20) / 2 = 95.5%, an A; (41/50 + 15/20) / 2 = 78.5%, a B; Müller's 49.5%, a D.
    const std::string adamsAverage = run.result("Adams", "Average");
    const std::string bellAverage = run.result("Bell", "Average");
    EXPECT_FALSE(adamsAverage.empty());
    EXPECT_EQ(run.result("Adams", "Grade"), "C");
    EXPECT_EQ(run.result("Bell", "Grade"), "A");
    EXPECT_EQ(run.result("Chen", "Grade"), "B");
    EXPECT_EQ(run.result("M\xFCller", "Grade"), "D");
    run.shot("09_calculations");

    // Bell's note, with accented letters, and her report comment.
    const std::string noteBytes = "Zo\xEB went to M\xE1laga";
    run.clickCell(run.rowOf("Bell"), run.columnOf("Test 1"));
    gui::test::whenOpened<SpellBoxDialog>([&](SpellBoxDialog& d) {
        activate(d);
        QTest::mouseClick(d.editor()->viewport(), Qt::LeftButton);
        typeText(d.editor(), QString::fromUtf8("Zoë went to Málaga"));
        screenShot("10_note_dialog");
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(run.choose({"Edit", "Note", "Student..."}));
    const std::string comment = "Zoe has worked steadily all term.";
    gui::test::whenOpened<SpellBoxDialog>([&](SpellBoxDialog& d) {
        activate(d);
        QTextEdit* memo = d.editor();
        QTest::mouseClick(memo->viewport(), Qt::LeftButton);
        typeText(memo, QString::fromLatin1(comment));
        screenShot("11_comment_dialog");
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(run.choose({"Edit", "Note", "Report comment..."}));
    JItem* bell = nullptr;
    for (JItem* s : run.store().students())
        if (s->getValue(kStudentFamily) == "Bell") bell = s;
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->multiLineText(kStudentNote), noteBytes);
    EXPECT_EQ(bell->multiLineText(kStudentComment), comment);

    // Students kept sorted (Edit > Preferences..., Advanced), then sorted by Test 1, best first.
    gui::test::whenOpened<PreferencesDialog>([&](PreferencesDialog& d) {
        activate(d);
        QTreeWidget* tree = d.tree();
        const QList<QTreeWidgetItem*> advanced =
            tree->findItems("Advanced", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(advanced.isEmpty());
        tree->scrollToItem(advanced.front());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(advanced.front()).center());
        QTableWidget* grid = d.grid();
        const QList<QTableWidgetItem*> keep =
            grid->findItems("Keep students sorted", Qt::MatchExactly);
        ASSERT_EQ(keep.size(), 1);
        const QRect value = grid->visualRect(grid->model()->index(keep.front()->row(), 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, value.center());
        // A Yes/No value is chosen from its list: F2 opens it, Y picks Yes.
        pressKey(grid, Qt::Key_F2);
        typeText(grid, "Y");
        pressKey(grid, Qt::Key_Return);
        processEventsFor(100);
        screenShot("12_preferences");
        QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    ASSERT_TRUE(run.choose({"Edit", "Preferences..."}));
    EXPECT_TRUE(
        run.store().preference(kPrefAdvanced)->hasBits(kPrefFlags, kAdvancedKeepStudentsSorted));
    run.clickCell(run.rowOf("Adams"), run.columnOf("Test 1"));
    ASSERT_TRUE(run.choose({"Tools", "Sort students", "Numerically by task"}));
    const std::vector<std::string> sorted = {"Bell", "Okafor", "Chen", "Adams", "M\xFCller"};
    EXPECT_EQ(run.viewFamilies(), sorted);
    run.shot("13_sorted");

    // The mark sheet and the student report, each printed from the preview into a PDF file.
    const auto printToPdf = [&](const char* file, const char* step) {
        const QString path = QString::fromStdString(run.work.file(file));
        run.shot(step);
        gui::test::whenOpened<QFileDialog>([&](QFileDialog& d) {
            activate(d);
            chooseFile(d, path);
        });
        ASSERT_TRUE(run.choose({"Print", "Print to PDF file..."}));
        processEventsFor(300);
        EXPECT_GT(pdfPageCount(path), 0) << file;
        // Kept beside the screenshots, for a person to look at.
        const QString kept = QString(shotPath(step)).replace(".png", ".pdf");
        QFile::remove(kept);
        QFile::copy(path, kept);
    };
    // The sheet prints the tagged tasks, the report the tagged students: tag them all first.
    ASSERT_TRUE(run.choose({"Action", "Tag all tasks"}));
    ASSERT_TRUE(run.choose({"Action", "Tag all students"}));
    ASSERT_TRUE(run.choose({"Print", "Marks"}));
    EXPECT_EQ(run.window.currentPage(), TmainQOT32::kPagePreview);
    printToPdf("marks.pdf", "14_marks_preview");
    ASSERT_TRUE(run.choose({"Print", "Student report"}));
    printToPdf("student report.pdf", "15_report_preview");

    // Back on the marks page a wrong entry is typed and taken back with Edit > Undo.
    QTabBar* tabs = run.window.tabStrip();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    processEventsFor(300);
    run.typeIntoCell(run.rowOf("Chen"), run.columnOf("Test 2"), "2");
    EXPECT_EQ(run.result("Chen", "Test 2"), "2");
    ASSERT_TRUE(run.choose({"Edit", "Undo"}));
    EXPECT_EQ(run.result("Chen", "Test 2"), "15");
    run.shot("16_undone");

    // Save, Close, and Open again.
    ASSERT_TRUE(run.choose({"File", "Save"}));
    ASSERT_EQ(run.store().fileName(), book);
    ASSERT_FALSE(run.store().isModified());
    ASSERT_TRUE(run.choose({"File", "Close"}));
    EXPECT_EQ(run.store().students().count(), 0);
    run.shot("17_closed");
    gui::test::whenOpened<QFileDialog>([&](QFileDialog& d) {
        activate(d);
        chooseFile(d, QString::fromStdString(book));
    });
    ASSERT_TRUE(run.choose({"File", "Open..."}));
    processEventsFor(500);
    ASSERT_EQ(run.store().fileName(), book);
    run.shot("18_reopened");

    ASSERT_EQ(run.store().students().count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(run.result(families[i], "Test 1"), test1[i]) << families[i];
        EXPECT_EQ(run.result(families[i], "Test 2"), test2[i]) << families[i];
    }
    EXPECT_EQ(run.result("Adams", "Average"), adamsAverage);
    EXPECT_EQ(run.result("Bell", "Average"), bellAverage);
    EXPECT_EQ(run.result("Adams", "Grade"), "C");
    EXPECT_EQ(run.result("Bell", "Grade"), "A");
    bell = nullptr;
    for (JItem* s : run.store().students())
        if (s->getValue(kStudentFamily) == "Bell") bell = s;
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->multiLineText(kStudentNote), noteBytes);
    EXPECT_EQ(bell->multiLineText(kStudentComment), comment);
    EXPECT_EQ(run.viewFamilies(), sorted);
    EXPECT_EQ(run.store().classes().at(0)->getValue(kClassName), "7C");
    EXPECT_EQ(run.store().preferenceText(kPrefCourse, kPrefStrB), "2026");
    run.window.close();
}
