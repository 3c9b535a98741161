// The one file writer: a replaced file keeps its mode, group and owner and is never shown more
// widely while it is written; links lead to the file written; pipes and devices are written
// through; folders are refused; a signal takes the temporary file away.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/output_file.h"
#include "test_support.h"

namespace qo {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_umask = ::umask(022); }
    void TearDown() override { ::umask(m_umask); }
    std::string path(const std::string& name) const { return m_temp.file(name); }
    void put(const std::string& name, const std::string& bytes) const {
        test::writeBytes(path(name), bytes);
    }
    static std::string get(const std::string& file) { return test::readBytes(file); }
    static struct stat statOf(const std::string& file) {
        struct stat st {};
        ::lstat(file.c_str(), &st);
        return st;
    }
    // The names in the folder, so a test can see that nothing was left beside the target.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    test::TempDir m_temp;
    std::string m_dir = m_temp.path();
    mode_t m_umask = 022;
};

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const JException& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsModeGroupAndOwnerAndIsNeverMoreReadable) {
    const bool root = ::geteuid() == 0;
    const struct {
        mode_t mode;
        gid_t group;  // 0: the process's own
        uid_t owner;  // 0: the process's own
    } cases[] = {{0600, 0, 0}, {0660, 0, 0}, {0640, 4242, 0}, {0664, 4242, 4343}, {0400, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.group));
        if ((c.group != 0 || c.owner != 0) && !root) continue;  // needs root to set up
        const std::string target = path("marks.csv");
        put("marks.csv", "old");
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const uid_t owner = c.owner ? c.owner : ::geteuid();
        const gid_t group = c.group ? c.group : ::getegid();
        ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
        {
            OutputFile out(target);
            out.write("new");
            // While it is written the temporary file shows no more than the target does.
            const struct stat temporary = statOf(out.temporary());
            EXPECT_EQ(temporary.st_mode & 0777 & ~c.mode, 0u);
            EXPECT_EQ(temporary.st_gid, group);
            out.commit();
        }
        const struct stat after = statOf(target);
        EXPECT_EQ(get(target), "new");
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(entries(), std::vector<std::string>{"marks.csv"});
        ::unlink(target.c_str());
    }
    // A new file follows the umask.
    ::umask(027);
    EXPECT_EQ(writeWholeFile(path("new.csv"), "x"), 0);
    EXPECT_EQ(statOf(path("new.csv")).st_mode & 0777, 0640u);
}

// A user who is not in the markbook's group cannot give the new file that group: the group's
// bits are then taken away rather than handed to the user's own group.
TEST_F(OutputFileTest, AGroupThatCannotBeKeptTakesItsBitsAlong) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
    const std::string target = path("shared.csv");
    put("shared.csv", "old");
    ASSERT_EQ(::chown(target.c_str(), nobody->pw_uid, 4242), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
            ::setuid(nobody->pw_uid) != 0)
            ::_exit(3);
        ::_exit(writeWholeFile(target, "new") == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get(target), "new");
    EXPECT_EQ(statOf(target).st_mode & 0777, 0604u);
    EXPECT_EQ(statOf(target).st_gid, nobody->pw_gid);
}

TEST_F(OutputFileTest, ALinkLeadsToTheFileWrittenAndStaysALink) {
    fs::create_directory(path("share"));
    put("share/real.pdf", "old");
    ASSERT_EQ(::symlink("share/real.pdf", path("relative.pdf").c_str()), 0);
    ASSERT_EQ(::symlink(path("relative.pdf").c_str(), path("chain.pdf").c_str()), 0);
    ASSERT_EQ(::symlink("share/later.pdf", path("dangling.pdf").c_str()), 0);
    EXPECT_EQ(resolveLinks(path("chain.pdf")), path("share/real.pdf"));
    for (const char* link : {"relative.pdf", "chain.pdf"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(writeWholeFile(path(link), link), 0);
        EXPECT_TRUE(S_ISLNK(statOf(path(link)).st_mode));
        EXPECT_EQ(get(path("share/real.pdf")), link);
    }
    EXPECT_EQ(writeWholeFile(path("dangling.pdf"), "made"), 0);
    EXPECT_TRUE(S_ISLNK(statOf(path("dangling.pdf")).st_mode));
    EXPECT_EQ(get(path("share/later.pdf")), "made");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"chain.pdf", "dangling.pdf", "relative.pdf", "share"}));

    // One file under two names is one output.
    ASSERT_EQ(::link(path("share/real.pdf").c_str(), path("hard.pdf").c_str()), 0);
    EXPECT_TRUE(sameOutputFile(path("chain.pdf"), path("share/./real.pdf")));
    EXPECT_TRUE(sameOutputFile(path("hard.pdf"), path("relative.pdf")));
    EXPECT_TRUE(sameOutputFile(path("none.pdf"), path("share/../none.pdf")));
    EXPECT_FALSE(sameOutputFile(path("none.pdf"), path("share/real.pdf")));
}

TEST_F(OutputFileTest, APipeOrDeviceIsWrittenThroughAndAFolderIsRefused) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> read = std::async(std::launch::async, [fifo] { return get(fifo); });
    {
        OutputFile out(fifo);
        EXPECT_TRUE(out.streamed());
        EXPECT_TRUE(out.temporary().empty());
        out.write("through the pipe");
        out.commit();
    }
    EXPECT_EQ(read.get(), "through the pipe");
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));

    // A device stays a device; its write errors come back.
    EXPECT_EQ(writeWholeFile("/dev/null", "nothing"), 0);
    EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));
    if (::access("/dev/full", W_OK) == 0) {
        std::string failure;
        EXPECT_EQ(writeWholeFile("/dev/full", "too much", &failure), kOsErrorDiskFull);
        EXPECT_EQ(failure, " Disk full for PFWrite: 603");
    }
    // A markbook must be read back: only a regular file will do.
    EXPECT_NE(errorOf([&] { OutputFile out(fifo, {{}, {}, false}); }), "(no exception)");

    fs::create_directory(path("folder"));
    EXPECT_EQ(errorOf([&] { OutputFile out(path("folder")); }),
              " " + path("folder") + " is a folder, not a file: 602");
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "pipe"}));
}

TEST_F(OutputFileTest, WithoutACommitTheTargetStaysAsItWas) {
    put("kept.txt", "old");
    {
        OutputFile out(path("kept.txt"));
        out.write("half");
    }
    EXPECT_EQ(get(path("kept.txt")), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"kept.txt"});
}

TEST_F(OutputFileTest, ASignalRemovesTheTemporaryFileAndStillEndsTheProgram) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGPIPE}) {
        SCOPED_TRACE(signalNumber);
        put("big.pdf", "old");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            removeOwnFilesOnSignals();
            OutputFile out(path("big.pdf"));
            out.write("partial");
            const char c = 'r';
            if (::write(ready[1], &c, 1) != 1) ::_exit(3);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(entries().size(), 2u);  // the target and the temporary file
        ::kill(child, signalNumber);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(entries(), std::vector<std::string>{"big.pdf"});
        EXPECT_EQ(get(path("big.pdf")), "old");
    }
}

}  // namespace
}  // namespace qo
