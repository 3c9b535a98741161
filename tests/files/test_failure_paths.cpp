// The failure paths of opening and saving: whatever fails, the markbook keeps its bytes, the new
// content survives somewhere that is reported, no planted link is written through, and an
// interrupted program leaves no lock marker.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "foundation/files.h"
#include "foundation/output_file.h"
#include "markbook_fixture.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::Workbench;
using test::writeBytes;
using test::writeSample;

// Replaces platform calls for the life of the object.
class InjectedCalls {
public:
    // The constructor copies the current table of platform calls and the destructor puts it back.
    // A test can then replace entries freely, and they never outlast the object.
    InjectedCalls() : m_saved(fileSystemCalls()) {}
    ~InjectedCalls() { fileSystemCalls() = m_saved; }
    // Copying is removed so that only one object ever restores the saved table.
    InjectedCalls(const InjectedCalls&) = delete;
    InjectedCalls& operator=(const InjectedCalls&) = delete;

private:
    FileSystemCalls m_saved;
};

// Every sync fails as a disk that loses its connection does (until InjectedCalls ends).
void failSyncs() {
    // fsync reports EIO even though the bytes were written. Any step that checks its flush
    // therefore sees a failed write.
    fileSystemCalls().fsync = [](int) {
        errno = EIO;
        return -1;
    };
}

// Renames onto a name that ends with this fail as a shared folder refuses them.
std::string g_refusedEnding;
// With g_refusedEnding "/marks.mk", a rename onto dir/marks.mk fails, but one onto
// dir/Copy-marks.mk passes, because that name ends in "-marks.mk". With "marks.mk", both fail.
int refusingRename(const char* from, const char* to) {
    const std::string target(to);
    // Checking the length first keeps compare from starting before the beginning of a target
    // shorter than the ending.
    if (target.size() >= g_refusedEnding.size() &&
        target.compare(target.size() - g_refusedEnding.size(), g_refusedEnding.size(),
                       g_refusedEnding) == 0) {
        errno = EPERM;
        return -1;
    }
    // Every other rename reaches the real call.
    return ::rename(from, to);
}

bool isLink(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is seen as a link rather than as the file
    // it points to.
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class FailurePaths : public ::testing::Test {
protected:
    // Opens the markbook and changes one result, so that a save has new content to write.
    void openAndChange(Workbench& w) {
        ASSERT_TRUE(w.files.openMarkbook(book));
        w.store.students().at(0)->set(resultSlot(1), "47");
        w.store.setModified();
    }
    // What a save of the store writes, made aside for comparing.
    std::string expectedBytes(Workbench& w) {
        const std::string path = dir.file("expected.mk");
        JQotFileWriter writer(path);
        write(w.store, writer);
        writer.close();
        // The side write leaves the store marked modified again, so the next save in the test
        // still has changes to write.
        w.store.setModified();
        return readBytes(path);
    }

    TempDir dir;
    std::string book = dir.file("marks.mk");
    // Each test starts from the sample markbook, written as the fixture is built. $$$ is the name
    // the save writes first, and Copy- is the duplicate made when replacing fails.
    std::string original = writeSample(book);
    std::string temporary = dir.file("marks.$$$");
    std::string duplicate = dir.file("Copy-marks.mk");
};

TEST_F(FailurePaths, AFailedReplaceKeepsTheMarkbookAndTheNewContentInAVerifiedPlace) {
    InjectedCalls injected;
    fileSystemCalls().rename = refusingRename;
    g_refusedEnding = "/marks.mk";
    Workbench w;
    openAndChange(w);
    // The new content reaches marks.$$$, but the rename onto marks.mk is refused, so the save
    // reports failure.
    EXPECT_FALSE(w.files.saveMarkbook(w.store, book));
    const std::string expected = expectedBytes(w);
    EXPECT_EQ(readBytes(book), original);
    EXPECT_EQ(readBytes(duplicate), expected);
    // Once the duplicate holds the content, the temporary file is removed, and the store stays
    // modified because the markbook itself was not saved.
    EXPECT_FALSE(fileExists(temporary));
    EXPECT_TRUE(w.store.isModified());
    EXPECT_TRUE(w.messages.contains(" The markbook " + book +
                                    " could not be saved. Instead a duplicate named " + duplicate +
                                    " has been made."));

    // When the duplicate cannot be made either, the temporary file is what holds the content.
    g_refusedEnding = "marks.mk";  // also "Copy-marks.mk"
    writeBytes(duplicate, "older duplicate");
    w.messages.clear();
    EXPECT_FALSE(w.files.saveMarkbook(w.store, book));
    EXPECT_EQ(readBytes(book), original);
    EXPECT_EQ(readBytes(duplicate), "older duplicate");
    // The older duplicate is left untouched. The only message names marks.$$$ as the place of the
    // new content.
    EXPECT_EQ(readBytes(temporary), expected);
    EXPECT_EQ(w.messages.texts(), std::vector<std::string>{" The markbook " + book +
                                                           " could not be saved. Its new content "
                                                           "is kept in " +
                                                           temporary + "."});
}

// The same on a real shared folder: sticky, the markbook owned by someone else, the save made
// by an ordinary user. Needs root to set it up.
TEST_F(FailurePaths, InASharedFolderAnotherUsersMarkbookIsNeverTruncated) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
    // The sticky bit (01777) lets only a file's owner rename over it or remove it. With 0666 the
    // file stays writable by anyone, so the original bytes survive only if the save never rewrites
    // it in place.
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    ASSERT_EQ(::chmod(book.c_str(), 0666), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A failed switch to nobody exits with 3, so it cannot be mistaken for the expected save
        // failure.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
        Workbench w;
        if (!w.files.openMarkbook(book)) ::_exit(4);
        w.store.students().at(0)->set(resultSlot(1), "47");
        w.store.setModified();
        const bool saved = w.files.saveMarkbook(w.store, book);
        // _exit skips destructors, so the marker is released explicitly before the child ends.
        w.files.resetMarkbook();
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readBytes(book), original);
    const std::string copy = readBytes(duplicate);
    // rfind from position 0 tests only whether the duplicate begins with the format header.
    EXPECT_EQ(copy.rfind("QO-Tally File Format 2.0\r\n", 0), 0u);
    EXPECT_NE(copy.find("\t47\t"), std::string::npos);
    EXPECT_FALSE(fileExists(temporary));
}

TEST_F(FailurePaths, AWriteBackErrorFailsTheSaveAndTheBackupAndLeavesTheOldFiles) {
    {
        Workbench w;
        // The open without injected failures leaves a good z_marks.bak to compare against later.
        ASSERT_TRUE(w.files.openMarkbook(book));  // a good backup
        w.files.resetMarkbook();
    }
    InjectedCalls injected;
    failSyncs();
    Workbench w;
    openAndChange(w);
    // With every fsync failing, the open-time backup is reported as failed. The save fails as
    // well, and both z_marks.bak and the markbook keep their old bytes.
    EXPECT_TRUE(w.messages.contains(" Cannot create backup markbook " + dir.file("z_marks.bak")));
    EXPECT_FALSE(w.files.saveMarkbook(w.store, book));
    EXPECT_TRUE(w.messages.contains("Drive not ready for PFWrite"));
    EXPECT_EQ(readBytes(book), original);
    EXPECT_EQ(readBytes(dir.file("z_marks.bak")), original);
    EXPECT_FALSE(fileExists(temporary));
    EXPECT_FALSE(fileExists(dir.file("z_marks.bak.$$$")));
}

TEST_F(FailurePaths, ABackupMadeAlongsideIsTheOpenedMarkbookAndItsFailureIsShownBeforeASave) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the copy fails" : "the copy succeeds");
        const std::string backup = dir.file("z_marks.bak");
        // An older backup is planted in each round, so the test can tell whether the copy replaced
        // it.
        writeBytes(backup, "an older backup");
        InjectedCalls injected;
        if (fails) failSyncs();
        Workbench w;
        w.files.setBackupAlongside(true);
        openAndChange(w);
        // The save at once must neither copy the new content nor lose the copy's failure.
        const bool saved = w.files.saveMarkbook(w.store, book);
        const std::vector<std::string>& shown = w.messages.texts();
        const std::string failed = " Cannot create backup markbook " + backup;
        // A failed copy must be the first message shown, ahead of anything from the save that
        // follows at once.
        EXPECT_EQ(!shown.empty() && shown.front().find(failed) != std::string::npos, fails);
        // A successful copy holds the markbook as it was opened, not the changed content saved
        // just afterwards.
        EXPECT_EQ(readBytes(backup), fails ? "an older backup" : original);
        EXPECT_EQ(saved, !fails);
        EXPECT_FALSE(fileExists(backup + ".$$$"));
        w.files.resetMarkbook();
    }
    // The window asks at every idle step, without waiting; the failure is told once.
    InjectedCalls injected;
    failSyncs();
    Workbench w;
    w.files.setBackupAlongside(true);
    ASSERT_TRUE(w.files.openMarkbook(book));
    const std::string failed = " Cannot create backup markbook " + dir.file("z_marks.bak");
    // The loop polls every millisecond, up to 5000 times (about five seconds), and stops as soon
    // as the failure is reported.
    for (int step = 0; step < 5000 && !w.messages.contains(failed); ++step) {
        w.files.reportFinishedBackup();
        ::usleep(1000);
    }
    w.files.resetMarkbook();
    // Polling again after the report must not repeat it, so the failure text appears exactly once.
    int told = 0;
    for (const std::string& text : w.messages.texts())
        told += text.find(failed) != std::string::npos;
    EXPECT_EQ(told, 1);
}

TEST_F(FailurePaths, LinksPlantedBesideAMarkbookAreNeverWrittenThrough) {
    struct Case {
        const char* planted;
        std::function<void(Workbench&)> act;
    };
    const auto openAndSave = [this](Workbench& w) {
        openAndChange(w);
        EXPECT_TRUE(w.files.saveMarkbook(w.store, book));
    };
    // Each name is made a link to precious.txt before the action that would write under that name:
    // the save's temporary file, the backup, the backup's temporary file, the duplicate, and
    // z-mk-log.txt.
    const Case cases[] = {
        {"marks.$$$", openAndSave},
        {"z_marks.bak", [this](Workbench& w) { EXPECT_TRUE(w.files.openMarkbook(book)); }},
        {"z_marks.bak.$$$", [this](Workbench& w) { EXPECT_TRUE(w.files.openMarkbook(book)); }},
        {"Copy-marks.mk",
         [this](Workbench& w) {
             InjectedCalls injected;
             fileSystemCalls().rename = refusingRename;
             g_refusedEnding = "/marks.mk";
             openAndChange(w);
             EXPECT_FALSE(w.files.saveMarkbook(w.store, book));
         }},
        {"z-mk-log.txt",
         [this](Workbench& w) {
             EXPECT_TRUE(w.files.openMarkbook(book));
             // A remover that always answers EBUSY sends the close into its failure handling while
             // z-mk-log.txt is a planted link.
             w.files.setRemover([](const std::string&) { return EBUSY; });
             w.files.resetMarkbook();
         }},
    };
    const std::string precious = dir.file("precious.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        // The markbook, the target file, the marker and the link are all reset, so each case
        // starts alone.
        writeBytes(book, original);
        writeBytes(precious, "precious");
        ::unlink(dir.file("~marks.tmp").c_str());
        ::unlink(dir.file(c.planted).c_str());
        ASSERT_EQ(::symlink(precious.c_str(), dir.file(c.planted).c_str()), 0);
        Workbench w;
        c.act(w);
        EXPECT_EQ(readBytes(precious), "precious");
        // The target must keep its text, and the markbook must still be a regular file rather than
        // a link left in its place.
        EXPECT_FALSE(isLink(book));
        w.files.resetMarkbook();
    }
}

TEST_F(FailurePaths, AMarkbookThatIsNoRegularFileIsRefusedAtOnce) {
    // Opening a FIFO for reading would block until a writer appears. The open must refuse it with
    // a message and make no marker.
    const std::string fifo = dir.file("pipe.mk");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    Workbench w;
    EXPECT_FALSE(w.files.openMarkbook(fifo));
    EXPECT_EQ(w.messages.texts(),
              std::vector<std::string>{" The markbook " + fifo +
                                       " is not a regular file and cannot be opened."});
    EXPECT_FALSE(fileExists(dir.file("~pipe.tmp")));
    // Reading one never waits for a writer either.
    EXPECT_THROW(JQotFileReader reader(fifo), JIOException);
}

TEST_F(FailurePaths, AnOpenWithoutALockMarkerSaysSo) {
    // "~" + base + ".tmp" is longer than a name may be, the markbook's own name is not.
    const std::string base(252, 'b');
    const std::string longBook = dir.file(base + ".mk");
    writeBytes(longBook, original);
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(longBook));
    EXPECT_TRUE(w.messages.contains(" No lock marker " + dir.file("~" + base + ".tmp") +
                                    " could be made, so another copy of the program could open "
                                    "this markbook at the same time."));
}

TEST_F(FailurePaths, ASignalReleasesTheLockMarkerAndStillEndsTheProgram) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The signal handlers are installed before the open, so the marker the open makes is
            // covered.
            removeOwnFilesOnSignals();
            Workbench w;
            if (!w.files.openMarkbook(book)) ::_exit(2);
            const char c = 'r';
            if (::write(ready[1], &c, 1) != 1) ::_exit(3);
            // pause keeps the child idle until a signal arrives.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ASSERT_TRUE(fileExists(dir.file("~marks.tmp")));
        ::kill(child, signalNumber);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The child must end by the same signal it received, so removing the marker does not turn
        // the signal into an ordinary exit.
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
        EXPECT_EQ(readBytes(book), original);
    }
}

}  // namespace
}  // namespace qo
