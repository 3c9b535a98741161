// The command table walked row by row through the real window on a two-class markbook: each
// item is at its menu path with its shortcut; run where its conditions hold it logs its name
// into the action log (or none); run with one condition failing it is refused with the gate's
// error line and changes nothing.
#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "files/markbook_fixture.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/help_page.h"
#include "gui/main_window.h"
#include "gui/marks_grid.h"
#include "gui/modal_script.h"
#include "gui/preview_commands.h"
#include "gui/status_line.h"
#include "gui/toolkit_dialogs.h"
#include "help/help_list.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"
#include "shell/command_line.h"
#include "shell/command_table.h"

using namespace qo;
using namespace qo::gui;

namespace {

// The page and state in which a row's conditions hold.
enum class At { Marks, Changed, Tasks199, Outcomes, Preview, Help };
// The condition made to fail, each with its own error line (or none).
enum class Fail {
    None,
    Busy,
    Unnamed,
    NoStudent,
    NoTask,
    AllStudents,
    NewStudentAllStudents,
    MarksPage,
    NewOutcomeMarksPage,
    NoPreview,
    NoHelpPages,
    Locked,
    NotDeleted,
    TaskLimit
};

const char* refusal(Fail fail) {
    switch (fail) {
        case Fail::Busy:
            return " Please wait for current action to end...";
        case Fail::Unnamed:
            return " A markbook must be open to do this action.";
        case Fail::NoStudent:
            return " This action requires the current cell to be on the same row as a student.";
        case Fail::NoTask:
            return " This action requires the current cell to be in a task column.";
        case Fail::AllStudents:
            return " This action requires a class to be viewed.";
        case Fail::NewStudentAllStudents:
            return " A class must be selected to make a new student.";
        case Fail::MarksPage:
            return " The Outcomes page must be selected before choosing Edit|Outcome.";
        case Fail::NewOutcomeMarksPage:
            return " The Outcomes page must be selected before choosing New|Outcome.";
        case Fail::Locked:
            return " The administrator password is incorrect.";
        case Fail::NotDeleted:
            return " Action cancelled.";
        case Fail::TaskLimit:
            return " A markbook cannot have more than 200 tasks.";
        default:
            return "";  // refused without a line
    }
}

struct Row {
    const char* path;  // menu captions without "&" and "...", joined by ">"
    const char* keys;
    const char* logged;  // null: the item logs no name
    Fail fail;
    At at = At::Marks;
    bool busyOk = false;                  // runs while another command is running
    const char* answer = nullptr;         // typed into the command's input box
    bool (*done)(JQotBuffer&) = nullptr;  // the command's effect, when it has one to see
};

int32_t appearance(JQotBuffer& s) {
    return s.preferenceInt(kPrefAppearance, kPrefFlags);
}
bool taskBit(JQotBuffer& s, int32_t bit) {
    return s.tasks().at(0)->hasBits(kTaskFlags, bit) && s.isModified();
}

// clang-format off
// What the walk needs of a command beyond its row in the product's command table: the page
// and state in which its conditions hold, the condition made to fail (Busy when not named),
// whether it runs inside another command, what it types into its input box and the effect to
// see. A row whose caption the window makes names its item here.
struct Walk {
    Fail fail = Fail::Busy;
    At at = At::Marks;
    bool busyOk = false;
    const char* answer = nullptr;
    bool (*done)(JQotBuffer&) = nullptr;
    const char* item = nullptr;  // the last caption of the path when the row has none
};

// A report, which runs inside another command too; an item that acts on the preview's pages
// or on the help pages.
constexpr Walk kReport{.fail = Fail::None, .busyOk = true};
constexpr Walk kPreview{.fail = Fail::NoPreview, .at = At::Preview};
constexpr Walk kHelp{.fail = Fail::NoHelpPages, .at = At::Help};

const std::map<std::string_view, Walk>& walks() {
    static const std::map<std::string_view, Walk> kWalks = {
        {"recentAction", {.item = "1"}},
        {"saveAction", kReport},
        {"saveAsAction", kReport},
        {"deleteMarkbookAction", {.fail = Fail::NotDeleted}},
        {"createBackupsAction", {.fail = Fail::Unnamed}},
        {"copyMarkbookAction", {.fail = Fail::Unnamed}},
        {"updateFromCopyAction", {.fail = Fail::Unnamed}},
        {"protectAction", {.fail = Fail::Locked}},
        {"removeProtectionAction", {.fail = Fail::Unnamed}},
        {"lockAction", {.fail = Fail::Locked}},
        {"undoAction", {.at = At::Changed}},
        {"editStudentNamesAction", {.fail = Fail::NoStudent}},
        {"editTaskNamesAction", {.fail = Fail::Locked}},
        {"editClassNamesAction", {.fail = Fail::AllStudents}},
        {"editOutcomesAction", {.fail = Fail::MarksPage, .at = At::Outcomes}},
        {"deleteAction", {.fail = Fail::Locked}},
        {"deleteOutcome", {.fail = Fail::Locked, .at = At::Outcomes}},
        {"decimalPlacesAction", {.item = "2"}},
        {"femaleAction", {.fail = Fail::NoStudent}},
        {"maleAction", {.fail = Fail::NoStudent}},
        {"studentNoteAction", {.fail = Fail::NoStudent}},
        {"taskNoteAction", {.fail = Fail::NoTask}},
        {"classNoteAction", {.fail = Fail::AllStudents}},
        {"noteOutcomeAction", {.fail = Fail::MarksPage, .at = At::Outcomes}},
        {"reportCommentAction", {.fail = Fail::NoStudent}},
        {"editCalculationAction", {.fail = Fail::NoTask}},
        {"editCutoffs", {.fail = Fail::Locked, .at = At::Outcomes}},
        {"copyMaximumAction",
         {.fail = Fail::NoTask, .at = At::Marks, .done = [](JQotBuffer& s) { return taskBit(s, 512); }}},
        {"lockResultsAction",
         {.fail = Fail::Locked, .at = At::Marks, .done = [](JQotBuffer& s) { return taskBit(s, 256); }}},
        {"newStudentAction", {.fail = Fail::NewStudentAllStudents}},
        {"newTaskAction", {.fail = Fail::TaskLimit, .at = At::Tasks199, .done = [](JQotBuffer& s) { return s.tasks().count() == 200; }}},
        {"newClassAction", {.fail = Fail::Locked}},
        {"newOutcomeAction", {.fail = Fail::NewOutcomeMarksPage, .at = At::Outcomes}},
        {"deleteStudentsAction", {.fail = Fail::NotDeleted}},
        {"deleteTasksAction", {.fail = Fail::NotDeleted}},
        {"deleteCalculationsAction", {.fail = Fail::Locked}},
        {"moveStudentsAction", {.fail = Fail::Locked}},
        {"moveTasksAction", {.fail = Fail::Locked}},
        {"moveClassesAction", {.fail = Fail::Locked}},
        {"moveOutcomesAction", {.fail = Fail::MarksPage, .at = At::Outcomes}},
        {"estimateAction", {.fail = Fail::NoTask}},
        {"viewStatisticsAction", {.fail = Fail::NoTask}},
        {"countGradesAction", {.fail = Fail::NoTask}},
        {"countResultsAction", {.fail = Fail::NoTask}},
        {"undeleteAction", {.fail = Fail::AllStudents}},
        {"sortNumericallyAction", {.fail = Fail::NoTask}},
        {"changeAdministratorAction", {.fail = Fail::Locked}},
        {"systemLogAction", {.fail = Fail::None}},
        {"studentWidthAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "20", .done = [](JQotBuffer& s) {
             return s.preferenceInt(kPrefAppearance, kPrefIntA) == 20; }}},
        {"taskWidthAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "7", .done = [](JQotBuffer& s) {
             return s.preferenceInt(kPrefAppearance, kPrefIntB) == 7; }}},
        {"showClassAction", {.fail = Fail::Unnamed, .at = At::Marks, .done = [](JQotBuffer& s) {
             return (appearance(s) & kAppearShowClass) != 0; }}},
        {"showIDAction", {.fail = Fail::Unnamed, .at = At::Marks, .done = [](JQotBuffer& s) {
             return (appearance(s) & kAppearShowID) != 0; }}},
        {"showPreferredAction", {.fail = Fail::Unnamed, .at = At::Marks, .done = [](JQotBuffer& s) {
             return (appearance(s) & kAppearShowPreferredName) != 0; }}},
        {"printNameWidthAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "150", .done = [](JQotBuffer& s) {
             return s.preferenceInt(kPrefClassRoll, kPrefIntC) == 150; }}},
        {"printColumnCountAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "12", .done = [](JQotBuffer& s) {
             return s.preferenceInt(kPrefClassRoll, kPrefIntD) == 12; }}},
        {"rollWeeksAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "8", .done = [](JQotBuffer& s) {
             return s.preferenceInt(kPrefClassRoll, kPrefIntA) == 8; }}},
        {"rollStartAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "2/3/2026", .done = [](JQotBuffer& s) {
             return s.preferenceText(kPrefClassRoll, kPrefStrA) == "02/03/2026"; }}},
        {"yearAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "2026", .done = [](JQotBuffer& s) {
             return s.preferenceText(kPrefCourse, kPrefStrB) == "2026"; }}},
        {"courseAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "Maths", .done = [](JQotBuffer& s) {
             return s.preferenceText(kPrefCourse, kPrefStrA) == "Maths"; }}},
        {"backupFolderAction", {.fail = Fail::Unnamed, .at = At::Marks, .answer = "/tmp", .done = [](JQotBuffer& s) {
             return s.preferenceText(kPrefFolders, kPrefStrA) == "/tmp"; }}},
        {"promptToSaveAction", {.fail = Fail::Unnamed, .at = At::Marks, .done = [](JQotBuffer& s) {
             return (s.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedPromptToSave) != 0; }}},
        {"calculationAssistantAction", {.fail = Fail::Locked}},
        {"printMarksAction", kReport},
        {"marksExtraAction", kReport},
        {"marksRankAction", kPreview},
        {"marksStudentIdAction", kPreview},
        {"marksClassNameAction", kPreview},
        {"marksTeacherAction", kPreview},
        {"printStatisticsAction", kReport},
        {"printStudentStatisticsAction", kReport},
        {"printOutcomesAction", kReport},
        {"printClassRollAction", kReport},
        {"printStudentReportAction", kReport},
        {"printStudentNotesAction", {.fail = Fail::NoStudent, .busyOk = true}},
        {"printTaskNotesAction", {.fail = Fail::NoTask, .busyOk = true}},
        {"printClassNotesAction", kReport},
        {"printCommentsAction", kReport},
        {"graphComparisonAction", {.fail = Fail::NoTask, .busyOk = true}},
        {"graphDistributionAction", {.fail = Fail::NoTask, .busyOk = true}},
        {"graphScatterAction", {.fail = Fail::NoTask, .busyOk = true}},
        {"graphProgressAction", {.fail = Fail::NoStudent, .busyOk = true}},
        {"printAllAction", kPreview},
        {"printOneAction", kPreview},
        {"printToPdfAction", kPreview},
        {"fontSmallerAction", kPreview},
        {"fontLargerAction", kPreview},
        {"firstPageAction", kPreview},
        {"previousPageAction", kPreview},
        {"nextPageAction", kPreview},
        {"lastPageAction", kPreview},
        {"fullSizeAction", kPreview},
        {"wholePageAction", kPreview},
        {"fitWidthAction", kPreview},
        {"gridLinesAction", kPreview},
        {"shadeLinesAction", kPreview},
        {"alternateAction", kPreview},
        {"detailedAction", kPreview},
        {"splitPageAction", kPreview},
        {"separateItemsAction", kPreview},
        {"helpFirstPage", kHelp},
        {"helpPreviousPage", kHelp},
        {"helpNextPage", kHelp},
        {"helpLastPage", kHelp},
        {"helpFullSize", kHelp},
        {"helpWholePage", kHelp},
        {"helpFitWidth", kHelp},
        {"helpSmaller", kHelp},
        {"helpLarger", kHelp},
        {"helpPrintAll", kHelp},
        {"helpPrintPage", kHelp},
    };
    return kWalks;
}

// The items that are no commands: Exit, the View menu's pages and classes, Split screen.
const Row kOwnRows[] = {
    {"File>Exit", "", nullptr, Fail::None},
    {"View>All students", "Ctrl+A", nullptr, Fail::None},
    {"View>7A", "", nullptr, Fail::None},
    {"View>Outcomes", "", nullptr, Fail::None},
    {"View>Print preview", "", nullptr, Fail::None},
    {"View>Split screen", "", nullptr, Fail::None},
};
// clang-format on

QString plain(QString text);

// Every row of the product's table that a menu item reaches (the toolbar's and the help page's
// buttons have theirs elsewhere), then the rows above.
const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = [] {
        static std::deque<std::string> texts;  // what the rows point into
        auto keep = [](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
        auto caption = [](int number) { return plain(messageText(number)).toStdString(); };
        std::vector<Row> made;
        for (const CommandRow& command : commandTable()) {
            // Edit > Delete on a task's or a class's cell: the walk does not place the cell.
            if (command.id == "deleteTask" || command.id == "deleteClass") continue;
            const CommandRow& item = command.via.empty() ? command : commandRow(command.via);
            if (item.menu[0] == 0) continue;
            const auto found = walks().find(command.id);
            const Walk walk = found == walks().end() ? Walk{} : found->second;
            std::string path;
            for (const int menu : item.menu)
                if (menu != 0) path += caption(menu) + ">";
            path += walk.item != nullptr ? std::string(walk.item) : caption(item.caption);
            made.push_back(
                {keep(path), keep(std::string(item.keys)),
                 command.logged == kNoLoggedName ? nullptr : keep(message(command.logged)),
                 walk.fail, walk.at, walk.busyOk, walk.answer, walk.done});
        }
        made.insert(made.end(), std::begin(kOwnRows), std::end(kOwnRows));
        return made;
    }();
    return kRows;
}

// "#X" is 7 written with the letters Q to Z: the administrator of a markbook whose number is 49.
constexpr int32_t kAdministratorNumber = 49;
constexpr int32_t kAllLocks = kMethodStudentsLocked | kMethodTasksLocked | kMethodClassesLocked |
                              kMethodCalculationsLocked | kMethodOutcomesLocked;

// Printers of the test's own, so that nothing reaches a real queue; none accepts a job.
struct ListedPrinters : PrinterService {
    explicit ListedPrinters(std::vector<std::string>& names) : names(names) {}
    std::vector<std::string> printerNames() override { return names; }
    int currentIndex() override { return names.empty() ? -1 : current; }
    void makeCurrent(int index) override { current = index; }
    bool measurePage(JDimension&, int32_t&, std::string&) override { return false; }
    std::unique_ptr<JPrintJob> openJob(const std::string&, std::string&) override {
        return nullptr;
    }
    std::vector<std::string>& names;
    int current = 0;
};

QString plain(QString text) {
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    return text;
}

// The item at the path: each caption as written, or beginning with it and a blank (the recent
// files' numbers).
QAction* itemAt(QMenuBar* bar, const char* path) {
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& part : QString::fromLatin1(path).split(QLatin1Char('>'))) {
        found = nullptr;
        for (int exact = 1; exact >= 0 && found == nullptr; --exact)
            for (QAction* a : actions) {
                const QString caption = plain(a->text());
                if (exact ? caption == part : caption.startsWith(part + QLatin1Char(' '))) {
                    found = a;
                    break;
                }
            }
        if (found == nullptr) return nullptr;
        if (QMenu* menu = found->menu()) {
            emit menu->aboutToShow();
            actions = menu->actions();
        } else {
            actions.clear();
        }
    }
    return found;
}

// A window on a fresh copy of the markbook, its conditions set for one row.
class Bench {
public:
    Bench() : book(settings.file("Year 7.mk")) {
        qo::test::writeSample(book);
        window = std::make_unique<TmainQOT32>(hub, settings.path(), data.path(), program.path());
        window->setFileWaits(waits);
        window->printing().replacePrinterService(std::make_unique<ListedPrinters>(printers));
        window->setCommandLine(parseCommandLine({book}, fileSystemProbe()));
        window->resize(1000, 600);
        idle();
        store().setPreferenceInt(kPrefMethods, kPrefIntC, kAdministratorNumber);
    }
    ~Bench() { window.reset(); }

    JQotBuffer& store() { return window->store(); }
    void idle() {
        for (int i = 0; i < 4; ++i) window->idleStep();
    }
    void trigger(const char* name) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        idle();
    }
    // Class 7A on the marks page, the current cell on its first student's first task.
    void marks() {
        window->selectTab(1);
        idle();
        window->marksGrid()->selectCell(kGridFirstStudentRow, kGridFirstTaskColumn);
        idle();
    }
    void prepare(At at) {
        marks();
        switch (at) {
            case At::Changed:
                trigger("newTaskAction");
                break;
            case At::Tasks199:
                while (store().tasks().count() < 199) store().newTask();
                idle();
                break;
            case At::Outcomes:
                window->selectTab(3);
                store().setCurrentOutcome(store().outcomes().at(0));
                break;
            case At::Preview:
                trigger("printMarksAction");
                ASSERT_GT(window->printing().preview().pages().pageCount(), 0);
                break;
            case At::Help:
                qo::test::writeBytes(program.file("help.shp"),
                                     "Getting started\r\nWelcome\r\nA markbook holds classes."
                                     "\r\n_\r\nGetting started\r\nOpening\r\nFile > Open."
                                     "\r\n_\r\n");
                window->loadHelp(program.file("help.shp"));
                window->helpBrowseAll();
                idle();
                ASSERT_TRUE(window->helpPage()->hasPages());
                break;
            default:
                break;
        }
        idle();
    }
    void violate(Fail fail) {
        switch (fail) {
            case Fail::Unnamed:
                window->fileCloseWithoutSaving();
                break;
            case Fail::NoStudent:
                store().setCurrentStudent(nullptr);
                break;
            case Fail::NoTask:
                store().setCurrentTask(nullptr);
                break;
            case Fail::AllStudents:
            case Fail::NewStudentAllStudents:
                window->selectTab(0);
                break;
            case Fail::MarksPage:
            case Fail::NewOutcomeMarksPage:
                window->selectTab(1);
                break;
            case Fail::NoHelpPages:
                window->selectTab(5);
                break;
            case Fail::Locked:
                store().setPreferenceInt(
                    kPrefMethods, kPrefFlags,
                    store().preferenceInt(kPrefMethods, kPrefFlags) | kAllLocks);
                break;
            case Fail::TaskLimit:
                while (store().tasks().count() < 200) store().newTask();
                break;
            default:
                break;
        }
    }

    std::vector<std::string> printers{"Alpha", "Beta"};
    qo::test::TempDir settings, data, program;
    std::string book;
    JNotifyView hub;
    qo::test::ZeroWaits waits;
    std::unique_ptr<TmainQOT32> window;
};

// Answers the gate's questions (the password, the word DELETE) and a command's own input box;
// every other dialog is cancelled.
gui::test::AnswerModals answering(const char* password, const char* word, const char* answer) {
    return gui::test::AnswerModals([=](QDialog& dialog) {
        auto* box = qobject_cast<BoxDialog*>(&dialog);
        QLineEdit* edit = dialog.findChild<QLineEdit*>();
        if (box == nullptr || edit == nullptr) return;
        const QString caption = dialog.windowTitle();
        const char* text = caption == QLatin1String("Administrator Check") ? password
                           : caption == QLatin1String("Confirm Deletion")  ? word
                                                                           : answer;
        if (text == nullptr) return;
        edit->setText(QString::fromLatin1(text));
        box->pressOk();
    });
}

bool logged(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines)
        if (line == name) return true;
    return false;
}

TEST(CommandTable, EveryRowIsAtItsPathLogsItsNameAndHonoursItsConditions) {
    std::set<std::string> names;
    for (const Row& row : rows())
        if (row.logged != nullptr) names.insert(row.logged);

    for (const Row& row : rows()) {
        SCOPED_TRACE(std::string(row.path) + " / " + (row.logged ? row.logged : "(none)"));
        // Where its conditions hold: the item is there with its key, and logs its name.
        {
            Bench bench;
            {
                gui::test::AnswerModals cancel;
                bench.prepare(row.at);
            }
            QAction* item = itemAt(bench.window->menuBar(), row.path);
            if (item == nullptr) {
                ADD_FAILURE() << "no such item";
                continue;
            }
            EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.keys)));
            JActionList& log = bench.store().undoList().actionLog();
            log.clear();  // it keeps only its last lines
            bench.store().setModified(false);
            {
                auto modals = answering("#X", "DELETE", row.answer);
                // A busy-ok command runs inside another.
                if (row.busyOk) {
                    ASSERT_TRUE(bench.window->beginCommand(-1, 0));
                }
                item->trigger();
                if (row.busyOk) bench.window->endCommand();
                bench.idle();
            }
            const std::vector<std::string>& lines = log.values();
            if (row.logged != nullptr) {
                EXPECT_TRUE(logged(lines, row.logged))
                    << "log: " << ::testing::PrintToString(lines);
            } else {
                for (const std::string& name : names) EXPECT_FALSE(logged(lines, name)) << name;
            }
            if (row.done != nullptr) {
                EXPECT_TRUE(row.done(bench.store()));
                EXPECT_TRUE(bench.store().isModified());
            }
        }
        if (row.fail == Fail::None) continue;
        // With one condition failing: refused with its line, and nothing changes.
        Bench bench;
        {
            // Without pages to show, the preview and help rows stay on the marks page.
            gui::test::AnswerModals cancel;
            const bool noPages = row.fail == Fail::NoPreview || row.fail == Fail::NoHelpPages;
            bench.prepare(noPages ? At::Marks : row.at);
            bench.violate(row.fail);
        }
        QAction* item = itemAt(bench.window->menuBar(), row.path);
        if (item == nullptr) continue;
        JQotBuffer& store = bench.store();
        JActionList& log = store.undoList().actionLog();
        log.clear();
        const bool modified = store.isModified();
        const int counts[] = {store.students().count(), store.tasks().count(),
                              store.classes().count(), store.outcomes().count()};
        {
            auto modals = answering("#Q", "nope", row.answer);
            if (row.fail == Fail::Busy) {
                ASSERT_TRUE(bench.window->beginCommand(-1, 0));
            }
            item->trigger();
            if (row.fail == Fail::Busy) bench.window->endCommand();
            bench.idle();
        }
        const std::vector<std::string>& lines = log.values();
        if (row.logged != nullptr) {
            EXPECT_FALSE(logged(lines, row.logged));
        }
        if (const std::string line = refusal(row.fail); !line.empty()) {
            EXPECT_EQ(bench.window->statusLine()->coreText(), line);
        }
        EXPECT_EQ(store.isModified(), modified);
        const int after[] = {store.students().count(), store.tasks().count(),
                             store.classes().count(), store.outcomes().count()};
        EXPECT_TRUE(std::equal(std::begin(counts), std::end(counts), std::begin(after)));
    }
}

// The Print > Printer menu lists the printers as they are when it is shown, and choosing one
// logs no name; Split screen is offered only with more than two tasks.
TEST(CommandTable, PrinterMenuFollowsThePrintersAndSplitScreenTheTasks) {
    Bench bench;
    auto captions = [&] {
        QStringList shown;
        QMenu* menu = itemAt(bench.window->menuBar(), "Print>Printer")->menu();
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) shown << a->text();
        return shown;
    };
    EXPECT_EQ(captions(), (QStringList{"Alpha", "Beta", "No Printer"}));
    bench.printers = {"Alpha", "Beta", "Gamma"};
    EXPECT_EQ(captions(), (QStringList{"Alpha", "Beta", "Gamma", "No Printer"}));
    JActionList& log = bench.store().undoList().actionLog();
    log.clear();
    itemAt(bench.window->menuBar(), "Print>Printer>Gamma")->trigger();
    bench.idle();
    EXPECT_EQ(bench.window->printing().printers().activePrinter().name(), "Gamma");
    EXPECT_EQ(log.count(), 0);

    QAction* split = itemAt(bench.window->menuBar(), "View>Split screen");
    EXPECT_FALSE(split->isEnabled());
    bench.marks();
    bench.trigger("newTaskAction");
    EXPECT_TRUE(split->isEnabled());
}

}  // namespace

namespace {

// The help as the program reads it: its menu topics name every command of the table, and every
// dialog the commands open shows a Help button whose topic is in it.
TEST(CommandTable, EveryCommandAndEveryDialogItOpensHasAHelpTopic) {
    const JHelpList help(std::string(QO_BUILD_DIR) + "/resources/qotallyhelp.shp");
    ASSERT_FALSE(help.isEmpty());
    for (const Row& row : rows()) {
        const QStringList parts = QString::fromLatin1(row.path).split(QLatin1Char('>'));
        const JItem* topic = help.findByName(toCp1252(parts.front() + QStringLiteral(" menu")));
        ASSERT_NE(topic, nullptr) << row.path;
        const QString text = fromCp1252(topic->getValue(kTopicText));
        for (const QString& part : parts.mid(1)) {
            bool number = false;
            part.toInt(&number);
            if (number || part == QLatin1String("7A")) continue;  // a recent file, a class
            EXPECT_TRUE(text.contains(part, Qt::CaseInsensitive)) << row.path;
        }
    }

    // Every command run once on one window, each dialog it opens looked at and cancelled.
    std::map<QString, QString> topics;  // dialog caption -> its Help button's topic
    Bench bench;
    bench.marks();
    {
        gui::test::AnswerModals look([&](QDialog& dialog) {
            // The desktop's own file choosers and message boxes, and the File Lock dialog that
            // hides its Help while it locks, have none.
            if (qobject_cast<QFileDialog*>(&dialog) != nullptr ||
                qobject_cast<QMessageBox*>(&dialog) != nullptr ||
                dialog.objectName() == QLatin1String("aboutBox") ||
                dialog.windowTitle() == QLatin1String("File Lock"))
                return;
            auto* button = dialog.findChild<QPushButton*>(QStringLiteral("help"));
            topics[dialog.windowTitle()] = button != nullptr && button->isVisibleTo(&dialog)
                                               ? button->property("helpTopic").toString()
                                               : QStringLiteral("(no Help button)");
        });
        for (const Row& row : rows()) {
            const QString path = QString::fromLatin1(row.path);
            // What closes or replaces the markbook comes last, out of this walk.
            if (path.startsWith(QLatin1String("File>")) &&
                !path.startsWith(QLatin1String("File>Export")) &&
                !path.startsWith(QLatin1String("File>Import")) &&
                path != QLatin1String("File>Advanced>Lock"))
                continue;
            if (QAction* item = itemAt(bench.window->menuBar(), row.path)) {
                item->trigger();
                bench.idle();
            }
        }
    }
    EXPECT_GE(topics.size(), 8u);
    for (const auto& [caption, topic] : topics)
        EXPECT_NE(help.findByName(toCp1252(topic)), nullptr)
            << caption.toStdString() << ": " << topic.toStdString();
}

}  // namespace
