// Applying universal tables to a markbook store, and the import commands over real files in a
// temporary folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/apply_table.h"
#include "exchange/importers.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "model/stored_text.h"
#include "popups/fixed_answers.h"
#include "test_support.h"

namespace qo {
namespace {

namespace fs = std::filesystem;

// A FileWaits that never pauses, always draws 0 and reports one fixed time, so the import commands
// that wait, retry or stamp files run at once and give the same result on every run.
class NoWaits : public FileWaits {
public:
    void wait(int) override {}
    int random(int) override { return 0; }
    std::time_t now() override { return 1700000000; }
};

// A table from CSV text.
JStringTable csv(const std::string& text) {
    // Parses the text by CSV rules into a table whose row 0 is the header the apply code reads; a
    // quoted cell that spans a CRLF stays one cell, which the note tests rely on.
    return parseTableText(text, TableTextFormat::Csv);
}

// Each test gets its own hub, message catcher, store and temporary folder. Members are built in
// declaration order, so hub exists before messages binds to it, and temp exists before dir reads
// its path.
class ApplyTable : public ::testing::Test {
protected:
    ApplyTable() : messages(hub) {}

    // Returns nullptr when no student of the store has these names, which several tests assert for
    // rows that must not create a student.
    JItem* student(const std::string& family, const std::string& given) const {
        return store.findStudentByName(family, given);
    }
    // Resolves the student's class key through the class list; a key with no class gives "?", so a
    // broken link fails the comparison instead of dereferencing null.
    std::string className(const JItem* s) const {
        const JItem* c = store.classes().findKey(s->getInt(kStudentClassKey));
        return c == nullptr ? "?" : c->name();
    }
    // Finds the first task whose name equals the text exactly, or returns nullptr, so lookups such
    // as "Essay Rank" check the name the import built rather than the header it came from.
    JMkTaskItem* task(const std::string& name) const {
        for (JMkTaskItem* t : store.taskItems())
            if (t->name() == name) return t;
        return nullptr;
    }
    // Both lookups are dereferenced unchecked, so the student and the task must exist or the test
    // crashes instead of failing.
    std::string result(const std::string& family, const std::string& given,
                       const std::string& taskName) const {
        return std::string(resultText(*student(family, given), *task(taskName)));
    }
    // Writes the bytes in binary so CRLFs and escaped high bytes reach the importer unchanged; the
    // temporary stream closes at the end of the statement, so the file is complete before its path
    // is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    JNotifyView hub;
    HubMessages messages;
    // The store reports through hub, which messages watches, so the texts an import shows can be
    // checked.
    JQotBuffer store{hub, nullptr, "/tmp", [] { return 7; }};
    test::TempDir temp;
    std::string dir = temp.path();
};

TEST_F(ApplyTable, CreatesClassesStudentsTasksAndResults) {
    // Rows in order: the third has the same names in 10B and becomes a second student, the fourth
    // repeats the first student in other case and updates it, and the last is marked skip below
    // and creates nothing.
    const JStringTable t =
        csv("Class,Family,Given,Gender,Teacher,Teacher Given,Test 1|50,Essay|R\r\n"
            "10A,Smith,John,male,Lee,Ann,40,1\r\n"
            "10A,Jones,Amy,Female,Lee,Ann,35,2\r\n"
            "10B,Smith,John,X,Ng,Bob,-3,3\r\n"
            "10A,smith,JOHN,m,Lee,Ann,41,\r\n"
            "10B,Brown,Zoe,,Ng,Bob,30,skipped\r\n");
    // The Flag column is added after parsing, at column 8, so only the last row carries skip.
    JStringTable withSkip = t;
    withSkip.put(0, 8, "Flag");
    withSkip.put(5, 8, "skip");
    // This first apply runs with every option false and creates the classes, students and tasks
    // the table names.
    ASSERT_TRUE(applyTable(store, withSkip, false, false, false));
    // Classes come in the order their first row is met, and each class takes its teacher names
    // from that row.
    EXPECT_EQ(store.classes().names(), (std::vector<std::string>{"10A", "10B"}));
    EXPECT_EQ(store.classes().at(0)->getValue(kClassTeacherFamily), "Lee");
    EXPECT_EQ(store.classes().at(1)->getValue(kClassTeacherGiven), "Bob");
    ASSERT_EQ(store.tasks().count(), 2);
    // The header Test 1|50 gives a task named Test 1 with maximum 50, and Essay|R gives a task
    // named Essay Rank.
    EXPECT_EQ(task("Test 1")->getValue(kTaskMaximum), "50");
    ASSERT_NE(task("Essay Rank"), nullptr);
    // The same names in two classes are two students; a second row in the same class updates.
    ASSERT_EQ(store.students().count(), 3);
    EXPECT_EQ(student("Brown", "Zoe"), nullptr);
    // Students keep their order of creation: Smith in 10A, Jones, then Smith in 10B.
    const JItem* inA = store.students().at(0);
    const JItem* inB = store.students().at(2);
    EXPECT_EQ(className(inA), "10A");
    EXPECT_EQ(className(inB), "10B");
    // The fourth row's 41 replaced the first row's 40, and that row's empty Essay cell cleared the
    // 1.
    EXPECT_EQ(resultText(*inA, *task("Test 1")), "41");
    EXPECT_EQ(resultText(*inA, *task("Essay Rank")), "");
    EXPECT_EQ(resultText(*inB, *task("Test 1")), "-3");
    // Both "male" and "m" set the male bit; "X" and "Female" do not.
    EXPECT_TRUE(inA->hasBits(kStudentFlags, kStudentMale));
    EXPECT_FALSE(inB->hasBits(kStudentFlags, kStudentMale));
    EXPECT_FALSE(student("Jones", "Amy")->hasBits(kStudentFlags, kStudentMale));
    EXPECT_TRUE(store.viewsAllStudents());
}

TEST_F(ApplyTable, ReimportMatchesTasksAndKeepsAbsentFields) {
    // The quoted Note cell spans a CRLF and is kept as one stored text, which fromStoredText reads
    // back.
    ASSERT_TRUE(applyTable(store,
                           csv("Class,Family,Given,Preferred,Note,Test 1|50\r\n"
                               "10A,Smith,John,Johnny,\"two\r\nlines\",40\r\n"),
                           false, false, false));
    JItem* s = student("Smith", "John");
    EXPECT_EQ(fromStoredText(s->getValue(kStudentNote)), "two\r\nlines");
    // A class the table makes has the file's teacher names, here none.
    EXPECT_EQ(store.classes().at(0)->getValue(kClassTeacherFamily), "");
    EXPECT_EQ(store.classes().at(0)->getValue(kClassTeacherGiven), "");
    // This ID is set by hand to check that an empty SID cell does not clear it.
    s->set(kStudentID, "S9");
    // A header with a maximum finds the task by its name; a file without a Preferred column
    // or a Note column leaves them alone, an empty SID cell keeps the ID.
    ASSERT_TRUE(applyTable(store, csv("Class,Family,Given,SID,TEST 1|60\r\n10A,Smith,John,,45\r\n"),
                           false, false, false));
    // TEST 1 matched Test 1 despite its case and a different maximum, so no second task was made.
    EXPECT_EQ(store.tasks().count(), 1);
    EXPECT_EQ(result("Smith", "John", "Test 1"), "45");
    EXPECT_EQ(s->getValue(kStudentPreferred), "Johnny");
    EXPECT_EQ(s->getValue(kStudentID), "S9");
    EXPECT_EQ(fromStoredText(s->getValue(kStudentNote)), "two\r\nlines");

    // A locked task keeps its results.
    task("Test 1")->setBits(kTaskFlags, kTaskLocked);
    // This header has no Class column. The return value is not checked; only the locked task's 45
    // must survive.
    applyTable(store, csv("Family,Given,Test 1\r\nSmith,John,1\r\n"), false, false, false);
    EXPECT_EQ(result("Smith", "John", "Test 1"), "45");
}

// The everyday round trip: comments edited in a spreadsheet come back through an update.
TEST_F(ApplyTable, UpdateStoresAccentedNotesAndCommentsExactly) {
    // updateMarkbook reads the file through MarkbookFiles with fixed answers and no waiting, and
    // it takes the rows whose Year and Course equal the two preferences set below.
    FixedAnswers answers;
    NoWaits waits;
    MarkbookFiles files(store, answers, waits);
    JTableImports imports(store, files, answers, waits);
    store.setPreferenceText(kPrefCourse, kPrefStrA, "Science");
    store.setPreferenceText(kPrefCourse, kPrefStrB, "Year 10");
    // Both texts hold escaped bytes above 127 and a comma, and lines also holds a CRLF; each goes
    // into the quoted cells of two rows with the roles swapped.
    const std::string comment = "Tr\xE8s bien, \xE9l\xE8ve appliqu\xE9";
    const std::string lines = "Tr\xE8s bien,\r\n\xE5 \xE6 \xF7 ok";
    ASSERT_TRUE(imports.updateMarkbook(write("update.csv",
                                             "Class,Family,Given,Year,Course,Note,Comment\r\n"
                                             "10A,Smith,John,Year 10,Science,\"" +
                                                 lines + "\",\"" + comment +
                                                 "\"\r\n"
                                                 "10A,Lee,Sam,Year 10,Science,\"" +
                                                 comment + "\",\"" + lines + "\"\r\n")));
    // multiLineText gives the text back with its line break, so each field must come back byte for
    // byte.
    EXPECT_EQ(student("Smith", "John")->multiLineText(kStudentNote), lines);
    EXPECT_EQ(student("Smith", "John")->multiLineText(kStudentComment), comment);
    EXPECT_EQ(student("Lee", "Sam")->multiLineText(kStudentNote), comment);
    EXPECT_EQ(student("Lee", "Sam")->multiLineText(kStudentComment), lines);
}

TEST_F(ApplyTable, KeepClassesOnlyUpdatesExistingStudentsAndTheirClass) {
    // Builds 10A with Smith and 10B with Jones, and one task, Test 1.
    applyTable(store, csv("Class,Family,Given,Test 1\r\n10A,Smith,John,1\r\n10B,Jones,Amy,2\r\n"),
               false, false, false);
    JItem* a = store.classes().at(0);
    JItem* b = store.classes().at(1);
    // This is a teacher name the second apply is expected to replace.
    a->set(kClassTeacherFamily, "Lee");
    store.setCurrentClass(a);
    // With all three options on, the New Student row and the Test 2 column are not taken, the
    // shown class stays 10A, and a teacher name is taken only from a row of that class.
    ASSERT_TRUE(applyTable(store,
                           csv("Class,Family,Given,Teacher,Test 1,Test 2\r\n"
                               "10A,Smith,John,Park,7,8\r\n"
                               "10B,Jones,Amy,Wrong,9,9\r\n"
                               "10A,New,Student,Park,5,5\r\n"),
                           true, true, true));
    EXPECT_EQ(&store.currentClass(), a);
    EXPECT_EQ(store.students().count(), 2);
    EXPECT_EQ(store.tasks().count(), 1);
    EXPECT_EQ(result("Smith", "John", "Test 1"), "7");
    EXPECT_EQ(result("Jones", "Amy", "Test 1"), "9");
    EXPECT_EQ(className(student("Jones", "Amy")), "10B");
    // Only the row of the viewed class names its teacher.
    EXPECT_EQ(a->getValue(kClassTeacherFamily), "Park");
    // 10B's teacher is not set from the Wrong row, because 10B is not the class shown.
    EXPECT_NE(b->getValue(kClassTeacherFamily), "Wrong");
}

TEST_F(ApplyTable, StopsAtTheMarkbookLimitsAndSaysSo) {
    std::string header = "Class,Family,Given";
    std::string row = "10A,Smith,John";
    // 205 task columns on one row, then 32 classes with one student each, push tasks and classes
    // past their limits in one apply.
    for (int k = 1; k <= 205; ++k) {
        header += ",T" + std::to_string(k);
        row += "," + std::to_string(k);
    }
    std::string text = header + "\r\n" + row + "\r\n";
    // Together with 10A this makes 33 classes.
    for (int c = 0; c < 32; ++c)
        text += "C" + std::to_string(c) + ",F" + std::to_string(c) + ",G\r\n";
    ApplyLimits limits;
    ASSERT_TRUE(applyTable(store, csv(text), false, false, false, &limits));
    // 200 tasks are kept and the last five columns are counted as left out; the kept tasks' keys
    // run from 1 to 200 in column order.
    EXPECT_EQ(store.tasks().count(), 200);
    EXPECT_EQ(store.tasks().at(199)->key(), 200);
    EXPECT_EQ(limits.tasks, 5);
    // 10A and C0 to C28 make 30 classes, and C29 to C31 are left out; their rows make no students,
    // so the message counts 0 students.
    EXPECT_EQ(store.classes().count(), 30);
    EXPECT_EQ(limits.classes, 3);
    // The 30 students are Smith and F0 to F28, one in each kept class.
    EXPECT_EQ(store.students().count(), 30);
    EXPECT_TRUE(
        messages.contains(" The markbook limits were reached: 0 students, 5 tasks and 3 "
                          "classes of the import data were left out."));

    // A table wider than the import's columns (a paste) loses each cell of the columns beyond.
    JStringTable wide = csv("Class,Family,Given\r\nC0,F0,G\r\nC0,F1,G\r\n");
    // Column 300 lies past column 255 in all three rows, which gives the 3 dropped cells.
    for (int r = 0; r < 3; ++r) wide.put(r, 300, "x");
    applyTable(store, wide, false, false, false);
    EXPECT_TRUE(messages.contains(" 3 cells beyond column 255 of the import data were left out."));

    std::string many = "Class,Family,Given\r\n";
    // 1100 rows, F0 to F1099, all in C0, reach the student limit of 1023 checked below.
    for (int s = 0; s < 1100; ++s) many += "C0,F" + std::to_string(s) + ",G\r\n";
    applyTable(store, csv(many), false, false, false, &limits);
    EXPECT_EQ(store.students().count(), 1023);
    // F0 was in C0 already, and F1..F28 are found in their classes and move to C0.
    EXPECT_EQ(limits.students, 1100 - 29 - (1023 - 30));
}

TEST_F(ApplyTable, PruneDeletesTheUnlistedUnlessNoneIsListed) {
    applyTable(store, csv("Class,Family,Given\r\n10A,A,One\r\n10A,B,Two\r\n10A,C,Three\r\n"), false,
               false, false);
    // A header with no rows lists nobody, so nothing is deleted.
    applyTableAndPrune(store, csv("Class,Family,Given\r\n"));
    EXPECT_EQ(store.students().count(), 3);
    // The student the update adds does not count as matched.
    applyTableAndPrune(store, csv("Class,Family,Given\r\n10A,X,Nobody\r\n"));
    // Only X Nobody is listed, and that student was just added, so no existing student is matched
    // and the prune deletes none; the count rises to 4.
    EXPECT_EQ(store.students().count(), 4);
    EXPECT_EQ(store.deletedStudents().count(), 0);
    // Two students are listed, so the other two, C Three and X Nobody, go to the deleted students,
    // with C Three at position 0.
    applyTableAndPrune(store, csv("Class,Family,Given\r\n10A,B,Two\r\n10A,A,One\r\n"));
    EXPECT_EQ(store.students().count(), 2);
    ASSERT_EQ(store.deletedStudents().count(), 2);
    EXPECT_EQ(store.deletedStudents().at(0)->getValue(kStudentFamily), "C");
}

TEST_F(ApplyTable, RowsFindTheirStudentsWithoutMergingSwappingOrGuessing) {
    const std::string header = "Class,Family,Given,SID,Test\r\n";
    const struct {
        const char* what;
        std::string before;                 // the markbook, as rows applied to an empty one
        std::string update;                 // the rows of the update
        std::vector<std::string> students;  // family given ID class=result, in order
        std::string message;                // the one message box, if any
    } cases[] = {
        {"one student enrolled in two classes under one ID",
         "10A,Ng,Bo,77,1\r\n10B,Ng,Bo,77,2\r\n",
         "10B,Ng,Bo,77,20\r\n10A,Ng,Bo,77,10\r\n",
         {"Ng Bo 77 10A=10", "Ng Bo 77 10B=20"},
         ""},
        {"two students whose ID is 0",
         "10A,Lee,Sam,0,1\r\n10A,Kim,Jo,0,2\r\n",
         "10A,Kim,Jo,0,22\r\n10A,Lee,Sam,000,11\r\n",
         {"Lee Sam 0 10A=11", "Kim Jo 0 10A=22"},
         ""},
        {"leading zeros dropped, rows sorted by mark",
         "10A,Smith,John,00123,1\r\n10A,Smith,John,00456,2\r\n",
         "10A,Smith,John,456,20\r\n10A,Smith,John,123,10\r\n",
         {"Smith John 00123 10A=10", "Smith John 00456 10A=20"},
         ""},
        {"namesakes told apart by nothing but their order",
         "10A,Smith,John,S1,1\r\n10A,Smith,John,S2,2\r\n10A,Lee,Sam,,3\r\n",
         "10A,Smith,John,,9\r\n10A,Smith,John,,8\r\n10A,Lee,Sam,,4\r\n",
         {"Smith John S1 10A=1", "Smith John S2 10A=2", "Lee Sam  10A=4"},
         " The file does not tell these students apart from their namesakes (no student ID that "
         "is theirs alone), so they were left as they were: Smith, John (10A); Smith, John "
         "(10A)."},
        {"an ID the markbook does not know, names it does",
         "10A,Lee,Sam,S3,1\r\n",
         "10A,Lee,Sam,S9,2\r\n",
         {"Lee Sam S9 10A=2"},
         ""},
        {"a student who moved class",
         "10A,Lee,Sam,,1\r\n10A,Kim,Jo,,2\r\n",
         "10B,Lee,Sam,,5\r\n10A,Kim,Jo,,2\r\n",
         {"Lee Sam  10B=5", "Kim Jo  10A=2"},
         ""},
        {"a second enrolment under a known ID",
         "10A,Ng,Bo,77,1\r\n",
         "10B,Ng,Bo,77,2\r\n10A,Ng,Bo,77,1\r\n",
         {"Ng Bo 77 10A=1", "Ng Bo 77 10B=2"},
         ""},
        {"the prune says whom it deleted",
         "10A,A,One,,1\r\n10A,B,Two,,2\r\n10B,C,Three,,3\r\n",
         "10A,A,One,,1\r\n",
         {"A One  10A=1"},
         " 2 students the file does not list were moved to the deleted students: B, Two (10A); "
         "C, Three (10B)."},
        {"one deleted",
         "10A,A,One,,1\r\n10A,B,Two,,2\r\n",
         "10A,A,One,,1\r\n",
         {"A One  10A=1"},
         " One student the file does not list was moved to the deleted students: B, Two (10A)."},
    };
    // Each case builds its own hub, message catcher and store from its before rows, so no case
    // sees another's students or messages.
    for (const auto& c : cases) {
        JNotifyView caseHub;
        HubMessages shown(caseHub);
        JQotBuffer book(caseHub, nullptr, "/tmp", [] { return 7; });
        applyTable(book, csv(header + c.before), false, false, false);
        // The messages from building the markbook are cleared, so only those of the update and
        // prune are compared.
        shown.clear();
        // In the leading-zeros case the update's 456 and 123 find the students stored as 00456 and
        // 00123, so 20 and 10 land on the right students while the stored IDs keep their zeros.
        applyTableAndPrune(book, csv(header + c.update));
        std::vector<std::string> students;
        for (const JItem* s : book.students()) {
            // The header has one task column, so the first task is Test.
            const JMkTaskItem* t = book.taskItems().front();
            // Builds one text per student, in store order, as family, given, ID, class name and
            // result; an empty ID leaves two spaces, as in "Lee Sam  10A=4".
            students.push_back(s->getValue(kStudentFamily) + " " + s->getValue(kStudentGiven) +
                               " " + s->getValue(kStudentID) + " " +
                               book.classes().findKey(s->getInt(kStudentClassKey))->name() + "=" +
                               std::string(resultText(*s, *t)));
        }
        EXPECT_EQ(students, c.students) << c.what;
        // At most one message box is expected, and an empty message means none was shown.
        EXPECT_EQ(shown.texts(), c.message.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{c.message})
            << c.what;
    }
}

TEST_F(ApplyTable, PasteNamesIntoTheShownClass) {
    // No class is shown yet, so the paste is refused.
    EXPECT_FALSE(pasteNames(store, csv("Smith John\r\n")));  // all students shown
    // pasteNames succeeds after this, so the new class is the one shown.
    JItem* a = store.newClass();
    a->set(kClassName, "10A");
    // Four lines give one student: the lower-case repeat adds no second student, and neither Alone
    // nor R2D2 Robot adds anyone.
    EXPECT_TRUE(pasteNames(store, csv("Smith John\r\nAlone\r\nR2D2 Robot\r\nsmith john\r\n")));
    EXPECT_EQ(store.students().count(), 1);
    // Comma-separated names work too; Smith John is found again and only Brown Zoe is new.
    EXPECT_TRUE(pasteNames(store, csv("Brown,Zoe\r\nSmith,John\r\n")));
    EXPECT_EQ(store.students().count(), 2);
}

TEST_F(ApplyTable, CourseMarkbookNames) {
    // A full name joins the year and the course with a space under the folder and adds .mk.
    EXPECT_EQ(courseMarkbookPath("/m", "Year 10", "Science", true, false), "/m/Year 10 Science.mk");
    // A trailing slash on the folder is not doubled, a slash or colon in the course becomes an
    // underscore, and the last flag adds " 2" before the extension.
    EXPECT_EQ(courseMarkbookPath("/m/", "Year 10", "Sci/Art: 1", true, true),
              "/m/Year 10 Sci_Art_ 1 2.mk");
    // With the third flag false the name is compact: the year loses its space and only the
    // course's first two letters remain.
    EXPECT_EQ(courseMarkbookPath("/m", "Year 10", "Science", false, false), "/m/Year10Sc.mk");
    // An empty year and a course of two dots give the name _.. before .mk.
    EXPECT_EQ(courseMarkbookPath("/m", "", "..", true, false), "/m/_...mk");
}

TEST_F(ApplyTable, ImportIntoTheShownClassAndUpdateOfOneMarkbook) {
    FixedAnswers answers;
    NoWaits waits;
    MarkbookFiles files(store, answers, waits);
    JTableImports imports(store, files, answers, waits);

    // Names without classes need a class shown.
    const std::string names = write("names.txt", "Smith\tJohn\r\nJones\tAmy\r\n");
    // The file holds tab-separated family and given names with no Class column, and no class is
    // shown, so the import fails with the message below.
    EXPECT_FALSE(imports.importFile(names, 0));
    EXPECT_TRUE(
        messages.contains(" The import data does not include information about classes, "
                          "so a class must be first selected."));
    JItem* a = store.newClass();
    a->set(kClassName, "10A");
    // Index 1 of the sorted choice list picks Smith John alone and leaves Jones Amy out.
    answers.queueSelection(DialogKind::MultiSelect, {1});  // the list is sorted: Smith John
    ASSERT_TRUE(imports.importFile(names, 0));
    ASSERT_EQ(store.students().count(), 1);
    EXPECT_EQ(store.students().at(0)->getValue(kStudentFamily), "Smith");
    EXPECT_EQ(answers.count(DialogKind::MultiSelect), 1);
    // The import leaves nothing to undo.
    EXPECT_EQ(store.undoList().recordCount(), 0);
    // A table of classes the markbook lacks imports nothing, and says so.
    const std::string others = write("others.csv", "Class,Family,Given\r\n12Z,Ng,Bo\r\n");
    // The table's only class, 12Z, is one the markbook lacks, so no row is imported.
    EXPECT_FALSE(imports.importFile(others, 0));
    EXPECT_TRUE(messages.contains(" Nothing could be imported from " + others + "."));
    EXPECT_EQ(store.students().count(), 1);

    // The update takes only the rows of the markbook's own course.
    store.setPreferenceText(kPrefCourse, kPrefStrA, "Science");
    // The update keeps the rows whose Year and Course match these preferences: the two Year 10
    // Science rows, not the 11A row.
    store.setPreferenceText(kPrefCourse, kPrefStrB, "Year 10");
    const std::string update = write("update.csv",
                                     "Class,Family,Given,Year,Course,Test\r\n"
                                     "10A,Smith,John,Year 10,Science,9\r\n"
                                     "10A,Lee,Sam,Year 10,Science,8\r\n"
                                     "11A,Other,One,Year 11,Art,1\r\n");
    ASSERT_TRUE(imports.updateMarkbook(update));
    EXPECT_EQ(store.students().count(), 2);
    EXPECT_EQ(student("Other", "One"), nullptr);
    EXPECT_EQ(result("Lee", "Sam", "Test"), "8");

    // With the course now Drama no row matches, and the update fails with a message naming the
    // course.
    store.setPreferenceText(kPrefCourse, kPrefStrA, "Drama");
    messages.clear();
    EXPECT_FALSE(imports.updateMarkbook(update));
    EXPECT_TRUE(
        messages.contains(" The import data has no students of the course Year 10, Drama."));
    // A missing file and a .xls path both fail without changing the students.
    EXPECT_FALSE(imports.updateMarkbook(dir + "/missing.csv"));
    EXPECT_FALSE(imports.updateMarkbook(dir + "/table.xls"));
    EXPECT_EQ(store.students().count(), 2);
}

TEST_F(ApplyTable, CourseMarkbooksKeepExistingFiles) {
    FixedAnswers answers;
    NoWaits waits;
    MarkbookFiles files(store, answers, waits);
    JTableImports imports(store, files, answers, waits);
    // Rows of three courses; Maths 1 and Maths 2 both go into one file, named Year 10 Maths.
    const std::string table = write("courses.csv",
                                    "Class,Family,Given,Year,Course,Test|20\r\n"
                                    "10A,Smith,John,Year 10,Maths 1,9\r\n"
                                    "10B,Lee,Sam,Year 10,Maths 2,8\r\n"
                                    "11A,Ng,Bo,Year 11,Art,7\r\n");
    // Without dialogs every course is written, one markbook for each year and course.
    ASSERT_TRUE(imports.importFile(table, kImportNoDialogs));
    EXPECT_EQ(imports.writtenPaths(),
              (std::vector<std::string>{dir + "/Year 10 Maths.mk", dir + "/Year 11 Art.mk"}));
    // The files now exist, so the second run writes under names ending in 2 instead of
    // overwriting.
    ASSERT_TRUE(imports.importFile(table, kImportNoDialogs));
    EXPECT_TRUE(fs::exists(dir + "/Year 10 Maths 2.mk"));
    // Now the names ending in 2 exist as well; without dialogs the import fails and says which
    // file it kept.
    EXPECT_FALSE(imports.importFile(table, kImportNoDialogs));
    EXPECT_TRUE(
        messages.contains(" A markbook named " + dir + "/Year 11 Art 2.mk exists and was kept."));
    // With dialogs the user chooses the courses and confirms the overwrite.
    answers.queueSelection(DialogKind::MultiSelect, {1});
    // Index 1 of the course list selects only Year 11 Art, and the overwrite question is answered
    // yes.
    answers.setAnswer(kMsgOverwriteMarkbookNamed, true);
    ASSERT_TRUE(imports.importFile(table, 0));
    EXPECT_EQ(imports.writtenPaths(), std::vector<std::string>{dir + "/Year 11 Art 2.mk"});
    bool asked = false;
    // The question names the file in capitals, without its folder.
    for (const auto& q : answers.asked())
        asked = asked || q.text ==
                             "A markbook named YEAR 11 ART 2.MK exists. Do you want to "
                             "overwrite YEAR 11 ART 2.MK?";
    EXPECT_TRUE(asked);
}

// A folder update opens each course markbook to save it, as every batch open does: a read-only
// one is named and left as it is, the others are updated.
TEST_F(ApplyTable, AFolderUpdateLeavesAReadOnlyCourseMarkbookAlone) {
    FixedAnswers answers;
    NoWaits waits;
    MarkbookFiles files(store, answers, waits);
    JTableImports imports(store, files, answers, waits);
    const std::string header = "Class,Family,Given,Year,Course,Test|20\r\n";
    // Creates Year 10 Maths.mk and Year 11 Art.mk in the temporary folder.
    ASSERT_TRUE(
        imports.importFile(write("courses.csv", header + "10A,Smith,John,Year 10,Maths,9\r\n"
                                                         "11A,Ng,Bo,Year 11,Art,7\r\n"),
                           kImportNoDialogs));
    const std::string maths = dir + "/Year 10 Maths.mk", art = dir + "/Year 11 Art.mk";
    // Makes the Art markbook read-only, so opening it for saving fails.
    ASSERT_EQ(::chmod(art.c_str(), 0444), 0);
    const std::string artBefore = test::readBytes(art), mathsBefore = test::readBytes(maths);
    // The folder update asks first, and answering yes lets it go on.
    answers.setAnswer(kMsgUpdateFolderQuestion, true);
    messages.clear();
    EXPECT_TRUE(
        imports.updateFolder(write("update.csv", header + "10A,Smith,John,Year 10,Maths,12\r\n"
                                                          "11A,Ng,Bo,Year 11,Art,15\r\n"),
                             dir));
    // Only Maths is written; Art gets the access-error message and keeps its bytes, while Maths
    // changes.
    EXPECT_EQ(imports.writtenPaths(), std::vector<std::string>{maths});
    EXPECT_TRUE(messages.contains(fileErrorText(kOsErrorAccess, art))) << messages.texts().size();
    EXPECT_EQ(test::readBytes(art), artBefore);
    EXPECT_NE(test::readBytes(maths), mathsBefore);
}

}  // namespace
}  // namespace qo
