#include <gtest/gtest.h>

#include <filesystem>

#include "files/markbook_fixture.h"
#include "model/preference_list.h"
#include "shell/delphi_preferences.h"
#include "shell/start_up.h"

namespace qo {
namespace {

using test::readBytes;
using test::writeBytes;

TEST(StartUp, TheSampleIsCopiedOnceAndNeverReplaced) {
    test::TempDir program;
    test::TempDir data;
    EXPECT_FALSE(copySampleMarkbook(program.path(), data.path()));  // nothing to copy
    EXPECT_FALSE(test::fileExists(data.file("sample.mk")));

    writeBytes(program.file("sample.mk"), "QOT markbook bytes");
    EXPECT_TRUE(copySampleMarkbook(program.path(), data.path()));
    EXPECT_EQ(readBytes(data.file("sample.mk")), "QOT markbook bytes");
    EXPECT_FALSE(test::fileExists(data.file("sample.mk.$$$")));

    // The user's own sample, changed since, stays as it is.
    writeBytes(data.file("sample.mk"), "changed by the user");
    EXPECT_TRUE(copySampleMarkbook(program.path(), data.path()));
    EXPECT_EQ(readBytes(data.file("sample.mk")), "changed by the user");

    // A data folder that cannot be written gets nothing, not half a file.
    EXPECT_FALSE(copySampleMarkbook(program.path(), data.file("missing/folder")));
}

TEST(StartUp, ProgramFilesAreFoundInstalledThenInTheSourceTree) {
    test::TempDir root;
    const std::string bin = root.file("bin");
    const std::string share = root.file("share/qotally");
    const std::string source = root.file("source/resources");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(source);
    // A program run from its build: nothing installed beside it.
    EXPECT_EQ(findProgramFiles(bin, source), source);
    EXPECT_EQ(findProgramFiles(bin, root.file("gone")), bin);
    EXPECT_EQ(findProgramFiles(bin, ""), bin);
    // Installed: share/qotally beside bin wins over a source tree left on the machine.
    std::filesystem::create_directories(share);
    EXPECT_EQ(findProgramFiles(bin, source), share);
    EXPECT_EQ(findProgramFiles(bin + "/", source), share);
}

TEST(StartUp, TheHelpFileIsFoundBesideTheProgramInstalledOrInTheBuild) {
    test::TempDir root;
    const std::string bin = root.file("bin");
    const std::string share = root.file("share");
    const std::string build = root.file("build");
    for (const std::string& folder : {bin, share, build})
        std::filesystem::create_directories(folder);
    // None there: the installed place, so the missing file is named where it belongs.
    EXPECT_EQ(findHelpFile(bin, share, build, "qotally"), share + "/qotallyhelp.shp");
    writeBytes(build + "/qotallyhelp.shp", "S\r\nT\r\nx\r\n");
    EXPECT_EQ(findHelpFile(bin, share, build, "qotally"), build + "/qotallyhelp.shp");
    writeBytes(share + "/qotallyhelp.shp", "S\r\nT\r\nx\r\n");
    EXPECT_EQ(findHelpFile(bin, share, build, "qotally"), share + "/qotallyhelp.shp");
    writeBytes(bin + "/qotallyhelp.shp", "S\r\nT\r\nx\r\n");
    EXPECT_EQ(findHelpFile(bin, share, build, "qotally"), bin + "/qotallyhelp.shp");
}

TEST(StartUp, ExportFoldersLiveInThePreferenceView) {
    JPreferenceList list;
    JDelphiPreferences view(list);
    PreferenceDialogFolders folders(view);
    EXPECT_EQ(folders.folderFor("Export CSV File"), "");
    folders.remember("Export CSV File", "/home/t/My Exports");
    EXPECT_EQ(folders.folderFor("Export CSV File"), "/home/t/My Exports");
    EXPECT_EQ(folders.folderFor("Export Report File"), "");
    ASSERT_NE(list.lookupKey("Export CSV File.Str A"), nullptr);
}

TEST(StartUp, TheTraceFileIsInTheSettingsFolder) {
    EXPECT_EQ(traceFilePath("/home/t/.config/Qotally"), "/home/t/.config/Qotally/qotally.LOG");
}

}  // namespace
}  // namespace qo
