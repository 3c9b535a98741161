// qotally-cli define on markbooks written by the test: definitions of each family stored and
// calculated, refusals with the dialog's messages leaving the markbook as it was, the question
// about typed results, and the options documented in --help.
#include <gtest/gtest.h>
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

using test::CliRun;

// Runs qotally-cli define on a sample markbook and reads the saved file back to see what each
// definition stored and calculated. addTyped adds Test 2 with typed results, so calculations have
// two sources and copying over typed results can be refused. saved builds a fresh store from a
// path and returns a task's calculation arguments and Brown's and Smith's results, so every
// assertion checks what reached the disk, not what the run held in memory.
class Define : public ::testing::Test {
protected:
    CliRun run(const std::string& arguments) { return test::runCli(dir, arguments); }
    CliRun define(const std::string& arguments) {
        return run("define '" + book + "' " + arguments);
    }

    // Test 2 holds typed results: Brown 20, Smith 40.
    static void addTyped(JQotBuffer& store) {
        JMkTaskItem* t = store.newTask();
        t->set(kTaskName, "Test 2");
        t->set(kTaskMaximum, "50");
        for (JItem* s : store.students())
            s->set(resultSlot(t->key()), s->getValue(kStudentFamily) == "Brown" ? "20" : "40");
    }

    // The task's token text and Brown's and Smith's results, as saved.
    struct Saved {
        std::string args;
        std::string brown;
        std::string smith;
    };
    Saved saved(const std::string& path, const std::string& task) {
        JNotifyView hub;
        JQotBuffer store(hub, nullptr, "/home/t/QO-Tally", [] { return 1; });
        JQotFileReader reader(path);
        EXPECT_TRUE(read(store, reader));
        Saved s;
        JItem* t = store.tasks().findName(task);
        // A missing task returns <no task> as its arguments, so a later find on them fails instead
        // of dereferencing null.
        if (t == nullptr) return {"<no task>", "", ""};
        s.args = t->getValue(kTaskCalculationArgs);
        // Any student whose family name is not Brown fills the Smith field, which relies on the
        // sample holding just these two.
        for (JItem* student : store.students())
            (student->getValue(kStudentFamily) == "Brown" ? s.brown : s.smith) =
                std::string(resultText(*student, *t));
        return s;
    }

    TempDir dir;
    std::string book = dir.file("marks.mk");
};

// Combine of two tasks out of 50 into 100 adds the results: Brown 30+20 gives 50 and Smith 31+40
// gives 71. The linear scale of Test 2 restricted to 7B gives Smith 40/50×100 = 80 and leaves
// Brown empty, so only 7B's students are calculated. Grade cutoffs A=31 and B=0 give Smith's 31 an
// A, so a result equal to a cutoff earns that grade, and Brown's 30 a B.
TEST_F(Define, OneCalculationOfEachFamilyIsStoredAndCalculated) {
    writeSample(book, addTyped);
    // Test 1: Brown 30, Smith 31; Test 2: Brown 20, Smith 40 (both out of 50).
    const struct {
        std::string arguments;
        std::string task;
        std::string brown;
        std::string smith;
    } cases[] = {
        {"--task Both --new-task --maximum 100 --kind Combine --source 'Test 1' "
         "--source 'Test 2'",
         "Both", "50.000000", "71.000000"},
        {"--task Scaled --new-task --maximum 100 --kind 'linear scale' --source 'Test 2' "
         "--class 7B",
         "Scaled", "", "80.000000"},
        {"--task Grade --new-task --kind GradeCutoff --source 'Test 1' --grade A=31 --grade B=0",
         "Grade", "B", "A"},
    };
    for (const auto& c : cases) {
        const CliRun r = define(c.arguments);
        ASSERT_EQ(r.status, 0) << c.arguments << "\n" << r.err;
        const Saved s = saved(book, c.task);
        EXPECT_EQ(s.brown, c.brown) << c.arguments;
        EXPECT_EQ(s.smith, c.smith) << c.arguments;
    }
    // The grades are stored with their cutoffs in the order the options gave them.
    EXPECT_NE(saved(book, "Grade").args.find("MKStrArg:|A|B|MKValArg:|31|0"), std::string::npos);

    // Into another file: the markbook keeps its definition.
    const std::string out = dir.file("out.mk");
    // Writing to --output leaves the markbook itself unchanged: out has the Rank definition, while
    // book keeps the linear scale from the earlier case, stored as Linear.
    const CliRun rank =
        define("--task Scaled --kind Rank --source 'Test 1' --reverse --output '" + out + "'");
    ASSERT_EQ(rank.status, 0) << rank.err;
    EXPECT_NE(saved(out, "Scaled").args.find("MKCalc:|Rank|"), std::string::npos);
    EXPECT_NE(saved(out, "Scaled").args.find("|RankReverse|"), std::string::npos);
    EXPECT_NE(saved(book, "Scaled").args.find("MKCalc:|Linear|"), std::string::npos);
}

// before holds the bytes writeSample wrote, so every refused run must leave the file byte for byte
// as it was. The sample already has a task named Total, which is why --new-task is refused for it.
// The Range high of 120 exceeds the maximum of 50, and copying into Test 2 is refused because both
// students have typed results there.
TEST_F(Define, RefusalsShowTheDialogsMessageAndLeaveTheMarkbook) {
    const std::string before = writeSample(book, addTyped);
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--task Total --kind Range --source 'Test 1' --low 10 --high 120",
         " The high must be less than or equal to the task maximum."},
        {"--task Total --kind Range --source 'Test 1' --low 0 --high 9",
         "The lowest must be a number."},
        {"--task Total --kind Standardise --source 'Test 1' --mean x", "The mean must be a number"},
        {"--task Total --kind Weight --source 'Test 1' --source 'Test 2'",
         " Each task must have a weight."},
        {"--task Total --kind Weight --source 'Test 1' --source 'Test 2' --weight 'Test 1=2'",
         " Each task must have a weight."},
        {"--task Total --kind Average --source 'Test 1'",
         " You must select more than one task for this calculation."},
        {"--task Total --kind Average --source 'Test 1' --source 'Test 2' --class 9Z",
         " No class is named 9Z."},
        {"--task Nope --kind Average", " No task is named Nope."},
        {"--task Total --new-task --kind Average", " A task called Total already exists."},
        {"--task 'Test 2' --kind Copy --source 'Test 1'",
         "2 students already have information in this task."},
    };
    for (const auto& c : cases) {
        const CliRun r = define(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        EXPECT_EQ(readBytes(book), before) << c.arguments;
    }
    // Usage errors.
    for (const char* usage :
         {"--task Total", "--task Total --kind Averag", "--task Total --kind Rank --rounded",
          "--task Total --kind Weight --weight 'Test 1'",
          "--task Total --kind Average --maximum 5"})
        EXPECT_EQ(define(usage).status, 2) << usage;
    EXPECT_EQ(readBytes(book), before);

    // The typed results go when the caller says so.
    const CliRun copy = define("--task 'Test 2' --kind Copy --source 'Test 1' --overwrite-results");
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(saved(book, "Test 2").smith, "31");
}

TEST_F(Define, HelpDocumentsEveryOption) {
    const CliRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    // The options are searched in the global --help, not in define --help, so each must be
    // documented there.
    for (const char* option : {"define BOOK",  "--task",    "--kind",
                               "--source",     "--class",   "--weight",
                               "--grade",      "--map",     "--mean",
                               "--sd",         "--mean2",   "--sd2",
                               "--low",        "--high",    "--rounded",
                               "--separately", "--reverse", "--linear",
                               "--new-task",   "--maximum", "--overwrite-results",
                               "--output"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace qo
