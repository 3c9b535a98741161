#pragma once

// The markbook store: owns every item of the open markbook and performs every change to it, so
// that undo records, the modified flag and the refresh requests are taken in one place. The
// grids, calculations, reports and file code hold plain references into it. It is created once
// and cleared, never replaced, when a markbook is closed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/outcome_levels.h"
#include "model/undo_list.h"

namespace qo {

class DecodedResults;
class JNotifyView;
class JPreferenceList;

// Mode word: the student sort mode and the view-state bits of the refresh.
inline constexpr int32_t kModeReverse = 1;
inline constexpr int32_t kModeByTask = 2;
inline constexpr int32_t kModeGroupByClass = 4;
inline constexpr int32_t kModeGroupByGender = 8;
inline constexpr int32_t kModeUnsorted = 16;
inline constexpr int32_t kModeSortBits = 0x1F;
inline constexpr int32_t kModeRecalcPending = 256;    // a result a calculation uses changed
inline constexpr int32_t kModeStatisticsStale = 512;  // the view must be rebuilt

// Item flag word: the student is in the view.
inline constexpr int32_t kItemShown = 0x4000000;

// Grid coordinates of the marks grid: rows 0-2 are headers, columns 0-6 lead.
inline constexpr int kGridTaskNameRow = 1;
inline constexpr int kGridMaximumRow = 2;
inline constexpr int kGridFirstStudentRow = 3;
inline constexpr int kGridIDColumn = 3;
inline constexpr int kGridPreferredColumn = 4;
inline constexpr int kGridFamilyColumn = 5;
inline constexpr int kGridGivenColumn = 6;
inline constexpr int kGridFirstTaskColumn = 7;

// The sort key of a result that is not a number.
inline constexpr double kNotNumberSortKey = -2147483647.0;

class JQotBuffer {
public:
    using RecalculationHook = std::function<void(JQotBuffer&)>;

    // appPreferences (optional, not owned) supplies the generic preference descriptor and the
    // user's defaults for new preference items; defaultFolder fills the Folders item.
    explicit JQotBuffer(JNotifyView& hub, const JPreferenceList* appPreferences = nullptr,
                        std::string defaultFolder = {},
                        IdentitySource identity = defaultIdentitySource());
    ~JQotBuffer();
    JQotBuffer(const JQotBuffer&) = delete;
    JQotBuffer& operator=(const JQotBuffer&) = delete;

    // ---- owned parts ----
    const MarkbookDescriptors& descriptors() const { return *m_descriptors; }
    JItemList& students() const { return *m_students; }
    JItemList& deletedStudents() const { return *m_deleted; }
    JItemList& classes() const { return *m_classes; }
    JItemList& tasks() const { return *m_tasks; }
    JItemList& outcomes() const { return *m_outcomes; }
    JItemList& preferences() const { return *m_preferences; }
    // The shown students in display order (non-owning). Calculations may replace it for a
    // while and restore it.
    JItemList& view() const { return *m_view; }
    JUndoList& undoList() { return *m_undo; }
    JNotifyView& hub() const { return m_hub; }
    const JPreferenceList* applicationPreferences() const { return m_appPreferences; }
    OutcomeLevelCache& levelCache() { return m_levelCache; }
    const IdentitySource& identitySource() const { return m_identity; }

    // ---- state ----
    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string name) { m_fileName = std::move(name); }
    bool isModified() const { return m_modified; }
    void setModified(bool on = true) { m_modified = on; }
    int32_t mode() const { return m_mode; }
    bool hasMode(int32_t bits) const { return (m_mode & bits) == bits; }
    void setModeBits(int32_t bits) { m_mode |= bits; }
    void clearModeBits(int32_t bits) { m_mode &= ~bits; }
    // Replaces the sort bits (1, 2, 4, 8, 16), saves them when the markbook keeps its students
    // sorted, and requests a refresh.
    void setSortMode(int32_t sortBits);
    // Reading calls this: the sort mode saved in the Advanced item, when it keeps one.
    void restoreSortMode();
    bool keepCurrent() const { return m_keepCurrent; }
    void setKeepCurrent(bool on) { m_keepCurrent = on; }
    const std::string& captionSID() const { return m_captionSID; }
    const std::string& captionPreferred() const { return m_captionPreferred; }

    // ---- current items (never null: the placeholders stand for none) ----
    JMkStudentItem& currentStudent() const { return *m_currentStudent; }
    JMkTaskItem& currentTask() const { return *m_currentTask; }
    JMkClassItem& currentClass() const { return *m_currentClass; }
    bool hasCurrentStudent() const { return m_currentStudent != m_unknownStudent.get(); }
    bool hasCurrentTask() const { return m_currentTask != m_unknownTask.get(); }
    bool viewsAllStudents() const { return m_currentClass == m_allStudents.get(); }
    JMkStudentItem& unknownStudent() const { return *m_unknownStudent; }
    JMkTaskItem& unknownTask() const { return *m_unknownTask; }
    JMkClassItem& allStudents() const { return *m_allStudents; }
    bool isPlaceholder(const JItem& item) const;
    // Null (or a placeholder) selects the placeholder.
    void setCurrentStudent(JItem* student);
    void setCurrentTask(JItem* task);
    void setCurrentClass(JItem* klass);
    // The outcomes grid's current outcome (null when none).
    JItem* currentOutcome() const { return m_currentOutcome; }
    void setCurrentOutcome(JItem* outcome) { m_currentOutcome = outcome; }
    // The class the find operation is searching (null: the current class).
    JItem* findClass() const { return m_findClass; }

    // ---- creating and removing ----
    void clear();
    // Each answers the new item, or null (with the limit message on the error line) when the
    // markbook is full.
    JMkStudentItem* newStudent();
    JMkTaskItem* newTask();
    JMkClassItem* newClass();
    JMkOutcomeItem* newOutcome();
    void deleteStudent(JItem& student);
    // Brings back the deleted student with this student's CreateID; answers it, or null.
    JItem* undeleteStudent(const JItem& deleted);
    // Answer false, with the reason on the error line, when the item cannot go.
    bool deleteClass(JItem& klass);
    bool deleteTask(JItem& task);
    void deleteOutcome(JItem& outcome);
    void deleteCalculation(JItem& task);
    void clearResults(const JItem& task);
    // Clears the changed marks (bit 16) of every student and task and the modified flag.
    void clearChangeMarks();
    // Brings the results changed in a copy of this markbook into it: every changed student
    // crossed with every changed task of the copy, where the copy's result is not empty. A
    // student or task is the same one only when both its Key and its CreateID agree, since keys
    // are given again after a deletion; those that match nothing are named on the error line
    // and left out. Refuses (false, with the reason on the error line) a file that is not a
    // copy of this markbook or that is protected. On success the copy's change marks are
    // cleared and both markbooks are marked modified.
    struct CopyUpdate {
        bool merged = false;
        int results = 0;  // result texts stored
        std::vector<std::string> unmatchedStudents;
        std::vector<std::string> unmatchedTasks;
    };
    CopyUpdate updateFromCopy(JQotBuffer& copy);

    // The largest creation number: a calculation names its tasks and classes by these numbers
    // in its text, and a larger one could not be read back from there.
    static constexpr int32_t kLargestCreateID = 2147483539;
    // The next markbook-wide creation number (the Methods counter, incremented first). A
    // counter at the largest number does not go past it: the lowest number no item holds is
    // given, and the first time this happens the markbook's message about its counter is shown.
    int32_t nextCreateID();

    // ---- repairs after a read ----
    // An item read with CreateID 0 gets the next creation number.
    void assignMissingCreateID(JItem& item);
    // Students whose class does not exist join one new class made for them.
    void repairOrphanStudents();
    // Tasks sharing a CreateID are all renumbered, with a warning for each.
    void repairDuplicateCreateIDs();
    // The creation number counter raised past every number in use; one that had wrapped to a
    // negative number, or gone past the largest number, is set to the highest number in use,
    // with a message.
    void repairCreateIDCounter();
    // A task read with the key of an earlier one would share its result slot: it gets a free
    // key with no results (or, when every slot is taken, is left out), with a message naming it.
    void repairDuplicateTaskKeys();
    // A message for each kind read with more items than a markbook may have (all are kept;
    // creating more is refused as usual).
    void reportOverLimits();

    // ---- undo ----
    // A student about to be edited, with the class and task current at that moment.
    void recordStudentEdit(const JItem& student);
    void recordEdit(const JItem& item);
    // A task whose calculation is about to be defined, with its results: undo gives back both.
    void recordCalculationEdit(const JItem& task);
    // Takes back the last group of changes; does nothing when there is none.
    void undo();

    // ---- the grid's coordinates ----
    JItem* studentAtRow(int row) const;            // null outside the view
    JItem* taskAtColumn(int column) const;         // null outside the task list
    int rowOfStudent(const JItem& student) const;  // -1 when not shown
    int columnOfTask(const JItem& task) const;     // -1 when not a task of the list
    void setCellText(int row, int column, std::string_view text);

    // ---- the view ----
    // The calculation layer installs its recalculation here; without one the refresh only
    // recomputes the statistics.
    void setRecalculationHook(RecalculationHook hook) { m_recalculate = std::move(hook); }
    // Runs the installed recalculation alone, without the rest of the refresh; false when none
    // is installed.
    bool runRecalculation();
    void refreshView();
    // Steps of the refresh, also used by calculations and reports.
    void rebuildView();
    void sortView();
    void renumberSequences();
    // Makes the view the students of one class (null: all), in student-list order.
    void showClass(const JItem* klass);
    // Marks exactly the students of the view as shown.
    void markShown();
    void sortViewByTask(const JItem& task, bool highestFirst);
    // Brings the decoded results (results.h) up to the students and tasks of the markbook, so
    // that what reads every result (recalculation, statistics, sorts, estimates) reads them
    // from there; they follow every change of a result by themselves. The statistics call it
    // themselves.
    void decodeResults();
    const DecodedResults& decodedResults() const { return *m_decoded; }
    DecodedResults& decodedResults() { return *m_decoded; }
    void computeStatistics(bool includeEstimates = true);
    // The same for the given tasks only (a calculation reads the statistics of its own sources,
    // and the refresh rewrites every task at its end). Leaves mode bit 512 as it is.
    void computeStatistics(bool includeEstimates, const std::vector<JItem*>& tasks);

    // ---- finding ----
    bool findStudent(std::string_view text);
    JItem* findStudentByName(std::string_view family, std::string_view given) const;
    JItem* findStudentByName(std::string_view family, std::string_view given,
                             const JItem& klass) const;
    JItem* findTaskByCreateID(int32_t createID) const;
    JItem* findClassByCreateID(int32_t createID) const;

    // ---- tags ----
    // With range, tagging a student also tags the view's students up to the nearest tagged one
    // above it (or, when none is above, below it).
    void toggleStudentTag(JItem& student, bool range = false);
    void toggleTaskTag(JItem& task);
    void toggleClassTag(JItem& klass);
    void toggleOutcomeTag(JItem& outcome);
    void tagAllStudents(bool tagged);
    void tagAllTasks(bool tagged);
    void tagAllClasses(bool tagged);
    void tagAllOutcomes(bool tagged);
    void clearAllTags();

    // ---- checks and queries ----
    bool checkTaskNames();
    bool checkOutcomeNames();
    std::vector<JItem*> studentsInClass(const JItem& klass) const;
    int classSize(const JItem& klass) const;
    // The tasks whose calculation names this task as a source.
    std::vector<JItem*> tasksUsing(const JItem& task) const;
    // The tasks in list order, typed.
    std::vector<JMkTaskItem*> taskItems() const;

    // ---- markbook preferences ----
    JItem* preference(int key) const;
    int32_t preferenceInt(int key, int field) const;
    std::string preferenceText(int key, int field) const;
    void setPreferenceInt(int key, int field, int32_t value);
    void setPreferenceText(int key, int field, std::string_view text);
    bool methodFlag(int32_t bit) const;
    // Creates the preference items the markbook lacks, with their defaults.
    void ensurePreferenceItems();

private:
    void post(uint32_t kinds);
    void send(uint32_t kinds);
    void showError(std::string text);
    bool refuseAtLimit(const JItemList& list, int limit, int messageNumber);
    // The CreateID of every student, deleted student, class, task and outcome.
    std::vector<int32_t> createIDsInUse() const;
    JItem* neighbour(const JItemList& list, int formerIndex) const;
    void setStudentResult(JItem& student, JMkTaskItem& task, std::string_view text);
    void saveSortMode();
    // Every student's result in the task's slot set back to the recorded column.
    void restoreColumn(const JItem& task,
                       const std::vector<std::pair<int32_t, std::string>>& column);
    void undoRecord(UndoRecord& record, JItem*& student, JItem*& klass, JItem*& task,
                    bool& classSet);
    JItemList* listOfKind(int32_t kind) const;
    // What the statistics of every task share: the decoded table's row of each shown student
    // (empty when it does not cover them all) and how many of them are male.
    struct ShownRows {
        std::vector<int32_t> rows;
        int male = 0;
    };
    ShownRows shownRows() const;
    void computeTaskStatistics(JMkTaskItem& task, bool includeEstimates, const ShownRows& shown,
                               std::vector<double>& values);

    JNotifyView& m_hub;
    // Declared before the descriptors whose observer it is, so it outlives them.
    std::unique_ptr<DecodedResults> m_decoded;
    const JPreferenceList* m_appPreferences;
    IdentitySource m_identity;
    std::unique_ptr<JItemDescriptor> m_ownGeneric;  // when there is no preference list
    std::unique_ptr<MarkbookDescriptors> m_descriptors;
    std::unique_ptr<JItemList> m_students;
    std::unique_ptr<JItemList> m_deleted;
    std::unique_ptr<JItemList> m_classes;
    std::unique_ptr<JItemList> m_tasks;
    std::unique_ptr<JItemList> m_outcomes;
    std::unique_ptr<JItemList> m_preferences;
    std::unique_ptr<JItemList> m_view;
    std::unique_ptr<JUndoList> m_undo;
    std::unique_ptr<JMkStudentItem> m_unknownStudent;
    std::unique_ptr<JMkTaskItem> m_unknownTask;
    std::unique_ptr<JMkClassItem> m_allStudents;
    OutcomeLevelCache m_levelCache;
    RecalculationHook m_recalculate;

    std::string m_fileName;
    std::string m_captionSID;
    std::string m_captionPreferred;
    bool m_modified = false;
    bool m_keepCurrent = false;
    bool m_counterReported = false;  // the counter's message was shown for this markbook
    int32_t m_mode = 0;
    JMkStudentItem* m_currentStudent;
    JMkTaskItem* m_currentTask;
    JMkClassItem* m_currentClass;
    JItem* m_currentOutcome = nullptr;
    JItem* m_findClass = nullptr;
};

}  // namespace qo
