/*
 * Evaluates a calculated task over the students of its chosen classes. createEngine builds the
 * engine for the kind named in a task's calculation text, attaches it to the store and gives it to
 * the task; parse then fills the engine's class and source-task lists and its text and number
 * arguments from that text. JCalcBase::run walks the students, finds each one's class through
 * ClassByKey and calls beforeStudent, calculateStudent and afterStudent, which the kinds override.
 * Subclasses change the walk: JCalcByClass goes class by class, JCalcWithVisibleStudents walks a
 * view built in prepare, and the stats variants compute statistics first.
 */
#include "calc/calc_base.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo {

// ---- the kind table ----

namespace {

// One row per calculation kind, indexed by the kind number; calcKindInfo, calcKindDisplayName,
// toString and hasOptions read its fields.
constexpr std::array<CalcKindInfo, kCalcKindCount> kKinds = {{
    {18267, 18289, "JCalcNop", "JNopTokenBuilder", false},
    {18268, 18268, "JCalcAverage", "JAverageTokenBuilder", false},
    {18269, 18269, "JCalcCombine", "JCombineTokenBuilder", true},
    {18270, 18270, "JCalcWeight", "JWeightTokenBuilder", true},
    {18278, 18290, "JCalcElectiveWeight", "JElectiveWeightTokenBuilder", true},
    {18271, 18291, "JCalcLinear", "JLinearTokenBuilder", false},
    {18272, 18272, "JCalcStandardise", "JStandardiseTokenBuilder", true},
    {18273, 18273, "JCalcRange", "JRangeTokenBuilder", true},
    {18274, 18274, "JCalcRank", "JRankTokenBuilder", true},
    {18275, 18293, "JCalcGradeNumber", "JGradeNumberTokenBuilder", true},
    {18276, 18294, "JCalcGradePercent", "JGradePercentTokenBuilder", true},
    {18277, 18295, "JCalcGradeCutoff", "JGradeCutoffTokenBuilder", true},
    {18283, 18296, "JCalcGradeAverage", "JGradeAverageTokenBuilder", false},
    {18279, 18279, "JCalcModerate", "JModerateTokenBuilder", false},
    {18280, 18297, "JCalcLinearMapping", "JLinearMapTokenBuilder", true},
    {18282, 18282, "JCalcRound", "JRoundTokenBuilder", false},
    {18281, 18281, "JCalcCopy", "JCopyTokenBuilder", false},
    {18298, 18298, "JCalcQuartile", "JQuartileTokenBuilder", false},
    {18299, 18299, "JCalcDecile", "JDecileTokenBuilder", false},
    {18300, 18301, "JCalcCompare", "JCompareTokenBuilder", false},
    {18302, 18303, "JCalcGradeWeight", "JGradeWeightTokenBuilder", true},
    {18304, 18305, "JCalcConvertZScores", "JConvertZScoresTokenBuilder", true},
    {18306, 18307, "JCalcAverageHighest", "JAverageHighestTokenBuilder", true},
    {18308, 18309, "JCalcCombineHighest", "JCombineHighestTokenBuilder", true},
    {18310, 18311, "JCalcGradePointAverage", "JGradePointAverageTokenBuilder", true},
}};

// The classes of a calculation addressed by key: one look-up per student instead of a walk over
// the classes (the kinds visit every student of up to 1,023 once per calculation). Keys come
// from the file, so they may be negative or huge: nothing here is sized by a key's value.
class ClassByKey {
public:
    // Entries are built in list order, so position is each class's index in the calculation's
    // list, duplicates counted.
    explicit ClassByKey(const JItemList& classes) {
        int position = 0;
        for (JItem* c : classes) m_entries.push_back(Entry{c->key(), position++, c});
        // Among classes that share a key the first listed wins, as a walk over them would find.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        // After the stable sort, equal keys sit together in list order and unique keeps the first
        // of each run: keys 3, 7, 3 become (3, position 0) and (7, position 1).
        m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                    [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                        m_entries.end());
        // The usual keys, small and not negative, get a direct table: no search per student.
        if (!m_entries.empty() && m_entries.front().key >= 0 && m_entries.back().key < kDense) {
            // Sized by the largest key, with -1 where no class has that key: keys 3 and 7 give 8
            // slots, slot 3 holding entry 0 and slot 7 entry 1.
            m_dense.assign(static_cast<std::size_t>(m_entries.back().key) + 1, -1);
            for (std::size_t i = 0; i < m_entries.size(); ++i)
                m_dense[static_cast<std::size_t>(m_entries[i].key)] = static_cast<int>(i);
        }
    }
    // Null when the student's class key matches no chosen class, which walkStudents takes as a
    // student to skip.
    JItem* of(const JItem& student) const {
        const Entry* e = find(student.getInt(kStudentClassKey));
        return e ? e->klass : nullptr;
    }
    // The position in the calculation's class list of the class with this key, or -1.
    int positionOf(int32_t key) const {
        const Entry* e = find(key);
        return e ? e->position : -1;
    }

private:
    struct Entry {
        int32_t key;
        int position;
        JItem* klass;
    };
    static constexpr int32_t kDense = 1024;
    // With a dense table, any key outside it, negative or too large, finds nothing; otherwise a
    // binary search over the sorted entries finds keys such as -2 or 5000.
    const Entry* find(int32_t key) const {
        if (!m_dense.empty()) {
            if (key < 0 || static_cast<std::size_t>(key) >= m_dense.size()) return nullptr;
            const int i = m_dense[static_cast<std::size_t>(key)];
            return i >= 0 ? &m_entries[static_cast<std::size_t>(i)] : nullptr;
        }
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                   [](const Entry& e, int32_t k) { return e.key < k; });
        return it != m_entries.end() && it->key == key ? &*it : nullptr;
    }
    std::vector<Entry> m_entries;
    std::vector<int> m_dense;  // entry by key, when every key is below kDense
};

// "-0.000000", "e-0.0": a sign before digits that are all zero.
void dropNegativeZero(std::string& text) {
    // Only the first minus counts, and any digit 1 to 9 anywhere after it, even past an exponent,
    // keeps it: "-0.5" stays, "-0.000" becomes "0.000".
    const std::size_t minus = text.find('-');
    if (minus == std::string::npos) return;
    for (std::size_t i = minus + 1; i < text.size(); ++i)
        if (text[i] >= '1' && text[i] <= '9') return;
    text.erase(minus, 1);
}

}  // namespace

// An out-of-range kind falls back to the first row rather than failing.
const CalcKindInfo& calcKindInfo(int kind) {
    if (kind < 0 || kind >= kCalcKindCount) return kKinds[0];
    return kKinds[static_cast<std::size_t>(kind)];
}

const std::string& calcKindKeyword(int kind) {
    return calculationKeyword(kind);
}

// Unlike calcKindInfo, an out-of-range kind gives an empty name instead of the first row's.
std::string calcKindDisplayName(int kind) {
    if (kind < 0 || kind >= kCalcKindCount) return {};
    return qo::message(calcKindInfo(kind).displayMessage);
}

// ---- JValidCalcObject ----

JValidCalcObject::JValidCalcObject() : m_message(qo::message(kMsgUndefinedCalcError)) {}

std::string JValidCalcObject::toString() const {
    return "JValidCalcObject";
}

bool JValidCalcObject::isValid() {
    return m_valid;
}

void JValidCalcObject::setMessage(int number) {
    setMessageText(qo::message(number));
}

void JValidCalcObject::setMessage(int number, const std::vector<std::string>& texts) {
    setMessageText(formatMessage(number, {}, texts));
}

void JValidCalcObject::setMessage(int number, const std::vector<int32_t>& ints) {
    setMessageText(formatMessage(number, ints, {}));
}

// Every setMessage overload ends here, which also marks a message as set; the constructor's
// default text does not pass through here.
void JValidCalcObject::setMessageText(std::string text) {
    m_message = std::move(text);
    m_hasMessage = true;
}

// ---- JCalcBase ----

JCalcBase::JCalcBase() = default;
JCalcBase::~JCalcBase() = default;

// Makes new, empty class and task lists each time, so attaching again drops whatever parse put in
// the old ones.
void JCalcBase::attach(JQotBuffer& store) {
    m_store = &store;
    m_classes = std::make_unique<JItemList>(255, store.descriptors().klass(), false);
    m_tasks = std::make_unique<JItemList>(255, store.descriptors().task(), false);
}

// The base kind() is -1, so an engine that does not override it names itself JCalcBase.
std::string JCalcBase::toString() const {
    const int k = kind();
    if (k < 0 || k >= kCalcKindCount) return "JCalcBase";
    return calcKindInfo(k).evaluatingClass;
}

int JCalcBase::kind() const {
    return -1;
}

// The hooks below do nothing in the base; each kind overrides those it needs, and the defaults
// neither invalidate nor write.
void JCalcBase::checkResultTask(JQotBuffer&, JMkTaskItem&, const JItemList&) {}

void JCalcBase::checkClass(JQotBuffer&, JMkTaskItem&, JItem&, const JItemList&, const JItemList&) {}

void JCalcBase::checkSourceTask(JQotBuffer&, JMkTaskItem&, JMkTaskItem&, const JItemList&,
                                const JItemList&) {}

void JCalcBase::prepare(JQotBuffer&, const JItemList&, JMkTaskItem&, const JItemList&) {}

void JCalcBase::run(JQotBuffer& store, JMkTaskItem& result) {
    // A copy: a kind may not change the student list, but the walk must not depend on it.
    const std::vector<JItem*> students(store.students().begin(), store.students().end());
    walkStudents(store, result, students);
}

void JCalcBase::walkStudents(JQotBuffer& store, JMkTaskItem& result,
                             const std::vector<JItem*>& students) {
    const ClassByKey lookup(classes());
    // The slots handed to prefetch: the result's and the first source task's, or -1 for a task
    // whose key is not a result task key.
    const int resultField = isResultTaskKey(result.key()) ? resultSlot(result.key()) : -1;
    const JItem* source = m_tasks->count() > 0 ? m_tasks->at(0) : nullptr;
    const int sourceField =
        source != nullptr && isResultTaskKey(source->key()) ? resultSlot(source->key()) : -1;
    for (std::size_t i = 0; i < students.size(); ++i) {
        // Prefetching stays kPrefetchAhead students ahead of the one evaluated and stops once that
        // lies past the end.
        if (i + kPrefetchAhead < students.size()) {
            const JItem& ahead = *students[i + kPrefetchAhead];
            ahead.prefetch(resultField);
            ahead.prefetch(sourceField);
        }
        JItem& s = *students[i];
        // Only students whose class key is a chosen class are evaluated; the others are passed
        // over.
        if (JItem* klass = lookup.of(s)) evaluateStudent(store, result, s, *klass);
    }
}

void JCalcBase::beforeStudent(JQotBuffer&, JMkTaskItem&, JItem*, JItem&, const JItemList&,
                              const JItemList&) {}

void JCalcBase::afterStudent(JQotBuffer&, JMkTaskItem&, JItem*, JItem&, const JItemList&,
                             const JItemList&) {}

void JCalcBase::calculateStudent(const JItemList&, const JItemList&, JMkTaskItem&, JItem&, JItem&) {
}

void JCalcBase::finish(JQotBuffer&, const JItemList&, JMkTaskItem&, const JItemList&) {}

void JCalcBase::cleanUp(JQotBuffer&, const JItemList&, JMkTaskItem&, const JItemList&) {}

// True only for a kind inside the table whose row says it has options; the base kind -1 answers
// false.
bool JCalcBase::hasOptions() const {
    const int k = kind();
    return k >= 0 && k < kCalcKindCount && calcKindInfo(k).hasOptions;
}

JMkTaskItem& JCalcBase::sourceTask(int index) const {
    return static_cast<JMkTaskItem&>(*m_tasks->at(index));
}

// A missing argument takes the caller's fallback: with two numbers, numberArg(2, 1.0) gives 1.0.
double JCalcBase::numberArg(int index, double fallback) const {
    if (index < 0 || index >= m_numberArgs.count()) return fallback;
    return m_numberArgs.get(index);
}

std::string JCalcBase::textArg(int index) const {
    if (index < 0 || index >= m_textArgs.count()) return {};
    return m_textArgs.get(index);
}

// Looks only at the first upTo text arguments, each compared whole with the message text; upTo 0
// always answers false.
bool JCalcBase::hasOption(int messageNumber, int upTo) const {
    const std::string word = qo::message(messageNumber);
    const int n = std::min(upTo, m_textArgs.count());
    for (int i = 0; i < n; ++i)
        if (m_textArgs.get(i) == word) return true;
    return false;
}

// A linear walk that finds the first listed class with the student's key, the same class
// ClassByKey::of finds.
JItem* JCalcBase::classOf(const JItemList& classes, const JItem& student) {
    const int32_t key = student.getInt(kStudentClassKey);
    for (JItem* c : classes)
        if (c->key() == key) return c;
    return nullptr;
}

bool JCalcBase::inClasses(const JItemList& classes, const JItem& student) {
    return classOf(classes, student) != nullptr;
}

bool JCalcBase::storeValue(JItem& student, JMkTaskItem& result, double value,
                           const JResultFlags& flags) {
    // Nothing is written to a task without a result slot, to a locked task, or over a locked
    // result text; false tells the caller the value was not stored.
    if (!isResultTaskKey(result.key()) || isTaskLocked(result)) return false;
    if (isLockedResultText(resultText(student, result))) return false;
    // Formatted with the task's own decimal places, then stripped of a minus on an all-zero
    // number, so a tiny negative does not show as -0.00.
    std::string text = calculatedResultText(value, flags, taskDecimalPlaces(result));
    dropNegativeZero(text);
    student.set(resultSlot(result.key()), text);
    return true;
}

bool JCalcBase::storeText(JItem& student, JMkTaskItem& result, std::string_view text) {
    return storeResultText(student, result, text);
}

bool JCalcBase::storeGrade(JItem& student, JMkTaskItem& result, std::string_view text) {
    return storeResultTextUnlocked(student, result, text);
}

// Writes 0 flagged as not a number, through the same locks as storeValue.
bool JCalcBase::markNotAvailable(JItem& student, JMkTaskItem& result) {
    return storeValue(student, result, 0.0, JResultFlags(JResultFlags::kNotNumber));
}

double JCalcBase::statMean(const JItem& task) {
    return task.getReal(kTaskMean);
}
double JCalcBase::statSD(const JItem& task) {
    return task.getReal(kTaskSD);
}
double JCalcBase::statLow(const JItem& task) {
    return task.getReal(kTaskLow);
}
double JCalcBase::statHigh(const JItem& task) {
    return task.getReal(kTaskHigh);
}
double JCalcBase::statMedian(const JItem& task) {
    return task.getReal(kTaskMedian);
}

void JCalcBase::statisticsOverView(JQotBuffer& store) {
    store.computeStatistics(true);
}

namespace {
// Shared by every engine in the process, not kept per calculation.
bool g_statisticsOfEveryTask = false;
}  // namespace

void JCalcBase::setStatisticsOfEveryTask(bool on) {
    g_statisticsOfEveryTask = on;
}

bool JCalcBase::statisticsOfEveryTask() {
    return g_statisticsOfEveryTask;
}

// With the flag set, statistics cover every task; otherwise only the source tasks and the result
// itself.
void JCalcBase::statisticsOfCalculation(JQotBuffer& store, JMkTaskItem& result) const {
    if (g_statisticsOfEveryTask) {
        statisticsOverView(store);
        return;
    }
    std::vector<JItem*> wanted(m_tasks->begin(), m_tasks->end());
    wanted.push_back(&result);
    store.computeStatistics(true, wanted);
}

void JCalcBase::viewOfClasses(JQotBuffer& store, const JItemList& classes) {
    // One pass over the students into a list per class, then the lists in class order (a class
    // named twice brings its students twice, as the walk per class would).
    // The lists lie end to end in one vector, each starting where the ones before it end.
    const ClassByKey lookup(classes);
    const JItemList& students = store.students();
    const auto count = static_cast<std::size_t>(classes.count());
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(students.count()));
    // start[p + 1] first counts the students at position p, and the prefix sum below turns
    // start[p] into where list p begins: positions 1, 0, 1, -1 with two classes give counts 0, 1,
    // 2 and starts 0, 1, 3.
    std::vector<std::size_t> start(count + 1, 0);
    for (const JItem* s : students) {
        const int position = lookup.positionOf(s->getInt(kStudentClassKey));
        positions.push_back(position);
        if (position >= 0) ++start[static_cast<std::size_t>(position) + 1];
    }
    for (std::size_t p = 0; p < count; ++p) start[p + 1] += start[p];
    std::vector<JItem*> byPosition(start[count]);
    // next holds the free slot of each list: the second student goes to slot 0, the first and
    // third to slots 1 and 2, keeping student order within a class; the fourth, in no chosen
    // class, is left out.
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (positions[i] >= 0)
            byPosition[next[static_cast<std::size_t>(positions[i])]++] =
                students.at(static_cast<int>(i));
    JItemList& view = store.view();
    view.setCount(0);
    // positionOf gives a repeated class the position of its first listing, so each listing pushes
    // the same students again.
    for (JItem* klass : classes) {
        const auto p = static_cast<std::size_t>(lookup.positionOf(klass->key()));
        for (std::size_t i = start[p]; i < start[p + 1]; ++i) view.push(byPosition[i]);
    }
}

// Every student gets all three hooks in this order, with the engine's own task and class lists.
void JCalcBase::evaluateStudent(JQotBuffer& store, JMkTaskItem& result, JItem& student,
                                JItem& klass) {
    beforeStudent(store, result, &student, klass, tasks(), classes());
    calculateStudent(classes(), tasks(), result, student, klass);
    afterStudent(store, result, &student, klass, tasks(), classes());
}

// ---- JCalcWithRealValues ----

bool JCalcWithRealValues::testMaximum(JMkTaskItem& result, JMkTaskItem& task) {
    // The result of taskMaximum is not used here; the test reads kTaskMaximumPositive from the
    // task's flags afterwards, and a failure invalidates the calculation with both task names in
    // the message.
    taskMaximum(task);
    if (task.hasBits(kTaskFlags, kTaskMaximumPositive)) return true;
    invalidate();
    setMessage(kMsgMaximumNotNumber, std::vector<std::string>{result.name(), task.name()});
    return false;
}

void JCalcWithRealValues::checkResultTask(JQotBuffer& store, JMkTaskItem& result,
                                          const JItemList& tasks) {
    JCalcBase::checkResultTask(store, result, tasks);
    // The result is tested against itself, so a failing result is named twice in the message.
    testMaximum(result, result);
}

void JCalcWithRealValues::checkSourceTask(JQotBuffer& store, JMkTaskItem& result, JMkTaskItem& task,
                                          const JItemList& tasks, const JItemList& classes) {
    JCalcBase::checkSourceTask(store, result, task, tasks, classes);
    testMaximum(result, task);
}

void JCalcWithRealValues::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                                  const JItemList& tasks) {
    JCalcBase::prepare(store, classes, result, tasks);
    // The method flag is read once per calculation and kept for the kind to consult.
    m_ignoreMissing = store.methodFlag(kMethodIgnoreMissing);
}

// Values over the maximum keep a thousandth of their excess, which keeps their order: maximum 10
// and value 12 give 10.002. A negative value falls back to raw/1000 when raw is not negative (raw
// 3 gives 0.003), else to 0.
double JCalcWithRealValues::fitToMaximum(double maximum, double value, double raw) {
    if (value > maximum) return maximum + (value - maximum) / 1000.0;
    if (value >= 0.0) return value;
    if (raw >= 0.0) return raw / 1000.0;
    return 0.0;
}

// ---- JCalcByClass ----

void JCalcByClass::run(JQotBuffer& store, JMkTaskItem& result) {
    // The view is saved, and Restore's destructor puts it back, even when a hook throws.
    JItemList& view = store.view();
    const std::vector<JItem*> saved(view.begin(), view.end());
    struct Restore {
        JItemList& view;
        const std::vector<JItem*>& saved;
        ~Restore() {
            view.setCount(0);
            for (JItem* s : saved) view.push(s);
        }
    } restore{view, saved};
    for (JItem* klass : classes()) {
        // showClass sets the view for this class; beforeStudent then runs once per class with no
        // student, and afterStudent is never called on this path.
        store.showClass(klass);
        beforeStudent(store, result, nullptr, *klass, tasks(), classes());
        // A copy, so a hook that changes the view does not disturb the walk.
        const std::vector<JItem*> students(view.begin(), view.end());
        for (JItem* s : students) calculateStudent(classes(), tasks(), result, *s, *klass);
    }
}

// ---- JCalcByClassWithStats ----

void JCalcByClassWithStats::beforeStudent(JQotBuffer& store, JMkTaskItem& result, JItem* student,
                                          JItem& klass, const JItemList& tasks,
                                          const JItemList& classes) {
    JCalcByClass::beforeStudent(store, result, student, klass, tasks, classes);
    // Statistics are recomputed for each class, after showClass has set the view and before that
    // class's students are calculated.
    statisticsOfCalculation(store, result);
}

// ---- JCalcWithVisibleStudents ----

void JCalcWithVisibleStudents::prepare(JQotBuffer& store, const JItemList& classes,
                                       JMkTaskItem& result, const JItemList& tasks) {
    JCalcWithRealValues::prepare(store, classes, result, tasks);
    // Rebuilds the store's view from the chosen classes; run walks that view, so prepare must come
    // first.
    viewOfClasses(store, classes);
}

void JCalcWithVisibleStudents::run(JQotBuffer& store, JMkTaskItem& result) {
    // Walks the view in class order instead of all students, so a class listed twice is evaluated
    // twice.
    const std::vector<JItem*> students(store.view().begin(), store.view().end());
    walkStudents(store, result, students);
}

// ---- JCalcWithStats ----

void JCalcWithStats::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                             const JItemList& tasks) {
    JCalcWithVisibleStudents::prepare(store, classes, result, tasks);
    // Statistics are computed once per calculation, after the view is rebuilt.
    statisticsOfCalculation(store, result);
}

// ---- JCalcGrade ----

void JCalcGrade::checkResultTask(JQotBuffer&, JMkTaskItem&, const JItemList&) {
    // The result is a grade: its maximum is not tested.
}

void JCalcGrade::prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                         const JItemList& tasks) {
    JCalcWithVisibleStudents::prepare(store, classes, result, tasks);
    // The view is sorted by the first source task; with no source task it stays in class order.
    if (tasks.count() > 0) store.sortViewByTask(*tasks.at(0), true);
}

// ---- creating and parsing ----

JCalcBase* calcEngineOf(const JMkTaskItem& task) {
    // Null when the task has no engine or its engine is not a JCalcBase.
    return dynamic_cast<JCalcBase*>(task.calcEngine());
}

JCalcBase& createEngine(JMkTaskItem& task, JQotBuffer& store) {
    // The old object goes now unless a running calculate still holds it.
    task.setCalcEngine(nullptr);
    // The kind comes from the calculation text, and the stored type is rewritten only when it
    // differs.
    const int kind = calculationKind(task.getValue(kTaskCalculationArgs));
    if (task.getInt(kTaskCalculationType) != kind) task.setInt(kTaskCalculationType, kind);
    std::shared_ptr<JCalcBase> engine = createKindEngine(kind);
    // A kind without an engine falls back to the kCalcNone engine.
    if (!engine) engine = createKindEngine(kCalcNone);
    engine->attach(store);
    // The reference is taken before the shared pointer moves into the task; it stays valid while
    // the task keeps this engine.
    JCalcBase& ref = *engine;
    task.setCalcEngine(std::move(engine));
    return ref;
}

void parse(JCalcBase& calc, JQotBuffer& store, JMkTaskItem& task) {
    if (!calc.isAttached()) calc.attach(store);
    // Parsed stays false until the whole text is read; intValue and realValue can raise
    // JNumberFormatException, which leaves it false with the lists partly filled.
    calc.setParsed(false);
    JItemList& classes = calc.classes();
    JItemList& tasks = calc.tasks();
    classes.setCount(0);
    tasks.setCount(0);
    calc.textArgs().clear();
    calc.numberArgs().clear();

    // A copy: the lookups below set flags on items, never this text, but the walk must not
    // depend on that.
    const std::string text = task.getValue(kTaskCalculationArgs);
    // Tokens before the first section marker fall to the default case and are dropped.
    int state = kCalcSectionNone;
    bool kindPresent = false;
    for (std::string_view token : calculationTokens(text)) {
        const int marker = calculationMarkerSection(token);
        if (marker != kCalcSectionNone) {
            state = marker;
            continue;
        }
        switch (state) {
            case kCalcSectionClasses:
                // Unknown class IDs are skipped without a message; a repeated ID pushes its class
                // again. Parse only sets the chosen and used bits and clears none.
                if (JItem* klass = store.findClassByCreateID(intValue(token))) {
                    klass->setBits(kClassFlags, kClassChosen);
                    classes.push(klass);
                }
                break;
            case kCalcSectionTasks:
                if (JItem* source = store.findTaskByCreateID(intValue(token))) {
                    source->setBits(kTaskFlags, kTaskUsedByCalculation);
                    tasks.push(source);
                } else {
                    // An unknown task ID adds no entry but sets the check message naming this
                    // task.
                    calc.setMessage(kMsgCheckCalcTasks, std::vector<std::string>{task.name()});
                }
                break;
            case kCalcSectionKind:
                // Tokens in the kind section only record that the section exists.
                kindPresent = true;
                break;
            case kCalcSectionText:
                calc.textArgs().add(std::string(token));
                break;
            case kCalcSectionNumbers:
                calc.numberArgs().add(realValue(token));
                break;
            default:
                break;
        }
    }
    calc.setParsed(true);
    // A kind section with no classes chosen means every class of the store, each marked chosen as
    // an explicit listing would be.
    if (kindPresent && classes.isEmpty()) {
        for (JItem* klass : store.classes()) {
            klass->setBits(kClassFlags, kClassChosen);
            classes.push(klass);
        }
    }
}

}  // namespace qo
