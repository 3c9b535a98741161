// The importers on small files written by the test: which layout a file name selects, what each
// reader makes of its files, and the universal table's own operations.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/importers.h"
#include "exchange/universal_table.h"
#include "files/hub_messages.h"
#include "foundation/notify_view.h"
#include "test_support.h"

namespace qo {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary directory, an empty string table with a helper bound to it, and
// a hub whose reports `messages` gathers; every import in a test reuses the same table.
class Importers : public ::testing::Test {
protected:
    // Members are built in declaration order, so `hub` exists before `messages` is built from it.
    Importers() : messages(hub) {}

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        // The stream is a temporary, so it is flushed and closed before the path is returned.
        // Truncation lets a test rewrite a name, and binary mode keeps the "\r\n" endings exactly
        // as given.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    // Runs the importer the file name selects; false when none is selected or it fails.
    bool import(const std::string& path) {
        // Assigning here destroys the previous importer. A null result, as for ".xls", counts as
        // failure without calling run.
        importer = createImporter(tools, path, hub);
        return importer != nullptr && importer->run();
    }

    // The fixed cells of a data row as "Class|Teacher|...|SID".
    std::string fixedRow(int row) const {
        std::string text;
        // Every cell but the first gets a "|" before it, so empty cells show as adjacent bars, as
        // in "10SCI1||Smith": the teacher is empty.
        for (int k = 0; k < kUniFixedColumns; ++k) text += (k ? "|" : "") + table.get(row, k);
        return text;
    }

    JNotifyView hub;
    HubMessages messages;
    test::TempDir temp;
    // Needs `temp` declared above it, since member order decides which is built first.
    std::string dir = temp.path();
    JStringTable table;
    // Needs `table` declared above it, because the helper is bound to that table.
    JUniversalTableHelper tools{table};
    std::unique_ptr<JUniversalTableImporter> importer;
};

TEST_F(Importers, UniversalCsvWithAndWithoutTheDefaultsRow) {
    // Row 1 is a defaults row whose marker is "QOLVN-1", with course Science and year Year 10, so
    // data starts at row 2. The header "Test 1|50" is in file column 3 and lands at the first task
    // column plus 3.
    ASSERT_TRUE(import(write("marks.csv",
                             "Class,Family,Given,Test 1|50,Course,Year\r\n"
                             "QOLVN-1,Science,Year 10,,,,\r\n"
                             "10A,Smith,John,40,,\r\n"
                             "10B,Brown,Zoe,e35,,\r\n")));
    EXPECT_TRUE(importer->isClassList());
    EXPECT_TRUE(tools.hasDefaultsRow());
    EXPECT_EQ(tools.firstDataRow(), 2);
    EXPECT_EQ(table.get(0, kUniClass), "Class");
    EXPECT_EQ(table.get(0, kUniFirstTaskColumn + 3), "Test 1|50");
    EXPECT_EQ(table.get(3, kUniFirstTaskColumn + 3), "e35");
    // Only the names the file has are headers: no Preferred, Note or Gender column.
    EXPECT_EQ(tools.fixedColumn(kUniPreferred), -1);
    EXPECT_EQ(tools.fixedColumn(kUniGender), -1);
    EXPECT_TRUE(importer->hasClasses());
    EXPECT_FALSE(importer->hasCourses());
    // courseList is read only after normalise. Here the course and year come from the defaults
    // row, because the data rows leave them empty.
    tools.normalise();
    EXPECT_EQ(tools.courseList(), std::vector<std::string>{"Year 10, Science"});

    // Without the defaults row, and without any known header: the first row is data too.
    ASSERT_TRUE(import(write("names.csv", "Smith,John\r\nBrown,Zoe\r\n")));
    EXPECT_EQ(tools.firstDataRow(), 1);
    EXPECT_EQ(table.get(1, kUniFamily), "Smith");
    EXPECT_EQ(table.get(2, kUniGiven), "Zoe");
    EXPECT_FALSE(importer->hasClasses());
}

TEST_F(Importers, AColumnNamedTwiceKeepsTheLaterCellWhateverTheColumnOrder) {
    ASSERT_TRUE(import(write("twice.csv",
                             "Test 1,Given,Family,Class,Given\r\n"
                             "40,John,Smith,10A,Jack\r\n"
                             "35,Zoe,Brown,10B,\r\n")));
    // "Given" is both file column 1 ("John") and file column 4 ("Jack"); the later one wins even
    // though Family and Class come between them.
    EXPECT_EQ(table.get(1, kUniGiven), "Jack");
    EXPECT_EQ(table.get(1, kUniFamily), "Smith");
    EXPECT_EQ(table.get(2, kUniClass), "10B");
    EXPECT_EQ(table.get(1, kUniFirstTaskColumn), "40");
}

TEST_F(Importers, FlexCsvCourseIsCleanedOfItsYear) {
    // As every other layout has it: the course ‹Year 10 Science› of ‹Year 10› is ‹Science›, so
    // the markbook is ‹Year 10 Science›, not ‹Year 10 Year 10 Science›.
    ASSERT_TRUE(import(write("school.csv",
                             "Class,Family,Given,Year,Course\r\n"
                             "10A,Smith,John,Year 10,Year 10 Science\r\n"
                             "10B,Brown,Zoe,Year 10,10SCI\r\n")));
    tools.normalise();
    // "10SCI" with year "Year 10" becomes "SCI". The list is in byte order, so "SCI" comes before
    // "Science" ('C' sorts before 'c').
    EXPECT_EQ(tools.courseList(), (std::vector<std::string>{"Year 10, SCI", "Year 10, Science"}));
}

TEST_F(Importers, ErnPairFoundFromEitherFileWhateverTheCase) {
    write("ERN-CLASS-2024.csv",
          "SRN,First Name,Family Name,Student Group Offer,Activity,Scholastic Year\r\n"
          "901,John,Smith,SCI1,x,Year 10\r\n"
          "902,Amy,Jones,10MAT,x,Year 10\r\n"
          "903,Lost,Row,NONE,x,Year 10\r\n");
    const std::string teachers =
        write("ern-teacher-2024.csv",
              "Group offer name,Academic Period,Curriculum Offer Scholastic Year,Curriculum Offer,"
              "Activity Type,Scholastic Years,Staff,Size\r\n"
              "sci1,2024,10,Year 10 Science,x,10,\"Lee,Ann Marie\",20\r\n"
              "10MAT,2024,10,Maths,x,10,Ng,20\r\n");
    ASSERT_TRUE(import(teachers)) << (messages.texts().empty() ? "" : messages.texts()[0]);
    // Rows are the header plus two students. Group "sci1" matches "SCI1" without regard to case,
    // while "NONE" matches no teacher row and gives no row.
    ASSERT_EQ(table.rowCount(), 3);
    // Class "SCI1" gains the year digits as "10SCI1", whereas "10MAT" already starts with them.
    // The quoted staff cell "Lee,Ann Marie" gives "Lee" and "Ann", and the SRN fills the last
    // fixed cell.
    EXPECT_EQ(fixedRow(1), "10SCI1||Smith|John||||Lee|Ann|Year 10|Science|||901");
    EXPECT_EQ(fixedRow(2), "10MAT||Jones|Amy||||Ng|Ng|Year 10|Maths|||902");
    EXPECT_TRUE(importer->hasCourses());
    // Columns no row fills are no columns: applying leaves those details alone.
    EXPECT_EQ(tools.fixedColumn(kUniGender), -1);
    EXPECT_EQ(tools.fixedColumn(kUniNote), -1);

    fs::remove(teachers);
    // With the teacher file gone, the class file alone fails and reports the partner's name,
    // spelled in the class file's case.
    EXPECT_FALSE(import(dir + "/ERN-CLASS-2024.csv"));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], " Cannot find required file: " + dir + "/ERN-TEACHER-2024.csv");
}

TEST_F(Importers, TimeChartReport) {
    ASSERT_TRUE(import(write("TCWINDOW.TXT",
                             "Timetable report\r\n"
                             "Year 10\r\n"
                             "Students choosing SCA Science Core - Lee Ann - page 1\r\n"
                             "  Smith  John Paul  M 4711\r\n"
                             "  MC KENZIE Ann F\r\n"
                             "  2024 Jones Amy F\r\n"
                             "Students: 3\r\n")));
    // Rows are the header plus three students. The "Students choosing" line supplies class 10SCA,
    // course Science Core and teacher Lee Ann, and the "Students: 3" line adds no row.
    ASSERT_EQ(table.rowCount(), 4);
    // The given name may hold several words, and a gender letter and an ID may follow it. The MC
    // KENZIE line has no ID, so the last cell stays empty.
    EXPECT_EQ(fixedRow(1), "10SCA|Lee Ann|Smith|John Paul|M|||||Year 10|Science Core|||4711");
    EXPECT_EQ(fixedRow(2), "10SCA|Lee Ann|MC KENZIE|Ann|F|||||Year 10|Science Core|||");
    // The leading "2024" on that line is not taken as the family name.
    EXPECT_EQ(table.get(3, kUniFamily), "Jones");
}

TEST_F(Importers, AcsvAndOasisThreeFileLayouts) {
    write("AClass.CSV", "SC1,Lee,Science,Year 10\r\n10MA,Ng,Maths,Year 10\r\n");
    write("astudent.csv", " Smith ,John,Johnny,M,,,,S1\r\nJones,Amy,,F,,,,S2\r\n");
    const std::string study =
        write("astudy.csv", "smith,John,SC1,10MA\r\nJones,Amy,XX\r\nNobody,Here,SC1\r\n");
    // " Smith " is trimmed and matches "smith" in the study file regardless of case. Jones's class
    // "XX" is not in AClass, and Nobody is not in astudent, so neither gives a row. The three rows
    // are the header and John's two classes.
    ASSERT_TRUE(import(study));
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(fixedRow(1), "10SC1|Lee|smith|John|M|||Lee||Year 10|Science|Johnny||S1");
    EXPECT_EQ(fixedRow(2), "10MA|Ng|smith|John|M|||Ng||Year 10|Maths|Johnny||S1");
    fs::remove(dir + "/AClass.CSV");
    EXPECT_FALSE(import(study));
    // The missing class file is named in lower case, even though it was written as "AClass.CSV".
    EXPECT_TRUE(messages.contains("aclass.csv"));

    write("oclass.txt", "SC,Mr,Lee,Science,,Bob\r\nMA,Ms,Ng,,,Sue,,Maths\r\n");
    write("ostudent.txt", "Smith,John,,M\r\nJones,Amy,,F\r\n");
    const std::string ostudy = write("OSTUDY.TXT",
                                     "Smith,John,Jo,10,EOL\r\nSC,MA\r\n"
                                     "Jones,Amy,,10,EOL\r\nSmith,John,,10,EOL\r\n");
    // Each student line ends in "EOL", and the next line lists that student's class codes. Jones
    // and the second Smith have no such line, so only John's SC and MA become rows.
    ASSERT_TRUE(import(ostudy));
    ASSERT_EQ(table.rowCount(), 3);
    // The teacher text is title, given name and family name, and "Jo" from the study line fills
    // the preferred-name cell.
    EXPECT_EQ(fixedRow(1), "10SC|Mr Bob Lee|Smith|John|M|||Lee|Bob|Year 10|Science|Jo||");
    EXPECT_EQ(fixedRow(2), "10MA|Ms Sue Ng|Smith|John|M|||Ng|Sue|Year 10|Maths|Jo||");
}

TEST_F(Importers, MotorisedMarkbookTextFile) {
    ASSERT_TRUE(import(write("Motorised-10.txt",
                             "markbook\tTest\tEssay\r\n"
                             "10Science\t1\t2\r\n"
                             "Lee\tMay\tJune\r\n"
                             "\t50\t20\r\n"
                             "Smith John\t40\t15E\r\n"
                             "Jones Amy\t35\t\r\n")));
    EXPECT_TRUE(importer->isClassList());
    EXPECT_EQ(table.get(0, 14), "Test 1 May|50");
    EXPECT_EQ(table.get(0, 15), "Essay 2 June|20");
    EXPECT_EQ(fixedRow(1), "10Science||Smith|John||||Lee||Year 10|Science|||");
    EXPECT_EQ(table.get(1, 15), "e15");
    EXPECT_EQ(table.get(2, 14), "35");

    ASSERT_TRUE(import(write("other.txt", "not a markbook\r\n")));
    // A motorised name whose content lacks the markbook shape still returns true, but leaves no
    // rows.
    EXPECT_TRUE(import(write("motorised.txt", "nothing\tat all\r\n")));
    EXPECT_EQ(table.rowCount(), 0);
}

TEST_F(Importers, PlainTextNamesAndFlexibleResults) {
    ASSERT_TRUE(import(write("class.txt", "Smith\tJohn\r\nAlone\r\n\tNoFamily\r\nBrown\tZoe\r\n")));
    // "Alone" has no given name and the next line has no family name, so only Smith and Brown
    // follow the header.
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.get(2, kUniFamily), "Brown");
    EXPECT_EQ(tools.fixedColumn(kUniPreferred), -1);

    // The gradebook layout keeps the decimal point and a leading minus sign.
    ASSERT_TRUE(import(write("grades.csv",
                             "Period,Name,Grade,x,y,Quiz  1,Test\r\n"
                             "1,\"Smith, John\",A,,,85.5,-3\r\n"
                             "1,NoComma,B,,,1,2\r\n")));
    EXPECT_FALSE(importer->isClassList());
    // The double space in "Quiz  1" is collapsed. "NoComma" cannot be split into family and given,
    // so only Smith's row is added (two rows in all).
    EXPECT_EQ(table.get(0, 14), "Quiz 1");
    EXPECT_EQ(table.get(1, kUniFamily), "Smith");
    EXPECT_EQ(table.get(1, 14), "85.5");
    EXPECT_EQ(table.get(1, 15), "-3");
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(resultNumberText("85.5%"), "85.5");
    EXPECT_EQ(resultNumberText("Abs"), "");
    // Digits, the point and a leading minus are kept, and everything else is dropped: "7-8" gives
    // "78".
    EXPECT_EQ(resultNumberText("7-8"), "78");

    ASSERT_TRUE(import(write("scores.csv",
                             "Score Report: Term 1\r\n"
                             "Per,Student Name,Q1\r\n"
                             ",,part\r\n"
                             "2,\"Jones, Amy\",-4.5\r\n")));
    // The title line is skipped. The sub-header "part" under Q1 adds a second column, "Q1part",
    // which holds the same result.
    EXPECT_EQ(table.get(0, 14), "Q1");
    EXPECT_EQ(table.get(0, 15), "Q1part");
    EXPECT_EQ(table.get(1, 14), "-4.5");
    EXPECT_EQ(table.get(1, 15), "-4.5");

    EXPECT_EQ(createImporter(tools, dir + "/marks.xls", hub), nullptr);
}

TEST_F(Importers, ColumnsBeyondTheTableAreDroppedNotWrapped) {
    std::string header = "Family,Given";
    std::string row = "Smith,John";
    for (int k = 2; k < 300; ++k) {
        header += ",T" + std::to_string(k);
        row += "," + std::to_string(k);
    }
    // A row of separators only, and one whose cells lie beyond the columns read.
    const std::string commas(200000, ',');
    const std::string far =
        "Jones,Amy" + std::string(248, ',') + "y" + std::string(1250, ',') + "x";
    ASSERT_TRUE(import(write("wide.csv", header + "\r\n" + row + "\r\n" + commas + "\r\n" + far)));
    EXPECT_EQ(table.get(1, kUniFamily), "Smith");
    EXPECT_EQ(table.get(3, kUniFamily), "Jones");
    // File column k lands at table column k + 14, so T241 fills the last of the 256 columns, and
    // file columns 242 to 299 fall outside the table.
    EXPECT_EQ(table.get(0, 255), "T241");
    EXPECT_EQ(table.columnCount(), 256);
    // Every cell left out counts: header and row beyond column 255, "y" and "x".
    EXPECT_EQ(tools.droppedCells(), 2 * (300 - 242) + 2);
    // Empty cells, including the 200000 separators, are not stored.
    EXPECT_LT(table.cellCount(), 600);
    // Column 0 of the header stays empty: no cell beyond the table turns up there.
    EXPECT_EQ(table.get(0, kUniClass), "");
}

TEST_F(Importers, NormaliseCleansAndMergesCourses) {
    EXPECT_EQ(courseWithoutYear("Year 10 Science", "Year 10"), "Science");
    EXPECT_EQ(courseWithoutYear("10SCI", "Year 10"), "SCI");
    EXPECT_EQ(courseWithoutYear("y10 Art", "Year 10"), "Art");
    EXPECT_EQ(courseWithoutYear("Art", ""), "Art");

    // The header is written at row 0 and no defaults row follows, so the added rows start at row
    // 1.
    tools.writeHeader(0);
    auto add = [&](int row, const char* course, const char* year) {
        JUniversalTableHelper::Row cells;
        cells[kUniFamily] = "F" + std::to_string(row);
        cells[kUniGiven] = "G";
        cells[kUniCourse] = course;
        cells[kUniYear] = year;
        tools.addRow(row, cells);
    };
    add(1, "Maths 1", "Year 10");
    add(2, "Maths 2", "Year 10");
    add(3, "Art", "Year 10");
    add(4, "Year 10 Music", "");
    add(5, "", "");
    // "Maths 1" and "Maths 2" merge as "Maths". A row without a year gets "Year X" and keeps its
    // course uncleaned, since there is no year to strip from it.
    tools.normalise();
    EXPECT_EQ(table.get(1, kUniCourse), "Maths");
    EXPECT_EQ(table.get(2, kUniCourse), "Maths");
    EXPECT_EQ(table.get(3, kUniCourse), "Art");
    EXPECT_EQ(table.get(4, kUniYear), "Year X");
    EXPECT_EQ(tools.courseList(), (std::vector<std::string>{"Year 10, Art", "Year 10, Maths",
                                                            "Year X, ", "Year X, Year 10 Music"}));
    EXPECT_EQ(JUniversalTableHelper::yearPart("Year 10, Maths"), "Year 10");
    EXPECT_EQ(JUniversalTableHelper::coursePart("Year 10, Maths"), "Maths");

    // Selecting a course skips every row of the other courses. unskipStudent matches the student
    // by "Family Given".
    tools.selectCourse("Year 10, Maths");
    EXPECT_FALSE(tools.isSkipped(1));
    EXPECT_TRUE(tools.isSkipped(3));
    tools.skipAll();
    tools.unskipStudent("F3 G");
    EXPECT_TRUE(tools.isSkipped(1));
    EXPECT_FALSE(tools.isSkipped(3));

    // A defaults row fills the empty courses and years.
    table.clear();
    tools.writeHeader(0);
    // The defaults row is written by hand: the marker goes in column 0, the course in column 1
    // (trimmed to "Drama"), and the year in column 2.
    table.put(1, 0, "QOLVN-1");
    table.put(1, 1, " Drama ");
    table.put(1, 2, "Year 9");
    add(2, "", "");
    tools.normalise();
    EXPECT_EQ(tools.courseList(), std::vector<std::string>{"Year 9, Drama"});
}

TEST_F(Importers, AnalyseCountsTheHeaderRow) {
    ASSERT_TRUE(import(write("one.csv", "Family,Given,Course\r\nSmith,John,\r\n")));
    // The Course header counts even though its only data cell is empty.
    EXPECT_TRUE(importer->hasCourses());
    EXPECT_EQ(splitTaskHeader("Essay|R").name, "Essay Rank");
    EXPECT_FALSE(splitTaskHeader("Essay|R").hasMaximum);
    EXPECT_EQ(splitTaskHeader("Test 1|50").maximum, "50");
}

}  // namespace
}  // namespace qo
