// The exports: what each table holds for a markbook the test builds, and the file procedure
// around them (names, overwrite question, failures) through the dialog ports.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/export_file.h"
#include "exchange/export_tables.h"
#include "exchange/exports.h"
#include "files/hub_messages.h"
#include "foundation/notify_view.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/string_table.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "model/stored_text.h"
#include "popups/fixed_answers.h"
#include "test_support.h"

namespace qo {
namespace {

namespace fs = std::filesystem;

// Joins cells with commas and ends the line with CRLF, as the CSV export does; it adds no quoting,
// so expected cells that need quotes carry them already.
std::string csvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i > 0 ? "," : "") + cells[i];
    return line + "\r\n";
}

// Reads the whole file in binary, so CRLFs and high bytes are compared as written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes in binary so the bytes land exactly; it is used to plant files that the exports must find
// or keep.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class Exports : public ::testing::Test {
protected:
    // The store is built in the body from dir, which temp has set by then. The course preferences,
    // the export folder dir + "/" and the file name are what the universal table's second row and
    // the typed-name exports use.
    Exports() : messages(hub) {
        // The program folder is where the report export looks for its schema after the report's
        // own folder.
        fs::create_directory(dir + "/program");
        store = std::make_unique<JQotBuffer>(hub, nullptr, dir, [] { return 7; });
        store->setPreferenceText(kPrefCourse, kPrefStrA, "Science");
        store->setPreferenceText(kPrefCourse, kPrefStrB, "Year 10");
        store->setPreferenceText(kPrefFolders, kPrefStrC, dir + "/");
        store->setFileName("/home/t/QO-Tally/Science.mk");
    }

    JItem* addClass(const std::string& name, const std::string& given, const std::string& family) {
        JItem* c = store->newClass();
        c->set(kClassName, name);
        c->set(kClassTeacherGiven, given);
        c->set(kClassTeacherFamily, family);
        return c;
    }
    // newStudent is called with klass shown, and the exports later list each student under that
    // class.
    JItem* addStudent(JItem* klass, const std::string& family, const std::string& given,
                      bool male = false) {
        store->setCurrentClass(klass);
        JItem* s = store->newStudent();
        s->set(kStudentFamily, family);
        s->set(kStudentGiven, given);
        if (male) s->setBits(kStudentFlags, kStudentMale);
        return s;
    }
    JMkTaskItem* addTask(const std::string& name, const std::string& maximum) {
        JMkTaskItem* t = store->newTask();
        t->set(kTaskName, name);
        setTaskMaximumText(*t, maximum);
        return t;
    }
    // Writes the result text into the student's slot for the task's key; texts such as e72 and Abs
    // are stored as given.
    static void result(JItem* student, JItem* task, const std::string& text) {
        student->set(resultSlot(task->key()), text);
    }

    // Two classes, three students, two tasks and an outcome on the essay.
    void buildMarkbook() {
        c10a = addClass("10A", "Ann", "Lee");
        c10b = addClass("10B", "Bob", "Ng");
        brown = addStudent(c10a, "Brown", "Zo\xEB");
        smith = addStudent(c10a, "Smith, Jr", "Al", true);
        chan = addStudent(c10b, "Chan", "Li");
        test1 = addTask("Test 1", "100");
        essay = addTask("Essay", "20");
        writing = store->newOutcome();
        writing->set(kOutcomeName, "Writing");
        // Only Essay counts toward Writing here; one test later links Test 1 as well.
        writing->setInt(outcomeLinkField(essay->key()), kOutcomeLinkCounts);
        result(brown, test1, "e72");
        result(brown, essay, "15");
        result(smith, essay, "Abs");
        result(chan, test1, "80");
        // The note is kept in its stored form with a line break, and the CSV export writes it as a
        // quoted cell with the break inside.
        brown->set(kStudentNote, toStoredText("Kind\nHelpful"));
        brown->set(kStudentID, "S1");
        chan->set(kStudentComment, "Good, steady");
        smith->set(kStudentPreferred, "Al J");
        // Shows all students and refreshes, so the exports see all three.
        store->setCurrentClass(nullptr);
        store->refreshView();
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Turns the prompt-for-folder flag on or off. On, the exports take a path from the save
    // dialog; off, they take a name from the Input box and use the export folder.
    bool promptForFolder(bool on) {
        store->setPreferenceInt(kPrefFolders, kPrefFlags, on ? kFoldersPromptForFolder : 0);
        return on;
    }

    JNotifyView hub;
    HubMessages messages;
    test::TempDir temp;
    std::string dir = temp.path();
    std::unique_ptr<JQotBuffer> store;
    JItem *c10a = nullptr, *c10b = nullptr;
    JItem *brown = nullptr, *smith = nullptr, *chan = nullptr;
    JMkTaskItem *test1 = nullptr, *essay = nullptr;
    JItem* writing = nullptr;
};

TEST_F(Exports, UniversalCsvOfTheWholeMarkbook) {
    buildMarkbook();
    // Tagging Writing adds its percentage and level columns before the tasks. Brown's 75 is 15 of
    // 20 on Essay, the only linked task, and Smith's Abs leaves his empty.
    writing->setBits(kOutcomeFlags, kOutcomeTagged);
    // The second row holds markbook data: course, year, file name and each task's maximum.
    const std::string text = exportText(buildUniversalTable(*store), ExportFormat::Csv);
    const std::string expected =
        csvLine({"Class", "Teacher", "Family", "Given", "Gender", "Writing", "Writing Level",
                 "Test 1", "Essay", "Note", "Comment", "Teacher Family", "Teacher Given", "Year",
                 "Course", "Preferred", "Flag", "SID"}) +
        csvLine({"QOLVN-1", "Science", "Year 10", "/home/t/QO-Tally/Science.mk", "", "100", "",
                 "100", "20", "", "", "", "", "", "", "", "", ""}) +
        // Accented names as they are, the estimate as stored, the note in its stored form.
        csvLine({"10A", "Ann Lee", "Brown", "Zo\xEB", "Female", "75", "High", "e72", "15",
                 "\"Kind\nHelpful\"", "", "Lee", "Ann", "Year 10", "Science", "", "", "S1"}) +
        // No outcome data: empty percentage and level.
        csvLine({"10A", "Ann Lee", "\"Smith, Jr\"", "Al", "Male", "", "", "", "Abs", "", "", "Lee",
                 "Ann", "Year 10", "Science", "Al J", "", ""}) +
        csvLine({"10B", "Bob Ng", "Chan", "Li", "Female", "", "", "80", "", "", "\"Good, steady\"",
                 "Ng", "Bob", "Year 10", "Science", "", "", ""});
    EXPECT_EQ(text, expected);

    // Read back, every text is the one exported.
    JStringTable back;
    // Reading the text back unquotes the cells: row 3 column 2 is Smith's family name with its
    // comma, and the note keeps its line break.
    JStringTableCSVStreamReader reader(text);
    back.read(reader);
    EXPECT_EQ(back.get(3, 2), "Smith, Jr");
    EXPECT_EQ(back.get(2, 9), "Kind\nHelpful");
    EXPECT_EQ(back.get(4, 10), "Good, steady");
}

TEST_F(Exports, SelectionsOfStudentsTasksAndOutcomes) {
    buildMarkbook();
    // Nothing tagged: every student, every task, no outcome columns.
    JStringTable all = buildUniversalTable(*store);
    // A header, the markbook row and three students; without tagged outcomes there are 16 columns,
    // two fewer than above.
    EXPECT_EQ(all.rowCount(), 5);
    EXPECT_EQ(all.get(0, 5), "Test 1");
    EXPECT_EQ(all.get(0, 6), "Essay");
    EXPECT_EQ(all.columnCount(), 16);

    // Tagged students only, in student order; the marked task only.
    chan->setBits(kStudentFlags, kStudentTagged);
    // Once any student or task is tagged, only the tagged ones are exported: Brown then Chan, and
    // Essay alone, whose maximum 20 is in row 1.
    brown->setBits(kStudentFlags, kStudentTagged);
    essay->setBits(kTaskFlags, kTaskTagged);
    JStringTable some = buildUniversalTable(*store);
    EXPECT_EQ(some.rowCount(), 4);
    EXPECT_EQ(some.get(2, 2), "Brown");
    EXPECT_EQ(some.get(3, 2), "Chan");
    EXPECT_EQ(some.get(0, 5), "Essay");
    EXPECT_EQ(some.get(1, 5), "20");
    EXPECT_EQ(some.get(2, 5), "15");
    EXPECT_EQ(some.get(0, 6), "Note");

    // The outcome file takes every outcome when none is marked, only the marked ones otherwise.
    JItem* reading = store->newOutcome();
    // Each outcome row holds year, course, name, position and note; Reading's note has a comma and
    // is quoted.
    reading->set(kOutcomeName, "Reading");
    reading->set(kOutcomeNote, "Texts, media");
    EXPECT_EQ(exportText(buildOutcomeTable(*store), ExportFormat::Csv),
              csvLine({"Year 10", "Science", "Writing", "1", ""}) +
                  csvLine({"Year 10", "Science", "Reading", "2", "\"Texts, media\""}));
    // With Reading tagged it is the only row, and its position becomes 1.
    reading->setBits(kOutcomeFlags, kOutcomeTagged);
    EXPECT_EQ(exportText(buildOutcomeTable(*store), ExportFormat::Csv),
              csvLine({"Year 10", "Science", "Reading", "1", "\"Texts, media\""}));
}

TEST_F(Exports, OutcomePercentagesAndLevels) {
    buildMarkbook();
    // Writing now counts Test 1 as well as Essay.
    writing->setInt(outcomeLinkField(test1->key()), kOutcomeLinkCounts);
    writing->setBits(kOutcomeFlags, kOutcomeTagged);
    // With these cut-offs 80 reaches High, 74 Sound and 67 Basic.
    writing->set(kOutcomeCutoffs, "90|80|70|60|0");  // the outcome's own cut-offs
    result(smith, test1, "66.5");
    JStringTable t = buildUniversalTable(*store);
    // Brown: (72 + 75) / 2 = 73.5, rounded half up; Smith: 66.5 alone (Abs does not count).
    EXPECT_EQ(t.get(2, 5), "74");
    EXPECT_EQ(t.get(2, 6), "Sound");
    EXPECT_EQ(t.get(3, 5), "67");
    EXPECT_EQ(t.get(3, 6), "Basic");
    // Chan has 80 on Test 1 and no essay, so 80 and High.
    EXPECT_EQ(t.get(4, 5), "80");
    EXPECT_EQ(t.get(4, 6), "High");
}

TEST_F(Exports, ReportTableWithClassAndGroupMeans) {
    buildMarkbook();
    // Test 1 results are now Brown e72, Smith 60 and Chan 80.
    result(smith, test1, "60");
    // Only 10B is shown, yet the report must still cover every student.
    store->setCurrentClass(c10b);
    store->refreshView();
    ASSERT_EQ(store->view().count(), 1);

    // Only the first line of the schema counts, giving five tab-separated fields.
    const std::vector<std::string> fields =
        schemaFields("family\tgiven\tTest 1\tClass\tbogus\r\nx\ty");
    ASSERT_EQ(fields.size(), 5u);
    // Each task field is followed by a class mean and a group mean: 10A's is (72 + 60) / 2 = 66
    // and the group's (72 + 60 + 80) / 3 = 70.666667. The unknown field gives an empty column, and
    // the last row has no CRLF.
    JStringTable t = buildReportTable(*store, fields);
    EXPECT_EQ(t.toString(),
              "family\tgiven\tTest 1\tclass mean Test 1\tgroup mean Test 1\tClass\tbogus\r\n"
              "Brown\tZo\xEB\te72\t66.000000\t70.666667\t10A\t\r\n"
              "Smith, Jr\tAl\t60\t66.000000\t70.666667\t10A\t\r\n"
              "Chan\tLi\t80\t80.000000\t70.666667\t10B\t");
    // The view and its statistics are as they were.
    ASSERT_EQ(store->view().count(), 1);
    EXPECT_EQ(store->view().at(0), chan);
    // The statistics are still those of the 10B view, Chan's 80 alone.
    EXPECT_EQ(test1->getValue(kTaskMean), "80.000000");

    // An empty schema gives no fields, and no fields give no rows.
    EXPECT_TRUE(schemaFields("").empty());
    EXPECT_EQ(buildReportTable(*store, {}).rowCount(), 0);
}

TEST_F(Exports, WideMarkbookKeepsEveryColumn) {
    JItem* klass = addClass("7A", "T", "Teacher");
    JItem* s = addStudent(klass, "Wide", "Student");
    std::vector<JMkTaskItem*> tasks;
    for (int i = 1; i <= kMaxTasks; ++i) tasks.push_back(addTask("T" + std::to_string(i), "10"));
    for (int i = 1; i <= kMaxOutcomes; ++i) {
        JItem* o = store->newOutcome();
        o->set(kOutcomeName, "O" + std::to_string(i));
        o->setBits(kOutcomeFlags, kOutcomeTagged);
    }
    // Each result equals its task's name, so row 2 shows which task a column holds.
    for (JMkTaskItem* t : tasks) result(s, t, t->name());
    JStringTable t = buildUniversalTable(*store);
    // The columns are five leading ones, a percentage and a level for each tagged outcome, one per
    // task, and nine from Note to SID.
    const int columns = 5 + 2 * kMaxOutcomes + kMaxTasks + 9;
    ASSERT_EQ(t.columnCount(), columns);
    EXPECT_EQ(t.get(0, 0), "Class");
    EXPECT_EQ(t.get(0, 105), "T1");
    EXPECT_EQ(t.get(2, 304), "T200");
    EXPECT_EQ(t.get(0, columns - 1), "SID");
    EXPECT_EQ(t.get(2, 0), "7A");
}

TEST_F(Exports, TypedNamesGoIntoTheExportFolderWithTheirCase) {
    buildMarkbook();
    // With the flag off the exports ask for a name and put the file in the export folder set in
    // the constructor.
    promptForFolder(false);
    FixedAnswers answers;
    JExports exports(*store, answers, dir + "/program");

    // A name without an extension gets .csv, and the file equals the table built directly.
    answers.queueText(DialogKind::Input, "Marks");
    EXPECT_EQ(exports.exportCsvFile(), ExportResult::Written);
    EXPECT_EQ(exports.lastPath(), dir + "/Marks.csv");
    EXPECT_EQ(readFile(dir + "/Marks.csv"),
              exportText(buildUniversalTable(*store), ExportFormat::Csv));
    EXPECT_EQ(messages.statusLines().back(), " Exporting to " + dir + "/Marks.csv...");

    // The extension check is exact; the outcome export keeps the case too.
    answers.queueText(DialogKind::Input, "marks.CSV");
    // The upper-case .CSV is not taken as the extension, so .csv is added.
    EXPECT_EQ(exports.exportOutcomeFile(), ExportResult::Written);
    EXPECT_TRUE(fs::exists(dir + "/marks.CSV.csv"));

    // With "Export with Tab delimiter" the CSV export writes TABs.
    store->setPreferenceInt(
        kPrefAdvanced, kPrefFlags,
        store->preferenceInt(kPrefAdvanced, kPrefFlags) | kAdvancedExportWithTab);
    // The Tab flag was ORed into the advanced flags, keeping their other bits.
    answers.queueText(DialogKind::Input, "tabbed");
    EXPECT_EQ(exports.exportCsvFile(), ExportResult::Written);
    EXPECT_EQ(readFile(dir + "/tabbed.csv").substr(0, 14), "Class\tTeacher\t");

    // A spreadsheet's extension chooses the spreadsheet; the outcome file stays a CSV file.
    answers.queueText(DialogKind::Input, "Marks.xlsx");
    // An .xlsx name writes a zip-based workbook, whose bytes start with PK.
    EXPECT_EQ(exports.exportCsvFile(), ExportResult::Written);
    EXPECT_EQ(readFile(dir + "/Marks.xlsx").substr(0, 2), "PK");
    // The outcome export ignores .ods and adds .csv.
    answers.queueText(DialogKind::Input, "outcomes.ods");
    EXPECT_EQ(exports.exportOutcomeFile(), ExportResult::Written);
    EXPECT_TRUE(fs::exists(dir + "/outcomes.ods.csv"));

    // Cancelling the box ends the command silently.
    EXPECT_EQ(exports.exportCsvFile(), ExportResult::Cancelled);
    // No answer is queued, so the Input box counts as cancelled and nothing is shown.
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(Exports, OverwriteIsAskedAndADeclineLeavesTheFile) {
    buildMarkbook();
    // With the flag on the save dialog gives the path, and MemoryDialogFolders records where each
    // command's dialog was used.
    promptForFolder(true);
    FixedAnswers answers;
    MemoryDialogFolders folders;
    JExports exports(*store, answers, dir + "/program", &folders);
    const std::string target = path("Old.csv");
    writeFile(target, "keep me");

    // The overwrite is declined, so the command is cancelled and the planted file keeps its bytes.
    answers.setAnswer(QuestionKind::Overwrite, false);
    answers.queuePath(DialogKind::FileSave, target);
    EXPECT_EQ(exports.exportCsvFile(), ExportResult::Cancelled);
    EXPECT_EQ(readFile(target), "keep me");
    ASSERT_EQ(answers.count(DialogKind::Question), 1);
    EXPECT_EQ(answers.asked().back().text,
              "A file already exists with the name " + target + ". Do you want to overwrite it?");
    // The folder of the chosen path is remembered under the command's title.
    EXPECT_EQ(folders.folderFor("Export CSV File"), dir);

    // Once the overwrite is accepted, the CSV replaces the old bytes.
    answers.setAnswer(QuestionKind::Overwrite, true);
    answers.queuePath(DialogKind::FileSave, target);
    EXPECT_EQ(exports.exportCsvFile(), ExportResult::Written);
    EXPECT_EQ(readFile(target).substr(0, 14), "Class,Teacher,");
    // The dialog started where it was used last.
    answers.queuePath(DialogKind::FileSave, path("new"));
    // The outcome export adds .csv to "new".
    EXPECT_EQ(exports.exportOutcomeFile(), ExportResult::Written);
    EXPECT_TRUE(fs::exists(path("new.csv")));
}

TEST_F(Exports, WriteFailuresAreReportedAndLeaveNoHalfFile) {
    buildMarkbook();
    promptForFolder(true);
    FixedAnswers answers;
    JExports exports(*store, answers, dir + "/program");

    // The folder does not exist, so the write fails and one message names the path.
    answers.queuePath(DialogKind::FileSave, path("missing/folder/x.csv"));
    EXPECT_EQ(exports.exportCsvFile(), ExportResult::Failed);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts().back(),
              " Cannot export data to " + path("missing/folder/x.csv") +
                  ". Please check the drive or folder set for exporting. (Code: 2)");

    // A target that cannot be replaced: nothing is left beside it.
    fs::create_directory(path("taken.csv"));
    // A folder stands where the file should go, and the write reports kOsErrorAccess.
    EXPECT_EQ(writeWholeFile(path("taken.csv"), "data"), kOsErrorAccess);
    int entries = 0;
    // Counting the folder's entries shows that neither failure left a temporary or partial file.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 2);  // program/ and taken.csv/
}

TEST_F(Exports, ReportFileFindsItsSchema) {
    buildMarkbook();
    promptForFolder(false);
    FixedAnswers answers;
    JExports exports(*store, answers, dir + "/program");

    // Neither beside the report nor with the program: the program's path is named.
    answers.queueText(DialogKind::Input, "report");
    // With no schema in dir or in dir/program the command fails before writing and names the
    // program's path.
    EXPECT_EQ(exports.exportReportFile(), ExportResult::Failed);
    EXPECT_EQ(messages.texts().back(), " A file " + dir +
                                           "/program/qoschema.txt must exist to use Export "
                                           "Report file command.");
    EXPECT_FALSE(fs::exists(path("report.txt")));

    // A one-field schema: the report has its header and one given name per student, in student
    // order.
    writeFile(dir + "/program/qoschema.txt", "given\r\n");
    answers.queueText(DialogKind::Input, "report");
    EXPECT_EQ(exports.exportReportFile(), ExportResult::Written);
    EXPECT_EQ(readFile(path("report.txt")), "given\r\nZo\xEB\r\nAl\r\nLi\r\n");

    // The schema beside the report wins.
    writeFile(path("qoschema.txt"), "family\tsid");
    // The schema in the report's folder is used over the program's; report.txt exists by now, so
    // the overwrite is answered yes.
    answers.queueText(DialogKind::Input, "report");
    answers.setAnswer(QuestionKind::Overwrite, true);
    EXPECT_EQ(exports.exportReportFile(), ExportResult::Written);
    // With the columns family and sid only Brown has an ID; the file's last row ends with CRLF.
    EXPECT_EQ(readFile(path("report.txt")),
              "family\tsid\r\nBrown\tS1\r\nSmith, Jr\t\r\nChan\t\r\n");
}

}  // namespace
}  // namespace qo
