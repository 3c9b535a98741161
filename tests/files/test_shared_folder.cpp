// A markbook on a folder that several teachers share, or reached through a link into it: a save
// keeps its mode and group, nothing beside it shows more, and its lock marker, backup and
// temporary file lie beside the real file.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "markbook_fixture.h"
#include "model/results.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::Workbench;
using test::writeSample;

constexpr gid_t kTeachers = 4242;  // a group without a name does as well as one with

// `lstat` describes a link itself, not its target. On failure the zero-initialised struct comes
// back with mode 0.
struct stat statOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// Runs `work` in a child process as the user nobody, a member of the teachers' group only, with
// the umask most systems give; answers its exit status.
int asTeacher(const passwd& nobody, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    // The groups and the gid are set before the uid because, once it runs as nobody, the child may
    // no longer change them. Exit status 90 means a step failed.
    if (child == 0) {
        const gid_t groups[] = {kTeachers};
        if (::setgroups(1, groups) != 0 || ::setgid(nobody.pw_gid) != 0 ||
            ::setuid(nobody.pw_uid) != 0)
            ::_exit(90);
        ::umask(022);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed fork or a child ended by a signal both give -1, so neither can pass as a work
    // status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SharedFolder, SavesByTheWindowAndByRecalcKeepTheModeAndGroupAndShowNothingMore) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "needs root to make a group folder and the user nobody to save in it";
    TempDir dir;
    // The temporary folder gets 0755 so nobody can pass through it into `share`.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string share = dir.file("share");
    const std::string home = dir.file("home");
    // Creating with mode 0 and then calling `chmod` gives the exact bits whatever the umask is.
    ASSERT_EQ(::mkdir(share.c_str(), 0), 0);
    ASSERT_EQ(::chown(share.c_str(), 0, kTeachers), 0);
    ASSERT_EQ(::chmod(share.c_str(), 02770), 0);  // setgid: new files take the group
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    // `home` belongs to nobody, so the command-line run can keep its settings there.
    ASSERT_EQ(::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::string book = share + "/marks.mk";
    writeSample(book);
    // The markbook is root's, so nobody can write it only through the teachers' group.
    ASSERT_EQ(::chown(book.c_str(), 0, kTeachers), 0);
    ASSERT_EQ(::chmod(book.c_str(), 0660), 0);

    // Every file in the folder: the group's, and never more readable than the markbook.
    auto expectShared = [&](const std::string& after) {
        SCOPED_TRACE(after);
        const struct stat st = statOf(book);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(st.st_gid, kTeachers);
        for (const auto& entry : std::filesystem::directory_iterator(share)) {
            SCOPED_TRACE(entry.path().string());
            const struct stat beside = statOf(entry.path());
            // Only bits outside 0660 count. A file saved 0644, for example, leaves 0644 & ~0660 =
            // 0004 and fails.
            EXPECT_EQ(beside.st_mode & 0777 & ~0660u, 0u);
            EXPECT_EQ(beside.st_gid, kTeachers);
        }
        EXPECT_TRUE(fileExists(share + "/z_marks.bak"));
    };

    // The window's File|Save.
    EXPECT_EQ(asTeacher(*nobody,
                        [&] {
                            Workbench w;
                            if (!w.files.openMarkbook(book)) return 1;
                            w.store.students().at(0)->set(resultSlot(1), "47");
                            w.store.setModified();
                            const bool saved = w.files.saveFile();
                            w.files.resetMarkbook();
                            return saved ? 0 : 2;
                        }),
              0);
    // The tabs on each side match the value as a whole field.
    EXPECT_NE(readBytes(book).find("\t47\t"), std::string::npos);
    expectShared("the window's save");

    // qotally-cli recalc.
    ASSERT_EQ(::unlink((share + "/z_marks.bak").c_str()), 0);
    EXPECT_EQ(asTeacher(*nobody,
                        [&] {
                            const std::string env = "HOME=" + home;
                            const std::string config = "XDG_CONFIG_HOME=" + home + "/config";
                            // `execve` returns only on failure, which the lambda reports as 91.
                            char* const argv[] = {const_cast<char*>(QO_CLI),
                                                  const_cast<char*>("recalc"),
                                                  const_cast<char*>(book.c_str()), nullptr};
                            // Only these two variables are passed, so the run's settings go under
                            // `home` and not under root's.
                            char* const envp[] = {const_cast<char*>(env.c_str()),
                                                  const_cast<char*>(config.c_str()), nullptr};
                            ::execve(QO_CLI, argv, envp);
                            return 91;
                        }),
              0);
    expectShared("recalc");
}

TEST(SharedFolder, APrivateMarkbookStaysPrivateWithAllItsFiles) {
    TempDir dir;
    const std::string book = dir.file("marks.mk");
    writeSample(book);
    ASSERT_EQ(::chmod(book.c_str(), 0600), 0);
    // With umask 022 a new file would get 0644, so 0600 shows that each file follows the
    // markbook's mode.
    const mode_t saved = ::umask(022);
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));
    EXPECT_EQ(statOf(dir.file("~marks.tmp")).st_mode & 0777, 0600u);
    w.store.setModified();
    EXPECT_TRUE(w.files.saveMarkbook(w.store, book));
    w.files.resetMarkbook();
    ::umask(saved);
    for (const char* name : {"marks.mk", "z_marks.bak"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(statOf(dir.file(name)).st_mode & 0777, 0600u);
    }
}

TEST(SharedFolder, AMarkbookReachedThroughALinkIsOpenedLockedAndSavedWhereItLies) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("share").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("home").c_str(), 0755), 0);
    const std::string real = dir.file("share/marks.mk");
    const std::string link = dir.file("home/marks.mk");
    writeSample(real);
    // The relative target is resolved from `home`, so the link leads to `share/marks.mk`.
    ASSERT_EQ(::symlink("../share/marks.mk", link.c_str()), 0);

    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(link));
    // The store holds the resolved path, which is why the marker below lies in `share`.
    EXPECT_EQ(w.store.fileName(), real);
    EXPECT_TRUE(fileExists(dir.file("share/~marks.tmp")));
    EXPECT_FALSE(fileExists(dir.file("home/~marks.tmp")));
    // A colleague opening the real path is kept out.
    Workbench colleague;
    EXPECT_FALSE(colleague.files.openMarkbook(real));
    EXPECT_TRUE(colleague.messages.contains(" The file " + real + " is open already."));

    w.store.students().at(0)->set(resultSlot(1), "47");
    w.store.setModified();
    EXPECT_TRUE(w.files.saveFile());
    w.files.resetMarkbook();
    // The link is still a link after the save, so the new content went into the real file.
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
    EXPECT_NE(readBytes(real).find("\t47\t"), std::string::npos);
    EXPECT_TRUE(fileExists(dir.file("share/z_marks.bak")));
    EXPECT_FALSE(fileExists(dir.file("share/~marks.tmp")));
    // Nothing except the link was ever made in `home`.
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("home")))
        EXPECT_EQ(entry.path().filename(), "marks.mk");
}

}  // namespace
}  // namespace qo
