#pragma once

// Results: the text in a student's slot for a task, at most 15 characters, empty for none.
// The first character may be a marker: "!" locks the result against calculations, "e"/"E"
// marks an estimate, "n"/"N" is dropped (the text N0 is a non-scoring zero).
//
// Decoding runs for every result of every shown student on each refresh, so it works on a view
// of the stored slot, allocates nothing and never throws.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qo_string.h"
#include "model/item_descriptor.h"

namespace qo {

class JItem;
class JItemList;
class JMkTaskItem;

// The bits a decode fills. A decode clears only kNumber and kLocked: the marker bits and
// kNotNumber accumulate, so one word passed over all the sources of a student tells whether
// any of them was an estimate, an N0 or missing. Start each student with a fresh word.
class JResultFlags : public JQOFlags {
public:
    static constexpr int32_t kNumber = 1;
    static constexpr int32_t kLocked = 2;         // began with "!"
    static constexpr int32_t kNonScoring = 4;     // exactly N0 (or n0)
    static constexpr int32_t kEstimate = 8;       // began with e or E
    static constexpr int32_t kNotNumber = 16;     // e.g. Abs, empty, or too large to convert
    static constexpr int32_t kKeepNegative = 32;  // set by a caller before storing

    JResultFlags() = default;
    explicit JResultFlags(int32_t bits) : JQOFlags(bits) {}

    bool isNumber() const { return testAll(kNumber); }
    bool isLocked() const { return testAll(kLocked); }
    bool isNonScoring() const { return testAll(kNonScoring); }
    bool isEstimate() const { return testAll(kEstimate); }
    bool isNotNumber() const { return testAll(kNotNumber); }
};

inline constexpr double kResultTolerance = 0.0001;
// The maximum used for percentages when a task's maximum is zero, negative or not a number.
inline constexpr double kUnusableMaximum = 1000000.0;

// ---- decoding text ----

// True when the text (after its marker) is a number: an optional "-", then digits with at most
// one "." and at least one digit. ‹7.› and ‹-0.5› are numbers; ‹-›, ‹+5›, ‹.›, ‹1.2.3› are not.
bool isResultNumber(std::string_view text) noexcept;

// The text with its one marker removed, as the decode sees it (a one-character text keeps its
// character, so a lone "!" is neither locked nor a number). Sets the marker bits in flags.
std::string_view stripResultMarker(std::string_view text, JResultFlags& flags) noexcept;

// The numeric value of a result text: sets kNumber and returns the value, or sets kNotNumber
// and returns 0 (also for a number too large to convert).
double decodeResultText(std::string_view text, JResultFlags& flags) noexcept;

// As decodeResultText, with the text first rounded as decimal text to the given places.
double decodeResultTextRounded(std::string_view text, int decimalPlaces,
                               JResultFlags& flags) noexcept;

// The decimal places results are shown and rounded to, held to the 0..4 the program offers: a
// hand-edited file may hold any number, and rounding appends that many digits.
inline constexpr int kMaxDecimalPlaces = 4;
int clampDecimalPlaces(int places) noexcept;
// The task's Decimal Places, clamped as above (0 when the field does not read as a number).
int taskDecimalPlaces(const JItem& task) noexcept;

// The text a calculated value is stored as: "N/A" with kNotNumber or a value that is not finite;
// otherwise the value (0 when
// below 0.0001 unless kKeepNegative) as six-decimal text, or with kEstimate "e" and the value
// rounded half up to decimalPlaces + 1 decimals.
std::string calculatedResultText(double value, const JResultFlags& flags, int decimalPlaces);

// Whether a slot text is locked against calculations (begins with "!" and is longer than one
// character; a lone "!" is ordinary text).
bool isLockedResultText(std::string_view text) noexcept;

// ---- results of items ----

// The student's stored result text on the task (empty when the task key has no slot).
std::string_view resultText(const JItem& student, const JItem& task) noexcept;

double resultValue(const JItem& student, const JItem& task, JResultFlags& flags) noexcept;
// The same, also telling whether the stored text is empty (the statistics count those absent).
double resultValue(const JItem& student, const JItem& task, JResultFlags& flags,
                   bool& empty) noexcept;
// Rounded to the task's Decimal Places first.
double resultValueRounded(const JItem& student, const JItem& task, JResultFlags& flags) noexcept;

bool isTaskLocked(const JItem& task);

// ---- results decoded once ----

// The results of every student on every task, decoded into compact numbers, column by column.
// A refresh reads each result many times over (every calculation that uses the task, the
// statistics of the calculations and of every task, the sorts), and the students' slots lie far
// apart in memory: walking them again for each of those reads costs far more than the arithmetic
// done with them.
//
// The store owns one and makes it the observer of its student descriptor, so every change of a
// student's field reaches it, whoever makes it: an entry is decoded again when its slot changes,
// and a row whose student was copied over is decoded again whole. It never answers for a student
// or task it was not built over (told apart by serial, not by address), so a lookup answers
// either what the slot's text decodes to now or nothing, and resultValue then decodes the text.
//
// It also records which result slots changed since forgetChanges, for the refresh that
// recalculates only what depends on them.
class DecodedResults final : public JItemObserver {
public:
    static constexpr int kObserverKind = 1;

    DecodedResults();
    DecodedResults(const DecodedResults&) = delete;
    DecodedResults& operator=(const DecodedResults&) = delete;

    // Makes the table cover exactly these students and tasks, in their order; decodes anew only
    // when they are not the ones it covers already.
    void cover(const JItemList& students, const JItemList& tasks);
    // Covers nothing (after the markbook was cleared).
    void clear();

    struct Entry {
        double value = 0.0;
        int32_t bits = 0;  // the bits a decode with a fresh word sets
        bool empty = true;
    };
    // The entry for the student and task, or null when the table does not cover them.
    const Entry* entry(const JItem& student, const JItem& task) const noexcept;
    // For reading a whole column: the row of the student (-1 when the table does not cover it)
    // and the column of the task (null when it does not cover it), whose entry for the student
    // is column[rowOf(student)].
    int32_t rowOf(const JItem& student) const noexcept;
    const Entry* column(const JItem& task) const noexcept;
    // The table observing the student's descriptor, or null.
    static const DecodedResults* of(const JItem& student) noexcept;

    // ---- what changed ----
    // Whether the result slot of this task key changed in some student since forgetChanges.
    bool resultsChanged(int32_t key) const noexcept;
    // Whether a student it covers was copied over whole since forgetChanges (any result may
    // differ).
    bool itemsReplaced() const noexcept { return m_replaced; }
    void forgetChanges() noexcept;

    void fieldChanged(const JItem& item, int field) noexcept override;
    void itemReplaced(const JItem& item) noexcept override;

private:
    const Entry* entry(const JItem& student, int32_t key) const noexcept;
    Entry* find(const JItem& student, int32_t key) noexcept;

    std::vector<uint64_t> m_students;  // serial by row
    std::vector<uint64_t> m_tasks;     // serial by column
    std::vector<int32_t> m_taskKeys;   // key by column
    std::vector<int> m_columnOfKey;    // -1 for a key of no task
    std::vector<Entry> m_entries;      // column by column, a row per student
    std::vector<bool> m_changedKeys;   // by task key
    bool m_replaced = false;
};

// Stores a calculated value in the form of calculatedResultText with the task's Decimal
// Places; nothing is written over a locked result or into a locked task.
// Answers whether the slot was written.
bool storeCalculatedResult(JItem& student, const JItem& task, double value,
                           const JResultFlags& flags);

// Stores a result text as given (entry, paste, import, Rank and Copy); a locked task keeps its
// results. Answers whether the slot was written.
bool storeResultText(JItem& student, const JItem& task, std::string_view text);
// As storeResultText, also leaving results that begin with "!" alone (GradeNumber, GradeCutoff).
bool storeResultTextUnlocked(JItem& student, const JItem& task, std::string_view text);

// ---- task maximum ----

// The cached numeric maximum; filled on first use after the cache was discarded. A maximum
// below 0.0001 (zero, negative, not a number, too large) caches 1,000,000 and leaves
// kTaskMaximumPositive clear.
double taskMaximum(JMkTaskItem& task) noexcept;
// To be called whenever the Maximum text changes.
void discardTaskMaximum(JMkTaskItem& task);
// Sets the Maximum text and discards the cache.
void setTaskMaximumText(JMkTaskItem& task, std::string_view text);

// value × 100 / cached maximum.
double resultPercentage(double value, JMkTaskItem& task) noexcept;

// True when the value exceeds the task maximum by more than the tolerance.
bool exceedsMaximum(double value, JMkTaskItem& task) noexcept;
// The warning shown then (18076).
std::string overMaximumMessage();

// The check made after a result text is stored: answers the warning text when the text decodes
// to a number above the maximum, otherwise an empty text.
std::string checkAgainstMaximum(std::string_view resultText, JMkTaskItem& task);

// True when the text (after its marker) looks like a number but is too large to convert; the
// store clears such an entry again and reports it (18139).
bool isOverlargeResultNumber(std::string_view text) noexcept;

}  // namespace qo
