// The report comment editor: statements with their placeholders filled in at the caret, the
// categories' ranges, the bank's folder, the length limit, and the Spell Box's marks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/status.h"
#include "popups/fixed_answers.h"
#include "popups/report_comment.h"
#include "test_support.h"

namespace qo {
namespace {

TEST(ReportComment, PlaceholdersFollowTheStudentsSexAndName) {
    struct Case {
        const char* statement;
        bool male;
        const char* filled;
    } cases[] = {
        {"@Name has worked hard and @he should be proud of @his results.", false,
         "Ann has worked hard and she should be proud of her results."},
        {"@He tries.", true, "He tries."},
        {"@He tries.", false, "She tries."},
        {"@HE and @NAME", false, "@HE and Ann"},
        {"@her @herself @him @Himself", true, "his himself him Himself"},
        {"@she @Woman @girl @Boy", true, "he Man boy Boy"},
    };
    for (const Case& c : cases) EXPECT_EQ(fillPlaceholders(c.statement, "Ann", c.male), c.filled);
}

// The bank has two categories, with codes 1000 and 2000, and statements on either side of them.
// Statement 3000 belongs to neither category, because category 1 lists only 2000 and 2999.
class ReportBox : public ::testing::Test {
protected:
    ReportBox() {
        bank.categories = {{"Effort", 1000}, {"Progress", 2000}};
        bank.statements = {{1001, "@Name tries hard."},
                           {2000, "Good progress."},
                           {2999, "Steady progress."},
                           {3000, "Elsewhere."}};
    }
    // Every box is for the student "Ann", with male false, so "@Name tries hard." goes in as "Ann
    // tries hard.".
    TdialQOReportBox box(std::string text, int limit = kDefaultCommentLength) {
        return TdialQOReportBox("", "", 0, std::move(text), checker, bank, "Ann", false, limit);
    }
    JSpellChecker checker;
    StatementBank bank;
    RecordingStatus status;
};

TEST_F(ReportBox, StatementsOfACategoryGoInAtTheCaret) {
    TdialQOReportBox b = box("Good");
    EXPECT_EQ(b.statementsOf(1), (std::vector<std::string>{"Good progress.", "Steady progress."}));
    // At caret 4, just after "Good", a separating space goes in before the filled statement: 4 + 1
    // + 15 = 20. The return value is the caret after the inserted text.
    EXPECT_EQ(b.insertStatement(0, 0, 4, status), 20);
    EXPECT_EQ(b.text(), "Good Ann tries hard.");
    // At caret 0 no space is added, so the caret lands at 14, the length of "Good progress.".
    EXPECT_EQ(b.insertStatement(1, 0, 0, status), 14);
    EXPECT_EQ(b.text(), "Good progress.Good Ann tries hard.");
}

TEST_F(ReportBox, TheLimitStopsGrowthButKeepsALongerStoredComment) {
    struct Case {
        int length;
        LengthWarning warning;
    } cases[] = {
        {490, LengthWarning::Normal}, {491, LengthWarning::Near}, {500, LengthWarning::Full}};
    for (const Case& c : cases) EXPECT_EQ(box(std::string(c.length, 'a')).warning(), c.warning);
    EXPECT_EQ(lengthWarning(15, 20), LengthWarning::Normal);  // a short limit gives no warning

    TdialQOReportBox full = box(std::string(495, 'a'));
    // 495 characters plus the 14 of "Good progress." would make 509. The insert is refused with
    // -1, the text stays as it was, and the reason goes to the status.
    EXPECT_EQ(full.insertStatement(1, 0, 0, status), -1);
    EXPECT_EQ(full.text().size(), 495u);
    EXPECT_EQ(status.entries().back().text,
              " The statement does not fit: a report comment holds at most 500 characters.");
    // acceptsLength takes the old and new lengths. Growing up to the limit is allowed, growing
    // past it is refused, and any shrink is allowed.
    EXPECT_TRUE(full.acceptsLength(499, 500));
    EXPECT_FALSE(full.acceptsLength(500, 501));
    EXPECT_TRUE(full.acceptsLength(700, 650));  // a stored longer comment may be shortened

    // The editor opens a stored comment longer than the limit whole.
    FixedAnswers answers;
    const std::string stored(700, 'x');
    answers.queueText(DialogKind::Report, stored);
    JReportPopup popup(answers);
    popup.prepare(checker, "Comment", "Ann", kTextMayBeEmpty, stored, bank, std::nullopt);
    ASSERT_TRUE(popup.run());
    EXPECT_EQ(popup.text(), stored);
}

TEST_F(ReportBox, SpellingMarksAreAddedIgnoredAndReplaced) {
    checker.setDictionaryWords({"the", "cat", "sat"});
    // Only the, cat and sat are known, so teh, szt, on, teh and mat are the five marks.
    TdialQOReportBox b = box("teh cat szt on teh mat");
    ASSERT_TRUE(b.spelling(status));
    EXPECT_EQ(b.errors().size(), 5u);
    EXPECT_EQ(b.wordAt(1), "teh");
    EXPECT_EQ(b.suggestionsAt(1).front(), "the");
    // Offset 17 falls in the second "teh", which covers 15 to 17.
    b.ignoreWordAt(17);  // both "teh" go
    EXPECT_EQ(b.errors().size(), 3u);
    // szt covers offsets 8 to 10, so the caret after the replacement is 8 + 3 = 11.
    EXPECT_EQ(b.replaceAt(9, "sat"), 11);
    EXPECT_EQ(b.text(), "teh cat sat on teh mat");
    // The first remaining mark is "on", at offset 12, so adding that word puts "on" into the
    // checker's dictionary.
    b.addWordAt(b.errors().front().start);
    EXPECT_TRUE(checker.isCorrect("on"));
}

TEST(StatementBankFolders, TheFirstFolderHoldingBothFilesIsUsed) {
    const test::TempDir temp;
    const std::string& root = temp.path();
    const std::string report = root + "/report", program = root + "/program";
    std::filesystem::create_directories(report);
    std::filesystem::create_directories(program);
    // This folder has categories but no statements file, so it is passed over even though it comes
    // first.
    std::ofstream(report + "/qorpcat.sdb") << ",Effort,1000\r\n";  // the statements are missing
    std::ofstream(program + "/qorpcat.sdb") << ",Effort,1000\r\n,\"Next, then\",2000\r\n";
    std::ofstream(program + "/qorpcom.sdb") << "1001,Tries.\r\nS2001,\"First, second.\"\r\n";
    const auto bank = findStatementBank({report, program, root});
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->folder, program);
    ASSERT_EQ(bank->categories.size(), 2u);
    // A quoted field keeps its comma inside the category name.
    EXPECT_EQ(bank->categories[1].name, "Next, then");
    ASSERT_EQ(bank->statements.size(), 2u);
    // The leading S of "S2001" is not part of the code.
    EXPECT_EQ(bank->statements[1].code, 2001);
    // Neither folder holds both files, so the result is empty.
    EXPECT_FALSE(findStatementBank({report, root}));
}

}  // namespace
}  // namespace qo
