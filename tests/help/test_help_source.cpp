// The help's readable source and the help file made from it, the shipped help included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help/help_list.h"
#include "help/help_source.h"

namespace qo {
namespace {

// The source names a section once with "@section" and starts each topic with "@topic". Lines may
// end in LF or CR LF, but the output always uses CR LF and closes each topic with "_". Blank lines
// trailing a topic are dropped (three after "Hello." leave none), while a single blank line inside
// the text is kept. Errors name the file and the offending line number.
TEST(HelpSource, MakesTheHelpFileOrSaysWhichLineIsWrong) {
    struct Case {
        std::string source, bytes, error;
    };
    const std::vector<Case> cases = {
        {"@section Basics\n@topic Welcome\n\n^Welcome\n\nHello.\n\n\n@topic Saving\r\nCtrl+S.\n",
         "Basics\r\nWelcome\r\n^Welcome\r\n\r\nHello.\r\n_\r\nBasics\r\nSaving\r\nCtrl+S.\r\n_\r\n",
         ""},
        {"@section Tips\n@topic Tip Divider\n", "Tips\r\nTip Divider\r\n_\r\n", ""},
        {"@topic Welcome\n", "", "t.txt:1: a topic before any \"@section\""},
        {"@section S\n@topic T\nok\n_underline\n", "", "t.txt:4: a line may not start with \"_\""},
        {"@section S\n@topic T\nR&D\n", "",
         "t.txt:3: an \"&\" followed by a non-blank hides the line"},
        {"@section S\n@topic T\ncaf\xc3\xa9\n", "",
         "t.txt:3: only printable ASCII and TAB may be used"},
    };
    // The bytes are compared only for sources expected to convert without an error.
    for (const Case& c : cases) {
        const HelpSourceResult r = helpFileFromSource(c.source, "t.txt");
        EXPECT_EQ(r.error, c.error) << c.source;
        if (c.error.empty()) {
            EXPECT_EQ(r.bytes, c.bytes) << c.source;
        }
    }
}

// The help shipped with the program reads back whole: every topic named once, the sections as
// tree nodes, and at least twenty tips before the divider.
TEST(HelpSource, ShippedHelpReadsBack) {
    // QO_SOURCE_DIR is a compile-time definition naming the source tree, so the shipped help is
    // read from the source folder.
    const std::filesystem::path folder = std::filesystem::path(QO_SOURCE_DIR) / "resources/help";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    // Sorting fixes the order in which the files are joined, and with it the order and numbering
    // of tips, whatever order the directory listing returns.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    std::string bytes;
    int written = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream source;
        source << in.rdbuf();
        const HelpSourceResult r = helpFileFromSource(source.str(), file.filename().string());
        ASSERT_EQ(r.error, "");
        bytes += r.bytes;
        // r.topics counts every topic written, the "Tip Divider" entry included, which is why one
        // fewer topic reads back.
        written += r.topics;
    }
    JHelpList help;
    help.read(bytes);
    EXPECT_EQ(help.count(), written - 1);  // the divider is not a topic
    EXPECT_GE(help.tipsBeforeDivider(), 20);
    std::set<std::string> names;
    for (JItem* topic : help.topics()) {
        // insert returns false in .second when a name is already in the set, catching any
        // duplicate topic name.
        EXPECT_TRUE(names.insert(topic->getValue(kTopicName)).second)
            << topic->getValue(kTopicName);
    }
    // The name given for the first start's tip must resolve to a topic.
    EXPECT_NE(help.findByName(help.tipName(true, false)), nullptr);
    EXPECT_GE(buildHelpTree(help).children.size(), 5u);
    // findText returns a non-negative topic index when the text is found.
    EXPECT_GE(help.findText("obfuscation", 0), 0);
}

}  // namespace
}  // namespace qo
