// The Edit, New, Action and Tools menus, the View menu's split screen and the marks grid's
// pop-up menu. Each item passes the command gate with its logged name and conditions and then
// calls the grid tool or the store; the menus only route.
#include <filesystem>
#include <optional>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>

#include "calc/calculation_dialog.h"
#include "dialogs/popups.h"
#include "exchange/apply_table.h"
#include "files/legacy_markbooks.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/calculation_assistant.h"
#include "gui/calculation_dialog.h"
#include "gui/cp1252.h"
#include "gui/main_window.h"
#include "gui/marks_grid.h"
#include "gui/outcomes_grid.h"
#include "gui/preferences_dialog.h"
#include "gui/preview_commands.h"
#include "gui/print_assistant_dialog.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"
#include "shell/delphi_preferences.h"

namespace qo::gui {

namespace {

// Menu captions.
constexpr int kMsgMenuStudent = 18919;
constexpr int kMsgMenuTask = 18920;
constexpr int kMsgMenuClass = 18921;
constexpr int kMsgMenuCopy = 18922;
constexpr int kMsgMenuCopyOnly = 18923;
constexpr int kMsgMenuResults = 18924;
constexpr int kMsgMenuReportComments = 18925;
constexpr int kMsgMenuPaste = 18926;
constexpr int kMsgMenuDelete = 18927;
constexpr int kMsgMenuDecimalPlaces = 18928;
constexpr int kMsgMenuGender = 18932;
constexpr int kMsgMenuFemale = 18933;
constexpr int kMsgMenuMale = 18934;
constexpr int kMsgMenuNote = 18935;
constexpr int kMsgMenuReportComment = 21304;  // "&Report comment..."
constexpr int kMsgMenuStudentDots = 18936;
constexpr int kMsgMenuTaskDots = 18937;
constexpr int kMsgMenuClassDots = 18938;
constexpr int kMsgMenuAdvanced = 18939;
constexpr int kMsgMenuCopyMaximum = 18940;
constexpr int kMsgMenuFillDown = 18941;
constexpr int kMsgMenuLockResults = 18942;
constexpr int kMsgMenuPasteOver = 18591;  // "&Paste over existing students"
constexpr int kMsgMenuNew = 18900;
constexpr int kMsgMenuAction = 18943;
constexpr int kMsgMenuStudents = 18944;
constexpr int kMsgMenuTasks = 18945;
constexpr int kMsgMenuCalculations = 18946;
constexpr int kMsgMenuMove = 18947;
constexpr int kMsgMenuClasses = 18948;
constexpr int kMsgMenuTagStudent = 18949;
constexpr int kMsgMenuClearAllTags = 18958;
constexpr int kMsgMenuTools = 18959;
constexpr int kMsgMenuFindStudent = 18960;
constexpr int kMsgMenuFindAgain = 18961;
constexpr int kMsgMenuUndelete = 18962;
constexpr int kMsgMenuSortStudents = 18963;
constexpr int kMsgMenuSortFirst = 18964;  // Alphabetically … Group by gender, in menu order
constexpr int kMsgMenuSplitScreen = 18970;
constexpr int kMsgMenuEditStudentNames = 18977;
constexpr int kMsgMenuEditTaskNames = 18978;
constexpr int kMsgMenuNewStudent = 18979;
constexpr int kMsgMenuNewTask = 18980;
constexpr int kMsgMenuLeft = 18981;
constexpr int kMsgMenuCentre = 18982;
constexpr int kMsgMenuRight = 18983;
constexpr int kMsgPlacesZero = 18762;  // "0 Decimal places"
constexpr int kMsgPlacesOne = 18929;   // "1 Decimal place" … "3 Decimal places"
constexpr int kMsgPlacesFour = 18763;  // "4 Decimal place"

// Logged names.
constexpr int kCmdNewStudent = 18188;
constexpr int kCmdStudentNames = 18189;
constexpr int kCmdDeleteStudent = 18190;
constexpr int kCmdNoteStudent = 18191;
constexpr int kCmdDeleteStudents = 18192;
constexpr int kCmdMoveStudents = 18193;
constexpr int kCmdNewTask = 18195;
constexpr int kCmdTaskNames = 18196;
constexpr int kCmdDeleteTask = 18197;
constexpr int kCmdNoteTask = 18198;
constexpr int kCmdCopyMaximum = 18199;
constexpr int kCmdDeleteTasks = 18200;
constexpr int kCmdMoveTasks = 18201;
constexpr int kCmdNewClass = 18203;
constexpr int kCmdClassNames = 18204;
constexpr int kCmdDeleteClass = 18205;
constexpr int kCmdNoteClass = 18206;
constexpr int kCmdReportComment = 18766;
constexpr int kCmdMoveClasses = 18207;
constexpr int kCmdCalculation = 18215;  // "Edit|Calculation"
constexpr int kCmdDeleteCalculations = 18216;
constexpr int kMsgMenuNewCalculation = 18767;  // "New calculation..."
constexpr int kCmdReverseStudentTag = 18565;   // … "Action|Clear all tags" 18575
constexpr int kCmdUndelete = 18584;
constexpr int kCmdCopy = 18586;
constexpr int kCmdPaste = 18588;
constexpr int kCmdCopyResults = 18760;
constexpr int kCmdCopyComments = 18761;
constexpr int kCmdFemale = 18764;
constexpr int kCmdMale = 18765;
constexpr int kCmdFillDown = 18768;
constexpr int kCmdLockResults = 18769;
constexpr int kCmdFindStudent = 18777;
constexpr int kCmdFindAgain = 18778;
constexpr int kMsgFindCaption = 18779;  // "Find Student"
constexpr int kMsgFindLabel = 18780;    // "&Enter student name, or part of"
constexpr int kCmdSortAlphabetically = 18781;
constexpr int kCmdSortGroupBySex = 18782;
constexpr int kCmdTagAllClasses = 18971;
constexpr int kCmdSortNumerically = 18973;
constexpr int kCmdSortUnsorted = 18974;
constexpr int kCmdSortReverse = 18975;
constexpr int kCmdSortGroupByClass = 18976;
constexpr int kNoLoggedName = -1;
constexpr int kCmdImport = 16200;  // "File|Import|Import"
constexpr int kCmdUpdate = 16201;  // "File|Import|Update"
constexpr int kMsgMenuImport = 18984;
constexpr int kMsgMenuImportDots = 18985;
constexpr int kMsgMenuUpdateDots = 18986;
constexpr int kMsgImportFilter = 18987;
constexpr int kMsgMenuOptions = 18988;
constexpr int kMsgMenuOptionFirst = 18989;  // Student name width... … Prompt to save on close
constexpr int kMsgWidthCaption = 18997;     // caption, label; then the task width's pair
constexpr int kMsgYearCaption = 19001;      // caption, label; then the course's pair
constexpr int kCmdOptionStudentWidth = 18785;
constexpr int kCmdOptionTaskWidth = 18786;
constexpr int kCmdOptionShowClass = 18787;
constexpr int kCmdOptionShowID = 18788;  // also Show preferred name
constexpr int kCmdOptionYear = 18793;
constexpr int kCmdOptionCourse = 18794;
constexpr int kCmdOptionPrompt = 18796;
constexpr int kCmdOptionPrintNameWidth = 18789;
constexpr int kCmdOptionPrintColumnCount = 18790;
constexpr int kCmdOptionRollWeeks = 18791;
constexpr int kCmdOptionRollStart = 18792;
constexpr int kCmdOptionBackupFolder = 18795;
constexpr int kMsgMenuPrintNameWidth = 22701;
constexpr int kMsgMenuPrintColumnCount = 22702;
constexpr int kMsgMenuRollWeeks = 22703;
constexpr int kMsgMenuRollStart = 22704;
constexpr int kMsgMenuBackupFolder = 22705;
constexpr int kMsgPrintNameWidthCaption = 22706;    // caption, then label
constexpr int kMsgPrintColumnCountCaption = 22708;  // caption, then label
constexpr int kMsgRollWeeksCaption = 22710;         // caption, then label
constexpr int kMsgRollStartCaption = 22712;         // caption, then label
constexpr int kMsgBackupFolderCaption = 22714;      // caption, then label
constexpr int kMsgNotADate = 22716;                 // " $ is not a date: ..."
constexpr int kMaximumNamePercent = 200;
constexpr int kMaximumPrintColumns = 40;
constexpr int kMaximumRollWeeks = 53;
constexpr int kMaximumColumnChars = 99;
constexpr int kCmdConvertQot = 18784;  // "Tools|Advanced|Convert Qot markbooks", also the title
constexpr int kMsgMenuConvertQot = 20703;
constexpr int kMsgQotFilter = 20704;
constexpr int kCmdPreferences = 18433;  // "Edit|Preferences"
constexpr int kCmdCalculationAssistant = 18217;
constexpr int kMsgMenuPreferences = 22100;
constexpr int kMsgMenuCalculationAssistant = 22101;
constexpr int kMsgMenuSystemLog = 22700;
constexpr int kMsgMenuOutcomesDots = 18208;  // "&Outcomes"
constexpr int kCmdDeleteOutcome = 18210;
constexpr int kCmdMoveOutcomes = 18213;

}  // namespace

QAction* TmainQOT32::addCommand(QMenu* menu, int caption, int command, uint32_t flags,
                                const QKeySequence& key, std::function<void()> work) {
    return addCommand(menu, messageText(caption), command, flags, key, std::move(work));
}

QAction* TmainQOT32::addCommand(QMenu* menu, const QString& caption, int command, uint32_t flags,
                                const QKeySequence& key, std::function<void()> work) {
    QAction* action = menu->addAction(caption);
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this,
            [this, command, flags, work = std::move(work)] { runCommand(command, flags, work); });
    return action;
}

JQotUITool& TmainQOT32::gridTool() {
    return m_grids.main->tool();
}

void TmainQOT32::buildImportMenu(QMenu* file) {
    QMenu* imports = file->addMenu(messageText(kMsgMenuImport));
    addCommand(imports, kMsgMenuImportDots, kCmdImport, 0, {}, [this] {
        fileImport(false);
    })->setObjectName(QStringLiteral("importAction"));
    addCommand(imports, kMsgMenuUpdateDots, kCmdUpdate, 0, {}, [this] {
        fileImport(true);
    })->setObjectName(QStringLiteral("updateAction"));
}

void TmainQOT32::fileImport(bool update) {
    JTableImports imports(*m_store, *m_files, m_dialogs, *m_waits);
    // An update works on the open markbook's folder: without one it says so before asking
    // for a file.
    const std::string& open = m_store->fileName();
    const std::string folder =
        open.empty() ? std::string() : std::filesystem::path(open).parent_path().string();
    if (update && folder.empty()) {
        imports.updateFolder({}, {});
        return;
    }
    JFileOpenPopup dialog(m_dialogs,
                          message(update ? kMsgUpdateDialogTitle : kMsgImportDialogTitle),
                          message(kMsgImportFilter));
    m_preferenceView->restoreDialog(dialog.dialog());
    if (!dialog.execute()) return;
    m_preferenceView->saveDialogFolder(dialog.dialog());
    if (update) {
        // The update closes the open markbook first; the window shows the empty one after.
        imports.updateFolder(dialog.fileName(), folder);
        if (m_store->fileName().empty()) afterReset();
        return;
    }
    imports.importFile(dialog.fileName(), 0);
    m_hub.post(kChannelStore,
               kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs | kStoreLayoutChange);
    updateUndoAction();
}

void TmainQOT32::buildOptionsMenu(QMenu* options) {
    // Every item sets a field of the markbook's own preferences, so each needs a markbook with
    // a name and leaves it modified.
    auto changed = [this](uint32_t redraw) {
        m_store->setModified(true);
        if (redraw != 0) m_hub.post(kChannelStore, redraw);
    };
    // The numbers asked for in an input box: caption and label, the item and field, the range.
    struct NumberOption {
        int menu;
        int command;
        int caption;  // the box's caption; its label follows it
        int item;
        int field;
        int32_t minimum;
        int32_t maximum;
        uint32_t redraw;
        const char* name;
    };
    auto addNumber = [this, options, changed](const NumberOption& n) {
        addCommand(options, n.menu, n.command, kGateNamed, {}, [this, n, changed] {
            JInputPopup input(m_dialogs);
            input.prepareNumber(message(n.caption), message(n.caption + 1), 0, n.minimum, n.maximum,
                                m_store->preferenceInt(n.item, n.field));
            if (!input.run()) return;
            m_store->setPreferenceInt(n.item, n.field, input.number());
            // A new task width applies to every column, including those dragged to a width.
            if (n.item == kPrefAppearance && n.field == kPrefIntB)
                for (JItem* task : m_store->tasks()) task->setInt(kTaskReservedD, 0);
            changed(n.redraw);
        })->setObjectName(QString::fromLatin1(n.name));
    };
    // The column widths, in characters of the grid's font.
    constexpr uint32_t kGridLayout = kStoreLayoutChange | kStoreRedrawMarks;
    addNumber({kMsgMenuOptionFirst, kCmdOptionStudentWidth, kMsgWidthCaption, kPrefAppearance,
               kPrefIntA, 0, kMaximumColumnChars, kGridLayout, "studentWidthAction"});
    addNumber({kMsgMenuOptionFirst + 1, kCmdOptionTaskWidth, kMsgWidthCaption + 2, kPrefAppearance,
               kPrefIntB, 0, kMaximumColumnChars, kGridLayout, "taskWidthAction"});
    // The columns the grid shows, switched by their Appearance bits.
    const struct {
        int command;
        int32_t bit;
        const char* name;
    } shows[] = {{kCmdOptionShowClass, kAppearShowClass, "showClassAction"},
                 {kCmdOptionShowID, kAppearShowID, "showIDAction"},
                 {kCmdOptionShowID, kAppearShowPreferredName, "showPreferredAction"}};
    for (int i = 0; i < 3; ++i) {
        const auto show = shows[i];
        QAction* action = addCommand(
            options, kMsgMenuOptionFirst + 2 + i, show.command, kGateNamed, {},
            [this, show, changed] {
                const int32_t flags = m_store->preferenceInt(kPrefAppearance, kPrefFlags);
                m_store->setPreferenceInt(kPrefAppearance, kPrefFlags, flags ^ show.bit);
                changed(kGridLayout);
            });
        action->setObjectName(QString::fromLatin1(show.name));
        action->setCheckable(true);
    }
    options->addSeparator();
    // The printed pages: the name width as a percentage of the usual one and the number of
    // task columns, 0 leaving each to the report; the class roll's weeks and first day.
    addNumber({kMsgMenuPrintNameWidth, kCmdOptionPrintNameWidth, kMsgPrintNameWidthCaption,
               kPrefClassRoll, kPrefIntC, 0, kMaximumNamePercent, 0, "printNameWidthAction"});
    addNumber({kMsgMenuPrintColumnCount, kCmdOptionPrintColumnCount, kMsgPrintColumnCountCaption,
               kPrefClassRoll, kPrefIntD, 0, kMaximumPrintColumns, 0, "printColumnCountAction"});
    addNumber({kMsgMenuRollWeeks, kCmdOptionRollWeeks, kMsgRollWeeksCaption, kPrefClassRoll,
               kPrefIntA, 1, kMaximumRollWeeks, 0, "rollWeeksAction"});
    addCommand(options, kMsgMenuRollStart, kCmdOptionRollStart, kGateNamed, {}, [this, changed] {
        JInputPopup input(m_dialogs);
        input.prepare(message(kMsgRollStartCaption), message(kMsgRollStartCaption + 1), 0,
                      m_store->preferenceText(kPrefClassRoll, kPrefStrA));
        if (!input.run()) return;
        // The class roll counts its weeks from this day: a text that is no date is refused
        // rather than stored to fail every class roll after.
        const JDateFormat form = JDateFormat::shortDate();
        std::optional<std::string> date;
        try {
            date = form.format(JDate::fromText(input.result()));
        } catch (const JDateException&) {
        }
        if (!date) {
            m_hub.showError(formatMessage(kMsgNotADate, {}, {input.result(), form.pattern()}));
            return;
        }
        m_store->setPreferenceText(kPrefClassRoll, kPrefStrA, *date);
        changed(0);
    })->setObjectName(QStringLiteral("rollStartAction"));
    options->addSeparator();
    const struct {
        int menu;
        int command;
        int caption;
        int field;
        const char* name;
    } texts[] = {
        {kMsgMenuOptionFirst + 5, kCmdOptionYear, kMsgYearCaption, kPrefStrB, "yearAction"},
        {kMsgMenuOptionFirst + 6, kCmdOptionCourse, kMsgYearCaption + 2, kPrefStrA,
         "courseAction"}};
    for (const auto& t : texts) {
        addCommand(options, t.menu, t.command, kGateNamed, {}, [this, t, changed] {
            JInputPopup input(m_dialogs);
            input.prepare(message(t.caption), message(t.caption + 1), 0,
                          m_store->preferenceText(kPrefCourse, t.field));
            if (!input.run()) return;
            m_store->setPreferenceText(kPrefCourse, t.field, input.result());
            changed(0);
        })->setObjectName(QString::fromLatin1(t.name));
    }
    addCommand(options, kMsgMenuBackupFolder, kCmdOptionBackupFolder, kGateNamed, {},
               [this, changed] {
                   JFolderPopup folder(m_dialogs);
                   folder.prepare(message(kMsgBackupFolderCaption),
                                  message(kMsgBackupFolderCaption + 1), 0,
                                  m_store->preferenceText(kPrefFolders, kPrefStrA));
                   if (!folder.run() || folder.result().empty()) return;
                   m_store->setPreferenceText(kPrefFolders, kPrefStrA, folder.result());
                   changed(0);
               })
        ->setObjectName(QStringLiteral("backupFolderAction"));
    options->addSeparator();
    QAction* prompt = addCommand(
        options, kMsgMenuOptionFirst + 7, kCmdOptionPrompt, kGateNamed, {}, [this, changed] {
            const int32_t flags = m_store->preferenceInt(kPrefAdvanced, kPrefFlags);
            m_store->setPreferenceInt(kPrefAdvanced, kPrefFlags, flags ^ kAdvancedPromptToSave);
            changed(0);
        });
    prompt->setObjectName(QStringLiteral("promptToSaveAction"));
    prompt->setCheckable(true);
    // The check marks say what the markbook holds, whatever a refused click left.
    connect(options, &QMenu::aboutToShow, this, [this, options] {
        const int32_t appearance = m_store->preferenceInt(kPrefAppearance, kPrefFlags);
        const int32_t advanced = m_store->preferenceInt(kPrefAdvanced, kPrefFlags);
        for (QAction* a : options->actions()) {
            const QString name = a->objectName();
            if (name == QLatin1String("showClassAction"))
                a->setChecked((appearance & kAppearShowClass) != 0);
            else if (name == QLatin1String("showIDAction"))
                a->setChecked((appearance & kAppearShowID) != 0);
            else if (name == QLatin1String("showPreferredAction"))
                a->setChecked((appearance & kAppearShowPreferredName) != 0);
            else if (name == QLatin1String("promptToSaveAction"))
                a->setChecked((advanced & kAdvancedPromptToSave) != 0);
        }
    });
}

void TmainQOT32::buildEditMenu(QMenu* edit) {
    edit->addSeparator();
    const struct {
        NameEditMode mode;
        int caption;
        int command;
        uint32_t flags;
        Qt::Key key;
        const char* name;
    } modes[] = {
        {NameEditMode::Student, kMsgMenuStudent, kCmdStudentNames, kGateStudent | kGateStudentLock,
         Qt::Key_F5, "editStudentNamesAction"},
        {NameEditMode::Task, kMsgMenuTask, kCmdTaskNames, kGateTask | kGateResultLock, Qt::Key_F6,
         "editTaskNamesAction"},
        {NameEditMode::Class, kMsgMenuClass, kCmdClassNames, kGateClass | kGateClassLock,
         Qt::Key_F7, "editClassNamesAction"},
    };
    for (const auto& m : modes) {
        const NameEditMode mode = m.mode;
        QAction* action =
            addCommand(edit, m.caption, m.command, m.flags, QKeySequence(Qt::CTRL | m.key),
                       [this, mode] { switchNameMode(mode); });
        action->setObjectName(QString::fromLatin1(m.name));
        action->setCheckable(true);
        // A refused switch leaves the check mark as the modes are, not as the click left it.
        connect(action, &QAction::triggered, this, [this] { showNameModeChecks(); });
        m_nameModeActions[static_cast<int>(mode)] = action;
    }
    edit->addSeparator();

    addCommand(edit, kMsgMenuCopy, kCmdCopy, 0, QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
        if (currentPage() == kPageOutcomes)
            gridTool().copyOutcomes();
        else if (currentPage() == kPagePreview)
            m_print->copyToClipboard();
        else if (currentPage() == kPageHelp)
            helpCopy();
        else
            gridTool().copy();
    })->setObjectName(QStringLiteral("copyAction"));
    QMenu* copyOnly = edit->addMenu(messageText(kMsgMenuCopyOnly));
    addCommand(copyOnly, kMsgMenuResults, kCmdCopyResults, 0, {}, [this] {
        gridTool().copyResults();
    })->setObjectName(QStringLiteral("copyResultsAction"));
    addCommand(copyOnly, kMsgMenuReportComments, kCmdCopyComments, 0, {}, [this] {
        gridTool().copyReportComments();
    })->setObjectName(QStringLiteral("copyCommentsAction"));
    addCommand(edit, kMsgMenuPaste, kCmdPaste, 0, QKeySequence(Qt::CTRL | Qt::Key_V), [this] {
        gridTool().paste();
    })->setObjectName(QStringLiteral("pasteAction"));
    edit->addAction(messageText(kMsgMenuDelete), QKeySequence(Qt::CTRL | Qt::Key_Delete), this,
                    [this] { editDelete(); })
        ->setObjectName(QStringLiteral("deleteAction"));
    edit->addSeparator();

    QMenu* places = edit->addMenu(messageText(kMsgMenuDecimalPlaces));
    for (int n = 0; n <= 4; ++n)
        addCommand(places, QStringLiteral("&%1").arg(n), kNoLoggedName, 0, {},
                   [this, n] { gridTool().setDecimalPlaces(n); });
    QMenu* gender = edit->addMenu(messageText(kMsgMenuGender));
    addCommand(gender, kMsgMenuFemale, kCmdFemale, kGateStudent, {},
               [this] { gridTool().setSex(false); });
    addCommand(gender, kMsgMenuMale, kCmdMale, kGateStudent, QKeySequence(Qt::CTRL | Qt::Key_M),
               [this] { gridTool().setSex(true); });
    QMenu* note = edit->addMenu(messageText(kMsgMenuNote));
    addCommand(note, kMsgMenuStudentDots, kCmdNoteStudent, kGateStudent | kGateStudentLock,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5),
               [this] { gridTool().editNote(NoteOf::Student); })
        ->setObjectName(QStringLiteral("studentNoteAction"));
    addCommand(note, kMsgMenuTaskDots, kCmdNoteTask, kGateTask | kGateResultLock,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
               [this] { gridTool().editNote(NoteOf::Task); });
    addCommand(note, kMsgMenuClassDots, kCmdNoteClass, kGateClass | kGateClassLock,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7),
               [this] { gridTool().editNote(NoteOf::Class); });
    addCommand(note, kMsgMenuReportComment, kCmdReportComment, kGateStudent, {}, [this] {
        gridTool().editComment();
    })->setObjectName(QStringLiteral("reportCommentAction"));

    QMenu* advanced = edit->addMenu(messageText(kMsgMenuAdvanced));
    addCommand(advanced, kMsgMenuPasteOver, kCmdPaste, 0, {}, [this] {
        gridTool().paste(true);
    })->setObjectName(QStringLiteral("pasteOverAction"));
    addCommand(advanced, kMsgMenuCopyMaximum, kCmdCopyMaximum, kGateTask | kGateResultLock, {},
               [this] { gridTool().copyMaximumIntoWorkFile(); })
        ->setObjectName(QStringLiteral("copyMaximumAction"));
    addCommand(advanced, kMsgMenuFillDown, kCmdFillDown, 0, {}, [this] {
        gridTool().fillDown();
    })->setObjectName(QStringLiteral("fillDownAction"));
    addCommand(advanced, kMsgMenuLockResults, kCmdLockResults, kGateTask | kGateAdmin, {}, [this] {
        gridTool().lockResults();
    })->setObjectName(QStringLiteral("lockResultsAction"));
}

void TmainQOT32::buildNewMenu(QMenu* menu) {
    addCommand(menu, kMsgMenuStudent, kCmdNewStudent, kGateStudentLock | kGateNewStudent,
               QKeySequence(Qt::Key_F5), [this] { gridTool().newStudent(); })
        ->setObjectName(QStringLiteral("newStudentAction"));
    addCommand(menu, kMsgMenuTask, kCmdNewTask, kGateResultLock | kGateNewTask,
               QKeySequence(Qt::Key_F6), [this] { gridTool().newTask(); })
        ->setObjectName(QStringLiteral("newTaskAction"));
    addCommand(menu, kMsgMenuClass, kCmdNewClass, kGateClassLock | kGateNewClass,
               QKeySequence(Qt::Key_F7),
               [this] {
                   gridTool().newClass();
                   // The new class is current: its tab is shown.
                   m_hub.post(kChannelStore, kStoreRebuildTabs | kStoreRefreshView);
               })
        ->setObjectName(QStringLiteral("newClassAction"));
}

void TmainQOT32::buildActionMenu(QMenu* action) {
    QMenu* remove = action->addMenu(messageText(kMsgMenuDelete));
    addCommand(remove, kMsgMenuStudents, kCmdDeleteStudents, kGateDelete | kGateStudentLock, {},
               [this] { gridTool().deleteTaggedStudents(); })
        ->setObjectName(QStringLiteral("deleteStudentsAction"));
    addCommand(remove, kMsgMenuTasks, kCmdDeleteTasks, kGateDelete | kGateResultLock, {},
               [this] { gridTool().deleteTaggedTasks(); });
    addCommand(remove, kMsgMenuCalculations, kCmdDeleteCalculations, kGateDelete | kGateCalcLock,
               {},
               [this] {
                   gridTool().deleteTaggedCalculations();
                   updateUndoAction();
               })
        ->setObjectName(QStringLiteral("deleteCalculationsAction"));
    QMenu* move = action->addMenu(messageText(kMsgMenuMove));
    addCommand(move, kMsgMenuStudents, kCmdMoveStudents, kGateStudentLock, {}, [this] {
        gridTool().moveStudents();
    })->setObjectName(QStringLiteral("moveStudentsAction"));
    addCommand(move, kMsgMenuTasks, kCmdMoveTasks, kGateResultLock, {},
               [this] { gridTool().moveTasks(); });
    addCommand(move, kMsgMenuClasses, kCmdMoveClasses, kGateClassLock, {},
               [this] { gridTool().moveClasses(); });
    addCommand(move, kMsgMenuOutcomesDots, kCmdMoveOutcomes, kGateOutcomeLock, {}, [this] {
        gridTool().moveOutcomes();
        m_hub.post(kChannelStore, kStoreRedrawOutcomes);
    })->setObjectName(QStringLiteral("moveOutcomesAction"));
    action->addSeparator();

    // The tag items in the order of their logged names ("Action|Reverse student tag" …), with
    // "Action|Tag all classes" where the catalogue has no number of its own for it.
    const struct {
        int command;
        Qt::Key key;
        std::function<void(JQotUITool&)> work;
    } tags[] = {
        {kCmdReverseStudentTag, Qt::Key_unknown, [](JQotUITool& t) { t.reverseStudentTag(); }},
        {kCmdReverseStudentTag + 1, Qt::Key_unknown, [](JQotUITool& t) { t.tagAllStudents(true); }},
        {kCmdReverseStudentTag + 2, Qt::Key_unknown,
         [](JQotUITool& t) { t.tagAllStudents(false); }},
        {kCmdReverseStudentTag + 3, Qt::Key_T, [](JQotUITool& t) { t.reverseTaskTag(); }},
        {kCmdReverseStudentTag + 4, Qt::Key_unknown, [](JQotUITool& t) { t.tagAllTasks(true); }},
        {kCmdReverseStudentTag + 5, Qt::Key_U, [](JQotUITool& t) { t.tagAllTasks(false); }},
        {kCmdReverseStudentTag + 6, Qt::Key_unknown, [](JQotUITool& t) { t.reverseClassTag(); }},
        {kCmdTagAllClasses, Qt::Key_unknown, [](JQotUITool& t) { t.tagAllClasses(true); }},
        {kCmdReverseStudentTag + 7, Qt::Key_unknown, [](JQotUITool& t) { t.tagAllClasses(false); }},
    };
    int caption = kMsgMenuTagStudent;
    for (const auto& tag : tags) {
        const auto work = tag.work;
        addCommand(action, caption++, tag.command, 0,
                   tag.key == Qt::Key_unknown ? QKeySequence() : QKeySequence(Qt::CTRL | tag.key),
                   [this, work] { work(gridTool()); });
        if (caption == kMsgMenuTagStudent + 3 || caption == kMsgMenuTagStudent + 6)
            action->addSeparator();
    }
    action->addSeparator();
    addCommand(action, kMsgMenuClearAllTags, kCmdReverseStudentTag + 10, 0, {}, [this] {
        gridTool().clearAllTags();
    })->setObjectName(QStringLiteral("clearAllTagsAction"));
}

void TmainQOT32::buildToolsMenu(QMenu* tools) {
    addCommand(tools, kMsgMenuFindStudent, kCmdFindStudent, 0, QKeySequence(Qt::CTRL | Qt::Key_F),
               [this] { findStudent(false); })
        ->setObjectName(QStringLiteral("findStudentAction"));
    addCommand(tools, kMsgMenuFindAgain, kCmdFindAgain, 0, QKeySequence(Qt::Key_F3), [this] {
        findStudent(true);
    })->setObjectName(QStringLiteral("findAgainAction"));
    addCommand(tools, kMsgMenuUndelete, kCmdUndelete, kGateClass, {}, [this] {
        gridTool().undeleteStudents();
    })->setObjectName(QStringLiteral("undeleteAction"));
    tools->addSeparator();

    QMenu* sort = tools->addMenu(messageText(kMsgMenuSortStudents));
    sort->setObjectName(QStringLiteral("sortMenu"));
    auto* orders = new QActionGroup(sort);
    const struct {
        int command;
        uint32_t flags;
        int32_t set;    // the order bits this item sets
        int32_t clear;  // and clears
        bool check;     // a check mark of its own
    } items[] = {
        {kCmdSortAlphabetically, 0, 0, kModeUnsorted | kModeByTask, false},
        {kCmdSortNumerically, kGateTask, kModeByTask, kModeUnsorted, false},
        {kCmdSortUnsorted, 0, kModeUnsorted, kModeByTask, false},
        {kCmdSortReverse, 0, kModeReverse, 0, true},
        {kCmdSortGroupByClass, 0, kModeGroupByClass, 0, true},
        {kCmdSortGroupBySex, 0, kModeGroupByGender, 0, true},
    };
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const auto item = items[i];
        QAction* action = sort->addAction(messageText(kMsgMenuSortFirst + static_cast<int>(i)));
        action->setCheckable(true);
        if (!item.check) orders->addAction(action);
        m_sortActions[i] = action;
        connect(action, &QAction::triggered, this, [this, item, action] {
            runCommand(item.command, item.flags, [this, item, action] {
                int32_t bits = m_store->mode() & kModeSortBits;
                if (item.check) {
                    // The check mark, as the click left it, makes the grouping bit.
                    bits = action->isChecked() ? bits | item.set : bits & ~item.set;
                } else {
                    bits = (bits | item.set) & ~item.clear;
                }
                // Every sort command takes the Reverse check into bit 1.
                bits = m_sortActions[3]->isChecked() ? bits | kModeReverse : bits & ~kModeReverse;
                m_store->setSortMode(bits);
            });
            updateSortChecks();
        });
        if (i == 2) sort->addSeparator();
    }
    connect(sort, &QMenu::aboutToShow, this, [this] { updateSortChecks(); });
    updateSortChecks();

    QMenu* advanced = tools->addMenu(messageText(kMsgMenuAdvanced));
    advanced->setObjectName(QStringLiteral("toolsAdvancedMenu"));
    addCommand(advanced, kMsgMenuConvertQot, kCmdConvertQot, 0, {}, [this] {
        JFileOpenPopup dialog(m_dialogs, message(kCmdConvertQot), message(kMsgQotFilter));
        dialog.dialog().multiple = true;
        m_preferenceView->restoreDialog(dialog.dialog());
        if (!dialog.execute()) return;
        m_preferenceView->saveDialogFolder(dialog.dialog());
        LegacyConversion options;
        options.defaultFolder = m_store->descriptors().defaultFolder();
        convertLegacyMarkbooks(dialog.dialog().files, *m_files, m_dialogs, m_hub, options);
    })->setObjectName(QStringLiteral("convertQotAction"));
    buildAdministratorCommand(advanced);
    addCommand(advanced, kMsgMenuSystemLog, kNoLoggedName, 0, {}, [this] {
        showSystemLog();
    })->setObjectName(QStringLiteral("systemLogAction"));
}

void TmainQOT32::updateSortChecks() {
    const int32_t mode = m_store->mode();
    m_sortActions[0]->setChecked((mode & (kModeUnsorted | kModeByTask)) == 0);
    m_sortActions[1]->setChecked((mode & kModeByTask) != 0 && (mode & kModeUnsorted) == 0);
    m_sortActions[2]->setChecked((mode & kModeUnsorted) != 0);
    m_sortActions[3]->setChecked((mode & kModeReverse) != 0);
    m_sortActions[4]->setChecked((mode & kModeGroupByClass) != 0);
    m_sortActions[5]->setChecked((mode & kModeGroupByGender) != 0);
}

void TmainQOT32::buildSplitItem(QMenu* view) {
    m_viewSeparator = view->addSeparator();
    m_splitAction = view->addAction(messageText(kMsgMenuSplitScreen));
    m_splitAction->setObjectName(QStringLiteral("splitScreenAction"));
    m_splitAction->setCheckable(true);
    connect(m_splitAction, &QAction::triggered, this, [this](bool on) { setSplitView(on); });
    connect(view, &QMenu::aboutToShow, this, [this] { updateSplitItem(); });
    updateSplitItem();
}

// Split view needs more than two tasks, and goes when they go.
void TmainQOT32::updateSplitItem() {
    if (m_splitAction == nullptr) return;
    const bool available = m_store->tasks().count() > 2;
    m_splitAction->setEnabled(available);
    if (!available && splitViewOn()) setSplitView(false);
    m_splitAction->setChecked(splitViewOn());
}

bool TmainQOT32::splitViewOn() const {
    return m_grids.split != nullptr && m_grids.split->isVisible();
}

void TmainQOT32::setSplitView(bool on) {
    if (m_grids.split == nullptr) return;
    if (on && m_store->tasks().count() <= 2) on = false;
    if (on == splitViewOn()) {
        if (m_splitAction != nullptr) m_splitAction->setChecked(on);
        return;
    }
    if (on) {
        m_grids.split->setNameModes(m_grids.main->cells().nameModes());
        m_grids.split->show();
        m_grids.split->rebuild();
        if (auto* splitter = qobject_cast<QSplitter*>(m_grids.main->parentWidget())) {
            const int half = splitter->width() / 2;
            splitter->setSizes({half, splitter->width() - half});
        }
        // The main grid moves on so that the two halves show different tasks.
        const int columns = m_grids.main->gridGeometry().columnCount;
        m_grids.main->scrollToColumn(std::min(9, columns - 1));
        m_grids.split->verticalScrollBar()->setValue(m_grids.main->verticalScrollBar()->value());
    } else {
        m_grids.split->commitEdit();
        m_grids.split->hide();
    }
    if (m_splitAction != nullptr) m_splitAction->setChecked(on);
}

// ---- commands of several kinds ----

void TmainQOT32::switchNameMode(NameEditMode mode) {
    m_nameEditing.toggle(mode);
    settle();
}

void TmainQOT32::settle() {
    settleEdits(m_nameEditing, static_cast<ShellPage>(currentPage()), m_marksEditing, *m_store);
    NameModes modes;
    modes.students = m_nameEditing.isOn(NameEditMode::Student);
    modes.tasks = m_nameEditing.isOn(NameEditMode::Task);
    modes.classes = m_nameEditing.isOn(NameEditMode::Class);
    for (MarksGrid* grid : {m_grids.main, m_grids.split})
        if (grid != nullptr) grid->setNameModes(modes);
    if (m_outcomesGrid != nullptr)
        m_outcomesGrid->setEditing(m_nameEditing.isOn(NameEditMode::Outcome));
    showNameModeChecks();
}

void TmainQOT32::showNameModeChecks() {
    for (int i = 0; i < 3; ++i)
        if (m_nameModeActions[i] != nullptr)
            m_nameModeActions[i]->setChecked(m_nameEditing.isOn(static_cast<NameEditMode>(i)));
    if (m_outcomeModeAction != nullptr)
        m_outcomeModeAction->setChecked(m_nameEditing.isOn(NameEditMode::Outcome));
}

void TmainQOT32::editDelete() {
    if (currentPage() == kPageOutcomes) {
        runCommand(kCmdDeleteOutcome, kGateOutcomeLock, [this] {
            JItem* outcome = m_store->currentOutcome();
            if (outcome == nullptr) return;
            m_store->undoList().beginGroup();
            m_store->deleteOutcome(*outcome);
            m_store->undoList().endGroup();
            updateUndoAction();
        });
        return;
    }
    const CellItem kind =
        JQotUITool::itemAtCell(m_grids.main->currentRow(), m_grids.main->currentColumn());
    int command = kCmdDeleteStudent;
    uint32_t flags = kGateStudentLock;
    if (kind == CellItem::Task) {
        command = kCmdDeleteTask;
        flags = kGateResultLock;
    } else if (kind == CellItem::Class) {
        command = kCmdDeleteClass;
        flags = kGateClassLock;
    } else if (kind == CellItem::None) {
        return;
    }
    runCommand(command, flags, [this, kind] {
        if (gridTool().deleteCurrent(kind) && kind == CellItem::Class)
            m_hub.post(kChannelStore, kStoreRebuildTabs);
    });
}

void TmainQOT32::findStudent(bool again) {
    if (!again || m_findText.empty()) {
        JInputPopup input(m_dialogs);
        input.prepare(message(kMsgFindCaption), message(kMsgFindLabel), 0, m_findText);
        if (!input.run()) return;
        m_findText = input.result();
        if (m_findText.empty()) return;
    }
    const int32_t classKey = m_store->viewsAllStudents() ? -1 : m_store->currentClass().key();
    m_store->findStudent(m_findText);
    // A student found in another class shows that class's tab.
    if ((m_store->viewsAllStudents() ? -1 : m_store->currentClass().key()) != classKey)
        m_hub.post(kChannelStore, kStoreRebuildTabs);
    m_hub.post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
}

void TmainQOT32::buildCalculationHelpers(QMenu* edit, QMenu* help) {
    edit->addSeparator();
    addCommand(edit, kMsgMenuPreferences, kCmdPreferences, 0, {}, [this] {
        JPrinterList& printers = m_print->printers();
        std::vector<JItem*> printerItems;
        for (int i = 0; i < printers.items().count(); ++i)
            printerItems.push_back(printers.items().at(i));
        PreferencesDialog dialog(*m_store, m_preferences.get(), printerItems, this);
        if (dialog.exec() != QDialog::Accepted) return;
        printers.storeAll();
        if (!m_store->fileName().empty()) m_store->setModified(true);
        savePreferences();  // the user's new defaults, with a message when they cannot be kept
        m_editDelay = m_store->preferenceInt(kPrefAdvanced, kPrefIntA);
        m_hub.post(kChannelStore, kStoreLayoutChange | kStoreRedrawMarks | kStoreRedrawOutcomes |
                                      kStoreRebuildTabs | kStoreRefreshView);
    })->setObjectName(QStringLiteral("preferencesAction"));

    QAction* assistant = addCommand(
        help, kMsgMenuCalculationAssistant, kCmdCalculationAssistant, kGateCalcLock, {}, [this] {
            CalculationAssistantDialog dialog(*m_store, m_dialogs, this);
            if (dialog.exec() == QDialog::Accepted)
                m_hub.post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
            updateUndoAction();
        });
    assistant->setObjectName(QStringLiteral("calculationAssistantAction"));
    help->removeAction(assistant);
    help->insertAction(help->actions().isEmpty() ? nullptr : help->actions().constFirst(),
                       assistant);
}

// ---- the grid's pop-up menu ----

void TmainQOT32::editCalculation() {
    runCommand(kCmdCalculation, kGateTask | kGateCalcLock, [this] {
        QtCalculationDialogPort port(this);
        qo::editCalculation(*m_store, m_store->currentTask(), m_dialogs, port);
        updateUndoAction();
    });
}

void TmainQOT32::showGridMenu(const QPoint& globalPosition, int row, int column) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("gridMenu"));
    // Edit and New follow the clicked area: the task columns' header rows stand for tasks.
    const bool taskArea = row < kGridFirstStudentRow && column >= kGridFirstTaskColumn;
    if (taskArea) {
        menu.addAction(messageText(kMsgMenuEditTaskNames), this, [this] {
            m_nameModeActions[static_cast<int>(NameEditMode::Task)]->trigger();
        });
        menu.addAction(messageText(kMsgMenuNewTask), this,
                       [this] { findChild<QAction*>(QStringLiteral("newTaskAction"))->trigger(); });
    } else {
        menu.addAction(messageText(kMsgMenuEditStudentNames), this, [this] {
            m_nameModeActions[static_cast<int>(NameEditMode::Student)]->trigger();
        });
        menu.addAction(messageText(kMsgMenuNewStudent), this, [this] {
            findChild<QAction*>(QStringLiteral("newStudentAction"))->trigger();
        });
    }
    menu.addAction(messageText(kMsgMenuNewCalculation), this, [this] { editCalculation(); })
        ->setObjectName(QStringLiteral("newCalculationAction"));
    menu.addSeparator();
    const int placesCaptions[] = {kMsgPlacesZero, kMsgPlacesOne, kMsgPlacesOne + 1,
                                  kMsgPlacesOne + 2, kMsgPlacesFour};
    const bool hasTask = m_store->hasCurrentTask();
    const int currentPlaces = hasTask ? m_store->currentTask().getInt(kTaskDecimalPlaces) : -1;
    for (int n = 0; n <= 4; ++n) {
        QAction* places = menu.addAction(messageText(placesCaptions[n]), this, [this, n] {
            runCommand(kNoLoggedName, 0, [this, n] { gridTool().setDecimalPlaces(n); });
        });
        places->setCheckable(true);
        places->setChecked(n == currentPlaces);
        places->setEnabled(hasTask);
    }
    menu.addSeparator();
    const int32_t alignment = hasTask ? m_store->currentTask().getInt(kTaskFlags) : 0;
    const struct {
        int caption;
        int32_t bit;
    } alignments[] = {{kMsgMenuLeft, kTaskAlignLeft},
                      {kMsgMenuCentre, kTaskAlignCentre},
                      {kMsgMenuRight, kTaskAlignRight}};
    for (const auto& a : alignments) {
        const int32_t bit = a.bit;
        QAction* item = menu.addAction(messageText(a.caption), this, [this, bit] {
            runCommand(kNoLoggedName, 0, [this, bit] { gridTool().setAlignment(bit); });
        });
        item->setCheckable(true);
        item->setChecked((alignment & bit) != 0);
        item->setEnabled(hasTask);
    }
    if (m_gridMenuHook) {
        m_gridMenuHook(menu);
        return;
    }
    menu.exec(globalPosition);
}

// ---- the print assistant ----

// The assistant makes its report in the Print Preview page's preview.
JQotPreview& TmainQOT32::reportPreview() {
    return m_print->preview();
}

void TmainQOT32::buildPrintAssistantCommand(QMenu* help) {
    constexpr int kMsgMenuPrintAssistant = 22315;
    constexpr int kCmdPrintAssistant = 18798;  // "Help|Print assistant"
    QAction* item = addCommand(help, kMsgMenuPrintAssistant, kCmdPrintAssistant, 0, {}, [this] {
        if (runPrintAssistantDialog(*m_store, reportPreview(), this)) showPreviewPage();
        // The store's sort follows the Sort menu's checks again, whatever the report chose.
        int32_t sort = m_store->mode() & ~(kModeByTask | kModeUnsorted);
        if (m_sortActions[1]->isChecked()) sort |= kModeByTask;
        if (m_sortActions[2]->isChecked()) sort |= kModeUnsorted;
        m_store->setSortMode(sort & (kModeReverse | kModeByTask | kModeGroupByClass |
                                     kModeGroupByGender | kModeUnsorted));
    });
    item->setObjectName(QStringLiteral("printAssistantAction"));
    // Before About, with the other assistants.
    if (help->actions().size() > 1) {
        help->removeAction(item);
        help->insertAction(help->actions().constFirst(), item);
    }
}

}  // namespace qo::gui
