// qotally-cli check, driven as a user would: real markbook files, the program's exit status and
// what it prints, with the folders isolated through HOME and XDG_CONFIG_HOME.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/cli_runner.h"
#include "files/legacy_writer.h"
#include "files/markbook_fixture.h"
#include "foundation/qo_string.h"
#include "model/markbook_items.h"
#include "model/results.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using test::writeSample;

using test::CliRun;

// Each test gets its own temporary folder. run hands that folder to runCli, so HOME and
// XDG_CONFIG_HOME point into it, and environment is placed ahead of the command (variables or a
// "cd ... &&").
class Cli : public ::testing::Test {
protected:
    CliRun run(const std::string& arguments, const std::string& environment = "") {
        return test::runCli(dir, arguments, environment);
    }

    TempDir dir;
    // book is initialised from dir, so dir must stay declared above it: members are built in
    // declaration order.
    std::string book = dir.file("marks.mk");
};

// Exit statuses: 0 for help, 2 for any usage error (no command, an unknown command, a missing or
// extra argument, --output with no value), and 1 when the output cannot be written.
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
    // What cannot be written is a failure, not a success.
    const int full = std::system((std::string(QO_CLI) + " --help >/dev/full 2>/dev/null").c_str());
    EXPECT_EQ(WIFEXITED(full) ? WEXITSTATUS(full) : -1, 1);
}

// A good check exits 0 with nothing on stderr, removes its lock marker and leaves the markbook's
// bytes unchanged. A missing markbook gives status 1 and a "Cannot find" message, and no file is
// created. A marker already present keeps the markbook shut.
TEST_F(Cli, CheckOpensReportsAndLeavesNoMarker) {
    const std::string original = writeSample(book);
    const CliRun ok = run("check '" + book + "'");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, "");
    // The lock marker beside marks.mk is named ~marks.tmp. It exists only while the markbook is
    // open.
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
    // The marker found at open belongs to someone else, so the refused check leaves it in place.
    EXPECT_TRUE(fileExists(dir.file("~marks.tmp")));
}

// Two tasks share a CreateID. Opening the markbook repairs this and reports it for each affected
// task, and --output writes the repaired markbook.
TEST_F(Cli, CheckWithOutputWritesTheRepairedMarkbook) {
    // Two tasks sharing a CreateID: the open repairs them and says so for each.
    writeSample(book, [](JQotBuffer& s) {
        s.tasks().at(1)->setInt(kTaskCreateID, s.tasks().at(0)->getInt(kTaskCreateID));
    });
    // Making the markbook read-only shows that check only reads it; compare recalc and update at
    // 720, which are refused.
    ASSERT_EQ(::chmod(book.c_str(), 0444), 0);  // checking may read a read-only markbook
    const std::string out = dir.file("repaired.mk");
    const CliRun r = run("check '" + book + "' --output '" + out + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("any task that uses \"Test 1\"."), std::string::npos);
    EXPECT_NE(r.err.find("any task that uses \"Total\"."), std::string::npos);
    // The temporary file used while writing the output, with .$$$ in place of .mk, must not be
    // left behind.
    EXPECT_FALSE(fileExists(dir.file("repaired.$$$")));
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));

    JNotifyView hub;
    JQotBuffer store(hub, nullptr, "/x");
    JQotFileReader reader(out);
    // The output is read through the library, not the program, so the distinct CreateIDs are
    // checked in the stored file itself.
    ASSERT_TRUE(read(store, reader));
    EXPECT_NE(store.tasks().at(0)->getInt(kTaskCreateID),
              store.tasks().at(1)->getInt(kTaskCreateID));
    // The repaired file opens without a word.
    EXPECT_EQ(run("check '" + out + "'").err, "");

    // A markbook that does not open fails with its message; OUT is not written.
    const CliRun bad =
        run("check '" + dir.file("bad.mk") + "' --output '" + dir.file("o.mk") + "'");
    // bad.mk does not exist, so the open fails and nothing is written to o.mk.
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(" Cannot find "), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file("o.mk")));
}

// Once the markbook no longer reads, each batch command opens only its backup. Each must then exit
// 1 with two messages (opened from backup, nothing saved). The markbook must keep its broken
// bytes, no export file may appear and no marker may remain.
TEST_F(Cli, BatchCommandsNeverGoOnWithTheBackupOfAMarkbookThatDoesNotRead) {
    const std::string original = writeSample(book);
    ASSERT_EQ(run("check '" + book + "'").status, 0);  // makes the open-time backup
    // The task count made no number: the markbook fails to read, its backup opens.
    std::string broken = original;
    std::size_t line = 0;
    // Each find steps past one CRLF, so after seven steps line is the first byte of the eighth
    // line, and that byte is replaced with "x".
    for (int i = 0; i < 7; ++i) line = broken.find("\r\n", line) + 2;
    broken.replace(line, 1, "x");
    writeBytes(book, broken);
    // A table file exists so that update fails because of the backup, not for want of its input.
    writeBytes(dir.file("table.csv"), "x\r\n");
    const std::string refused = " The markbook " + book +
                                " could not be read and only its backup opened, so nothing "
                                "was saved or written.";
    for (const std::string& command : {"check '" + book + "'", "recalc '" + book + "'",
                                       "update '" + book + "' '" + dir.file("table.csv") + "'",
                                       "export '" + book + "' '" + dir.file("out.csv") + "'"}) {
        SCOPED_TRACE(command);
        const CliRun r = run(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(" was opened from its backup "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(refused), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(book), broken);
        EXPECT_FALSE(fileExists(dir.file("out.csv")));
        EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    }
}

// A folder standing where the backup z_marks.bak would go makes creating the backup fail. Both
// commands still succeed with status 0, but each prints exactly one line saying so.
TEST_F(Cli, EveryCommandSaysWhenTheOpenTimeBackupFailed) {
    writeSample(book);
    ASSERT_EQ(::mkdir(dir.file("z_marks.bak").c_str(), 0777), 0);
    for (const std::string& command :
         {"check '" + book + "'", "export '" + book + "' '" + dir.file("out.csv") + "'"}) {
        SCOPED_TRACE(command);
        const CliRun r = run(command);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, " Cannot create backup markbook " + dir.file("z_marks.bak") + "\n");
    }
}

// Saving the legacy a.qot would go to a.mk beside it, which already exists. recalc and protect
// both refuse with status 1 and leave both files' bytes alone. They run from the subfolder "here"
// with the relative path ../a.qot, the message gives full paths, and nothing is created in the
// working folder. QOTALLY_PASSWORD is set so protect does not stop earlier for want of a password.
TEST_F(Cli, ALegacyMarkbookIsNeverSavedOverTheMarkbookBesideIt) {
    test::LegacyBook legacy;
    legacy.classes = {test::LegacyClass{}};
    legacy.tasks = {test::LegacyTask{}};
    // The legacy file holds one default class and one default task.
    const std::string qot = test::legacyBytes(legacy);
    writeBytes(dir.file("a.qot"), qot);
    const std::string mk = writeSample(dir.file("a.mk"));
    const std::string here = dir.file("here");
    ASSERT_EQ(::mkdir(here.c_str(), 0777), 0);
    for (const char* command : {"recalc ../a.qot", "protect ../a.qot"}) {
        SCOPED_TRACE(command);
        const CliRun r = run(command, "cd '" + here + "' && QOTALLY_PASSWORD=x");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, " A markbook named " + dir.file("a.mk") + " exists already, so " +
                             dir.file("a.qot") +
                             " was not opened to be saved over it. Nothing was written.\n");
        EXPECT_EQ(readBytes(dir.file("a.mk")), mk);
        EXPECT_EQ(readBytes(dir.file("a.qot")), qot);
        EXPECT_TRUE(std::filesystem::is_empty(here));
    }
}

// Commands that must save cannot work on a read-only markbook. They exit 1 with the "in use, or is
// read only" message, and the file is untouched.
TEST_F(Cli, CommandsThatSaveAReadOnlyMarkbookSayWhy) {
    const std::string original = writeSample(book);
    writeBytes(dir.file("table.csv"), "x\r\n");
    ASSERT_EQ(::chmod(book.c_str(), 0444), 0);
    for (const std::string& command :
         {"recalc '" + book + "'", "update '" + book + "' '" + dir.file("table.csv") + "'"}) {
        const CliRun r = run(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "The file " + book + " is in use, or is read only, and cannot be accessed.\n");
        EXPECT_EQ(readBytes(book), original);
    }
}

// An output may not be the markbook or one of the files beside it: its marker, its backup
// z_marks.bak, or a symlink that leads to it. z_marks.bak.mk is accepted, so only the exact backup
// name is refused. A check output without .mk gets the extension message, and an output in a
// folder that does not exist reports that folder.
TEST_F(Cli, AnOutputIsNeverTheMarkbookOrAFileBesideIt) {
    const std::string original = writeSample(book);
    // alias.mk links to the markbook, so the output test must look through links and not just
    // compare names.
    ASSERT_EQ(::symlink(book.c_str(), dir.file("alias.mk").c_str()), 0);
    const std::string q = "'" + book + "'";
    const std::string wrong = " A markbook should have an extension of .mk\n";
    auto taken = [&](const std::string& out) {
        return " The output " + out + " is the markbook " + book +
               " or one of the files beside it.\n";
    };
    const struct {
        std::string command;
        std::string err;
    } cases[] = {
        {"check " + q + " --output '" + dir.file("~marks.tmp") + "'",
         taken(dir.file("~marks.tmp"))},
        {"recalc " + q + " --output '" + dir.file("z_marks.bak.mk") + "'", ""},
        {"recalc " + q + " --output '" + book + "'", taken(book)},
        {"check " + q + " --output '" + dir.file("x.txt") + "'", wrong},
        {"export " + q + " " + q, taken(book)},
        {"export-outcomes " + q + " '" + dir.file("alias.mk") + "'", taken(dir.file("alias.mk"))},
        {"export " + q + " '" + dir.file("z_marks.bak") + "'", taken(dir.file("z_marks.bak"))},
        {"recalc " + q + " --output '" + dir.file("missing/x.mk") + "'",
         " Cannot find " + dir.file("missing") + ".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CliRun r = run(c.command);
        // An empty expected message marks the one case that must succeed with status 0.
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readBytes(book), original);
        EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
        EXPECT_FALSE(fileExists(dir.file("x.txt")));
    }
}

// Without --yes, force-open reports the marker and who made it and exits 1, leaving the marker.
// With --yes it removes the marker, says so on stdout and exits 0, leaving the markbook's bytes
// alone.
TEST_F(Cli, ForceOpenSaysWhoHoldsTheMarkerAndRemovesItOnlyWithYes) {
    const std::string original = writeSample(book);
    const std::string marker = dir.file("~marks.tmp");
    writeBytes(marker, original);
    // The name for the effective user id is the one the program should report as the maker of a
    // marker this test created.
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);

    const CliRun told = run("force-open '" + book + "'");
    EXPECT_EQ(told.status, 1);
    // rfind(prefix, 0) == 0 is a starts-with test. The text after "at 20" is a time that varies,
    // so only the part up to there is matched.
    EXPECT_EQ(told.err.rfind(" The markbook " + book + " has a lock marker " + marker +
                                 " made by " + me->pw_name + " at 20",
                             0),
              0u)
        << told.err;
    EXPECT_NE(told.err.find("run force-open again with --yes.\n"), std::string::npos);
    EXPECT_TRUE(fileExists(marker));

    const CliRun forced = run("force-open '" + book + "' --yes");
    EXPECT_EQ(forced.status, 0) << forced.err;
    // What was removed is said, for whoever made it.
    EXPECT_EQ(
        forced.out.rfind("The lock marker " + marker + " made by " + me->pw_name + " at 20", 0), 0u)
        << forced.out;
    EXPECT_NE(forced.out.find(" was removed.\n"), std::string::npos) << forced.out;
    EXPECT_FALSE(fileExists(marker));
    EXPECT_EQ(readBytes(book), original);
    // Nothing left to force: it opens as any markbook.
    EXPECT_EQ(run("force-open '" + book + "'").status, 0);
    // With no such markbook, even --yes fails with status 1.
    EXPECT_EQ(run("force-open '" + dir.file("none.mk") + "' --yes").status, 1);
    for (const char* wrong : {"force-open", "force-open a.mk b.mk", "force-open a.mk --no"})
        EXPECT_EQ(run(wrong).status, 2) << wrong;
}

// The administrator password is stored as hashCode8 of "BOSS" and is checked before the markbook
// password. Passwords come only from files or environment variables, never from the command line.
TEST_F(Cli, ProtectAndUnprotectTakePasswordsFromFilesOrTheEnvironmentOnly) {
    writeSample(book, [](JQotBuffer& s) {
        s.setPreferenceInt(kPrefMethods, kMethodAdministrator, hashCode8("BOSS"));
    });
    const std::string secret = dir.file("secret.txt");
    const std::string wrong = dir.file("wrong.txt");
    const std::string boss = dir.file("boss.txt");
    writeBytes(secret, "Secret\n");
    writeBytes(wrong, "secret\n");
    writeBytes(boss, "boss\n");  // the administrator password ignores letter case
    const std::string q = "'" + book + "'";

    // The administrator password is needed, then protection needs a password.
    const CliRun noAdmin = run("protect " + q + " --password-file '" + secret + "'");
    EXPECT_EQ(noAdmin.status, 1);
    EXPECT_EQ(noAdmin.err,
              " The administrator password is needed: name a file holding it with "
              "--admin-password-file or set QOTALLY_ADMIN_PASSWORD.\n");
    EXPECT_EQ(run("protect " + q + " --password-file '" + secret + "' --admin-password-file '" +
                  wrong + "'")
                  .err,
              " The administrator password is incorrect.\n");
    // --password is a usage error (status 2), so a password cannot appear among the arguments.
    EXPECT_EQ(run("protect " + q + " --password").status, 2);
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));

    // A password holding a control character is refused before anything changes.
    const std::string tabbed = dir.file("tabbed.txt");
    writeBytes(tabbed, "a\tb\n");
    const std::string unprotected = readBytes(book);
    const std::string refused =
        " A password may not hold a tab, a line break or any other control character.\n";
    // One password comes from a file holding a tab, the other from an environment variable holding
    // a line break. Both are refused, and the markbook's bytes stay unprotected.
    for (const CliRun& r :
         {run("protect " + q + " --password-file '" + tabbed + "'", "QOTALLY_ADMIN_PASSWORD=BOSS"),
          run("protect " + q, "QOTALLY_ADMIN_PASSWORD=BOSS QOTALLY_PASSWORD='a\nb'")}) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, refused);
        EXPECT_EQ(readBytes(book), unprotected);
    }

    const CliRun protect =
        run("protect " + q + " --password-file '" + secret + "'", "QOTALLY_ADMIN_PASSWORD=BOSS");
    EXPECT_EQ(protect.status, 0) << protect.err;
    // A protected markbook starts with the header "QO-Tally File FormatE".
    EXPECT_EQ(readBytes(book).rfind("QO-Tally File FormatE", 0), 0u);
    // The backup that open made of the plain markbook is protected with it.
    EXPECT_EQ(readBytes(dir.file("z_marks.bak")), readBytes(book));
    // A protected markbook is protected again only with its current password.
    EXPECT_EQ(run("protect " + q + " --password-file '" + wrong + "'",
                  "QOTALLY_ADMIN_PASSWORD=BOSS QOTALLY_OLD_PASSWORD=secret")
                  .err,
              " The password is incorrect.\n");

    const std::string admin = " --admin-password-file '" + boss + "'";
    const CliRun wrongOff = run("unprotect " + q + " --password-file '" + wrong + "'" + admin);
    EXPECT_EQ(wrongOff.status, 1);
    EXPECT_EQ(wrongOff.err, " The password is incorrect.\n");
    // Here the current password comes from the environment instead of a file.
    const CliRun off = run("unprotect " + q + admin, "QOTALLY_PASSWORD=Secret");
    EXPECT_EQ(off.status, 0) << off.err;
    const std::string plain = readBytes(book);
    EXPECT_NE(plain.rfind("QO-Tally File FormatE", 0), 0u);
    // After unprotecting, the password text appears nowhere in the markbook, and the backup at 862
    // no longer holds it either.
    EXPECT_EQ(plain.find("Secret"), std::string::npos);
    EXPECT_EQ(readBytes(dir.file("z_marks.bak")), plain);  // no longer holds the password
    // A second unprotect is refused with the "not protected" message.
    EXPECT_EQ(run("unprotect " + q + admin, "QOTALLY_PASSWORD=Secret").err,
              " The markbook " + book + " is not protected.\n");
}

// copy writes the markbook under the same name into --folder. merge-copy later brings back results
// changed in that copy, each only once.
TEST_F(Cli, CopyAndMergeCopyBringTheResultsChangedInTheCopyBackOnce) {
    writeSample(book);
    const std::string folder = dir.file("Copies");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    const std::string copy = folder + "/marks.mk";
    const std::string q = "'" + book + "' --folder '" + folder + "'";

    // Refused copies are refused before the change marks are cleared and saved.
    const std::string unsaved = readBytes(book);
    // A folder that does not exist is refused, and so is a copy whose marker shows it is open. In
    // both cases the markbook is not saved (checked at 884).
    const CliRun missing = run("copy '" + book + "' --folder '" + dir.file("none") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, " Cannot find " + dir.file("none") + ".\n");
    writeBytes(folder + "/~marks.tmp", "held");
    const CliRun held = run("copy " + q);
    EXPECT_EQ(held.status, 1);
    EXPECT_EQ(held.err, " A file named " + copy + " exists and is open.\n");
    ::unlink((folder + "/~marks.tmp").c_str());
    EXPECT_EQ(readBytes(book), unsaved);
    EXPECT_FALSE(fileExists(copy));

    const CliRun copied = run("copy " + q);
    EXPECT_EQ(copied.status, 0) << copied.err;
    // On success, copy prints the path of the copy on stdout.
    EXPECT_EQ(copied.out, copy + "\n");
    // An existing copy is kept unless --overwrite is given.
    const CliRun again = run("copy " + q);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, " A markbook named " + copy + " exists and was kept.\n");
    EXPECT_EQ(run("copy " + q + " --overwrite").status, 0);

    // The copy is edited elsewhere: one result of one student.
    const auto editCopy = [&copy](test::Workbench& other) {
        ASSERT_TRUE(other.files.openMarkbook(copy));
        JItem& student = *other.store.students().at(0);
        JItem& task = *other.store.tasks().at(0);
        storeResultText(student, task, "44");
        student.setBits(kStudentFlags, kStudentResultsChanged);
        task.setBits(kTaskFlags, kTaskResultsChanged);
        ASSERT_TRUE(other.files.saveMarkbook(other.store, copy));
    };
    test::Workbench other;
    editCopy(other);
    // While that other copy of the program still has it open, it is left alone.
    const std::string before = readBytes(book);
    // The other workbench still holds the copy open, so merge-copy refuses and the markbook keeps
    // its bytes.
    const CliRun busy = run("merge-copy " + q);
    EXPECT_EQ(busy.status, 1);
    EXPECT_NE(busy.err.find(" The file " + copy + " is open already."), std::string::npos);
    EXPECT_EQ(readBytes(book), before);
    // resetMarkbook closes the copy in the other workbench, letting the next merge-copy open it.
    other.files.resetMarkbook();

    const CliRun merged = run("merge-copy " + q);
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, "1 result was brought in from " + copy + ".\n");
    test::Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    EXPECT_EQ(resultText(*w.store.students().at(0), *w.store.tasks().at(0)), "44");
    w.files.resetMarkbook();
    // Merging again brings 0 results, so the first merge left no change marks behind for a second
    // count.
    EXPECT_EQ(run("merge-copy " + q).out, "0 results were brought in from " + copy + ".\n");

    for (const char* wrong : {"copy", "copy a.mk", "merge-copy a.mk --folder",
                              "copy a.mk b.mk "
                              "--folder x",
                              "merge-copy a.mk --folder x --overwrite"})
        EXPECT_EQ(run(wrong).status, 2) << wrong;
}

// backup copies each markbook of a folder, with .mk matched in any letter case (Other.MK), into
// --folder. A symlink leading out of the folder is skipped. A markbook that does not read is named
// on stderr and its older backup is kept. The status is 1 whenever any markbook was not copied.
TEST_F(Cli, BackupCopiesEveryMarkbookOfAFolderOrSaysWhereItStopped) {
    writeSample(book);
    writeSample(dir.file("Other.MK"));
    const std::string backups = dir.file("backups");
    ASSERT_EQ(::mkdir(backups.c_str(), 0777), 0);
    // A link leading out of the folder is no markbook of it; a damaged markbook is named and
    // never replaces its good older backup.
    ASSERT_EQ(::mkdir(dir.file("outside").c_str(), 0777), 0);
    writeBytes(dir.file("outside/secret.txt"), "secret");
    ASSERT_EQ(::symlink("outside/secret.txt", dir.file("link.mk").c_str()), 0);
    // Bad.mk has a header line followed by a body that does not read as a markbook.
    writeBytes(dir.file("Bad.mk"), "QO-Tally File Format 2.0\r\nx\r\n");
    const std::string older = writeSample(backups + "/Bad.mk");
    const CliRun made = run("backup '" + dir.path() + "' --folder '" + backups + "'");
    EXPECT_EQ(made.status, 1);
    // Two markbooks are counted, marks.mk and Other.MK; link.mk and Bad.mk are not.
    EXPECT_EQ(made.out, "2 markbooks were copied to " + backups + ".\n");
    EXPECT_EQ(made.err.rfind(" " + dir.file("Bad.mk") +
                                 " does not read as a markbook, so it was not backed up and no "
                                 "older backup of it was replaced.",
                             0),
              0u)
        << made.err;
    EXPECT_EQ(readBytes(backups + "/Bad.mk"), older);
    EXPECT_FALSE(fileExists(backups + "/link.mk"));
    EXPECT_EQ(readBytes(backups + "/Other.MK"), readBytes(dir.file("Other.MK")));
    // When the destination folder does not exist, the message names the first file that could not
    // be written there.
    const CliRun failed = run("backup '" + dir.path() + "' --folder '" + dir.file("none") + "'");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find(" Cannot backup to " + dir.file("none/Other.MK") + "."),
              std::string::npos)
        << failed.err;
    // A source folder that does not exist also fails with status 1.
    EXPECT_EQ(run("backup '" + dir.file("none") + "' --folder '" + backups + "'").status, 1);
}

}  // namespace
}  // namespace qo
