// The command table walked row by row through the real window on a two-class markbook: each
// item is at its menu path with its shortcut; run where its conditions hold it logs its name
// into the action log (or none); run with one condition failing it is refused with the gate's
// error line and changes nothing.
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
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
const Row kTable[] = {
    {"File>New", "", "File|New", Fail::Busy},
    {"File>Open", "Ctrl+O", "File|Open", Fail::Busy},
    {"File>Recent files>1", "", "File|Recent", Fail::Busy},
    {"File>Save", "Ctrl+S", "File|Save", Fail::None, At::Marks, true},
    {"File>Save As", "", "File|Save as", Fail::None, At::Marks, true},
    {"File>Close", "", "File|Close", Fail::Busy},
    {"File>Close without saving", "", "File|Advanced|Close Without Saving", Fail::Busy},
    {"File>Rename", "", "File|Rename", Fail::Busy},
    {"File>Create backups", "", "File|Create backups", Fail::Unnamed},
    {"File>Delete", "", "File|Delete", Fail::NotDeleted},
    {"File>Import>Import", "", "File|Import|Import", Fail::Busy},
    {"File>Import>Update", "", "File|Import|Update", Fail::Busy},
    {"File>Export>CSV file", "", "File|Export|CSV file", Fail::Busy},
    {"File>Export>Outcome file", "", "File|Export|Outcome file", Fail::Busy},
    {"File>Export>Report file", "", "File|Export|Report file", Fail::Busy},
    {"File>Advanced>Copy", "", "File|Advanced|Copy", Fail::Unnamed},
    {"File>Advanced>Update", "", "File|Advanced|Update", Fail::Unnamed},
    {"File>Advanced>Protect", "", "File|Advanced|Protect", Fail::Locked},
    {"File>Advanced>Remove protection", "", "File|Advanced|Remove Protection", Fail::Unnamed},
    {"File>Advanced>Lock", "", "File|Advanced|Lock", Fail::Locked},
    {"File>Advanced>Force open", "", "File|Advanced|Force Open", Fail::Busy},
    {"File>Exit", "", nullptr, Fail::None},

    {"Edit>Undo", "Ctrl+Z", "Edit|Undo", Fail::Busy, At::Changed},
    {"Edit>Student", "Ctrl+F5", "Edit|Student names", Fail::NoStudent},
    {"Edit>Task", "Ctrl+F6", "Edit|Task names", Fail::Locked},
    {"Edit>Class", "Ctrl+F7", "Edit|Class names", Fail::AllStudents},
    {"Edit>Outcome", "Ctrl+F8", "Edit|Class names", Fail::MarksPage, At::Outcomes},
    {"Edit>Copy", "Ctrl+C", "Edit|Copy", Fail::Busy},
    {"Edit>Copy only>Results", "", "Edit|Copy only|Results", Fail::Busy},
    {"Edit>Copy only>Report comments", "", "Edit|Copy only|Report comments", Fail::Busy},
    {"Edit>Paste", "Ctrl+V", "Edit|Paste", Fail::Busy},
    {"Edit>Advanced>Paste over existing students", "", "Edit|Paste", Fail::Busy},
    {"Edit>Delete", "Ctrl+Del", "Edit|Delete student", Fail::Locked},
    {"Edit>Delete", "Ctrl+Del", "Edit|Delete outcome", Fail::Locked, At::Outcomes},
    {"Edit>Decimal places>2", "", nullptr, Fail::Busy},
    {"Edit>Gender>Female", "", "Edit|Sex|Female", Fail::NoStudent},
    {"Edit>Gender>Male", "Ctrl+M", "Edit|Sex|Male", Fail::NoStudent},
    {"Edit>Note>Student", "Ctrl+Shift+F5", "File|Edit|Note|Student", Fail::NoStudent},
    {"Edit>Note>Task", "Ctrl+Shift+F6", "File|Edit|Note|Task", Fail::NoTask},
    {"Edit>Note>Class", "Ctrl+Shift+F7", "File|Edit|Note|Class", Fail::AllStudents},
    {"Edit>Note>Outcome", "Ctrl+Shift+F8", "File|Edit|Note|Outcome", Fail::MarksPage, At::Outcomes},
    {"Edit>Note>Report comment", "", "File|Edit|Report comment", Fail::NoStudent},
    {"Edit>Calculation", "Ctrl+F9", "Edit|Calculation", Fail::NoTask},
    {"Edit>Calculation", "Ctrl+F9", "Edit|Calculation Outcome", Fail::Locked, At::Outcomes},
    {"Edit>Advanced>Copy maximum into work file", "", "Edit|Advanced|Copy maximum into work file",
     Fail::NoTask, At::Marks, false, nullptr, [](JQotBuffer& s) { return taskBit(s, 512); }},
    {"Edit>Advanced>Fill Down", "", "Edit|Advanced|Fill Down", Fail::Busy},
    {"Edit>Advanced>Lock results", "", "Edit|Advanced|Lock results", Fail::Locked, At::Marks,
     false, nullptr, [](JQotBuffer& s) { return taskBit(s, 256); }},
    {"Edit>Preferences", "", "Edit|Preferences", Fail::Busy},

    {"New>Student", "F5", "New|Student", Fail::NewStudentAllStudents},
    {"New>Task", "F6", "New|Task", Fail::TaskLimit, At::Tasks199, false, nullptr,
     [](JQotBuffer& s) { return s.tasks().count() == 200; }},
    {"New>Class", "F7", "New|Class", Fail::Locked},
    {"New>Outcome", "F8", "New|Outcome", Fail::NewOutcomeMarksPage, At::Outcomes},

    {"Print>Marks", "Ctrl+K", "Print|Marks", Fail::None, At::Marks, true},
    {"Print>Marks with>Extra columns", "", "Print|Marks with|Extra columns", Fail::None, At::Marks, true},
    {"Print>Marks with>Rank", "", "Print|Marks with|Rank", Fail::NoPreview, At::Preview},
    {"Print>Marks with>Student ID", "", "Student ID", Fail::NoPreview, At::Preview},
    {"Print>Marks with>Class name", "", "Class name", Fail::NoPreview, At::Preview},
    {"Print>Marks with>Teacher name", "", "Teacher name", Fail::NoPreview, At::Preview},
    {"Print>Statistics", "", "Print|Statistics", Fail::None, At::Marks, true},
    {"Print>Student statistics", "", "Print|Student statistics", Fail::None, At::Marks, true},
    {"Print>Outcomes", "", "Print|Outcomes", Fail::None, At::Marks, true},
    {"Print>Class roll", "", "Print|Class roll", Fail::None, At::Marks, true},
    {"Print>Student report", "", "Print|Instant student report", Fail::None, At::Marks, true},
    {"Print>Notes>Student", "", "Print|Notes|Student", Fail::NoStudent, At::Marks, true},
    {"Print>Notes>Task", "", "Print|Notes|Task", Fail::NoTask, At::Marks, true},
    {"Print>Notes>Class", "", "Print|Notes|Class", Fail::None, At::Marks, true},
    {"Print>Notes>Report comment", "", "Print|Notes|Report comment", Fail::None, At::Marks, true},
    {"Print>Graphs>Class comparison", "", "Print|Graphs|Class comparison", Fail::NoTask, At::Marks, true},
    {"Print>Graphs>Distribution", "", "Print|Graphs|Distribution", Fail::NoTask, At::Marks, true},
    {"Print>Graphs>Scatter chart", "", "Print|Graphs|Scatter chart", Fail::NoTask, At::Marks, true},
    {"Print>Graphs>Student progress", "", "Print|Graphs|Student progress", Fail::NoStudent, At::Marks, true},
    {"Print>Print all pages", "Ctrl+P", "Print|Print all", Fail::NoPreview, At::Preview},
    {"Print>Print one page", "", "Print|Print one page", Fail::NoPreview, At::Preview},
    {"Print>Font>Smaller", "", "Print|Font|Smaller", Fail::NoPreview, At::Preview},
    {"Print>Font>Larger", "", "Print|Font|Larger", Fail::NoPreview, At::Preview},
    {"Print>Landscape", "", "Print|Landscape", Fail::Busy},

    {"View>All students", "Ctrl+A", nullptr, Fail::None},
    {"View>7A", "", nullptr, Fail::None},
    {"View>Outcomes", "", nullptr, Fail::None},
    {"View>Print preview", "", nullptr, Fail::None},
    {"View>First page", "", "View|First page", Fail::NoPreview, At::Preview},
    {"View>Previous page", "Ctrl+B", "View|Previous page", Fail::NoPreview, At::Preview},
    {"View>Next page", "Ctrl+N", "View|Next page", Fail::NoPreview, At::Preview},
    {"View>Last page", "", "View|Last page", Fail::NoPreview, At::Preview},
    {"View>First page", "", "Help|First page", Fail::NoHelpPages, At::Help},
    {"View>Previous page", "Ctrl+B", "Help|Previous page", Fail::NoHelpPages, At::Help},
    {"View>Next page", "Ctrl+N", "Help|Next page", Fail::NoHelpPages, At::Help},
    {"View>Last page", "", "Help|Last page", Fail::NoHelpPages, At::Help},
    {"View>Split screen", "", nullptr, Fail::None},
    {"View>Grid lines", "Shift+F5", "Print|Grid lines", Fail::NoPreview, At::Preview},
    {"View>Shade lines", "Shift+F6", "Print|Shade lines", Fail::NoPreview, At::Preview},
    {"View>Alternate", "Shift+F7", "Print|Information|Alternate", Fail::NoPreview, At::Preview},
    {"View>Detailed", "Shift+F8", "Print|Information|Detailed", Fail::NoPreview, At::Preview},
    {"View>Full size", "Shift+F10", "Print|Show|Full size", Fail::NoPreview, At::Preview},
    {"View>Whole page", "Shift+F11", "Print|Show|Whole page", Fail::NoPreview, At::Preview},
    {"View>Fit width", "Shift+F12", "Print|Show|Fit width", Fail::NoPreview, At::Preview},
    {"View>Full size", "Shift+F10", "Help|Show|Full size", Fail::NoHelpPages, At::Help},
    {"View>Fit width", "Shift+F12", "Help|Show|Fit width", Fail::NoHelpPages, At::Help},

    {"Action>Delete>Students", "", "Action|Delete|Students", Fail::NotDeleted},
    {"Action>Delete>Tasks", "", "Action|Delete|Tasks", Fail::NotDeleted},
    {"Action>Delete>Calculations", "", "Action|Delete|Calculations", Fail::Locked},
    {"Action>Move>Students", "", "Action|Move|Students", Fail::Locked},
    {"Action>Move>Tasks", "", "Action|Move|Tasks", Fail::Locked},
    {"Action>Move>Classes", "", "Action|Move|Classes", Fail::Locked},
    {"Action>Move>Outcomes", "", "Action|Move|Outcomes", Fail::MarksPage, At::Outcomes},
    {"Action>Tag student", "", "Action|Reverse student tag", Fail::Busy},
    {"Action>Tag all students", "", "Action|Tag all students", Fail::Busy},
    {"Action>Untag all students", "", "Action|Untag all students", Fail::Busy},
    {"Action>Tag task", "Ctrl+T", "Action|Reverse task tag", Fail::Busy},
    {"Action>Tag all tasks", "", "Action|Tag all tasks", Fail::Busy},
    {"Action>Untag all tasks", "Ctrl+U", "Action|Untag all tasks", Fail::Busy},
    {"Action>Tag class", "", "Action|Reverse class tag", Fail::Busy},
    {"Action>Tag all classes", "", "Action|Tag all classes", Fail::Busy},
    {"Action>Untag all classes", "", "Action|Untag all classes", Fail::Busy},
    {"Action>Tag outcome", "", "Action|Reverse outcome tag", Fail::Busy},
    {"Action>Tag all outcomes", "", "Action|Tag all outcomes", Fail::Busy},
    {"Action>Untag all outcomes", "", "Action|Untag all outcomes", Fail::Busy},
    {"Action>Clear all tags", "", "Action|Clear all tags", Fail::Busy},

    {"Tools>Estimate results", "Ctrl+E", "Tools|Estimate results", Fail::NoTask},
    {"Tools>View statistics", "", "Tools|View statistics", Fail::NoTask},
    {"Tools>Count grades", "Ctrl+G", "Tools|Count grades", Fail::NoTask},
    {"Tools>Count results", "", "Tools|Count results", Fail::NoTask},
    {"Tools>Find student", "Ctrl+F", "Tools|Find student", Fail::Busy},
    {"Tools>Find again", "F3", "Tools|Find again", Fail::Busy},
    {"Tools>Undelete students", "", "Tools|Undelete students", Fail::AllStudents},
    {"Tools>Sort students>Alphabetically", "", "Tools|Sort students|Alphabetically", Fail::Busy},
    {"Tools>Sort students>Numerically by task", "", "Tools|Sort students|Numerically by task", Fail::NoTask},
    {"Tools>Sort students>Unsorted", "", "Tools|Sort students|Unsorted", Fail::Busy},
    {"Tools>Sort students>Reverse", "", "Tools|Sort students|Reverse", Fail::Busy},
    {"Tools>Sort students>Group by class", "", "Tools|Sort students|Group by class", Fail::Busy},
    {"Tools>Sort students>Group by gender", "", "Tools|Sort students|Group by sex", Fail::Busy},
    {"Tools>Advanced>Convert Qot markbooks", "", "Tools|Advanced|Convert Qot markbooks", Fail::Busy},
    {"Tools>Advanced>Change administrator password", "", "Tools|Advanced|Change administrator password", Fail::Locked},
    {"Tools>Advanced>System log", "", nullptr, Fail::None},

    {"Options>Student name width", "", "Options|Student name width", Fail::Unnamed, At::Marks, false,
     "20", [](JQotBuffer& s) { return s.preferenceInt(kPrefAppearance, kPrefIntA) == 20; }},
    {"Options>Task width", "", "Options|Task width", Fail::Unnamed, At::Marks, false,
     "7", [](JQotBuffer& s) { return s.preferenceInt(kPrefAppearance, kPrefIntB) == 7; }},
    {"Options>Show class name", "", "Options|Show class name", Fail::Unnamed, At::Marks, false,
     nullptr, [](JQotBuffer& s) { return (appearance(s) & kAppearShowClass) != 0; }},
    {"Options>Show student ID", "", "Options|Show student ID", Fail::Unnamed, At::Marks, false,
     nullptr, [](JQotBuffer& s) { return (appearance(s) & kAppearShowID) != 0; }},
    {"Options>Show preferred name", "", "Options|Show student ID", Fail::Unnamed, At::Marks, false,
     nullptr, [](JQotBuffer& s) { return (appearance(s) & kAppearShowPreferredName) != 0; }},
    {"Options>Print student name width", "", "Options|Print student name width", Fail::Unnamed,
     At::Marks, false, "150", [](JQotBuffer& s) { return s.preferenceInt(kPrefClassRoll, kPrefIntC) == 150; }},
    {"Options>Print marks column count", "", "Options|Print marks column count", Fail::Unnamed,
     At::Marks, false, "12", [](JQotBuffer& s) { return s.preferenceInt(kPrefClassRoll, kPrefIntD) == 12; }},
    {"Options>Class roll number of weeks", "", "Options|Class roll number of weeks", Fail::Unnamed,
     At::Marks, false, "8", [](JQotBuffer& s) { return s.preferenceInt(kPrefClassRoll, kPrefIntA) == 8; }},
    {"Options>Class roll starting date", "", "Options|Class roll starting date", Fail::Unnamed,
     At::Marks, false, "2/3/2026", [](JQotBuffer& s) { return s.preferenceText(kPrefClassRoll, kPrefStrA) == "02/03/2026"; }},
    {"Options>Year", "", "Options|Year", Fail::Unnamed, At::Marks, false,
     "2026", [](JQotBuffer& s) { return s.preferenceText(kPrefCourse, kPrefStrB) == "2026"; }},
    {"Options>Course", "", "Options|Course", Fail::Unnamed, At::Marks, false,
     "Maths", [](JQotBuffer& s) { return s.preferenceText(kPrefCourse, kPrefStrA) == "Maths"; }},
    {"Options>Backup folder", "", "Options|Backup folder", Fail::Unnamed, At::Marks, false,
     "/tmp", [](JQotBuffer& s) { return s.preferenceText(kPrefFolders, kPrefStrA) == "/tmp"; }},
    {"Options>Prompt to save on close", "", "Options|Prompt to save on close", Fail::Unnamed,
     At::Marks, false, nullptr, [](JQotBuffer& s) {
         return (s.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedPromptToSave) != 0; }},

    {"Help>Contents", "F1", "Help|Contents", Fail::Busy},
    {"Help>Index", "", "Help|Index", Fail::Busy},
    {"Help>Browse all topics", "", "Help|Browse all topics", Fail::Busy},
    {"Help>Find text in help", "", "Help|Find text", Fail::Busy},
    {"Help>Calculation assistant", "", "Help|Calculation assistant", Fail::Locked},
    {"Help>Estimate assistant", "", "Help|Estimate assistant", Fail::Busy},
    {"Help>Print assistant", "", "Help|Print assistant", Fail::Busy},
    {"Help>About", "", "Help|About", Fail::Busy},
};
// clang-format on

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
    for (const Row& row : kTable)
        if (row.logged != nullptr) names.insert(row.logged);

    for (const Row& row : kTable) {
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
    for (const Row& row : kTable) {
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
        for (const Row& row : kTable) {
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
