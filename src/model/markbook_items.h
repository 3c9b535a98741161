#pragma once

// The markbook's record kinds: students, classes, tasks, outcomes and the markbook preference
// items. Each kind is a generic item of its own descriptor; the field order below is also the
// column order of the markbook file, so the constants must never be renumbered.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/item.h"
#include "model/item_descriptor.h"

namespace qo {

class JPreferenceList;

// ---- kinds and descriptor flags ----

inline constexpr int32_t kKindStudent = 1;
inline constexpr int32_t kKindClass = 2;
inline constexpr int32_t kKindTask = 3;
inline constexpr int32_t kKindOutcome = 4;
inline constexpr int32_t kKindPreference = 1001;
inline constexpr int32_t kMarkbookDescriptorFlags = 3;

// The limits of one markbook.
inline constexpr int kMaxStudents = 1023;
inline constexpr int kMaxTasks = 200;
inline constexpr int kMaxClasses = 30;
inline constexpr int kMaxOutcomes = 50;
inline constexpr int kMaxResultLength = 15;

// The placeholder items carry this key; no list ever holds it.
inline constexpr int32_t kPlaceholderKey = -1;

// ---- student fields ----

inline constexpr int kStudentKey = 0;
inline constexpr int kStudentName = 1;
inline constexpr int kStudentCreateID = 2;
inline constexpr int kStudentFamily = 3;
inline constexpr int kStudentGiven = 4;
inline constexpr int kStudentPreferred = 5;
inline constexpr int kStudentID = 6;
inline constexpr int kStudentNote = 7;
inline constexpr int kStudentComment = 8;
inline constexpr int kStudentRank = 9;
inline constexpr int kStudentFlags = 10;
inline constexpr int kStudentClassKey = 11;
inline constexpr int kStudentStrA = 12;
inline constexpr int kStudentIntA = 13;
inline constexpr int kStudentReservedA = 14;
inline constexpr int kStudentReservedB = 15;
inline constexpr int kStudentReservedC = 16;
inline constexpr int kStudentReservedD = 17;
inline constexpr int kStudentFirstResult = 18;  // the slot of task key 1
inline constexpr int kStudentLastResult = 217;  // the slot of task key 200
inline constexpr int kStudentEOL = 218;
inline constexpr int kStudentFieldCount = 219;

// Student Flags bits.
inline constexpr int32_t kStudentMale = 2;  // clear: female
inline constexpr int32_t kStudentTagged = 4;
inline constexpr int32_t kStudentResultsChanged = 16;
inline constexpr int32_t kStudentImportMark = 0x10000000;
inline constexpr int32_t kStudentRunTimeBits = kStudentTagged;

// ---- class fields ----

inline constexpr int kClassKey = 0;
inline constexpr int kClassName = 1;
inline constexpr int kClassCreateID = 2;
inline constexpr int kClassTeacherGiven = 3;
inline constexpr int kClassTeacherFamily = 4;
inline constexpr int kClassCourse = 5;
inline constexpr int kClassNote = 6;
inline constexpr int kClassYear = 7;
inline constexpr int kClassFlags = 8;
inline constexpr int kClassSequence = 9;
inline constexpr int kClassIKey = 10;
inline constexpr int kClassReservedA = 11;
inline constexpr int kClassReservedB = 12;
inline constexpr int kClassReservedC = 13;
inline constexpr int kClassReservedD = 14;
inline constexpr int kClassEOL = 15;
inline constexpr int kClassFieldCount = 16;

// Class Flags bits.
inline constexpr int32_t kClassTagged = 1;
inline constexpr int32_t kClassChosen = 4;  // chosen for the calculation being evaluated
inline constexpr int32_t kClassRunTimeBits = kClassTagged | kClassChosen;

// ---- task fields ----

inline constexpr int kTaskKey = 0;
inline constexpr int kTaskName = 1;
inline constexpr int kTaskCreateID = 2;
inline constexpr int kTaskMaximum = 3;
inline constexpr int kTaskNote = 4;
inline constexpr int kTaskFlags = 5;
inline constexpr int kTaskCalculationType = 6;
inline constexpr int kTaskCalculationArgs = 7;
inline constexpr int kTaskDecimalPlaces = 8;
inline constexpr int kTaskSequence = 9;
inline constexpr int kTaskMean = 10;
inline constexpr int kTaskSD = 11;
inline constexpr int kTaskLow = 12;
inline constexpr int kTaskHigh = 13;
inline constexpr int kTaskMedian = 14;
inline constexpr int kTaskPresent = 15;
inline constexpr int kTaskAbsent = 16;
inline constexpr int kTaskFemale = 17;
inline constexpr int kTaskMale = 18;
inline constexpr int kTaskIKey = 19;
inline constexpr int kTaskCalcEngine = 20;
inline constexpr int kTaskReservedA = 21;
inline constexpr int kTaskReservedB = 22;
inline constexpr int kTaskReservedC = 23;  // receives the calculation depth
inline constexpr int kTaskReservedD = 24;
inline constexpr int kTaskEOL = 25;
inline constexpr int kTaskFieldCount = 26;

// Task Flags bits.
inline constexpr int32_t kTaskTagged = 1;
inline constexpr int32_t kTaskHasCalculation = 2;
inline constexpr int32_t kTaskFrozen = 4;
inline constexpr int32_t kTaskMaximumCached = 8;
inline constexpr int32_t kTaskResultsChanged = 16;
inline constexpr int32_t kTaskUsedByCalculation = 32;
inline constexpr int32_t kTaskMaximumPositive = 128;
inline constexpr int32_t kTaskLocked = 256;
inline constexpr int32_t kTaskCopyMaximum = 512;
inline constexpr int32_t kTaskLastTagged = 1024;
inline constexpr int32_t kTaskStandardiseSeparately = 2048;
inline constexpr int32_t kTaskAlignLeft = 4096;
inline constexpr int32_t kTaskAlignCentre = 8192;
inline constexpr int32_t kTaskAlignRight = 0x4000;
inline constexpr int32_t kTaskCombineOption = 0x10000;
inline constexpr int32_t kTaskDuplicateCreateID = 0x10000000;
inline constexpr int32_t kTaskRunTimeBits = kTaskTagged | kTaskMaximumCached | kTaskMaximumPositive;

// ---- outcome fields ----

inline constexpr int kOutcomeKey = 0;
inline constexpr int kOutcomeName = 1;
inline constexpr int kOutcomeCreateID = 2;
inline constexpr int kOutcomeCode = 3;
inline constexpr int kOutcomeDescription = 4;
inline constexpr int kOutcomeNote = 5;
inline constexpr int kOutcomeFlags = 6;
inline constexpr int kOutcomeSequence = 7;
inline constexpr int kOutcomeCutoffs = 8;  // "Reserved A": the outcome's own level cut-offs
inline constexpr int kOutcomeReservedB = 9;
inline constexpr int kOutcomeReservedC = 10;
inline constexpr int kOutcomeReservedD = 11;
inline constexpr int kOutcomeFirstLink = 12;  // the link of task key 1
inline constexpr int kOutcomeLastLink = 211;  // the link of task key 200
inline constexpr int kOutcomeEOL = 212;
inline constexpr int kOutcomeFieldCount = 213;

// Outcome Flags bits and the bit of a task link word.
inline constexpr int32_t kOutcomeTagged = 1;
inline constexpr int32_t kOutcomeRunTimeBits = kOutcomeTagged;
inline constexpr int32_t kOutcomeLinkCounts = 1;

// A student's result on the task with key k lives in field 17 + k; an outcome's link to that
// task in field 11 + k.
constexpr int resultSlot(int32_t taskKey) {
    return static_cast<int>(taskKey) + 17;
}
constexpr int outcomeLinkField(int32_t taskKey) {
    return static_cast<int>(taskKey) + 11;
}
constexpr bool isResultTaskKey(int32_t taskKey) {
    return taskKey >= 1 && taskKey <= kMaxTasks;
}

// ---- field flag words used by the tables ----

inline constexpr uint32_t kFlagKey = 0x1C200A;
inline constexpr uint32_t kFlagHiddenInt = 0x8200A;
inline constexpr uint32_t kFlagHiddenText = 0x8101F;
inline constexpr uint32_t kFlagFlagsField = 0x618200A;
inline constexpr uint32_t kFlagText15 = 0x100F;
inline constexpr uint32_t kFlagText31 = 0x101F;
inline constexpr uint32_t kFlagText63 = 0x103F;
inline constexpr uint32_t kFlagText255 = 0x10FF;
inline constexpr uint32_t kFlagText1023 = 0x13FF;
inline constexpr uint32_t kFlagInt = 0x200A;
inline constexpr uint32_t kFlagNameComponent31 = 0x2101F;

// ---- the calculation engine a task owns ----

// The calculation layer derives its evaluating classes from this. The engine sits in the task's
// ICalcEngine object field, so a copy of the task (copyFrom) shares it; a copy that must not
// keep it (the one held for undo) sets it to none.
class JCalcEngine : public JItemObject {};

// ---- entity classes ----

// Each constructor ends with initialise(), so a new item never starts with run-time bits; the
// owner calls it again after every read.
class JMkStudentItem : public JItem {
public:
    explicit JMkStudentItem(const JItemDescriptor& descriptor);
    void initialise() override;  // clears the tag
};

class JMkClassItem : public JItem {
public:
    explicit JMkClassItem(const JItemDescriptor& descriptor);
    void initialise() override;  // clears the tag and the chosen mark
};

class JMkTaskItem : public JItem {
public:
    explicit JMkTaskItem(const JItemDescriptor& descriptor);
    void initialise() override;  // clears tag and maximum cache, drops the engine

    JCalcEngine* calcEngine() const;
    // Replaces the previous engine (released when no copy shares it); null removes it.
    void setCalcEngine(std::shared_ptr<JCalcEngine> engine);

    // The maximum cache (results.h: taskMaximum, discardTaskMaximum). The value is trusted
    // while Flags bit kTaskMaximumCached is set and the Maximum text is still the one it was
    // computed from; the second test keeps a cache correct across copyFrom, which copies the
    // Flags field but not this member.
    bool hasCachedMaximum() const;
    double cachedMaximum() const { return m_cachedMaximum; }
    void setCachedMaximum(double value);

private:
    double m_cachedMaximum = 1000000.0;
    std::string m_cachedMaximumText;
    bool m_cachedMaximumSet = false;
};

class JMkOutcomeItem : public JItem {
public:
    explicit JMkOutcomeItem(const JItemDescriptor& descriptor);
    void initialise() override;  // clears the tag
};

// A new item of the class that belongs to the descriptor's kind (a plain JItem for preference
// items and any other kind). Readers and the store create every markbook item through this.
std::unique_ptr<JItem> createMarkbookItem(const JItemDescriptor& descriptor);

// ---- placeholders (key -1, owned by the store, never in a list) ----

std::unique_ptr<JMkStudentItem> createUnknownStudent(const JItemDescriptor& studentDescriptor);
std::unique_ptr<JMkTaskItem> createUnknownTask(const JItemDescriptor& taskDescriptor);
std::unique_ptr<JMkClassItem> createAllStudentsClass(const JItemDescriptor& classDescriptor);

// ---- markbook preference items ----

inline constexpr int kPrefAppearance = 1;
inline constexpr int kPrefMethods = 2;
inline constexpr int kPrefRange = 3;
inline constexpr int kPrefStandardise = 4;
inline constexpr int kPrefGrades = 5;
inline constexpr int kPrefGradeCutoffs = 6;
inline constexpr int kPrefGradePercents = 7;
inline constexpr int kPrefFolders = 8;
inline constexpr int kPrefCourse = 9;
inline constexpr int kPrefAdvanced = 10;
inline constexpr int kPrefClassRoll = 11;
inline constexpr int kPrefDescriptors = 12;
inline constexpr int kPrefDescriptorCutoffs = 13;
inline constexpr int kPreferenceItemCount = 13;

// The generic preference layout shared by every preference item.
inline constexpr int kPrefKey = 0;
inline constexpr int kPrefName = 1;
inline constexpr int kPrefFlags = 2;
inline constexpr int kPrefIntA = 3;
inline constexpr int kPrefIntB = 4;
inline constexpr int kPrefIntC = 5;
inline constexpr int kPrefIntD = 6;
inline constexpr int kPrefStrA = 7;
inline constexpr int kPrefStrB = 8;
inline constexpr int kPrefStrC = 9;
inline constexpr int kPrefStrD = 10;
inline constexpr int kPrefFieldCount = 11;

// Appearance Flags.
inline constexpr int32_t kAppearShowID = 1;
inline constexpr int32_t kAppearShowClass = 2;
inline constexpr int32_t kAppearShowTeacherOnTabs = 4;
inline constexpr int32_t kAppearShowWeightOnTagRow = 8;
inline constexpr int32_t kAppearColoursOnGraphs = 16;
inline constexpr int32_t kAppearShowPreferredName = 32;
inline constexpr int32_t kAppearanceDefaultFlags = 16;
inline constexpr int32_t kAppearanceDefaultNameHeight = 2;
// The ranges a saved default of the Appearance item is held to: the column widths in
// characters as the Options menu takes them, the task name height in lines, the font in points.
inline constexpr int32_t kAppearanceMaxColumnChars = 99;
inline constexpr int32_t kAppearanceMaxNameHeight = 10;
inline constexpr int32_t kAppearanceMinFontSize = 6;
inline constexpr int32_t kAppearanceMaxFontSize = 72;

// Methods Flags.
inline constexpr int32_t kMethodSDTotalPopulation = 1;
inline constexpr int32_t kMethodLinearWeighting = 2;
inline constexpr int32_t kMethodWeightedDeviation = 4;
inline constexpr int32_t kMethodPostWeightStandardise = 8;
inline constexpr int32_t kMethodIgnoreMissing = 16;
inline constexpr int32_t kMethodDelayRefresh = 32;
inline constexpr int32_t kMethodRankIgnoresNA = 64;
inline constexpr int32_t kMethodShowRankEstimates = 128;
inline constexpr int32_t kMethodOutcomesLocked = 0x800000;
inline constexpr int32_t kMethodCalculationsLocked = 0x1000000;
inline constexpr int32_t kMethodClassesLocked = 0x2000000;
inline constexpr int32_t kMethodStudentsLocked = 0x4000000;
inline constexpr int32_t kMethodTasksLocked = 0x8000000;
inline constexpr int32_t kMethodProtected = 0x10000000;
// Cleared when a Methods item is created: protection and the structure locks except outcomes.
inline constexpr int32_t kMethodCreationClearedBits = 0x1F000000;
inline constexpr int kMethodCreateIDCounter = kPrefIntB;
inline constexpr int kMethodAdministrator = kPrefIntC;
inline constexpr int kMethodIdentity = kPrefIntD;
inline constexpr int kMethodPassword = kPrefStrD;
inline constexpr int32_t kDefaultAdministratorNumber = 52718406;
inline constexpr int32_t kMaxMarkbookIdentity = 2147483646;

// Folders Flags.
inline constexpr int32_t kFoldersPromptForFolder = 1;

// Advanced Flags.
inline constexpr int32_t kAdvancedExportWithTab = 1;
inline constexpr int32_t kAdvancedQueryNetworkPrinters = 2;
inline constexpr int32_t kAdvancedMakeBackup = 4;
inline constexpr int32_t kAdvancedUseAppDataFolder = 8;
inline constexpr int32_t kAdvancedKeepStudentsSorted = 16;
inline constexpr int32_t kAdvancedImportLongNames = 32;
inline constexpr int32_t kAdvancedDebugPrinter = 128;
inline constexpr int32_t kAdvancedPromptToSave = 256;
inline constexpr int kAdvancedNamePercent = kPrefIntD;  // the printed name width chosen last
inline constexpr int32_t kAdvancedSortModeShift = 20;   // mode bits 1..16 at 0x100000..0x1000000
inline constexpr int32_t kAdvancedSortModeMask = 0x1F00000;
inline constexpr int32_t kAdvancedDefaultFlags = 44;

// The name a preference item of the given key (1..13) carries: the Name default of its own
// descriptor for the eight that have one ("Folder defaults", ...), the table name for the five
// list items ("Grades", "Grade Cutoffs", ...). Empty for any other key.
std::string preferenceItemName(int key);

// True for the eight keys with their own descriptor (1, 2, 3, 4, 8, 9, 10, 11).
bool hasOwnPreferenceDescriptor(int key);

// ---- descriptor factory ----

// The descriptors of one store. The entity descriptors and the eight preference
// descriptors are owned here; the generic preference descriptor belongs to the application's
// preference list and is only referenced (absent when the store has none).
class MarkbookDescriptors {
public:
    // defaultFolder fills the four folder texts of the Folders item.
    explicit MarkbookDescriptors(std::string_view defaultFolder,
                                 const JItemDescriptor* genericPreference = nullptr);
    ~MarkbookDescriptors();
    MarkbookDescriptors(const MarkbookDescriptors&) = delete;
    MarkbookDescriptors& operator=(const MarkbookDescriptors&) = delete;

    JItemDescriptor& student() const { return *m_student; }
    JItemDescriptor& klass() const { return *m_class; }
    JItemDescriptor& task() const { return *m_task; }
    JItemDescriptor& outcome() const { return *m_outcome; }
    const JItemDescriptor* genericPreference() const { return m_generic; }

    // The descriptor a preference item of this key uses: its own one, else the generic one
    // (null when there is none).
    const JItemDescriptor* preference(int key) const;
    // Its own descriptor only, or null.
    const JItemDescriptor* ownPreference(int key) const;

    const std::string& defaultFolder() const { return m_defaultFolder; }

private:
    std::string m_defaultFolder;
    std::unique_ptr<JItemDescriptor> m_student;
    std::unique_ptr<JItemDescriptor> m_class;
    std::unique_ptr<JItemDescriptor> m_task;
    std::unique_ptr<JItemDescriptor> m_outcome;
    std::array<std::unique_ptr<JItemDescriptor>, kPreferenceItemCount + 1> m_own;
    const JItemDescriptor* m_generic = nullptr;
};

// Standalone factories (MarkbookDescriptors uses them; tests and tools may too).
std::unique_ptr<JItemDescriptor> createStudentDescriptor();
std::unique_ptr<JItemDescriptor> createClassDescriptor();
std::unique_ptr<JItemDescriptor> createTaskDescriptor();
std::unique_ptr<JItemDescriptor> createOutcomeDescriptor();
// The own descriptor of one of the eight preference items that have one; null otherwise.
std::unique_ptr<JItemDescriptor> createPreferenceDescriptor(int key,
                                                            std::string_view defaultFolder);

// The markbook identity drawn for a new Methods item: a number in 0..2,147,483,646.
using IdentitySource = std::function<int32_t()>;
IdentitySource defaultIdentitySource();  // a seeded pseudo-random generator

// Creates a missing preference item with its defaults, key and name, then lays the user's saved
// defaults over fields 2 on when a preference list is given. A Methods item afterwards gets a
// fresh identity, a zero CreateID counter, the default administrator number and no protection
// or structure locks, whatever the saved defaults said. Null when the key has no descriptor
// (a generic key while the store has no generic descriptor).
std::unique_ptr<JItem> createPreferenceItem(int key, const MarkbookDescriptors& descriptors,
                                            const JPreferenceList* userDefaults,
                                            const IdentitySource& identity);

// Mends values read from a file that cannot be used as they are: an Appearance "Task name
// height" of 0 or less becomes 2; a Folders "Report folder" of exactly three characters
// beginning with A or C (a drive root of the old platform) becomes the default folder.
void repairReadPreference(JItem& item, std::string_view defaultFolder);

}  // namespace qo
