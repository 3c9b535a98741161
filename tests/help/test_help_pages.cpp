// The help pages: a topic laid out under its section with its name and page number below, every
// topic one after another, the start-up tip, and the pages' text on the clipboard.
#include <gtest/gtest.h>

#include <string>

#include "foundation/clipboard.h"
#include "foundation/string_table.h"
#include "help/help_pages.h"

namespace qo {
namespace {

const char* const kHelp =
    "Basics\r\nWelcome\r\n^Welcome\r\n\r\nKeep marks here.\r\n*\tSave often.\r\n_\r\n"
    "Menus\r\nFile menu\r\nOpen and save.\r\n_\r\n"
    "Tip of the day\r\nA\r\nPress F1.\r\n_\r\nTip of the day\r\nB\r\nUse tags.\r\n_\r\n";

// The cells of every row of the pages, each row's cells joined by "|".
std::vector<std::string> rowsOf(JAppGraphicsPages& pages) {
    JStringTable table;
    pages.exportAll(table);
    std::vector<std::string> rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        std::string row;
        for (int c = 0; c <= table.lastColumnInRow(r); ++c) row += table.get(r, c) + "|";
        rows.push_back(row);
    }
    return rows;
}

bool holds(const std::vector<std::string>& rows, const std::string& part) {
    for (const std::string& row : rows)
        if (row.find(part) != std::string::npos) return true;
    return false;
}

TEST(HelpPages, ATopicUnderItsSectionWithItsNameAndPageNumber) {
    JHelpList help;
    help.read(kHelp);
    JHelpPages pages(help);
    pages.showTopic(1);
    EXPECT_EQ(pages.shownTopic(), 1);
    ASSERT_EQ(pages.pages().pageCount(), 1);
    EXPECT_EQ(pages.pages().documentKind(), kDocumentHelp);
    const std::vector<std::string> rows = rowsOf(pages.pages());
    EXPECT_TRUE(holds(rows, " Help|")) << testing::PrintToString(rows);
    EXPECT_TRUE(holds(rows, "Menus|"));
    EXPECT_TRUE(holds(rows, "File menu|"));
    EXPECT_TRUE(holds(rows, "Open and save."));
    EXPECT_FALSE(holds(rows, "Keep marks here."));

    // Every topic: the first topic's pages come first, and the pages are numbered on.
    pages.showAll();
    EXPECT_EQ(pages.shownTopic(), JHelpPages::kAllTopics);
    EXPECT_EQ(pages.pages().pageCount(), help.count());
    const std::vector<std::string> all = rowsOf(pages.pages());
    EXPECT_TRUE(holds(all, "Keep marks here.") && holds(all, "Use tags."));
    EXPECT_TRUE(holds(all, "|4|"));

    // Laid out again (a new font size), the current page stays.
    pages.pages().nextPage();
    pages.pages().nextPage();
    pages.renderAgain();
    EXPECT_EQ(pages.pages().currentPage(), pages.pages().pageAt(2));
    pages.showTopic(99);
    EXPECT_EQ(pages.pages().pageCount(), 0);
    EXPECT_EQ(pages.shownTopic(), JHelpPages::kNoTopic);
}

TEST(HelpPages, CopyingGivesTheTextWithBulletsAsStars) {
    JHelpList help;
    help.read(kHelp);
    JHelpPages pages(help);
    JClipboard& clipboard = JClipboard::instance();
    EXPECT_FALSE(pages.copyToClipboard(clipboard));
    pages.showTopic(0);
    ASSERT_TRUE(pages.copyToClipboard(clipboard));
    clipboard.loadText();
    EXPECT_NE(clipboard.text().find("\r\n*\tSave often."), std::string::npos) << clipboard.text();
    EXPECT_NE(clipboard.text().find("Welcome"), std::string::npos);
}

TEST(HelpPages, TheStartUpTipIsTheFirstOnTheFirstStartAndNoneWithAMarkbook) {
    JHelpList help;
    help.read(kHelp);
    JHelpPages pages(help);
    EXPECT_EQ(pages.startupTip(true, true), -1);
    EXPECT_EQ(pages.startupTip(true, false), 2);
    EXPECT_TRUE(help.topic(2)->hasBits(kTopicFlags, kTopicShownAtStart));
    EXPECT_EQ(pages.startupTip(false, false), 3);  // the only later tip

    JHelpList noTips;
    noTips.read("Basics\r\nWelcome\r\nHello.\r\n");
    EXPECT_EQ(JHelpPages(noTips).startupTip(true, false), -1);
}

}  // namespace
}  // namespace qo
