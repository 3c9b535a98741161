// qotally-cli recalc on markbooks written by the test: the calculated results land in the saved
// file, in place or in OUT, and a markbook that cannot be opened is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "cli/cli_runner.h"
#include "files/markbook_fixture.h"
#include "model/results.h"

namespace qo {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeSample;

using RecalcRun = test::CliRun;

class Recalc : public ::testing::Test {
protected:
    RecalcRun run(const std::string& arguments, const std::string& before = "") {
        return test::runCli(dir, "recalc " + arguments, before);
    }

    // Test 1 (of 50) and Test 2 (of 100) averaged into a task of 100.
    static void addAverage(JQotBuffer& store) {
        JMkTaskItem* t1 = static_cast<JMkTaskItem*>(store.tasks().at(0));
        JMkTaskItem* t2 = store.newTask();
        t2->set(kTaskName, "Test 2");
        t2->set(kTaskMaximum, "100");
        JMkTaskItem* avg = store.newTask();
        avg->set(kTaskName, "Average");
        avg->set(kTaskMaximum, "100");
        avg->set(kTaskCalculationArgs,
                 "MKCalc:|Average|MKClass:|MKTask:|" + std::to_string(t1->getInt(kTaskCreateID)) +
                     "|" + std::to_string(t2->getInt(kTaskCreateID)) + "|MKStrArg:|MKValArg:");
        avg->setBits(kTaskFlags, kTaskHasCalculation);
        int i = 0;
        for (JItem* s : store.students())
            s->set(resultSlot(t2->key()), std::to_string(80 + 10 * i++));
    }

    std::string averageOf(const std::string& path, const std::string& family) {
        JNotifyView hub;
        JQotBuffer store(hub, nullptr, "/home/t/QO-Tally", [] { return 1; });
        JQotFileReader reader(path);
        EXPECT_TRUE(read(store, reader));
        JItem* average = store.tasks().findName("Average");
        for (JItem* s : store.students())
            if (s->getValue(kStudentFamily) == family && average != nullptr)
                return std::string(resultText(*s, *average));
        return "<none>";
    }

    TempDir dir;
    std::string book = dir.file("marks.mk");
};

TEST_F(Recalc, WritesTheCalculatedResultsInPlaceOrIntoTheOutput) {
    const std::string before = writeSample(book, addAverage);
    EXPECT_EQ(averageOf(book, "Brown"), "");

    const std::string out = dir.file("out.mk");
    const RecalcRun toOut = run("'" + book + "' --output '" + out + "'");
    EXPECT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(readBytes(book), before);  // the markbook itself is untouched
    // Brown: 30 of 50 and 80 of 100 give 70; Smith: 31 of 50 and 90 of 100 give 76.
    EXPECT_EQ(averageOf(out, "Brown"), "70.000000");
    EXPECT_EQ(averageOf(out, "Smith"), "76.000000");

    // A private markbook stays private, with its backup, whatever the umask.
    ASSERT_EQ(::chmod(book.c_str(), 0600), 0);
    const RecalcRun inPlace = run("'" + book + "'", "umask 022; ");
    EXPECT_EQ(inPlace.status, 0) << inPlace.err;
    EXPECT_EQ(averageOf(book, "Smith"), "76.000000");
    EXPECT_FALSE(test::fileExists(lockMarkerPath(book)));
    for (const std::string& file : {book, backupPath(book)}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

TEST_F(Recalc, ReportsCalculationMessagesAndFailsWithoutTouchingTheMarkbook) {
    writeSample(book, [](JQotBuffer& store) {
        addAverage(store);
        store.tasks().findName("Average")->set(kTaskMaximum, "abc");
    });
    const RecalcRun r = run("'" + book + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("The calculation for Average is not complete because the maximum for "
                         "Average is not a number"),
              std::string::npos)
        << r.err;
    // Shown once, not once by the evaluation and again by the recalculation.
    EXPECT_EQ(r.err.find("The calculation for Average"),
              r.err.rfind("The calculation for Average"));

    const std::string missing = dir.file("none.mk");
    const RecalcRun gone = run("'" + missing + "'");
    EXPECT_EQ(gone.status, 1);
    EXPECT_FALSE(test::fileExists(missing));

    // Saving in place needs a markbook that may be written.
    const std::string bytes = readBytes(book);
    ASSERT_EQ(::chmod(book.c_str(), 0444), 0);
    EXPECT_EQ(run("'" + book + "'").status, 1);
    ::chmod(book.c_str(), 0644);
    EXPECT_EQ(readBytes(book), bytes);
    EXPECT_EQ(run("").status, 2);
}

}  // namespace
}  // namespace qo
