// The class statistics, student statistics, outcomes table and class roll: their column layouts,
// headings and rows as the table converter writes them, and the pages they make.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "foundation/notify_view.h"
#include "foundation/string_table.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "pages/printing.h"
#include "pages/tables.h"
#include "reports/report_registry.h"
#include "reports/statistics_reports.h"

namespace qo {
namespace {

// Empty pieces are kept, so n separators always give n + 1 pieces: "a\t\tb" gives "a", "", "b",
// and text with no separator comes back whole. substr with npos takes the rest of the text.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = text.find(separator, pos);
        out.push_back(text.substr(pos, end == std::string::npos ? end : end - pos));
        if (end == std::string::npos) return out;
        pos = end + 1;
    }
}

// Each test builds its own store bound to hub, and a preview laid out against the printer list's
// noPrinter entry.
class StatisticsReports : public ::testing::Test {
protected:
    StatisticsReports() {
        // Error lines are collected so tests can count them. Status-line and structure-change
        // notices are cleared without being recorded.
        hub.setHandler([this](JNotifyView& h) {
            if (h.testAndClear(kChannelWindow, kNotifyErrorLine)) errors.push_back(h.messageText());
            h.testAndClear(kChannelWindow, kNotifyStatusLine);
            h.testAndClear(kChannelStore, kStoreStructureChange);
        });
        preview.setPrinter(&printers.noPrinter());
    }

    JItem* addClass(const std::string& name) {
        JItem* c = store.newClass();
        c->set(kClassName, name);
        return c;
    }
    // The class is made current before newStudent. The full name is family then " Kim", and a
    // non-empty result goes into resultSlot(1).
    JItem* addStudent(JItem* klass, const std::string& family, const std::string& result = "") {
        store.setCurrentClass(klass);
        JItem* s = store.newStudent();
        s->set(kStudentFamily, family);
        s->set(kStudentGiven, "Kim");
        s->set(kStudentName, family + " Kim");
        if (!result.empty()) s->set(resultSlot(1), result);
        return s;
    }
    // New tasks get a maximum of 50 and are tagged unless told otherwise; toggleTaskTag flips the
    // tag of a fresh task on.
    JMkTaskItem* addTask(const std::string& name, const std::string& maximum = "50",
                         bool tagged = true) {
        JMkTaskItem* t = store.newTask();
        t->set(kTaskName, name);
        setTaskMaximumText(*t, maximum);
        if (tagged) store.toggleTaskTag(*t);
        return t;
    }
    void showAll() {
        store.setCurrentClass(nullptr);
        store.refreshView();
    }
    // The template lines, each split into cells.
    static std::vector<std::vector<std::string>> lines(JTableParameters& parameters) {
        JTableTemplate* t = parameters.getTemplate();
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < t->lineCount(); ++i) out.push_back(splitAt(t->line(i), '\t'));
        return out;
    }
    // The body rows the converter writes, each split into cells; "PAGE" for a page break.
    static std::vector<std::vector<std::string>> rows(JTableParameters& parameters) {
        JTableTextConverter converter;
        const std::vector<std::string> records = splitAt(converter.convert(parameters), '\x01');
        std::vector<std::vector<std::string>> out;
        std::string body = records.at(2);
        for (std::size_t p = body.find('\x03'); p != std::string::npos; p = body.find('\x03'))
            body.replace(p, 1, "\x02PAGE");
        for (const std::string& row : splitAt(body, '\x02'))
            if (!row.empty()) out.push_back(splitAt(row, '\t'));
        return out;
    }
    // Weeks, lessons per week and the name width percent go to the class roll's int preferences.
    // The start date and key letters go to its text preferences; both default to empty.
    void setRoll(int weeks, int lessons, int percent, const std::string& start = "",
                 const std::string& key = "") {
        store.setPreferenceInt(kPrefClassRoll, kPrefIntA, weeks);
        store.setPreferenceInt(kPrefClassRoll, kPrefIntB, lessons);
        store.setPreferenceInt(kPrefClassRoll, kPrefIntC, percent);
        store.setPreferenceText(kPrefClassRoll, kPrefStrA, start);
        store.setPreferenceText(kPrefClassRoll, kPrefStrB, key);
    }

    JNotifyView hub;
    std::vector<std::string> errors;
    JQotBuffer store{hub, nullptr, "/home/t/QO-Tally", [] { return 7; }};
    JPrinterList printers;
    JQotPreview preview;
};

TEST_F(StatisticsReports, ClassRollLayoutFitsEveryWidthOnThePage) {
    struct Case {
        const char* what;
        int weeks, lessons, percent;
        int32_t options;
        int columns;
        double day, family, given;
        bool leftOut;
    };
    const Case cases[] = {
        {"defaults", 10, 5, 100, 0, 50, 1.5, 10, 10, false},
        {"8 weeks of 3", 8, 3, 100, 0, 24, 2.5, 17.5, 17.5, false},
        {"names at 50%", 10, 5, 50, 0, 50, 1.7, 5, 5, false},
        {"with the ID", 10, 5, 100, kOptionIdColumn, 50, 1.5, 5, 5, false},
        {"60 lessons", 12, 5, 100, 0, 60, 1.25, 10, 10, false},
        // The names keep the width they have at the defaults; later weeks are left out.
        {"40 weeks: 15 fit", 40, 5, 100, 0, 75, 1, 10, 10, true},
        {"one week of 200", 1, 200, 100, 0, 75, 1, 10, 10, true},
        {"wide names, few lessons", 2, 1, 200, 0, 2, 1, 46.5, 46.5, false},
        {"no weeks", -3, 0, 100, 0, 0, 6, 47.5, 47.5, false},
    };
    // Worked from the table: the lesson and name columns always add to 95, or 85 with the ID
    // column. For 8 weeks of 3 that is 24 × 2.5 + 17.5 + 17.5 = 95, and for 40 weeks of 5 only 75
    // of the 200 lessons get columns, 75 × 1 + 10 + 10 = 95.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        setRoll(c.weeks, c.lessons, c.percent);
        // Flags and errors are reset for every case so one case's options and messages do not
        // carry into the next.
        preview.flags().clear();
        preview.flags().setBits(c.options);
        JMkClassRollTableParameters parameters(&preview.flags(), store, &store.allStudents());
        auto* roll = dynamic_cast<JTableTemplateRoll*>(parameters.getTemplate());
        ASSERT_NE(roll, nullptr);
        const std::vector<std::string> widths = lines(parameters).at(0);
        // The widths line has its name, five fixed columns and one column per lesson shown.
        ASSERT_EQ(widths.size(), 6u + static_cast<std::size_t>(c.columns));
        EXPECT_DOUBLE_EQ(roll->dayWidth, c.day);
        EXPECT_NEAR(roll->nameWidthFamily, c.family, 1e-9);
        EXPECT_NEAR(roll->nameWidthGiven, c.given, 1e-9);
        double total = 0;
        // Cell 0 is the line's name, so the sum starts at cell 1. Every width must be
        // non-negative, and together they must fill 100.
        for (std::size_t i = 1; i < widths.size(); ++i) {
            EXPECT_GE(std::stod(widths[i]), 0) << i;
            total += std::stod(widths[i]);
        }
        EXPECT_NEAR(total, 100, 1e-4);
        // A case reports exactly one error when lessons are left out and none otherwise.
        ASSERT_EQ(errors.size(), c.leftOut ? 1u : 0u);
        if (c.leftOut) {
            EXPECT_NE(errors[0].find("room for 75 of the 200 lessons"), std::string::npos);
        }
    }
}

TEST_F(StatisticsReports, ClassRollGroupsLessonsInWeeksUnderNumbersDatesAndKeys) {
    setRoll(3, 2, 100, "6/1/2014", "P,A,L");
    JMkClassRollTableParameters parameters(&preview.flags(), store, &store.allStudents());
    const auto l = lines(parameters);
    // Per week: spanning first lesson, then the last with the thick rule.
    EXPECT_EQ(l[1], (std::vector<std::string>{"ColumnFlags", "6", "16390", "1053186", "1052672",
                                              "1052678", "17926", "19462", "17926", "19462",
                                              "17926", "19462"}));
    EXPECT_EQ(l[2].back(), "9");
    // The week label sits over the first lesson of each week, and the second lesson's caption is
    // blank. The key letters P, A and L go down cell 2, one per caption line.
    EXPECT_EQ(l[3], (std::vector<std::string>{" ", " ", "P", "", "Student", "WK 1", " ", "WK 2",
                                              " ", "WK 3", " "}));
    // The dates step a week from 6/1/2014: 06/01/14, 13/01/14, 20/01/14.
    EXPECT_EQ(l[4], (std::vector<std::string>{" ", " ", "A", "", "ID", "06/01/14", " ", "13/01/14",
                                              " ", "20/01/14", " "}));
    EXPECT_EQ(l[5][2], "L");
    EXPECT_EQ(l[9],
              (std::vector<std::string>{"#", "$", "$", "$", "$", " ", " ", " ", " ", " ", " "}));

    // "next Monday" is no date, so the date line is blank and one error names the expected format.
    setRoll(2, 1, 100, "next Monday");
    JMkClassRollTableParameters undated(&preview.flags(), store, &store.allStudents());
    const auto u = lines(undated);
    EXPECT_EQ(u[1][6], "19462");  // one lesson a week: a rule after every column
    EXPECT_EQ(u[4][5], " ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("format dd/mm/yyyy with this separator /"), std::string::npos);
}

TEST_F(StatisticsReports, ClassRollOfAllStudentsGivesEveryClassItsPagesSortedByName) {
    JItem* a = addClass("7A");
    a->set(kClassTeacherGiven, "Ann");
    a->set(kClassTeacherFamily, "Lee");
    addClass("7B");  // no students: still a page
    addStudent(a, "Young");
    addStudent(a, "Adams");
    showAll();
    setRoll(10, 5, 100);
    const int before = store.view().count();
    // Class 7B has no students yet still gets a page, giving two. The report leaves the view's
    // count as it was.
    makeClassRollReport(store, preview, 0);
    EXPECT_EQ(preview.lastReportKind(), kReportClassRoll);
    ASSERT_EQ(preview.pages().pageCount(), 2);
    EXPECT_EQ(store.view().count(), before);
    JStringTable first;
    preview.pages().pageAt(0)->exportTo(first);
    EXPECT_EQ(first.get(2, 0), "Class Roll");
    EXPECT_EQ(first.get(3, 0), "7A, Ann Lee.");
    // Young was added before Adams, so finding Adams on an earlier row shows the roll is sorted by
    // family name.
    int adams = -1, young = -1;
    for (int r = 0; r < first.rowCount(); ++r) {
        if (first.get(r, 1) == "Adams") adams = r;
        if (first.get(r, 1) == "Young") young = r;
    }
    EXPECT_GE(adams, 0);
    EXPECT_GT(young, adams);
    EXPECT_TRUE(preview.flags().testAll(kOptionGrid));
    // Every caption of the roll, the Key ones included, is set in the small type its rows are
    // sized for.
    for (const char* style : {"HeadingClassRoll", "HeadingLeft", "HeadingRight", "HeadingCentre"})
        EXPECT_EQ(preview.pages().pageAt(0)->textStyles().find(style)->font.size, 8) << style;
}

TEST_F(StatisticsReports, ClassRollOfAMarkbookWithoutClassesSaysWhyItIsEmpty) {
    showAll();
    makeClassRollReport(store, preview, 0);
    ASSERT_EQ(preview.pages().pageCount(), 1);
    JStringTable page;
    preview.pages().pageAt(0)->exportTo(page);
    EXPECT_EQ(page.get(2, 0), "Class Roll");
    // The page explains the empty roll on row 5, and the same reason goes out once as an error.
    EXPECT_EQ(page.get(5, 0).rfind("The markbook has no classes", 0), 0u) << page.get(5, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("has no classes"), std::string::npos);
}

TEST_F(StatisticsReports, ClassStatisticsRowsAndTheDetailedBlocks) {
    JItem* a = addClass("7A");
    JItem* b = addClass("7B");
    JItem* c = addClass("7C");
    addTask("Test");
    addTask("Grade", "A");
    addStudent(a, "Brown", "40")->set(resultSlot(2), "5");
    addStudent(a, "Adams", "30");
    addStudent(b, "Smith", "20");
    (void)c;  // no students: blanks, not "nan"
    showAll();
    store.computeStatistics();
    preview.flags().clear();
    JMkClassStatisticsTableParameters plain(&preview.flags(), store, &store.allStudents());
    const auto p = rows(plain);
    ASSERT_EQ(p.size(), 2u);
    // Test, traced: mean of 40, 30 and 20 is 30.00, and 10.00 is √((10² + 0² + 10²) / 2). 20.00,
    // 30.00 and 40.00 follow in cells 7 to 9.
    EXPECT_EQ(p[0], (std::vector<std::string>{"", "Test", "50", "30.00", "10.00", "3", "0", "20.00",
                                              "30.00", "40.00", "3", "0"}));
    // A maximum that is not a number has no mean, spread or range.
    EXPECT_EQ(p[1][1], "Grade");
    for (int cell : {3, 4, 7, 8, 9}) EXPECT_EQ(p[1][static_cast<std::size_t>(cell)], "") << cell;

    const int shown = store.view().count();
    JMkClassStatisticsDetailTableParameters detailed(&preview.flags(), store, &store.allStudents());
    const auto d = rows(detailed);
    // There are four groups: 7A, 7B, 7C and all students. Each has a header row and a row for each
    // of the two tasks, so 4 × 3 = 12.
    ASSERT_EQ(d.size(), 12u);  // three classes and all students, each with two tasks
    EXPECT_EQ(d[0][0], "7A");
    // Cell 3 of 7A's Test row is (40 + 30) / 2 = 35.00. 7B has only Smith's 20.00, and 7C has a
    // count of 0 with a blank mean.
    EXPECT_EQ(d[1][3], "35.00");
    EXPECT_EQ(d[4][3], "20.00");
    EXPECT_EQ(d[6][0], "7C");
    EXPECT_EQ(d[7][5], "0");
    EXPECT_EQ(d[7][3], "");
    EXPECT_EQ(d[9][0], store.allStudents().name());
    EXPECT_EQ(d[10][3], "30.00");
    EXPECT_EQ(store.view().count(), shown);

    // With no tagged task and no current task there is nothing to report, so no rows.
    store.tagAllTasks(false);
    store.setCurrentTask(nullptr);
    JMkClassStatisticsTableParameters none(&preview.flags(), store, &store.allStudents());
    EXPECT_TRUE(rows(none).empty());
}

TEST_F(StatisticsReports, StudentStatisticsBlocksWithWidthsAndPageBreaks) {
    JItem* a = addClass("7A");
    addTask("Test");
    JItem* brown = addStudent(a, "Brown", "40");
    addStudent(a, "Adams", "30");
    JItem* smith = addStudent(a, "Smith", "20");
    showAll();
    store.setCurrentStudent(nullptr);
    store.toggleStudentTag(*brown);
    store.toggleStudentTag(*smith);
    store.computeStatistics();
    preview.flags().clear();
    JMkStudentStatisticsTableParameters together(&preview.flags(), store, &store.allStudents());
    const auto l = lines(together);
    // The nine stat columns share what the first two leave: (100 − 2 − 18) / 9 = 8.888889 each.
    EXPECT_EQ(l[0], (std::vector<std::string>{"ColumnWidths", "2", "18.000000", "8.888889",
                                              "8.888889", "8.888889", "8.888889", "8.888889",
                                              "8.888889", "8.888889", "8.888889", "8.888889"}));
    const auto r = rows(together);
    // Only Brown and Smith are tagged, and each gets a block-start row and a Test row, so four
    // rows.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0][0], kRowBlockStart + std::string("Brown Kim"));  // a block of its rows
    EXPECT_EQ(r[0][2], "Result");
    EXPECT_EQ(r[1], (std::vector<std::string>{"", "Test", "40", "50", "1", "3", "30.00", "10.00",
                                              "20.00", "30.00", "40.00"}));
    // Smith's 20 is the lowest of 40, 30 and 20, so Smith gets 3 in the column where Brown has 1.
    EXPECT_EQ(r[3][4], "3");

    preview.flags().setBits(kOptionSeparateItems);
    JMkStudentStatisticsTableParameters separate(&preview.flags(), store, &store.allStudents());
    const auto s = rows(separate);
    // Separate items puts a "PAGE" row between the two students' blocks.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[2][0], "PAGE");
}

TEST_F(StatisticsReports, OutcomesTableCaptionsOutcomesThenTaggedTasks) {
    JItem* a = addClass("7A");
    JMkTaskItem* test = addTask("Term Test");
    test->set(kTaskDecimalPlaces, "1");
    JItem* o = store.newOutcome();
    o->set(kOutcomeName, "Working Scientifically");
    addStudent(a, "Brown", "40");
    showAll();
    preview.flags().clear();
    JMkStudentOutcomesTableParameters parameters(&preview.flags(), store, &store.allStudents());
    const auto l = lines(parameters);
    ASSERT_EQ(l.size(), 10u);
    // Ten columns at least, each indented with borders; a blank one gives way to the level names.
    EXPECT_EQ(l[1].size(), 6u + 9u);
    EXPECT_EQ(l[1][6], std::to_string(kColIndent | kColCodes | 6));  // levels are codes
    EXPECT_EQ(l[2][7], "5");
    EXPECT_EQ(l[3][5], " ");
    // In the caption line, outcomes start at cell 5 and tagged tasks follow, each with its maximum
    // in parentheses.
    EXPECT_EQ(l[8][5], "\x05Working Scientifically");
    EXPECT_EQ(l[8][6], "\x05Term Test (50)");
    EXPECT_EQ(l[8][7], " ");
    const auto r = rows(parameters);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "1");
    EXPECT_EQ(r[0][1], "7A");
    EXPECT_EQ(r[0][2], "Brown");
    // Term Test has one decimal place, so Brown's 40 prints as 40.0.
    EXPECT_EQ(r[0][6], "40.0");

    // With no outcome tagged every outcome is printed, and the tagged tasks after them all fit:
    // two outcomes and nine tasks are eleven columns, on a page turned for their room.
    store.newOutcome()->set(kOutcomeName, "Communicating");
    for (int i = 0; i < 8; ++i) addTask("Task " + std::to_string(i));
    preview.flags().setBits(kOptionLandscape);
    JMkStudentOutcomesTableParameters more(&preview.flags(), store, &store.allStudents());
    const auto m = lines(more);
    // The flags are cleared after the landscape table so only the split page applies below.
    preview.flags().clear();
    ASSERT_GE(m[1].size(), 6u + 11u);
    // Cells 5 and 6 are the outcomes, 7 is Term Test, and 8 to 15 are Task 0 to Task 7.
    EXPECT_EQ(m[8][15], "\x05Task 7 (50)");

    // Forty columns on a split page: the task to one decimal keeps the width "50.0" needs at the
    // smallest size (four figures of about 1.2 mm and the indent, of a half page), not 1.05%.
    store.setPreferenceInt(kPrefClassRoll, kPrefIntD, 40);
    preview.flags().setBits(kOptionSplitPage);
    JMkStudentOutcomesTableParameters split(&preview.flags(), store, &store.allStudents());
    const auto half = lines(split);
    // The widths line has its name in cell 0, so width cell 8 is the column captioned in cell 7,
    // Term Test. Width cell 6 is the first outcome.
    EXPECT_GE(std::stod(half[0][8]) * 950 / 100, 55.9);
    // An outcome column holds its longest level name, "Outstanding", whole at that size.
    EXPECT_GE(std::stod(half[0][6]) * 950 / 100, 139.9);
}

TEST_F(StatisticsReports, RegisteredCommandsRunEachReportAgain) {
    addStudent(addClass("7A"), "Brown", "40");
    addTask("Test");
    showAll();
    static const MarksExtraTicks noTicks;
    // Each kind is made the last report, run again through its registered command, and previewed
    // into at least one page.
    registerReports(preview, noTicks);
    for (int kind : {kReportStatistics, kReportStudentStatistics, kReportOutcomes}) {
        SCOPED_TRACE(kind);
        preview.setLastReportKind(kind);
        ASSERT_TRUE(preview.runReportCommand(kind, store));
        EXPECT_EQ(preview.lastReportKind(), kind);
        ASSERT_TRUE(preview.makePreview(store));
        EXPECT_GE(preview.pages().pageCount(), 1);
    }
    // The outcomes report with the alternate option is the outcome paragraphs.
    preview.controls.alternate = true;
    // With alternate set the outcomes report is made without table parameters.
    makeOutcomesReport(store, preview, 0, 0);
    EXPECT_EQ(preview.tableParameters(), nullptr);
    EXPECT_EQ(preview.lastReportKind(), kReportOutcomes);
}

}  // namespace
}  // namespace qo
