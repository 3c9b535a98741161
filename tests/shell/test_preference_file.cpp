/*
 * Checks JPreferenceFile, which reads and writes a settings file of key=value lines ending in
 * CRLF. It also checks the views over it: createPreferenceItem loads preference items from it, and
 * JDelphiPreferences keeps window placement, recent files, dialog folders and menu checks in it.
 * Each test works in its own TempDir, with the file inside a settings folder that does not exist
 * until something writes it. A read must therefore cope with a missing file, and a write must make
 * the folder.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/item.h"
#include "model/markbook_items.h"
#include "popups/popups.h"
#include "shell/delphi_preferences.h"
#include "shell/preference_file.h"
#include "test_support.h"

namespace qo {
namespace {

namespace fs = std::filesystem;

class PreferenceFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_path = m_dir + "/settings/qotally2.cfg"; }

    // Makes the folder first, for tests that seed the file with exact bytes.
    void writeRaw(const std::string& bytes) {
        fs::create_directories(m_dir + "/settings");
        test::writeBytes(m_path, bytes);
    }
    std::string readRaw() const { return test::readBytes(m_path); }

    test::TempDir m_temp;
    std::string m_dir = m_temp.path();
    std::string m_path;
};

TEST_F(PreferenceFileTest, MissingFileReadsEmptyAndWriteCreatesTheFolder) {
    JPreferenceFile file(m_path);
    // A missing file is not an error: read succeeds with no entries and creates nothing.
    EXPECT_TRUE(file.read());
    EXPECT_EQ(file.count(), 0u);
    EXPECT_FALSE(fs::exists(m_path));
    EXPECT_TRUE(file.write());
    EXPECT_EQ(readRaw(), "");
}

TEST_F(PreferenceFileTest, RoundTripInKeyOrderWithoutEmptyValues) {
    JPreferenceFile file(m_path);
    JItem dialog(file.descriptor());
    dialog.set(kPrefName, "Open Markbook...");
    dialog.set(kPrefStrA, "/home/t/Marks");
    // Every field but the name is keyed as the name without its trailing dots, a dot and the field
    // label. Empty strings are left out and zero integers are not, and the lines come out sorted
    // by key.
    file.storeItem(dialog);
    ASSERT_TRUE(file.write());
    EXPECT_EQ(readRaw(),
              "Open Markbook.Flags=0\r\nOpen Markbook.Int A=0\r\nOpen Markbook.Int B=0\r\n"
              "Open Markbook.Int C=0\r\nOpen Markbook.Int D=0\r\n"
              "Open Markbook.Str A=/home/t/Marks\r\n");

    JPreferenceFile again(m_path);
    ASSERT_TRUE(again.read());
    EXPECT_EQ(again.count(), 6u);
    JItem restored(again.descriptor());
    restored.set(kPrefName, "Open Markbook...");
    // applySaved finds the saved lines by the item's name alone and fills the other fields from
    // them.
    EXPECT_TRUE(again.applySaved(restored));
    EXPECT_EQ(restored.getValue(kPrefStrA), "/home/t/Marks");
}

TEST_F(PreferenceFileTest, MalformedAndRepeatedLines) {
    // The bytes mix CRLF, a bare LF and a bare CR, and end with no line break. The line with no
    // key and the line with no equals sign are dropped, leaving three entries.
    writeRaw("a.Int A=1\r\n=5\r\nabc\nA.INT A=2\rzz=last");
    JPreferenceFile file(m_path);
    ASSERT_TRUE(file.read());
    EXPECT_EQ(file.count(), 3u);
    // Keys match without regard to case, both spellings are kept as entries, and lookup returns
    // the later value, 2.
    EXPECT_EQ(file.lookupKey("a.int a")->value, "2");
    EXPECT_EQ(file.lookupKey("zz")->value, "last");
    ASSERT_TRUE(file.write());
    const std::string written = readRaw();
    // Both duplicate lines are written back in their own spelling; on reread the order and the
    // lookup result are unchanged.
    EXPECT_NE(written.find("a.Int A=1\r\n"), std::string::npos);
    EXPECT_NE(written.find("A.INT A=2\r\n"), std::string::npos);
    JPreferenceFile again(m_path);  // the value in use stays the one in use
    ASSERT_TRUE(again.read());
    EXPECT_EQ(again.lookupKey("a.int a")->value, "2");
    EXPECT_EQ(again.entries()[0].value, file.entries()[0].value);

    // A path with a line break cannot be a line of its own: it is not written at all.
    file.insertSorted("MRU1.Str A", "/tmp/odd\nname.mk");
    ASSERT_TRUE(file.write());
    EXPECT_EQ(readRaw().find("odd"), std::string::npos);
}

TEST_F(PreferenceFileTest, ValuesThatAreNotNumbersArePassedOver) {
    writeRaw(
        "Appearance defaults.Student name column width=wide\r\n"
        "Appearance defaults.Task column width=12\r\n"
        "Application.Int C=huge\r\nApplication.Int D=600\r\n");
    JPreferenceFile file(m_path);
    ASSERT_TRUE(file.read());
    MarkbookDescriptors markbook("/docs", &file.descriptor());
    std::unique_ptr<JItem> appearance;
    ASSERT_NO_THROW(appearance =
                        createPreferenceItem(kPrefAppearance, markbook, &file, [] { return 1; }));
    EXPECT_EQ(appearance->getInt(kPrefIntA), 16);  // the default stays
    EXPECT_EQ(appearance->getInt(kPrefIntB), 12);

    JDelphiPreferences view(file);
    WindowPlacement window;
    view.restoreWindow(window);
    EXPECT_TRUE(window.maximised);  // no usable width was saved
}

TEST_F(PreferenceFileTest, UserDefaultsNeverCarryAMarkbooksSecrets) {
    JPreferenceFile file(m_path);
    MarkbookDescriptors markbook("/docs", &file.descriptor());
    // No file is passed, so the item starts from its defaults.
    auto methods = createPreferenceItem(kPrefMethods, markbook, nullptr, [] { return 5; });
    methods->setInt(kPrefFlags, kMethodProtected | kMethodOutcomesLocked | kMethodStudentsLocked |
                                    kMethodIgnoreMissing);
    methods->setInt(kMethodCreateIDCounter, 77);
    methods->setInt(kMethodAdministrator, 1234);
    methods->set(kMethodPassword, "hunter2");
    file.storeItem(*methods);
    ASSERT_TRUE(file.write());
    const std::string written = readRaw();
    EXPECT_EQ(written.find("hunter2"), std::string::npos);
    EXPECT_EQ(written.find("Int B"), std::string::npos);
    EXPECT_EQ(written.find("Int C"), std::string::npos);
    EXPECT_EQ(written.find("Int D"), std::string::npos);
    // Only part of the flag bits reach the file, and the counter, administrator, password and
    // identity values write no lines.
    EXPECT_NE(written.find("Method Defaults.Flags=16\r\n"), std::string::npos);

    // A file written elsewhere that holds them anyway is not believed.
    writeRaw(
        "Method Defaults.Str D=hunter2\r\nmethod defaults.Int B=900\r\n"
        "Method Defaults.Flags=" +
        std::to_string(kMethodProtected | kMethodOutcomesLocked | 2) + "\r\n");
    // Read back, the password, the extra flag bits and the counter are not taken; the value 2
    // survives, and the identity comes from the lambda, 9, not from the file.
    ASSERT_TRUE(file.read());
    auto fresh = createPreferenceItem(kPrefMethods, markbook, &file, [] { return 9; });
    EXPECT_EQ(fresh->getValue(kMethodPassword), "");
    EXPECT_EQ(fresh->getInt(kPrefFlags), 2);
    EXPECT_EQ(fresh->getInt(kMethodCreateIDCounter), 0);
    EXPECT_EQ(fresh->getInt(kMethodIdentity), 9);
}

TEST_F(PreferenceFileTest, AFailedReadIsNeverWrittenOver) {
    // With a folder where the file belongs, read fails with an error and write then refuses,
    // leaving the folder as it was.
    fs::create_directories(m_path);  // a folder where the file should be
    JPreferenceFile file(m_path);
    EXPECT_FALSE(file.read());
    EXPECT_FALSE(file.lastError().empty());
    EXPECT_FALSE(file.write());
    EXPECT_TRUE(fs::is_directory(m_path));
}

TEST_F(PreferenceFileTest, WindowRecentFilesDialogsAndChecks) {
    JPreferenceFile file(m_path);
    {
        JDelphiPreferences view(file);
        WindowPlacement nothing;
        view.restoreWindow(nothing);
        EXPECT_TRUE(nothing.maximised);

        // The list holds eight, newest first. After 1 to 9, 1.mk has fallen off, and 5.mk moves to
        // the front rather than being added twice. 5.MK differs in case, counts as another file
        // and pushes 2.mk out, and the empty name is ignored. That leaves 5.MK, 5, 9, 8, 7, 6, 4,
        // 3.
        for (int i = 1; i <= 9; ++i) view.addRecentFile("/m/" + std::to_string(i) + ".mk");
        view.addRecentFile("/m/5.mk");
        view.addRecentFile("/m/5.MK");  // another file on this file system
        view.addRecentFile("");
        EXPECT_EQ(view.recentFiles().count(), 8);
        EXPECT_EQ(view.recentFile(0), "/m/5.MK");
        EXPECT_EQ(view.recentFile(1), "/m/5.mk");
        EXPECT_EQ(view.recentFile(7), "/m/3.mk");
        EXPECT_EQ(view.recentFile(8), "");

        view.saveWindow(WindowPlacement{false, 10, 20, 800, 600});
        view.defaultDialogFolder("Open Markbook", "/home/t/QO-Tally");
        FileDialog exported{"Export CSV", "", "csv", "", "/srv/out/marks.csv", {}, false};
        view.saveDialogFolder(exported);
        view.saveMenuCheck("Rank", false);
        ASSERT_TRUE(file.write());
    }
    JPreferenceFile reread(m_path);
    ASSERT_TRUE(reread.read());
    JDelphiPreferences view(reread);
    WindowPlacement window;
    view.restoreWindow(window);
    EXPECT_FALSE(window.maximised);
    EXPECT_EQ(window.left, 10);
    EXPECT_EQ(window.height, 600);
    EXPECT_EQ(view.recentFiles().count(), 8);
    EXPECT_EQ(view.recentFile(1), "/m/5.mk");

    RecentFileItem item;
    // The caption is an accelerator from the index plus one and the name without its folder; an
    // index past the list hides and disables the item.
    view.showRecentFile(1, item);
    EXPECT_EQ(item.caption, "&2 5.mk");
    EXPECT_TRUE(item.visible);
    view.showRecentFile(9, item);
    EXPECT_FALSE(item.visible);
    EXPECT_FALSE(item.enabled);

    FileDialog open{"Open Markbook", "", "mk", "", "", {}, false};
    view.restoreDialog(open);
    // A folder set as default comes back for its dialog; a saved file path comes back split into
    // folder and name.
    EXPECT_EQ(open.initialFolder, "/home/t/QO-Tally");
    FileDialog again{"Export CSV", "", "csv", "", "", {}, false};
    view.restoreDialog(again);
    EXPECT_EQ(again.initialFolder, "/srv/out");
    EXPECT_EQ(again.fileName, "marks.csv");

    // A saved check overrides the default; a button never saved keeps its default.
    EXPECT_FALSE(view.restoreMenuCheck("Rank", true));
    EXPECT_TRUE(view.restoreButtonDown("GridLines", true));
}

}  // namespace
}  // namespace qo
