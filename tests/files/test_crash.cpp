// A child process saves in a loop and is killed with SIGKILL at random moments: whatever the
// moment, the markbook afterwards opens and holds one of the two contents being saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "markbook_fixture.h"

namespace qo {
namespace {

using test::TempDir;
using test::Workbench;
using test::writeSample;

[[noreturn]] void saveForever(const std::string& book, int readyFd) {
    Workbench w;
    if (!w.files.openMarkbook(book)) ::_exit(2);
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) != 1) ::_exit(3);
    for (int n = 0;; ++n) {
        // The two contents differ in a result and in the number of students.
        JItem* first = w.store.students().at(0);
        first->set(resultSlot(1), n % 2 == 0 ? "11" : "22");
        if (n % 2 == 0) {
            w.store.newStudent();
        } else {
            w.store.deleteStudent(*w.store.students().at(w.store.students().count() - 1));
        }
        w.store.setModified();
        if (!w.files.saveMarkbook(w.store, book)) ::_exit(4);
    }
}

TEST(Crash, KilledWhileSavingTheMarkbookHoldsTheOldOrTheNewContent) {
    TempDir dir;
    const std::string book = dir.file("marks.mk");
    writeSample(book);
    std::mt19937 random(20260101);
    const auto started = std::chrono::steady_clock::now();
    // What the markbook held before the child started: the child saves either that with
    // result 22, or one student more with result 11.
    std::string before = "30";
    int beforeCount = 2;
    int kills = 0;
    for (; kills < 300; ++kills) {
        // Keep the whole test short on a slow machine.
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(40)) break;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            saveForever(book, ready[1]);
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the child could not open the markbook";
        ::close(ready[0]);
        const timespec pause{0, static_cast<long>(random() % 40000) * 1000};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);

        // What Force open does with the marker the killed child left.
        ::unlink(dir.file("~marks.tmp").c_str());
        Workbench w;
        ASSERT_TRUE(w.files.openMarkbook(book)) << "after kill " << kills;
        const std::string result = w.store.students().at(0)->getValue(resultSlot(1));
        const int students = w.store.students().count();
        const bool old = (result == before || result == "22") && students == beforeCount;
        const bool fresh = result == "11" && students == beforeCount + 1;
        ASSERT_TRUE(old || fresh) << "after kill " << kills << ": " << result << ", " << students
                                  << " students";
        before = result;
        beforeCount = students;
        w.files.resetMarkbook();
    }
    std::printf("%d kills\n", kills);
    // A loaded machine gets through fewer rounds in the time; a few dozen still kill the child
    // at many different moments of a save.
    EXPECT_GE(kills, 20);
}

}  // namespace
}  // namespace qo
