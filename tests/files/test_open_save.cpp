// Opening and saving with the files beside a markbook: the lock marker keeps a second copy out
// (also another process), the safe save never leaves the markbook missing or half written, and
// the fall-back to the open-time backup opens only this markbook's backup.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "foundation/message_ids.h"
#include "markbook_fixture.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::Workbench;
using test::writeBytes;
using test::writeSample;

// A copy of a valid markbook whose task section is broken (a count that is not a number).
std::string broken(const std::string& good) {
    std::string bytes = good;
    std::size_t start = 0;
    for (int i = 0; i < 7; ++i) start = bytes.find("\r\n", start) + 2;
    bytes.replace(start, 1, "x");
    return bytes;
}

class OpenSave : public ::testing::Test {
protected:
    TempDir dir;
    std::string book = dir.file("marks.mk");
    std::string original = writeSample(book);
};

TEST_F(OpenSave, OpenHoldsTheLockMarkerAndCloseLeavesNothingBehind) {
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    EXPECT_EQ(w.store.fileName(), book);
    EXPECT_EQ(readBytes(dir.file("~marks.tmp")), original);   // the marker is a verified copy
    EXPECT_EQ(readBytes(dir.file("z_marks.bak")), original);  // "Make backup markbook" is on

    // A second copy of the program is refused at once, also for a markbook sharing the base.
    Workbench other;
    EXPECT_FALSE(other.files.openMarkbook(book));
    EXPECT_EQ(other.messages.texts(),
              std::vector<std::string>{" The file " + book + " is open already."});
    EXPECT_TRUE(other.waits.waits.empty());
    writeBytes(dir.file("marks.2014.mk"), original);
    EXPECT_FALSE(other.files.openMarkbook(dir.file("marks.2014.mk")));

    // Save then close: the new content is there, no temporary file and no marker remain.
    w.store.students().at(0)->set(resultSlot(1), "44");
    w.store.setModified();
    ASSERT_TRUE(w.files.closeMarkbook());
    EXPECT_NE(readBytes(book), original);
    EXPECT_FALSE(fileExists(dir.file("marks.$$$")));
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    EXPECT_EQ(w.store.students().count(), 0);
    EXPECT_TRUE(other.files.openMarkbook(book));
    EXPECT_EQ(other.store.students().at(0)->getValue(resultSlot(1)), "44");
}

TEST_F(OpenSave, ASecondProcessIsRefusedAndOfSimultaneousOpensExactlyOneWins) {
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    pid_t child = ::fork();
    if (child == 0) {
        Workbench c;
        ::_exit(c.files.openMarkbook(book) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    w.files.resetMarkbook();

    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char go;
            if (::read(start[0], &go, 1) != 1) ::_exit(3);
            Workbench c;
            // Leave without releasing: the winner's marker must stay for the count below.
            ::_exit(c.files.openMarkbook(book) ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    const std::string go(children.size(), 'g');
    ASSERT_EQ(::write(start[1], go.data(), go.size()), static_cast<ssize_t>(go.size()));
    ::close(start[1]);
    int winners = 0;
    for (pid_t pid : children) {
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++winners;
    }
    EXPECT_EQ(winners, 1);
}

TEST_F(OpenSave, WrongFilesStopAtOnceWithOneMessage) {
    Workbench w;
    EXPECT_FALSE(w.files.openMarkbook(dir.file("absent.mk")));
    EXPECT_FALSE(w.files.openMarkbook(dir.file("~marks.tmp")));
    writeBytes(dir.file("marks.txt"), original);
    EXPECT_FALSE(w.files.openMarkbook(dir.file("marks.txt")));
    EXPECT_EQ(w.messages.texts(),
              (std::vector<std::string>{" Cannot find " + dir.file("absent.mk") + ".",
                                        " Cannot open files with an extension of .tmp",
                                        " A markbook should have an extension of .mk"}));
    EXPECT_FALSE(fileExists(dir.file("absent.mk")));
    EXPECT_TRUE(w.waits.waits.empty());
    EXPECT_TRUE(w.answers.asked().empty());
}

TEST_F(OpenSave, AFileThatIsNoMarkbookFailsFourTimesAndLeavesNoMarker) {
    writeBytes(book, "hello\r\n");
    Workbench w;
    EXPECT_FALSE(w.files.openMarkbook(book));
    EXPECT_EQ(w.waits.waits.size(), 3u);
    EXPECT_TRUE(w.messages.contains(" File does not appear to be a markbook."));
    EXPECT_TRUE(w.messages.contains(" Cannot open the markbook " + book + "."));
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
}

TEST_F(OpenSave, AReadOnlyMarkbookOpensOnlyWhenAllowedAndCannotBeSaved) {
    ASSERT_EQ(::chmod(book.c_str(), 0444), 0);
    {
        Workbench w;
        w.answers.setAnswer(QuestionKind::Writability, false);
        EXPECT_FALSE(w.files.openMarkbook(book));
        EXPECT_EQ(w.answers.count(DialogKind::Question), 1);
        EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    }
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    w.store.students().at(0)->set(resultSlot(1), "12");
    w.store.setModified();
    EXPECT_FALSE(w.files.saveMarkbook(w.store, book));
    EXPECT_TRUE(w.store.isModified());
    EXPECT_EQ(readBytes(book), original);
    EXPECT_FALSE(fileExists(dir.file("marks.$$$")));
    EXPECT_TRUE(w.messages.contains(" The markbook " + book + " may be read only. The file " +
                                    book + " is in use, or is read only, and cannot be accessed."));
    EXPECT_EQ(w.waits.waits.size(), 3u);  // the waits before attempts 2, 3 and 4
}

TEST_F(OpenSave, AFailedReadBackLeavesTheMarkbookUntouched) {
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    // A name holding a line break makes a file that cannot be read back.
    w.store.classes().at(0)->set(kClassName, "7A\r\nbroken");
    w.store.setModified();
    EXPECT_FALSE(w.files.saveFile());
    EXPECT_TRUE(w.store.isModified());
    EXPECT_EQ(readBytes(book), original);
    EXPECT_FALSE(fileExists(dir.file("marks.$$$")));
    EXPECT_TRUE(w.messages.contains("There was a problem saving the markbook."));
    const JActionList& log = w.store.undoList().actionLog();
    EXPECT_TRUE(log.contains("JQotFileReader.readItem reports file exception <1,class>"));
    EXPECT_TRUE(log.contains("Attempt: 4"));
}

TEST_F(OpenSave, SaveAsReleasesTheOldMarkerOnlyAfterTheNewSaveSucceeded) {
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    const std::string other = dir.file("term2.mk");
    // Open elsewhere: refused, the old marker stays.
    writeBytes(dir.file("~term2.tmp"), "x");
    EXPECT_FALSE(w.files.saveMarkbookAs(other));
    EXPECT_TRUE(w.messages.contains(" A file named " + other + " exists and is open."));
    EXPECT_TRUE(fileExists(dir.file("~marks.tmp")));
    ::unlink(dir.file("~term2.tmp").c_str());

    ASSERT_TRUE(w.files.saveMarkbookAs(other));
    EXPECT_EQ(w.store.fileName(), other);
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    EXPECT_EQ(readBytes(dir.file("~term2.tmp")), readBytes(other));
    w.files.resetMarkbook();
    EXPECT_FALSE(fileExists(dir.file("~term2.tmp")));
}

TEST_F(OpenSave, ReleasingOnlyRemovesOurOwnMarkerAndLogsWhatItCannotRemove) {
    {
        Workbench w;
        ASSERT_TRUE(w.files.openMarkbook(book));
        w.files.setRemover([](const std::string&) { return EBUSY; });
        w.files.resetMarkbook();
        EXPECT_TRUE(fileExists(dir.file("~marks.tmp")));
        EXPECT_EQ(w.waits.waits, (std::vector<int>{2000, 2000}));
        const std::string log = readBytes(dir.file("z-mk-log.txt"));
        EXPECT_NE(log.find("Cannot release " + dir.file("~marks.tmp") + "\r\n"), std::string::npos);
        EXPECT_NE(log.find("QO-Tally 2.0 for Linux\r\n" + book + "\r\n"), std::string::npos);
    }
    // After a forced open elsewhere the marker is the other program's: it is left alone.
    ::unlink(dir.file("~marks.tmp").c_str());
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    Workbench forced;
    ASSERT_TRUE(forced.files.openMarkbook(book, true));
    w.files.resetMarkbook();
    EXPECT_TRUE(fileExists(dir.file("~marks.tmp")));
    forced.files.resetMarkbook();
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
}

TEST_F(OpenSave, AMarkbookThatFailsToReadOpensFromItsOwnBackupAndKeepsTheDamagedFile) {
    {
        Workbench w;
        ASSERT_TRUE(w.files.openMarkbook(book));  // makes the open-time backup
        w.files.resetMarkbook();
    }
    const std::string damaged = broken(original);
    writeBytes(book, damaged);
    const std::string aside = dir.file("Damaged-marks.mk");
    // Closing asks first; No leaves the damaged file as the markbook.
    for (const bool yes : {false, true}) {
        Workbench w;
        ASSERT_TRUE(w.files.openMarkbook(book));
        EXPECT_EQ(w.store.fileName(), book);
        EXPECT_TRUE(w.store.isModified());
        EXPECT_EQ(w.store.students().count(), 2);
        EXPECT_TRUE(w.messages.contains(" Cannot open markbook, opening backup file " +
                                        dir.file("z_marks.bak") + "."));
        EXPECT_TRUE(w.messages.contains(" Its damaged file will be kept as " + aside +
                                        " when the markbook is saved."));
        w.answers.setAnswer(kMsgSaveOverDamaged, yes);
        ASSERT_TRUE(w.files.closeMarkbook());
        EXPECT_EQ(w.answers.asked().back().messageNumber, kMsgSaveOverDamaged);
        EXPECT_EQ(readBytes(book) == damaged, !yes);
        EXPECT_EQ(fileExists(aside), yes);
    }
    EXPECT_EQ(readBytes(aside), damaged);
    // A damaged file kept before is never replaced: the next one takes another name.
    writeBytes(book, broken(readBytes(book)));
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    ASSERT_TRUE(w.files.saveFile());
    EXPECT_TRUE(w.messages.contains(" The damaged file of the markbook " + book +
                                    " has been kept as " + dir.file("Damaged-2-marks.mk") + "."));
    EXPECT_EQ(readBytes(aside), damaged);
    w.files.resetMarkbook();
}

TEST_F(OpenSave, AnotherMarkbooksBackupOrOneOfUnknownOwnerIsNeverOpenedUnasked) {
    // Each name keeps its own backup; the backup of another markbook put there is refused.
    EXPECT_EQ(backupPath(dir.file("science.2023.mk")), dir.file("z_science.2023.bak"));
    EXPECT_EQ(backupPath(book), dir.file("z_marks.bak"));
    const std::string sibling = dir.file("marks.2014.mk");
    const std::string backup = dir.file("z_marks.2014.bak");
    writeBytes(backup, original);
    writeBytes(sibling, broken(writeSample(dir.file("tmp.mk"), [](JQotBuffer& s) {
                   s.setPreferenceInt(kPrefMethods, kMethodIdentity, 777);
               })));
    {
        Workbench w;
        EXPECT_FALSE(w.files.openMarkbook(sibling));
        EXPECT_TRUE(w.messages.contains(" The backup " + backup +
                                        " belongs to another markbook and was not opened."));
        EXPECT_EQ(w.store.students().count(), 0);
    }
    // Cut off before its settings, the markbook tells no identity: the backup opens only when
    // the user says so, and a batch run (No) names both files.
    writeBytes(sibling, original.substr(0, original.size() / 3));
    for (const bool yes : {false, true}) {
        Workbench w;
        w.answers.setAnswer(kMsgBackupUnconfirmed, yes);
        EXPECT_EQ(w.files.openMarkbook(sibling), yes);
        EXPECT_EQ(w.files.openedFromBackup(), yes);
        EXPECT_EQ(w.messages.contains(" The backup " + backup +
                                      " was not opened in place of the markbook " + sibling +
                                      ", as nothing tells whether it belongs to that markbook."),
                  !yes);
        w.files.resetMarkbook();
        EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    }
}

}  // namespace
}  // namespace qo
