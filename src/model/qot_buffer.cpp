/*
 * Holds one markbook in memory, with each kind of item in its own list: students, deleted
 * students, classes, tasks, outcomes and the markbook's preference items. A view list holds the
 * students shown, and placeholder items (unknown student, unknown task, all students) stand in
 * when no real student, task or class is current. Editing methods change items, note the change in
 * the undo list, set m_modified and mode bits such as statistics-stale or recalculation-pending,
 * and post store notifications through the hub. refreshView then decodes results, runs the
 * recalculation callback or the statistics, rebuilds and sorts the view, and settles the current
 * task and student. undo replays one group of records backwards through the same creating and
 * deleting methods; the repair methods fix keys, CreateIDs and orphans after a file is read.
 */
#include "model/qot_buffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/insertion_order.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/calculation_text.h"
#include "model/preference_list.h"
#include "model/results.h"

namespace qo {

namespace {

// Initial list sizes; the lists grow beyond them, the limits are kept by the store.
constexpr int kStudentListSize = 1023;
constexpr int kClassListSize = 30;
constexpr int kTaskListSize = 199;
constexpr int kOutcomeListSize = 49;
// The preference list is keyed 1..kPreferenceItemCount by ensurePreferenceItems, and the other
// lists give keys with newKey as items are added.
constexpr int kPreferenceListSize = 15;

// Restores the undo list's recording switch when an undo ends, however it ends.
class RecordingOff {
public:
    // Recording is switched back on in the destructor whatever it was before, so an early return
    // from undo cannot leave the list silent. While off, the creating and deleting calls
    // undoRecord makes still run; newTask reads isRecording() to leave a slot's results alone.
    explicit RecordingOff(JUndoList& undo) : m_undo(undo) { m_undo.setRecording(false); }
    ~RecordingOff() { m_undo.setRecording(true); }
    RecordingOff(const RecordingOff&) = delete;
    RecordingOff& operator=(const RecordingOff&) = delete;

private:
    JUndoList& m_undo;
};

bool isTagged(const JItem& student) {
    return student.hasBits(kStudentFlags, kStudentTagged);
}

// Keeps bytes 32..255 after turning carriage returns into blanks: grid cells hold one line.
std::string cleanCellText(std::string_view text) {
    // Worked example: "a\r\nb" gives "a b": the carriage return becomes a blank and the line feed
    // (10) is dropped as below 32.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r') c = ' ';
        if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
    }
    return out;
}

}  // namespace

JQotBuffer::JQotBuffer(JNotifyView& hub, const JPreferenceList* appPreferences,
                       std::string defaultFolder, IdentitySource identity)
    : m_hub(hub),
      m_decoded(std::make_unique<DecodedResults>()),
      m_appPreferences(appPreferences),
      m_identity(std::move(identity)) {
    const JItemDescriptor* generic = nullptr;
    if (appPreferences != nullptr) {
        generic = &appPreferences->descriptor();
    } else {
        // Without the application's list the store still needs the list items (grades, cut-offs
        // and descriptors), so it keeps a generic descriptor of its own.
        m_ownGeneric = createGenericPreferenceDescriptor();
        generic = m_ownGeneric.get();
    }
    // The markbook descriptors need the generic descriptor, and every list below needs a
    // descriptor, so this must come before the lists.
    m_descriptors = std::make_unique<MarkbookDescriptors>(defaultFolder, generic);
    const MarkbookDescriptors& d = *m_descriptors;
    m_students = std::make_unique<JItemList>(kStudentListSize, d.student());
    m_deleted = std::make_unique<JItemList>(kStudentListSize, d.student());
    m_classes = std::make_unique<JItemList>(kClassListSize, d.klass());
    m_tasks = std::make_unique<JItemList>(kTaskListSize, d.task());
    m_outcomes = std::make_unique<JItemList>(kOutcomeListSize, d.outcome());
    m_preferences = std::make_unique<JItemList>(kPreferenceListSize, *generic);
    m_view = std::make_unique<JItemList>(kStudentListSize, d.student(), false);
    // The decoded results observe the student descriptor; the destructor removes this pointer
    // before m_decoded goes.
    d.student().setObserver(m_decoded.get());
    // Each kind's key field is tied to the list of that kind, which is why the lists are made
    // before this step.
    d.student().setFieldList(kStudentKey, m_students.get());
    d.klass().setFieldList(kClassKey, m_classes.get());
    d.task().setFieldList(kTaskKey, m_tasks.get());
    d.outcome().setFieldList(kOutcomeKey, m_outcomes.get());
    m_undo = std::make_unique<JUndoList>(hub);
    // The placeholders live as long as the buffer, so the three current pointers can start on them
    // and fall back to them instead of null.
    m_unknownStudent = createUnknownStudent(d.student());
    m_unknownTask = createUnknownTask(d.task());
    m_allStudents = createAllStudentsClass(d.klass());
    m_currentStudent = m_unknownStudent.get();
    m_currentTask = m_unknownTask.get();
    m_currentClass = m_allStudents.get();
    m_captionSID = message(kMsgUniversalSID);
    m_captionPreferred = message(kMsgPreferred);
    // Last, because making preference items needs the descriptors, the application list and the
    // identity source set above.
    ensurePreferenceItems();
}

JQotBuffer::~JQotBuffer() {
    // The view holds pointers owned by m_students, so it is emptied before the lists are
    // destroyed.
    m_descriptors->student().setObserver(nullptr);
    // The view refers into the student list: empty it first.
    m_view->clear();
}

// ---- notifications ----

void JQotBuffer::post(uint32_t kinds) {
    // kinds is a bit set; callers combine several with |, and both post and send use the store
    // channel.
    m_hub.post(kChannelStore, kinds);
}

void JQotBuffer::send(uint32_t kinds) {
    m_hub.send(kChannelStore, kinds);
}

void JQotBuffer::showError(std::string text) {
    m_hub.showError(std::move(text));
}

// ---- current items ----

bool JQotBuffer::isPlaceholder(const JItem& item) const {
    // Compares addresses, so an item copied from a placeholder is not itself one.
    return &item == m_unknownStudent.get() || &item == m_unknownTask.get() ||
           &item == m_allStudents.get();
}

void JQotBuffer::setCurrentStudent(JItem* student) {
    // A null pointer or an item that is not a student selects the unknown-student placeholder.
    auto* next = dynamic_cast<JMkStudentItem*>(student);
    if (next == nullptr) next = m_unknownStudent.get();
    if (next != m_currentStudent) {
        m_currentStudent = next;
        // A refresh is posted only when the student actually changed, a recalculation is pending
        // and the markbook does not delay refreshes; the redraw below is posted even when nothing
        // changed.
        if (hasMode(kModeRecalcPending) && !methodFlag(kMethodDelayRefresh))
            post(kStoreRefreshView);
    }
    post(kStoreRedrawMarks);
}

void JQotBuffer::setCurrentTask(JItem* task) {
    auto* next = dynamic_cast<JMkTaskItem*>(task);
    if (next == nullptr) next = m_unknownTask.get();
    if (next != m_currentTask) {
        m_currentTask = next;
        // Unlike setCurrentStudent, the task change ignores the delay-refresh method flag.
        if (hasMode(kModeRecalcPending)) post(kStoreRefreshView);
    }
    post(kStoreRedrawMarks);
}

void JQotBuffer::setCurrentClass(JItem* klass) {
    // Null or a non-class item selects all students; the statistics are marked stale even when the
    // same class is chosen again.
    auto* next = dynamic_cast<JMkClassItem*>(klass);
    if (next == nullptr) next = m_allStudents.get();
    m_currentClass = next;
    m_findClass = nullptr;
    setModeBits(kModeStatisticsStale);
    // The structure change goes out with send, ahead of the posted refresh and redraw.
    send(kStoreStructureChange);
    post(kStoreRefreshView | kStoreRedrawMarks);
}

// ---- sort mode ----

void JQotBuffer::setSortMode(int32_t sortBits) {
    // Only the sort bits of m_mode are replaced; recalculation, statistics and grouping bits
    // outside kModeSortBits stay as they were.
    m_mode = (m_mode & ~kModeSortBits) | (sortBits & kModeSortBits);
    saveSortMode();
    post(kStoreRefreshView | kStoreRedrawMarks);
}

void JQotBuffer::saveSortMode() {
    JItem* advanced = preference(kPrefAdvanced);
    // The sort mode is kept in the Advanced preference only when that item asks students to stay
    // sorted; otherwise nothing is written.
    if (advanced == nullptr || !advanced->hasBits(kPrefFlags, kAdvancedKeepStudentsSorted)) return;
    // The sort bits are shifted up into the part of the Flags field covered by
    // kAdvancedSortModeMask; restoreSortMode reverses this.
    advanced->changeBits(kPrefFlags, (m_mode & kModeSortBits) << kAdvancedSortModeShift,
                         kAdvancedSortModeMask);
}

void JQotBuffer::restoreSortMode() {
    JItem* advanced = preference(kPrefAdvanced);
    if (advanced == nullptr || !advanced->hasBits(kPrefFlags, kAdvancedKeepStudentsSorted)) return;
    // Masked first, then shifted down, then masked again with kModeSortBits so no stray bit can
    // reach other modes.
    const int32_t saved =
        (advanced->getInt(kPrefFlags) & kAdvancedSortModeMask) >> kAdvancedSortModeShift;
    m_mode = (m_mode & ~kModeSortBits) | (saved & kModeSortBits);
}

// ---- clearing and creation numbers ----

void JQotBuffer::clear() {
    // The decoded results go first and the view before the students, so nothing keeps pointers
    // into the lists being emptied.
    m_decoded->clear();
    m_view->clear();
    m_students->clear();
    m_deleted->clear();
    m_classes->clear();
    m_tasks->clear();
    m_outcomes->clear();
    m_undo->clearRecords();
    // Preference items are emptied and then recreated with their defaults; the placeholders are
    // kept and become current again.
    m_preferences->clear();
    ensurePreferenceItems();
    m_levelCache.clear();
    m_fileName.clear();
    m_currentStudent = m_unknownStudent.get();
    m_currentTask = m_unknownTask.get();
    m_currentClass = m_allStudents.get();
    m_currentOutcome = nullptr;
    m_findClass = nullptr;
    m_mode = 0;
    m_modified = false;
    m_keepCurrent = false;
    // Resetting this lets the counter-wrapped message be shown once more for the next markbook.
    m_counterReported = false;
    post(kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs | kStoreRedrawOutcomes);
}

int32_t JQotBuffer::nextCreateID() {
    // The Methods item can be missing when the preference list lacks it; ensurePreferenceItems
    // recreates missing items before reading it.
    JItem* methods = preference(kPrefMethods);
    if (methods == nullptr) {
        ensurePreferenceItems();
        methods = preference(kPrefMethods);
    }
    const int32_t counter = methods->getInt(kMethodCreateIDCounter);
    if (counter < kLargestCreateID) {
        // Worked examples: a counter of 7 is stored as 8 and 8 is returned; a negative counter
        // such as -5 is stored as 1 and 1 is returned.
        methods->setInt(kMethodCreateIDCounter, std::max(counter, 0) + 1);
        return counter < 0 ? 1 : counter + 1;
    }
    if (!m_counterReported) {
        // Reported once per markbook; clear() and repairCreateIDCounter set this flag.
        m_counterReported = true;
        m_hub.showMessageBox(formatMessage(kMsgCounterWrapped, {counter}, {}));
    }
    // Numbers are never reused while any are left; past the last one, an unused one is the
    // only number that cannot name two items.
    std::vector<int32_t> used = createIDsInUse();
    std::sort(used.begin(), used.end());
    // Finds the smallest positive number not in use. Worked example: used {1, 1, 2, 4} sorted;
    // free goes 1 to 2 at the first 1, stays at the second 1, becomes 3 at 2, and 4 does not
    // match, so 3 is returned.
    int32_t free = 1;
    for (int32_t id : used)
        if (id == free) ++free;
    return free;
}

std::vector<int32_t> JQotBuffer::createIDsInUse() const {
    std::vector<int32_t> ids;
    // Deleted students count as in use, so an undeleted student cannot share a number with a new
    // item; preference items are not included.
    for (const JItemList* list :
         {m_students.get(), m_deleted.get(), m_classes.get(), m_tasks.get(), m_outcomes.get()})
        // Field 2 is the CreateID of every entity kind.
        for (const JItem* item : *list) ids.push_back(item->getInt(kStudentCreateID));
    return ids;
}

// A CreateID of 0 marks an item that has none; any other value is kept.
void JQotBuffer::assignMissingCreateID(JItem& item) {
    // Field 2 is the CreateID of every entity kind.
    if (item.getInt(kStudentCreateID) == 0) item.setInt(kStudentCreateID, nextCreateID());
}

// ---- creating ----

bool JQotBuffer::refuseAtLimit(const JItemList& list, int limit, int messageNumber) {
    // Refuses once the list has reached the limit. Worked example: with a limit of 30 and 30
    // classes, an error is shown and true is returned.
    if (list.count() < limit) return false;
    showError(formatMessage(messageNumber, {limit}));
    return true;
}

JMkStudentItem* JQotBuffer::newStudent() {
    if (refuseAtLimit(*m_students, kMaxStudents, kMsgStudentLimit)) return nullptr;
    int32_t classKey = m_currentClass->key();
    // With all students shown there is no current class to join, so the student is placed in the
    // first class by list position.
    if (viewsAllStudents()) {
        // A class is created first when none exists, recorded as new so that undo can remove it;
        // it gets sequence 0 as the only class.
        if (m_classes->isEmpty()) {
            JMkClassItem* first = nullptr;
            auto item = createMarkbookItem(m_descriptors->klass());
            first = static_cast<JMkClassItem*>(item.get());
            first->setInt(kClassKey, m_classes->newKey());
            first->setInt(kClassSequence, 0);
            first->setInt(kClassCreateID, nextCreateID());
            m_classes->push(std::move(item));
            m_undo->recordNew(*first);
            post(kStoreRebuildTabs);
        }
        // A student made while all students are shown joins the first class rather than none.
        classKey = m_classes->at(0)->key();
    }
    auto item = createMarkbookItem(m_descriptors->student());
    auto* student = static_cast<JMkStudentItem*>(item.get());
    student->setInt(kStudentKey, m_students->newKey());
    student->setInt(kStudentClassKey, classKey);
    student->setInt(kStudentCreateID, nextCreateID());
    m_students->push(std::move(item));
    m_currentStudent = student;
    // The new student becomes current and no task is current, so the cursor lands on the student's
    // row.
    m_currentTask = m_unknownTask.get();
    m_undo->recordNew(*student);
    m_modified = true;
    setModeBits(kModeStatisticsStale);
    post(kStoreRefreshView | kStoreRedrawMarks);
    return student;
}

JMkTaskItem* JQotBuffer::newTask() {
    if (refuseAtLimit(*m_tasks, kMaxTasks, kMsgTaskLimit)) return nullptr;
    auto item = createMarkbookItem(m_descriptors->task());
    auto* task = static_cast<JMkTaskItem*>(item.get());
    task->setInt(kTaskKey, m_tasks->newKey());
    // Sequence is the count before the push, so the new task sorts last until renumberSequences.
    task->setInt(kTaskSequence, m_tasks->count());
    task->setInt(kTaskCreateID, nextCreateID());
    m_tasks->push(std::move(item));
    m_undo->recordNew(*task);
    // While recording, the slot is emptied of a deleted task's results, each student recorded
    // first so that undoing the new task gives them back (and with them an undone deletion of
    // that task its results); an undo re-creating a deleted task (recording off) finds them
    // still there.
    if (m_undo->isRecording() && isResultTaskKey(task->key()) && !isTaskLocked(*task)) {
        const int slot = resultSlot(task->key());
        for (const JItemList* list : {m_students.get(), m_deleted.get()})
            for (JItem* s : *list)
                if (!s->getValue(slot).empty()) m_undo->recordEdit(*s);
        clearResults(*task);
    }
    // The new task becomes current with no student, the reverse of newStudent.
    m_currentStudent = m_unknownStudent.get();
    m_currentTask = task;
    m_modified = true;
    setModeBits(kModeStatisticsStale);
    post(kStoreRefreshView | kStoreRedrawMarks);
    return task;
}

JMkClassItem* JQotBuffer::newClass() {
    if (refuseAtLimit(*m_classes, kMaxClasses, kMsgClassLimit)) return nullptr;
    auto item = createMarkbookItem(m_descriptors->klass());
    auto* klass = static_cast<JMkClassItem*>(item.get());
    klass->setInt(kClassKey, m_classes->newKey());
    // Sequence is the count before the push, putting the class last.
    klass->setInt(kClassSequence, m_classes->count());
    klass->setInt(kClassCreateID, nextCreateID());
    m_classes->push(std::move(item));
    m_undo->recordNew(*klass);
    m_modified = true;
    // setCurrentClass sends the structure change and posts refresh; the student and task are reset
    // after it because the new class has no students yet.
    setCurrentClass(klass);
    m_currentStudent = m_unknownStudent.get();
    m_currentTask = m_unknownTask.get();
    post(kStoreRebuildTabs);
    return klass;
}

JMkOutcomeItem* JQotBuffer::newOutcome() {
    if (refuseAtLimit(*m_outcomes, kMaxOutcomes, kMsgOutcomeLimit)) return nullptr;
    auto item = createMarkbookItem(m_descriptors->outcome());
    auto* outcome = static_cast<JMkOutcomeItem*>(item.get());
    // Sequence is the count before the push, putting the outcome last; it becomes the current
    // outcome.
    outcome->setInt(kOutcomeKey, m_outcomes->newKey());
    outcome->setInt(kOutcomeSequence, m_outcomes->count());
    outcome->setInt(kOutcomeCreateID, nextCreateID());
    m_outcomes->push(std::move(item));
    m_currentOutcome = outcome;
    m_undo->recordNew(*outcome);
    m_modified = true;
    post(kStoreRedrawOutcomes);
    return outcome;
}

// ---- removing ----

JItem* JQotBuffer::neighbour(const JItemList& list, int formerIndex) const {
    if (list.isEmpty()) return nullptr;
    // The item that now holds the removed one's index, or the new last item. Worked example:
    // removing index 4 from five items leaves four, and min(4, 3) picks index 3.
    return list.at(std::min(formerIndex, list.count() - 1));
}

void JQotBuffer::deleteStudent(JItem& student) {
    const int index = m_students->find(&student);
    // A student not in the live list (already deleted, or a placeholder) is ignored.
    if (index < 0) return;
    // The position lets undo put the student back where it stood in the list.
    if (UndoRecord* record = m_undo->recordDelete(student)) record->position = index;
    // Removed from the view before the list gives up ownership, so the view never holds a pointer
    // to a moved item.
    m_view->remove(&student);
    std::unique_ptr<JItem> owned = m_students->take(&student);
    owned->clearFlags(kItemShown);
    // Deleted students are numbered in deletion order; after an undelete that number may be
    // taken, and a second student with the same key would make the list ambiguous.
    int32_t key = m_deleted->count() + 1;
    if (m_deleted->findKey(key) != nullptr) key = m_deleted->newKey();
    owned->setInt(kStudentKey, key);
    m_deleted->push(std::move(owned));
    if (m_currentStudent == &student) {
        // The next current student is chosen by position in the student list, not in the view.
        JItem* next = neighbour(*m_students, index);
        m_currentStudent = next ? static_cast<JMkStudentItem*>(next) : m_unknownStudent.get();
    }
    m_modified = true;
    setModeBits(kModeStatisticsStale);
    post(kStoreRefreshView | kStoreRedrawMarks);
}

JItem* JQotBuffer::undeleteStudent(const JItem& deleted) {
    // Matched by CreateID rather than address, so the caller may pass a copy of the deleted
    // student.
    JItem* found = m_deleted->findInt(kStudentCreateID, deleted.getInt(kStudentCreateID));
    if (found == nullptr) return nullptr;
    // The limit is checked before taking, so a refused student stays in the deleted list.
    if (refuseAtLimit(*m_students, kMaxStudents, kMsgStudentLimit)) return nullptr;
    std::unique_ptr<JItem> owned = m_deleted->take(found);
    // Its old key may have been given to a student created since.
    owned->setInt(kStudentKey, m_students->newKey());
    // A student whose class is gone joins the current class, or with all students shown the first
    // class; with no classes at all its old class key stays.
    if (m_classes->findKey(owned->getInt(kStudentClassKey)) == nullptr) {
        if (!viewsAllStudents())
            owned->setInt(kStudentClassKey, m_currentClass->key());
        else if (!m_classes->isEmpty())
            owned->setInt(kStudentClassKey, m_classes->at(0)->key());
    }
    JItem* student = owned.get();
    m_students->push(std::move(owned));
    m_currentStudent = static_cast<JMkStudentItem*>(student);
    m_modified = true;
    setModeBits(kModeStatisticsStale);
    post(kStoreRefreshView | kStoreRedrawMarks);
    return student;
}

bool JQotBuffer::deleteClass(JItem& klass) {
    const int index = m_classes->find(&klass);
    if (index < 0) return false;
    // Only live students count; deleted students keep whatever class key they had.
    if (classSize(klass) > 0) {
        showError(formatMessage(kMsgClassHasStudents, {}, {klass.name()}));
        return false;
    }
    if (UndoRecord* record = m_undo->recordDelete(klass)) record->position = index;
    // Compared before the class is destroyed; afterwards the pointer could not be compared safely.
    const bool wasCurrent = m_currentClass == &klass;
    if (m_findClass == &klass) m_findClass = nullptr;
    m_classes->take(&klass);  // destroyed here
    m_modified = true;
    // With no classes left neighbour gives null, and setCurrentClass then selects all students.
    if (wasCurrent) setCurrentClass(neighbour(*m_classes, index));
    setModeBits(kModeStatisticsStale);
    post(kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs);
    return true;
}

bool JQotBuffer::deleteTask(JItem& task) {
    const int index = m_tasks->find(&task);
    if (index < 0) return false;
    // A task feeding a calculation is refused, and the error names every task whose calculation
    // arguments list its CreateID, separated by ", ".
    if (task.hasBits(kTaskFlags, kTaskUsedByCalculation)) {
        std::vector<JItem*> users = tasksUsing(task);
        std::string names;
        for (std::size_t i = 0; i < users.size(); ++i) {
            if (i > 0) names += ", ";
            names += users[i]->name();
        }
        showError(formatMessage(kMsgTaskUsed, {}, {task.name(), names}));
        return false;
    }
    if (UndoRecord* record = m_undo->recordDelete(task)) record->position = index;
    const bool wasCurrent = m_currentTask == &task;
    // The results left in the slot are emptied by newTask when the slot is given to a new task.
    m_tasks->take(&task);  // destroyed with its engine; the results stay in their slot
    if (wasCurrent) {
        JItem* next = neighbour(*m_tasks, index);
        m_currentTask = next ? static_cast<JMkTaskItem*>(next) : m_unknownTask.get();
    }
    m_modified = true;
    setModeBits(kModeStatisticsStale);
    post(kStoreRefreshView | kStoreRedrawMarks);
    return true;
}

void JQotBuffer::deleteOutcome(JItem& outcome) {
    const int index = m_outcomes->find(&outcome);
    if (index < 0) return;
    if (UndoRecord* record = m_undo->recordDelete(outcome)) record->position = index;
    const bool wasCurrent = m_currentOutcome == &outcome;
    m_outcomes->take(&outcome);
    // Unlike the other kinds, the current outcome becomes null when the last outcome goes.
    if (wasCurrent) m_currentOutcome = neighbour(*m_outcomes, index);
    m_modified = true;
    post(kStoreRedrawOutcomes);
}

void JQotBuffer::deleteCalculation(JItem& task) {
    // Recorded before any change so undo gets the task with its calculation.
    m_undo->recordEdit(task);
    if (auto* t = dynamic_cast<JMkTaskItem*>(&task)) t->setCalcEngine(nullptr);
    task.setInt(kTaskCalculationType, 0);
    task.set(kTaskCalculationArgs, std::string());
    task.clearBits(kTaskFlags, kTaskHasCalculation);
    m_modified = true;
    // The column's results are no longer calculated, so a recalculation is marked pending.
    setModeBits(kModeRecalcPending | kModeStatisticsStale);
    post(kStoreRefreshView | kStoreRedrawMarks);
}

void JQotBuffer::clearResults(const JItem& task) {
    // Placeholder keys and locked tasks keep their results.
    if (!isResultTaskKey(task.key()) || isTaskLocked(task)) return;
    const int slot = resultSlot(task.key());
    // Deleted students are emptied too, so an undeleted student cannot bring back a result of the
    // old task.
    for (JItem* s : *m_students) s->set(slot, std::string());
    for (JItem* s : *m_deleted) s->set(slot, std::string());
}

void JQotBuffer::clearChangeMarks() {
    // These marks are what updateFromCopy reads to choose which students and tasks to take from a
    // copy.
    for (JItem* s : *m_students) s->clearBits(kStudentFlags, kStudentResultsChanged);
    for (JItem* t : *m_tasks) t->clearBits(kTaskFlags, kTaskResultsChanged);
    m_modified = false;
}

JQotBuffer::CopyUpdate JQotBuffer::updateFromCopy(JQotBuffer& copy) {
    CopyUpdate update;
    // Both markbooks must carry the same identity number in their Methods item; otherwise the file
    // is refused as not a copy.
    if (copy.preferenceInt(kPrefMethods, kMethodIdentity) !=
        preferenceInt(kPrefMethods, kMethodIdentity)) {
        showError(formatMessage(kMsgNotACopy, {}, {copy.fileName()}));
        return update;
    }
    if (copy.methodFlag(kMethodProtected)) {
        showError(formatMessage(kMsgCopyProtected, {}, {copy.fileName()}));
        return update;
    }
    // The same item is the same Key and the same CreateID: a Key alone may have been given to
    // another student or task after a deletion here or there.
    const auto counterpart = [](const JItemList& list, const JItem& item, int createField) {
        JItem* found = list.findKey(item.key());
        return found != nullptr && found->getInt(createField) == item.getInt(createField) ? found
                                                                                          : nullptr;
    };
    // Pairs of the copy's changed task with its own task; only tasks whose results were marked
    // changed in the copy are taken.
    std::vector<std::pair<const JItem*, JMkTaskItem*>> tasks;
    for (JItem* task : copy.tasks()) {
        if (!task->hasBits(kTaskFlags, kTaskResultsChanged)) continue;
        if (JItem* own = counterpart(*m_tasks, *task, kTaskCreateID))
            tasks.emplace_back(task, static_cast<JMkTaskItem*>(own));
        else
            update.unmatchedTasks.push_back(task->getText(kTaskName));
    }
    for (JItem* student : copy.students()) {
        if (!student->hasBits(kStudentFlags, kStudentResultsChanged)) continue;
        JItem* own = counterpart(*m_students, *student, kStudentCreateID);
        if (own == nullptr) {
            update.unmatchedStudents.push_back(student->getText(kStudentFamily) + ", " +
                                               student->getText(kStudentGiven));
            continue;
        }
        // Every matched task is read for every matched student; only non-empty texts are stored,
        // and storeResultText answers whether each was. Worked example: 2 changed students matched
        // against 1 matched task give at most 2 results.
        for (const auto& [theirs, mine] : tasks) {
            const std::string text(resultText(*student, *theirs));
            if (!text.empty() && storeResultText(*own, *mine, text)) ++update.results;
        }
    }
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        // Names are joined with "; ", e.g. "Lee, Ann; Cho, Min".
        for (const std::string& n : names) text += (text.empty() ? "" : "; ") + n;
        return text;
    };
    if (!update.unmatchedStudents.empty())
        showError(formatMessage(kMsgCopyStudentsLeft, {},
                                {copy.fileName(), joined(update.unmatchedStudents)}));
    if (!update.unmatchedTasks.empty())
        showError(
            formatMessage(kMsgCopyTasksLeft, {}, {copy.fileName(), joined(update.unmatchedTasks)}));
    // The copy's marks are cleared and the copy set modified, so saving it records that its
    // changes were taken and they are not merged twice.
    copy.clearChangeMarks();
    copy.setModified();
    // merged is true even when no result was taken, as long as the copy was accepted.
    update.merged = true;
    if (update.results > 0) {
        // Results brought in are changes like any other: they are recalculated, shown, and
        // saved when the markbook is closed.
        m_modified = true;
        setModeBits(kModeRecalcPending | kModeStatisticsStale);
        post(kStoreRefreshView | kStoreRedrawMarks);
    }
    return update;
}

// ---- repairs after a read ----

void JQotBuffer::repairOrphanStudents() {
    // One shelter class, created at the first orphan, takes every student whose class key names no
    // class.
    JItem* shelter = nullptr;
    for (JItem* student : *m_students) {
        if (m_classes->findKey(student->getInt(kStudentClassKey)) != nullptr) continue;
        if (shelter == nullptr) {
            auto item = createMarkbookItem(m_descriptors->klass());
            // Key 0 is outside the range that new classes are given, so it cannot collide with
            // a class read from the file unless the file itself used it.
            item->setInt(kClassKey, m_classes->findKey(0) == nullptr ? 0 : m_classes->newKey());
            // The shelter class is not recorded for undo and sorts last by its sequence.
            item->setInt(kClassCreateID, nextCreateID());
            item->setInt(kClassSequence, m_classes->count());
            shelter = item.get();
            m_classes->push(std::move(item));
        }
        student->setInt(kStudentClassKey, shelter->key());
    }
}

void JQotBuffer::repairDuplicateCreateIDs() {
    // Marks from an earlier run are cleared so only tasks duplicated now carry the mark.
    for (JItem* t : *m_tasks) t->clearBits(kTaskFlags, kTaskDuplicateCreateID);
    std::vector<int32_t> ids;
    ids.reserve(static_cast<std::size_t>(m_tasks->count()));
    for (JItem* t : *m_tasks) ids.push_back(t->getInt(kTaskCreateID));
    std::vector<int32_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    std::vector<JItem*> marked;
    for (int i = 0; i < m_tasks->count(); ++i) {
        const int32_t id = ids[static_cast<std::size_t>(i)];
        const auto range = std::equal_range(sorted.begin(), sorted.end(), id);
        // Every task whose CreateID occurs two or more times is marked, all of them and not just
        // the later ones. Worked example: IDs {5, 7, 5} mark tasks 0 and 2.
        if (range.second - range.first < 2) continue;
        JItem* task = m_tasks->at(i);
        task->setBits(kTaskFlags, kTaskDuplicateCreateID);
        m_hub.showMessageBox(formatMessage(kMsgDuplicateCreateID, {}, {task->name()}));
        marked.push_back(task);
    }
    // New numbers are given after the scan so they cannot affect the counting. They come from
    // nextCreateID, which can only avoid the numbers read when repairCreateIDCounter has raised
    // the counter first.
    for (JItem* task : marked) task->setInt(kTaskCreateID, nextCreateID());
}

void JQotBuffer::repairCreateIDCounter() {
    JItem* methods = preference(kPrefMethods);
    if (methods == nullptr) return;
    // The counter is the file's own; raising it past every number in use means that the
    // numbers given from now on can collide with nothing read.
    int32_t highest = 0;
    // highest stays 0 for an empty markbook or when every ID is 0 or below.
    for (int32_t id : createIDsInUse()) highest = std::max(highest, id);
    const int32_t counter = methods->getInt(kMethodCreateIDCounter);
    // A counter out of range is reset to the highest ID and reported; setting m_counterReported
    // stops nextCreateID reporting it again.
    if (counter < 0 || counter > kLargestCreateID) {
        m_counterReported = true;
        m_hub.showMessageBox(formatMessage(kMsgCounterWrapped, {highest}, {}));
        methods->setInt(kMethodCreateIDCounter, highest);
    } else if (counter < highest) {
        // Worked example: counter 12 and highest ID 40 give 40, so the next number handed out is
        // 41.
        methods->setInt(kMethodCreateIDCounter, highest);
    }
}

void JQotBuffer::repairDuplicateTaskKeys() {
    // Indexed directly by key 1..kMaxTasks; index 0 is never used.
    std::array<bool, kMaxTasks + 1> taken{};
    std::vector<JItem*> duplicates;
    for (JItem* t : *m_tasks) {
        // Keys outside 1..200 are refused as the file is read.
        if (!isResultTaskKey(t->key())) continue;
        bool& slot = taken[static_cast<std::size_t>(t->key())];
        // The first task in list order keeps a key; later ones with the same key are moved.
        if (slot)
            duplicates.push_back(t);
        else
            slot = true;
    }
    for (JItem* task : duplicates) {
        int32_t key = 1;
        while (key <= kMaxTasks && taken[static_cast<std::size_t>(key)]) ++key;
        if (key > kMaxTasks) {
            m_hub.showMessageBox(formatMessage(kMsgTaskKeyNoRoom, {}, {task->name()}));
            // With every key taken the task is removed from the list and destroyed.
            m_tasks->take(task);
            continue;
        }
        taken[static_cast<std::size_t>(key)] = true;
        task->setInt(kTaskKey, key);
        // The slot held no task, so whatever it holds is left over from a deleted one.
        const int slot = resultSlot(key);
        for (JItem* s : *m_students) s->set(slot, std::string());
        for (JItem* s : *m_deleted) s->set(slot, std::string());
        // Outcome links to the new key are zeroed as well, since they were made for a task no
        // longer there.
        for (JItem* o : *m_outcomes) o->setInt(outcomeLinkField(key), 0);
        m_hub.showMessageBox(formatMessage(kMsgTaskKeyMoved, {}, {task->name()}));
    }
    // The list is told once, after all keys have moved.
    if (!duplicates.empty()) m_tasks->keysChanged();
}

void JQotBuffer::reportOverLimits() {
    const struct {
        const JItemList* list;
        int limit;
        int message;
    } kinds[] = {{m_students.get(), kMaxStudents, kMsgOverStudents},
                 {m_classes.get(), kMaxClasses, kMsgOverClasses},
                 {m_outcomes.get(), kMaxOutcomes, kMsgOverOutcomes}};
    // A list is reported only when above its limit; at exactly the limit, refuseAtLimit stops new
    // items without a report here.
    for (const auto& k : kinds)
        if (k.list->count() > k.limit)
            m_hub.showMessageBox(formatMessage(k.message, {k.list->count(), k.limit}, {}));
}

// ---- undo ----

void JQotBuffer::recordStudentEdit(const JItem& student) {
    // A null record means nothing was recorded, and no context is added.
    UndoRecord* record = m_undo->recordEdit(student);
    if (record == nullptr) return;
    record->hasContext = true;
    // Class and task are stored by key and CreateID, so undo restores that context only when both
    // still match; all students and no task are stored as kPlaceholderKey with 0.
    record->classKey = viewsAllStudents() ? kPlaceholderKey : m_currentClass->key();
    record->classCreateID = viewsAllStudents() ? 0 : m_currentClass->getInt(kClassCreateID);
    record->taskKey = hasCurrentTask() ? m_currentTask->key() : kPlaceholderKey;
    record->taskCreateID = hasCurrentTask() ? m_currentTask->getInt(kTaskCreateID) : 0;
}

void JQotBuffer::recordEdit(const JItem& item) {
    // Students go through recordStudentEdit so undo can bring back the class and task that were
    // current.
    if (item.kind() == kKindStudent) {
        recordStudentEdit(item);
        return;
    }
    m_undo->recordEdit(item);
}

void JQotBuffer::recordCalculationEdit(const JItem& task) {
    UndoRecord* record = m_undo->recordEdit(task);
    // Only a result task has a column to save; the task itself is still recorded.
    if (record == nullptr || !isResultTaskKey(task.key())) return;
    record->hasColumn = true;
    const int slot = resultSlot(task.key());
    // Saves each live student's non-empty result under its CreateID; deleted students' results are
    // not saved.
    for (const JItem* s : *m_students)
        if (const std::string& text = s->getValue(slot); !text.empty())
            record->column.emplace_back(s->getInt(kStudentCreateID), text);
}

void JQotBuffer::restoreColumn(const JItem& task,
                               const std::vector<std::pair<int32_t, std::string>>& column) {
    if (!isResultTaskKey(task.key())) return;
    // Where a CreateID appears twice in the column, the map keeps the first text.
    const std::unordered_map<int32_t, std::string> texts(column.begin(), column.end());
    const int slot = resultSlot(task.key());
    for (JItem* s : *m_students) {
        const auto found = texts.find(s->getInt(kStudentCreateID));
        // A student missing from the saved column gets an empty result, so the column ends as it
        // was recorded.
        s->set(slot, found == texts.end() ? std::string() : found->second);
    }
    // The restored column must be recalculated and counted again.
    setModeBits(kModeRecalcPending | kModeStatisticsStale);
}

JItemList* JQotBuffer::listOfKind(int32_t kind) const {
    // Deleted students and preference items have no list here; undoRecord skips records of other
    // kinds.
    switch (kind) {
        case kKindStudent:
            return m_students.get();
        case kKindClass:
            return m_classes.get();
        case kKindTask:
            return m_tasks.get();
        case kKindOutcome:
            return m_outcomes.get();
        default:
            return nullptr;
    }
}

namespace {

// The field that orders the items of a kind on screen, or -1 (students are sorted by the view).
int sequenceField(int32_t kind) {
    switch (kind) {
        case kKindClass:
            return kClassSequence;
        case kKindTask:
            return kTaskSequence;
        case kKindOutcome:
            return kOutcomeSequence;
        default:
            return -1;
    }
}

// The live item a record stands for. The key alone is not enough: a key freed by a deletion is
// given to the next new item, and a record must never be copied over a different item.
JItem* liveItem(const JItemList& list, const JItem& record) {
    // Read through kStudentCreateID for every kind, since field 2 is the CreateID of each.
    JItem* item = list.findKey(record.key());
    if (item == nullptr || item->getInt(kStudentCreateID) != record.getInt(kStudentCreateID))
        return nullptr;
    return item;
}

}  // namespace

void JQotBuffer::undoRecord(UndoRecord& record, JItem*& student, JItem*& klass, JItem*& task,
                            bool& classSet) {
    // student, klass, task and classSet gather the items to make current over one group; each
    // record handled later, being older, can overwrite them.
    JItem& copy = *record.item;
    const int32_t action = record.action();
    // Undo marks are cleared before the copy is applied, so no live item carries them.
    copy.clearFlags(kUndoActionMask | kUndoGroupStart);
    // A task copy never carries its engine across; the live task's engine is dropped too, and then
    // the maximum cached for the task is discarded.
    if (auto* t = dynamic_cast<JMkTaskItem*>(&copy)) t->setCalcEngine(nullptr);
    JItemList* list = listOfKind(copy.kind());
    if (list == nullptr) return;

    if (action == kUndoEdited) {
        JItem* live = liveItem(*list, copy);
        // A deleted student recorded with the slot a new task emptied gets its results back,
        // and stays deleted.
        if (live == nullptr && copy.kind() == kKindStudent) {
            // Only the deleted copy with the same key and CreateID is updated; the student is not
            // undeleted.
            if (JItem* d = liveItem(*m_deleted, copy)) {
                d->copyFrom(copy);
                m_modified = true;
            }
            return;
        }
        if (live == nullptr) return;
        if (auto* t = dynamic_cast<JMkTaskItem*>(live)) t->setCalcEngine(nullptr);
        live->copyFrom(copy);
        // The shown mark is cleared; markShown sets it again on the next refresh.
        live->clearFlags(kItemShown);
        if (auto* t = dynamic_cast<JMkTaskItem*>(live)) discardTaskMaximum(*t);
        // A calculation edit also puts back the results its column held.
        if (record.hasColumn) restoreColumn(*live, record.column);
        post(kStoreRefreshView | kStoreRedrawMarks | kStoreRedrawOutcomes);
        m_modified = true;
        switch (copy.kind()) {
            case kKindStudent:
                student = live;
                if (record.hasContext) {
                    // The recorded class becomes current only if a class with that key and
                    // CreateID still exists; the task likewise.
                    if (record.classKey == kPlaceholderKey) {
                        klass = m_allStudents.get();
                        classSet = true;
                    } else if (JItem* c = m_classes->findKey(record.classKey);
                               c != nullptr && c->getInt(kClassCreateID) == record.classCreateID) {
                        klass = c;
                        classSet = true;
                    }
                    if (JItem* t = m_tasks->findKey(record.taskKey);
                        t != nullptr && t->getInt(kTaskCreateID) == record.taskCreateID)
                        task = t;
                }
                break;
            case kKindClass:
                klass = live;
                classSet = true;
                break;
            case kKindTask:
                task = live;
                break;
            default:
                break;
        }
        return;
    }

    if (action == kUndoDeleted) {
        // An item that is back already (an undeleted student) must not come back twice.
        if (list->findInt(kStudentCreateID, copy.getInt(kStudentCreateID)) != nullptr) return;
        JItem* restored = nullptr;
        switch (copy.kind()) {
            case kKindStudent:
                // The new* methods give a fresh key, push the item, make it current and mark
                // changes; with recording off, newTask leaves the slot's old results in place.
                restored = newStudent();
                break;
            case kKindClass:
                restored = newClass();
                break;
            case kKindTask:
                restored = newTask();
                break;
            case kKindOutcome:
                restored = newOutcome();
                break;
            default:
                break;
        }
        // At a limit the new* call refuses and nothing is restored.
        if (restored == nullptr) return;
        const int32_t freshKey = restored->key();
        // The copy brings back the old key and CreateID over the fresh ones; the number
        // nextCreateID gave is not returned.
        restored->copyFrom(copy);
        restored->clearFlags(kItemShown);
        // Back in its place: in the list (the file's order) and, for the kinds shown in an
        // order of their own, in the sequence its neighbours closed up when it went.
        if (record.position >= 0) list->moveTo(restored, record.position);
        // Worked example: restoring sequence 2 among 0, 1, 2, 3 moves the old 2 and 3 to 3 and 4,
        // giving 0, 1, 2 (restored), 3, 4.
        if (const int field = sequenceField(copy.kind()); field >= 0) {
            const int32_t place = restored->getInt(field);
            for (JItem* item : *list)
                if (item != restored && item->getInt(field) >= place) item->addInt(field, 1);
        }
        // Undo runs strictly backwards, so the recorded key is normally free again; if a change
        // that was not recorded took it, the fresh key is kept instead.
        int sameKey = 0;
        for (JItem* item : *list)
            if (item->key() == restored->key()) ++sameKey;
        // Field 0 takes back the fresh key when the recorded one now names another item too.
        if (sameKey > 1) restored->setInt(0, freshKey);
        list->keysChanged();
        switch (copy.kind()) {
            case kKindStudent: {
                // The student's entry in the deleted list is removed, so it does not exist twice.
                if (JItem* d = m_deleted->findInt(kStudentCreateID, copy.getInt(kStudentCreateID)))
                    m_deleted->take(d);
                student = restored;
                break;
            }
            case kKindClass:
                klass = restored;
                classSet = true;
                break;
            case kKindTask:
                task = restored;
                // The task's cached maximum is discarded, so it is read again from the restored
                // fields.
                discardTaskMaximum(*static_cast<JMkTaskItem*>(restored));
                break;
            case kKindOutcome:
                m_currentOutcome = restored;
                break;
            default:
                break;
        }
        post(kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs | kStoreRedrawOutcomes);
        return;
    }

    if (action == kUndoNew) {
        JItem* live = liveItem(*list, copy);
        if (live == nullptr) return;
        // Pointers to an item about to be destroyed are dropped from the current-item set.
        if (student == live) student = nullptr;
        if (klass == live) {
            klass = nullptr;
            classSet = false;
        }
        if (task == live) task = nullptr;
        switch (copy.kind()) {
            case kKindStudent: {
                const int32_t createID = live->getInt(kStudentCreateID);
                // deleteStudent moves the student to the deleted list; taking it from there
                // removes it entirely, as if never created.
                deleteStudent(*live);
                if (JItem* d = m_deleted->findInt(kStudentCreateID, createID)) m_deleted->take(d);
                break;
            }
            case kKindClass:
                // deleteClass refuses a class that has students and deleteTask a task used by a
                // calculation; the item then stays.
                deleteClass(*live);
                break;
            case kKindTask:
                deleteTask(*live);
                break;
            case kKindOutcome:
                deleteOutcome(*live);
                break;
            default:
                break;
        }
    }
}

void JQotBuffer::undo() {
    if (!m_undo->canUndo()) return;
    // Undoing must not itself add records, so recording is off until this function returns.
    RecordingOff off(*m_undo);
    JItem* student = nullptr;
    JItem* klass = nullptr;
    JItem* task = nullptr;
    bool classSet = false;
    while (std::unique_ptr<UndoRecord> record = m_undo->popRecord()) {
        // Read before undoRecord, which clears the group-start mark from the record's item.
        const bool first = record->startsGroup();
        undoRecord(*record, student, klass, task, classSet);
        // Records are undone newest first until the one that began the group, inclusive.
        if (first) break;
    }
    if (classSet && klass != m_currentClass) {
        // The all-students placeholder is passed as null, which setCurrentClass turns back into
        // the placeholder.
        setCurrentClass(klass == m_allStudents.get() ? nullptr : klass);
        post(kStoreRebuildTabs);
    }
    if (student != nullptr && student != m_currentStudent) setCurrentStudent(student);
    if (task != nullptr && task != m_currentTask) {
        setCurrentTask(task);
        post(kStoreRebuildTabs);
    }
}

// ---- grid coordinates ----

JItem* JQotBuffer::studentAtRow(int row) const {
    // Grid rows below kGridFirstStudentRow and past the view's end hold no student.
    const int index = row - kGridFirstStudentRow;
    if (index < 0 || index >= m_view->count()) return nullptr;
    return m_view->at(index);
}

JItem* JQotBuffer::taskAtColumn(int column) const {
    const int index = column - kGridFirstTaskColumn;
    // Columns follow the task list order, which renumberSequences keeps sorted by sequence.
    if (index < 0 || index >= m_tasks->count()) return nullptr;
    return m_tasks->at(index);
}

int JQotBuffer::rowOfStudent(const JItem& student) const {
    const int index = m_view->find(&student);
    // -1 when the student is not in the view, e.g. one of another class.
    return index < 0 ? -1 : index + kGridFirstStudentRow;
}

int JQotBuffer::columnOfTask(const JItem& task) const {
    const int index = m_tasks->find(&task);
    return index < 0 ? -1 : index + kGridFirstTaskColumn;
}

void JQotBuffer::setStudentResult(JItem& student, JMkTaskItem& task, std::string_view text) {
    // A locked task refuses with an error; a placeholder key is ignored without one.
    if (isTaskLocked(task)) {
        showError(formatMessage(kMsgTaskLocked, {}, {task.name()}));
        return;
    }
    if (!isResultTaskKey(task.key())) return;
    setModeBits(kModeStatisticsStale);
    // Tasks that feed a calculation also need the calculation run again.
    if (task.hasBits(kTaskFlags, kTaskUsedByCalculation)) setModeBits(kModeRecalcPending);
    student.set(resultSlot(task.key()), text);
    student.setBits(kStudentFlags, kStudentResultsChanged);
    task.setBits(kTaskFlags, kTaskResultsChanged);
    // The change marks stay set, but an overlarge number is not kept: the slot is emptied and an
    // error shown.
    if (isOverlargeResultNumber(text)) {
        student.set(resultSlot(task.key()), std::string());
        showError(formatMessage(kMsgTooLarge, {}, {std::string(text)}));
        return;
    }
    // A value over the maximum is kept; only a warning is shown.
    const std::string warning = checkAgainstMaximum(text, task);
    if (!warning.empty()) showError(warning);
}

void JQotBuffer::setCellText(int row, int column, std::string_view rawText) {
    const std::string text = cleanCellText(rawText);
    // Set before the row is examined, so even a cell that maps to nothing marks the markbook
    // modified.
    m_modified = true;
    const bool classViewed = !viewsAllStudents();
    if (row == kGridTaskNameRow) {
        if (JItem* task = taskAtColumn(column)) {
            task->set(kTaskName, text);
        } else if (classViewed && column == kGridFamilyColumn) {
            m_currentClass->set(kClassTeacherFamily, text);
        } else if (classViewed && column == kGridGivenColumn) {
            m_currentClass->set(kClassTeacherGiven, text);
        }
    } else if (row == kGridMaximumRow) {
        if (auto* task = static_cast<JMkTaskItem*>(taskAtColumn(column))) {
            setTaskMaximumText(*task, text);
            setModeBits(kModeStatisticsStale);
            // A new maximum changes statistics and any calculation reading or producing this task.
            if (task->hasBits(kTaskFlags, kTaskHasCalculation) ||
                task->hasBits(kTaskFlags, kTaskUsedByCalculation))
                setModeBits(kModeRecalcPending);
        } else if (classViewed && column == kGridFamilyColumn) {
            // The family column of the maximum row holds the current class's name.
            m_currentClass->set(kClassName, text);
        }
    } else if (JItem* student = studentAtRow(row)) {
        if (auto* task = static_cast<JMkTaskItem*>(taskAtColumn(column))) {
            setStudentResult(*student, *task, text);
        } else {
            // Outside the task columns, student rows edit ID, preferred, family and given names;
            // other columns are ignored.
            switch (column) {
                case kGridIDColumn:
                    student->set(kStudentID, text);
                    break;
                case kGridPreferredColumn:
                    student->set(kStudentPreferred, text);
                    break;
                case kGridFamilyColumn:
                    student->set(kStudentFamily, text);
                    break;
                case kGridGivenColumn:
                    student->set(kStudentGiven, text);
                    break;
                default:
                    break;
            }
        }
    }
    post(kStoreRedrawMarks);
}

// ---- the view ----

bool JQotBuffer::runRecalculation() {
    // false when no recalculation callback is set.
    if (!m_recalculate) return false;
    // Decoded first because the callback reads the decoded results.
    decodeResults();
    m_recalculate(*this);
    return true;
}

void JQotBuffer::refreshView() {
    // The recalculation, the statistics and a sort by results all read the results.
    decodeResults();
    if (m_recalculate) {
        m_recalculate(*this);
    } else {
        // Without a callback the statistics are taken over the view as it stands and the pending
        // recalculation is dropped.
        computeStatistics(true);
        clearModeBits(kModeRecalcPending);
        setModeBits(kModeStatisticsStale);
    }
    // The recalculation counts over the view as it was; when the class changed or students came
    // or went, the statistics are taken again over the students now shown.
    std::vector<JItem*> before(m_view->begin(), m_view->end());
    rebuildView();
    std::vector<JItem*> after(m_view->begin(), m_view->end());
    // Compared as sets of pointers, so a different order alone does not recount.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (before != after) computeStatistics(true);
    // The task made current here is the one a sort by results reads: a markbook just opened
    // shows its students in the order it keeps, not by name until the next refresh.
    if (!m_keepCurrent && m_tasks->find(m_currentTask) < 0)
        m_currentTask =
            m_tasks->isEmpty() ? m_unknownTask.get() : static_cast<JMkTaskItem*>(m_tasks->at(0));
    sortView();
    // Renumbering also reorders the task, class and outcome lists by sequence.
    renumberSequences();
    // A current student no longer shown is replaced by the first student in the view, or the
    // placeholder.
    if (!m_keepCurrent &&
        (!m_currentStudent->hasFlags(kItemShown) || m_view->find(m_currentStudent) < 0))
        m_currentStudent = m_view->isEmpty() ? m_unknownStudent.get()
                                             : static_cast<JMkStudentItem*>(m_view->at(0));
    post(kStoreRedrawMarks);
}

void JQotBuffer::decodeResults() {
    // Covers every student and task, so later reads can use the decoded column.
    m_decoded->cover(*m_students, *m_tasks);
}

void JQotBuffer::showClass(const JItem* klass) {
    m_view->clear();
    // Null and the all-students placeholder both show every student, in student-list order.
    const bool all = klass == nullptr || klass == m_allStudents.get();
    const int32_t key = all ? 0 : klass->key();
    for (JItem* s : *m_students)
        if (all || s->getInt(kStudentClassKey) == key) m_view->push(s);
}

void JQotBuffer::markShown() {
    // Only live students are touched; deleted students keep whatever mark they had.
    for (JItem* s : *m_students) s->clearFlags(kItemShown);
    for (JItem* s : *m_view) s->setFlags(kItemShown);
}

void JQotBuffer::rebuildView() {
    showClass(m_currentClass);
    markShown();
}

void JQotBuffer::sortView() {
    const bool reverse = hasMode(kModeReverse);
    if (hasMode(kModeUnsorted)) {
        // Unsorted means creation order, by CreateID.
        if (reverse)
            m_view->sortDescending(kStudentCreateID);
        else
            m_view->sort(kStudentCreateID);
    } else if (hasMode(kModeByTask) && hasCurrentTask()) {
        const JItem* key = m_currentTask;
        // A rank calculation with exactly one source sorts by that source task's results, the
        // values the rank was taken from.
        if (calculationKind(m_currentTask->getValue(kTaskCalculationArgs)) == kCalcRank) {
            const std::vector<int32_t> sources =
                calculationSourceIDs(m_currentTask->getValue(kTaskCalculationArgs));
            if (sources.size() == 1)
                if (JItem* source = findTaskByCreateID(sources[0])) key = source;
        }
        sortViewByTask(*key, !reverse);
    } else {
        if (reverse)
            m_view->sortDescending(kStudentName);
        else
            m_view->sort(kStudentName);
    }

    // Classes follow the class list order and students keep their sorted order within each class.
    if (hasMode(kModeGroupByClass)) {
        std::vector<JItem*> grouped;
        grouped.reserve(static_cast<std::size_t>(m_view->count()));
        std::vector<bool> placed(static_cast<std::size_t>(m_view->count()), false);
        for (JItem* klass : *m_classes) {
            const int32_t key = klass->key();
            for (int i = 0; i < m_view->count(); ++i) {
                if (!placed[static_cast<std::size_t>(i)] &&
                    m_view->at(i)->getInt(kStudentClassKey) == key) {
                    grouped.push_back(m_view->at(i));
                    placed[static_cast<std::size_t>(i)] = true;
                }
            }
        }
        // Students of no listed class stay at the end rather than vanish from the view.
        for (int i = 0; i < m_view->count(); ++i)
            if (!placed[static_cast<std::size_t>(i)]) grouped.push_back(m_view->at(i));
        m_view->clear();
        for (JItem* s : grouped) m_view->push(s);
    }
    // Applied after class grouping, so the view splits into female then male, each keeping the
    // earlier order; a student without the male bit counts as female.
    if (hasMode(kModeGroupByGender)) {
        std::vector<JItem*> female;
        std::vector<JItem*> male;
        for (JItem* s : *m_view)
            (s->hasBits(kStudentFlags, kStudentMale) ? male : female).push_back(s);
        m_view->clear();
        for (JItem* s : female) m_view->push(s);
        for (JItem* s : male) m_view->push(s);
    }
}

void JQotBuffer::renumberSequences() {
    const auto renumber = [](JItemList& list, int field) {
        list.sort(field);
        // Closes gaps. Worked example: sequences 0, 2, 5 become 0, 1, 2.
        for (int i = 0; i < list.count(); ++i) list.at(i)->setInt(field, i);
    };
    renumber(*m_tasks, kTaskSequence);
    renumber(*m_classes, kClassSequence);
    renumber(*m_outcomes, kOutcomeSequence);
}

void JQotBuffer::sortViewByTask(const JItem& task, bool highestFirst) {
    const int n = m_view->count();
    if (n == 0) return;
    struct Entry {
        double key;
        JItem* student;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(n));
    bool anyNumber = false;
    for (JItem* s : *m_view) {
        JResultFlags flags;
        const double value = resultValue(*s, task, flags);
        const bool number = flags.isNumber();
        anyNumber = anyNumber || number;
        // Students without a number get kNotNumberSortKey, so they gather together in the order.
        entries.push_back(Entry{number ? value : kNotNumberSortKey, s});
    }
    // Each entry goes before the first one already placed that is not below its key by more
    // than the tolerance, as the list has always been built.
    const std::vector<Entry> ordered = insertionOrder(entries, kResultTolerance);
    std::vector<JItem*> result;
    result.reserve(static_cast<std::size_t>(n));
    // With any number present, the numeric order is used and texts are not compared.
    if (anyNumber) {
        for (const Entry& e : ordered) result.push_back(e.student);
    } else {
        // Nobody has a number: order by the texts, an empty one after letters and digits. The
        // case-folded order is transitive, so a stable sort of the reversed view gives what
        // inserting each student before its equals gives.
        struct TextEntry {
            std::string_view text;
            JItem* student;
        };
        std::vector<TextEntry> texts;
        texts.reserve(static_cast<std::size_t>(n));
        for (int i = n - 1; i >= 0; --i) {
            JItem* s = m_view->at(i);
            std::string_view text = resultText(*s, task);
            // "|" sorts after letters and digits, even after case folding, so an empty result goes
            // last.
            if (text.empty()) text = "|";
            texts.push_back({text, s});
        }
        std::stable_sort(texts.begin(), texts.end(), [](const TextEntry& a, const TextEntry& b) {
            return compareToIgnoreCase(a.text, b.text) < 0;
        });
        for (const TextEntry& e : texts) result.push_back(e.student);
        // The text order is ascending, so the direction is flipped to fit the reversal below.
        highestFirst = !highestFirst;
    }
    m_view->clear();
    // highestFirst pushes the order back to front.
    if (highestFirst)
        for (auto it = result.rbegin(); it != result.rend(); ++it) m_view->push(*it);
    else
        for (JItem* s : result) m_view->push(s);
}

void JQotBuffer::computeStatistics(bool includeEstimates) {
    // Decoded first, so shownRows and the task statistics read current values.
    decodeResults();
    const ShownRows shown = shownRows();
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(m_view->count()));
    for (JItem* item : *m_tasks)
        computeTaskStatistics(static_cast<JMkTaskItem&>(*item), includeEstimates, shown, values);
    // Only the full count with estimates clears the stale bit.
    if (includeEstimates) clearModeBits(kModeStatisticsStale);
}

// Counts only the given items that are tasks, and leaves the stale bit as it is.
void JQotBuffer::computeStatistics(bool includeEstimates, const std::vector<JItem*>& tasks) {
    decodeResults();
    const ShownRows shown = shownRows();
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(m_view->count()));
    for (JItem* item : tasks)
        if (auto* task = dynamic_cast<JMkTaskItem*>(item))
            computeTaskStatistics(*task, includeEstimates, shown, values);
}

JQotBuffer::ShownRows JQotBuffer::shownRows() const {
    ShownRows shown;
    shown.rows.reserve(static_cast<std::size_t>(m_view->count()));
    bool covered = true;
    for (const JItem* s : *m_view) {
        // Males are counted here; computeTaskStatistics takes the females as the rest of the view.
        if (s->hasBits(kStudentFlags, kStudentMale)) ++shown.male;
        const int32_t row = m_decoded->rowOf(*s);
        covered = covered && row >= 0;
        shown.rows.push_back(row);
    }
    // An empty row list tells computeTaskStatistics that some shown student is not decoded, so it
    // falls back to reading each student.
    if (!covered) shown.rows.clear();
    return shown;
}

void JQotBuffer::computeTaskStatistics(JMkTaskItem& task, bool includeEstimates,
                                       const ShownRows& shown, std::vector<double>& values) {
    const bool totalPopulation = methodFlag(kMethodSDTotalPopulation);
    // First sort each result into a value, an empty result or another text; the sums come
    // after, in the same order, from the values alone.
    int empty = 0;
    int other = 0;
    values.clear();
    // A number excluded as an estimate counts as another text, not as empty.
    const auto take = [&](double value, int32_t bits, bool isEmpty) {
        const JResultFlags flags(bits);
        if (flags.isNumber() && (includeEstimates || !flags.isEstimate()))
            values.push_back(value);
        else if (isEmpty)
            ++empty;
        else
            ++other;
    };
    // Read down the decoded column when it covers every shown student, which it does after a
    // refresh: the students' own slots lie far apart in memory.
    const DecodedResults::Entry* column =
        shown.rows.empty() && m_view->count() > 0 ? nullptr : m_decoded->column(task);
    if (column != nullptr) {
        for (const int32_t row : shown.rows) {
            const DecodedResults::Entry& e = column[row];
            take(e.value, e.bits, e.empty);
        }
    } else {
        for (JItem* s : *m_view) {
            JResultFlags flags;
            bool isEmpty = false;
            const double value = resultValue(*s, task, flags, isEmpty);
            take(value, flags.get(), isEmpty);
        }
    }
    // A text that is not a number counts as absent in a numeric task and as present in a
    // ranking, a grading or a task without a usable maximum.
    bool numeric = true;
    if (other > 0) {
        const int kind = calculationKind(task.getValue(kTaskCalculationArgs));
        // The calculation kind is stored and taskMaximum called before the maximum-positive flag
        // is read.
        task.setInt(kTaskCalculationType, kind);
        taskMaximum(task);
        if (kind == kCalcRank || kind == kCalcGradeNumber || kind == kCalcGradePercent ||
            kind == kCalcGradeCutoff || kind == kCalcGradeAverage ||
            !task.hasBits(kTaskFlags, kTaskMaximumPositive))
            numeric = false;
    }
    // Worked example: 3 numbers, 1 empty and 2 other texts give present 3, absent 3 for a numeric
    // task; otherwise present 5, absent 1.
    const int present = static_cast<int>(values.size()) + (numeric ? 0 : other);
    const int absent = empty + (numeric ? other : 0);
    double high = 0;
    // high and low start at 0 and 1000000, so high never ends below 0 and low never above 1000000.
    double low = 1000000.0;
    double sum = 0;
    double squares = 0;
    for (const double value : values) {
        high = std::max(high, value);
        low = std::min(low, value);
        sum += value;
        squares += value * value;
    }
    const int male = shown.male;
    const int female = m_view->count() - male;
    if (present > 0 && numeric) {
        const double n = present;
        const double mean = sum / n;
        double variance = 0;
        // Worked example: values 2 and 4 give sum 6, squares 20; population variance is 20/2 - 9 =
        // 1, SD 1; sample variance is 20/1 - 36/2 = 2, SD 1.414.
        if (totalPopulation || present == 1)
            variance = squares / n - mean * mean;
        else
            variance = squares / (n - 1) - sum * sum / (n * n - n);
        // Also turns small negative results of rounding into 0 before the square root.
        if (variance < 0.0001) variance = 0;
        // Only the middle value of the ascending order is needed.
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        // For an even count this takes the upper middle: 1, 2, 3, 4 gives 3.
        std::nth_element(values.begin(), middle, values.end());
        task.setReal(kTaskMean, mean);
        task.setReal(kTaskSD, std::sqrt(variance));
        task.setReal(kTaskLow, low);
        task.setReal(kTaskHigh, high);
        task.setReal(kTaskMedian, *middle);
    } else {
        // With no present numbers, or a non-numeric task, every statistic is written as "0".
        for (int field : {kTaskMean, kTaskSD, kTaskLow, kTaskHigh, kTaskMedian})
            task.set(field, "0");
    }
    task.setInt(kTaskPresent, present);
    task.setInt(kTaskAbsent, absent);
    task.setInt(kTaskFemale, female);
    task.setInt(kTaskMale, male);
}

// ---- finding ----

bool JQotBuffer::findStudent(std::string_view text) {
    const std::string needle(text);
    std::vector<std::string> words;
    // Only a needle with a blank is split into words; empty words from repeated blanks are
    // dropped.
    if (needle.find(' ') != std::string::npos)
        for (std::string& w : split(needle, " "))
            if (!w.empty()) words.push_back(std::move(w));
    const auto matches = [&](const JItem& s) {
        const std::string& name = s.name();
        // A name matches when it holds the whole needle, or when it holds every word in any order,
        // case ignored; e.g. "ann lee" matches a name holding both "lee" and "ann".
        if (indexOfIgnoreCase(name, needle) >= 0) return true;
        if (words.empty()) return false;
        for (const std::string& w : words)
            if (indexOfIgnoreCase(name, w) < 0) return false;
        return true;
    };
    // The search covers the view from after the current student, then, when a class is viewed,
    // the following classes in turn (wrapping once), and finally the view from its start.
    const auto scan = [&](const std::vector<JItem*>& students, int from) -> JItem* {
        for (int i = from; i < static_cast<int>(students.size()); ++i)
            if (matches(*students[static_cast<std::size_t>(i)]))
                return students[static_cast<std::size_t>(i)];
        return nullptr;
    };
    const std::vector<JItem*> shown(m_view->begin(), m_view->end());
    // A current student not in the view gives -1, so the search starts at the view's first row.
    const int start = m_view->find(m_currentStudent) + 1;
    JItem* found = scan(shown, start);
    JItem* foundClass = nullptr;
    if (found == nullptr && !viewsAllStudents() && m_classes->count() > 1) {
        const int classIndex = m_classes->find(m_currentClass);
        // Steps through the other classes from the next one, wrapping, without returning to the
        // current class.
        for (int step = 1; step < m_classes->count() && found == nullptr; ++step) {
            JItem* klass = m_classes->at((classIndex + step) % m_classes->count());
            const std::vector<JItem*> members = studentsInClass(*klass);
            found = scan(members, 0);
            if (found != nullptr) foundClass = klass;
        }
    }
    // The final wrap can find the current student itself.
    if (found == nullptr) found = scan(shown, 0);
    if (found == nullptr) {
        showError(formatMessage(kMsgCannotFind, {}, {needle}));
        return false;
    }
    if (foundClass != nullptr) {
        setCurrentClass(foundClass);
        m_findClass = foundClass;
        // The view is rebuilt and sorted now, not at the posted refresh, so the found student is
        // in it when made current.
        rebuildView();
        sortView();
        post(kStoreRebuildTabs);
    }
    setCurrentStudent(found);
    return true;
}

JItem* JQotBuffer::findStudentByName(std::string_view family, std::string_view given) const {
    // Returns the first match in list order; family and given names are both compared ignoring
    // case.
    for (JItem* s : *m_students)
        if (equalsIgnoreCase(s->getValue(kStudentFamily), family) &&
            equalsIgnoreCase(s->getValue(kStudentGiven), given))
            return s;
    return nullptr;
}

JItem* JQotBuffer::findStudentByName(std::string_view family, std::string_view given,
                                     const JItem& klass) const {
    for (JItem* s : *m_students) {
        if (!equalsIgnoreCase(s->getValue(kStudentFamily), family) ||
            !equalsIgnoreCase(s->getValue(kStudentGiven), given))
            continue;
        const JItem* own = m_classes->findKey(s->getInt(kStudentClassKey));
        // Classes are matched by name, ignoring case, not by key; a student whose class key names
        // no class never matches.
        if (own != nullptr && equalsIgnoreCase(own->name(), klass.name())) return s;
    }
    return nullptr;
}

JItem* JQotBuffer::findTaskByCreateID(int32_t createID) const {
    return m_tasks->findInt(kTaskCreateID, createID);
}

JItem* JQotBuffer::findClassByCreateID(int32_t createID) const {
    return m_classes->findInt(kClassCreateID, createID);
}

// ---- tags ----

void JQotBuffer::toggleStudentTag(JItem& student, bool range) {
    // The tag bit is toggled with XOR, leaving other flag bits untouched.
    student.setInt(kStudentFlags, student.getInt(kStudentFlags) ^ kStudentTagged);
    if (range && isTagged(student)) {
        const int at = m_view->find(&student);
        if (at >= 0) {
            int other = -1;
            // The nearest tagged student above is looked for first, then below; everything between
            // the two is tagged. Worked example: tagged row 2, then row 6 tagged as a range, tags
            // rows 3 to 5.
            for (int i = at - 1; i >= 0 && other < 0; --i)
                if (isTagged(*m_view->at(i))) other = i;
            if (other < 0)
                for (int i = at + 1; i < m_view->count() && other < 0; ++i)
                    if (isTagged(*m_view->at(i))) other = i;
            if (other >= 0)
                for (int i = std::min(at, other) + 1; i < std::max(at, other); ++i)
                    m_view->at(i)->setBits(kStudentFlags, kStudentTagged);
        }
    }
    post(kStoreRedrawMarks);
}

void JQotBuffer::toggleTaskTag(JItem& task) {
    task.setInt(kTaskFlags, task.getInt(kTaskFlags) ^ kTaskTagged);
    if (task.hasBits(kTaskFlags, kTaskTagged)) {
        // Exactly one task carries the last-tagged mark after a tag is set; untagging leaves that
        // mark where it was.
        for (JItem* t : *m_tasks) t->clearBits(kTaskFlags, kTaskLastTagged);
        task.setBits(kTaskFlags, kTaskLastTagged);
    }
    post(kStoreRedrawMarks);
}

void JQotBuffer::toggleClassTag(JItem& klass) {
    // The all-students placeholder cannot be tagged.
    if (&klass == m_allStudents.get()) return;
    klass.setInt(kClassFlags, klass.getInt(kClassFlags) ^ kClassTagged);
    post(kStoreRebuildTabs);
}

void JQotBuffer::toggleOutcomeTag(JItem& outcome) {
    outcome.setInt(kOutcomeFlags, outcome.getInt(kOutcomeFlags) ^ kOutcomeTagged);
    post(kStoreRedrawOutcomes);
}

namespace {

void setAll(const JItemList& list, int field, int32_t bit, bool on) {
    for (JItem* item : list) {
        if (on)
            item->setBits(field, bit);
        else
            item->clearBits(field, bit);
    }
}

}  // namespace

void JQotBuffer::tagAllStudents(bool tagged) {
    // Covers every live student, shown or not; deleted students are not touched.
    setAll(*m_students, kStudentFlags, kStudentTagged, tagged);
    post(kStoreRedrawMarks);
}

void JQotBuffer::tagAllTasks(bool tagged) {
    setAll(*m_tasks, kTaskFlags, kTaskTagged, tagged);
    post(kStoreRedrawMarks);
}

void JQotBuffer::tagAllClasses(bool tagged) {
    setAll(*m_classes, kClassFlags, kClassTagged, tagged);
    post(kStoreRebuildTabs);
}

void JQotBuffer::tagAllOutcomes(bool tagged) {
    setAll(*m_outcomes, kOutcomeFlags, kOutcomeTagged, tagged);
    post(kStoreRedrawOutcomes);
}

void JQotBuffer::clearAllTags() {
    // Each call posts its own notification, four in all.
    tagAllStudents(false);
    tagAllTasks(false);
    tagAllClasses(false);
    tagAllOutcomes(false);
}

// ---- checks and queries ----

bool JQotBuffer::checkTaskNames() {
    for (int i = 0; i < m_tasks->count(); ++i)
        for (int j = i + 1; j < m_tasks->count(); ++j)
            if (m_tasks->at(i)->name() == m_tasks->at(j)->name()) {
                showError(formatMessage(kMsgDuplicateTask, {}, {m_tasks->at(i)->name()}));
                return false;
            }
    return true;
}

bool JQotBuffer::checkOutcomeNames() {
    for (int i = 0; i < m_outcomes->count(); ++i)
        for (int j = i + 1; j < m_outcomes->count(); ++j)
            if (m_outcomes->at(i)->name() == m_outcomes->at(j)->name()) {
                showError(formatMessage(kMsgDuplicateOutcome, {}, {m_outcomes->at(i)->name()}));
                return false;
            }
    for (JItem* outcome : *m_outcomes)
        for (JItem* task : *m_tasks)
            if (outcome->name() == task->name()) {
                showError(formatMessage(kMsgOutcomeLikeTask, {}, {outcome->name()}));
                return false;
            }
    return true;
}

std::vector<JItem*> JQotBuffer::studentsInClass(const JItem& klass) const {
    std::vector<JItem*> members;
    const int32_t key = klass.key();
    for (JItem* s : *m_students)
        if (s->getInt(kStudentClassKey) == key) members.push_back(s);
    return members;
}

int JQotBuffer::classSize(const JItem& klass) const {
    const int32_t key = klass.key();
    return static_cast<int>(std::count_if(m_students->begin(), m_students->end(), [&](JItem* s) {
        return s->getInt(kStudentClassKey) == key;
    }));
}

std::vector<JItem*> JQotBuffer::tasksUsing(const JItem& task) const {
    std::vector<JItem*> users;
    const int32_t id = task.getInt(kTaskCreateID);
    for (JItem* t : *m_tasks) {
        // Tasks without a calculation are skipped before their arguments are parsed.
        if (calculationKind(t->getValue(kTaskCalculationArgs)) == kCalcNone) continue;
        const std::vector<int32_t> ids = calculationSourceIDs(t->getValue(kTaskCalculationArgs));
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) users.push_back(t);
    }
    return users;
}

std::vector<JMkTaskItem*> JQotBuffer::taskItems() const {
    std::vector<JMkTaskItem*> out;
    out.reserve(static_cast<std::size_t>(m_tasks->count()));
    // Assumes the task list holds only task items, as its descriptor makes them.
    for (JItem* t : *m_tasks) out.push_back(static_cast<JMkTaskItem*>(t));
    return out;
}

// ---- markbook preferences ----

JItem* JQotBuffer::preference(int key) const {
    return m_preferences->findKey(key);
}

int32_t JQotBuffer::preferenceInt(int key, int field) const {
    const JItem* item = preference(key);
    // A missing preference item reads as 0 here and as empty text below.
    return item == nullptr ? 0 : item->getInt(field);
}

std::string JQotBuffer::preferenceText(int key, int field) const {
    const JItem* item = preference(key);
    return item == nullptr ? std::string() : item->getText(field);
}

void JQotBuffer::setPreferenceInt(int key, int field, int32_t value) {
    JItem* item = preference(key);
    if (item == nullptr) return;
    item->setInt(field, value);
    // Unlike setPreferenceText, an integer change marks the markbook modified only when it has
    // students.
    if (!m_students->isEmpty()) m_modified = true;
}

void JQotBuffer::setPreferenceText(int key, int field, std::string_view text) {
    JItem* item = preference(key);
    if (item == nullptr) return;
    item->set(field, text);
    m_modified = true;
}

bool JQotBuffer::methodFlag(int32_t bit) const {
    // True only when every bit of the mask is set: a mask of 6 needs both 2 and 4.
    return (preferenceInt(kPrefMethods, kPrefFlags) & bit) == bit;
}

void JQotBuffer::ensurePreferenceItems() {
    for (int key = 1; key <= kPreferenceItemCount; ++key) {
        if (m_preferences->findKey(key) != nullptr) continue;
        // Only missing keys are filled; existing items keep their values, and a key for which
        // createPreferenceItem gives null stays missing.
        if (auto item = createPreferenceItem(key, *m_descriptors, m_appPreferences, m_identity))
            m_preferences->push(std::move(item));
    }
}

}  // namespace qo
