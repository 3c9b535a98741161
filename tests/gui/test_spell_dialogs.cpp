// The spelling dialogs and the report comment editor as a teacher meets them: statements from
// the shipped bank go in at the caret, typing stops at the comment's limit, and possible errors
// are marked with suggestions. Under an X server they are also kept as PNGs to look at.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>

#include "colour_checks.h"
#include "foundation/clipboard.h"
#include "foundation/status.h"
#include "gui/cp1252.h"
#include "gui/spell_dialogs.h"
#include "gui/status_line.h"
#include "sample_window.h"

using namespace qo;
using namespace qo::gui;

namespace {

// Keeps the clipboard text in a member string, so the dialogs' copy and paste stay inside the
// test; hasText is false whenever that string is empty.
class MemoryClipboard : public ClipboardPort {
public:
    bool hasText() const override { return !m_text.empty(); }
    std::string text() const override { return m_text; }
    void setText(const std::string& text) override { m_text = text; }

private:
    std::string m_text;
};

// Counts strongly red pixels: red above 140, green and blue each below 80. For example, (200, 30,
// 30) counts, but a pink (255, 150, 150) does not.
int redPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 140 && qGreen(p) < 80 && qBlue(p) < 80) ++count;
        }
    return count;
}

QString shotPath(const char* name) {
    return qo::test::screenshotFolder() + "/" + name;
}

// The fixture keeps its parts in a separate struct so that the plain screenshot test can build the
// same dictionary, bank and clipboard without the fixture.
class SpellDialogs : public ::testing::Test {
public:
    // The shipped dictionary and statement bank, the student's names, a private clipboard.
    struct Parts {
        // The tests later expect "Ann recieved the prize." to hold exactly one error, so the
        // student's names are added before any text is checked.
        Parts() {
            checker.setDictionary(std::string(QO_BUILD_DIR) + "/resources/QOWORDS.DCT");
            checker.addNames("Ann Smith");
            bank = *findStatementBank({std::string(QO_SOURCE_DIR) + "/resources/sample"});
        }
        JSpellChecker checker;
        StatementBank bank;
        MemoryClipboard clipboard;
    };

protected:
    Parts parts;
    // These references are declared after parts, and members are initialised in declaration order,
    // so parts already exists when they bind.
    JSpellChecker& checker = parts.checker;
    StatementBank& bank = parts.bank;
    MemoryClipboard& clipboard = parts.clipboard;
};

TEST_F(SpellDialogs, StatementsFromTheBankGoInAndTypingStopsAtTheLimit) {
    TdialQOReportBox box("Report Comment - Smith, Ann", "&Enter comment", kTextMayBeEmpty,
                         "Good term.", checker, bank, "Ann", false, 60);
    ReportBoxDialog dialog(box, clipboard);
    ASSERT_GE(dialog.categories()->count(), 4);
    // The first category is open, its statements shown as they go in: the name filled.
    EXPECT_EQ(dialog.categories()->currentIndex(), 0);
    ASSERT_GT(dialog.statements()->count(), 0);
    for (int i = 0; i < dialog.statements()->count(); ++i)
        EXPECT_FALSE(dialog.statements()->item(i)->text().contains(QLatin1Char('@')))
            << dialog.statements()->item(i)->text().toStdString();
    dialog.categories()->setCurrentIndex(1);
    ASSERT_GT(dialog.statements()->count(), 0);
    // The statement goes in after the starting text with a space between. That makes 10 + 1 + 42 =
    // 53 characters, the count the comment below relies on.
    dialog.insertStatement(0);
    EXPECT_EQ(dialog.editor()->toPlainText(),
              "Good term. Ann has made excellent progress this term.");
    // 53 of 60: the next seven characters fit, the eighth does not.
    dialog.editor()->moveCursor(QTextCursor::End);
    dialog.editor()->insertPlainText("1234567");
    dialog.editor()->insertPlainText("8");
    EXPECT_EQ(dialog.editor()->toPlainText().size(), 60);
    // Pressing OK copies the editor's text into the box's result, so the dropped "8" is absent
    // there too.
    dialog.pressOk();
    EXPECT_EQ(box.result(), "Good term. Ann has made excellent progress this term.1234567");

    // Full: a red tint on which the text and the marked words are still read.
    TdialQOReportBox fullBox("Report Comment - Smith, Ann", "&Enter comment", kTextMayBeEmpty,
                             "Ann recieved prizes.", checker, bank, "Ann", false, 20);
    // "Ann recieved prizes." is 3 + 1 + 8 + 1 + 7 = 20 characters, exactly the limit of 20, so the
    // editor opens already full and tinted.
    ReportBoxDialog full(fullBox, clipboard);
    const QColor tint = full.editor()->palette().color(QPalette::Base);
    EXPECT_GT(tint.red(), tint.green() + 40);
    EXPECT_GE(test::contrast(tint, full.editor()->palette().color(QPalette::Text)), 4.5);
    full.spellingButton()->click();
    const auto marks = full.editor()->extraSelections();
    // Only "recieved" is marked; the added name "Ann" is not.
    ASSERT_EQ(marks.size(), 1);
    EXPECT_GE(test::contrast(tint, marks.front().format.foreground().color()), 3.0);
}

TEST_F(SpellDialogs, AMarkedWordOffersItsSuggestionsAndIsReplaced) {
    TdialQOSpellBox box("Note", "&Enter text", kTextMayBeEmpty, "Ann recieved the prize.", checker);
    SpellBoxDialog dialog(box, clipboard);
    dialog.spellingButton()->click();
    ASSERT_EQ(box.errors().size(), 1u);
    // The four words counted are Ann, recieved, the and prize.
    EXPECT_EQ(dialog.statusLine()->coreText(), " 1 possible error in 4 words.");
    // Position 6 falls inside "recieved", which spans characters 4 to 11, so the menu offers that
    // word's suggestions.
    QMenu* menu = dialog.editor()->contextMenuAt(6);
    QAction* received = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "received") received = a;
    ASSERT_NE(received, nullptr);
    received->trigger();
    EXPECT_EQ(dialog.editor()->toPlainText(), "Ann received the prize.");
    // Replacing the word through the menu also removes its entry from the box's error list.
    EXPECT_TRUE(box.errors().empty());
}

// Under xvfb-run, with the screenshots of the main window.
TEST(Screenshot, CommentEditorWithTheStatementBankAndTheSpellChecker) {
    if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    // This test is not a fixture test, so it builds the parts directly.
    SpellDialogs::Parts parts;
    JSpellChecker& checker = parts.checker;
    MemoryClipboard& clipboard = parts.clipboard;
    const StatementBank& bank = parts.bank;
    TdialQOReportBox box("Report Comment - Smith, Ann", "&Enter comment", kTextMayBeEmpty,
                         "Ann has worked steadily this term. ", checker, bank, "Ann", false,
                         kDefaultCommentLength);
    ReportBoxDialog report(box, clipboard);
    report.categories()->setCurrentIndex(1);
    report.editor()->moveCursor(QTextCursor::End);
    // The starting text ends in a space, so statement 2 of the second category follows it directly
    // at the caret.
    report.insertStatement(2);
    report.editor()->insertPlainText(" Her homwork is allways on time.");
    report.spellingButton()->click();
    report.show();
    test::processEventsFor(300);
    const QImage reportShot = report.grab().toImage();
    EXPECT_TRUE(reportShot.save(shotPath("report_comment.png"), "PNG"));
    // Two misspellings were typed, homwork and allways, and their red marks are expected to give
    // more than 20 red pixels in the grab.
    EXPECT_GT(redPixels(reportShot), 20);  // the two marked words
    report.hide();

    const std::string note = "Ann was absent for the excursoin but caught up quickly.";
    SpellErrors errors;
    // The note is checked first, and the stepper receives the errors it found. The stepper opens
    // on the first error, so its misspelt word fills the replacement box and its best suggestion
    // heads the list.
    ASSERT_TRUE(checker.checkText(note, &errors));
    TdialQOSpellChecker stepper(checker, note, errors);
    SpellCheckerDialog dialog(stepper);
    EXPECT_EQ(dialog.replacement()->text(), "excursoin");
    EXPECT_EQ(dialog.suggestions()->item(0)->text(), "excursion");
    dialog.show();
    test::processEventsFor(300);
    EXPECT_TRUE(dialog.grab().save(shotPath("spell_checker.png"), "PNG"));
}

}  // namespace
