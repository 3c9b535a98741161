// The paragraph reports: the records each maker writes for a small markbook, and that they lay
// out as pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc_fixture.h"
#include "foundation/resource_strings.h"
#include "reports/paragraph_reports.h"

namespace qo {
namespace {

using Records = std::vector<std::string>;

// The records of a content text; a text record is shown with a leading "T:".
Records records(const std::string& content) {
    // Each piece of the content cut at kRecordSeparator becomes one record. Only a piece whose
    // first character is kTextRecord is rewritten, with that character swapped for "T:". Markers
    // such as " " and "." pass through unchanged, so the expected lists can tell text apart from
    // layout.
    Records out;
    for (const auto piece : splitSkipping(content, kRecordSeparator)) {
        out.push_back(piece.front() == kTextRecord ? "T:" + std::string(piece.substr(1))
                                                   : std::string(piece));
    }
    return out;
}

// The store, addClass, addStudent and showAll come from calctest::CalcTest. The file name and
// course strings set here are what kHeading expects: "2026, Science." is kPrefStrB then kPrefStrA,
// and "Year 9 Science.mk" is the file name without its folder.
class ParagraphReports : public calctest::CalcTest {
protected:
    ParagraphReports() {
        store->setFileName("/home/t/marks/Year 9 Science.mk");
        store->setPreferenceText(kPrefCourse, kPrefStrA, "Science");
        store->setPreferenceText(kPrefCourse, kPrefStrB, "2026");
        klass = addClass("9S");
        klass->set(kClassTeacherGiven, "Kim");
        klass->set(kClassTeacherFamily, "Lee");
        ann = addStudent(klass, "Ann");
        bob = addStudent(klass, "Bob");
        showAll();
    }
    // Makes the report of the given kind and returns its content as records. Options defaults to
    // 1, the value the tests also pass to JRendererFlags when they build flags themselves.
    Records make(int kind, int32_t options = 1) {
        JRendererFlags flags(options);
        return records(makeParagraphReport(*store, flags, kind).content);
    }

    JMkClassItem* klass = nullptr;
    JItem* ann = nullptr;
    JItem* bob = nullptr;
};

// These are the heading records a report starts with while no class is current. withHeading puts
// them in front of a body so a whole report compares in one check.
const Records kHeading = {"T:~All students", "T:~2026, Science.", "T:~Year 9 Science.mk"};

Records withHeading(const Records& body) {
    Records out = kHeading;
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST_F(ParagraphReports, NotesSayWhenThereAreNone) {
    const struct {
        int kind;
        const char* message;
    } cases[] = {
        {kReportStudentNotes, "There are no student notes."},
        {kReportTaskNotes, "There are no task notes."},
        {kReportClassNotes, "There are no class notes."},
        {kReportComments, "There are no report comments."},
    };
    // Each kind with no notes gives the heading, one blank record and its own message. c.kind is
    // printed on failure to name the kind.
    for (const auto& c : cases)
        EXPECT_EQ(make(c.kind), withHeading({" ", std::string("T:") + c.message})) << c.kind;
    // With 9S current, the first heading record names the class and teacher instead of "All
    // students".
    store->setCurrentClass(klass);
    EXPECT_EQ(make(kReportClassNotes).front(), "T:~9S, Kim Lee.");
}

TEST_F(ParagraphReports, NotesPrintLinesAndTheTeachersWordsAsText) {
    ann->setMultiLineText(kStudentNote, "A\r\nB\r\nC");
    ann->set(kStudentID, "1234");
    bob->setMultiLineText(kStudentNote, "R&D project");
    // Each note is a block: it moves whole to the next page rather than leave a line behind.
    const std::string block = "&block:\x04";
    // Ann's name record carries her ID after a comma and Bob's has none. Each line of a note is
    // its own text record, and the "&" in Bob's note stays plain text.
    EXPECT_EQ(make(kReportStudentNotes),
              withHeading({block, " ", "T:!" + ann->name() + ", 1234", "T:A", "T:B", " ", "T:C",
                           block, " ", "T:!" + bob->name(), "T:R&D project"}));
    // Detailed: every student, "<No note>" for the ones without; separate: a page each.
    bob->setMultiLineText(kStudentNote, "");
    // Bob's note is now empty, yet the detailed option still gives him a block holding "<No
    // note>". Separate items ends each block with a "." record.
    EXPECT_EQ(make(kReportStudentNotes, kOptionDetailed | kOptionSeparateItems),
              withHeading({block, " ", "T:!" + ann->name() + ", 1234", "T:A", "T:B", " ", "T:C",
                           ".", block, " ", "T:!" + bob->name(), "T:<No note>", "."}));
    // Tagged students only, once one is tagged.
    store->toggleStudentTag(*bob);
    EXPECT_EQ(make(kReportStudentNotes), withHeading({" ", "T:There are no student notes."}));
}

TEST_F(ParagraphReports, StudentReportTasksOutcomesAndComment) {
    JMkTaskItem* essay = addTask("Essay", "20");
    JMkTaskItem* grade = addTask("Grade");
    JMkTaskItem* place = addTask("Place");
    JMkTaskItem* oral = addTask("Oral", "0");
    JMkTaskItem* ungraded = addTask("Poster", "x");
    // Grade cuts the Essay mark at 12 for A and 0 for B, and Place ranks the Essay marks. Grade is
    // never tagged, so it has no row of its own, yet the Essay row shows A because Ann's 15 is at
    // least 12.
    define(grade, tokens("GradeCutoff", {klass}, {essay}, {"A", "B"}, {"12", "0"}));
    define(place, tokens("Rank", {klass}, {essay}));
    set(ann, essay, "15");
    set(bob, essay, "9");
    set(ann, oral, "7");
    set(ann, ungraded, "Abs");
    for (JItem* t : {static_cast<JItem*>(essay), static_cast<JItem*>(place),
                     static_cast<JItem*>(oral), static_cast<JItem*>(ungraded)}) {
        store->toggleTaskTag(*t);
    }
    JMkOutcomeItem* outcome = store->newOutcome();
    outcome->set(kOutcomeName, "Writes");
    outcome->setMultiLineText(kOutcomeNote, "Writes\r\nclearly");
    store->toggleOutcomeTag(*outcome);
    ann->setMultiLineText(kStudentComment, "Good work.");
    store->toggleStudentTag(*ann);
    // Traced for Essay: mean (15 + 9) / 2 = 12.00, percent 15 / 20 = 75%, rank 1 of 2. On Oral
    // only Ann has a mark, so the mean is her 7.00. Only Ann is tagged, so hers is the only block.
    const Records expected = {
        "T:!Student Report for 2026 Science",
        "&block:\x04^" + ann->name() + " (continued) - 9S",  // the student's block
        " ",
        "T:^" + ann->name() + " - 9S",
        "T:.Task......\tMark......\tMean......\tPercent...\tRank......\tGrade.....",
        "T:|Essay\t  15 / 20\t  12.00\t  75%\t  1 / 2 \t  A",
        "T:|Place\t  1 / 2\t \t \t  ",
        // A maximum of 0 gives no percentage; a maximum that is no number no numbers at all.
        "T:|Oral\t  7 / 0\t  7.00\t  0%\t  1 / 2 \t  ",
        "T:|Poster\t  Abs\t \t \t  ",
        " ",
        "T:.Outcome.................................\tLevel.....",
        "T:|Writes clearly\t",  // and the level, checked below
        " ",
        "T:!Report Comment:",
        "T:Good work.",
        "T:\"Teacher: Kim Lee",
    };
    const Records made = make(kReportStudentReport);
    // The sizes are compared first so the loop can index both lists. Record 11, the outcome row,
    // is only checked for its start below.
    ASSERT_EQ(made.size(), expected.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (i != 11) {
            EXPECT_EQ(made[i], expected[i]) << i;
        }
    }
    // rfind from position 0 returns 0 only when the record begins with the given text.
    EXPECT_EQ(made[11].rfind("T:|Writes clearly\t", 0), 0U);

    // The report lays out as pages.
    JRendererFlags flags(1);
    JParagraphRendererFactory factory(&flags);
    JRenderGraphicsPages doc;
    EXPECT_EQ(doc.renderAll(makeStudentReport(*store, flags).content, 1, factory, nullptr, nullptr),
              RenderEnd::Complete);
    EXPECT_EQ(doc.pageCount(), 1);

    // Alternate: no mean and no rank; separate: each student's page starts with the title.
    store->toggleStudentTag(*bob);
    const Records alternate = make(kReportStudentReport, kOptionAlternate | kOptionSeparateItems);
    EXPECT_EQ(alternate[4], "T:.Task......\tMark......\tPercent...\tGrade.....");
    EXPECT_EQ(alternate[5], "T:|Essay\t  15 / 20\t  75%\t  A");
    // The first "." record ends Ann's page, and the record after it opens Bob's page with the
    // title again.
    const auto page = std::find(alternate.begin(), alternate.end(), ".");
    ASSERT_NE(page, alternate.end());
    EXPECT_EQ(*(page + 1), "T:!Student Report for 2026 Science");

    // A student whose class is gone prints blanks for the class and the teacher.
    store->toggleStudentTag(*bob);
    ann->setInt(kStudentClassKey, 999);
    const Records orphan = make(kReportStudentReport);
    EXPECT_EQ(orphan[3], "T:^" + ann->name() + " - ");
    EXPECT_EQ(orphan.back(), "T:\"Teacher:  ");
}

TEST_F(ParagraphReports, OutcomeLevelsPlainAndDetailed) {
    JMkOutcomeItem* outcome = store->newOutcome();
    outcome->set(kOutcomeName, "Reads");
    outcome->set(kOutcomeCode, "R1");
    store->toggleStudentTag(*ann);
    // With the alternate option, records 3 to 5 are a blank, the tagged Ann's name and a header
    // padded with dots. The plain row starts with "<No outcome>", and the detailed one starts with
    // the code R1, then the name.
    const Records plain = make(kReportOutcomes, kOptionAlternate);
    EXPECT_EQ(Records(plain.begin() + 3, plain.begin() + 6),
              (Records{" ", "T:!" + ann->name(),
                       "T:.Outcome" + std::string(73, '.') + "\tLevel" + std::string(15, '.')}));
    EXPECT_EQ(plain[6].rfind("T:><No outcome>\t", 0), 0U);
    const Records detailed = make(kReportOutcomes, kOptionAlternate | kOptionDetailed);
    EXPECT_EQ(detailed[6].rfind("T:>R1\tReads\t\t", 0), 0U);
}

TEST_F(ParagraphReports, AReportTooLongForOneContentSaysItIsCut) {
    std::string note;
    // This note is 33000 lines of six characters each. The report counts what it leaves out in
    // dropped and shows a message formatted from that count.
    for (int i = 0; i < 33000; ++i) note += "line\r\n";
    ann->setMultiLineText(kStudentNote, note);
    JRendererFlags flags(1);
    const ParagraphReport report = makeNotesReport(*store, flags, kReportStudentNotes);
    EXPECT_GT(report.dropped, 0);
    EXPECT_TRUE(shownContains(formatMessage(21500, {report.dropped})));
}

}  // namespace
}  // namespace qo
