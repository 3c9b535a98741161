// The print assistant: the page order of every route with Back retracing it, the checks that
// keep a page, and what Finish and the run leave in the markbook and the preview.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/print_assistant.h"
#include "foundation/notify_view.h"
#include "foundation/string_table.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "pages/printing.h"
#include "reports/statistics_reports.h"

namespace qo {
namespace {

using P = PrintPage;

// Builds a markbook of three classes and five students with two tasks, each task with a maximum of
// 50. Error lines posted to the hub are collected in errors, while status-line and
// structure-change notices are acknowledged and dropped. The preview is given the no-printer
// entry.
class PrintAssistantTest : public ::testing::Test {
protected:
    PrintAssistantTest() {
        // The handler clears each kind it tests, so an error line is recorded once per posting.
        // Any test can then assert on the exact number of errors.
        hub.setHandler([this](JNotifyView& h) {
            if (h.testAndClear(kChannelWindow, kNotifyErrorLine)) errors.push_back(h.messageText());
            h.testAndClear(kChannelWindow, kNotifyStatusLine);
            h.testAndClear(kChannelStore, kStoreStructureChange);
        });
        preview.setPrinter(&printers.noPrinter());
        for (const char* name : {"7A", "7B", "7C"}) {
            JItem* c = store.newClass();
            c->set(kClassName, name);
            classes.push_back(c);
        }
        // i % 3 places S0 and S3 in 7A, S1 and S4 in 7B, and S2 in 7C. Result slot 1 gets 20+i, so
        // S0 has 20 and S4 has 24.
        for (int i = 0; i < 5; ++i) {
            store.setCurrentClass(classes[static_cast<std::size_t>(i % 3)]);
            JItem* s = store.newStudent();
            s->set(kStudentFamily, "S" + std::to_string(i));
            s->set(kStudentName, "S" + std::to_string(i));
            s->set(resultSlot(1), std::to_string(20 + i));
        }
        for (const char* name : {"Test", "Essay"}) {
            JMkTaskItem* t = store.newTask();
            t->set(kTaskName, name);
            setTaskMaximumText(*t, "50");
        }
        // Leaves 7A current with a refreshed view, so store.view() holds only what that refresh
        // shows.
        store.setCurrentClass(classes[0]);
        store.refreshView();
    }

    // Walks Next through the choices, recording the pages; then Back all the way, which must
    // retrace them.
    void route(const std::function<void(PrintAssistant&)>& choose, std::vector<P> expected) {
        // Both tasks and every student are chosen before the route's own choices run, so the Tasks
        // and Students pages never stop the walk.
        PrintAssistant a(store);
        a.taskChosen = {true, true};
        a.studentChosen.assign(a.studentItems().size(), true);
        choose(a);
        std::vector<P> seen{a.page()};
        while (!a.isLastPage()) {
            // A route that reaches SortTask with no sort task would be refused there, so the first
            // task is picked to let Next go on.
            if (a.page() == P::SortTask && a.sortTask < 0) a.sortTask = 0;
            ASSERT_TRUE(a.next()) << a.statusText();
            seen.push_back(a.page());
        }
        EXPECT_EQ(seen, expected);
        // rbegin()+1 skips the last page, because the assistant is already on it. Each Back must
        // land on the page before it. After the first page, canGoBack must be false.
        for (auto it = expected.rbegin() + 1; it != expected.rend(); ++it) {
            a.back();
            EXPECT_EQ(a.page(), *it);
        }
        EXPECT_FALSE(a.canGoBack());
    }

    JNotifyView hub;
    std::vector<std::string> errors;
    // The callback's returned value and the folder path are fixed inputs to the store constructor.
    // No test here depends on them.
    JQotBuffer store{hub, nullptr, "/home/t/QO-Tally", [] { return 7; }};
    std::vector<JItem*> classes;
    JPrinterList printers;
    JQotPreview preview;
};

TEST_F(PrintAssistantTest, EveryRouteRunsInOrderAndBackRetracesIt) {
    // Every route starts with Introduction and then PrintType; with() appends the rest of the
    // route.
    const std::vector<P> start{P::Introduction, P::PrintType};
    const auto with = [&start](std::vector<P> rest) {
        std::vector<P> all = start;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // These are the defaults: a results table sorted numerically by a task, for all classes, which
    // gives the longest table route.
    route([](PrintAssistant&) {},
          with({P::TableInformation, P::Tasks, P::StudentSorting, P::SortTask, P::AllClasses,
                P::ClassGrouping, P::Options, P::CheckPreview}));
    // Turning off numeric sorting drops SortTask. Choosing classes adds the Classes page. With a
    // single class chosen, ClassGrouping does not appear.
    route(
        [](PrintAssistant& a) {
            a.sortNumerically = false;
            a.allClasses = false;
            a.classChosen = {true, false, false};
        },
        with({P::TableInformation, P::Tasks, P::StudentSorting, P::AllClasses, P::Classes,
              P::Options, P::CheckPreview}));
    // Class statistics skip StudentSorting and SortTask. With three classes chosen, ClassGrouping
    // comes back after Classes.
    route(
        [](PrintAssistant& a) {
            a.tableKind = PrintTable::ClassStatistics;
            a.allClasses = false;
            a.classChosen = {true, true, true};
        },
        with({P::TableInformation, P::Tasks, P::AllClasses, P::Classes, P::ClassGrouping,
              P::Options, P::CheckPreview}));
    // Student summaries go back from the tasks to the students, not to the table question.
    route([](PrintAssistant& a) { a.tableKind = PrintTable::StudentSummaries; },
          with({P::TableInformation, P::Students, P::Tasks, P::Options, P::CheckPreview}));
    // Without a table, GraphType replaces TableInformation. The default graph keeps ClassGrouping,
    // and the bar chart route below has no ClassGrouping page.
    route([](PrintAssistant& a) { a.table = false; },
          with({P::GraphType, P::Tasks, P::ClassGrouping, P::CheckPreview}));
    route(
        [](PrintAssistant& a) {
            a.table = false;
            a.graphKind = PrintGraph::BarChart;
        },
        with({P::GraphType, P::Tasks, P::CheckPreview}));
}

TEST_F(PrintAssistantTest, NextStaysOnAPageWithNothingChosen) {
    const struct {
        PrintTable kind;
        bool sortNumerically;
        P page;
        const char* message;
    } cases[] = {
        {PrintTable::StudentSummaries, true, P::Students, "At least one student"},
        {PrintTable::Results, true, P::Tasks, "At least one task"},
        {PrintTable::Results, true, P::SortTask, "The task to sort"},
        {PrintTable::Results, false, P::Classes, "At least one class"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        PrintAssistant a(store);
        a.tableKind = c.kind;
        a.sortNumerically = c.sortNumerically;
        a.allClasses = false;
        // The loop checks the page before choosing tasks, so in the Tasks case it stops on Tasks
        // with nothing chosen. The 12-step cap ends a route that never reaches the page.
        for (int steps = 0; a.page() != c.page && steps < 12; ++steps) {
            if (a.page() == P::Tasks) a.taskChosen = {false, true};
            ASSERT_TRUE(a.next()) << a.statusText();
        }
        ASSERT_EQ(a.page(), c.page);
        // A refused Next must leave the page unchanged and put the missing choice into the status
        // text.
        EXPECT_FALSE(a.next());
        EXPECT_EQ(a.page(), c.page);
        EXPECT_NE(a.statusText().find(c.message), std::string::npos);
    }
}

TEST_F(PrintAssistantTest, ResultsForTwoOfThreeClassesPrintEachClassSortedByTheTask) {
    store.setCurrentStudent(store.view().at(0));
    PrintAssistant a(store);
    a.taskChosen = {true, true};
    // The sort task starts unset and is set to 1 (Essay) only on the SortTask page.
    a.sortTask = -1;
    a.allClasses = false;
    a.classChosen = {true, false, true};
    a.gridLines = true;
    while (!a.isLastPage()) {
        if (a.page() == P::SortTask) a.sortTask = 1;
        ASSERT_TRUE(a.next()) << a.statusText();
    }
    // Next on the last page finishes. It makes Essay the current task, sets by-task mode and tags
    // 7A and 7C but not 7B.
    ASSERT_TRUE(a.next());  // Finish
    EXPECT_EQ(a.result(), kReportMarks);
    EXPECT_EQ(store.currentTask().name(), "Essay");
    EXPECT_TRUE(store.hasMode(kModeByTask));
    EXPECT_TRUE(classes[0]->hasBits(kClassFlags, kClassTagged));
    EXPECT_FALSE(classes[1]->hasBits(kClassFlags, kClassTagged));

    // The count is taken before the run, so the run can be shown to restore the view it narrows.
    const int shown = store.view().count();
    preparePrintAssistant(store, preview);
    ASSERT_TRUE(runPrintAssistant(store, preview, a, 0));
    // Each chosen class prints as its own table, giving 7A and 7C on two pages.
    EXPECT_EQ(preview.pages().pageCount(), 2);  // 7A and 7C, each a table of its own
    EXPECT_TRUE(preview.flags().testAll(kOptionGrid));
    EXPECT_EQ(preview.lastReportKind(), kReportPrintAssistant);
    EXPECT_EQ(store.view().count(), shown);
    // The run clears every class and task tag it used.
    for (JItem* c : classes) EXPECT_FALSE(c->hasBits(kClassFlags, kClassTagged));
    for (JItem* t : store.tasks()) EXPECT_FALSE(t->hasBits(kTaskFlags, kTaskTagged));
    // The option buttons do not make it again: the rebuild keeps the assistant's pages.
    EXPECT_TRUE(preview.makePreview(store));
    EXPECT_EQ(preview.pages().pageCount(), 2);
}

TEST_F(PrintAssistantTest, StudentSummariesPrintExactlyTheCheckedStudents) {
    store.setCurrentStudent(store.view().at(0));
    JItem* current = &store.currentStudent();
    PrintAssistant a(store);
    a.tableKind = PrintTable::StudentSummaries;
    a.taskChosen = {true, false};
    // Three students, two of them outside the class on show.
    a.studentChosen = {false, true, true, false, true};
    while (!a.isLastPage()) ASSERT_TRUE(a.next()) << a.statusText();
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.result(), kReportStudentStatistics);
    preparePrintAssistant(store, preview);
    ASSERT_TRUE(runPrintAssistant(store, preview, a, 0));
    JStringTable table;
    preview.pages().exportAll(table);
    std::vector<std::string> students;
    // A student row is one whose third column reads "Result" and whose first cell starts with 'S'.
    // rfind('S', 0) == 0 is the prefix test.
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.get(r, 2) == "Result" && table.get(r, 0).rfind('S', 0) == 0)
            students.push_back(table.get(r, 0));
    // The names match the positions set true in studentChosen (1, 2 and 4), and only those.
    EXPECT_EQ(students, (std::vector<std::string>{"S1", "S2", "S4"}));
    for (JItem* s : store.students()) EXPECT_FALSE(s->hasBits(kStudentFlags, kStudentTagged));
    // The run leaves the student that was current before it started as the current student.
    EXPECT_EQ(&store.currentStudent(), current);
}

TEST_F(PrintAssistantTest, AGraphWithoutItsReportSaysSoAndTheBarChartComparesEveryClass) {
    PrintAssistant a(store);
    a.table = false;
    a.graphKind = PrintGraph::BarChart;
    a.allClasses = false;
    a.taskChosen = {true, false};
    while (!a.isLastPage()) ASSERT_TRUE(a.next());
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.result(), kReportGraphComparison);
    // With the bar chart, every class is tagged even though allClasses is false.
    for (JItem* c : classes) EXPECT_TRUE(c->hasBits(kClassFlags, kClassTagged));

    int ran = 0;
    bool tagged = false;
    // The registered command counts its calls and records whether the first task is tagged at the
    // moment it runs. This shows the run tags the chosen task before handing over.
    preview.setReportCommand(kReportGraphComparison, [&](JQotBuffer& s, JQotPreview&) {
        ++ran;
        tagged = s.tasks().at(0)->hasBits(kTaskFlags, kTaskTagged);
    });
    preparePrintAssistant(store, preview);
    EXPECT_TRUE(runPrintAssistant(store, preview, a, 0));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(tagged);
    // A preview with no command for the graph report fails the run and posts exactly one error
    // that mentions "graph".
    JQotPreview bare;
    EXPECT_FALSE(runPrintAssistant(store, bare, a, 0));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("graph"), std::string::npos);
}

}  // namespace
}  // namespace qo
