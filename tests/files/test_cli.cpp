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

// Status 2 is kept for usage errors: no command, an unknown one, check without a book, two books,
// or --output with no name after it. Only --help exits with 0, and its text must show the check
// syntax.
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
    // The marker is ~ plus the markbook's base name plus .tmp, kept beside it while it is open.
    // Its absence shows that the check released it before exiting.
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    EXPECT_EQ(readBytes(book), original);  // checking never saves into the markbook

    // A missing markbook fails with status 1 and a message that begins with a space. The check
    // must not create the file it looked for.
    const CliRun missing = run("check '" + dir.file("none.mk") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, " Cannot find " + dir.file("none.mk") + ".\n");
    EXPECT_FALSE(fileExists(dir.file("none.mk")));

    // A marker left behind keeps the markbook shut.
    writeBytes(dir.file("~marks.tmp"), original);
    // A marker that is already there counts as another open copy. The check refuses with status 1
    // and leaves that marker in place, because it is not its own.
    const CliRun locked = run("check '" + book + "'");
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, " The file " + book + " is open already.\n");
    EXPECT_TRUE(fileExists(dir.file("~marks.tmp")));
}

TEST_F(Cli, CheckWithOutputWritesTheRepairedMarkbook) {
    // Two tasks sharing a CreateID: the open repairs them and says so for each.
    writeSample(book, [](JQotBuffer& s) {
        // Copying the first task's CreateID onto the second makes the duplicate that the open
        // repairs, with one message for each task involved.
        s.tasks().at(1)->setInt(kTaskCreateID, s.tasks().at(0)->getInt(kTaskCreateID));
    });
    // The repaired content goes to OUT, so the markbook itself is only read and may stay
    // read-only.
    ASSERT_EQ(::chmod(book.c_str(), 0444), 0);  // checking may read a read-only markbook
    const std::string out = dir.file("repaired.mk");
    const CliRun r = run("check '" + book + "' --output '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("any task that uses \"Test 1\"."), std::string::npos);
    EXPECT_NE(r.err.find("any task that uses \"Total\"."), std::string::npos);
    // Neither OUT's temporary .$$$ file nor the lock marker may remain once OUT is written.
    EXPECT_FALSE(fileExists(dir.file("repaired.$$$")));
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));

    JNotifyView hub;
    JQotBuffer store(hub, nullptr, "/x");
    JQotFileReader reader(out);
    // A fresh store reads OUT back, so the distinct CreateIDs are shown to be in the written file
    // and not only in the program's memory.
    ASSERT_TRUE(read(store, reader));
    EXPECT_NE(store.tasks().at(0)->getInt(kTaskCreateID),
              store.tasks().at(1)->getInt(kTaskCreateID));
    // The repaired file opens without a word.
    EXPECT_EQ(run("check '" + out + "'").err, "");

    // A markbook that does not open fails with its message; OUT is not written.
    const CliRun bad =
        run("check '" + dir.file("bad.mk") + "' --output '" + dir.file("o.mk") + "'");
    // bad.mk was never written, so the open fails before any output exists.
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(" Cannot find "), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file("o.mk")));
}

TEST_F(Cli, BatchCommandsNeverGoOnWithTheBackupOfAMarkbookThatDoesNotRead) {
    const std::string original = writeSample(book);
    // This first check makes the open-time backup, so the damaged markbook below has a readable
    // backup to fall back on.
    ASSERT_EQ(run("check '" + book + "'").status, 0);  // makes the open-time backup
    // The task count made no number: the markbook fails to read, its backup opens.
    std::string broken = original;
    std::size_t line = 0;
    // The header, the class count, the two classes, the student count and the two students still
    // listed take seven lines. After seven CRLF endings the position is the first character of the
    // task count, which the replace turns into x.
    for (int i = 0; i < 7; ++i) line = broken.find("\r\n", line) + 2;
    broken.replace(line, 1, "x");
    writeBytes(book, broken);
    // update needs a table file to name; its content does not matter here, because every command
    // is refused before it is used.
    writeBytes(dir.file("table.csv"), "x\r\n");
    const std::string refused =
        " The markbook " + book + " could not be read and only its backup opened, so nothing "
                                  "was saved or written.";
    for (const std::string& command :
         {"check '" + book + "'", "recalc '" + book + "'",
          "update '" + book + "' '" + dir.file("table.csv") + "'",
          "export '" + book + "' '" + dir.file("out.csv") + "'"}) {
        SCOPED_TRACE(command);
        const CliRun r = run(command);
        // Each batch command fails with status 1. The markbook keeps its damaged bytes instead of
        // being overwritten by the backup's content, export writes no file, and the marker is
        // released.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(" was opened from its backup "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(refused), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(book), broken);
        EXPECT_FALSE(fileExists(dir.file("out.csv")));
        EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    }
}

// recalc and update save into the markbook itself, so a read-only file makes them fail with the
// in-use message while its bytes stay unchanged.
TEST_F(Cli, CommandsThatSaveAReadOnlyMarkbookSayWhy) {
    const std::string original = writeSample(book);
    writeBytes(dir.file("table.csv"), "x\r\n");
    ASSERT_EQ(::chmod(book.c_str(), 0444), 0);
    for (const std::string& command :
         {"recalc '" + book + "'", "update '" + book + "' '" + dir.file("table.csv") + "'"}) {
        const CliRun r = run(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "The file " + book + " is in use, or is read only, and cannot be accessed.\n");
        EXPECT_EQ(readBytes(book), original);
    }
}

TEST_F(Cli, AnOutputIsNeverTheMarkbookOrAFileBesideIt) {
    const std::string original = writeSample(book);
    // The link resolves to the markbook, so writing through it would replace the markbook under a
    // different name.
    ASSERT_EQ(::symlink(book.c_str(), dir.file("alias.mk").c_str()), 0);
    const std::string q = "'" + book + "'";
    const std::string wrong = " A markbook should have an extension of .mk\n";
    auto taken = [&](const std::string& out) {
        return " The output " + out + " is the markbook " + book + " or one of the files beside it.\n";
    };
    // The markbook, a link to it, its marker and z_marks.bak are each refused as outputs.
    // z_marks.bak.mk is accepted and ends with an empty error. A check output without the .mk
    // extension gets its own message.
    const struct {
        std::string command;
        std::string err;
    } cases[] = {
        {"check " + q + " --output '" + dir.file("~marks.tmp") + "'", taken(dir.file("~marks.tmp"))},
        {"recalc " + q + " --output '" + dir.file("z_marks.bak.mk") + "'", ""},
        {"recalc " + q + " --output '" + book + "'", taken(book)},
        {"check " + q + " --output '" + dir.file("x.txt") + "'", wrong},
        {"export " + q + " " + q, taken(book)},
        {"export-outcomes " + q + " '" + dir.file("alias.mk") + "'", taken(dir.file("alias.mk"))},
        {"export " + q + " '" + dir.file("z_marks.bak") + "'", taken(dir.file("z_marks.bak"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CliRun r = run(c.command);
        // An empty expected error means the command must succeed with status 0; any message means
        // status 1.
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readBytes(book), original);
        EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
        // No refused output may appear, including x.txt, whose check fails on its name before
        // anything is written.
        EXPECT_FALSE(fileExists(dir.file("x.txt")));
    }
}

}  // namespace
}  // namespace qo
