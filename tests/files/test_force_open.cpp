// Force open: a markbook whose lock marker was left behind opens only after the user confirms,
// the path keeps its letter case, and a marker another live process holds is overridden without
// that process later taking away the new one.
#include <gtest/gtest.h>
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

TEST(ForceOpen, AsksOnlyAboutAMarkerAndNoOpensNothing) {
    TempDir dir;
    // Upper-case letters: the file is found under its own name, never a lower-cased one.
    const std::string book = dir.file("Year 7 Marks.mk");
    const std::string marker = dir.file("~Year 7 Marks.tmp");
    writeSample(book);
    struct Case {
        bool markerLeft;
        bool answerYes;
        bool opens;
        bool asked;
    } cases[] = {{false, false, true, false}, {true, false, false, true}, {true, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.markerLeft << c.answerYes);
        if (c.markerLeft) writeBytes(marker, "left by a crash");
        Workbench w;
        w.answers.setAnswer(kMsgForceOpenQuestion, c.answerYes);
        EXPECT_EQ(w.files.forceOpenMarkbook(book), c.opens);
        EXPECT_EQ(!w.answers.asked().empty() &&
                      w.answers.asked().back().text ==
                          "Do you want to force open the markbook " + book +
                              "? (Choosing Yes should be done with caution and only if you know "
                              "the markbook is not already open.)",
                  c.asked);
        EXPECT_EQ(w.store.fileName(), c.opens ? book : "");
        EXPECT_TRUE(fileExists(marker));
        // No leaves the marker as it was; an open holds a marker of its own.
        if (c.opens) {
            EXPECT_EQ(w.files.heldLockMarker(), marker);
        } else {
            EXPECT_EQ(readBytes(marker), "left by a crash");
        }
        w.files.resetMarkbook();
        EXPECT_EQ(fileExists(marker), !c.opens);
        ::unlink(marker.c_str());
    }
}

TEST(ForceOpen, OverridesAMarkerAnotherLiveProcessHoldsWhichThenLeavesTheNewOneAlone) {
    TempDir dir;
    const std::string book = dir.file("marks.mk");
    const std::string marker = dir.file("~marks.tmp");
    writeSample(book);
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        Workbench w;
        if (!w.files.openMarkbook(book)) ::_exit(2);
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1) ::_exit(3);
        if (::read(go[0], &c, 1) != 1) ::_exit(4);
        w.files.resetMarkbook();  // the close of the other copy comes after the forced open
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    Workbench w;
    EXPECT_FALSE(w.files.openMarkbook(book));  // the usual open is kept out
    w.answers.setAnswer(kMsgForceOpenQuestion, true);
    EXPECT_TRUE(w.files.forceOpenMarkbook(book));
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fileExists(marker));  // still keeping a third copy out
    Workbench third;
    EXPECT_FALSE(third.files.openMarkbook(book));
    w.files.resetMarkbook();
    EXPECT_FALSE(fileExists(marker));
    ::close(ready[0]);
    ::close(go[1]);
}

}  // namespace
}  // namespace qo
