// The mark sheet: its column layout, heading and rows, the pages it makes, and the preview's
// rules for keeping and re-running a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/notify_view.h"
#include "foundation/string_table.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "pages/printing.h"
#include "pages/recording_canvas.h"
#include "pages/tables.h"
#include "reports/marks_report.h"

namespace qo {
namespace {

// Each test gets a new store wired to hub. The hub's handler collects error messages into errors
// and clears status and structure notices; the preview prints to the no-printer item.
class MarksReport : public ::testing::Test {
protected:
    MarksReport() {
        hub.setHandler([this](JNotifyView& h) {
            if (h.testAndClear(kChannelWindow, kNotifyErrorLine)) errors.push_back(h.messageText());
            h.testAndClear(kChannelWindow, kNotifyStatusLine);
            h.testAndClear(kChannelStore, kStoreStructureChange);
        });
        store = std::make_unique<JQotBuffer>(hub, nullptr, "/home/t/QO-Tally", [] { return 7; });
        preview.setPrinter(&printers.noPrinter());
    }

    JItem* addClass(const std::string& name, const std::string& teacherFamily = "") {
        JItem* c = store->newClass();
        c->set(kClassName, name);
        c->set(kClassTeacherFamily, teacherFamily);
        return c;
    }
    // The class is made current before newStudent. Every student is given Kim, so the family name
    // is what tells them apart.
    JItem* addStudent(JItem* klass, const std::string& family) {
        store->setCurrentClass(klass);
        JItem* s = store->newStudent();
        s->set(kStudentFamily, family);
        s->set(kStudentGiven, "Kim");
        return s;
    }
    // toggleTaskTag flips the tag, so this tags the task only because it is new. Toggling a tagged
    // task twice moves it to the end of the tag order, which two tests below rely on.
    JMkTaskItem* addTask(const std::string& name, bool tagged = true) {
        JMkTaskItem* t = store->newTask();
        t->set(kTaskName, name);
        setTaskMaximumText(*t, "50");
        if (tagged) store->toggleTaskTag(*t);
        return t;
    }
    // Names run T1 to Tn, each out of 50 and tagged.
    void addTasks(int n) {
        for (int i = 0; i < n; ++i) addTask("T" + std::to_string(i + 1));
    }
    // Clearing the current class and refreshing puts every student in the view.
    void showAll() {
        store->setCurrentClass(nullptr);
        store->refreshView();
    }
    // The template lines of the sheet for these options.
    std::vector<std::string> lines(int32_t options) {
        preview.flags().clear();
        preview.flags().setBits(options);
        std::unique_ptr<JMkClassItemTableParameters> parameters;
        if ((options & kOptionDetailed) != 0)
            parameters = std::make_unique<JMkClassItemDetailTableParameters>(
                &preview.flags(), *store, &store->allStudents());
        else
            parameters = std::make_unique<JMkClassItemTableParameters>(&preview.flags(), *store,
                                                                       &store->allStudents());
        JTableTemplate* t = parameters->getTemplate();
        std::vector<std::string> out;
        for (int i = 0; i < t->lineCount(); ++i) out.push_back(t->line(i));
        return out;
    }
    // Splits at every tab and keeps empty cells: 'a\t\tb' gives 'a', '' and 'b', and a trailing
    // tab gives an empty last cell. With no tab left, substr takes the rest of the line.
    static std::vector<std::string> cells(const std::string& line) {
        std::vector<std::string> out;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', pos);
            out.push_back(line.substr(pos, tab == std::string::npos ? tab : tab - pos));
            if (tab == std::string::npos) return out;
            pos = tab + 1;
        }
    }

    JNotifyView hub;
    std::vector<std::string> errors;
    std::unique_ptr<JQotBuffer> store;
    JPrinterList printers;
    JQotPreview preview;
};

TEST_F(MarksReport, ColumnLayoutFollowsTaskCountOrientationAndOptions) {
    struct Case {
        const char* what;
        int tasks;
        int32_t options;
        int32_t namePercent;
        int taskColumns;
        double taskWidth, family, given, id;
    };
    // Widths are percentages, and tasks share 70 percent in portrait. So 3 tasks still get 10
    // columns of 7, 14 tasks with a rank get 15 of 70 / 15, and 45 tasks stop at 40 columns of
    // 1.75. Names at 50 percent halve 12.5 to 6.25 each and hand the freed 12.5 to the tasks: (70
    // + 12.5) / 10 = 8.25.
    const Case cases[] = {
        {"3 tasks, portrait", 3, 0, 100, 10, 7, 12.5, 12.5, 0},
        {"14 tasks and a rank", 14, kOptionRankColumn, 100, 15, 70.0 / 15, 12.5, 12.5, 0},
        {"20 tasks keep their rank", 20, kOptionRankColumn, 100, 21, 70.0 / 21, 12.5, 12.5, 0},
        {"25 tasks all printed", 25, 0, 100, 25, 2.8, 12.5, 12.5, 0},
        {"45 tasks stop at 40", 45, 0, 100, 40, 1.75, 12.5, 12.5, 0},
        {"landscape, 10 wanted", 10, kOptionLandscape, 100, 15, 80.0 / 15, 7.5, 7.5, 0},
        {"names at 50%", 10, 0, 50, 10, 8.25, 6.25, 6.25, 0},
        {"alternate view", 10, kOptionAlternate, 100, 11, 7, 0, 0, 18},
        {"ID column", 10, kOptionIdColumn, 100, 10, (70 - 70.0 / 6) / 10, 12.5, 12.5, 70.0 / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case keeps one case's tasks from adding to the next.
        store = std::make_unique<JQotBuffer>(hub, nullptr, "/home/t/QO-Tally", [] { return 7; });
        addStudent(addClass("7A"), "Brown");
        addTasks(c.tasks);
        store->setPreferenceInt(kPrefClassRoll, kPrefIntC, c.namePercent);
        const std::vector<std::string> widths = cells(lines(c.options).at(0));
        // Six leading cells come before the task columns, so 14 tasks with a rank make 21 cells.
        ASSERT_EQ(widths.size(), 6u + static_cast<std::size_t>(c.taskColumns));
        EXPECT_NEAR(std::stod(widths[3]), c.family, 1e-5);
        EXPECT_NEAR(std::stod(widths[4]), c.given, 1e-5);
        EXPECT_NEAR(std::stod(widths[5]), c.id, 1e-5);
        EXPECT_NEAR(std::stod(widths[6]), c.taskWidth, 1e-5);
    }
}

// Forty columns asked for on a split page: a column of marks to one decimal out of 100 keeps the
// width "100.0" needs at the smallest size (five figures of about 1.2 mm and the indent), and the
// blank columns for hand entry give way, rather than the marks printing as "#".
TEST_F(MarksReport, AColumnOfFiguresKeepsTheWidthItsFiguresNeed) {
    // The Weighted Total column holds one-decimal marks out of 100, and Test holds Brown's typed
    // 'N/A'; these are the two widths checked below.
    JItem* brown = addStudent(addClass("7A"), "Brown");
    JMkTaskItem* total = addTask("Weighted Total");
    setTaskMaximumText(*total, "100");
    total->setInt(kTaskDecimalPlaces, 1);
    brown->set(resultSlot(addTask("Test")->key()), "N/A");
    store->setPreferenceInt(kPrefClassRoll, kPrefIntD, 40);
    const struct {
        int32_t options;
        double tableUnits;
        double names;  // the names' share is not taken below this
    } cases[] = {{0, 1900, 24}, {kOptionSplitPage, 950, 24}, {kOptionLandscape, 2770, 15}};
    // A width in units is the percentage times the table's units over 100. On the 950-unit split
    // page, the Weighted Total column therefore needs at least 67.9 / 950, about 7.1 percent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::vector<std::string> widths = cells(lines(c.options).at(0));
        EXPECT_GE(std::stod(widths[6]) * c.tableUnits / 100, 67.9);
        EXPECT_GE(std::stod(widths[7]) * c.tableUnits / 100, 55.9);  // the "N/A" typed in
        EXPECT_GE(std::stod(widths[3]) + std::stod(widths[4]), c.names - 1e-6);
        if (c.options == kOptionSplitPage) {
            // Forty task columns would make 46 cells, so fewer cells shows that blank columns were
            // dropped on the split page.
            EXPECT_LT(widths.size(), 46u);
        }
    }
}

// Place is a rank over the exam, found by the exam's create ID in its arguments. The exam's mean
// and present count are set directly so the heading's statistics lines have values.
TEST_F(MarksReport, HeadingSpellsNamesWordByWordWithRankAndStatistics) {
    addStudent(addClass("7A"), "Brown");
    JMkTaskItem* exam = addTask("Term 1 Examination Paper Two Extra Words");
    JMkTaskItem* rank = addTask("Place");
    rank->set(kTaskCalculationArgs, "MKCalc:|Rank|MKClass:|MKTask:|" +
                                        std::to_string(exam->getInt(kTaskCreateID)) +
                                        "|MKStrArg:|MKValArg:");
    store->toggleTaskTag(*exam);  // exam tagged last: the rank task
    store->toggleTaskTag(*exam);
    showAll();
    rank->setReal(kTaskMean, 3);
    exam->setReal(kTaskMean, 31.456);
    exam->setInt(kTaskPresent, 1);
    const std::vector<std::string> sheet = lines(kOptionDetailed | kOptionRankColumn);
    ASSERT_EQ(sheet.size(), 13u);  // 12 heading lines and the row
    std::vector<std::string> examColumn, rankColumn, placeColumn;
    // The exam shows its present count 1, its mean 31.456 to two places as 31.46, and its maximum
    // 50.
    for (int k = 3; k < 12; ++k) {
        const std::vector<std::string> c = cells(sheet[static_cast<std::size_t>(k)]);
        examColumn.push_back(c.at(5));
        rankColumn.push_back(c.at(6));
        placeColumn.push_back(c.at(7));
    }
    // The whole name is one caption on the last name line, wrapped up over the blank ones.
    EXPECT_EQ(examColumn, (std::vector<std::string>{" ", " ", " ", " ",
                                                    "\x05Term 1 Examination Paper Two Extra Words",
                                                    "1", "31.46", examColumn[7], "50"}));
    // The rank column's caption is 'Rank' followed by the exam's name, with empty entries where
    // the exam shows its mean and spread.
    EXPECT_EQ(rankColumn,
              (std::vector<std::string>{" ", " ", " ", " ",
                                        "\x05Rank Term 1 Examination Paper Two Extra Words", "1",
                                        "", "", "1"}));
    // A rank has no mean or spread to show.
    EXPECT_EQ(placeColumn[6], "");
    EXPECT_EQ(placeColumn[7], "");
}

// Second is left-aligned through kTaskAlignLeft. The flags line holds one value per column,
// checked from cell 6 on.
TEST_F(MarksReport, EachColumnIsAlignedLikeTheTaskItShows) {
    addStudent(addClass("7A"), "Brown");
    JMkTaskItem* first = addTask("First");
    JMkTaskItem* second = addTask("Second");
    second->setBits(kTaskFlags, kTaskAlignLeft);
    store->toggleTaskTag(*first);
    store->toggleTaskTag(*first);  // the rank column follows First and shifts Second
    showAll();
    const std::vector<std::string> flags = cells(lines(kOptionRankColumn).at(1));
    EXPECT_EQ(flags.at(6), std::to_string(kColRight | 6));   // First
    EXPECT_EQ(flags.at(7), std::to_string(kColRight | 6));   // its rank
    EXPECT_EQ(flags.at(8), std::to_string(kColIndent | 6));  // Second, left-aligned
}

// The plain template's row line is formatted for Brown with the number 4, which appears as the
// first cell. The cells run: number, class, family, given, ID, the Test result to one decimal, the
// stored rank '=2' unchanged, and 'n.a.' for the tagged outcome Numbers, which has nothing set for
// Brown.
TEST_F(MarksReport, RowsCarryClassTeacherNamesResultsRankAndLevels) {
    JItem* klass = addClass("7A");
    JItem* brown = addStudent(klass, "Brown");
    brown->set(kStudentID, "S1");
    brown->set(kStudentRank, "=2");
    JMkTaskItem* test = addTask("Test");
    test->setInt(kTaskDecimalPlaces, 1);
    brown->set(resultSlot(test->key()), "31");
    JItem* outcome = store->newOutcome();
    outcome->set(kOutcomeName, "Numbers");
    outcome->setBits(kOutcomeFlags, kOutcomeTagged);
    showAll();
    preview.flags().clear();
    preview.flags().setBits(kOptionTeacherColumn | kOptionClassColumn | kOptionRankColumn);
    JMkClassItemTableParameters parameters(&preview.flags(), *store, &store->allStudents());
    const std::string rowLine = parameters.getTemplate()->line(9);
    const std::vector<std::string> row = cells(*parameters.formatRow(rowLine, 4, *brown));
    EXPECT_EQ(
        std::vector<std::string>(row.begin(), row.begin() + 9),
        (std::vector<std::string>{"4", ", 7A", "Brown", "Kim", "S1", "31.0", "=2", "n.a.", " "}));
}

// Seventy students in one class run onto a second page. The page's text rows hold the title, the
// course, and the file name without its folder.
TEST_F(MarksReport, SheetPagesHoldTitleHeadingAndNumberedRows) {
    JItem* klass = addClass("7A", "Lee");
    klass->set(kClassTeacherGiven, "Ann");
    for (int i = 0; i < 70; ++i) addStudent(klass, "S" + std::to_string(100 + i));
    addTask("Test");
    store->setFileName("/home/t/science.mk");
    store->setPreferenceText(kPrefCourse, kPrefStrA, "Science");
    store->setPreferenceText(kPrefCourse, kPrefStrB, "Year 9");
    store->setCurrentClass(klass);
    store->refreshView();
    printMarks(*store, preview, 0, 0);
    ASSERT_TRUE(preview.makePreview(*store));
    JAppGraphicsPages& pages = preview.pages();
    ASSERT_EQ(pages.pageCount(), 2);
    JStringTable table;
    pages.pageAt(0)->exportTo(table);
    EXPECT_EQ(table.get(2, 0), "7A, Ann Lee.");
    EXPECT_EQ(table.get(3, 0), "Year 9, Science.");  // as the graphs and paragraphs have it
    EXPECT_EQ(table.get(4, 0), "science.mk");
    // The first body row's cells: number, class, names, ID, then the task, across 5%, 0%, the
    // names' 12.5% each, no ID and 7% per task column of the 1900-unit width.
    JGraphicsPage& first = *pages.pageAt(0);
    std::vector<std::string> row;
    // The row is found as the element whose text is '1' and whose left edge is 100: the first cell
    // of the first body row.
    for (JPageElement* e = first.firstElement(); e != nullptr; e = first.nextElement())
        if (e->text && *e->text == "1" && e->bounds.left == 100) row.push_back(e->toString());
    ASSERT_FALSE(row.empty());
    const std::vector<std::string> record = cells(row.front());
    EXPECT_EQ(record[0], "100");
    // 195 is the left edge of 100 plus 5 percent of 1900, which is 95.
    EXPECT_EQ(record[2], "195");
    int rowsOnFirst = 0;
    int lastNumber = 0;
    // Counts rows whose first cell is all digits. With numbering from 1 and no gaps, the count
    // equals the last number, and page two must start at the next one.
    for (int r = 0; r < table.rowCount(); ++r) {
        const std::string& n = table.get(r, 0);
        if (!n.empty() &&
            std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            ++rowsOnFirst;
            lastNumber = std::stoi(n);
        }
    }
    EXPECT_EQ(rowsOnFirst, lastNumber);
    JStringTable second;
    pages.pageAt(1)->exportTo(second);
    bool continues = false;
    for (int r = 0; r < second.rowCount(); ++r)
        continues = continues || second.get(r, 0) == std::to_string(lastNumber + 1);
    EXPECT_TRUE(continues);
    EXPECT_EQ(second.get(2, 0), "7A, Ann Lee.");  // the title again
}

// students().at(0) is Brown in 7A, with 10. In 7B only Jones has a result, 20, so each class page
// shows one student sat and a mean equal to that result. Unsat, sat by nobody, shows no mean.
TEST_F(MarksReport, SeparateItemsGiveEachClassItsOwnPagesAndRestoreTheView) {
    JItem* a = addClass("7A");
    JItem* b = addClass("7B");
    addStudent(a, "Brown");
    addStudent(b, "Smith");
    JItem* jones = addStudent(b, "Jones");
    JMkTaskItem* test = addTask("Test");
    addTask("Unsat");
    store->students().at(0)->set(resultSlot(test->key()), "10");
    jones->set(resultSlot(test->key()), "20");
    showAll();
    // Setting the preview's controls directly asks for one class per page with the detailed
    // statistics.
    preview.controls.separateItems = true;
    preview.controls.detailed = true;
    printMarks(*store, preview, 0, 0);
    EXPECT_EQ(preview.pages().pageCount(), 2);
    EXPECT_EQ(store->view().count(), 3);
    // Each class's page shows that class's figures; a task nobody sat has no mean to show.
    for (int page = 0; page < 2; ++page) {
        JStringTable t;
        preview.pages().pageAt(page)->exportTo(t);
        std::string num, avg, unsatAvg;
        for (int r = 0; r < t.rowCount(); ++r) {
            if (t.get(r, 0) == "Num.") num = t.get(r, 3);
            if (t.get(r, 0) == "Avg.") avg = t.get(r, 3), unsatAvg = t.get(r, 4);
        }
        EXPECT_EQ(num, "1") << page;
        EXPECT_EQ(avg, page == 0 ? "10.00" : "20.00") << page;
        EXPECT_EQ(unsatAvg, "") << page;
    }
    preview.controls.detailed = false;
    EXPECT_EQ(preview.lastReportKind(), kReportMarks);
    // The rebuild the report asked for keeps the pages it rendered itself.
    EXPECT_TRUE(preview.makePreview(*store));
    EXPECT_EQ(preview.pages().pageCount(), 2);
    EXPECT_FALSE(preview.flags().testAll(kOptionPreviewMade));
}

TEST_F(MarksReport, PreviewOptionsRerunOrRebuildTheKeptReport) {
    addStudent(addClass("7A"), "Brown");
    addTask("Test");
    showAll();
    // The rebuild notice is enabled so its posting can be seen. It is cleared after the first
    // preview, so isPending reflects only the refresh.
    hub.enable(kChannelStore, kStorePreviewRebuild);
    int reruns = 0;
    preview.setReportCommand(kReportMarks, [&](JQotBuffer& s, JQotPreview& p) {
        ++reruns;
        printMarks(s, p, 0, 0);
    });
    printMarks(*store, preview, 0, 0);
    ASSERT_TRUE(preview.makePreview(*store));
    hub.testAndClear(kChannelStore, kStorePreviewRebuild);
    preview.refresh(*store, false);  // a display option: rebuilt from the kept report
    EXPECT_EQ(reruns, 0);
    EXPECT_TRUE(hub.isPending(kChannelStore, kStorePreviewRebuild));
    preview.refresh(*store, true);  // separate items pressed: the command runs again
    EXPECT_EQ(reruns, 1);
    ASSERT_TRUE(preview.makePreview(*store));
    // Once the kept kind is Print Assistant, rerun does not run the marks command. The failure
    // reaches errors through the hub handler, naming that report.
    preview.setLastReportKind(kReportPrintAssistant);
    preview.rerun(*store);
    EXPECT_EQ(reruns, 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Print Assistant"), std::string::npos);
}

// The chosen name width is stored under both preferences. Repeating the same value must leave the
// store unmodified.
TEST_F(MarksReport, NameWidthIsKeptInTheAdvancedItemAndTheClassRoll) {
    addStudent(addClass("7A"), "Brown");
    preview.setNamePercent(70, *store);
    EXPECT_EQ(store->preferenceInt(kPrefAdvanced, kAdvancedNamePercent), 70);
    EXPECT_EQ(store->preferenceInt(kPrefClassRoll, kPrefIntC), 70);
    store->setModified(false);
    preview.setNamePercent(70, *store);  // the same choice again changes nothing
    EXPECT_FALSE(store->isModified());
}

// With class and ID shown in the appearance and every student in view, printing turns on page
// filling and the class and ID columns. With the line saver on the printer and one class in view,
// page filling and the class column are turned off.
TEST_F(MarksReport, LineSaverStopsFillingAndClassColumnNeedsAllStudents) {
    JItem* klass = addClass("7A");
    addStudent(klass, "Brown");
    addTask("Test");
    store->setPreferenceInt(kPrefAppearance, kPrefFlags, kAppearShowClass | kAppearShowID);
    showAll();
    printMarks(*store, preview, 0, 0);
    EXPECT_TRUE(preview.flags().testAll(kOptionFillPage | kOptionClassColumn | kOptionIdColumn));
    printers.noPrinter().setBits(kPrinterFlags, kPrinterLineSaver);
    store->setCurrentClass(klass);
    store->refreshView();
    printMarks(*store, preview, 0, 0);
    preview.readOptions(*store);
    EXPECT_FALSE(preview.flags().testAll(kOptionFillPage));
    EXPECT_FALSE(preview.flags().testAll(kOptionClassColumn));
    printers.noPrinter().clearBits(kPrinterFlags, kPrinterLineSaver);
}

// Each case sets the size, steps once, and expects a result held within 6 to 24, so 6 stepped down
// stays 6 and 24 stepped up stays 24.
TEST_F(MarksReport, FontSizeStepsStayWithinSixAndTwentyFour) {
    JItem& printer = printers.noPrinter();
    const struct {
        int32_t from;
        int step;
        int32_t to;
    } cases[] = {{10, -1, 9}, {10, 1, 11}, {6, -1, 6}, {24, 1, 24}};
    for (const auto& c : cases) {
        printer.setInt(kPrinterFontSize, c.from);
        preview.stepFontSize(*store, printers, c.step);
        EXPECT_EQ(printer.getInt(kPrinterFontSize), c.to) << c.from << " " << c.step;
    }
}

// Serves three queue names, two of which differ only by ':' against a space. It measures every
// page as 4961 by 7016 pixels at 600 dpi, and counts and refuses every job.
class FakePrinters : public PrinterService {
public:
    std::vector<std::string> printerNames() override { return names; }
    int currentIndex() override { return current; }
    void makeCurrent(int index) override { current = index; }
    bool measurePage(JDimension& pixels, int32_t& dpi, std::string&) override {
        pixels = {4961, 7016};
        dpi = 600;
        return true;
    }
    // Measuring must never open a job: an empty job prints an empty page on some printers.
    std::unique_ptr<JPrintJob> openJob(const std::string&, std::string& error) override {
        ++jobs;
        error = "no jobs here";
        return nullptr;
    }
    // current starts at 1, so Office is the system's current queue.
    std::vector<std::string> names{"Laser: Room 4", "Office", "Laser  Room 4"};
    int current = 1;
    int jobs = 0;
};

// Items come in their own order, not the system's: the two-space queue is first, ahead of the ':'
// queue that is at index 0 of the system's list.
TEST_F(MarksReport, PrintersAreListedByNameAndMeasuredWhenChosen) {
    FakePrinters service;
    printers.createPrinterItems(&service);
    ASSERT_EQ(printers.items().count(), 3);
    EXPECT_EQ(printers.items().at(0)->name(), "Laser  Room 4");
    EXPECT_EQ(printers.activePrinter().name(), "Office");
    JItem& laser = *printers.findQueue("Laser: Room 4");
    // Before it is chosen, the queue has not been measured and carries a height of 300.
    EXPECT_EQ(laser.getInt(kPrinterHeight), 300);
    printers.selectPrinter(laser, service);
    EXPECT_EQ(&printers.activePrinter(), &laser);
    EXPECT_EQ(service.current, 0);
    // Choosing a queue measures it without opening a job: 7016 pixels at 236 per cm is 29.7 cm,
    // stored as 297.
    EXPECT_EQ(laser.getInt(kPrinterWidth), 210);  // 4961 pixels at 236 dots per cm
    EXPECT_EQ(laser.getInt(kPrinterHeight), 297);
    EXPECT_EQ(service.jobs, 0);

    // The other queue that shows the same name is still its own queue, found by its own name
    // even after the system's list changed order.
    std::swap(service.names[0], service.names[2]);
    printers.selectPrinter(*printers.findQueue("Laser  Room 4"), service);
    EXPECT_EQ(service.current, 0);
    printers.selectPrinter(laser, service);
    EXPECT_EQ(service.current, 2);

    // Without a service, the list falls back to the No Printer item.
    printers.createPrinterItems(nullptr);
    EXPECT_EQ(printers.activePrinter().name(), "No Printer");
}

}  // namespace
}  // namespace qo
