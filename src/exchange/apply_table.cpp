#include "exchange/apply_table.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "exchange/importers.h"
#include "exchange/universal_table.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "popups/popups.h"

namespace qo {

namespace {

// A cell as one line of markbook text: a CR becomes a blank and other control bytes go, since
// a markbook field never holds them.
std::string lineText(std::string_view cell) {
    // Nearly every cell has no control byte at all, and is its own line text.
    if (std::none_of(cell.begin(), cell.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return std::string(cell);
    std::string out;
    out.reserve(cell.size());
    for (char c : cell) {
        if (c == '\r') c = ' ';
        if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
    }
    return out;
}

// trim(lineText(cell)) without a copy for a cell that has no control byte, as nearly every cell
// has: a view of the cell, or else of `room`, which then holds the line text.
std::string_view trimmedLineText(std::string_view cell, std::string& room) {
    if (std::any_of(cell.begin(), cell.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32; })) {
        room = lineText(cell);
        cell = room;
    }
    std::size_t b = 0;
    std::size_t e = cell.size();
    while (b < e && static_cast<unsigned char>(cell[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(cell[e - 1]) <= 0x20) --e;
    return cell.substr(b, e - b);
}

std::string nameKey(std::string_view family, std::string_view given) {
    return toLowerCase(family) + '\t' + toLowerCase(given);
}

struct Columns {
    std::array<int, kUniFixedColumns> fixed{};
    int operator[](int column) const { return fixed[static_cast<std::size_t>(column)]; }
    bool has(int column) const { return fixed[static_cast<std::size_t>(column)] >= 0; }
};

Columns findColumns(const JStringTable& table) {
    Columns c;
    for (int k = 0; k < kUniFixedColumns; ++k)
        c.fixed[static_cast<std::size_t>(k)] = findHeaderColumn(table, universalColumnName(k));
    return c;
}

// Task names compare as every other name of the markbook does, ignoring ASCII case, so a
// header ‹test 1› finds the task ‹Test 1› instead of making a second one beside it.
JMkTaskItem* findTaskNamed(const JQotBuffer& store, const std::string& name) {
    for (JMkTaskItem* t : store.taskItems())
        if (equalsIgnoreCase(t->name(), name)) return t;
    return nullptr;
}

// The touched students of one application.
using Touched = std::unordered_set<const JItem*>;

// A student ID as rows and students are matched by it: trimmed, and an ID of digits only as its
// number, since a spreadsheet reads ‹00123› as 123 and writes it back so.
std::string idKey(std::string_view id) {
    std::string t = trim(id);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return t;
    const std::size_t first = t.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : t.substr(first);
}

// What one data row says about its student, for matching.
struct RowStudent {
    int row = 0;
    const JItem* klass = nullptr;  // a class the markbook already has; null for a new one or all
    std::string name;              // nameKey of the family and given names
    std::string id;                // idKey of the SID cell
};

// Matches the rows of a table to the students the markbook held before it was applied: by ID
// where the row has one the markbook knows, otherwise by names; first each row to a student of
// its own class, then the rows left to students elsewhere (who moved class) that no row of
// their own class took. A student enrolled in two classes under one ID is two students, each
// found in its class. Where the file tells namesakes apart only by their order, nothing is
// guessed: the row matches nobody and its candidates are held, left as they are.
class StudentMatcher {
public:
    explicit StudentMatcher(const JQotBuffer& store) {
        for (JItem* s : store.students()) {
            m_byName[nameKey(s->getValue(kStudentFamily), s->getValue(kStudentGiven))].push_back(s);
            const std::string id = idKey(s->getValue(kStudentID));
            if (!id.empty()) m_byID[id].push_back(s);
        }
    }

    void match(const std::vector<RowStudent>& rows) {
        for (const RowStudent& r : rows) decide(r, true);
        for (const RowStudent& r : rows)
            if (m_decided.count(r.row) == 0) decide(r, false);
    }

    // The student the row names, or null (a new student, or one of the held namesakes).
    JItem* studentOf(int row) const {
        const auto found = m_found.find(row);
        return found == m_found.end() ? nullptr : found->second;
    }
    bool isHeld(int row) const { return m_heldRows.count(row) > 0; }
    // The students held, in the order the rows met them.
    const std::vector<JItem*>& held() const { return m_held; }

private:
    void decide(const RowStudent& r, bool ownClass) {
        const auto byID = r.id.empty() ? m_byID.end() : m_byID.find(r.id);
        const bool knownID = byID != m_byID.end();
        std::vector<JItem*> pool;
        const std::vector<JItem*>& from = knownID ? byID->second : namesakes(r.name);
        for (JItem* s : from) {
            const bool inClass =
                r.klass != nullptr && s->getInt(kStudentClassKey) == r.klass->key();
            if (ownClass ? inClass : m_claimedInClass.count(s) == 0) pool.push_back(s);
        }
        if (ownClass && pool.empty()) return;  // perhaps a student who moved: the second pass
        m_decided.insert(r.row);
        if (pool.size() > 1) {
            // Several students share the ID (two enrolments, or IDs such as "0"): the names
            // tell them apart. Several namesakes: an ID that is theirs does.
            std::vector<JItem*> narrowed;
            for (JItem* s : pool) {
                const bool fits = knownID ? nameKey(s->getValue(kStudentFamily),
                                                    s->getValue(kStudentGiven)) == r.name
                                          : !r.id.empty() && idKey(s->getValue(kStudentID)).empty();
                if (fits) narrowed.push_back(s);
            }
            if (!narrowed.empty()) pool = std::move(narrowed);
        }
        if (pool.empty()) return;
        if (pool.size() > 1) {
            m_heldRows.insert(r.row);
            for (JItem* s : pool)
                if (m_heldSet.insert(s).second) m_held.push_back(s);
            return;
        }
        JItem* s = pool.front();
        // A student another row took under another ID is someone else of the same name.
        const auto claimed = m_claimedID.find(s);
        if (claimed != m_claimedID.end() && !r.id.empty() && !claimed->second.empty() &&
            claimed->second != r.id)
            return;
        if (claimed == m_claimedID.end() || claimed->second.empty()) m_claimedID[s] = r.id;
        if (ownClass) m_claimedInClass.insert(s);
        m_found[r.row] = s;
    }

    const std::vector<JItem*>& namesakes(const std::string& name) const {
        static const std::vector<JItem*> kNone;
        const auto found = m_byName.find(name);
        return found == m_byName.end() ? kNone : found->second;
    }

    std::unordered_map<std::string, std::vector<JItem*>> m_byName;
    std::unordered_map<std::string, std::vector<JItem*>> m_byID;
    std::unordered_map<int, JItem*> m_found;
    std::unordered_set<int> m_decided;
    std::unordered_set<int> m_heldRows;
    std::unordered_set<const JItem*> m_heldSet;
    std::vector<JItem*> m_held;
    std::unordered_set<const JItem*> m_claimedInClass;
    std::unordered_map<const JItem*, std::string> m_claimedID;
};

// "Family, Given (Class)" of each student, joined.
std::string studentNames(const JQotBuffer& store, const std::vector<JItem*>& students) {
    std::string text;
    for (const JItem* s : students) {
        const JItem* klass = store.classes().findKey(s->getInt(kStudentClassKey));
        const std::string one =
            formatMessage(kMsgStudentInClass, {},
                          {s->getValue(kStudentFamily), s->getValue(kStudentGiven),
                           klass == nullptr ? std::string() : klass->name()});
        text = text.empty() ? one : formatMessage(kMsgListJoin, {}, {text, one});
    }
    return text;
}

// What one application of a table did to the students the markbook held.
struct Applied {
    Touched touched;           // found by a row and given its details
    std::vector<JItem*> held;  // namesakes the rows do not tell apart, left as they were
};

bool applyRows(JQotBuffer& store, const JStringTable& table, bool keepClasses, bool noNewTasks,
               bool noNewStudents, Applied& outcome, ApplyLimits& limits) {
    Touched& touched = outcome.touched;
    touched.clear();
    outcome.held.clear();
    const Columns col = findColumns(table);
    if (!col.has(kUniFamily) || !col.has(kUniGiven)) return false;
    JItem* const shownClass = &store.currentClass();
    JItem* const shownStudent = &store.currentStudent();
    JItem* const shownTask = &store.currentTask();
    const bool allShown = store.viewsAllStudents();
    std::vector<int> droppedColumns;

    // Task columns: every other headed column, matched on the name part of its header.
    std::vector<std::pair<int, JMkTaskItem*>> taskColumns;
    const int lastHeader = table.lastColumnInRow(0);
    for (int k = 0; k <= lastHeader; ++k) {
        const std::string header = trim(lineText(table.get(0, k)));
        if (header.empty()) continue;
        bool fixedName = false;
        for (int f = 0; f < kUniFixedColumns; ++f)
            fixedName = fixedName || equalsIgnoreCase(header, universalColumnName(f));
        if (fixedName) continue;
        if (k >= kUniColumnLimit) {
            droppedColumns.push_back(k);
            continue;
        }
        const TaskHeader h = splitTaskHeader(header);
        JMkTaskItem* task = findTaskNamed(store, h.name);
        if (task == nullptr && !noNewTasks) {
            if (store.tasks().count() >= kMaxTasks) {
                ++limits.tasks;
                continue;
            }
            task = store.newTask();
            if (task == nullptr) {
                ++limits.tasks;
                continue;
            }
            task->set(kTaskName, h.name);
            if (h.hasMaximum && !trim(h.maximum).empty())
                setTaskMaximumText(*task, trim(h.maximum));
        }
        if (task != nullptr) taskColumns.emplace_back(k, task);
    }

    // The defaults row: the markbook's course and year, and the tasks' maxima.
    bool courseYearSet = false;
    int firstRow = 1;
    if (table.get(1, 0) == message(kMsgDefaultsRowMark)) {
        firstRow = 2;
        if (table.get(1, 1) != message(kMsgQOTallyRelease)) {
            store.setPreferenceText(kPrefCourse, kPrefStrA, lineText(table.get(1, 1)));
            store.setPreferenceText(kPrefCourse, kPrefStrB, lineText(table.get(1, 2)));
            courseYearSet = true;
        }
        for (const auto& [k, task] : taskColumns) {
            const std::string maximum = trim(lineText(table.get(1, k)));
            if (!maximum.empty()) setTaskMaximumText(*task, maximum);
        }
    }

    for (JItem* s : store.students()) s->clearBits(kStudentFlags, kStudentImportMark);
    // The students this application makes, by names, for the later rows of the same student.
    std::unordered_map<std::string, std::vector<JItem*>> madeByName;
    std::unordered_map<std::string, JItem*> classByName;
    for (JItem* c : store.classes()) classByName.emplace(toLowerCase(c->name()), c);
    std::unordered_set<std::string> classesLeftOut;

    // The cells of the row being applied, by column, taken in one pass over the sorted cells.
    static const std::string kNone;
    const int width = std::max(table.columnCount(), 1);
    std::vector<const std::string*> rowCells(static_cast<std::size_t>(width), &kNone);
    const std::vector<JTableItemStr>& items = table.items();
    std::size_t nextItem = static_cast<std::size_t>(
        std::lower_bound(items.begin(), items.end(), JTable::keyOf(firstRow, 0),
                         [](const JTableItemStr& item, int64_t key) { return item.key < key; }) -
        items.begin());
    auto loadRow = [&](int row) {
        std::fill(rowCells.begin(), rowCells.end(), &kNone);
        while (nextItem < items.size() && items[nextItem].row() < row) ++nextItem;
        for (; nextItem < items.size() && items[nextItem].row() == row; ++nextItem)
            rowCells[static_cast<std::size_t>(items[nextItem].column())] = &items[nextItem].text;
    };
    auto cell = [&](int, int column) -> const std::string& {
        return col.has(column) ? *rowCells[static_cast<std::size_t>(col[column])] : kNone;
    };
    auto cellAt = [&](int column) -> const std::string& {
        return *rowCells[static_cast<std::size_t>(column)];
    };
    const std::string skip = message(kMsgSkipFlag);
    JItem* viewClass = shownClass;
    bool applied = !taskColumns.empty();
    const int rows = table.rowCount();

    // Which student each row names, decided over all rows before any is applied.
    StudentMatcher matcher(store);
    {
        std::vector<RowStudent> keys;
        const JItem* viewed = store.isPlaceholder(*viewClass) ? nullptr : viewClass;
        for (int r = firstRow; r < rows; ++r) {
            loadRow(r);
            if (equalsIgnoreCase(trim(cell(r, kUniFlag)), skip)) continue;
            const std::string family = trim(lineText(cell(r, kUniFamily)));
            const std::string given = trim(lineText(cell(r, kUniGiven)));
            if (family.empty() || given.empty()) continue;
            RowStudent k;
            k.row = r;
            k.klass = viewed;
            const std::string className = trim(lineText(cell(r, kUniClass)));
            if (!keepClasses && !className.empty()) {
                const auto found = classByName.find(toLowerCase(className));
                k.klass = found == classByName.end() ? nullptr : found->second;
            }
            k.name = nameKey(family, given);
            k.id = idKey(lineText(cell(r, kUniSID)));
            keys.push_back(std::move(k));
        }
        matcher.match(keys);
        outcome.held = matcher.held();
        nextItem = static_cast<std::size_t>(
            std::lower_bound(
                items.begin(), items.end(), JTable::keyOf(firstRow, 0),
                [](const JTableItemStr& item, int64_t key) { return item.key < key; }) -
            items.begin());
    }

    for (int r = firstRow; r < rows; ++r) {
        loadRow(r);
        if (equalsIgnoreCase(trim(cell(r, kUniFlag)), skip)) continue;

        // The row's class: the viewed one unless the row names another.
        if (store.isPlaceholder(*viewClass) && !col.has(kUniClass) && store.classes().isEmpty()) {
            if (JMkClassItem* made = store.newClass()) {
                made->set(kClassName, std::string());
                made->set(kClassTeacherFamily, std::string());
                made->set(kClassTeacherGiven, std::string());
                classByName.emplace(std::string(), made);
                viewClass = made;
            }
        }
        JItem* rowClass = viewClass;
        const std::string className = trim(lineText(cell(r, kUniClass)));
        if (!keepClasses && !className.empty()) {
            auto found = classByName.find(toLowerCase(className));
            if (found != classByName.end()) {
                rowClass = found->second;
            } else if (store.classes().count() >= kMaxClasses) {
                if (classesLeftOut.insert(className).second) ++limits.classes;
                continue;
            } else if (JMkClassItem* made = store.newClass()) {
                made->set(kClassName, className);
                // The file's teacher names, or none: never the placeholders of a class typed
                // in by hand, which a layout without a teacher column would leave behind.
                made->set(kClassTeacherFamily, std::string());
                made->set(kClassTeacherGiven, std::string());
                classByName.emplace(toLowerCase(className), made);
                rowClass = made;
            } else {
                if (classesLeftOut.insert(className).second) ++limits.classes;
                continue;
            }
        }
        const bool realClass = !store.isPlaceholder(*rowClass);
        // With the classes kept, only a row of the viewed class may name its teacher.
        const bool teacherFromRow =
            realClass &&
            (!keepClasses || (col.has(kUniClass) && equalsIgnoreCase(className, rowClass->name())));
        if (teacherFromRow) {
            const std::string teacherGiven = trim(lineText(cell(r, kUniTeacherGiven)));
            if (col.has(kUniTeacher)) {
                // The Teacher cell holds the given name before the family name (as the export
                // writes it): the given name that the file names apart is not the family name.
                std::string family = trim(lineText(cell(r, kUniTeacher)));
                if (!teacherGiven.empty() && (equalsIgnoreCase(family, teacherGiven) ||
                                              startsWithIgnoreCase(family, teacherGiven + " ")))
                    family = trim(family.substr(teacherGiven.size()));
                rowClass->set(kClassTeacherFamily, family);
            }
            const std::string teacherFamily = trim(lineText(cell(r, kUniTeacherFamily)));
            if (!teacherFamily.empty()) rowClass->set(kClassTeacherFamily, teacherFamily);
            if (col.has(kUniTeacherGiven)) rowClass->set(kClassTeacherGiven, teacherGiven);
        }

        // The student.
        const std::string family = trim(lineText(cell(r, kUniFamily)));
        const std::string given = trim(lineText(cell(r, kUniGiven)));
        if (family.empty() || given.empty()) continue;
        if (matcher.isHeld(r)) continue;
        const std::string sid = trim(lineText(cell(r, kUniSID)));
        JItem* student = matcher.studentOf(r);
        // A later row of a student this application made: in the row's class, under its ID.
        std::vector<JItem*>& made = madeByName[nameKey(family, given)];
        if (student == nullptr && realClass) {
            for (JItem* s : made)
                if (s->getInt(kStudentClassKey) == rowClass->key() &&
                    (sid.empty() || idKey(s->getValue(kStudentID)) == idKey(sid))) {
                    student = s;
                    break;
                }
        }
        if (student == nullptr && realClass && !keepClasses && !noNewStudents) {
            if (store.students().count() >= kMaxStudents) {
                ++limits.students;
                continue;
            }
            student = store.newStudent();
            if (student == nullptr) {
                ++limits.students;
                continue;
            }
            student->set(kStudentFamily, family);
            student->set(kStudentGiven, given);
            student->setBits(kStudentFlags, kStudentImportMark);
            student->setInt(kStudentClassKey, rowClass->key());
            made.push_back(student);
        }
        if (student == nullptr) continue;

        // Its details.
        if (col.has(kUniPreferred))
            student->set(kStudentPreferred, trim(lineText(cell(r, kUniPreferred))));
        if (col.has(kUniGender)) {
            const std::string& g = cell(r, kUniGender);
            const bool male = !g.empty() && (g[0] == 'M' || g[0] == 'm');
            if (male)
                student->setBits(kStudentFlags, kStudentMale);
            else
                student->clearBits(kStudentFlags, kStudentMale);
        }
        // ‹123› for ‹00123› is the ID a spreadsheet wrote back, not a new one.
        if (!sid.empty() && idKey(sid) != idKey(student->getValue(kStudentID)))
            student->set(kStudentID, sid);
        if (!keepClasses && realClass) student->setInt(kStudentClassKey, rowClass->key());
        touched.insert(student);
        applied = true;
        if (col.has(kUniNote)) student->setMultiLineText(kStudentNote, cell(r, kUniNote));
        if (col.has(kUniComment)) student->setMultiLineText(kStudentComment, cell(r, kUniComment));

        // The markbook's course and year from the first row that names both.
        if (!courseYearSet) {
            const std::string course = trim(lineText(cell(r, kUniCourse)));
            const std::string year = trim(lineText(cell(r, kUniYear)));
            if (!course.empty()) store.setPreferenceText(kPrefCourse, kPrefStrA, course);
            if (!year.empty()) store.setPreferenceText(kPrefCourse, kPrefStrB, year);
            courseYearSet = !course.empty() && !year.empty();
        }

        // Its results; a locked task keeps its own.
        std::string room;
        for (const auto& [k, task] : taskColumns) {
            if (task->hasBits(kTaskFlags, kTaskLocked)) continue;
            storeResultText(*student, *task, trimmedLineText(cellAt(k), room));
        }
    }

    // Creating classes and tasks moved the current items; the view stays as it was.
    if (allShown)
        store.setCurrentClass(nullptr);
    else
        store.setCurrentClass(shownClass);
    store.setCurrentStudent(store.students().contains(shownStudent) ? shownStudent : nullptr);
    store.setCurrentTask(store.tasks().contains(shownTask) ? shownTask : nullptr);

    if (!droppedColumns.empty()) {
        // Every cell of those columns is left out, the header's and each row's.
        int dropped = 0;
        for (const JTableItemStr& item : table.items())
            dropped +=
                std::binary_search(droppedColumns.begin(), droppedColumns.end(), item.column()) &&
                !item.text.empty();
        store.hub().showError(formatMessage(kMsgColumnsDropped, {dropped}));
    }
    if (applied) {
        store.setModified(true);
        store.setModeBits(kModeStatisticsStale | kModeRecalcPending);
        store.hub().post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs |
                                            kStoreRedrawOutcomes);
    }
    return applied;
}

void reportHeld(JQotBuffer& store, const std::vector<JItem*>& held) {
    if (!held.empty())
        store.hub().showMessageBox(
            formatMessage(kMsgNamesakesHeld, {}, {studentNames(store, held)}));
}

void reportLimits(JQotBuffer& store, const ApplyLimits& limits) {
    if (limits.any())
        store.hub().showError(
            formatMessage(kMsgLimitsLeftOut, {limits.students, limits.tasks, limits.classes}));
}

// Characters a file name cannot hold here or on the systems the markbooks are shared with.
bool unsafeInFileName(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 32 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// ---- applying ----

bool applyTable(JQotBuffer& store, const JStringTable& table, bool keepClasses, bool noNewTasks,
                bool noNewStudents, ApplyLimits* limits) {
    Applied outcome;
    ApplyLimits left;
    const bool applied =
        applyRows(store, table, keepClasses, noNewTasks, noNewStudents, outcome, left);
    reportLimits(store, left);
    reportHeld(store, outcome.held);
    if (limits != nullptr) *limits = left;
    return applied;
}

bool applyTableAndPrune(JQotBuffer& store, const JStringTable& table) {
    // Only the students held before count as matched: a table that matches none of them (the
    // wrong file, or names spelt another way) adds its students and deletes nobody.
    const std::vector<JItem*> before(store.students().begin(), store.students().end());
    Applied outcome;
    ApplyLimits left;
    const bool applied = applyRows(store, table, false, false, false, outcome, left);
    reportLimits(store, left);
    reportHeld(store, outcome.held);
    // Namesakes the file did not tell apart are listed in it: they stay.
    for (const JItem* s : outcome.held) outcome.touched.insert(s);
    std::vector<JItem*> untouched;
    bool matched = false;
    for (JItem* s : before) {
        if (outcome.touched.count(s) == 0)
            untouched.push_back(s);
        else
            matched = true;
    }
    if (matched && !untouched.empty()) {
        // Deleting students is never silent: how many, and who.
        const std::string names = studentNames(store, untouched);
        const int count = static_cast<int>(untouched.size());
        store.hub().showMessageBox(count == 1 ? formatMessage(kMsgDeletedOne, {}, {names})
                                              : formatMessage(kMsgDeletedMany, {count}, {names}));
        for (JItem* s : untouched) store.deleteStudent(*s);
        return true;
    }
    return applied;
}

bool pasteNames(JQotBuffer& store, const JStringTable& table) {
    if (store.viewsAllStudents()) return false;
    JItem& shown = store.currentClass();
    const bool oneColumn = table.columnCount() == 1;
    bool added = false;
    const int rows = table.rowCount();
    for (int r = 0; r < rows; ++r) {
        std::string family;
        std::string given;
        if (oneColumn) {
            const std::string text = trim(lineText(table.get(r, 0)));
            const std::size_t blank = text.find(' ');
            if (blank == std::string::npos) continue;
            family = trim(text.substr(0, blank));
            given = trim(text.substr(blank + 1));
        } else {
            family = trim(lineText(table.get(r, 0)));
            given = trim(lineText(table.get(r, 1)));
        }
        if (containsDigit(family)) family.clear();
        if (containsDigit(given)) given.clear();
        if (family.empty() || given.empty()) continue;
        if (store.findStudentByName(family, given, shown) != nullptr) continue;
        if (store.students().count() >= kMaxStudents) {
            store.hub().showError(formatMessage(kMsgLimitsLeftOut, {1, 0, 0}));
            break;
        }
        JItem* s = store.newStudent();
        if (s == nullptr) break;
        s->set(kStudentFamily, family);
        s->set(kStudentGiven, given);
        s->set(kStudentPreferred, std::string());
        s->setInt(kStudentClassKey, shown.key());
        added = true;
    }
    return added;
}

std::string courseMarkbookPath(const std::string& folder, const std::string& year,
                               const std::string& course, bool longNames, bool alternative) {
    std::string name;
    if (longNames) {
        name = trim(trim(year) + " " + trim(course));
        for (char& c : name)
            if (unsafeInFileName(c)) c = '_';
        // A name of dots only would name the folder itself or its parent.
        if (name.find_first_not_of('.') == std::string::npos) name = "_" + name;
    } else {
        for (char c : year + course)
            if (isLetterOrDigit(c) && name.size() < 8) name += c;
        if (name.empty()) name = "_";
    }
    if (alternative) name += " 2";
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + name + ".mk";
}

// ---- the commands ----

namespace {

// For each course key, the table as selectCourse would leave it for that course, holding only
// the header, the defaults row and the course's own rows: one pass over the table instead of
// one per course over every row.
std::vector<JStringTable> tablesByCourse(const JStringTable& table,
                                         const std::vector<std::string>& courses) {
    std::vector<JStringTable> out(courses.size());
    // An even share of the cells each, so the tables do not grow by copying.
    for (JStringTable& t : out) t.reserve(table.items().size() / courses.size() + 1);
    const int year = findHeaderColumn(table, universalColumnName(kUniYear));
    const int course = findHeaderColumn(table, universalColumnName(kUniCourse));
    const int flag = findHeaderColumn(table, universalColumnName(kUniFlag));
    const int first = table.get(1, 0) == message(kMsgDefaultsRowMark) ? 2 : 1;
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < courses.size(); ++i) index.emplace(courses[i], i);
    std::vector<int> nextRow(courses.size(), first);
    static const std::string kNone;
    int row = -1;
    long target = -1;  // the course of the current row; -2 for the rows every table gets
    int targetRow = 0;
    for (const JTableItemStr& item : table.items()) {
        if (item.row() != row) {
            row = item.row();
            if (row < first) {
                target = -2;
                targetRow = row;
            } else {
                const std::string key =
                    formatMessage(kMsgCourseKey, {},
                                  {year < 0 ? kNone : table.get(row, year),
                                   course < 0 ? kNone : table.get(row, course)});
                const auto found = index.find(key);
                target = found == index.end() ? -1 : static_cast<long>(found->second);
                if (target >= 0) targetRow = nextRow[static_cast<std::size_t>(target)]++;
            }
        }
        if (target == -2) {
            for (JStringTable& t : out) t.put(targetRow, item.column(), item.text);
        } else if (target >= 0 && item.column() != flag) {
            out[static_cast<std::size_t>(target)].put(targetRow, item.column(), item.text);
        }
    }
    return out;
}

// Whether some data row names a student.
bool holdsStudents(const JUniversalTableHelper& tools) {
    const JStringTable& table = tools.table();
    const int family = tools.fixedColumn(kUniFamily);
    const int given = tools.fixedColumn(kUniGiven);
    if (family < 0 || given < 0) return false;
    const int rows = table.rowCount();
    for (int r = tools.firstDataRow(); r < rows; ++r)
        if (!trim(table.get(r, family)).empty() && !trim(table.get(r, given)).empty()) return true;
    return false;
}

}  // namespace

struct JTableImports::Read {
    std::unique_ptr<JUniversalTableHelper> tools;
    std::unique_ptr<JUniversalTableImporter> importer;
};

JTableImports::JTableImports(JQotBuffer& store, MarkbookFiles& files, DialogPort& dialogs,
                             FileWaits& waits)
    : m_store(store), m_files(files), m_dialogs(dialogs), m_waits(waits) {}

bool JTableImports::readTable(const std::string& path, JStringTable& table, Read& read) {
    JNotifyView& hub = m_store.hub();
    hub.showStatus(message(kMsgReadingFiles));
    read.tools = std::make_unique<JUniversalTableHelper>(table);
    read.importer = createImporter(*read.tools, path, hub);
    if (!read.importer) {
        hub.showError(formatMessage(kMsgNotImportable, {}, {path}));
        return false;
    }
    try {
        if (!read.importer->run()) return false;
    } catch (const JException& e) {
        hub.showError(e.text());
        return false;
    } catch (const std::bad_alloc&) {
        hub.showError(formatMessage(kMsgTooLargeToImport, {}, {path}));
        return false;
    }
    const int replaced = read.importer->replacedCharacters();
    if (replaced == 1)
        hub.showError(message(kMsgCharacterReplaced));
    else if (replaced > 1)
        hub.showError(formatMessage(kMsgCharactersReplaced, {replaced}));
    if (read.tools->droppedCells() > 0)
        hub.showError(formatMessage(kMsgColumnsDropped, {read.tools->droppedCells()}));
    if (!holdsStudents(*read.tools)) {
        // An empty file, or one that is not a list of students at all: say so, rather than
        // what such a table lacks (courses, classes) as if the file were the right one.
        hub.showError(formatMessage(kMsgNoStudentsInFile, {}, {path}));
        return false;
    }
    return true;
}

bool JTableImports::importFile(const std::string& path, int options, const std::string& folder) {
    m_written.clear();
    JStringTable table;
    Read read;
    if (!readTable(path, table, read)) return false;
    JUniversalTableHelper& tools = *read.tools;
    const JUniversalTableImporter& importer = *read.importer;
    bool imported = false;
    if (importer.hasCourses()) {
        tools.normalise();
        imported =
            createCourseMarkbooks(table, options, folder.empty() ? importer.folder() : folder);
    } else if (importer.hasClasses() || !importer.isClassList()) {
        // Rows of classes the markbook lacks are passed over: a table with none of its classes
        // must not end in silence.
        imported = applyTable(m_store, table, true, true, true);
        if (!imported) m_store.hub().showError(formatMessage(kMsgNothingImported, {}, {path}));
    } else if (!m_store.viewsAllStudents()) {
        const std::vector<std::string> names = tools.studentList();
        std::vector<std::string> chosen;
        if ((options & kImportNoDialogs) != 0) {
            chosen = names;
        } else {
            PopupItems items;
            for (const std::string& n : names) items.add(new JVectorString(n));
            JMultiSelectPopup popup(m_dialogs);
            popup.prepare(message(kMsgImportNamesTitle), message(kMsgImportNamesLabel), items);
            if (popup.run())
                for (JVectorString* item : popup.chosen().objects()) chosen.push_back(item->text());
        }
        if (!chosen.empty()) {
            tools.skipAll();
            for (const std::string& n : chosen) tools.unskipStudent(n);
            for (int k : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11}) tools.clearHeader(k);
            imported = applyTable(m_store, table, false, false, false);
            if (!imported) m_store.hub().showError(formatMessage(kMsgNothingImported, {}, {path}));
        }
    } else {
        m_store.hub().showError(message(kMsgNoClassesInData));
    }
    m_store.undoList().clearRecords();
    return imported;
}

bool JTableImports::createCourseMarkbooks(JStringTable& table, int options,
                                          const std::string& folder) {
    JUniversalTableHelper tools(table);
    JNotifyView& hub = m_store.hub();
    std::vector<std::string> courses = tools.courseList();
    if ((options & kImportNoDialogs) == 0) {
        PopupItems items;
        for (const std::string& c : courses) items.add(new JVectorString(c));
        JMultiSelectPopup popup(m_dialogs);
        popup.prepare(message(kMsgCreateMarkbooksTitle), message(kMsgCreateMarkbooksLabel), items);
        std::vector<std::string> chosen;
        if (popup.run())
            for (JVectorString* item : popup.chosen().objects()) chosen.push_back(item->text());
        courses = std::move(chosen);
    }
    if (courses.empty()) return false;
    hub.showStatus(message(kMsgPreparingMarkbook));
    const std::vector<JStringTable> tables = tablesByCourse(table, courses);
    for (std::size_t i = 0; i < courses.size(); ++i) {
        const std::string& key = courses[i];
        JQotBuffer book(hub, m_store.applicationPreferences(),
                        m_store.descriptors().defaultFolder());
        book.setPreferenceInt(kPrefAdvanced, kPrefFlags,
                              book.preferenceInt(kPrefAdvanced, kPrefFlags) | kAdvancedMakeBackup);
        // A new markbook has nothing to undo.
        book.undoList().setRecording(false);
        applyTable(book, tables[i], false, false, false);
        // Rows without names (a quote left open swallows the rest of the file) make no
        // student: an empty markbook would only stand in the way of the next import.
        if (book.students().isEmpty()) {
            hub.showError(formatMessage(kMsgCourseWithoutStudents, {}, {key}));
            continue;
        }
        const std::string year = JUniversalTableHelper::yearPart(key);
        const std::string course = JUniversalTableHelper::coursePart(key);
        book.setPreferenceText(kPrefCourse, kPrefStrA, course);
        book.setPreferenceText(kPrefCourse, kPrefStrB, year);
        book.undoList().clearRecords();

        const bool longNames =
            (book.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedImportLongNames) != 0;
        std::string target = courseMarkbookPath(folder, year, course, longNames, false);
        if (JFile(target).exists())
            target = courseMarkbookPath(folder, year, course, longNames, true);
        if (JFile(target).exists()) {
            const std::string name = toUpperCase(JFile(target).getName());
            bool replace = false;
            if ((options & kImportNoDialogs) != 0)
                replace = (options & kImportOverwrite) != 0;
            else
                replace = askOverwrite(m_dialogs, kMsgOverwriteMarkbookNamed, {name, name});
            if (!replace) {
                hub.showError(formatMessage(kMsgMarkbookKept, {}, {target}));
                continue;
            }
        }
        hub.showStatus(formatMessage(kMsgMaking, {}, {target}));
        if (lockMarkerExists(target)) {
            hub.showError(formatMessage(kMsgFileOpenElsewhere, {}, {target}));
            continue;
        }
        if (m_files.saveMarkbook(book, target)) m_written.push_back(book.fileName());
    }
    return !m_written.empty();
}

bool JTableImports::updateFolder(const std::string& path, const std::string& folder) {
    m_written.clear();
    JNotifyView& hub = m_store.hub();
    if (folder.empty()) {
        hub.showError(message(kMsgOpenToSetFolder));
        return false;
    }
    if (!askMessage(m_dialogs, QuestionKind::Other, kMsgUpdateFolderQuestion, {}, {folder}))
        return false;
    if (!m_files.closeMarkbook()) return false;
    JStringTable table;
    Read read;
    if (!readTable(path, table, read)) return false;
    int updated = 0;
    if (read.importer->hasCourses()) {
        JUniversalTableHelper& tools = *read.tools;
        tools.normalise();
        const bool longNames =
            (m_store.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedImportLongNames) != 0;
        for (const std::string& key : tools.courseList()) {
            const std::string target =
                courseMarkbookPath(folder, JUniversalTableHelper::yearPart(key),
                                   JUniversalTableHelper::coursePart(key), longNames, false);
            if (!JFile(target).exists() || lockMarkerExists(target)) continue;
            hub.showStatus(formatMessage(kMsgUpdating, {}, {target}));
            JQotBuffer book(hub, m_store.applicationPreferences(),
                            m_store.descriptors().defaultFolder());
            MarkbookFiles files(book, m_dialogs, m_waits);
            // Opened to be saved, under the sessions' policy: a read-only markbook, or one
            // that opens only from its backup, is left as it is.
            if (!openUnderPolicy(files, book, target, true)) continue;
            tools.selectCourse(key);
            applyTableAndPrune(book, table);
            book.undoList().clearRecords();
            if (files.saveMarkbook(book, target)) {
                ++updated;
                m_written.push_back(target);
            }
            files.resetMarkbook();
        }
    }
    hub.showStatus(formatMessage(kMsgUpdatedCount, {updated}, {folder}));
    return updated > 0;
}

bool JTableImports::updateMarkbook(const std::string& path) {
    m_written.clear();
    JNotifyView& hub = m_store.hub();
    JStringTable table;
    Read read;
    if (!readTable(path, table, read)) return false;
    if (!read.importer->hasCourses()) {
        hub.showError(message(kMsgNoCoursesInData));
        return false;
    }
    JUniversalTableHelper& tools = *read.tools;
    tools.normalise();
    // The markbook's course as the table's rows have theirs, cleaned of the year.
    const std::string year = m_store.preferenceText(kPrefCourse, kPrefStrB);
    const std::string key = formatMessage(
        kMsgCourseKey, {},
        {year, courseWithoutYear(m_store.preferenceText(kPrefCourse, kPrefStrA), year)});
    const std::vector<std::string> courses = tools.courseList();
    if (std::find(courses.begin(), courses.end(), key) == courses.end()) {
        hub.showError(formatMessage(kMsgCourseNotInData, {}, {key}));
        return false;
    }
    tools.selectCourse(key);
    applyTableAndPrune(m_store, table);
    m_store.undoList().clearRecords();
    return true;
}

}  // namespace qo
