#include "exchange/apply_table.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "dialogs/popups.h"
#include "exchange/importers.h"
#include "exchange/universal_table.h"
#include "files/markbook_files.h"
#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {

namespace {

// A cell as one line of markbook text: a CR becomes a blank and other control bytes go, since
// a markbook field never holds them.
std::string lineText(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (char c : cell) {
        if (c == '\r') c = ' ';
        if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
    }
    return out;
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

bool applyRows(JQotBuffer& store, const JStringTable& table, bool keepClasses, bool noNewTasks,
               bool noNewStudents, Touched& touched, ApplyLimits& limits) {
    touched.clear();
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
    if (table.get(1, 0) == message(kMsgDefaultsMark)) {
        firstRow = 2;
        if (table.get(1, 1) != message(kMsgNoCourseMark)) {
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
    std::unordered_map<std::string, std::vector<JItem*>> byName;
    for (JItem* s : store.students())
        byName[nameKey(s->getValue(kStudentFamily), s->getValue(kStudentGiven))].push_back(s);
    // The IDs of the students the markbook held before: a row whose SID is one of them names
    // that student, whatever the names say, so namesakes stay apart.
    std::unordered_map<std::string, JItem*> byID;
    if (col.has(kUniSID))
        for (JItem* s : store.students()) {
            const std::string id = trim(s->getValue(kStudentID));
            if (!id.empty()) byID.emplace(id, s);
        }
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
            if (col.has(kUniTeacher))
                rowClass->set(kClassTeacherFamily, trim(lineText(cell(r, kUniTeacher))));
            const std::string teacherFamily = trim(lineText(cell(r, kUniTeacherFamily)));
            if (!teacherFamily.empty()) rowClass->set(kClassTeacherFamily, teacherFamily);
            if (col.has(kUniTeacherGiven))
                rowClass->set(kClassTeacherGiven, trim(lineText(cell(r, kUniTeacherGiven))));
        }

        // The student.
        const std::string family = trim(lineText(cell(r, kUniFamily)));
        const std::string given = trim(lineText(cell(r, kUniGiven)));
        if (family.empty() || given.empty()) continue;
        const std::string key = nameKey(family, given);
        std::vector<JItem*>& namesakes = byName[key];
        const std::string sid = trim(lineText(cell(r, kUniSID)));
        JItem* student = nullptr;
        if (!sid.empty()) {
            const auto found = byID.find(sid);
            if (found != byID.end()) student = found->second;
        }
        // By names: in the row's class, a namesake no earlier row took before one that was. A
        // student this table made with another ID is someone else of the same name.
        if (student == nullptr && realClass) {
            for (JItem* s : namesakes) {
                if (s->getInt(kStudentClassKey) != rowClass->key()) continue;
                if (!sid.empty() && s->hasBits(kStudentFlags, kStudentImportMark) &&
                    s->getValue(kStudentID) != sid)
                    continue;
                if (student == nullptr || (touched.count(student) > 0 && touched.count(s) == 0))
                    student = s;
            }
        }
        if (student == nullptr && !namesakes.empty() &&
            !namesakes.front()->hasBits(kStudentFlags, kStudentImportMark))
            student = namesakes.front();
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
            namesakes.push_back(student);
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
        if (!sid.empty()) student->set(kStudentID, sid);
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
        for (const auto& [k, task] : taskColumns) {
            if (task->hasBits(kTaskFlags, kTaskLocked)) continue;
            storeResultText(*student, *task, trim(lineText(cellAt(k))));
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
    Touched touched;
    ApplyLimits left;
    const bool applied =
        applyRows(store, table, keepClasses, noNewTasks, noNewStudents, touched, left);
    reportLimits(store, left);
    if (limits != nullptr) *limits = left;
    return applied;
}

bool applyTableAndPrune(JQotBuffer& store, const JStringTable& table) {
    // Only the students held before count as matched: a table that matches none of them (the
    // wrong file, or names spelt another way) adds its students and deletes nobody.
    const std::vector<JItem*> before(store.students().begin(), store.students().end());
    Touched touched;
    ApplyLimits left;
    const bool applied = applyRows(store, table, false, false, false, touched, left);
    reportLimits(store, left);
    std::vector<JItem*> untouched;
    bool matched = false;
    for (JItem* s : before) {
        if (touched.count(s) == 0)
            untouched.push_back(s);
        else
            matched = true;
    }
    if (matched && !untouched.empty()) {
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
    const int first = table.get(1, 0) == message(kMsgDefaultsMark) ? 2 : 1;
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
    if (const int replaced = read.importer->replacedCharacters(); replaced > 0)
        hub.showError(formatMessage(
            replaced == 1 ? kMsgOneCharacterReplaced : kMsgCharactersReplaced, {replaced}));
    if (read.tools->droppedCells() > 0)
        hub.showError(formatMessage(kMsgColumnsDropped, {read.tools->droppedCells()}));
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
            if (!files.openMarkbook(target)) continue;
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
    const std::string key = formatMessage(kMsgCourseKey, {},
                                          {m_store.preferenceText(kPrefCourse, kPrefStrB),
                                           m_store.preferenceText(kPrefCourse, kPrefStrA)});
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
