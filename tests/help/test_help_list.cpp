// The help file: its topics, sections and tips, the topic tree, finding text, and a topic's
// text as paragraphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "help/help_list.h"

namespace qo {
namespace {

// Holds the three texts of a read topic, so that whole lists of topics compare with one EXPECT_EQ
// through the defaulted == and a failing case prints every field.
struct Topic {
    std::string section, name, text;
    bool operator==(const Topic&) const = default;
};

// Reads the bytes into a fresh JHelpList and returns each topic's section, name and text in the
// order the list keeps them.
std::vector<Topic> topicsOf(const std::string& bytes) {
    JHelpList help;
    help.read(bytes);
    std::vector<Topic> out;
    for (JItem* t : help.topics()) {
        out.push_back(
            {t->getValue(kTopicSection), t->getValue(kTopicName), t->getValue(kTopicText)});
    }
    return out;
}

// Each topic is three parts: a section line, a name line, then text lines up to a line holding
// only underscores. The text keeps the file's own line ends, CR LF in one case and LF alone in
// another.
TEST(HelpFile, ReadsTopicsWhateverTheDividersAndLineEnds) {
    const std::vector<Topic> two = {{"Basics", "Welcome", "Hello.\r\n"},
                                    {"Basics", "Opening", "Open it.\r\nThen work.\r\n"}};
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Topic> expected;
    };
    // Truncated input keeps what it has. "S\r\nNa" yields a topic named "Na" with empty text.
    // "Sec" after a divider is only a section line, so no topic is added.
    const std::vector<Case> cases = {
        {"dividers after every topic",
         "Basics\r\nWelcome\r\nHello.\r\n_\r\nBasics\r\nOpening\r\nOpen it.\r\nThen work.\r\n_\r\n",
         two},
        {"no divider at the end: the last topic runs to the end of the file",
         "Basics\r\nWelcome\r\nHello.\r\n_\r\nBasics\r\nOpening\r\nOpen it.\r\nThen work.\r\n",
         two},
        {"empty entries, blank lines and a row of underscores between topics",
         "Basics\r\nWelcome\r\nHello.\r\n_\r\n_\r\n\r\n\r\n_____\r\nBasics\r\nOpening\r\n\r\n"
         "Open it.\r\nThen work.\r\n_\r\n\r\n",
         two},
        {"a section line with no topic before a divider is left out",
         "Basics\r\nWelcome\r\nHello.\r\n_\r\nLonely\r\n_\r\nBasics\r\nOpening\r\nOpen it.\r\n"
         "Then work.\r\n_\r\n",
         two},
        {"lines ending in LF alone",
         "Basics\nWelcome\nHello.\n_\nBasics\nOpening\nOpen it.\nThen work.\n",
         {{"Basics", "Welcome", "Hello.\n"}, {"Basics", "Opening", "Open it.\nThen work.\n"}}},
        {"an underscore inside a line is text",
         "S\r\nN\r\nsnake_case\r\n",
         {{"S", "N", "snake_case\r\n"}}},
        {"a file cut off inside a name keeps what it has", "S\r\nNa", {{"S", "Na", ""}}},
        {"a file cut off inside a section has no topic",
         "Basics\r\nWelcome\r\nHi\r\n_\r\nSec",
         {{"Basics", "Welcome", "Hi\r\n"}}},
        {"an empty file", "", {}},
    };
    // Printing c.what names the case that failed, because every case runs through the same
    // EXPECT_EQ.
    for (const Case& c : cases) {
        EXPECT_EQ(topicsOf(c.bytes), c.expected) << c.what;
    }
}

// Four "Tip of the day" entries are read, but the one named "Tip Divider" is not a topic, so count
// and tipCount are 3 and tipsBeforeDivider is 2 (A and B). Tips are renamed "Tip #n" by position,
// and their text gains a "^Tip #n" heading and a blank line. For that reason "C" is no longer
// found by name.
TEST(HelpFile, TipsAreNumberedAndTheDividerCountsThem) {
    JHelpList help;
    help.read(
        "Tip of the day\r\nA\r\nSave often.\r\n_\r\nTip of the day\r\nB\r\nUse F1.\r\n_\r\n"
        "Tip of the day\r\nTip Divider\r\n_\r\nTip of the day\r\nC\r\nRanks.\r\n_\r\n");
    ASSERT_EQ(help.count(), 3);
    EXPECT_EQ(help.tipCount(), 3);
    EXPECT_EQ(help.tipsBeforeDivider(), 2);
    EXPECT_EQ(help.topic(1)->getValue(kTopicName), "Tip #2");
    EXPECT_EQ(help.topic(1)->getValue(kTopicText), "^Tip #2\r\n\r\nUse F1.\r\n");
    EXPECT_EQ(help.topic(2)->getInt(kTopicKey), 2);
    EXPECT_EQ(help.findByName("Tip #3"), help.topic(2));
    EXPECT_EQ(help.findByName("C"), nullptr);

    // The first start shows the first tip; a later one picks from the second to the last of
    // the tips in play.
    std::vector<std::pair<int, int>> asked;
    // Stands in for the random choice. It records each range it is asked for and always returns
    // the upper bound, so the chosen tip is fixed.
    auto pick = [&](int lo, int hi) {
        asked.emplace_back(lo, hi);
        return hi;
    };
    // With the first argument true the result is "Tip #1" and pick is never called, so asked holds
    // just two ranges. The second argument picks the range. When true, the range runs to the last
    // tip: (2,3) gives "Tip #3". When false, it stops at the divider: (2,2) gives "Tip #2".
    EXPECT_EQ(help.tipName(true, true, pick), "Tip #1");
    EXPECT_EQ(help.tipName(false, true, pick), "Tip #3");
    EXPECT_EQ(help.tipName(false, false, pick), "Tip #2");
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 3}, {2, 2}}));
    // The default random chooser is drawn fifty times and must stay within tips 2 to 3, never
    // returning the first tip.
    for (int i = 0; i < 50; ++i) {
        const std::string name = help.tipName(false, true);
        EXPECT_TRUE(name == "Tip #2" || name == "Tip #3") << name;
    }
}

// With a single tip the later-start range would be empty, and "Tip #1" is returned either way.
// With no tips an empty name is returned. A path that does not exist reads as an empty list.
TEST(HelpFile, TipNameWithOneTipOrNone) {
    JHelpList one;
    one.read("Tip of the day\r\nOnly\r\nSave often.\r\n");
    EXPECT_EQ(one.tipName(false, true), "Tip #1");
    EXPECT_EQ(one.tipName(true, false), "Tip #1");

    JHelpList none;
    none.read("Basics\r\nWelcome\r\nHello.\r\n");
    EXPECT_EQ(none.tipName(true, true), "");
    EXPECT_EQ(none.tipName(false, true), "");
    EXPECT_EQ(JHelpList("/no/such/folder/qotallyhelp.shp").count(), 0);
}

// The tree's root is "Help", and the first topic hangs directly under it as a leaf (topic 0).
// Later topics are grouped under section nodes with topic -1, in the order each section first
// appears. Saving (topic 3) joins Basics even though Marks came between.
TEST(HelpTree, FirstTopicUnderTheRootOthersUnderTheirSection) {
    JHelpList help;
    help.read(
        "Basics\r\nWelcome\r\nx\r\n_\r\nBasics\r\nOpening a markbook\r\nx\r\n_\r\n"
        "Marks\r\nEntering marks\r\nx\r\n_\r\nBasics\r\nSaving\r\nx\r\n_\r\n");
    const HelpTreeNode root = buildHelpTree(help);
    EXPECT_EQ(root.name, "Help");
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.children[0].name, "Welcome");
    EXPECT_EQ(root.children[0].topic, 0);
    EXPECT_EQ(root.children[1].name, "Basics");
    EXPECT_EQ(root.children[1].topic, -1);
    ASSERT_EQ(root.children[1].children.size(), 2u);
    EXPECT_EQ(root.children[1].children[0].name, "Opening a markbook");
    EXPECT_EQ(root.children[1].children[1].topic, 3);
    EXPECT_EQ(root.children[2].name, "Marks");
    EXPECT_EQ(root.children[2].children.at(0).topic, 2);
}

// A tip's tree node is named from the start of its text, not from its "Tip #n" name. A long text
// is cut to its opening words and followed by "...", while a short one is kept whole.
TEST(HelpTree, TipsAreNamedByTheirFirstWords) {
    JHelpList help;
    help.read(
        "Basics\r\nWelcome\r\nx\r\n_\r\nTip of the day\r\nUndo\r\n"
        "Made a mistake? Edit > Undo (Ctrl+Z) takes back the last change.\r\n_\r\n"
        "Tip of the day\r\nSave\r\nCtrl+S saves.\r\n_\r\n");
    const HelpTreeNode root = buildHelpTree(help);
    ASSERT_EQ(root.children.size(), 2u);
    const auto& tips = root.children[1].children;
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].name, "Made a mistake? Edit > Undo (Ctrl+Z)...");
    EXPECT_EQ(tips[1].name, "Ctrl+S saves.");
    // The start-up tip is still found by its name.
    EXPECT_EQ(help.topic(tips[0].topic)->getValue(kTopicName), "Tip #1");
}

// The search ignores case and trims the query. It starts after the topic found last and wraps to
// the top. Traced here: "weighted" finds 0, then 2, then wraps back to 0. "Nothing" finds 1, and
// finds 1 again because it is the only match. The history is newest first, stores the trimmed text
// and does not repeat the same spelling. Topic D holds the words w0 to w24, so each of the 25
// later searches finds a topic.
TEST(HelpFind, ContinuesAfterTheFoundTopicAndWraps) {
    std::string words;
    for (int i = 0; i < 25; ++i) words += "w" + std::to_string(i) + " ";
    JHelpList help;
    help.read(
        "S\r\nA\r\nThe Weighted average.\r\n_\r\nS\r\nB\r\nNothing here.\r\n_\r\n"
        "S\r\nC\r\nA weighted total.\r\n_\r\nS\r\nD\r\n" +
        words);
    JHelpFinder finder;
    EXPECT_EQ(finder.find(help, "  weighted ").topic, 0);
    EXPECT_EQ(finder.find(help, "WEIGHTED").topic, 2);
    EXPECT_EQ(finder.find(help, "weighted").topic, 0);  // wrapped to the first topic
    EXPECT_EQ(finder.find(help, "Nothing").topic, 1);
    EXPECT_EQ(finder.find(help, "nothing").topic, 1);  // only topic: found again
    EXPECT_EQ(finder.history(),
              (std::vector<std::string>{"nothing", "Nothing", "WEIGHTED", "weighted"}));
    // The history keeps the latest twenty texts.
    for (int i = 0; i < 25; ++i) (void)finder.find(help, "w" + std::to_string(i));
    EXPECT_EQ(finder.history().size(), JHelpFinder::kHistorySize);
    EXPECT_EQ(finder.history().front(), "w24");

    // A blank query returns the find-empty message. A miss returns topic -1 and a message that
    // quotes the searched text.
    EXPECT_EQ(finder.find(help, "  ").message, message(kMsgFindEmpty));
    const JHelpFinder::Result missing = finder.find(help, "median");
    EXPECT_EQ(missing.topic, -1);
    EXPECT_EQ(missing.message, " Cannot find \"median\" in Help folder.");
}

// Each source line becomes one paragraph, joined by \x01. A run of empty lines collapses to one
// paragraph holding a single space, and the trailing empty line is dropped. The missing-file
// message uppercases the program name, while the file path keeps it lower case.
TEST(HelpPages, EmptyLinesBecomeOneBlankLineAndEachLineAParagraph) {
    JParagraphBuffer buffer;
    addTopicParagraphs("^Ranks\r\n\r\n\r\n\r\nA rank orders.\r\n!Ties\r\nShare a rank.\r\n\r\n",
                       buffer);
    EXPECT_EQ(buffer.text(),
              "^Ranks\x01 \x01"
              "A rank orders.\x01!Ties\x01Share a rank.");
    EXPECT_EQ(helpMissingMessage("qotally"),
              " The Help file QOTALLYhelp.shp is missing from the program folder.");
    EXPECT_EQ(helpFileName("/usr/share/qotally", "qotally"), "/usr/share/qotally/qotallyhelp.shp");
}

}  // namespace
}  // namespace qo
