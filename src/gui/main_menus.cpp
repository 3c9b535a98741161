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

#include "dialogs/calculation_dialog.h"
#include "exchange/apply_table.h"
#include "files/legacy_markbooks.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/app_icons.h"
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
#include "popups/popups.h"
#include "shell/delphi_preferences.h"

namespace qo::gui {

namespace {

// Upper bounds for the Options menu's number boxes: the printed name width in percent, the printed
// task columns, the class roll weeks and the grid column width in characters.
constexpr int kMaximumNamePercent = 200;
constexpr int kMaximumPrintColumns = 40;
constexpr int kMaximumRollWeeks = 53;
constexpr int kMaximumColumnChars = 99;

// The Sort students items in menu order, which the toolbar's sort buttons share.
struct SortItem {
    const char* command;  // run from the menu
    const char* button;   // run from the toolbar
    int32_t set;          // the order bits this item sets
    int32_t clear;        // and clears
    bool check;           // a check mark of its own
};
// The order is fixed. The first three entries are exclusive orders placed in one action group, and
// the last three are independent toggles. Other code reads entries by position: 1 is numeric, 2 is
// unsorted and kSortReverse is Reverse. Alphabetical sets no bit and clears both the unsorted and
// by-task bits.
constexpr SortItem kSortItems[] = {
    {"sortAlphabeticallyAction", "sortAlphabeticalButton", 0, kModeUnsorted | kModeByTask, false},
    {"sortNumericallyAction", "sortNumericalButton", kModeByTask, kModeUnsorted, false},
    {"sortUnsortedAction", "sortUnsortedButton", kModeUnsorted, kModeByTask, false},
    {"sortReverseAction", "sortReverseButton", kModeReverse, 0, true},
    {"groupByClassAction", "groupByClassButton", kModeGroupByClass, 0, true},
    {"groupByGenderAction", "groupByGenderButton", kModeGroupByGender, 0, true},
};
// Keeps the table in step with the window's per-item arrays of menu actions and toolbar buttons.
static_assert(std::size(kSortItems) == TmainQOT32::kSortCount);

}  // namespace

// A row whose caption is 0 gives an empty caption.
QAction* TmainQOT32::addCommand(QMenu* menu, std::string_view id, std::function<void()> work) {
    const CommandRow& row = commandRow(id);
    return addCommand(menu, id, row.caption != 0 ? messageText(row.caption) : QString(),
                      std::move(work));
}

QAction* TmainQOT32::addCommand(QMenu* menu, std::string_view id, const QString& caption,
                                std::function<void()> work) {
    const CommandRow& row = commandRow(id);
    // Each trigger goes through runCommand with the row's logged name and gate. The row is
    // captured by reference, so commandRow must return a row that outlives the action.
    return addItem(menu, id, caption, [this, &row, work = std::move(work)] {
        runCommand(row.logged, row.gate, work);
    });
}

// Unlike addCommand, choose runs without passing the gate; it is used where the handler picks and
// gates its own command.
QAction* TmainQOT32::addItem(QMenu* menu, std::string_view id, std::function<void()> choose) {
    const CommandRow& row = commandRow(id);
    return addItem(menu, id, messageText(row.caption), std::move(choose));
}

QAction* TmainQOT32::addItem(QMenu* menu, std::string_view id, const QString& caption,
                             std::function<void()> choose) {
    const CommandRow& row = commandRow(id);
    QAction* action = menu->addAction(caption);
    // The row id becomes the object name, which lets findChild locate the action later, as the
    // grid's pop-up menu does.
    action->setObjectName(QString::fromLatin1(row.id.data(), static_cast<int>(row.id.size())));
    // A shortcut is set only when the row lists keys, which are parsed in portable text form.
    if (!row.keys.empty())
        action->setShortcut(QKeySequence::fromString(
            QString::fromLatin1(row.keys.data(), static_cast<int>(row.keys.size())),
            QKeySequence::PortableText));
    if (!row.icon.empty()) action->setIcon(themedIcon(std::string(row.icon).c_str()));
    connect(action, &QAction::triggered, this, [choose = std::move(choose)] { choose(); });
    return action;
}

void TmainQOT32::runCommand(std::string_view id, const std::function<void()>& work) {
    const CommandRow& row = commandRow(id);
    runCommand(row.logged, row.gate, work);
}

// Every grid command acts on the main grid's tool, even while the split grid is shown.
JQotUITool& TmainQOT32::gridTool() {
    return m_grids.main->tool();
}

void TmainQOT32::buildOptionsMenu(QMenu* options) {
    // Every item sets a field of the markbook's own preferences, so each needs a markbook with
    // a name and leaves it modified.
    auto changed = [this](uint32_t redraw) {
        // The markbook is marked modified, and the redraw bits are posted on the store channel
        // only when there are any.
        m_store->setModified(true);
        if (redraw != 0) m_hub.post(kChannelStore, redraw);
    };
    // The numbers asked for in an input box: caption and label, the item and field, the range.
    struct NumberOption {
        const char* id;
        int caption;  // the box's caption; its label follows it
        int item;
        int field;
        int32_t minimum;
        int32_t maximum;
        uint32_t redraw;
    };
    auto addNumber = [this, options, changed](const NumberOption& n) {
        addCommand(options, n.id, [this, n, changed] {
            JInputPopup input(m_dialogs);
            // Each caption message id is followed by its label id, so a caption n has its label at
            // n + 1.
            input.prepareNumber(message(n.caption), message(n.caption + 1), 0, n.minimum, n.maximum,
                                m_store->preferenceInt(n.item, n.field));
            // A cancelled box leaves the preference unchanged.
            if (!input.run()) return;
            m_store->setPreferenceInt(n.item, n.field, input.number());
            // A new task width applies to every column, including those dragged to a width.
            if (n.item == kPrefAppearance && n.field == kPrefIntB)
                for (JItem* task : m_store->tasks()) task->setInt(kTaskReservedD, 0);
            changed(n.redraw);
        });
    };
    // The column widths, in characters of the grid's font.
    constexpr uint32_t kGridLayout = kStoreLayoutChange | kStoreRedrawMarks;
    // The task width uses the next caption and label pair after the student width's, at
    // kMsgWidthCaption + 2.
    addNumber({"studentWidthAction", kMsgWidthCaption, kPrefAppearance, kPrefIntA, 0,
               kMaximumColumnChars, kGridLayout});
    addNumber({"taskWidthAction", kMsgWidthCaption + 2, kPrefAppearance, kPrefIntB, 0,
               kMaximumColumnChars, kGridLayout});
    // The columns the grid shows, switched by their Appearance bits.
    const struct {
        const char* id;
        int32_t bit;
    } shows[] = {{"showClassAction", kAppearShowClass},
                 {"showIDAction", kAppearShowID},
                 {"showPreferredAction", kAppearShowPreferredName}};
    for (const auto& show : shows) {
        // Copied out so the lambda captures the bit by value.
        const int32_t bit = show.bit;
        addCommand(options, show.id, [this, bit, changed] {
            const int32_t flags = m_store->preferenceInt(kPrefAppearance, kPrefFlags);
            // XOR flips only this column's bit, so showing a class column with flags 0 gives
            // kAppearShowClass, and a second click removes it.
            m_store->setPreferenceInt(kPrefAppearance, kPrefFlags, flags ^ bit);
            changed(kGridLayout);
        })->setCheckable(true);
    }
    options->addSeparator();
    // The printed pages: the name width as a percentage of the usual one and the number of
    // task columns, 0 leaving each to the report; the class roll's weeks and first day.
    addNumber({"printNameWidthAction", kMsgPrintNameWidthCaption, kPrefClassRoll, kPrefIntC, 0,
               kMaximumNamePercent, 0});
    addNumber({"printColumnCountAction", kMsgPrintColumnCountCaption, kPrefClassRoll, kPrefIntD, 0,
               kMaximumPrintColumns, 0});
    // At least one week is required, unlike the other numbers, which allow 0.
    addNumber({"rollWeeksAction", kMsgRollWeeksCaption, kPrefClassRoll, kPrefIntA, 1,
               kMaximumRollWeeks, 0});
    addCommand(options, "rollStartAction", [this, changed] {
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
            // The error quotes both the typed text and the expected pattern.
            m_hub.showError(formatMessage(kMsgNotADate, {}, {input.result(), form.pattern()}));
            return;
        }
        m_store->setPreferenceText(kPrefClassRoll, kPrefStrA, *date);
        changed(0);
    });
    options->addSeparator();
    const struct {
        const char* id;
        int caption;
        int field;
    } texts[] = {{"yearAction", kMsgYearCaption, kPrefStrB},
                 {"courseAction", kMsgYearCaption + 2, kPrefStrA}};
    for (const auto& t : texts) {
        addCommand(options, t.id, [this, t, changed] {
            JInputPopup input(m_dialogs);
            input.prepare(message(t.caption), message(t.caption + 1), 0,
                          m_store->preferenceText(kPrefCourse, t.field));
            if (!input.run()) return;
            m_store->setPreferenceText(kPrefCourse, t.field, input.result());
            changed(0);
        });
    }
    addCommand(options, "backupFolderAction", [this, changed] {
        JFolderPopup folder(m_dialogs);
        folder.prepare(message(kMsgBackupFolderCaption), message(kMsgBackupFolderCaption + 1), 0,
                       m_store->preferenceText(kPrefFolders, kPrefStrA));
        // A cancelled or empty choice keeps the current folder.
        if (!folder.run() || folder.result().empty()) return;
        m_store->setPreferenceText(kPrefFolders, kPrefStrA, folder.result());
        changed(0);
    });
    options->addSeparator();
    addCommand(options, "promptToSaveAction", [this, changed] {
        const int32_t flags = m_store->preferenceInt(kPrefAdvanced, kPrefFlags);
        // Flips only the prompt-to-save bit, leaving the other advanced flags as they are.
        m_store->setPreferenceInt(kPrefAdvanced, kPrefFlags, flags ^ kAdvancedPromptToSave);
        changed(0);
    })->setCheckable(true);
    // The check marks say what the markbook holds, whatever a refused click left.
    connect(options, &QMenu::aboutToShow, this, [this, options] {
        const int32_t appearance = m_store->preferenceInt(kPrefAppearance, kPrefFlags);
        const int32_t advanced = m_store->preferenceInt(kPrefAdvanced, kPrefFlags);
        // Actions are matched by their object names, which addItem set from the command rows.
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
        const char* id;
    } modes[] = {{NameEditMode::Student, "editStudentNamesAction"},
                 {NameEditMode::Task, "editTaskNamesAction"},
                 {NameEditMode::Class, "editClassNamesAction"}};
    for (const auto& m : modes) {
        const NameEditMode mode = m.mode;
        QAction* action = addCommand(edit, m.id, [this, mode] { switchNameMode(mode); });
        action->setCheckable(true);
        // A refused switch leaves the check mark as the modes are, not as the click left it.
        connect(action, &QAction::triggered, this, [this] { showNameModeChecks(); });
        // The array is indexed by the enum value, which showNameModeChecks relies on when it loops
        // over 0 to 2.
        m_nameModeActions[static_cast<int>(mode)] = action;
    }
    edit->addSeparator();

    addCommand(edit, "copyAction", [this] {
        // Copy depends on the page: outcomes, preview and help each have their own copy, and any
        // other page copies from the marks grid.
        if (currentPage() == kPageOutcomes)
            gridTool().copyOutcomes();
        else if (currentPage() == kPagePreview)
            m_print->copyToClipboard();
        else if (currentPage() == kPageHelp)
            helpCopy();
        else
            gridTool().copy();
    });
    QMenu* copyOnly = edit->addMenu(messageText(kMsgMenuCopyOnly));
    addCommand(copyOnly, "copyResultsAction", [this] { gridTool().copyResults(); });
    addCommand(copyOnly, "copyCommentsAction", [this] { gridTool().copyReportComments(); });
    addCommand(edit, "pasteAction", [this] { gridTool().paste(); });
    // Edit > Delete chooses its command by the current cell when it is chosen.
    addItem(edit, "deleteAction", [this] { editDelete(); });
    edit->addSeparator();

    QMenu* places = edit->addMenu(messageText(kMsgMenuDecimalPlaces));
    for (int n = 0; n <= 4; ++n)
        addCommand(places, "decimalPlacesAction", QStringLiteral("&%1").arg(n), [this, n] {
            gridTool().setDecimalPlaces(n);
        })->setObjectName(QStringLiteral("decimalPlacesAction%1").arg(n));
    QMenu* gender = edit->addMenu(messageText(kMsgMenuGender));
    // setSex takes false for female and true for male.
    addCommand(gender, "femaleAction", [this] { gridTool().setSex(false); });
    addCommand(gender, "maleAction", [this] { gridTool().setSex(true); });
    QMenu* note = edit->addMenu(messageText(kMsgMenuNote));
    addCommand(note, "studentNoteAction", [this] { gridTool().editNote(NoteOf::Student); });
    addCommand(note, "taskNoteAction", [this] { gridTool().editNote(NoteOf::Task); });
    addCommand(note, "classNoteAction", [this] { gridTool().editNote(NoteOf::Class); });
    addCommand(note, "reportCommentAction", [this] { gridTool().editComment(); });

    QMenu* advanced = edit->addMenu(messageText(kMsgMenuAdvanced));
    // paste(true) is the Paste over variant of the plain Edit > Paste.
    addCommand(advanced, "pasteOverAction", [this] { gridTool().paste(true); });
    addCommand(advanced, "copyMaximumAction", [this] { gridTool().copyMaximumIntoWorkFile(); });
    addCommand(advanced, "fillDownAction", [this] { gridTool().fillDown(); });
    addCommand(advanced, "lockResultsAction", [this] { gridTool().lockResults(); });
}

void TmainQOT32::buildNewMenu(QMenu* menu) {
    addCommand(menu, "newStudentAction", [this] { gridTool().newStudent(); });
    addCommand(menu, "newTaskAction", [this] { gridTool().newTask(); });
    addCommand(menu, "newClassAction", [this] {
        gridTool().newClass();
        // The new class is current: its tab is shown.
        m_hub.post(kChannelStore, kStoreRebuildTabs | kStoreRefreshView);
    });
}

void TmainQOT32::buildActionMenu(QMenu* action) {
    QMenu* remove = action->addMenu(messageText(kMsgMenuDelete));
    addCommand(remove, "deleteStudentsAction", [this] { gridTool().deleteTaggedStudents(); });
    addCommand(remove, "deleteTasksAction", [this] { gridTool().deleteTaggedTasks(); });
    addCommand(remove, "deleteCalculationsAction", [this] {
        gridTool().deleteTaggedCalculations();
        // The undo action is updated because deleting calculations changes what can be undone.
        updateUndoAction();
    });
    QMenu* move = action->addMenu(messageText(kMsgMenuMove));
    addCommand(move, "moveStudentsAction", [this] { gridTool().moveStudents(); });
    addCommand(move, "moveTasksAction", [this] { gridTool().moveTasks(); });
    addCommand(move, "moveClassesAction", [this] { gridTool().moveClasses(); });
    addCommand(move, "moveOutcomesAction", [this] {
        gridTool().moveOutcomes();
        // Outcomes are redrawn so the moved outcomes show in their new order.
        m_hub.post(kChannelStore, kStoreRedrawOutcomes);
    });
    action->addSeparator();

    const struct {
        const char* id;
        void (*work)(JQotUITool&);
    } tags[] = {
        {"tagStudentAction", [](JQotUITool& t) { t.reverseStudentTag(); }},
        {"tagAllStudentsAction", [](JQotUITool& t) { t.tagAllStudents(true); }},
        {"untagAllStudentsAction", [](JQotUITool& t) { t.tagAllStudents(false); }},
        {nullptr, nullptr},
        {"tagTaskAction", [](JQotUITool& t) { t.reverseTaskTag(); }},
        {"tagAllTasksAction", [](JQotUITool& t) { t.tagAllTasks(true); }},
        {"untagAllTasksAction", [](JQotUITool& t) { t.tagAllTasks(false); }},
        {nullptr, nullptr},
        {"tagClassAction", [](JQotUITool& t) { t.reverseClassTag(); }},
        {"tagAllClassesAction", [](JQotUITool& t) { t.tagAllClasses(true); }},
        {"untagAllClassesAction", [](JQotUITool& t) { t.tagAllClasses(false); }},
        {nullptr, nullptr},
    };
    // Entries with a null id stand for separators in the menu.
    for (const auto& tag : tags) {
        if (tag.id == nullptr) {
            action->addSeparator();
            continue;
        }
        const auto work = tag.work;
        addCommand(action, tag.id, [this, work] { work(gridTool()); });
    }
    addCommand(action, "clearAllTagsAction", [this] { gridTool().clearAllTags(); });
}

void TmainQOT32::buildToolsMenu(QMenu* tools) {
    addCommand(tools, "findStudentAction", [this] { findStudent(false); });
    addCommand(tools, "findAgainAction", [this] { findStudent(true); });
    addCommand(tools, "undeleteAction", [this] { gridTool().undeleteStudents(); });
    tools->addSeparator();

    QMenu* sort = tools->addMenu(messageText(kMsgMenuSortStudents));
    sort->setObjectName(QStringLiteral("sortMenu"));
    auto* orders = new QActionGroup(sort);
    // Built by hand rather than with addCommand, because the handler needs the check state that
    // triggered passes, and sortStudents passes the gate itself.
    for (int i = 0; i < kSortCount; ++i) {
        const CommandRow& row = commandRow(kSortItems[i].command);
        QAction* action = sort->addAction(messageText(row.caption));
        action->setObjectName(QString::fromLatin1(row.id.data(), static_cast<int>(row.id.size())));
        action->setCheckable(true);
        // Only the three orders are exclusive, while Reverse and the groupings keep their own
        // check marks.
        if (!kSortItems[i].check) orders->addAction(action);
        m_sortActions[i] = action;
        connect(action, &QAction::triggered, this,
                [this, i](bool checked) { sortStudents(i, checked, false); });
        // The separator goes after the third order, splitting the orders from the toggles.
        if (i == 2) sort->addSeparator();
    }
    connect(sort, &QMenu::aboutToShow, this, [this] { updateSortChecks(); });
    updateSortChecks();

    QMenu* advanced = tools->addMenu(messageText(kMsgMenuAdvanced));
    advanced->setObjectName(QStringLiteral("toolsAdvancedMenu"));
    addCommand(advanced, "convertQotAction", [this] {
        // The dialog's title is the command's logged name.
        JFileOpenPopup dialog(m_dialogs, message(commandRow("convertQotAction").logged),
                              message(kMsgQotFilter));
        // Several legacy files may be chosen at once.
        dialog.dialog().multiple = true;
        // The dialog opens in the folder last used and remembers the folder chosen.
        m_preferenceView->restoreDialog(dialog.dialog());
        if (!dialog.execute()) return;
        m_preferenceView->saveDialogFolder(dialog.dialog());
        LegacyConversion options;
        options.defaultFolder = m_store->descriptors().defaultFolder();
        convertLegacyMarkbooks(dialog.dialog().files, *m_files, m_dialogs, m_hub, options);
    });
    buildAdministratorCommand(advanced);
    advanced->addSeparator();
    addCommand(advanced, "systemLogAction", [this] { showSystemLog(); });
}

void TmainQOT32::sortStudents(int index, bool checked, bool fromToolBar) {
    // Copied so the gated lambda owns its own entry.
    const SortItem item = kSortItems[index];
    // The logged name depends on whether the menu or a toolbar button started the command.
    runCommand(fromToolBar ? item.button : item.command, [this, item, index, checked] {
        // Only the sort bits of the store's mode are edited; the other mode bits pass through.
        int32_t bits = m_store->mode() & kModeSortBits;
        if (item.check) {
            // The check mark, as the click left it, makes the grouping bit.
            bits = checked ? bits | item.set : bits & ~item.set;
        } else {
            // For example, Numerically sets kModeByTask and clears kModeUnsorted, whatever order
            // was in force.
            bits = (bits | item.set) & ~item.clear;
        }
        // The orders keep the Reverse check as it is.
        if (index != kSortReverse)
            bits = m_sortActions[kSortReverse]->isChecked() ? bits | kModeReverse
                                                            : bits & ~kModeReverse;
        m_store->setSortMode(bits);
    });
    // The menu and the buttons show the order now in force, also after a refusal.
    updateSortChecks();
}

void TmainQOT32::updateSortChecks() {
    const int32_t mode = m_store->mode();
    // The orders are derived so that exactly one shows: a mode holding both by-task and unsorted
    // checks Unsorted only.
    const bool checks[kSortCount] = {
        (mode & (kModeUnsorted | kModeByTask)) == 0,
        (mode & kModeByTask) != 0 && (mode & kModeUnsorted) == 0,
        (mode & kModeUnsorted) != 0,
        (mode & kModeReverse) != 0,
        (mode & kModeGroupByClass) != 0,
        (mode & kModeGroupByGender) != 0,
    };
    for (int i = 0; i < kSortCount; ++i)
        for (QAction* action : {m_sortActions[i], m_sortButtons[i]})
            if (action != nullptr) action->setChecked(checks[i]);
}

void TmainQOT32::buildSplitItem(QMenu* view) {
    m_viewSeparator = view->addSeparator();
    m_splitAction = view->addAction(messageText(kMsgMenuSplitScreen));
    m_splitAction->setObjectName(QStringLiteral("splitScreenAction"));
    m_splitAction->setCheckable(true);
    // The toggle goes through setSplitView, which may refuse it and reset the check.
    connect(m_splitAction, &QAction::triggered, this, [this](bool on) { setSplitView(on); });
    connect(view, &QMenu::aboutToShow, this, [this] { updateSplitItem(); });
    updateSplitItem();
}

// Split view needs more than two tasks, and goes when they go.
void TmainQOT32::updateSplitItem() {
    if (m_splitAction == nullptr) return;
    // For example, with only two tasks the item is disabled and an open split view is closed.
    const bool available = m_store->tasks().count() > 2;
    m_splitAction->setEnabled(available);
    if (!available && splitViewOn()) setSplitView(false);
    m_splitAction->setChecked(splitViewOn());
}

bool TmainQOT32::splitViewOn() const {
    return m_grids.split != nullptr && m_grids.split->isVisible();
}

void TmainQOT32::setSplitView(bool on) {
    // Without a split grid the toggle does nothing.
    if (m_grids.split == nullptr) return;
    // Turning the view on with two tasks or fewer is changed into turning it off.
    if (on && m_store->tasks().count() <= 2) on = false;
    if (on == splitViewOn()) {
        // When nothing changes, only the check mark is brought back in line.
        if (m_splitAction != nullptr) m_splitAction->setChecked(on);
        return;
    }
    if (on) {
        // The split grid takes the main grid's name modes, so both halves edit the same kinds of
        // names.
        m_grids.split->setNameModes(m_grids.main->cells().nameModes());
        m_grids.split->show();
        m_grids.split->rebuild();
        if (auto* splitter = qobject_cast<QSplitter*>(m_grids.main->parentWidget())) {
            // A splitter 801 pixels wide gets halves of 400 and 401.
            const int half = splitter->width() / 2;
            splitter->setSizes({half, splitter->width() - half});
        }
        // The main grid moves on so that the two halves show different tasks.
        const int columns = m_grids.main->gridGeometry().columnCount;
        // The column is capped at the last one: with 5 columns the main grid scrolls to column 4,
        // otherwise to column 9.
        m_grids.main->scrollToColumn(std::min(9, columns - 1));
        // Both halves start at the same rows.
        m_grids.split->verticalScrollBar()->setValue(m_grids.main->verticalScrollBar()->value());
    } else {
        // An edit in progress is committed before hiding, so it is not lost with the grid.
        m_grids.split->commitEdit();
        m_grids.split->hide();
    }
    if (m_splitAction != nullptr) m_splitAction->setChecked(on);
}

// ---- commands of several kinds ----

void TmainQOT32::switchNameMode(NameEditMode mode) {
    m_nameEditing.toggle(mode);
    // settle applies the toggled modes to the grids and the check marks.
    settle();
}

void TmainQOT32::settle() {
    // Pending edits are settled against the new modes before the grids change.
    settleEdits(m_nameEditing, static_cast<ShellPage>(currentPage()), m_marksEditing, *m_store);
    NameModes modes;
    modes.students = m_nameEditing.isOn(NameEditMode::Student);
    modes.tasks = m_nameEditing.isOn(NameEditMode::Task);
    modes.classes = m_nameEditing.isOn(NameEditMode::Class);
    // Both grids get the same modes, and the split grid is skipped when it does not exist.
    for (MarksGrid* grid : {m_grids.main, m_grids.split})
        if (grid != nullptr) grid->setNameModes(modes);
    if (m_outcomesGrid != nullptr)
        m_outcomesGrid->setEditing(m_nameEditing.isOn(NameEditMode::Outcome));
    showNameModeChecks();
}

void TmainQOT32::showNameModeChecks() {
    // Indices 0 to 2 are the Student, Task and Class modes that buildEditMenu stored.
    for (int i = 0; i < 3; ++i)
        if (m_nameModeActions[i] != nullptr)
            m_nameModeActions[i]->setChecked(m_nameEditing.isOn(static_cast<NameEditMode>(i)));
    if (m_outcomeModeAction != nullptr)
        m_outcomeModeAction->setChecked(m_nameEditing.isOn(NameEditMode::Outcome));
}

void TmainQOT32::editDelete() {
    if (currentPage() == kPageOutcomes) {
        runCommand("deleteOutcome", [this] {
            JItem* outcome = m_store->currentOutcome();
            if (outcome == nullptr) return;
            {
                const UndoGroup group(m_store->undoList());
                m_store->deleteOutcome(*outcome);
            }
            updateUndoAction();
        });
        return;
    }
    // The cell decides what is deleted; a cell holding nothing does nothing and passes no gate.
    const CellItem kind =
        JQotUITool::itemAtCell(m_grids.main->currentRow(), m_grids.main->currentColumn());
    if (kind == CellItem::None) return;
    // Tasks and classes have their own gated commands, and any other item uses the general delete
    // row.
    const char* command = kind == CellItem::Task    ? "deleteTask"
                          : kind == CellItem::Class ? "deleteClass"
                                                    : "deleteAction";
    runCommand(command, [this, kind] {
        // Tabs are rebuilt only when a class was actually deleted.
        if (gridTool().deleteCurrent(kind) && kind == CellItem::Class)
            m_hub.post(kChannelStore, kStoreRebuildTabs);
    });
}

void TmainQOT32::findStudent(bool again) {
    // Find again with no previous text asks, just as Find does.
    if (!again || m_findText.empty()) {
        JInputPopup input(m_dialogs);
        input.prepare(message(kMsgFindCaption), message(kMsgFindStudentLabel), 0, m_findText);
        if (!input.run()) return;
        m_findText = input.result();
        // An empty answer stops the search and stays stored, so the next Find again asks again.
        if (m_findText.empty()) return;
    }
    // -1 stands for the all-students view, and the key is compared after the search to detect a
    // change of class.
    const int32_t classKey = m_store->viewsAllStudents() ? -1 : m_store->currentClass().key();
    m_store->findStudent(m_findText);
    // A student found in another class shows that class's tab.
    if ((m_store->viewsAllStudents() ? -1 : m_store->currentClass().key()) != classKey)
        m_hub.post(kChannelStore, kStoreRebuildTabs);
    m_hub.post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
}

void TmainQOT32::buildCalculationHelpers(QMenu* edit, QMenu* help) {
    edit->addSeparator();
    addCommand(edit, "preferencesAction", [this] {
        JPrinterList& printers = m_print->printers();
        std::vector<JItem*> printerItems;
        // The printers' items are handed to the dialog as a plain vector.
        for (int i = 0; i < printers.items().count(); ++i)
            printerItems.push_back(printers.items().at(i));
        PreferencesDialog dialog(*m_store, m_preferences.get(), printerItems, this);
        if (dialog.exec() != QDialog::Accepted) return;
        printers.storeAll();
        // Only a markbook that has a file name is marked modified.
        if (!m_store->fileName().empty()) m_store->setModified(true);
        savePreferences();  // the user's new defaults, with a message when they cannot be kept
        // The edit delay is read again from the new preferences.
        m_editDelay = m_store->preferenceInt(kPrefAdvanced, kPrefIntA);
        m_hub.post(kChannelStore, kStoreLayoutChange | kStoreRedrawMarks | kStoreRedrawOutcomes |
                                      kStoreRebuildTabs | kStoreRefreshView);
    });

    QAction* assistant = addCommand(help, "calculationAssistantAction", [this] {
        CalculationAssistantDialog dialog(*m_store, m_dialogs, this);
        if (dialog.exec() == QDialog::Accepted)
            m_hub.post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
        updateUndoAction();
    });
    // The assistant is moved to the top of the Help menu; when the menu holds nothing else,
    // inserting before null appends it.
    help->removeAction(assistant);
    help->insertAction(help->actions().isEmpty() ? nullptr : help->actions().constFirst(),
                       assistant);
}

// ---- the grid's pop-up menu ----

void TmainQOT32::editCalculation() {
    runCommand("editCalculationAction", [this] {
        QtCalculationDialogPort port(this);
        // The calculation is edited for the store's current task through the gate, and the undo
        // action is updated afterwards.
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
            // This triggers the Edit menu's action, so the gate and the check marks apply as they
            // would from the menu.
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
    // Captions for 0 to 4 places; the ids for two and three follow the one for one.
    const int placesCaptions[] = {kMsgPlacesZero, kMsgPlacesOne, kMsgPlacesOne + 1,
                                  kMsgPlacesOne + 2, kMsgPlacesFour};
    const bool hasTask = m_store->hasCurrentTask();
    // -1 when there is no current task, so no count is checked.
    const int currentPlaces = hasTask ? m_store->currentTask().getInt(kTaskDecimalPlaces) : -1;
    for (int n = 0; n <= 4; ++n) {
        QAction* places = menu.addAction(messageText(placesCaptions[n]), this, [this, n] {
            // The click passes the same gate as Edit > Decimal places.
            runCommand("decimalPlacesAction", [this, n] { gridTool().setDecimalPlaces(n); });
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
            // Alignment passes the gate with no logged name and no conditions.
            runCommand(kNoLoggedName, 0, [this, bit] { gridTool().setAlignment(bit); });
        });
        item->setCheckable(true);
        item->setChecked((alignment & bit) != 0);
        item->setEnabled(hasTask);
    }
    // With a hook set, the built menu goes to the hook and is not shown.
    if (m_gridMenuHook) {
        m_gridMenuHook(menu);
        return;
    }
    // Shown modally at the click; the menu and its actions are destroyed when this returns.
    menu.exec(globalPosition);
}

// ---- the print assistant ----

// The assistant makes its report in the Print Preview page's preview.
JQotPreview& TmainQOT32::reportPreview() {
    return m_print->preview();
}

void TmainQOT32::buildPrintAssistantCommand(QMenu* help) {
    QAction* item = addCommand(help, "printAssistantAction", [this] {
        // The preview page opens only when the assistant reports a report made.
        if (runPrintAssistantDialog(*m_store, reportPreview(), this)) showPreviewPage();
        // The store's sort follows the Sort menu's checks again, whatever the report chose.
        int32_t sort = m_store->mode() & ~(kModeByTask | kModeUnsorted);
        if (m_sortActions[1]->isChecked()) sort |= kModeByTask;
        if (m_sortActions[2]->isChecked()) sort |= kModeUnsorted;
        // Only the listed sort bits are kept in the mode handed to setSortMode.
        m_store->setSortMode(sort & (kModeReverse | kModeByTask | kModeGroupByClass |
                                     kModeGroupByGender | kModeUnsorted));
    });
    // Before About, with the other assistants.
    if (help->actions().size() > 1) {
        help->removeAction(item);
        help->insertAction(help->actions().constFirst(), item);
    }
}

}  // namespace qo::gui
