// qotally-cli import and update on files the test writes: a markbook exported and imported again
// comes back with its students, results, maxima, accented names and notes; an update saves only
// when it succeeded.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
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

using test::CliRun;
using test::readBytes;

class CliImport : public ::testing::Test {
protected:
    CliImport() { book = dir + "/Science.mk"; }

    CliRun run(const std::string& arguments) { return test::runCli(temp, arguments); }

    // Five students: two with accented names in 10A, one with a decimal Test 1 result in 10B, and
    // two namesakes in 10A whose results differ, so any mix-up between the namesakes shows in the
    // results.
    void writeMarkbook() {
        test::writeScienceMarkbook(dir, book,
                                   {{0, "Br\xE5then", "Zo\xE9", "e72", "15"},
                                    {0, "H\xE6gg", "Ren\xE8", "", "Abs"},
                                    {1, "Chan", "Al", "40.5", ""},
                                    {0, "Smith", "John", "11", "1"},
                                    {0, "Smith", "John", "12", "2"}},
                                   [](JQotBuffer& store, test::ScienceParts&) {
                                       // The first student's note has two lines, so the test
                                       // checks that the line break survives an export and an
                                       // import.
                                       JItem* first = store.students().at(0);
                                       first->set(kStudentNote,
                                                  toStoredText("Caf\xE9 first\nsecond line"));
                                       // The second student is marked male, so the round trip must
                                       // carry the gender as well.
                                       store.students().at(1)->setBits(kStudentFlags, kStudentMale);
                                       // Namesakes told apart by their IDs.
                                       store.students().at(2)->set(kStudentID, "S3");
                                       store.students().at(3)->set(kStudentID, "S4");
                                       store.students().at(4)->set(kStudentID, "S5");
                                   });
    }

    // Every student with class, ID and results, one line each.
    static std::string studentLines(const JQotBuffer& store) {
        // Builds "family|given|ID|class" and then one "|result" for each task item, in store
        // order. Comparing two such texts checks the order, classes, IDs and every result at once.
        // The class lookup is used without a check, so every student's class key must name a class
        // in the store.
        std::string text;
        for (const JItem* s : store.students()) {
            text += s->getValue(kStudentFamily) + "|" + s->getValue(kStudentGiven) + "|" +
                    s->getValue(kStudentID) + "|" +
                    store.classes().findKey(s->getInt(kStudentClassKey))->name();
            for (const JMkTaskItem* t : store.taskItems())
                text += "|" + std::string(resultText(*s, *t));
            text += "\n";
        }
        return text;
    }

    // Reads a markbook file into the store.
    static void load(JQotBuffer& store, const std::string& path) {
        JQotFileReader reader(path);
        // read() fills the store from the open reader; the reader is closed once the read is done.
        ASSERT_TRUE(read(store, reader));
        reader.close();
    }

    test::TempDir temp;
    std::string dir = temp.path();
    std::string book;
};

TEST_F(CliImport, ExportedMarkbookComesBackWhole) {
    writeMarkbook();
    const std::string table = dir + "/science.csv";
    ASSERT_EQ(run("export '" + book + "' '" + table + "'").status, 0);
    fs::create_directory(dir + "/new");
    // --folder puts the new markbook in dir/new, and the program prints the path of the markbook
    // it made on standard output.
    const CliRun r = run("import '" + table + "' --folder '" + dir + "/new'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The file name is the year and the course from the exported table, "Year 10" and "Science",
    // followed by ".mk".
    const std::string made = dir + "/new/Year 10 Science.mk";
    EXPECT_EQ(r.out, made + "\n");

    JNotifyView hub;
    JQotBuffer original(hub, nullptr, dir);
    load(original, book);
    JQotBuffer copy(hub, nullptr, dir);
    load(copy, made);
    // The course and the year go into the two course preference strings: A holds "Science" and B
    // holds "Year 10".
    EXPECT_EQ(copy.preferenceText(kPrefCourse, kPrefStrA), "Science");
    EXPECT_EQ(copy.preferenceText(kPrefCourse, kPrefStrB), "Year 10");
    ASSERT_EQ(copy.tasks().count(), original.tasks().count());
    // The tasks must match one for one in order, name and maximum.
    for (int t = 0; t < copy.tasks().count(); ++t) {
        EXPECT_EQ(copy.tasks().at(t)->name(), original.tasks().at(t)->name());
        EXPECT_EQ(copy.tasks().at(t)->getValue(kTaskMaximum),
                  original.tasks().at(t)->getValue(kTaskMaximum));
    }
    ASSERT_EQ(copy.students().count(), original.students().count());
    // Students are compared by position, so the import must keep the markbook's order as well as
    // every field.
    for (int i = 0; i < copy.students().count(); ++i) {
        const JItem* o = original.students().at(i);
        const JItem* c = copy.students().at(i);
        for (int f : {kStudentFamily, kStudentGiven, kStudentID, kStudentNote, kStudentComment,
                      kStudentPreferred})
            EXPECT_EQ(c->getValue(f), o->getValue(f)) << "student " << i << " field " << f;
        EXPECT_EQ(c->hasBits(kStudentFlags, kStudentMale), o->hasBits(kStudentFlags, kStudentMale));
        EXPECT_EQ(copy.classes().findKey(c->getInt(kStudentClassKey))->name(),
                  original.classes().findKey(o->getInt(kStudentClassKey))->name());
        for (int t = 0; t < copy.tasks().count(); ++t)
            EXPECT_EQ(resultText(*c, *copy.tasks().at(t)), resultText(*o, *original.tasks().at(t)));
    }
    // getValue compares the stored forms; this check decodes the note and expects the two lines
    // that were written.
    EXPECT_EQ(fromStoredText(copy.students().at(0)->getValue(kStudentNote)),
              "Caf\xE9 first\nsecond line");
    // The first class's teacher family name comes back from the table's "Teacher Family" column.
    EXPECT_EQ(copy.classes().at(0)->getValue(kClassTeacherFamily), "Lee");

    // A second import keeps the first markbook and writes the alternative name; a third one
    // keeps both, unless asked to overwrite.
    EXPECT_EQ(run("import '" + table + "' --folder '" + dir + "/new'").out,
              dir + "/new/Year 10 Science 2.mk\n");
    // The third run finds both names taken and keeps both, failing with status 1.
    const CliRun kept = run("import '" + table + "' --folder '" + dir + "/new'");
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err,
              " A markbook named " + dir + "/new/Year 10 Science 2.mk exists and was kept.\n");
    // --overwrite lets the same run replace an existing markbook.
    EXPECT_EQ(run("import '" + table + "' --folder '" + dir + "/new' --overwrite").status, 0);
}

TEST_F(CliImport, NothingToImportFailsWithTheReason) {
    // (With a single name the header row's "Course" would outnumber the rows, and the list
    // would count as a course of its own.)
    std::ofstream(dir + "/names.txt") << "Smith\tJohn\r\nJones\tAmy\r\nLee\tSam\r\n";
    // A tab list of names alone has no class column, so the students have no class to go into.
    const CliRun names = run("import '" + dir + "/names.txt'");
    EXPECT_EQ(names.status, 1);
    EXPECT_EQ(names.err,
              " The import data does not include information about classes, so a "
              "class must be first selected.\n");
    // A quote left open would read the rest of the file into one cell: refused, no markbook.
    std::ofstream(dir + "/open.csv") << "Class,Family,Given,Year,Course\r\n"
                                        "10A,\"Smith,John,Year 10,Science\r\n"
                                        "10A,Lee,Sam,Year 10,Science\r\n";
    // The quote opened in row 2 runs on to the end of the file, so the file is refused before any
    // markbook is made.
    const CliRun open = run("import '" + dir + "/open.csv'");
    EXPECT_EQ(open.status, 1);
    EXPECT_EQ(open.err, " The file " + dir +
                            "/open.csv has a double quote at line 2 that is not closed where its "
                            "cell ends, so the lines after it would be read into one cell. "
                            "Nothing was changed: close or remove that quote, and try again.\n");
    // Neither refused import left a markbook in the folder.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".mk") << entry.path();
    // Importing astudy.csv needs aclass.csv beside it, and the message names that missing file
    // rather than the one asked for.
    const CliRun missing = run("import '" + dir + "/astudy.csv'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, " Cannot find required file: " + dir + "/aclass.csv\n");
    // Usage errors return 2: import with no file or with two files, and update with no table.
    EXPECT_EQ(run("import").status, 2);
    EXPECT_EQ(run("import a b").status, 2);
    EXPECT_EQ(run("update '" + book + "'").status, 2);
}

TEST_F(CliImport, UpdateSavesOnlyWhenItSucceeded) {
    writeMarkbook();
    // The book's bytes are kept before the update, to show that a refused update leaves the
    // markbook byte for byte as it was.
    const std::string before = readBytes(book);
    std::ofstream(dir + "/other.csv") << "Class,Family,Given,Year,Course,Essay\r\n"
                                         "9A,Chan,Al,Year 9,Science,1\r\n";
    // other.csv lists only a Year 9 student, so no row belongs to this markbook's course and the
    // update is refused with status 1.
    const CliRun wrong = run("update '" + book + "' '" + dir + "/other.csv'");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, " The import data has no students of the course Year 10, Science.\n");
    EXPECT_EQ(readBytes(book), before);
    // A markbook that does not exist also fails with status 1.
    EXPECT_EQ(run("update '" + dir + "/none.mk' '" + dir + "/other.csv'").status, 1);

    std::ofstream(dir + "/update.csv") << "Class,Family,Given,Year,Course,Essay\r\n"
                                          "10B,Chan,Al,Year 10,Science,19\r\n"
                                          "10A,H\xE6gg,Ren\xE8,Year 10,Science,18\r\n";
    // update.csv lists two of the five students. The other three are moved to the deleted
    // students, and the message names each one with its class, so the namesakes appear twice.
    const CliRun ok = run("update '" + book + "' '" + dir + "/update.csv'");
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err,
              " 3 students the file does not list were moved to the deleted students: "
              "Br\xC3\xA5then, Zo\xC3\xA9 (10A); Smith, John (10A); Smith, John (10A).\n");
    JNotifyView hub;
    JQotBuffer store(hub, nullptr, dir);
    load(store, book);
    ASSERT_EQ(store.students().count(), 2);  // the students not listed were deleted
    EXPECT_EQ(store.deletedStudents().count(), 3);
    const JItem* chan = store.findStudentByName("Chan", "Al");
    ASSERT_NE(chan, nullptr);
    // Essay results come from the file. Test 1, a column the file lacks, keeps Chan's 40.5.
    EXPECT_EQ(resultText(*chan, *store.tasks().at(1)), "19");
    EXPECT_EQ(resultText(*chan, *store.tasks().at(0)), "40.5");
    // Saving the updated markbook leaves no temporary file beside it.
    EXPECT_FALSE(fs::exists(dir + "/~Science.tmp"));
}

}  // namespace
}  // namespace qo

namespace qo {
namespace {

TEST_F(CliImport, UpdateFromItsOwnExportOrASpreadsheetKeepsEveryStudent) {
    writeMarkbook();
    JNotifyView hub;
    JQotBuffer original(hub, nullptr, dir);
    load(original, book);
    const std::string table = dir + "/science.csv";
    ASSERT_EQ(run("export '" + book + "' '" + table + "'").status, 0);
    // Updating from the markbook's own export must match every student to itself, so nothing moves
    // and nothing is deleted.
    const CliRun same = run("update '" + book + "' '" + table + "'");
    ASSERT_EQ(same.status, 0) << same.err;
    {
        // The block lets the name updated be declared again further down for the second check.
        JQotBuffer updated(hub, nullptr, dir);
        load(updated, book);
        EXPECT_EQ(studentLines(updated), studentLines(original));
        EXPECT_EQ(updated.deletedStudents().count(), 0);
    }

    // A spreadsheet on Linux saves UTF-8, with a byte-order mark or without; the accented
    // names find their students, and a letter the markbook cannot hold becomes "?".
    const std::string rows =
        "Class,Family,Given,SID,Year,Course,Essay\r\n"
        "10A,Br\xC3\xA5then,Zo\xC3\xA9,,Year 10,Science,16\r\n"
        "10A,H\xC3\xA6gg,Ren\xC3\xA8,,Year 10,Science,17\r\n"
        "10B,Chan,Al,S3,Year 10,Science,18\r\n"
        "10A,Smith,John,S5,Year 10,Science,19\r\n"
        "10A,Smith,John,S4,Year 10,Science,20\r\n";
    // The file is written in binary, so the CR LF row ends reach it unchanged, and the byte-order
    // mark goes in front of the same rows.
    std::ofstream(dir + "/bom.csv", std::ios::binary) << "\xEF\xBB\xBF" << rows;
    const CliRun bom = run("update '" + book + "' '" + dir + "/bom.csv'");
    ASSERT_EQ(bom.status, 0) << bom.err;
    // plain.csv has no byte-order mark and one more row: a new student whose given name holds a
    // letter the markbook's character set lacks.
    std::ofstream(dir + "/plain.csv", std::ios::binary)
        << rows << "10B,Nowak,\xC5\x81ukasz,,Year 10,Science,21\r\n";
    const CliRun plain = run("update '" + book + "' '" + dir + "/plain.csv'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The replaced letter is reported on standard error while the update still succeeds.
    EXPECT_EQ(plain.err,
              " One character of the import data has no place in the markbook's character set "
              "and was read as \"?\".\n");
    JQotBuffer updated(hub, nullptr, dir);
    load(updated, book);
    EXPECT_EQ(updated.deletedStudents().count(), 0);
    // Both updates listed every existing student, so none was deleted, and plain.csv adds one,
    // which makes six.
    ASSERT_EQ(updated.students().count(), 6);
    std::vector<std::string> essays;
    for (const JItem* s : updated.students())
        essays.push_back(s->getValue(kStudentGiven) + "=" +
                         std::string(resultText(*s, *updated.tasks().at(1))));
    // Results are in markbook order. The two accented students without a SID are found by name.
    // The namesakes are matched by SID even though the rows give S5 first, so S4, the earlier
    // student, gets 20. The new student comes last with "?" in place of the letter.
    EXPECT_EQ(essays, (std::vector<std::string>{"Zo\xE9=16", "Ren\xE8=17", "Al=18", "John=20",
                                                "John=19", "?ukasz=21"}));
}

}  // namespace
}  // namespace qo

namespace qo {
namespace {

// The classes and students of a markbook written for a test: each student's class by name, ID,
// the result of the task "Test 1", note and comment.
struct ClassSpec {
    const char* name;
    const char* teacherFamily;
    const char* teacherGiven;
};
struct StudentSpec {
    const char* klass;
    const char* family;
    const char* given;
    const char* id;
    // Stored as given into Test 1's result slot, so text such as "e72" or "N" stays as written.
    const char* result;
    const char* note;
    const char* comment;
};

// Writes a markbook with the course Science and the year Year 10, the given classes, the tasks
// Test 1 (maximum 50) and Essay (maximum 20), and the students, then saves it to path, replacing
// any file already there.
void writeBook(const std::string& path, const std::string& folder,
               const std::vector<ClassSpec>& classes, const std::vector<StudentSpec>& students) {
    JNotifyView hub;
    JQotBuffer store(hub, nullptr, folder, [] { return 4242; });
    store.setPreferenceText(kPrefCourse, kPrefStrA, "Science");
    store.setPreferenceText(kPrefCourse, kPrefStrB, "Year 10");
    for (const ClassSpec& c : classes) {
        JItem* k = store.newClass();
        k->set(kClassName, c.name);
        k->set(kClassTeacherFamily, c.teacherFamily);
        k->set(kClassTeacherGiven, c.teacherGiven);
    }
    JMkTaskItem* test = store.newTask();
    test->set(kTaskName, "Test 1");
    setTaskMaximumText(*test, "50");
    JMkTaskItem* essay = store.newTask();
    essay->set(kTaskName, "Essay");
    setTaskMaximumText(*essay, "20");
    for (const StudentSpec& s : students) {
        // The class whose name matches becomes current, so newStudent puts the student there. A
        // name with no match leaves the previous current class in place.
        for (JItem* k : store.classes())
            if (k->name() == s.klass) store.setCurrentClass(k);
        JItem* item = store.newStudent();
        item->set(kStudentFamily, s.family);
        item->set(kStudentGiven, s.given);
        item->set(kStudentID, s.id);
        item->set(resultSlot(test->key()), s.result);
        // Note and comment go through setMultiLineText, which takes text with line breaks rather
        // than a form already passed through toStoredText.
        item->setMultiLineText(kStudentNote, s.note);
        item->setMultiLineText(kStudentComment, s.comment);
    }
    // The undo records of the setup are cleared before the store is written.
    store.undoList().clearRecords();
    JQotFileWriter writer(path);
    write(store, writer);
    writer.close();
}

TEST_F(CliImport, AnUnchangedRoundTripChangesNothing) {
    const std::vector<ClassSpec> classes = {
        {"10A", "Lee", "Ann"}, {"10B", "", "Jane"}, {"10C", "Okafor", ""}};
    // The cases cover one ID shared by two classes, empty IDs and IDs of 0, namesakes with and
    // without IDs, an ID with leading zeros, accented names, results stored as text such as "e72",
    // "!7" and "N", and notes and comments with line breaks, quotes, commas and tabs.
    const struct {
        const char* what;
        std::vector<StudentSpec> students;
    } cases[] = {
        {"one student in two classes under one ID",
         {{"10A", "Ng", "Bo", "77", "1", "in 10A", ""}, {"10B", "Ng", "Bo", "77", "2", "", "10B"}}},
        {"empty IDs and IDs of 0",
         {{"10A", "Lee", "Sam", "", "3", "", ""},
          {"10A", "Kim", "Jo", "", "4", "", ""},
          {"10B", "Tan", "Li", "0", "5", "", ""},
          {"10B", "Roe", "Ed", "0", "6", "", ""}}},
        {"namesakes",
         {{"10A", "Smith", "John", "S4", "11", "", ""},
          {"10A", "Smith", "John", "S5", "12", "", ""},
          {"10B", "Smith", "John", "", "13", "", ""},
          {"10C", "Smith", "Jane", "", "14", "", ""},
          {"10C", "Smith", "Jane", "", "15", "", ""},
          {"10C", "Chan", "Al", "00123", "16", "", ""}}},
        {"accented names",
         {{"10A", "Br\xE5then", "Zo\xE9", "", "e72", "", ""},
          {"10B", "H\xE6gg", "Ren\xE8", "", "!7", "", ""},
          {"10C", "\xC9mile", "\xC5sa", "", "N", "", ""}}},
        {"notes and comments of several lines",
         {{"10A", "Lee", "Sam", "", "3", "Caf\xE9 first\nsecond line",
           "Line one\r\nLine two, with a comma and \"quotes\""},
          {"10B", "Kim", "Jo", "", "4", "\"Missed the bus\"\n\n", "\ttabbed"}}},
    };
    const std::string table = dir + "/science.csv";
    const std::string again = dir + "/again.csv";
    // Each case writes the book, exports it, updates the book from that export and exports it
    // again. The second export must equal the first byte for byte, and no student may end up
    // deleted.
    for (const auto& c : cases) {
        writeBook(book, dir, classes, c.students);
        ASSERT_EQ(run("export '" + book + "' '" + table + "'").status, 0) << c.what;
        const CliRun update = run("update '" + book + "' '" + table + "'");
        EXPECT_EQ(update.status, 0) << c.what << update.err;
        ASSERT_EQ(run("export '" + book + "' '" + again + "'").status, 0) << c.what;
        // Any change the update made shows as a difference between the two exports, and update.err
        // is printed to help explain it.
        EXPECT_EQ(readBytes(again), readBytes(table)) << c.what << "\n" << update.err;
        JNotifyView hub;
        JQotBuffer updated(hub, nullptr, dir);
        load(updated, book);
        EXPECT_EQ(updated.deletedStudents().count(), 0) << c.what;
        // The tables are removed so that a failed export in the next case cannot be compared
        // against this case's files.
        fs::remove(table);
        fs::remove(again);
    }
}

TEST_F(CliImport, FilesThatCannotBeReadCorrectlyAreRefused) {
    // A file kept in the source tree, used as it is and never written by the loop.
    const std::string lost = std::string(QO_SOURCE_DIR) +
                             "/tests/exchange/fixtures/"
                             "wrong-character-set.csv";
    const std::string header = "Class,Family,Given,Year,Course,Note\r\n";
    const std::string quoteMessage =
        " has a double quote at line 2 that is not closed where its cell ends, so the lines after "
        "it would be read into one cell. Nothing was changed: close or remove that quote, and try "
        "again.";
    // In "later.csv" the quote opened in row 2 closes only at a quote in row 4, so the rows
    // between would become one cell; it is refused like a quote that is never closed.
    const struct {
        const char* what;
        std::string name;   // in the test's folder, unless a path
        std::string bytes;  // what the file holds; "fifo" makes a FIFO, "none" no file
        std::string message;
    } cases[] = {
        {"a quote open at the end", "open.csv",
         header + "10A,Chan,Al,Year 10,Science,\"Missed the bus\r\n"
                  "10A,Smith,John,Year 10,Science,\r\n",
         quoteMessage},
        {"a quote closed by a later cell's", "later.csv",
         header + "10A,Chan,Al,Year 10,Science,\"Missed the bus\r\n"
                  "10A,Smith,John,Year 10,Science,\r\n"
                  "10B,Lee,Sam,Year 10,Science,\"late, again\"\r\n",
         quoteMessage},
        {"letters lost to the wrong character set", lost, "",
         " has lost some of its letters: a program read it with the wrong character set and "
         "saved it again, which replaced every letter it could not read by a mark. Nothing was "
         "changed. Open the original file in the spreadsheet as Western Europe (Windows-1252) "
         "text, save it as CSV, and use that file."},
        {"a FIFO", "pipe.csv", "fifo", " is not a regular file and cannot be imported."},
        {"no file", "nonexist.csv", "none", " cannot be found."},
        {"an empty file", "empty.csv", "",
         " holds no students: it is empty, or no row has a family and a given name. Nothing was "
         "changed."},
        {"a workbook", "book.csv", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10),
         " is not a text table. Nothing was changed: save it from the spreadsheet as CSV or as "
         "Unicode text, and use that file."},
    };
    writeMarkbook();
    const std::string before = readBytes(book);
    for (const auto& c : cases) {
        // A name that starts with "/" is used as a full path; any other name is put in the test
        // folder.
        const std::string path = c.name[0] == '/' ? c.name : dir + "/" + c.name;
        // "fifo" makes a named pipe and "none" writes nothing. The fixture path is left alone, and
        // every other case writes its bytes exactly.
        if (c.bytes == "fifo")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (c.bytes != "none" && c.name[0] != '/')
            std::ofstream(path, std::ios::binary) << c.bytes;
        // Every case must fail with status 1, name the file after " The file ", and leave the
        // markbook unchanged.
        const CliRun r = run("update '" + book + "' '" + path + "'");
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, " The file " + path + c.message + "\n") << c.what;
        EXPECT_EQ(readBytes(book), before) << c.what;
    }
}

TEST_F(CliImport, FilesSpreadsheetsWriteUpdateAMarkbook) {
    const std::string fixtures = std::string(QO_SOURCE_DIR) + "/tests/exchange/fixtures/";
    for (const char* name : {"utf8-comma.csv", "utf8-bom.csv", "windows-1252.csv",
                             "semicolon-decimal-comma.csv", "unicode-text.txt"}) {
        // The book is written again for each file, so every file updates the same markbook.
        writeBook(book, dir, {{"10A", "Lee", "Ann"}, {"10B", "Chan", "Jane"}},
                  {{"10A", "Br\xE5then", "Zo\xE9", "00123", "1", "", ""},
                   {"10A", "H\xE6gg", "Ren\xE9", "S2", "2", "", ""},
                   {"10B", "Chan", "Al", "S3", "3", "", ""}});
        const CliRun r = run("update '" + book + "' '" + fixtures + name + "'");
        // Every file, whatever its separator, decimal mark or character set, must update the
        // markbook without any message.
        ASSERT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.err, "") << name;
        JNotifyView hub;
        JQotBuffer updated(hub, nullptr, dir);
        load(updated, book);
        // The results come from the file, the third student's essay stays empty, and the ID
        // "00123" keeps its leading zeros.
        EXPECT_EQ(studentLines(updated),
                  "Br\xE5then|Zo\xE9|00123|10A|12.5|15\n"
                  "H\xE6gg|Ren\xE9|S2|10A|40|17\n"
                  "Chan|Al|S3|10B|33.25|\n")
            << name;
        EXPECT_EQ(updated.students().at(0)->multiLineText(kStudentNote),
                  "Caf\xE9 first\nsecond line")
            << name;
        EXPECT_EQ(updated.students().at(1)->multiLineText(kStudentComment), "Tr\xE8s bien, Ren\xE9")
            << name;
        // writeBook stored "Chan" as 10B's teacher family name; after the update it is empty,
        // while the given name stays "Jane".
        EXPECT_EQ(updated.classes().at(1)->getValue(kClassTeacherFamily), "") << name;
        EXPECT_EQ(updated.classes().at(1)->getValue(kClassTeacherGiven), "Jane") << name;
        EXPECT_EQ(updated.deletedStudents().count(), 0) << name;
    }
}

}  // namespace
}  // namespace qo
