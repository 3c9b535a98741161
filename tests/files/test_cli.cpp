// qotally-cli check, driven as a user would: real markbook files, the program's exit status and
// what it prints, with the folders isolated through HOME and XDG_CONFIG_HOME.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "markbook_fixture.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using test::writeSample;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

class Cli : public ::testing::Test {
protected:
    CliRun run(const std::string& arguments) {
        const std::string out = dir.file("stdout.txt");
        const std::string err = dir.file("stderr.txt");
        const std::string command = "HOME='" + dir.path() + "' XDG_CONFIG_HOME='" + dir.path() +
                                    "/config' " + QO_CLI + " " + arguments + " >'" + out + "' 2>'" +
                                    err + "'";
        CliRun r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readBytes(out);
        r.err = readBytes(err);
        return r;
    }

    TempDir dir;
    std::string book = dir.file("marks.mk");
};

TEST_F(Cli, HelpAndUsage) {
    const CliRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("check BOOK [--output OUT]"), std::string::npos);
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("frobnicate").status, 2);
    const CliRun usage = run("check");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("usage: qotally-cli check BOOK [--output OUT]"), std::string::npos);
    EXPECT_EQ(run("check a.mk b.mk").status, 2);
    EXPECT_EQ(run("check a.mk --output").status, 2);
}

TEST_F(Cli, CheckOpensReportsAndLeavesNoMarker) {
    const std::string original = writeSample(book);
    const CliRun ok = run("check '" + book + "'");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, "");
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    EXPECT_EQ(readBytes(book), original);  // checking never saves into the markbook

    const CliRun missing = run("check '" + dir.file("none.mk") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, " Cannot find " + dir.file("none.mk") + ".\n");
    EXPECT_FALSE(fileExists(dir.file("none.mk")));

    // A marker left behind keeps the markbook shut.
    writeBytes(dir.file("~marks.tmp"), original);
    const CliRun locked = run("check '" + book + "'");
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, " The file " + book + " is open already.\n");
    EXPECT_TRUE(fileExists(dir.file("~marks.tmp")));
}

TEST_F(Cli, CheckWithOutputWritesTheRepairedMarkbook) {
    // Two tasks sharing a CreateID: the open repairs them and says so for each.
    writeSample(book, [](JQotBuffer& s) {
        s.tasks().at(1)->setInt(kTaskCreateID, s.tasks().at(0)->getInt(kTaskCreateID));
    });
    ASSERT_EQ(::chmod(book.c_str(), 0444), 0);  // checking may read a read-only markbook
    const std::string out = dir.file("repaired.mk");
    const CliRun r = run("check '" + book + "' --output '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("any task that uses \"Test 1\"."), std::string::npos);
    EXPECT_NE(r.err.find("any task that uses \"Total\"."), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file("repaired.$$$")));
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));

    JNotifyView hub;
    JQotBuffer store(hub, nullptr, "/x");
    JQotFileReader reader(out);
    ASSERT_TRUE(read(store, reader));
    EXPECT_NE(store.tasks().at(0)->getInt(kTaskCreateID),
              store.tasks().at(1)->getInt(kTaskCreateID));
    // The repaired file opens without a word.
    EXPECT_EQ(run("check '" + out + "'").err, "");

    // A markbook that does not open fails with its message; OUT is not written.
    const CliRun bad =
        run("check '" + dir.file("bad.mk") + "' --output '" + dir.file("o.mk") + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(" Cannot find "), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file("o.mk")));
}

}  // namespace
}  // namespace qo
