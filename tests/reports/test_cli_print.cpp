// qotally-cli print on a markbook written by the test: the table, element and PDF outputs, the
// options, and the markbook left exactly as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/markbook_fixture.h"

namespace qo {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeSample;

// The exit code is -1 when the process did not end with a normal exit.
struct CliRun {
    int status = -1;
    std::string err;
};

class CliPrint : public ::testing::Test {
protected:
    // Each test starts from a fresh sample markbook and keeps its bytes, so that every print can
    // be checked to leave the file byte for byte unchanged.
    CliPrint() { before = writeSample(book()); }
    std::string book() const { return dir.file("course.mk"); }
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the command line tool reads
    // none of the running user's settings. Standard output is discarded and standard error is
    // captured. The arguments are pasted in as they are, so callers put single quotes around paths
    // and names themselves.
    CliRun run(const std::string& arguments) {
        const std::string err = dir.file("stderr.txt");
        const std::string command = "HOME='" + dir.path() + "' XDG_CONFIG_HOME='" + dir.path() +
                                    "/config' " + QO_CLI + " print '" + book() + "' " + arguments +
                                    " >/dev/null 2>'" + err + "'";
        // std::system returns a wait status, and WIFEXITED and WEXITSTATUS take the exit code out
        // of it.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(err)};
    }
    TempDir dir;
    std::string before;
};

TEST_F(CliPrint, UsageErrorsAreRefusedWithStatus2) {
    // Each list either lacks --report or --table, or gives a report name or option the tool
    // rejects. All of them must end with status 2, apart from the status 1 of a name that matches
    // nothing.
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
        EXPECT_NE(r.err.find(c.name), std::string::npos);
        // No table file is written, so the failure comes before any output.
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
        // rfind with position 0 can only match at the start, so this checks that the element
        // records begin with the first page.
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
        EXPECT_EQ(readBytes(pdf).rfind("%PDF-", 0), 0u);
        // After each graph report the markbook must still hold the bytes it was written with, so
        // printing never saves it.
        EXPECT_EQ(readBytes(book()), before);
    }
}

TEST_F(CliPrint, AStudentTagChoosesTheStudentOfTheStudentReport) {
    const std::string table = dir.file("report.tsv");
    const CliRun r = run("--report student-report --table '" + table +
                         "' --option student='Smith, Kim' --option task='Test 1'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = readBytes(table);
    EXPECT_NE(text.find("Smith"), std::string::npos);
    // The row holds the chosen student's result of 31 out of a maximum of 50.
    EXPECT_NE(text.find("Test 1 \t31 / 50 \t"), std::string::npos);  // a framed table row
    // Brown's absence shows that only the chosen student is reported.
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
    // Going by the header row, the cells hold the row number, the class, the family and given
    // names, an empty cell, the Test 1 result of 30 and the rank 1.
    EXPECT_NE(text.find("1\t7A\tBrown\tKim\t\t30\t1\t \r\n"), std::string::npos);
    const std::string records = readBytes(elements);
    ASSERT_EQ(records.rfind("PAGE 1\n", 0), 0u);
    // "PAGE 1\n" is 7 characters long, so the first record runs from offset 7 to the next newline.
    // Its 12 tabs mean 13 fields.
    const std::string first = records.substr(7, records.find('\n', 7) - 7);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\t'), 12);
    EXPECT_EQ(readBytes(pdf).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(readBytes(book()), before);
}

TEST_F(CliPrint, TableReportsMakePagesWithoutSavingTheMarkbook) {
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

// Each case still exits with 0, with its explanation on standard error. The table then shows what
// was kept and lacks what was dropped.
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
        {"--report class-roll --option view=7A --option start=soon",
         "format dd/mm/yyyy with this separator /", "/14\t", "Class Roll"},
        // The sheet for hand entry stays, but the teacher is told why it has no marks.
        {"--report marks", "No task is tagged", "\t30\t", "Brown\tKim"},
        {"--report marks --option task='Test 1' --option task=Total --option columns=1",
         "room for 1 of the 2 chosen columns", "Total", "Test 1"},
        {"--report outcomes --option alternate", "There is no student to report on", "Brown",
         "There is no student to report on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const CliRun r = run(std::string(c.options) + " --table '" + table + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        const std::string text = readBytes(table);
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace qo
