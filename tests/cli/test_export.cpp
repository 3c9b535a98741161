// qotally-cli export, export-outcomes and export-report on markbook files the test writes:
// the whole text of what lands in OUT, the exit status, and OUT left alone on a failure.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/science_markbook.h"
#include "files/markbook_format.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "model/stored_text.h"
#include "test_support.h"

namespace qo {
namespace {

namespace fs = std::filesystem;

// Joins the cells with the separator and ends the row with CR LF, the row end the exporter writes.
// Cells go in exactly as given, so a caller quotes a CSV cell itself. An empty list gives a bare
// "\r\n".
std::string line(const std::vector<std::string>& cells, char separator = ',') {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += separator;
        text += cells[i];
    }
    return text + "\r\n";
}

using test::CliRun;
using test::readBytes;
using test::writeBytes;

class CliExport : public ::testing::Test {
protected:
    // book is set in the body because it is built from dir, which holds the folder's path only
    // once the members are initialized.
    CliExport() { book = dir + "/Science.mk"; }

    CliRun run(const std::string& arguments) { return test::runCli(temp, arguments); }

    // Two classes, three students, two tasks, one outcome; tags are set but never stored.
    void writeMarkbook(bool tabExport = false) {
        test::writeScienceMarkbook(
            dir, book,
            {{0, "Brown", "Zo\xEB", "e72", "15"},
             {0, "O\"Brien, Jr", "Al", "", "Abs"},
             {1, "Chan", "Ren\xE9", "40", ""}},
            [tabExport](JQotBuffer& store, test::ScienceParts& parts) {
                // The tab flag is ORed onto the stored advanced flags, so any other advanced flag
                // already set stays on.
                if (tabExport)
                    store.setPreferenceInt(
                        kPrefAdvanced, kPrefFlags,
                        store.preferenceInt(kPrefAdvanced, kPrefFlags) | kAdvancedExportWithTab);
                parts.classes[1]->set(kClassTeacherGiven, "Bob");
                parts.classes[1]->set(kClassTeacherFamily, "Ng");
                for (JItem* s : store.students()) s->setBits(kStudentFlags, kStudentTagged);
                store.students().at(0)->set(kStudentNote, toStoredText("Caf\xE9\nline two"));
                store.students().at(2)->set(kStudentComment, toStoredText("Good, steady"));
                store.students().at(2)->set(kStudentID, "S3");
                JMkTaskItem* essay = parts.tasks[1];
                essay->setBits(kTaskFlags, kTaskTagged);
                JItem* o = store.newOutcome();
                o->set(kOutcomeName, "Writing");
                o->set(kOutcomeNote, toStoredText("Essays, letters"));
                o->setInt(outcomeLinkField(essay->key()), kOutcomeLinkCounts);
                o->setBits(kOutcomeFlags, kOutcomeTagged);
            });
    }

    // The universal rows of the markbook above: every student, every task, no outcome columns.
    std::string universalText(char separator) const {
        // Only the comma separator gets CSV quoting; any other separator gets the tab-file forms
        // of the note and of the cells that hold commas or quotes.
        const bool csv = separator == ',';
        // A note as the teacher wrote it: quoted in CSV, on one line in a tab file.
        const std::string note = csv ? "\"Caf\xE9\nline two\"" : "Caf\xE9 line two";
        // The second row carries the course, the year, the markbook's path and the task maxima 50
        // and 20 under the task columns. The student rows follow with the class, the teacher as
        // given name then family name, and the results as stored, so "e72" and "Abs" pass through
        // unchanged.
        return line({"Class", "Teacher", "Family", "Given", "Gender", "Test 1", "Essay", "Note",
                     "Comment", "Teacher Family", "Teacher Given", "Year", "Course", "Preferred",
                     "Flag", "SID"},
                    separator) +
               line({"QOLVN-1", "Science", "Year 10", book, "", "50", "20", "", "", "", "", "", "",
                     "", "", ""},
                    separator) +
               line({"10A", "Ann Lee", "Brown", "Zo\xEB", "Female", "e72", "15", note, "", "Lee",
                     "Ann", "Year 10", "Science", "", "", ""},
                    separator) +
               line({"10A", "Ann Lee", csv ? "\"O\"\"Brien, Jr\"" : "O\"Brien, Jr", "Al", "Female",
                     "", "Abs", "", "", "Lee", "Ann", "Year 10", "Science", "", "", ""},
                    separator) +
               line({"10B", "Bob Ng", "Chan", "Ren\xE9", "Female", "40", "", "",
                     csv ? "\"Good, steady\"" : "Good, steady", "Ng", "Bob", "Year 10", "Science",
                     "", "", "S3"},
                    separator);
    }

    test::TempDir temp;
    // dir must stay declared after temp: members are initialized in declaration order, so dir
    // reads the path of a folder that already exists.
    std::string dir = temp.path();
    std::string book;
};

TEST_F(CliExport, UniversalCsvOfTheWholeMarkbook) {
    writeMarkbook();
    const std::string out = dir + "/Out.CSV";  // kept as named: no extension, no lower case
    // The file holds old contents first, so an equal result shows that the export replaced the
    // file rather than appending to it.
    writeBytes(out, "old contents");
    const CliRun r = run("export '" + book + "' '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readBytes(out), universalText(','));
    // A successful export leaves no temporary file beside the markbook.
    EXPECT_FALSE(fs::exists(dir + "/~Science.tmp"));

    // --tab switches this one run to tab-separated rows, with the note's line break turned into a
    // space and no quotes around any cell.
    const CliRun tab = run("export '" + book + "' '" + dir + "/out.txt' --tab");
    ASSERT_EQ(tab.status, 0) << tab.err;
    EXPECT_EQ(readBytes(dir + "/out.txt"), universalText('\t'));
}

TEST_F(CliExport, TheMarkbookCanAskForTabs) {
    // With the markbook's own tab preference set, a plain export gives tab rows without --tab,
    // even to a file with no extension.
    writeMarkbook(true);
    ASSERT_EQ(run("export '" + book + "' '" + dir + "/out'").status, 0);
    EXPECT_EQ(readBytes(dir + "/out"), universalText('\t'));
}

TEST_F(CliExport, OutcomeAndReportFiles) {
    writeMarkbook();
    // One row per tagged outcome: year, course and name, then "1" and the note, quoted because it
    // holds a comma.
    ASSERT_EQ(run("export-outcomes '" + book + "' '" + dir + "/outcomes'").status, 0);
    EXPECT_EQ(readBytes(dir + "/outcomes"),
              line({"Year 10", "Science", "Writing", "1", "\"Essays, letters\""}));

    // The schema's tab-separated header names the report's columns, and the report adds a class
    // mean and a group mean for the task column. Worked: 10A has e72, read as 72, and a blank, so
    // its mean is 72; 10B has 40; and 56 is the mean of 72 and 40.
    writeBytes(dir + "/schema.txt", "family\tgiven\tclass\tTest 1\n");
    const CliRun r =
        run("export-report '" + book + "' '" + dir + "/report' --schema '" + dir + "/schema.txt'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(dir + "/report"),
              line({"family", "given", "class", "Test 1", "class mean Test 1", "group mean Test 1"},
                   '\t') +
                  line({"Brown", "Zo\xEB", "10A", "e72", "72.000000", "56.000000"}, '\t') +
                  line({"O\"Brien, Jr", "Al", "10A", "", "72.000000", "56.000000"}, '\t') +
                  line({"Chan", "Ren\xE9", "10B", "40", "40.000000", "56.000000"}, '\t'));
}

TEST_F(CliExport, FailuresWriteNothing) {
    writeMarkbook();
    const std::string out = dir + "/kept.csv";
    writeBytes(out, "kept");

    // Each runtime failure ends with status 1, an error line that starts with a space, and
    // kept.csv left as it was.
    const CliRun missing = run("export '" + dir + "/none.mk' '" + out + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, " Cannot find " + dir + "/none.mk.\n");
    EXPECT_EQ(readBytes(out), "kept");

    const CliRun noSchema =
        run("export-report '" + book + "' '" + out + "' --schema '" + dir + "/none.txt'");
    EXPECT_EQ(noSchema.status, 1);
    EXPECT_EQ(noSchema.err,
              " A file " + dir + "/none.txt must exist to use Export Report file command.\n");
    EXPECT_EQ(readBytes(out), "kept");

    // A target inside a folder that does not exist fails at the write, and the message names the
    // full target path.
    const CliRun badFolder = run("export '" + book + "' '" + dir + "/no/such.csv'");
    EXPECT_EQ(badFolder.status, 1);
    EXPECT_EQ(badFolder.err, " Cannot export data to " + dir +
                                 "/no/such.csv. Please check the drive or folder set for "
                                 "exporting. (Code: 2)\n");

    // Usage errors return 2: a missing or extra argument, --tab given to export-outcomes, and
    // export-report without --schema. None of them creates the file a.
    EXPECT_EQ(run("export '" + book + "'").status, 2);
    EXPECT_EQ(run("export '" + book + "' a b").status, 2);
    EXPECT_EQ(run("export-outcomes '" + book + "' a --tab").status, 2);
    EXPECT_EQ(run("export-report '" + book + "' a").status, 2);
    EXPECT_EQ(readBytes(out), "kept");
    EXPECT_FALSE(fs::exists(dir + "/a"));
}

}  // namespace
}  // namespace qo
