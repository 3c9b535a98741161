/*
 * Checks parseCommandLine, which sorts program arguments into a markbook, batch switches for
 * export, import and update, whole-argument switches and ignored paths. It sets a start status
 * and, on failure, an error line. Every existence test goes through the PathProbe it is given,
 * here answered from m_paths, so the same text can be a path or a switch depending on whether that
 * path exists.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/command_line.h"

namespace qo {
namespace {

class CommandLineTest : public ::testing::Test {
protected:
    std::map<std::string, PathKind> m_paths{{"/home/t/Year 7.mk", PathKind::File},
                                            {"BOOK.mk", PathKind::File},
                                            {"/usr/share/qo/sample.mk", PathKind::File},
                                            {"classes.csv", PathKind::File},
                                            {"/home/t", PathKind::Folder},
                                            {"notes.txt", PathKind::File},
                                            {"My Marks.mk", PathKind::File},
                                            {"/srv/x.mk", PathKind::File}};
    // Any path not in m_paths probes as Missing.
    PathProbe m_probe = [this](const std::string& path) {
        auto it = m_paths.find(path);
        return it == m_paths.end() ? PathKind::Missing : it->second;
    };
    CommandLine parse(const std::vector<std::string>& args) {
        return parseCommandLine(args, m_probe);
    }
};

TEST_F(CommandLineTest, ExistingPathsWinOverSlashSwitches) {
    // A leading slash is read as a path when the probe finds it, before any switch reading.
    CommandLine c = parse({"/usr/share/qo/sample.mk"});
    EXPECT_EQ(c.status, kStartReady);
    EXPECT_EQ(c.markbook, "/usr/share/qo/sample.mk");
    EXPECT_FALSE(c.isBatch());

    // Folders and other files are paths too, but not markbooks.
    c = parse({"/home/t", "notes.txt", "BOOK.mk", "/srv/x.mk"});
    EXPECT_EQ(c.markbook, "BOOK.mk");
    EXPECT_EQ(c.ignored, (std::vector<std::string>{"/home/t", "notes.txt", "/srv/x.mk"}));
}

TEST_F(CommandLineTest, ExportInEveryForm) {
    // The file may be joined to /x, follow -x or /X as the next argument, or come after --export=,
    // and the switch may stand before or after the markbook.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"/xOUT.csv", "BOOK.mk"},
                                               {"BOOK.mk", "-x", "OUT.csv"},
                                               {"/X", "OUT.csv", "BOOK.mk"},
                                               {"--export=OUT.csv", "BOOK.mk"}}) {
        CommandLine c = parse(args);
        EXPECT_EQ(c.status, kStartReady) << args[0];
        EXPECT_EQ(c.markbook, "BOOK.mk") << args[0];
        ASSERT_TRUE(c.exportFile) << args[0];
        EXPECT_EQ(*c.exportFile, "OUT.csv");
    }
}

TEST_F(CommandLineTest, ImportAndUpdateNeedAnExistingFile) {
    CommandLine c = parse({"/iclasses.csv"});
    EXPECT_EQ(c.status, kStartReady);
    EXPECT_EQ(c.importFile.value_or(""), "classes.csv");

    // Update takes its file as the next argument after /U or -u, in either case.
    c = parse({"BOOK.mk", "/U", "classes.csv"});
    EXPECT_EQ(c.updateFile.value_or(""), "classes.csv");
    c = parse({"BOOK.mk", "-u", "classes.csv"});
    EXPECT_EQ(c.updateFile.value_or(""), "classes.csv");

    // A mistyped absolute path is not an import of "sr/..." but a missing markbook, reported
    // with the whole text typed.
    c = parse({"/usr/share/qo/smaple.mk"});
    EXPECT_EQ(c.status, kStartFailure);
    EXPECT_FALSE(c.updateFile);
    EXPECT_EQ(c.error, " The markbook /usr/share/qo/smaple.mk does not exist.");
    // An import file that does not exist fails the start rather than being ignored.
    c = parse({"/iclasses.cvs"});
    EXPECT_EQ(c.status, kStartFailure);
}

TEST_F(CommandLineTest, WholeArgumentSwitches) {
    CommandLine c = parse({"/s", "/O", "/l", "BOOK.mk"});
    EXPECT_EQ(c.status, kStartReady);
    EXPECT_TRUE(c.startInWorkingFolder);
    EXPECT_TRUE(c.trace);
    EXPECT_TRUE(parse({"--trace"}).trace);
    // These switches must stand alone: extra letters after /s fail the start, and after /L they do
    // not turn on tracing.
    EXPECT_EQ(parse({"/sx"}).status, kStartFailure);
    EXPECT_FALSE(parse({"/Lx"}).trace);
}

TEST_F(CommandLineTest, UnquotedBlanksAreTriedAsOnePath) {
    // Words split at a blank are rejoined with one space and tried as one path; quotes around the
    // joined text are dropped.
    CommandLine c = parse({"My", "Marks.mk"});
    EXPECT_EQ(c.status, kStartReady);
    EXPECT_EQ(c.markbook, "My Marks.mk");
    c = parse({"\"/home/t/Year", "7.mk\""});
    EXPECT_EQ(c.markbook, "/home/t/Year 7.mk");

    // Not with a batch switch: then the words are a missing markbook, reported in full.
    c = parse({"/xOUT.csv", "My", "Marks.mk"});
    EXPECT_EQ(c.status, kStartFailure);
    EXPECT_EQ(c.error, " The markbook My Marks.mk does not exist.");
    // No arguments at all is a ready start.
    EXPECT_EQ(parse({}).status, kStartReady);
}

TEST_F(CommandLineTest, UsageErrors) {
    CommandLine c = parse({"/xOUT.csv"});
    EXPECT_EQ(c.status, kStartUsage);
    EXPECT_EQ(c.error, " The switch /x needs a markbook named on the command line.");
    // A batch switch without a markbook, or one with no file after it, is a usage error.
    EXPECT_EQ(parse({"-u", "classes.csv"}).status, kStartUsage);
    EXPECT_EQ(parse({"BOOK.mk", "-x"}).status, kStartUsage);
    EXPECT_EQ(parse({"BOOK.mk", "--update="}).error, " The switch --update= needs a file name.");
    // The import needs no markbook; a missing markbook is a failure before any usage error.
    EXPECT_EQ(parse({"-i", "classes.csv"}).status, kStartReady);
    EXPECT_EQ(parse({"/xOUT.csv", "GONE.mk"}).status, kStartFailure);
}

}  // namespace
}  // namespace qo
