#include "calc/refresh.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

#include "calc/calc_base.h"
#include "calc/combining.h"
#include "calc/grading.h"
#include "calc/recalculation.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {

namespace {

// Task flag bits no calculation and no statistics read: tags, the changed mark, and the cached
// maximum (derived from the Maximum text, which is compared itself).
constexpr int32_t kTaskFlagsIgnored =
    kTaskTagged | kTaskResultsChanged | kTaskLastTagged | kTaskMaximumCached | kTaskMaximumPositive;

bool isStatisticsField(int field) {
    return field >= kTaskMean && field <= kTaskMale;
}

// Every task field a calculation or the statistics may read, as one text: all but the name,
// the note, the order, the statistics themselves and the engine.
std::string taskDefinition(const JItem& task) {
    std::string text;
    const int n = task.descriptor().fieldCount();
    for (int f = 0; f < n; ++f) {
        if (f == kTaskName || f == kTaskNote || f == kTaskSequence || f == kTaskCalcEngine ||
            isStatisticsField(f))
            continue;
        if (f == kTaskFlags)
            text += std::to_string(task.getInt(f) & ~kTaskFlagsIgnored);
        else
            text += task.getText(f);
        text += '\t';
    }
    return text;
}

// Whether the maximum is cached: the checks of a calculation and the statistics (at a result
// that is no number) cache it, a Rank's new maximum clears it, and the bits are saved with the
// flags. What a recalculation leaves there depends on which steps ran.
int32_t cachedMaximumBits(const JItem& task) {
    return task.getInt(kTaskFlags) & (kTaskMaximumCached | kTaskMaximumPositive);
}

// The statistics fields, and the cached maximum the statistics may set again.
std::string taskStatistics(const JItem& task) {
    std::string text = std::to_string(cachedMaximumBits(task));
    for (int f = kTaskMean; f <= kTaskMale; ++f) {
        text += task.getText(f);
        text += '\t';
    }
    return text;
}

template <typename List>
bool sameSerials(const List& list, const std::vector<uint64_t>& serials) {
    if (static_cast<std::size_t>(list.count()) != serials.size()) return false;
    for (std::size_t i = 0; i < serials.size(); ++i)
        if (list.at(static_cast<int>(i))->serial() != serials[i]) return false;
    return true;
}

std::vector<uint64_t> serialsOf(const JItemList& list) {
    std::vector<uint64_t> serials;
    serials.reserve(static_cast<std::size_t>(list.count()));
    for (const JItem* item : list) serials.push_back(item->serial());
    return serials;
}

bool sameTexts(const JItemList& list, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (list.at(static_cast<int>(i))->toString() != texts[i]) return false;
    return true;
}

std::vector<std::string> textsOf(const JItemList& list) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(list.count()));
    for (const JItem* item : list) texts.push_back(item->toString());
    return texts;
}

// The calculated tasks that use themselves through a chain of calculated tasks: their results
// change at every recalculation, whatever changed before.
std::vector<const JItem*> tasksInCycles(const std::vector<JMkTaskItem*>& calculated) {
    std::unordered_map<const JItem*, int> index;
    for (std::size_t i = 0; i < calculated.size(); ++i)
        index.emplace(calculated[i], static_cast<int>(i));
    const std::size_t n = calculated.size();
    std::vector<std::vector<int>> uses(n);
    for (std::size_t i = 0; i < n; ++i)
        if (const JCalcBase* calc = calcEngineOf(*calculated[i]))
            for (const JItem* source : calc->tasks()) {
                const auto it = index.find(source);
                if (it != index.end()) uses[i].push_back(it->second);
            }
    // Tarjan's strongly connected components; the depth is bounded by the 200 tasks.
    std::vector<int> order(n, -1);
    std::vector<int> low(n, 0);
    std::vector<bool> onStack(n, false);
    std::vector<int> stack;
    std::vector<const JItem*> cyclic;
    int counter = 0;
    const auto visit = [&](auto&& self, int v) -> void {
        order[static_cast<std::size_t>(v)] = low[static_cast<std::size_t>(v)] = counter++;
        stack.push_back(v);
        onStack[static_cast<std::size_t>(v)] = true;
        for (int w : uses[static_cast<std::size_t>(v)]) {
            if (order[static_cast<std::size_t>(w)] < 0) {
                self(self, w);
                low[static_cast<std::size_t>(v)] =
                    std::min(low[static_cast<std::size_t>(v)], low[static_cast<std::size_t>(w)]);
            } else if (onStack[static_cast<std::size_t>(w)]) {
                low[static_cast<std::size_t>(v)] =
                    std::min(low[static_cast<std::size_t>(v)], order[static_cast<std::size_t>(w)]);
            }
        }
        if (low[static_cast<std::size_t>(v)] != order[static_cast<std::size_t>(v)]) return;
        std::vector<int> component;
        int w = -1;
        do {
            w = stack.back();
            stack.pop_back();
            onStack[static_cast<std::size_t>(w)] = false;
            component.push_back(w);
        } while (w != v);
        const auto& own = uses[static_cast<std::size_t>(v)];
        if (component.size() > 1 || std::find(own.begin(), own.end(), v) != own.end())
            for (int c : component) cyclic.push_back(calculated[static_cast<std::size_t>(c)]);
    };
    for (std::size_t v = 0; v < n; ++v)
        if (order[v] < 0) visit(visit, static_cast<int>(v));
    return cyclic;
}

std::vector<uint64_t> serialsOf(const std::vector<JMkTaskItem*>& tasks) {
    std::vector<uint64_t> serials;
    serials.reserve(tasks.size());
    for (const JItem* t : tasks) serials.push_back(t->serial());
    return serials;
}

}  // namespace

bool RefreshRecord::needsFullRecalculation(const JQotBuffer& store) const {
    if (!m_held || m_everyTaskStatistics != JCalcBase::statisticsOfEveryTask()) return true;
    const JItemList& students = store.students();
    if (!sameSerials(students, m_students)) return true;
    for (std::size_t r = 0; r < m_students.size(); ++r)
        if (students.at(static_cast<int>(r))->getInt(kStudentClassKey) != m_classKeys[r])
            return true;
    const JItemList& tasks = store.tasks();
    if (!sameSerials(tasks, m_tasks)) return true;
    for (std::size_t t = 0; t < m_tasks.size(); ++t)
        if (taskDefinition(*tasks.at(static_cast<int>(t))) != m_taskDefinitions[t]) return true;
    return !sameSerials(store.classes(), m_classes) || !sameTexts(store.classes(), m_classTexts) ||
           !sameSerials(store.preferences(), m_preferences) ||
           !sameTexts(store.preferences(), m_preferenceTexts);
}

bool RefreshRecord::needsAllStatistics(const JQotBuffer& store) const {
    if (!sameSerials(store.view(), m_view)) return true;
    const JItemList& students = store.students();
    for (std::size_t r = 0; r < m_male.size(); ++r)
        if (students.at(static_cast<int>(r))->hasBits(kStudentFlags, kStudentMale) != m_male[r])
            return true;
    return false;
}

bool RefreshRecord::shownStudentsDiffer(const JQotBuffer& store) const {
    if (static_cast<std::size_t>(store.view().count()) != m_view.size()) return true;
    std::vector<uint64_t> now = serialsOf(store.view());
    std::vector<uint64_t> then = m_view;
    std::sort(now.begin(), now.end());
    std::sort(then.begin(), then.end());
    return now != then;
}

bool RefreshRecord::statisticsDiffer(const JQotBuffer& store, int taskIndex) const {
    return taskStatistics(*store.tasks().at(taskIndex)) !=
           m_taskStatistics[static_cast<std::size_t>(taskIndex)];
}

bool RefreshRecord::definitionDiffers(const JItem& task) const {
    const auto at = std::find(m_tasks.begin(), m_tasks.end(), task.serial());
    if (at == m_tasks.end()) return true;
    const auto i = static_cast<std::size_t>(at - m_tasks.begin());
    return cachedMaximumBits(task) != m_cachedMaximum[i] ||
           taskDefinition(task) != m_taskDefinitions[i];
}

bool RefreshRecord::posted(uint64_t taskSerial) const {
    return std::binary_search(m_posted.begin(), m_posted.end(), taskSerial);
}

void RefreshRecord::take(const JQotBuffer& store, const std::vector<uint64_t>& postedNow,
                         const std::vector<uint64_t>& evaluatedNow) {
    m_everyTaskStatistics = JCalcBase::statisticsOfEveryTask();
    m_students = serialsOf(store.students());
    m_classKeys.clear();
    m_male.clear();
    for (const JItem* s : store.students()) {
        m_classKeys.push_back(s->getInt(kStudentClassKey));
        m_male.push_back(s->hasBits(kStudentFlags, kStudentMale));
    }
    m_tasks = serialsOf(store.tasks());
    m_taskDefinitions.clear();
    m_taskStatistics.clear();
    m_cachedMaximum.clear();
    for (const JItem* t : store.tasks()) {
        m_taskDefinitions.push_back(taskDefinition(*t));
        m_cachedMaximum.push_back(cachedMaximumBits(*t));
        m_taskStatistics.push_back(taskStatistics(*t));
    }
    m_classes = serialsOf(store.classes());
    m_classTexts = textsOf(store.classes());
    m_preferences = serialsOf(store.preferences());
    m_preferenceTexts = textsOf(store.preferences());
    m_view = serialsOf(store.view());
    // A task evaluated now posted or not by what it did now; one left alone keeps its mark.
    std::vector<uint64_t> kept;
    for (uint64_t serial : m_posted)
        if (std::find(evaluatedNow.begin(), evaluatedNow.end(), serial) == evaluatedNow.end() &&
            std::find(m_tasks.begin(), m_tasks.end(), serial) != m_tasks.end())
            kept.push_back(serial);
    kept.insert(kept.end(), postedNow.begin(), postedNow.end());
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    m_posted = std::move(kept);
    m_held = true;
}

std::vector<std::string> refreshCalculations(JQotBuffer& store, RefreshRecord& record) {
    store.decodeResults();
    DecodedResults& changes = store.decodedResults();
    std::vector<std::string> posted;
    std::vector<JMkTaskItem*> posting;
    std::vector<JMkTaskItem*> evaluated;
    const bool full = changes.itemsReplaced() || record.needsFullRecalculation(store);
    if (full) {
        posted = recalculateAll(store, &posting, &evaluated);
    } else {
        // The same steps, each only where its inputs changed. Flags bit 32, the classes' bit 4
        // and Reserved A hold what the last recalculation left: the definitions are unchanged,
        // so parsing sets the same bits again and the weights shown are the same.
        std::vector<const JItem*> cyclic;
        bool cyclesFound = false;
        const JItem* appearance = store.preference(kPrefAppearance);
        const bool weightsShown =
            appearance != nullptr && appearance->hasBits(kPrefFlags, kAppearShowWeightOnTagRow);
        // Kinds that leave a value outside their result task, in a field every calculation of
        // the kind writes: the student's rank text, the weights shown on the sources. The last
        // one in the order decides it, so once one of them runs every later one runs too.
        bool rankRan = false;
        bool weightRan = false;
        // A Rank writes its maximum, which clears the cached maximum; the statistics cache it
        // again when a shown student's rank is no number. So with other students shown every
        // Rank runs, as it would in a full recalculation. The view's order is no input of a
        // Rank (it ranks over views of its own), only of the statistics, whose sums follow it:
        // a view sorted anew after the last refresh takes every task's statistics again.
        const bool viewChanged = record.needsAllStatistics(store);
        const bool shownChanged = viewChanged && record.shownStudentsDiffer(store);
        const auto select = [&](JMkTaskItem& task) {
            JCalcBase* calc = calcEngineOf(task);
            if (!cyclesFound) {
                // The order is known by now: every engine was created and parsed.
                std::vector<JMkTaskItem*> calculated;
                for (JMkTaskItem* t : store.taskItems()) {
                    const JCalcBase* c = calcEngineOf(*t);
                    if (c != nullptr && c->kind() != kCalcNone && c->kind() >= 0)
                        calculated.push_back(t);
                }
                cyclic = tasksInCycles(calculated);
                cyclesFound = true;
            }
            const bool rank = dynamic_cast<JCalcRank*>(calc) != nullptr;
            const bool weight = weightsShown && dynamic_cast<JCalcWeight*>(calc) != nullptr;
            bool run = (rank && (rankRan || shownChanged)) || (weight && weightRan) ||
                       record.posted(task.serial()) || changes.resultsChanged(task.key()) ||
                       record.definitionDiffers(task) ||
                       std::find(cyclic.begin(), cyclic.end(), &task) != cyclic.end();
            // A source's results, or its maximum (a Rank writes the number it ranked there, and
            // the checks cache it again).
            for (std::size_t i = 0; !run && i < static_cast<std::size_t>(calc->tasks().count());
                 ++i) {
                const JItem& source = *calc->tasks().at(static_cast<int>(i));
                run = changes.resultsChanged(source.key()) || record.definitionDiffers(source);
            }
            rankRan = rankRan || (run && rank);
            weightRan = weightRan || (run && weight);
            return run;
        };
        evaluateInOrder(store, select, posted, &posting, &evaluated);

        std::vector<JItem*> stale;
        const bool all = viewChanged;
        for (int i = 0; i < store.tasks().count(); ++i) {
            JItem* task = store.tasks().at(i);
            if (all || changes.resultsChanged(task->key()) || record.statisticsDiffer(store, i))
                stale.push_back(task);
        }
        store.computeStatistics(true, stale);
    }
    if (!full) {
        store.clearModeBits(kModeRecalcPending);
        store.setModeBits(kModeStatisticsStale);
    }
    record.take(store, serialsOf(posting), serialsOf(evaluated));
    changes.forgetChanges();
    return posted;
}

}  // namespace qo
