// qotally-cli print on a markbook written by the test: the table, element and PDF outputs, the
// options, and the markbook left exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "files/markbook_fixture.h"

namespace qo {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeSample;

using test::CliRun;

// Each test starts from a sample markbook written by writeSample. before holds its bytes, which
// every report run must leave unchanged.
class CliPrint : public ::testing::Test {
protected:
    CliPrint() { before = writeSample(book()); }
    std::string book() const { return dir.file("course.mk"); }
    // Every run puts "print" and the quoted markbook path first, then the test's own arguments.
    CliRun run(const std::string& arguments) {
        return test::runCli(dir, "print '" + book() + "' " + arguments);
    }
    TempDir dir;
    std::string before;
};

// Each set of arguments is a usage error with status 2: a report with no output, an unknown report
// name, no report at all, an unknown option, option values the program refuses, and an option that
// needs a value given none or a word.
TEST_F(CliPrint, UsageErrorsAreRefusedWithStatus2) {
    for (const char* arguments : {"--report marks", "--report roll --table t.tsv", "--table t.tsv",
                                  "--report marks --table t.tsv --option colour",
                                  "--report marks --table t.tsv --option font=30",
                                  "--report marks --table t.tsv --option names=55",
                                  "--report marks --table t.tsv --option grid=1",
                                  "--report class-roll --table t.tsv --option weeks=many",
                                  "--report class-roll --table t.tsv --option start"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run(arguments).status, 2);
    }
}

TEST_F(CliPrint, ANameThatMatchesNothingFailsAndNamesIt) {
    const struct {
        const char* arguments;
        const char* name;
    } cases[] = {{"--report marks --option task=Exam", "Exam"},
                 {"--report student-report --option student='Lee, Ann'", "Lee, Ann"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun r = run(std::string(c.arguments) + " --table '" + dir.file("t.tsv") + "'");
        EXPECT_EQ(r.status, 1);
        // The error must quote the name that matched nothing, and no table file may be made.
        EXPECT_NE(r.err.find(c.name), std::string::npos);
        EXPECT_FALSE(test::fileExists(dir.file("t.tsv")));
    }
}

TEST_F(CliPrint, ParagraphReportsMakePagesWithoutSavingTheMarkbook) {
    const struct {
        const char* report;
        const char* text;
    } cases[] = {{"notes-student", "line two"},
                 {"notes-task", "There are no task notes."},
                 {"notes-class", "first line"},
                 {"comments", "There are no report comments."},
                 {"student-report", "Smith"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const std::string table = dir.file(std::string(c.report) + ".tsv");
        const std::string elements = dir.file(std::string(c.report) + ".txt");
        const CliRun r = run(std::string("--report ") + c.report + " --table '" + table +
                             "' --elements '" + elements + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(readBytes(table).find(c.text), std::string::npos);
        // rfind with position 0 looks only at the start, so this tests that the element records
        // begin with the first page.
        EXPECT_EQ(readBytes(elements).rfind("PAGE 1\n", 0), 0u);
        EXPECT_EQ(readBytes(book()), before);
    }
}

TEST_F(CliPrint, GraphReportsWriteTableElementsAndPdfWithoutSavingTheMarkbook) {
    const struct {
        const char* report;
        const char* text;
    } cases[] = {{"graph-class-comparison", "Test 1 Comparison"},
                 {"graph-distribution", "Test 1 Distribution"},
                 {"graph-scatter", "Test 1 Scatter Chart"},
                 {"graph-progress", "Percent Result"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const std::string table = dir.file(std::string(c.report) + ".tsv");
        const std::string elements = dir.file(std::string(c.report) + ".txt");
        const std::string pdf = dir.file(std::string(c.report) + ".pdf");
        const CliRun r =
            run(std::string("--report ") + c.report + " --table '" + table + "' --elements '" +
                elements + "' --pdf '" + pdf + "' --option task='Test 1' --option grid --detailed");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(readBytes(table).find(c.text), std::string::npos);
        EXPECT_EQ(readBytes(elements).rfind("PAGE 1\n", 0), 0u);
        // Each PDF must begin with its "%PDF-" header.
        EXPECT_EQ(readBytes(pdf).rfind("%PDF-", 0), 0u);
        EXPECT_EQ(readBytes(book()), before);
    }
}

TEST_F(CliPrint, AStudentTagChoosesTheStudentOfTheStudentReport) {
    const std::string table = dir.file("report.tsv");
    // Kim Smith's report shows her Test 1 as "31 / 50" in a framed row, and Brown's name must not
    // appear.
    const CliRun r = run("--report student-report --table '" + table +
                         "' --option student='Smith, Kim' --option task='Test 1'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = readBytes(table);
    EXPECT_NE(text.find("Smith"), std::string::npos);
    EXPECT_NE(text.find("Test 1 \t31 / 50 \t"), std::string::npos);  // a framed table row
    EXPECT_EQ(text.find("Brown"), std::string::npos);
}

TEST_F(CliPrint, WritesTableElementsAndPdfWithoutSavingTheMarkbook) {
    const std::string table = dir.file("marks.tsv");
    const std::string elements = dir.file("marks.txt");
    const std::string pdf = dir.file("marks.pdf");
    const CliRun r =
        run("--report marks --table '" + table + "' --elements '" + elements + "' --pdf '" + pdf +
            "' --option task='Test 1' --option id --option rank --option tag-class=7A "
            "--option view=7A --option columns=3 --option names=150");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = readBytes(table);
    EXPECT_NE(text.find("7A, Teacher Given Teacher Family.\t"),
              std::string::npos);  // the class title
    EXPECT_NE(text.find("Student\tTest 1\tRank Test 1\t \r\n"), std::string::npos);
    // Row 1 holds Brown, Kim, an empty ID cell, the Test 1 result 30 and rank 1.
    EXPECT_NE(text.find("1\tBrown\tKim\t\t30\t1\t \r\n"), std::string::npos);
    const std::string records = readBytes(elements);
    ASSERT_EQ(records.rfind("PAGE 1\n", 0), 0u);
    // 7 skips "PAGE 1\n". The first element record after it must have 12 tabs, that is 13 fields.
    const std::string first = records.substr(7, records.find('\n', 7) - 7);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\t'), 12);
    EXPECT_EQ(readBytes(pdf).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(readBytes(book()), before);
}

// Outputs are written where they lead: a link's file, through a pipe or device; a folder and
// two outputs naming one file are refused before anything is written.
TEST_F(CliPrint, OutputsAreWrittenWhereTheyLeadOrRefusedBeforeAnythingIsWritten) {
    const std::string same = dir.file("same.out");
    // "/./" names the same file by another path; both outputs are refused before either one is
    // written.
    CliRun r = run("--report marks --pdf '" + same + "' --table '" + dir.path() + "/./same.out'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(" are the same file: nothing was written."), std::string::npos) << r.err;
    EXPECT_FALSE(test::fileExists(same));

    // A folder with a table-like name is refused both as --table and as --elements.
    ASSERT_EQ(::mkdir(dir.file("folder.tsv").c_str(), 0755), 0);
    r = run("--report marks --table '" + dir.file("folder.tsv") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.file("folder.tsv")), std::string::npos) << r.err;
    r = run("--report marks --elements '" + dir.file("folder.tsv") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.file("folder.tsv") + " is a folder, not a file"), std::string::npos)
        << r.err;

    ASSERT_EQ(::mkdir(dir.file("share").c_str(), 0755), 0);
    // The link's target is relative, so it resolves from the link's folder into share.
    ASSERT_EQ(::symlink("share/real.pdf", dir.file("link.pdf").c_str()), 0);
    r = run("--report marks --pdf '" + dir.file("link.pdf") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("link.pdf").c_str(), &st), 0);
    // The PDF lands in the link's target, and the link itself stays a link.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(dir.file("share/real.pdf")).rfind("%PDF-", 0), 0u);

    const std::string fifo = dir.file("pipe.tsv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> piped =
        std::async(std::launch::async, [&] { return readBytes(fifo); });
    r = run("--report marks --table '" + fifo + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // Should the program not have opened the pipe, the reader is let go all the same.
    if (const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); unblock >= 0)
        ::close(unblock);
    // get() waits for the reader, which finishes once the last writer has closed the pipe.
    EXPECT_NE(piped.get().find("1\tBrown\tKim"), std::string::npos);
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Writes to /dev/full fail for lack of space. The error must say "Disk full", and the device
    // must still be a character device, not replaced by a file. The check runs only where the
    // device is writable.
    if (::access("/dev/full", W_OK) == 0) {
        r = run("--report marks --pdf /dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Disk full"), std::string::npos) << r.err;
        ASSERT_EQ(::lstat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // Nothing was left beside the outputs.
    int entries = 0;
    // Every entry in the test folder is counted, so any leftover temporary file changes the
    // number.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 6);  // course.mk, z_course.bak, folder.tsv, share, link.pdf, pipe.tsv
    EXPECT_EQ(readBytes(book()), before);
}

TEST_F(CliPrint, TableReportsMakePagesWithoutSavingTheMarkbook) {
    // Brown's 30 and Smith's 31 give the mean 30.50, the sample standard deviation 0.71 (the
    // square root of 0.5) and the count 2. The detailed run gives each class its own row, so 7A's
    // one result 30 has deviation 0.00. The class roll with weeks=2 heads the first week with its
    // start date and the next week with the date seven days later.
    const struct {
        const char* arguments;
        std::vector<const char*> texts;
    } cases[] = {
        {"--report statistics --option task='Test 1'",
         {"\tTest 1\t50\t30.50\t0.71\t2\t0\t30.00\t31.00\t31.00\t2\t0\r\n"}},
        {"--report statistics --detailed --option task='Test 1'",
         {"\r\n7A\t", "\tTest 1\t50\t30.00\t0.00\t1\t0\t", "\r\n7B\t"}},
        {"--report student-statistics --option task='Test 1' --option student='Smith, Kim'",
         {"\tResult\tMax\tPosition\t", "\tTest 1\t31\t50\t1\t2\t30.50\t"}},
        {"--report outcomes --option task='Test 1'",
         {"\tNumbers\t", "\tTest 1 (50)\t", "Brown\tKim"}},
        {"--report class-roll --option view=7A --option weeks=2 --option start=6/1/2014",
         {"Class Roll", "7A, Teacher Given Teacher Family.", "\tWK 1\t", "\t06/01/14\t",
          "\t13/01/14\t", "Brown\tKim"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Every case rewrites both output files.
        const std::string table = dir.file("report.tsv");
        const std::string pdf = dir.file("report.pdf");
        const CliRun r =
            run(std::string(c.arguments) + " --table '" + table + "' --pdf '" + pdf + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string text = readBytes(table);
        for (const char* expected : c.texts)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        EXPECT_EQ(readBytes(pdf).rfind("%PDF-", 0), 0u);
        EXPECT_EQ(readBytes(book()), before);
    }
}

TEST_F(CliPrint, AReportSaysWhatItLeavesOutOrWhyItIsEmpty) {
    const std::string table = dir.file("report.tsv");
    const struct {
        const char* options;
        const char* message;
        const char* absent;  // from the pages
        const char* shown;   // on the pages
    } cases[] = {
        // The names keep a readable width: whole weeks go instead.
        {"--report class-roll --option view=7A --option weeks=300",
         "room for 75 of the 1500 lessons", "WK 16\t", "WK 15\t"},
        {"--report class-roll --option view=7A --option weeks=10 --option split",
         "room for 25 of the 50 lessons", "WK 6\t", "WK 5\t"},
        {"--report class-roll --option view=7A --option start=soon",
         "format dd/mm/yyyy with this separator /", "/14\t", "Class Roll"},
        // The sheet for hand entry stays, but the teacher is told why it has no marks.
        {"--report marks", "No task is tagged", "\t30\t", "Brown\tKim"},
        {"--report marks --option task='Test 1' --option task=Total --option columns=1",
         "room for 1 of the 2 chosen columns", "Total", "Test 1"},
        {"--report marks --option task='Test 1' --option columns=40 --option split",
         "columns asked for", "#", "Test 1"},
        {"--report outcomes --option alternate", "There is no student to report on", "Brown",
         "There is no student to report on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const CliRun r = run(std::string(c.options) + " --table '" + table + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        // Told once, however many classes the report goes through.
        const std::size_t at = r.err.find(c.message);
        EXPECT_NE(at, std::string::npos) << r.err;
        // A second search that starts just after the first match must fail, so the message appears
        // only once.
        EXPECT_EQ(r.err.find(c.message, at + 1), std::string::npos) << r.err;
        const std::string text = readBytes(table);
        // The absent text must not be on the pages, while the shown text proves the report was
        // still written.
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace qo
