// qotally-cli stats and estimate on markbooks written by the test: the tables on standard output
// or in a file, the estimates in the saved markbook, and names or figures that do not fit
// refused with the markbook left as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "files/markbook_fixture.h"
#include "model/results.h"

namespace qo {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeSample;

using test::CliRun;

// Each test writes the small sample markbook into its own temporary folder and runs stats or
// estimate on it.
class StatsAndEstimate : public ::testing::Test {
protected:
    // The arguments start with the subcommand, unlike the other fixtures, which add it themselves.
    CliRun run(const std::string& arguments) { return test::runCli(dir, arguments); }

    // Test 2 guides: Brown 60, Smith 80 and Lee (7A, no Test 1) 70.
    static void addGuide(JQotBuffer& store) {
        JMkTaskItem* t2 = store.newTask();
        t2->set(kTaskName, "Test 2");
        t2->set(kTaskMaximum, "100");
        // The current class is set before newStudent, so Lee goes into the first class, 7A.
        store.setCurrentClass(store.classes().at(0));
        JItem* lee = store.newStudent();
        lee->set(kStudentFamily, "Lee");
        lee->set(kStudentGiven, "Kim");
        // Lee gets 70 and Brown 60, and every other student gets 80; in the sample that is Smith
        // alone.
        for (JItem* s : store.students())
            s->set(resultSlot(t2->key()), s == lee                                 ? "70"
                                          : s->getValue(kStudentFamily) == "Brown" ? "60"
                                                                                   : "80");
    }

    std::string test1Of(const std::string& path, const std::string& family) {
        JNotifyView hub;
        JQotBuffer store(hub, nullptr, "/home/t/QO-Tally", [] { return 1; });
        JQotFileReader reader(path);
        EXPECT_TRUE(read(store, reader));
        for (JItem* s : store.students())
            if (s->getValue(kStudentFamily) == family)
                return std::string(resultText(*s, *store.tasks().findName("Test 1")));
        return "<none>";
    }

    TempDir dir;
    std::string book = dir.file("marks.mk");
};

TEST_F(StatsAndEstimate, StatsWritesTheTablesWithoutSavingTheMarkbook) {
    const std::string before = writeSample(book);
    const CliRun view = run("stats '" + book + "' --task 'test 1'");
    EXPECT_EQ(view.status, 0) << view.err;
    // Tab-separated with CRLF line ends. For 30 and 31 the mean is 30.5 and the S.D. is sqrt((0.25
    // + 0.25) / 1) = 0.71, which divides by n - 1. A class of one has an S.D. of 0.00, and with
    // two results the median is the higher, 31.00.
    EXPECT_EQ(view.out,
              "Class\tMean\tS.D.\tPresent\tAbsent\tMedian\tLow\tHigh\tFemale\tMale\r\n"
              "7A\t30.00\t0.00\t1\t0\t30.00\t30.00\t30.00\t1\t0\r\n"
              "7B\t31.00\t0.00\t1\t0\t31.00\t31.00\t31.00\t1\t0\r\n"
              "All students\t30.50\t0.71\t2\t0\t31.00\t30.00\t31.00\t2\t0\r\n");

    const std::string table = dir.file("count.tsv");
    const CliRun count =
        run("stats '" + book + "' --task 'Test 1' --count results --table '" + table + "'");
    EXPECT_EQ(count.status, 0) << count.err;
    EXPECT_EQ(count.out, "");
    // With --count results there is one column for each result that occurs, 30 and 31, and then a
    // Total.
    EXPECT_EQ(readBytes(table),
              "Class\t30\t31\tTotal\r\n7A\t1\t0\t1\r\n7B\t0\t1\t1\r\nAll students\t1\t1\t2\r\n");
    // All of the grade columns A to E are listed even when no result counts in them.
    EXPECT_EQ(run("stats '" + book + "' --task 'Test 1' --count grades").out,
              "Class\tA\tB\tC\tD\tE\tTotal\r\n7A\t0\t0\t0\t0\t0\t0\r\n7B\t0\t0\t0\t0\t0\t0\r\n"
              "All students\t0\t0\t0\t0\t0\t0\r\n");

    const CliRun unknown = run("stats '" + book + "' --task Nope");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find(" No task is named Nope."), std::string::npos) << unknown.err;
    // The table never goes over the markbook itself.
    EXPECT_EQ(run("stats '" + book + "' --task 'Test 1' --table '" + book + "'").status, 1);
    EXPECT_EQ(run("stats '" + book + "'").status, 2);
    EXPECT_EQ(run("stats '" + book + "' --task 'Test 1' --count marks").status, 2);
    // None of the runs above changed the markbook.
    EXPECT_EQ(readBytes(book), before);
}

TEST_F(StatsAndEstimate, EstimateStoresTheEstimatesInPlaceOrInTheOutput) {
    writeSample(book, addGuide);
    // External: 30.5 + 0.7071 x (95 - 60) / 10 = 32.97.
    const std::string out = dir.file("out.mk");
    const CliRun external = run("estimate '" + book +
                                "' --task 'Test 1' --student 'Lee, Kim' "
                                "--external 60,10,95 --output '" +
                                out + "'");
    EXPECT_EQ(external.status, 0) << external.err;
    // 32.97 is stored as "e33.0": the e marks an estimate, rounded to one decimal.
    EXPECT_EQ(test1Of(out, "Lee"), "e33.0");
    // With --output the markbook's own Test 1 for Lee stays empty.
    EXPECT_EQ(test1Of(book, "Lee"), "");

    // Lee stands at the mean of Test 2, so gets the mean of Test 1.
    const CliRun guided = run("estimate '" + book + "' --task 'Test 1' --guide 'Test 2'");
    EXPECT_EQ(guided.status, 0) << guided.err;
    // With no --student, every missing Test 1 result is estimated, and the markbook is saved in
    // place. Lee's Test 2 of 70 is the mean of 60, 80 and 70.
    EXPECT_EQ(test1Of(book, "Lee"), "e30.5");
    // Brown's real result is kept as it was.
    EXPECT_EQ(test1Of(book, "Brown"), "30");
}

TEST_F(StatsAndEstimate, EstimateRefusesWhatDoesNotMatchAndKeepsTheMarkbook) {
    const std::string before = writeSample(book, addGuide);
    // Adding --task 'Test 2' after this prefix names two tasks, which the external estimate
    // refuses.
    const std::string lee = " --task 'Test 1' --student 'Lee, Kim'";
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {" --task Nope", " No task is named Nope."},
        {" --task 'Test 1' --guide Nope", " No task is named Nope."},
        {" --task 'Test 1' --compare 9Z", " No class is named 9Z."},
        {" --task 'Test 1' --student 'Nobody, X'", " No student is named Nobody, X."},
        // The external estimate is of one task for one student.
        {" --task 'Test 1' --external 60,10,95", "for one task and one student"},
        {lee + " --task 'Test 2' --external 60,10,95", "for one task and one student"},
        {lee + " --external 60,10", " The option --external takes the other source's mean"},
        {lee + " --external 0,10,95", " The option --external takes the other source's mean"},
        {lee + " --external 60,0,95", " The option --external takes the other source's mean"},
        {lee + " --external 60,10,101", " The option --external takes the other source's mean"},
        // Brown has a result: nothing is estimated, and nothing saved.
        {" --task 'Test 1' --student 'Brown, Kim'", " No result was estimated; "},
        {" --task 'Test 1' --output '" + book + "'", " or one of the files beside it."},
    };
    for (const auto& c : cases) {
        // Every case must fail with status 1 and its message.
        const CliRun r = run("estimate '" + book + "'" + c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    }
    EXPECT_EQ(run("estimate '" + book + "'").status, 2);
    // After every refusal the markbook holds the same bytes.
    EXPECT_EQ(readBytes(book), before);
}

}  // namespace
}  // namespace qo
