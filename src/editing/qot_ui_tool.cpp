/*
 * Carries out the markbook window's commands on a JQotBuffer: settings of the current task,
 * student edits, notes and report comments, tags, structural changes (delete, reorder, move,
 * undelete, new), and clipboard copy and paste. Most edits open an UndoGroup, record the items
 * they touch, change them, mark the store modified and post redraw flags to the store's hub;
 * refresh() asks for a view rebuild as well as a redraw, while repaint() asks only for a redraw.
 * editNote and editComment use the spell checker given to setSpelling, so that call has to come
 * first. Paste goes through m_importer, which starts as the owned StoreTableImporter, and falls
 * back to writing the block over the grid cells.
 */
#include "editing/qot_ui_tool.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "calc/estimates.h"
#include "calc/recalculation.h"
#include "calc/statistics.h"
#include "exchange/apply_table.h"
#include "exchange/export_tables.h"
#include "foundation/clipboard.h"
#include "foundation/collections.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "popups/popups.h"
#include "popups/report_comment.h"
#include "popups/spell_boxes.h"

namespace qo {

namespace {

// The header of the outcome results table, in its column order.
constexpr int kOutcomeResultsHeader[] = {12223, 12225, 12226, 12232, 12233, 12236,
                                         18594, 18595, 18455, 18596, 18597};

bool isStudentTagged(const JItem& s) {
    return s.hasBits(kStudentFlags, kStudentTagged);
}

// Sets the bit when on is true and clears it otherwise; no undo record and no modified mark.
void setTag(JItem& item, int field, int32_t bit, bool on) {
    if (on)
        item.setBits(field, bit);
    else
        item.clearBits(field, bit);
}

// The items of a list as popup rows carrying the item.
void fillItems(PopupItems& items, const std::vector<JItem*>& source) {
    // Each row's data points back at its item, so a chosen or reordered row leads to the item it
    // names.
    for (JItem* item : source) {
        auto* row = new JVectorString(item->name());
        row->data = item;
        items.add(row);
    }
}

// Copies the list's pointers in list order, so the loops that use the copy walk a fixed sequence
// of items.
std::vector<JItem*> itemsOf(const JItemList& list) {
    return {list.begin(), list.end()};
}

}  // namespace

// The universal-table importer of the markbook, as a paste uses it.
class StoreTableImporter : public PasteImporter {
public:
    // Adapts the free applyTable and pasteNames functions to the PasteImporter interface by
    // binding them to one store.
    explicit StoreTableImporter(JQotBuffer& store) : m_store(store) {}
    bool applyTable(JStringTable& table, bool keepClasses, bool noNewTasks,
                    bool noNewStudents) override {
        return qo::applyTable(m_store, table, keepClasses, noNewTasks, noNewStudents);
    }
    bool pasteNames(JStringTable& table) override { return qo::pasteNames(m_store, table); }

private:
    JQotBuffer& m_store;
};

// m_cells and m_outcomes both work on the same store as the tool, and installRecalculation is
// applied to that store once per tool.
JQotUITool::JQotUITool(JQotBuffer& store, DialogPort& dialogs, JClipboard& clipboard)
    : m_store(store),
      m_dialogs(dialogs),
      m_clipboard(clipboard),
      m_cells(store),
      m_outcomes(store),
      m_ownImporter(std::make_unique<StoreTableImporter>(store)) {
    // paste reaches the importer only through m_importer and treats null as having no importer.
    m_importer = m_ownImporter.get();
    installRecalculation(store);
}

JQotUITool::~JQotUITool() = default;

bool JQotUITool::needsCurrentTask() const {
    return m_store.hasCurrentTask();
}

void JQotUITool::refresh() {
    m_store.hub().post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
}

void JQotUITool::repaint() {
    m_store.hub().post(kChannelStore, kStoreRedrawMarks);
}

std::vector<JItem*> JQotUITool::taggedShownStudents() const {
    std::vector<JItem*> tagged;
    for (JItem* s : m_store.view())
        if (isStudentTagged(*s)) tagged.push_back(s);
    return tagged;
}

// ---- the current task ----

void JQotUITool::setDecimalPlaces(int places) {
    // Only 0 to 4 places are accepted; 5 or -1 return without touching the task or the undo list.
    if (!needsCurrentTask() || places < 0 || places > 4) return;
    JMkTaskItem& task = m_store.currentTask();
    // Recorded so that undoing an earlier edit of the task cannot silently bring the old
    // places back while this change stays on the undo list's blind side.
    UndoGroup group(m_store.undoList());
    m_store.recordEdit(task);
    task.setInt(kTaskDecimalPlaces, places);
    m_store.setModified();
    refresh();
}

void JQotUITool::setAlignment(int32_t alignmentBit) {
    if (!needsCurrentTask()) return;
    JMkTaskItem& task = m_store.currentTask();
    UndoGroup group(m_store.undoList());
    m_store.recordEdit(task);
    // Only the bits of alignmentBit inside the 0x7000 mask reach changeBits, which is given 0x7000
    // as its mask.
    task.changeBits(kTaskFlags, alignmentBit & 0x7000, 0x7000);
    m_store.setModified();
    refresh();
}

// Task i takes its width from widthsByColumn[kGridFirstTaskColumn + i], and the loop stops at the
// first task whose column lies past the end of the vector. Only widths that differ are written,
// which also marks the store modified; no undo record is made.
void JQotUITool::saveColumnWidths(const std::vector<int>& widthsByColumn) {
    const JItemList& tasks = m_store.tasks();
    for (int i = 0; i < tasks.count(); ++i) {
        const auto column = static_cast<std::size_t>(kGridFirstTaskColumn + i);
        if (column >= widthsByColumn.size()) break;
        if (tasks.at(i)->getInt(kTaskReservedD) == widthsByColumn[column]) continue;
        tasks.at(i)->setInt(kTaskReservedD, widthsByColumn[column]);
        m_store.setModified();
    }
}

// Copies the current student's result text for the current task into every shown student below it,
// after asking. The question is asked before the locked check, so a locked task gets the question
// and then no change.
void JQotUITool::fillDown() {
    if (!m_store.hasCurrentStudent() || !m_store.hasCurrentTask()) {
        m_store.hub().showErrorMessage(kMsgSelectCell);
        return;
    }
    JMkStudentItem& current = m_store.currentStudent();
    JMkTaskItem& task = m_store.currentTask();
    const std::string text(resultText(current, task));
    if (!askMessage(m_dialogs, QuestionKind::Other, kMsgFillDownQuestion, {}, {task.name(), text}))
        return;
    // A negative index means the current student is not in the view. With five shown students and
    // the current one at index 2, indices 3 and 4 are overwritten.
    const int from = m_store.view().find(&current);
    if (from < 0 || isTaskLocked(task)) return;
    UndoGroup group(m_store.undoList());
    const std::vector<JItem*> shown = itemsOf(m_store.view());
    bool changed = false;
    // Each student is recorded before its result changes, all inside one undo group, so a single
    // undo restores the whole column.
    for (std::size_t i = static_cast<std::size_t>(from) + 1; i < shown.size(); ++i) {
        JItem& student = *shown[i];
        m_store.recordStudentEdit(student);
        storeResultText(student, task, text);
        student.setBits(kStudentFlags, kStudentResultsChanged);
        changed = true;
    }
    // When the current student is last, changed stays false and no flags or modified mark are set.
    if (!changed) return;
    task.setBits(kTaskFlags, kTaskResultsChanged);
    // Statistics are marked stale, and a recalculation is requested only when a calculation uses
    // this task.
    m_store.setModeBits(kModeStatisticsStale);
    if (task.hasBits(kTaskFlags, kTaskUsedByCalculation)) m_store.setModeBits(kModeRecalcPending);
    m_store.setModified();
    refresh();
}

// Each kind supplies its own table, title and caption, and all three go to a read-only grid popup
// that offers Copy.
void JQotUITool::showStatistics(StatisticsTable kind) {
    if (!needsCurrentTask()) return;
    JMkTaskItem& task = m_store.currentTask();
    JStringTable table;
    std::string title;
    std::string caption;
    switch (kind) {
        case StatisticsTable::View:
            table = viewStatistics(m_store, task);
            title = viewStatisticsTitle();
            caption = viewStatisticsCaption(task);
            break;
        case StatisticsTable::Grades:
            table = countGrades(m_store, task);
            title = countGradesTitle();
            caption = countGradesCaption(task);
            break;
        case StatisticsTable::Results:
            table = countResults(m_store, task);
            title = countResultsTitle();
            caption = countResultsCaption(task);
            break;
    }
    JStringGridPopup popup(m_dialogs);
    popup.prepare(title, caption, kGridShowCopy | kGridReadOnly, table);
    popup.setColumnWidths(128, 64);
    popup.run();
}

// Returns the count that estimateTask answers; the group lets a single undo take back every
// estimate it stores.
int JQotUITool::estimateResults() {
    if (!needsCurrentTask()) return 0;
    UndoGroup group(m_store.undoList());
    const int stored = estimateTask(m_store, m_store.currentTask());
    refresh();
    return stored;
}

// Whether to lock or unlock is decided by the current task alone, then applied to it and to every
// tagged task, so a mix of locked and unlocked tagged tasks ends up all in one state. No undo
// record is made.
void JQotUITool::lockResults() {
    if (!needsCurrentTask()) return;
    JMkTaskItem& current = m_store.currentTask();
    const bool lock = !isTaskLocked(current);
    for (JItem* task : m_store.tasks())
        if (task == &current || task->hasBits(kTaskFlags, kTaskTagged))
            setTag(*task, kTaskFlags, kTaskLocked, lock);
    m_store.setModified();
    // Unlocking requests a recalculation and a full refresh, while locking changes nothing that
    // has to be recalculated and only repaints.
    if (!lock) {
        m_store.setModeBits(kModeRecalcPending);
        refresh();
    } else {
        repaint();
    }
}

void JQotUITool::copyMaximumIntoWorkFile() {
    if (!needsCurrentTask()) return;
    JMkTaskItem& task = m_store.currentTask();
    // The XOR toggles the copy-maximum flag; no undo record and no redraw follow.
    task.setInt(kTaskFlags, task.getInt(kTaskFlags) ^ kTaskCopyMaximum);
    m_store.setModified();
}

// ---- students ----

void JQotUITool::setSex(bool male) {
    // Tagged shown students are changed only after a confirmation; with none tagged, the current
    // student alone is changed without asking, and with no current student nothing happens.
    std::vector<JItem*> students = taggedShownStudents();
    if (students.empty()) {
        if (!m_store.hasCurrentStudent()) return;
        students.push_back(&m_store.currentStudent());
    } else if (!askMessage(m_dialogs, QuestionKind::Other, kMsgSexOfTagged)) {
        return;
    }
    UndoGroup group(m_store.undoList());
    for (JItem* s : students) {
        m_store.recordStudentEdit(*s);
        setTag(*s, kStudentFlags, kStudentMale, male);
    }
    m_store.setModified();
    refresh();
}

namespace {

// The student's Given, Family and Preferred names are words of the student's texts.
void addStudentNames(JSpellChecker& checker, const JItem& student) {
    checker.addNames(student.getValue(kStudentGiven));
    checker.addNames(student.getValue(kStudentFamily));
    checker.addNames(student.getValue(kStudentPreferred));
}

}  // namespace

// Chooses the item and field for the note kind: a class note only when a single class is viewed,
// an outcome note from the store's current outcome. Returns false when there is no item or the
// popup is cancelled.
bool JQotUITool::editNote(NoteOf kind) {
    JItem* item = nullptr;
    int field = 0;
    switch (kind) {
        case NoteOf::Student:
            if (m_store.hasCurrentStudent()) item = &m_store.currentStudent();
            field = kStudentNote;
            break;
        case NoteOf::Task:
            if (m_store.hasCurrentTask()) item = &m_store.currentTask();
            field = kTaskNote;
            break;
        case NoteOf::Class:
            if (!m_store.viewsAllStudents()) item = &m_store.currentClass();
            field = kClassNote;
            break;
        case NoteOf::Outcome:
            item = m_store.currentOutcome();
            field = kOutcomeNote;
            break;
    }
    if (item == nullptr) return false;
    // A student's own names are words of the student's note.
    m_checker->clearNames();
    if (kind == NoteOf::Student) addStudentNames(*m_checker, *item);
    JSpellPopup note(m_dialogs);
    note.prepare(*m_checker, item->name(), kTextMayBeEmpty, item->multiLineText(field),
                 std::nullopt);
    if (!note.run()) return false;
    // Outcome notes ask for the Outcomes page to be redrawn, all other kinds for the marks grid.
    storeText(*item, field, note.text(),
              kind == NoteOf::Outcome ? kStoreRedrawOutcomes : kStoreRedrawMarks);
    return true;
}

// Stores one multi-line field as its own undo group, recording the item before the change, then
// posts the given redraw flags.
void JQotUITool::storeText(JItem& item, int field, const std::string& text, uint32_t redraw) {
    UndoGroup group(m_store.undoList());
    m_store.recordEdit(item);
    item.setMultiLineText(field, text);
    m_store.setModified();
    m_store.hub().post(kChannelStore, redraw);
}

void JQotUITool::setSpelling(JSpellChecker& checker, std::string programFolder) {
    m_checker = &checker;
    m_programFolder = std::move(programFolder);
}

// Edits the current student's report comment. When a statement bank is found, it uses the report
// popup with the male flag and the length limit from the advanced preference
// (kDefaultCommentLength without it); otherwise it uses the plain spelling popup.
bool JQotUITool::editComment() {
    if (!m_store.hasCurrentStudent()) return false;
    JItem& student = m_store.currentStudent();
    m_checker->clearNames();
    addStudentNames(*m_checker, student);
    // The bank is looked for in the markbook's Report folder, the program's folder and the
    // markbook's own folder, in that order.
    std::vector<std::string> folders;
    if (const JItem* pref = m_store.preference(kPrefFolders))
        folders.push_back(pref->getValue(kPrefStrD));
    folders.push_back(m_programFolder);
    // An unnamed markbook has no folder, so it adds nothing to the search.
    if (!m_store.fileName().empty())
        folders.push_back(std::filesystem::path(m_store.fileName()).parent_path().string());
    std::string problem;
    const std::optional<StatementBank> bank = findStatementBank(folders, &problem);
    // A problem found while searching is posted as an error line, and editing still goes on, with
    // or without a bank.
    if (!problem.empty()) m_store.hub().postText(kChannelWindow, kNotifyErrorLine, problem);
    const std::string comment = student.multiLineText(kStudentComment);
    std::string edited;
    if (bank) {
        int limit = kDefaultCommentLength;
        if (const JItem* advanced = m_store.preference(kPrefAdvanced))
            limit = advanced->getInt(kPrefIntC);
        uint32_t flags = kTextMayBeEmpty;
        if (student.hasBits(kStudentFlags, kStudentMale)) flags |= kReportMale;
        JReportPopup popup(m_dialogs);
        popup.prepare(*m_checker, formatMessage(kMsgReportCommentCaption, {}, {student.name()}),
                      student.getValue(kStudentGiven), flags, comment, *bank,
                      message(kMsgReportCommentLabel), limit);
        if (!popup.run()) return false;
        edited = popup.text();
    } else {
        JSpellPopup popup(m_dialogs);
        popup.prepare(*m_checker, formatMessage(kMsgReportCommentCaption, {}, {student.name()}),
                      kTextMayBeEmpty, comment, message(kMsgReportCommentLabel));
        if (!popup.run()) return false;
        edited = popup.text();
    }
    storeText(student, kStudentComment, edited, kStoreRedrawMarks);
    return true;
}

// ---- tags ----

void JQotUITool::reverseStudentTag() {
    // Tag toggles make no undo record and no modified mark; they only repaint.
    if (m_store.hasCurrentStudent()) m_store.toggleStudentTag(m_store.currentStudent());
    repaint();
}

void JQotUITool::tagAllStudents(bool tagged) {
    for (JItem* s : m_store.view()) setTag(*s, kStudentFlags, kStudentTagged, tagged);
    repaint();
}

void JQotUITool::reverseTaskTag() {
    if (m_store.hasCurrentTask()) m_store.toggleTaskTag(m_store.currentTask());
    repaint();
}

void JQotUITool::tagAllTasks(bool tagged) {
    m_store.tagAllTasks(tagged);
    // Besides the tag, every task's last-tagged bit is cleared.
    for (JItem* t : m_store.tasks()) t->clearBits(kTaskFlags, kTaskLastTagged);
    repaint();
}

void JQotUITool::reverseClassTag() {
    if (!m_store.viewsAllStudents()) m_store.toggleClassTag(m_store.currentClass());
    repaint();
}

void JQotUITool::tagAllClasses(bool tagged) {
    m_store.tagAllClasses(tagged);
    repaint();
}

// The outcome tag commands post no repaint of their own.
void JQotUITool::reverseOutcomeTag() {
    if (JItem* outcome = m_store.currentOutcome()) m_store.toggleOutcomeTag(*outcome);
}

void JQotUITool::tagAllOutcomes(bool tagged) {
    m_store.tagAllOutcomes(tagged);
}

// Students, tasks and classes each repaint as they are cleared; outcomes are cleared last without
// a repaint.
void JQotUITool::clearAllTags() {
    tagAllStudents(false);
    tagAllTasks(false);
    tagAllClasses(false);
    tagAllOutcomes(false);
}

// ---- structure ----

void JQotUITool::deleteTaggedStudents() {
    // Tagged shown students are untagged and deleted from last to first, all within one undo
    // group.
    const std::vector<JItem*> tagged = taggedShownStudents();
    if (tagged.empty()) return;
    UndoGroup group(m_store.undoList());
    for (auto it = tagged.rbegin(); it != tagged.rend(); ++it) {
        (*it)->clearBits(kStudentFlags, kStudentTagged);
        m_store.deleteStudent(**it);
    }
}

// Both the tag and the last-tagged bit are cleared before each deletion, from last to first.
void JQotUITool::deleteTaggedTasks() {
    std::vector<JItem*> tagged;
    for (JItem* t : m_store.tasks())
        if (t->hasBits(kTaskFlags, kTaskTagged)) tagged.push_back(t);
    if (tagged.empty()) return;
    UndoGroup group(m_store.undoList());
    for (auto it = tagged.rbegin(); it != tagged.rend(); ++it) {
        (*it)->clearBits(kTaskFlags, kTaskTagged | kTaskLastTagged);
        m_store.deleteTask(**it);
    }
}

// Only tasks that are both tagged and have a calculation lose it; the tasks themselves stay.
void JQotUITool::deleteTaggedCalculations() {
    std::vector<JItem*> tagged;
    for (JItem* t : m_store.tasks())
        if (t->hasBits(kTaskFlags, kTaskTagged) && t->hasBits(kTaskFlags, kTaskHasCalculation))
            tagged.push_back(t);
    if (tagged.empty()) return;
    UndoGroup group(m_store.undoList());
    for (JItem* t : tagged) m_store.deleteCalculation(*t);
}

// The class list opens on the current class, or on the first class when the current one is not
// found. The tagged shown students get the chosen class's key, and then every student is untagged,
// even when none was tagged.
void JQotUITool::moveStudents() {
    const std::vector<JItem*> tagged = taggedShownStudents();
    PopupItems items;
    fillItems(items, itemsOf(m_store.classes()));
    JSelectPopup select(m_dialogs);
    const int current = m_store.classes().find(&m_store.currentClass());
    select.prepare(message(kMsgMoveStudents), message(kMsgClassToMoveTo), std::max(current, 0),
                   items);
    if (!select.run() || select.result() == nullptr) return;
    const auto* target = static_cast<const JItem*>(select.result()->data);
    {
        UndoGroup group(m_store.undoList());
        for (JItem* s : tagged) {
            m_store.recordStudentEdit(*s);
            s->setInt(kStudentClassKey, target->key());
        }
    }
    m_store.tagAllStudents(false);
    if (!tagged.empty()) m_store.setModified();
    m_store.setModeBits(kModeStatisticsStale);
    refresh();
}

// Shared by the three Move commands. After the order popup, each item's sequence field is set to
// its new position, and only items whose position changed are recorded and marked modified.
// Statistics are marked stale, and the tabs and the Outcomes page are rebuilt.
void JQotUITool::orderItems(JItemList& list, int sequenceField, int captionNumber,
                            int labelNumber) {
    PopupItems items;
    fillItems(items, itemsOf(list));
    JOrderPopup order(m_dialogs);
    order.prepare(message(captionNumber), message(labelNumber), items);
    if (!order.run()) return;
    UndoGroup group(m_store.undoList());
    for (int i = 0; i < items.count(); ++i) {
        auto* item = const_cast<JItem*>(static_cast<const JItem*>(items.get(i)->data));
        if (item == nullptr || item->getInt(sequenceField) == i) continue;
        m_store.recordEdit(*item);
        item->setInt(sequenceField, i);
        m_store.setModified();
    }
    m_store.setModeBits(kModeStatisticsStale);
    m_store.hub().post(kChannelStore, kStoreRebuildTabs | kStoreRedrawOutcomes);
    refresh();
}

void JQotUITool::moveTasks() {
    orderItems(m_store.tasks(), kTaskSequence, kMsgMoveTasks, kMsgTaskList);
}

void JQotUITool::moveClasses() {
    orderItems(m_store.classes(), kClassSequence, kMsgMoveClasses, kMsgClassList);
}

void JQotUITool::moveOutcomes() {
    orderItems(m_store.outcomes(), kOutcomeSequence, kMsgMoveOutcomes, kMsgOutcomeList);
}

// Restores the chosen deleted students. When a single class is viewed, each restored student is
// placed in that class so that it appears in the current view.
void JQotUITool::undeleteStudents() {
    PopupItems items;
    fillItems(items, itemsOf(m_store.deletedStudents()));
    JMultiSelectPopup select(m_dialogs);
    select.prepare(message(kMsgUndeleteStudents), message(kMsgStudentsLabel), items);
    if (!select.run()) return;
    const bool classViewed = !m_store.viewsAllStudents();
    const int32_t classKey = m_store.currentClass().key();
    for (JVectorString* row : select.chosen().objects()) {
        const auto* deleted = static_cast<const JItem*>(row->data);
        if (JItem* student = m_store.undeleteStudent(*deleted); student != nullptr && classViewed)
            student->setInt(kStudentClassKey, classKey);
    }
    refresh();
}

// Tests in order and the first match wins: any student row, then task columns in rows 1 and 2,
// then the class cells at row 1 columns 5 and 6 and row 2 column 5.
CellItem JQotUITool::itemAtCell(int row, int column) {
    if (row >= kGridFirstStudentRow) return CellItem::Student;
    if (column >= kGridFirstTaskColumn && (row == 1 || row == 2)) return CellItem::Task;
    if ((row == 1 && (column == 5 || column == 6)) || (row == 2 && column == 5))
        return CellItem::Class;
    return CellItem::None;
}

// One undo group covers every kind. Deleting a student always reports true once there is a current
// student, while tasks and classes report what the store answers.
bool JQotUITool::deleteCurrent(CellItem kind) {
    UndoGroup group(m_store.undoList());
    switch (kind) {
        case CellItem::Student:
            if (!m_store.hasCurrentStudent()) return false;
            m_store.deleteStudent(m_store.currentStudent());
            return true;
        case CellItem::Task:
            if (!m_store.hasCurrentTask()) return false;
            return m_store.deleteTask(m_store.currentTask());
        case CellItem::Class:
            // All students is not a class that can go.
            if (m_store.viewsAllStudents()) return false;
            return m_store.deleteClass(m_store.currentClass());
        case CellItem::None:
            break;
    }
    return false;
}

// Each new item is created in its own undo group, so a single undo removes it.
JItem* JQotUITool::newStudent() {
    UndoGroup group(m_store.undoList());
    return m_store.newStudent();
}

JItem* JQotUITool::newTask() {
    UndoGroup group(m_store.undoList());
    return m_store.newTask();
}

JItem* JQotUITool::newClass() {
    UndoGroup group(m_store.undoList());
    return m_store.newClass();
}

JItem* JQotUITool::newOutcome() {
    UndoGroup group(m_store.undoList());
    return m_store.newOutcome();
}

void JQotUITool::undo() {
    m_store.undo();
}

// ---- the clipboard ----

namespace {

void writeToClipboard(JClipboard& clipboard, const JStringTable& table) {
    JStringTableClipboardWriter writer(clipboard);
    table.write(writer, true);
}

}  // namespace

// The universal table with each task's non-empty result cells rounded to that task's decimal
// places, starting at row 2. With 3 exported outcomes, the task columns begin at 5 + 2 * 3 = 11.
JStringTable roundedUniversalTable(JQotBuffer& store) {
    JStringTable table = buildUniversalTable(store);
    const std::vector<JMkTaskItem*> tasks = exportedTasks(store);
    const int outcomes = static_cast<int>(exportedOutcomes(store, false).size());
    // Class, teacher, family, given and gender lead; each outcome has a percentage and a level.
    const int firstTask = 5 + 2 * outcomes;
    const int rows = table.rowCount();
    for (int r = 2; r < rows; ++r)
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            const int column = firstTask + static_cast<int>(i);
            const std::string& text = table.get(r, column);
            if (!text.empty())
                table.put(r, column, roundDecimals(text, taskDecimalPlaces(*tasks[i])));
        }
    return table;
}

// Keeps the columns whose row-0 text is one of names, in the table's own column order rather than
// the order of names, and packs them from column 0. Cells missing in the source stay missing. For
// example, headers A, B, C kept as {C, A} give columns A, C.
JStringTable keepNamedColumns(const JStringTable& table, const std::vector<std::string>& names) {
    std::vector<int> kept;
    for (int c = 0; c < table.columnCount(); ++c)
        if (std::find(names.begin(), names.end(), table.get(0, c)) != names.end())
            kept.push_back(c);
    JStringTable out;
    const int rows = table.rowCount();
    for (int r = 0; r < rows; ++r)
        for (std::size_t k = 0; k < kept.size(); ++k)
            if (table.hasCell(r, kept[k])) out.put(r, static_cast<int>(k), table.get(r, kept[k]));
    return out;
}

void JQotUITool::copy() {
    writeToClipboard(m_clipboard, buildUniversalTable(m_store));
}

// Names are family, given and every tagged task; with no tagged task the current task is used when
// there is one. With fewer than two tasks, the two leading rows are dropped, so a single task
// copies only the names and results.
void JQotUITool::copyResults() {
    std::vector<std::string> names = {message(kMsgFamily), message(kMsgGiven)};
    int taskCount = 0;
    for (JItem* t : m_store.tasks())
        if (t->hasBits(kTaskFlags, kTaskTagged)) {
            names.push_back(t->name());
            ++taskCount;
        }
    if (taskCount == 0 && m_store.hasCurrentTask()) {
        names.push_back(m_store.currentTask().name());
        ++taskCount;
    }
    JStringTable table = keepNamedColumns(roundedUniversalTable(m_store), names);
    if (taskCount < 2 && table.cellCount() > 0) {
        table.removeRow(0);
        if (table.cellCount() > 0) table.removeRow(0);
    }
    writeToClipboard(m_clipboard, table);
}

// The two leading rows are always dropped, which leaves only family name, given name and comment
// per student.
void JQotUITool::copyReportComments() {
    JStringTable table =
        keepNamedColumns(roundedUniversalTable(m_store),
                         {message(kMsgFamily), message(kMsgGiven), message(kMsgComment)});
    if (table.cellCount() > 0) table.removeRow(0);
    if (table.cellCount() > 0) table.removeRow(0);
    writeToClipboard(m_clipboard, table);
}

void JQotUITool::copyOutcomes() {
    writeToClipboard(m_clipboard, outcomeResultsTable(m_store));
}

// Rebuilds the outcome results heading by joining its message texts with tabs and compares it with
// the clipboard's first line. With no line break, find_first_of gives npos and the whole text is
// compared.
bool isOutcomeResultsHeader(const std::string& clipboardText) {
    std::string header;
    for (int number : kOutcomeResultsHeader) {
        if (!header.empty()) header += '\t';
        header += message(number);
    }
    const std::size_t end = clipboardText.find_first_of("\r\n");
    return clipboardText.substr(0, end) == header;
}

// Overwrites the first two cells of rows 0 and 1 with this program's labels, and drops the last
// row when it is past row 1 and starts with the decimal-row label.
void convertQOTallyTable(JStringTable& table) {
    table.put(0, 0, message(kMsgFamily));
    table.put(0, 1, message(kMsgGiven));
    table.put(1, 0, message(kMsgDefaultsRowMark));
    table.put(1, 1, message(kMsgQOTallyRelease));
    const int last = table.lastRow();
    if (last > 1 && table.get(last, 0) == message(kMsgDecimalRow)) table.removeRow(last);
}

// Outcome results copied by this program are refused, as is empty text. Over existing data, only
// applyTable with classes kept is tried. Otherwise a table import is tried and then a name paste,
// and failing both, the table is written as a block at the current cell.
PasteResult JQotUITool::paste(bool overExisting) {
    m_clipboard.loadText();
    if (!m_clipboard.hasText() || isOutcomeResultsHeader(m_clipboard.text()))
        return PasteResult::Nothing;
    JStringTable table;
    JStringTableClipboardReader reader(m_clipboard);
    table.read(reader);
    if (table.cellCount() == 0) return PasteResult::Nothing;
    if (table.get(0, 0) == message(kMsgApplicationTitle)) convertQOTallyTable(table);

    if (overExisting) {
        if (m_importer == nullptr || !m_importer->applyTable(table, true, false, false))
            return PasteResult::Nothing;
        // After an applied table the undo records are cleared, so undo cannot reach back across
        // the import.
        m_store.undoList().clearRecords();
        return PasteResult::Applied;
    }
    if (m_importer != nullptr &&
        (m_importer->applyTable(table, false, false, false) || m_importer->pasteNames(table))) {
        m_store.undoList().clearRecords();
        return PasteResult::Applied;
    }
    pasteBlock(table);
    return PasteResult::Block;
}

// Writes the table at the current cell; cells that fall below or to the right of the grid are
// skipped. With no current cell nothing happens.
void JQotUITool::pasteBlock(const JStringTable& table) {
    const int top = m_cells.currentRow();
    const int left = m_cells.currentColumn();
    if (top < 0 || left < 0) return;
    const int rows = m_cells.rowCount();
    const int columns = m_cells.columnCount();

    // Every item a cell of the block lands on is recorded once, before anything changes, so
    // one undo takes the whole paste back and no earlier record can bring back older values.
    std::vector<const JTableItemStr*> cells;
    std::vector<JItem*> recorded;
    for (const JTableItemStr& cell : table.items()) {
        const int row = top + cell.row();
        const int column = left + cell.column();
        if (row >= rows || column >= columns) continue;
        cells.push_back(&cell);
        // Called only for its effect: it sets the item that itemAtCell then answers for this cell.
        m_cells.cellText(row, column);
        JItem* item = m_cells.itemAtCell();
        // Placeholder rows are not recorded, and an item under several cells is recorded only
        // once.
        if (item != nullptr && !m_store.isPlaceholder(*item) &&
            std::find(recorded.begin(), recorded.end(), item) == recorded.end())
            recorded.push_back(item);
    }
    {
        UndoGroup group(m_store.undoList());
        for (JItem* item : recorded) m_store.recordEdit(*item);
    }
    // The view can be re-sorted only by a refresh, so the rows keep their students throughout.
    for (const JTableItemStr* cell : cells)
        m_store.setCellText(top + cell->row(), left + cell->column(), cell->text);
    // The writes can change layout, marks, outcomes and tabs, so all four are redrawn together
    // after the last cell is written.
    m_store.hub().post(kChannelStore, kStoreLayoutChange | kStoreRedrawMarks |
                                          kStoreRedrawOutcomes | kStoreRebuildTabs);
}

}  // namespace qo
