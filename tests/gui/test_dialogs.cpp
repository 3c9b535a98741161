/*
 * Drives the Qt dialogs behind the popup classes and checks what each one hands back to its
 * caller. Most tests prepare a popup on a QtDialogPort and register a script with whenShown that
 * acts on the dialog while it is up. They then call run() or execute() and check the result. The
 * scripts first press OK with input the dialog refuses, check that it stays visible with a status
 * line message, then give input it accepts. Other tests build dialogs directly from box
 * descriptions to check layout, the help button and the file choosers.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "foundation/clipboard.h"
#include "foundation/status.h"
#include "gui/cp1252.h"
#include "gui/dialog_help.h"
#include "gui/help_page.h"
#include "gui/modal_script.h"
#include "gui/qt_dialog_port.h"
#include "gui/status_line.h"
#include "gui/toolkit_dialogs.h"
#include "popups/popups.h"

using namespace qo;
using namespace qo::gui;
using qo::gui::test::whenShown;

namespace {

// Caller's items for the list dialogs, each with its own data reference.
struct Items {
    // Holds the items given to the popups; results are compared by pointer with what it returns.
    PopupItems manager;
    std::vector<int> payload;
    // payload is sized before any address is taken and never resized, so each &payload[i] stays
    // valid as its item's data for as long as Items lives.
    explicit Items(std::vector<std::string> texts) : payload(texts.size()) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto* item = new JVectorString(texts[i]);
            item->data = &payload[i];
            manager.add(item);
        }
    }
};

// Refusals are marked important, which the status line shows with a yellow background.
bool isImportant(const StatusLine& line) {
    return line.background() == JLabelStatus::kYellow;
}

}  // namespace

TEST(InputBoxDialog, RefusedNumberKeepsTheDialogOpenUntilOneFits) {
    MemoryClipboard clipboard;
    QtDialogPort port(nullptr, &clipboard);
    JInputPopup popup(port);
    // As the script checks, the accepted range is 1 to 5 and the starting text is 2.
    popup.prepareNumber(std::string("Weeks"), std::string("&Number of weeks"), 0, 1, 5, 2);
    // Registered before run(), so the script acts on the dialog that run() opens; the script's
    // last click closes it, and run() then reports the result.
    whenShown<InputBoxDialog>([](InputBoxDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Weeks");
        EXPECT_EQ(d.edit()->text(), "2");
        // Out of range, a fraction and an empty line are all refused. The last value tried is
        // empty, so the message checked next is the one for an empty line.
        for (const char* wrong : {"6", "2.5", ""}) {
            d.edit()->setText(QString::fromLatin1(wrong));
            d.okButton()->click();
            EXPECT_TRUE(d.isVisible()) << wrong;
        }
        EXPECT_EQ(d.statusLine()->coreText(), " The line cannot be left empty.");
        d.edit()->setText("6");
        d.okButton()->click();
        EXPECT_EQ(d.statusLine()->coreText(), " A whole number between 1 and 5 must be entered.");
        EXPECT_TRUE(isImportant(*d.statusLine()));
        d.edit()->setText("3");
        d.okButton()->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(popup.run());
    EXPECT_EQ(popup.result(), "3");
    EXPECT_EQ(popup.number(), 3);
}

TEST(InputBoxDialog, CaseMaskingWindowsTextAndCancel) {
    QtDialogPort port;
    JInputPopup upper(port);
    // With no caption or label given, the dialog falls back to the titles checked below.
    upper.prepare(std::nullopt, std::nullopt, kTextUpperResult | kTextTypeUpper, std::string());
    whenShown<InputBoxDialog>([](InputBoxDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Input Box");
        EXPECT_EQ(d.label()->text(), "&Enter text");
        // Typing is upper-cased as it happens.
        d.edit()->setFocus();
        d.edit()->insert(QString::fromUtf8("abc caf\u00E9"));
        // textEdited is emitted by hand, so the dialog reacts as it would to typed text.
        emit d.edit()->textEdited(d.edit()->text());
        EXPECT_EQ(d.edit()->text().left(3), "ABC");
        d.okButton()->click();
    });
    ASSERT_TRUE(upper.run());
    EXPECT_EQ(upper.result().substr(0, 3), "ABC");
    // The accented letter crossed as its Windows-1252 byte.
    EXPECT_EQ(upper.result().back(), '\xE9');

    JInputPopup password(port);
    password.prepare(std::string("Administrator Check"), std::string("&Enter password"),
                     kTextPassword | kTextUpperResult, std::string());
    whenShown<InputBoxDialog>([](InputBoxDialog& d) {
        EXPECT_EQ(d.edit()->echoMode(), QLineEdit::Password);
        d.edit()->setText("secret");
        d.cancelButton()->click();
    });
    // Cancel makes run() return false even though text was entered.
    EXPECT_FALSE(password.run());
}

TEST(MemoBoxDialog, BlankTextsLineEndsAndCopy) {
    MemoryClipboard clipboard;
    QtDialogPort port(nullptr, &clipboard);
    JMemoPopup memo(port);
    // The starting text has Windows line ends. The memo shows plain \n, and Copy puts \r\n back on
    // the clipboard.
    memo.prepare(std::nullopt, std::nullopt, kTextTrim, std::string("first\r\nsecond"));
    whenShown<MemoBoxDialog>([&clipboard](MemoBoxDialog& d) {
        EXPECT_EQ(d.memo()->toPlainText(), "first\nsecond");
        d.copyButton()->click();
        EXPECT_EQ(clipboard.text(), "first\r\nsecond");
        d.memo()->setPlainText("  \n ");
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.statusLine()->coreText(), " The text cannot be left empty.");
        // With kTextTrim the outer blanks and the trailing line end go: " one\ntwo \n" comes back
        // as "one\r\ntwo".
        d.memo()->setPlainText(" one\ntwo \n");
        d.okButton()->click();
    });
    ASSERT_TRUE(memo.run());
    EXPECT_EQ(memo.result(), "one\r\ntwo");

    JMemoPopup mayBeEmpty(port);
    // kTextMayBeEmpty lets a text that trims to nothing through, so the result is empty.
    mayBeEmpty.prepare(std::nullopt, std::nullopt, kTextTrim | kTextMayBeEmpty, std::string("x"));
    whenShown<MemoBoxDialog>([](MemoBoxDialog& d) {
        d.memo()->setPlainText("   ");
        d.okButton()->click();
    });
    ASSERT_TRUE(mayBeEmpty.run());
    EXPECT_EQ(mayBeEmpty.result(), "");
}

TEST(SelectionDialogs, SingleComboAndMultipleHandBackTheCallersItems) {
    QtDialogPort port;
    Items items({"Alpha", "Beta", "Gamma"});

    JSelectPopup select(port);
    // -1 starts with no item selected, so the first OK is refused.
    select.prepare(std::nullopt, std::nullopt, -1, items.manager);
    whenShown<SelectBoxDialog>([](SelectBoxDialog& d) {
        ASSERT_EQ(d.list()->count(), 3);
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.statusLine()->coreText(), " You must select an item before choosing OK.");
        // A click on an item is OK.
        emit d.list()->itemClicked(d.list()->item(1));
    });
    ASSERT_TRUE(select.run());
    // The result is the caller's own item, compared by pointer.
    EXPECT_EQ(select.result(), items.manager.get(1));

    JComboPopup combo(port);
    combo.prepare(std::nullopt, std::nullopt, 0, items.manager);
    whenShown<ComboBoxDialog>([](ComboBoxDialog& d) {
        EXPECT_EQ(d.combo()->currentIndex(), 0);
        d.combo()->setCurrentIndex(2);
        d.okButton()->click();
    });
    ASSERT_TRUE(combo.run());
    EXPECT_EQ(combo.result(), items.manager.get(2));

    JMultiSelectPopup multi(port);
    multi.prepare(std::nullopt, std::nullopt, items.manager);
    // The items are selected out of order, yet chosen() lists them in list order: 0, then 2.
    whenShown<MultiSelectBoxDialog>([](MultiSelectBoxDialog& d) {
        d.list()->item(2)->setSelected(true);
        d.list()->item(0)->setSelected(true);
        d.okButton()->click();
    });
    ASSERT_TRUE(multi.run());
    ASSERT_EQ(multi.chosen().count(), 2);
    EXPECT_EQ(multi.chosen().get(0), items.manager.get(0));
    EXPECT_EQ(multi.chosen().get(1), items.manager.get(2));
}

TEST(SelectionDialogs, AnEmptyListCannotBeClosedWithOk) {
    QtDialogPort port;
    Items none({});
    JSelectPopup select(port);
    // An empty list offers nothing to select, so only Cancel closes it, with a false run() and a
    // null result.
    select.prepare(std::nullopt, std::nullopt, 0, none.manager);
    whenShown<SelectBoxDialog>([](SelectBoxDialog& d) {
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible());
        d.cancelButton()->click();
    });
    EXPECT_FALSE(select.run());
    EXPECT_EQ(select.result(), nullptr);
}

TEST(OrderBoxDialog, ButtonsDropsAndWritingBack) {
    QtDialogPort port;
    Items items({"a", "b", "c", "d"});
    // Taken before the dialog runs, to check afterwards that the item objects moved with their
    // data, not just their texts.
    const void* dataOfA = items.manager.get(0)->data;
    JOrderPopup order(port);
    order.prepare(std::nullopt, std::nullopt, items.manager);
    whenShown<OrderBoxDialog>([](OrderBoxDialog& d) {
        d.upButton()->click();
        EXPECT_EQ(d.statusLine()->coreText(), " You must select the item for moving up.");
        // Up at row 0 leaves the order as it is. Down then swaps rows 0 and 1, and the current row
        // follows the item.
        d.list()->setCurrentRow(0);
        d.upButton()->click();  // at the top: nothing moves
        EXPECT_EQ(d.list()->item(0)->text(), "a");
        d.downButton()->click();  // b a c d
        EXPECT_EQ(d.list()->item(1)->text(), "a");
        EXPECT_EQ(d.list()->currentRow(), 1);
        // Moves the last row to the top, as a drag would.
        d.dropRow(3, 0);  // d b a c
        EXPECT_EQ(d.list()->item(0)->text(), "d");
        d.okButton()->click();
    });
    ASSERT_TRUE(order.run());
    std::string texts;
    for (int i = 0; i < items.manager.count(); ++i) texts += items.manager.get(i)->text();
    EXPECT_EQ(texts, "dbac");
    // a ended at index 2 of dbac and still carries its own data pointer.
    EXPECT_EQ(items.manager.get(2)->data, dataOfA);
}

TEST(StringGridDialog, DescendingCheckMovesToTheRowAndWritesBackOnOk) {
    MemoryClipboard clipboard;
    QtDialogPort port(nullptr, &clipboard);
    JTable table;
    // Row 0 is the heading row; rows 1 to 3 hold the values that are checked.
    const char* rows[][2] = {{"Grade", "Cut-off"}, {"A", "90"}, {"B", "80"}, {"C", "70"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) table.put(r, c, rows[r][c]);
    JStringGridPopup grid(port);
    grid.prepare(std::nullopt, std::string("&Cut-offs"), kGridDescending | kGridShowCopy, table);
    whenShown<StringGridDialog>([&clipboard](StringGridDialog& d) {
        ASSERT_EQ(d.grid()->rowCount(), 4);
        EXPECT_TRUE(d.copyButton()->isVisibleTo(&d));
        // 90, 80, 80 is not strictly descending, so OK is refused and the current row moves to row
        // 3, where the order breaks.
        d.grid()->item(3, 1)->setText("80");
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.statusLine()->coreText(), " The values must be descending.");
        EXPECT_EQ(d.grid()->currentRow(), 3);
        d.grid()->item(3, 1)->setText("x");
        d.okButton()->click();
        EXPECT_EQ(d.statusLine()->coreText(), " Each row must be a numeric value.");
        d.grid()->item(3, 1)->setText("65");
        d.copyButton()->click();
        // The copied text starts with the label, without its &, followed by a Windows line end.
        EXPECT_EQ(clipboard.text().substr(0, 10), "Cut-offs\r\n");
        d.okButton()->click();
    });
    ASSERT_TRUE(grid.run());
    // OK writes the grid back into the caller's table.
    EXPECT_EQ(table.get(3, 1), "65");
}

// View Statistics: ten columns of a task's statistics, every one in view without scrolling.
TEST(StringGridDialog, AReadOnlyTableIsShownWhole) {
    MemoryClipboard clipboard;
    JTable table;
    const char* heads[] = {"Class", "Students", "Present", "Absent", "Mean",
                           "S.D.",  "Low",      "High",    "Median", "Female / Male"};
    for (int c = 0; c < 10; ++c) {
        table.put(0, c, heads[c]);
        table.put(1, c, c == 0 ? "All students" : "12.34");
    }
    TdialQOStringGrid box("View Statistics", "&Statistics of Test 1", kGridReadOnly | kGridShowCopy,
                          table, 128, 64);
    StringGridDialog dialog(box, clipboard);
    dialog.show();
    QApplication::processEvents();
    QTableWidget* grid = dialog.grid();
    int columns = 0;
    for (int c = 0; c < 10; ++c) {
        columns += grid->columnWidth(c);
        // Each heading fits its column.
        EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(heads[c])) << c;
    }
    // As wide as the screen allows.
    const int room = dialog.screen()->availableGeometry().width() * 9 / 10;
    // room is nine tenths of the screen's width. On a 1920-pixel screen that is 1728, so the
    // viewport must hold all the columns or at least 1648 pixels.
    EXPECT_GE(grid->viewport()->width(), std::min(columns, room - 80));
    // Both the heading row and the value row must be in view.
    EXPECT_GE(grid->viewport()->height(), grid->rowHeight(0) + grid->rowHeight(1));
    EXPECT_EQ(dialog.helpButton()->property("helpTopic").toString(), "View statistics");
    dialog.reject();
}

TEST(ToolkitDialogs, HelpButtonFollowsTheProcessSwitch) {
    TdialQOInputBox box("c", "l", 0, "");
    // The switch is process-wide and read when a dialog is built, so each dialog keeps the state
    // it was made under. It is set back to false for later tests.
    TdialQOBox::setHelpHidden(false);
    InputBoxDialog shown(box);
    EXPECT_TRUE(shown.helpButton()->isVisibleTo(&shown));
    TdialQOBox::setHelpHidden(true);
    InputBoxDialog hidden(box);
    EXPECT_FALSE(hidden.helpButton()->isVisibleTo(&hidden));
    TdialQOBox::setHelpHidden(false);
}

TEST(QtDialogPort, QuestionsAndNotices) {
    QtDialogPort port;
    Question question;
    question.caption = "QO-Tally";
    question.text = "Replace it?";
    question.defaultYes = true;
    whenShown<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
        box.button(QMessageBox::Yes)->click();
    });
    // askQuestion answers true for Yes, and defaultYes decides which button is the default.
    EXPECT_TRUE(port.askQuestion(question));

    question.defaultYes = false;
    whenShown<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        box.button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(port.askQuestion(question));

    // A message box status goes through the same port.
    QuestionMessageBoxes boxes(port);
    JMessageBoxStatus status(boxes);
    // Marked important, the message box shows a warning icon.
    status.setImportant();
    whenShown<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.text(), "Careful");
        box.button(QMessageBox::Ok)->click();
    });
    status.show("Careful");
}

TEST(QtDialogPort, FileAndFolderChoosersAnswerFileSystemPaths) {
    QtDialogPort port;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A non-ASCII folder name checks that paths come back in the file system's encoding.
    const QString folder = dir.filePath(QString::fromUtf8("caf\u00E9"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString book = folder + "/book.mk";
    {
        QFile file(book);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    whenShown<QFileDialog>([&book](QFileDialog& d) {
        EXPECT_EQ(d.nameFilters().first(), "Markbooks (*.mk)");
        d.selectFile(book);
        static_cast<QDialog&>(d).accept();
    });
    // Filters are given as description|pattern pairs; the dialog shows each description with its
    // patterns in brackets.
    JFileOpenPopup open(port, "Open", "Markbooks (*.mk)|*.mk|All files|*");
    open.dialog().initialFolder = toPath(folder);
    ASSERT_TRUE(open.execute());
    EXPECT_EQ(open.fileName(), toPath(book));
    // The UTF-8 bytes of café start just after the temporary folder and its slash.
    EXPECT_EQ(open.fileName().find("caf\xC3\xA9"), toPath(dir.path()).size() + 1);

    whenShown<QFileDialog>([&folder](QFileDialog& d) {
        EXPECT_TRUE(d.testOption(QFileDialog::ShowDirsOnly));
        d.selectFile(folder);
        static_cast<QDialog&>(d).accept();
    });
    const auto chosen = port.chooseFolder("Select a folder and choose OK.", toPath(dir.path()));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, toPath(folder));

    // Patterns separated by ; become one space-separated list in the brackets.
    EXPECT_EQ(QtDialogPort::nameFilters("Tables|*.csv;*.txt"), QStringList{"Tables (*.csv *.txt)"});

    // A name typed without an extension gets the one of the file type chosen in the list.
    whenShown<QFileDialog>([&folder](QFileDialog& d) {
        d.selectNameFilter("Excel workbooks (*.xlsx)");
        d.selectFile(folder + "/marks");
        static_cast<QDialog&>(d).accept();
    });
    JFileSavePopup save(port, "Export", "CSV files (*.csv)|*.csv|Excel workbooks (*.xlsx)|*.xlsx");
    save.dialog().initialFolder = toPath(folder);
    ASSERT_TRUE(save.execute());
    // marks was typed without an extension, so the xlsx filter chosen in the dialog adds .xlsx.
    EXPECT_EQ(save.fileName(), toPath(folder + "/marks.xlsx"));
}

// "&Help" opens the dialog's topic in a help window of its own, above the dialog.
TEST(ToolkitDialogs, HelpOpensTheDialogsTopic) {
    // Uses the help file built with the program.
    setDialogHelp(std::string(QO_BUILD_DIR) + "/resources/qotallyhelp.shp", {});
    TdialQOInputBox box("Year", "&Year of the markbook", 0, "");
    TdialQOBox::setHelpHidden(false);
    InputBoxDialog dialog(box);
    dialog.show();
    ASSERT_TRUE(dialog.helpButton()->isVisible());
    dialog.helpButton()->click();
    // The help window is a child of the dialog and is found by its object name.
    auto* window = dialog.findChild<QDialog*>(QStringLiteral("dialogHelp"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* page = window->findChild<HelpPage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->tree()->currentItem(), nullptr);
    EXPECT_EQ(page->tree()->currentItem()->text(0), "Answering QO-Tally's questions");
    EXPECT_TRUE(page->hasPages());
    // A topic the help does not hold opens nothing.
    EXPECT_FALSE(showDialogHelp(&dialog, QStringLiteral("No such topic")));
    // Clearing the help file keeps it from reaching later tests.
    setDialogHelp({}, {});
    dialog.reject();
}
