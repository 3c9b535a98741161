// The graph reports: the bins and axes of the distribution, the records each maker writes for a
// small markbook, and markbooks that cannot be drawn, laid out as pages without fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc_fixture.h"
#include "foundation/resource_strings.h"
#include "reports/graph_reports.h"
#include "reports/marks_report.h"
#include "reports/report_registry.h"

namespace qo {
namespace {

using Texts = std::vector<std::string>;

// Each row gives a maximum, the lowest and highest result and the detailed flag, with the step and
// bin count that distributionBins must choose. In every row step times bins reaches the maximum:
// 20 x 5 = 100, 50 x 2 = 100 and 100 x 50 = 5000. Only the 0.5 row passes it, with one bin of 1.
TEST(DistributionAxes, BinsAndFrequencyAxis) {
    const struct {
        double maximum, lowest, highest;
        bool detailed;
        double step;
        int bins;
    } bins[] = {
        {100, 35, 92, false, 5, 20},  // 5.7 -> 5
        {100, 35, 92, true, 2, 50},   // 2.85 -> 2
        {20, 8, 19, false, 1, 20},    // 1.1 -> 1; below 50 the steps are not rounded
        {100, 20, 60, false, 5, 20},  // 4 -> 5
        {100, 20, 60, true, 2, 50},   // 2 -> 2
        {1000, 0, 900, false, 10, 100},  {1000, 0, 1000, true, 10, 100},  // 50 -> 10
        {5000, 0, 5000, false, 50, 100},  // 500 -> 10, 500 bins -> 100 of 50
        {0.5, 0, 0.5, false, 1, 1},       // below one step: one bin
        {100, 200, 0, false, 1, 100},     // no results
    };
    // Several rows share a maximum of 100 or 1000, so the trace narrows a failure to the maximum,
    // not to one row.
    for (const auto& c : bins) {
        SCOPED_TRACE(c.maximum);
        const DistributionBins b = distributionBins(c.maximum, c.lowest, c.highest, c.detailed);
        EXPECT_DOUBLE_EQ(b.step, c.step);
        EXPECT_EQ(b.bins, c.bins);
    }
    // For each peak frequency, the axis maximum is above the peak and is a whole number of
    // divisions. For example, 37 gives 40 in 8 divisions of 5, 260 gives 275 in 11 of 25, and a
    // peak of 0 still gets a maximum of 1.
    const struct {
        int peak, maximum, divisions;
    } axes[] = {{0, 1, 1}, {7, 8, 8}, {37, 40, 8}, {260, 275, 11}, {1000, 1050, 10}};
    for (const auto& c : axes) {
        const FrequencyAxis a = frequencyAxis(c.peak);
        EXPECT_EQ(a.maximum, c.maximum) << c.peak;
        EXPECT_EQ(a.divisions, c.divisions) << c.peak;
    }
}

// Builds classes 9A, 9B and 9C with two students each, and one task Test out of 50 that every
// report below draws. The results are 10 and 20, then 30 and 40, then 45 and N, so five students
// have numbers.
class GraphReports : public calctest::CalcTest {
public:
    using calctest::CalcTest::store;
    GraphReports() {
        store->setFileName("/home/t/Year 9.mk");
        for (const char* name : {"9A", "9B", "9C"}) classes.push_back(addClass(name));
        test = addTask("Test", "50");
        const char* results[3][2] = {{"10", "20"}, {"30", "40"}, {"45", "N"}};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 2; ++i) {
                // Names run from A: class c's students are 'A' + 2c and the next letter. So
                // students[3] is D in 9B with 40, and students[0] is A in 9A with 10.
                JItem* s =
                    addStudent(classes[c], std::string(1, static_cast<char>('A' + 2 * c + i)));
                set(s, test, results[c][i]);
                students.push_back(s);
            }
        }
        // All six students are shown and Test is current; the view counts of 6 and the 'Test'
        // titles checked below depend on this.
        showAll();
        store->setCurrentTask(test);
    }
    // The content's records: a text record shown with "T:", a graph record by its fields.
    Texts make(int kind, int32_t options = 0) {
        JRendererFlags flags(options);
        content = makeGraphReport(*store, flags, kind).content;
        Texts out;
        for (const auto piece : splitSkipping(content, kRecordSeparator)) {
            out.push_back(piece.front() == kTextRecord ? "T:" + std::string(piece.substr(1))
                                                       : std::string(piece));
        }
        return out;
    }
    // The fields of the first record holding the keyword, markbook words without their mark.
    Texts graphRecord(int kind, const std::string& keyword, int32_t options = 0) {
        for (const std::string& r : make(kind, options)) {
            if (r.find(keyword) == std::string::npos) continue;
            Texts fields;
            for (const GraphField& f : graphFields(r)) fields.emplace_back(f.words());
            return fields;
        }
        return {};
    }
    // The content laid out with the graph renderer on A4: the pages it takes.
    int pages() {
        JRendererFlags flags(1);
        JGraphRendererFactory factory(&flags);
        JRenderGraphicsPages doc;
        EXPECT_EQ(doc.renderAll(content, 1, factory, nullptr, nullptr), RenderEnd::Complete);
        return doc.pageCount();
    }
    // Returns an empty list when from is past the last field, so a short record fails the
    // comparison instead of reading out of range.
    static Texts tail(const Texts& fields, std::size_t from) {
        return from < fields.size() ? Texts(fields.begin() + static_cast<long>(from), fields.end())
                                    : Texts();
    }

    // Classes are kept in creation order; students holds the six students class by class, two per
    // class.
    std::vector<JMkClassItem*> classes;
    std::vector<JItem*> students;
    JMkTaskItem* test = nullptr;
    // The last report made by make, read by pages().
    std::string content;
};

// The axis fields give 3 classes and a Result axis to 50. They are followed by one colour per bar
// and then the four statistics of each class.
TEST_F(GraphReports, ComparisonHasFourBarsPerClassAndFourKeys) {
    const Texts f = graphRecord(kReportGraphComparison, "&barchart");
    ASSERT_GE(f.size(), 21u);
    EXPECT_EQ(f[13], "6");  // filled, labels one division wide
    EXPECT_EQ(f[14], "Test Comparison");
    EXPECT_EQ(Texts(f.begin() + 15, f.begin() + 21),
              (Texts{"Class", "3", "3", "Result", "50", "10"}));
    // The bar count of 12 is 3 classes times 4 statistics. With two results the expected median is
    // the higher one, so 9A's 10 and 20 give mean 15 and median 20. 9C's single number, 45, fills
    // all four.
    Texts expected = {"GraphRed", "9A", "9B", "9C", "12"};
    for (int i = 0; i < 3; ++i)
        for (const char* c : {"GraphRed", "GraphBlue", "GraphGreen", "GraphYellow"})
            expected.push_back(c);
    // low, mean, median, high of each class; "N" is no number
    for (const char* v : {"10", "15", "20", "20", "30", "35", "40", "40", "45", "45", "45", "45"})
        expected.push_back(v);
    EXPECT_EQ(tail(f, 21), expected);
    // There is one key record per bar colour, four in all.
    const Texts all = make(kReportGraphComparison);
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(),
                      [](const std::string& r) { return r.find("&key") != std::string::npos; }),
        4);
    EXPECT_EQ(pages(), 1);
    // The statistics left in the task are those of the shown students again.
    EXPECT_EQ(test->getReal(kTaskHigh), 45);
}

// Checks the histogram's axis fields, the count in each bin, and the mean and median markers given
// as percentages of the maximum.
TEST_F(GraphReports, DistributionCountsBinsAndMarksMeanAndMedian) {
    // Colours off: silver bars.
    store->setPreferenceInt(kPrefAppearance, kPrefFlags, 0);
    const Texts f = graphRecord(kReportGraphDistribution, "&histogram");
    ASSERT_GE(f.size(), 22u);
    EXPECT_EQ(f[14], "Test Distribution");
    // Results 10 to 45 of 50: step 3.5 -> 2 (maximum 50), 25 bins; peak 1 -> frequency 0-2.
    EXPECT_EQ(Texts(f.begin() + 15, f.begin() + 22),
              (Texts{"Result", "50", "10", "Frequency", "2", "2", "Silver"}));
    // With step 2, each result falls in bin result / 2, rounded down. So 10, 20, 30 and 40 land in
    // bins 5, 10, 15 and 20, and 45 lands in bin 22 (22.5 rounded down). N counts nowhere. Each
    // bin holds at most one result, which matches the peak of 1.
    Texts bins(25, "0");
    for (int bin : {5, 10, 15, 20, 22}) bins[static_cast<std::size_t>(bin)] = "1";
    // The mean is (10 + 20 + 30 + 40 + 45) / 5 = 29 and the median of the five is 30, shown as 58
    // and 60 percent of 50.
    Texts expected = bins;
    expected.push_back("Extra:Mean:58");    // 29 of 50
    expected.push_back("Extra:Median:60");  // 30 of 50
    EXPECT_EQ(tail(f, 22), expected);
}

// With kOptionSeparateItems each class gets its own title text and histogram: three of each, laid
// out on three pages. The 9B title is checked by its exact words.
TEST_F(GraphReports, DistributionPerClassGivesEachClassItsPages) {
    const Texts all = make(kReportGraphDistribution, kOptionSeparateItems);
    EXPECT_EQ(std::count(all.begin(), all.end(), "T:~9B, Teacher Given Teacher Family."), 1);
    EXPECT_EQ(std::count_if(
                  all.begin(), all.end(),
                  [](const std::string& r) { return r.find("&histogram") != std::string::npos; }),
              3);
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(store->view().count(), 6);  // the view is put back
}

// After the class names and count, the record lists colours and then the points, read in pairs as
// column position and result. 9A is at 0 with 20 then 10, 9B at 33 with 40 then 30, and 9C at 67
// with 45 alone; N is left out.
TEST_F(GraphReports, ScatterPlacesEachClassInItsColumnHighestFirst) {
    const Texts f = graphRecord(kReportGraphScatter, "&scatter", kOptionDetailed);
    ASSERT_GE(f.size(), 21u);
    EXPECT_EQ(f[13], "14");  // filled, detailed, labels one division wide
    Texts expected = {"9A", "9B", "9C", "12"};
    for (int i = 0; i < 12; ++i) expected.push_back("GraphGreen");
    for (const char* v : {"0", "20", "0", "10", "33", "40", "33", "30", "67", "45"})
        expected.push_back(v);
    EXPECT_EQ(tail(f, 21), expected);
    // The view again holds all six students after the report.
    EXPECT_EQ(store->view().count(), 6);

    // Without kOptionDetailed the same record carries a 1 at fields 16 and 17, and names the group
    // 'All students' at field 21 instead of listing the class names.
    const Texts plain = graphRecord(kReportGraphScatter, "&scatter");
    EXPECT_EQ(Texts(plain.begin() + 16, plain.begin() + 18), (Texts{"1", "1"}));
    EXPECT_EQ(plain[21], "All students");
    EXPECT_EQ(pages(), 1);
}

// Eleven more tasks make twelve. Toggling every task's tag must leave all twelve tagged, which the
// task count of 12 checked below needs. Student A is tagged so the chart is drawn for A.
TEST_F(GraphReports, ProgressHeightGrowsWithTheTasksUpToItsCap) {
    for (int i = 0; i < 11; ++i) addTask("T" + std::to_string(i));
    for (JItem* t : store->tasks()) store->toggleTaskTag(*t);
    students[0]->setBits(kStudentFlags, kStudentTagged);
    const Texts portrait = graphRecord(kReportGraphProgress, "&sidewaybar");
    ASSERT_GE(portrait.size(), 21u);
    EXPECT_EQ(portrait[3], "-150");  // 12 x 14 = 168, capped
    EXPECT_EQ(portrait[13], "98");   // 2 | 0x60
    EXPECT_EQ(portrait[14], "Student A");
    // The task axis spans all twelve tagged tasks.
    EXPECT_EQ(Texts(portrait.begin() + 18, portrait.begin() + 21), (Texts{"Task", "12", "12"}));
    EXPECT_EQ(portrait[21], "Test");
    EXPECT_EQ(portrait[33], "36");  // colour count
    // The student's 10 of 50, mean 29 and median 30 of 50, as percentages
    EXPECT_EQ(Texts(portrait.begin() + 70, portrait.begin() + 73), (Texts{"20", "58", "60"}));
    const Texts landscape = graphRecord(kReportGraphProgress, "&sidewaybar", kOptionLandscape);
    // Landscape gives a different height field, -50, instead of the capped portrait -150.
    EXPECT_EQ(landscape[3], "-50");
    EXPECT_EQ(pages(), 1);
}

// Grade holds a GradeCutoff over Test for all three classes, with A from 40, B from 25 and C from
// 0. Only Test and Other are tagged, so the chart has two bars.
TEST_F(GraphReports, AlternateProgressColoursTasksByTheGradeObtained) {
    JMkTaskItem* grade = addTask("Grade", "0");
    define(grade, tokens("GradeCutoff", {classes[0], classes[1], classes[2]}, {test},
                         {"A", "B", "C"}, {"40", "25", "0"}));
    JMkTaskItem* other = addTask("Other");
    store->toggleTaskTag(*test);
    store->toggleTaskTag(*other);
    students[3]->setBits(kStudentFlags, kStudentTagged);  // 40: an A
    const Texts f = graphRecord(kReportGraphProgress, "&sidewaybar", kOptionAlternate);
    ASSERT_GE(f.size(), 28u);
    EXPECT_EQ(f[3], "-14");
    // Test is coloured Progress1, the colour keyed to A, at 40 / 50 = 80 percent. Other has no
    // result and shows ProgressWhite at 0.
    EXPECT_EQ(tail(f, 21), (Texts{"Test", "Other", "2", "Progress1", "ProgressWhite", "80", "0"}));
    Texts keys;
    // Fields 14 and 15 of each key record name a grade and its colour, joined here as
    // 'grade=colour'.
    for (const std::string& r : make(kReportGraphProgress, kOptionAlternate)) {
        if (r.find("&key") == std::string::npos) continue;
        const auto k = graphFields(r);
        keys.push_back(std::string(k[14].words()) + "=" + std::string(k[15].words()));
    }
    // The student without a number gets the grade task's "N/A": a text of its own, last.
    EXPECT_EQ(keys, (Texts{"A=Progress1", "B=Progress2", "C=Progress3", "N/A=Progress4"}));
}

// Each case changes the markbook, makes one report, and expects its explanation as a text record
// of its own. It also expects a layout of at least one page and no 'nan' anywhere in the content.
TEST_F(GraphReports, MarkbooksThatCannotBeDrawnGiveEmptyGraphsAndSaySo) {
    const struct {
        const char* name;
        void (*change)(GraphReports&);
        int kind;
        const char* said;
    } cases[] = {
        {"maximum 0", [](GraphReports& t) { setTaskMaximumText(*t.test, "0"); },
         kReportGraphComparison, "Test has no maximum above 0, so its graph shows no results."},
        {"maximum not a number", [](GraphReports& t) { setTaskMaximumText(*t.test, "abc"); },
         kReportGraphDistribution, "Test has no maximum above 0, so its graph shows no results."},
        {"maximum 0, progress",
         [](GraphReports& t) {
             setTaskMaximumText(*t.test, "0");
             t.students[0]->setBits(kStudentFlags, kStudentTagged);
         },
         kReportGraphProgress, "Test has no maximum above 0, so its graph shows no results."},
        {"a class without results",
         [](GraphReports& t) {
             // The class name begins with '&' like a graph keyword, which the record check below
             // must still read correctly. No students are added to this class, so it has no
             // results on Test.
             t.store->newClass()->set(kClassName, "&matrix");
             t.store->setCurrentTask(t.test);
         },
         kReportGraphComparison, "&matrix has no results on Test."},
        {"no results",
         [](GraphReports& t) {
             // An empty text clears each student's result on Test.
             for (JItem* s : t.students) set(s, t.test, "");
         },
         kReportGraphDistribution, "There are no results on Test to show."},
        {"one student",
         [](GraphReports& t) {
             for (JItem* s : t.students) set(s, t.test, "");
             set(t.students[0], t.test, "10");
         },
         kReportGraphScatter, "Only one student has a result on Test."},
        {"a rank",
         [](GraphReports& t) {
             // A Rank calculation in Test's arguments makes it a task of ranks, which the
             // comparison refuses.
             t.test->set(kTaskCalculationArgs, "MKCalc:|Rank|MKClass:|MKTask:|MKStrArg:|MKValArg:");
         },
         kReportGraphComparison,
         "Test holds ranks or grades, which have no lowest, mean, median or highest result to "
         "compare: choose the task they are calculated from."},
        {"no task", [](GraphReports& t) { t.store->setCurrentTask(nullptr); }, kReportGraphScatter,
         "There is no task to draw: tag the tasks to draw, or choose one."},
        {"no student",
         [](GraphReports& t) {
             // The third case tagged student A, so A is untagged here as well as the current
             // student being cleared.
             t.students[0]->clearBits(kStudentFlags, kStudentTagged);
             t.store->setCurrentStudent(nullptr);
         },
         kReportGraphProgress,
         "There is no student to chart: tag the students to chart, or choose one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        const Texts all = make(c.kind);
        EXPECT_NE(std::find(all.begin(), all.end(), std::string("T:") + c.said), all.end());
        // Every graph record is still read as the graph it is, whatever the names hold.
        const JGraphRenderer renderer{PageText()};
        for (const std::string& r : all) {
            // Any record holding a tab followed by '&' is taken as a graph record. kindOf must
            // give it a kind not below kGraphHistogram, even when a class name such as &matrix
            // starts with '&'.
            if (r.find("\t&") != std::string::npos) {
                EXPECT_GE(renderer.kindOf(r), kGraphHistogram) << r;
            }
        }
        EXPECT_GE(pages(), 1);
        // A zero or non-numeric maximum and empty results must not reach the content as a NaN.
        EXPECT_EQ(content.find("nan"), std::string::npos);
        // Put the markbook back for the next case.
        setTaskMaximumText(*test, "50");
        test->set(kTaskCalculationArgs, "");
        store->setCurrentTask(test);
    }
}

// A markbook of its own, with one task out of 20 and no classes. The comparison still writes its
// message and an axis of 0 classes, with the Result axis running to 20.
TEST_F(GraphReports, WithoutClassesTheComparisonIsAnEmptyGraph) {
    JNotifyView quiet;
    JQotBuffer empty(quiet, nullptr, "/home/t/QO-Tally", [] { return 7; });
    JMkTaskItem* task = empty.newTask();
    task->set(kTaskName, "Essay");
    setTaskMaximumText(*task, "20");
    empty.setCurrentTask(task);
    JRendererFlags flags(0);
    const std::string text = makeGraphReport(empty, flags, kReportGraphComparison).content;
    EXPECT_NE(text.find("There are no classes to compare."), std::string::npos);
    EXPECT_NE(text.find("\tClass\t0\t0\tResult\t20\t10\tGraphRed"), std::string::npos);
}

// Registers the report commands on a new preview. For each graph kind it checks that printing
// records the kind, that a preview can be made, and that rerun keeps the same kind.
TEST_F(GraphReports, RegisteredCommandsRunEachGraphReportIntoThePreview) {
    const MarksExtraTicks noTicks;
    JQotPreview preview;
    registerReports(preview, noTicks);
    for (int kind : {kReportGraphComparison, kReportGraphDistribution, kReportGraphScatter}) {
        SCOPED_TRACE(kind);
        printContentReport(*store, preview, kind, kDocumentGraphs, makeGraphReport);
        EXPECT_EQ(preview.lastReportKind(), kind);
        ASSERT_TRUE(preview.makePreview(*store));
        preview.rerun(*store);
        EXPECT_EQ(preview.lastReportKind(), kind);
    }
}

}  // namespace
}  // namespace qo
