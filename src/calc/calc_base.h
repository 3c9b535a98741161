#pragma once

// The calculation object family and the shared steps of its intermediate classes. One evaluating
// object per calculated task lives in the task's ICalcEngine field (JMkTaskItem::setCalcEngine);
// the driver `calculate` calls its virtual operations in the order of the recalculation. The kinds
// themselves are in combining.h, scaling.h and grading.h; this header declares only the base
// classes and the factory hooks.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/collections.h"
#include "model/calculation_text.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/results.h"

namespace qo {

class JQotBuffer;

// ---- the kind table ----

// Kind numbers: the index of the keyword in the table. kCalcNone, kCalcRank, kCalcGradeNumber,
// kCalcGradePercent, kCalcGradeCutoff, kCalcGradeAverage and kCalcKindCount come from
// model/calculation_text.h.
inline constexpr int kCalcAverage = 1;
inline constexpr int kCalcCombine = 2;
inline constexpr int kCalcWeight = 3;
inline constexpr int kCalcElectiveWeight = 4;
inline constexpr int kCalcLinear = 5;
inline constexpr int kCalcStandardise = 6;
inline constexpr int kCalcRange = 7;
inline constexpr int kCalcModerate = 13;
inline constexpr int kCalcLinearMapping = 14;
inline constexpr int kCalcRound = 15;
inline constexpr int kCalcCopy = 16;
inline constexpr int kCalcQuartiles = 17;
inline constexpr int kCalcDeciles = 18;
inline constexpr int kCalcCompare = 19;
inline constexpr int kCalcGradeWeight = 20;
inline constexpr int kCalcConvertZScores = 21;
inline constexpr int kCalcAverageHighest = 22;
inline constexpr int kCalcCombineHighest = 23;
inline constexpr int kCalcGradePointAverage = 24;

// One row of the kind table.
struct CalcKindInfo {
    int keywordMessage;           // the stored keyword ("Average"), a catalogue text
    int displayMessage;           // the name the dialogs show ("Average")
    const char* evaluatingClass;  // "JCalcAverage"
    const char* builderClass;     // "JAverageTokenBuilder"
    bool hasOptions;              // the calculation dialog offers an options dialog
};

// The row of a kind; the row of kind 0 outside 0..24.
const CalcKindInfo& calcKindInfo(int kind);
// The keyword (empty outside the table) and the display name (empty outside the table).
const std::string& calcKindKeyword(int kind);
std::string calcKindDisplayName(int kind);

// ---- JValidCalcObject ----

// The validity and message carrier shared by calculation objects and token builders.
// Slot 0 is the destructor (free), slot 1 toString, slot 2 isValid.
class JValidCalcObject {
public:
    JValidCalcObject();
    virtual ~JValidCalcObject() = default;
    JValidCalcObject(const JValidCalcObject&) = delete;
    JValidCalcObject& operator=(const JValidCalcObject&) = delete;

    virtual std::string toString() const;  // slot 1
    virtual bool isValid();                // slot 2: the base answers the valid flag

    void invalidate() { m_valid = false; }
    // Records a message (catalogue formatting): by number, with text ($) or integer (#) args.
    void setMessage(int number);
    void setMessage(int number, const std::vector<std::string>& texts);
    void setMessage(int number, const std::vector<int32_t>& ints);
    // Records an already formatted text (an exception's message).
    void setMessageText(std::string text);
    bool hasMessage() const { return m_hasMessage; }
    const std::string& message() const { return m_message; }
    void forceValid(bool on = true) { m_forceValid = on; }
    bool isForcedValid() const { return m_forceValid; }

protected:
    bool validFlag() const { return m_valid; }

private:
    bool m_valid = true;
    std::string m_message;
    bool m_hasMessage = false;
    bool m_forceValid = false;
};

// ---- JCalcBase ----

// One evaluating object per calculated task. Created by createEngine (which binds it to the
// store and gives it its four lists), filled by parse, driven by calculate (recalculation.h).
//
// Calling order (calculate): checkResultTask; checkClass per class; checkSourceTask
// per source task; prepare; when isValid and evaluates(): run, then finish; always cleanUp.
// So a finish that writes results or the maximum never runs for an invalid calculation (or one
// that called skipEvaluation), and the result task stays exactly as it was.
//
// Objects are always held by shared_ptr (the task's ICalcEngine field); calculate keeps its own
// reference while it runs, so nothing done during the evaluation (createEngine on the task)
// can destroy the running object.
class JCalcBase : public JCalcEngine,
                  public JValidCalcObject,
                  public std::enable_shared_from_this<JCalcBase> {
public:
    JCalcBase();
    ~JCalcBase() override;

    // Binds the object to a store: creates the classes and tasks lists over the store's
    // descriptors (non-owning, capacity 255). createEngine calls it; tests may too.
    void attach(JQotBuffer& store);
    bool isAttached() const { return m_store != nullptr; }
    JQotBuffer& store() const { return *m_store; }

    std::string toString() const override;

    // ---- virtual operations in slot order (slots 0-2 are JValidCalcObject's) ----
    // slot 3: the kind number from the table (-1 in the base).
    virtual int kind() const;
    // slot 4
    virtual void checkResultTask(JQotBuffer& store, JMkTaskItem& result, const JItemList& tasks);
    // slot 5
    virtual void checkClass(JQotBuffer& store, JMkTaskItem& result, JItem& klass,
                            const JItemList& tasks, const JItemList& classes);
    // slot 6
    virtual void checkSourceTask(JQotBuffer& store, JMkTaskItem& result, JMkTaskItem& task,
                                 const JItemList& tasks, const JItemList& classes);
    // slot 7
    virtual void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                         const JItemList& tasks);
    // slot 8: every student of the markbook whose ClassKey is the key of one of the classes,
    // in student-list order: beforeStudent, calculateStudent, afterStudent.
    virtual void run(JQotBuffer& store, JMkTaskItem& result);
    // slot 9 (student is null for JCalcByClass's per-class call)
    virtual void beforeStudent(JQotBuffer& store, JMkTaskItem& result, JItem* student, JItem& klass,
                               const JItemList& tasks, const JItemList& classes);
    // slot 10
    virtual void afterStudent(JQotBuffer& store, JMkTaskItem& result, JItem* student, JItem& klass,
                              const JItemList& tasks, const JItemList& classes);
    // slot 11 (the store is store())
    virtual void calculateStudent(const JItemList& classes, const JItemList& tasks,
                                  JMkTaskItem& result, JItem& student, JItem& klass);
    // slot 12: called only when isValid() and evaluates() (see above).
    virtual void finish(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                        const JItemList& tasks);
    // slot 13: always called.
    virtual void cleanUp(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                         const JItemList& tasks);
    // slot 14
    virtual bool hasOptions() const;

    // ---- accessors ----
    JItemList& classes() const { return *m_classes; }
    JItemList& tasks() const { return *m_tasks; }
    JStringList& textArgs() { return m_textArgs; }
    const JStringList& textArgs() const { return m_textArgs; }
    JRealList& numberArgs() { return m_numberArgs; }
    const JRealList& numberArgs() const { return m_numberArgs; }
    bool isParsed() const { return m_parsed; }
    void setParsed(bool on) { m_parsed = on; }

    // A check or preparation that finds nothing to evaluate (a Highest kind without a usable
    // count, a grading kind with an empty grade list) calls this: run and finish are skipped
    // without a message and the result task keeps its results.
    void skipEvaluation() { m_evaluate = false; }
    bool evaluates() const { return m_evaluate; }
    // Called by calculate before the checks (a parsed object may be evaluated again).
    void resetEvaluation() { m_evaluate = true; }

    // ---- helpers for the kinds ----
    // Source task i of the task list, typed.
    JMkTaskItem& sourceTask(int index) const;
    int taskCount() const { return m_tasks->count(); }
    // Number argument i, or the fallback when there is none at that position.
    double numberArg(int index, double fallback = 0.0) const;
    // Text argument i, or the empty text.
    std::string textArg(int index) const;
    // True when one of the first `upTo` text arguments equals the catalogue text exactly.
    bool hasOption(int messageNumber, int upTo = 255) const;
    // The class of the list whose key is the student's ClassKey, or null.
    static JItem* classOf(const JItemList& classes, const JItem& student);
    static bool inClasses(const JItemList& classes, const JItem& student);

    // The result storing forms. storeValue writes a value (N/A with bit 16, the "e" form with
    // bit 8, the clamp below 0.0001 unless bit 32) and never writes a negative zero: a value
    // kept negative that shows as zero at its stored precision is stored as 0.
    static bool storeValue(JItem& student, JMkTaskItem& result, double value,
                           const JResultFlags& flags);
    // Text unless the task is locked (bit 256): Rank, Copy, Grade Average.
    static bool storeText(JItem& student, JMkTaskItem& result, std::string_view text);
    // Text unless the task is locked or the result begins with "!": the grading kinds.
    static bool storeGrade(JItem& student, JMkTaskItem& result, std::string_view text);
    // Mark N/A: bit 16 on a fresh word and the value 0.
    static bool markNotAvailable(JItem& student, JMkTaskItem& result);

    // The statistics fields, read back from their six-decimal text form (the kinds use these,
    // never unrounded doubles, so results agree with markbooks calculated before).
    static double statMean(const JItem& task);
    static double statSD(const JItem& task);
    static double statLow(const JItem& task);
    static double statHigh(const JItem& task);
    static double statMedian(const JItem& task);

    // computeStatistics over the current view list, estimates included (every task).
    static void statisticsOverView(JQotBuffer& store);
    // The same statistics, over the current view list, of this calculation's source tasks and
    // its result task only: the one way the intermediate classes take their statistics. The
    // kinds read the statistics of no other task, and the recalculation ends with the
    // statistics of every task over the view, so the results are the same to the last digit as
    // with statisticsOverView, for a fraction of the work (1 + sources against 200 tasks).
    void statisticsOfCalculation(JQotBuffer& store, JMkTaskItem& result) const;
    // Verification switch: when set, statisticsOfCalculation computes every task's statistics
    // (the literal behaviour), so tests and the benchmark can compare the two.
    static void setStatisticsOfEveryTask(bool on);
    static bool statisticsOfEveryTask();
    // Makes the view list the students of the classes, class by class in student-list order.
    static void viewOfClasses(JQotBuffer& store, const JItemList& classes);

    // Runs beforeStudent, calculateStudent, afterStudent for one student.
    void evaluateStudent(JQotBuffer& store, JMkTaskItem& result, JItem& student, JItem& klass);
    // evaluateStudent for each of the students in one of the classes, in the order given, with
    // that student's class.
    void walkStudents(JQotBuffer& store, JMkTaskItem& result, const std::vector<JItem*>& students);
    // How many students ahead a walk asks for the result slots it will read and write.
    static constexpr std::size_t kPrefetchAhead = 8;

private:
    JQotBuffer* m_store = nullptr;
    std::unique_ptr<JItemList> m_classes;
    std::unique_ptr<JItemList> m_tasks;
    JStringList m_textArgs{255};
    JRealList m_numberArgs{255};
    bool m_parsed = false;
    bool m_evaluate = true;
};

// ---- intermediate classes and their shared steps ----

// Adds the "Ignore missing results" switch; tests that the result and source maxima are
// numbers.
class JCalcWithRealValues : public JCalcBase {
public:
    void checkResultTask(JQotBuffer& store, JMkTaskItem& result, const JItemList& tasks) override;
    void checkSourceTask(JQotBuffer& store, JMkTaskItem& result, JMkTaskItem& task,
                         const JItemList& tasks, const JItemList& classes) override;
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;

    bool ignoreMissing() const { return m_ignoreMissing; }
    void setIgnoreMissing(bool on) { m_ignoreMissing = on; }

    // m + (v - m) / 1000 above the maximum; v when 0 <= v <= m; r / 1000 when v < 0 <= r;
    // otherwise 0.
    static double fitToMaximum(double maximum, double value, double raw);

protected:
    // The maximum test; false (with the message recorded) when it fails.
    bool testMaximum(JMkTaskItem& result, JMkTaskItem& task);

private:
    bool m_ignoreMissing = false;
};

// Evaluates class by class: for each class the view is that class's students.
class JCalcByClass : public JCalcWithRealValues {
public:
    void run(JQotBuffer& store, JMkTaskItem& result) override;
};

// Per-class statistics before each class.
class JCalcByClassWithStats : public JCalcByClass {
public:
    void beforeStudent(JQotBuffer& store, JMkTaskItem& result, JItem* student, JItem& klass,
                       const JItemList& tasks, const JItemList& classes) override;
};

// Evaluates over the students of the calculation's classes, made the view at preparation.
class JCalcWithVisibleStudents : public JCalcWithRealValues {
public:
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void run(JQotBuffer& store, JMkTaskItem& result) override;
};

// Statistics of every task over those students after the preparation.
class JCalcWithStats : public JCalcWithVisibleStudents {
public:
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
};

// Grades: the result maximum is not tested; the view is sorted by the first source task,
// highest first, at preparation.
class JCalcGrade : public JCalcWithVisibleStudents {
public:
    void checkResultTask(JQotBuffer& store, JMkTaskItem& result, const JItemList& tasks) override;
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
};

// ---- creating, parsing, evaluating ----

// Destroys the task's calculation object, derives the kind from the token text into
// Calculation Type, creates an object of the kind's evaluating class bound to the store and
// stores it in ICalcEngine. A kind whose class does not exist yet (a null from the factory)
// gets a JCalcNop, treated as NoCalculation. Answers the new object.
JCalcBase& createEngine(JMkTaskItem& task, JQotBuffer& store);

// The task's calculation object, or null.
JCalcBase* calcEngineOf(const JMkTaskItem& task);

// Reads the task's token text into the object's lists. May raise a PException
// (a number token too large to convert).
void parse(JCalcBase& calc, JQotBuffer& store, JMkTaskItem& task);

// Evaluates one calculated task (implemented in recalculation.cpp).
void calculate(JCalcBase& calc, JQotBuffer& store, JMkTaskItem& result);

// ---- the factory hooks ----

// A new object of the kind's evaluating class, unattached; null for a number outside the table
// or a kind not built. Defined in engine_factory.cpp: kind 0 and the combining kinds there,
// the scaling kinds through createScalingEngine, the ranking and grading kinds through
// createGradingEngine.
std::shared_ptr<JCalcBase> createKindEngine(int kind);
// Scaling: Standardise, Range, Moderate, Linear Mapping, Convert z-scores (scaling.cpp).
std::shared_ptr<JCalcBase> createScalingEngine(int kind);
// Ranking and grading: Rank, the grade kinds, Quartiles, Deciles, Grade Average, Grade Weight,
// Grade Point Average (grading.cpp).
std::shared_ptr<JCalcBase> createGradingEngine(int kind);

}  // namespace qo
