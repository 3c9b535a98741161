// qotally with a batch switch, run as a program without any display: it exports exactly what
// qotally-cli export writes, in both forms of the switch, and a missing markbook ends with
// status 1 and the target untouched.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "files/markbook_fixture.h"

namespace {

using namespace qo;

struct ProgramRun {
    int status = -1;
    std::string err;
};

class BatchStart : public ::testing::Test {
protected:
    BatchStart() : book(dir.file("Year 7.mk")) { test::writeSample(book); }

    ProgramRun run(const std::string& program, const std::string& arguments) {
        const std::string err = dir.file("stderr.txt");
        // No display of any kind, and the user's folders inside the test's own.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" +
                                    dir.path() + "' XDG_CONFIG_HOME='" + dir.path() + "/config' " +
                                    program + " " + arguments + " >/dev/null 2>'" + err + "'";
        ProgramRun r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = test::readBytes(err);
        return r;
    }
    std::string quoted(const std::string& path) { return "'" + path + "'"; }

    test::TempDir dir;
    std::string book;
};

TEST_F(BatchStart, ExportsWhatTheCommandLineToolExportsWithoutADisplay) {
    const std::string reference = dir.file("cli.csv");
    ASSERT_EQ(run(QO_CLI, "export " + quoted(book) + " " + quoted(reference)).status, 0);
    const std::string expected = test::readBytes(reference);
    ASSERT_FALSE(expected.empty());

    const std::string slash = dir.file("slash.csv");
    const ProgramRun first = run(QO_QOTALLY, quoted("/x" + slash) + " " + quoted(book));
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(test::readBytes(slash), expected);

    const std::string dash = dir.file("dash.csv");
    const ProgramRun second = run(QO_QOTALLY, quoted(book) + " -x " + quoted(dash));
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(test::readBytes(dash), expected);
    EXPECT_FALSE(lockMarkerExists(book));
}

TEST_F(BatchStart, AMissingMarkbookFailsAndLeavesTheTargetAlone) {
    const std::string out = dir.file("out.csv");
    test::writeBytes(out, "previous export");
    const std::string missing = dir.file("Year 8.mk");
    const ProgramRun r = run(QO_QOTALLY, quoted("/x" + out) + " " + quoted(missing));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, " The markbook " + missing + " does not exist.\n");
    EXPECT_EQ(test::readBytes(out), "previous export");

    // Without a markbook the switch is a usage error; without a switch the window needs a
    // display, which is said in one line.
    EXPECT_EQ(run(QO_QOTALLY, quoted("/x" + out)).status, 2);
    const ProgramRun noDisplay = run(QO_QOTALLY, quoted(book));
    EXPECT_EQ(noDisplay.status, 1);
    EXPECT_NE(noDisplay.err.find("xvfb-run"), std::string::npos);
    EXPECT_EQ(noDisplay.err.find('\n'), noDisplay.err.size() - 1);
}

}  // namespace
