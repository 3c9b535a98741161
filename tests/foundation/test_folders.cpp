// The folders follow the freedesktop rules; a wrong answer puts markbooks or settings where the
// user will not find them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "test_support.h"

namespace qo {
namespace {

EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(Folders, FromTheEnvironment) {
    XdgFolderService set(fakeEnvironment({{"HOME", "/home/T"},
                                          {"XDG_DOCUMENTS_DIR", "/home/T/Docs/"},
                                          {"XDG_CONFIG_HOME", "/cfg"},
                                          {"TMPDIR", "/scratch/"}}));
    EXPECT_EQ(set.documentsFolder(), "/home/T/Docs");
    EXPECT_EQ(set.dataFolder(), "/home/T/Docs/QO-Tally");
    EXPECT_EQ(set.settingsFolder(), "/cfg/Qotally");
    EXPECT_EQ(set.temporaryFolder(), "/scratch");

    // Unset, empty or relative variables fall back; letter case of the home path is kept.
    XdgFolderService fallback(fakeEnvironment(
        {{"HOME", "/home/Mary"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DOCUMENTS_DIR", "Docs"}}));
    EXPECT_EQ(fallback.dataFolder(), "/home/Mary/Documents/QO-Tally");
    EXPECT_EQ(fallback.settingsFolder(), "/home/Mary/.config/Qotally");
    EXPECT_EQ(fallback.temporaryFolder(), "/tmp");

    XdgFolderService root(fakeEnvironment({{"HOME", "/"}}));
    EXPECT_EQ(root.settingsFolder(), "/.config/Qotally");

    // Without HOME the account's own home folder serves: still an absolute path.
    XdgFolderService noHome(fakeEnvironment({}));
    EXPECT_EQ(noHome.documentsFolder().front(), '/');
}

TEST(Folders, EnsureFolderMakesParentsAndRefusesFiles) {
    const test::TempDir temp;
    const std::string& base = temp.path();
    const std::string nested = base + "/Docs/QO-Tally";
    EXPECT_TRUE(ensureFolder(nested));
    EXPECT_TRUE(JFile(nested).isDirectory());
    EXPECT_TRUE(ensureFolder(nested + "/"));  // already there

    std::ofstream(base + "/plain") << "x";
    EXPECT_FALSE(ensureFolder(base + "/plain"));
    EXPECT_FALSE(ensureFolder(base + "/plain/below"));
    EXPECT_EQ(JFile::lastOsError(), ENOTDIR);
}

}  // namespace
}  // namespace qo
