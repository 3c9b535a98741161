#include "calc/recalculation.h"

#include <functional>
#include <memory>
#include <unordered_map>

#include "calc/refresh.h"
#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo {

namespace {

void postError(JQotBuffer& store, std::string text, std::vector<std::string>* posted) {
    if (posted != nullptr) posted->push_back(text);
    store.hub().showError(std::move(text));
}

bool isCalculated(const JItem& task) {
    const JCalcBase* calc = calcEngineOf(static_cast<const JMkTaskItem&>(task));
    return calc != nullptr && calc->kind() != kCalcNone && calc->kind() >= 0;
}

// Puts the saved view back and marks exactly its students shown, whatever happened.
class ViewGuard {
public:
    explicit ViewGuard(JQotBuffer& store)
        : m_store(store), m_saved(store.view().begin(), store.view().end()) {}
    ~ViewGuard() {
        JItemList& view = m_store.view();
        view.setCount(0);
        for (JItem* s : m_saved) view.push(s);
        m_store.markShown();
    }
    ViewGuard(const ViewGuard&) = delete;
    ViewGuard& operator=(const ViewGuard&) = delete;

private:
    JQotBuffer& m_store;
    std::vector<JItem*> m_saved;
};

}  // namespace

std::vector<JMkTaskItem*> calculationOrder(JQotBuffer& store) {
    const std::vector<JMkTaskItem*> all = store.taskItems();
    for (JMkTaskItem* task : all) {
        JCalcBase& calc = createEngine(*task, store);
        if (calc.kind() == kCalcNone) continue;
        try {
            parse(calc, store, *task);
        } catch (const PException&) {
            // Reported by calculate, which parses an unparsed object again inside its guard.
            calc.setParsed(false);
        }
    }

    enum State { kNew = 0, kVisiting = 1, kPlaced = 2 };
    std::unordered_map<const JItem*, int> state;
    std::vector<JMkTaskItem*> order;
    order.reserve(all.size());
    // Recursion depth is bounded by the number of tasks (200).
    const auto visit = [&](auto&& self, JMkTaskItem& task) -> void {
        state[&task] = kVisiting;
        if (JCalcBase* calc = calcEngineOf(task)) {
            for (JItem* source : calc->tasks()) {
                if (!isCalculated(*source)) continue;
                const auto it = state.find(source);
                if (it != state.end() && it->second != kNew) continue;
                self(self, static_cast<JMkTaskItem&>(*source));
            }
        }
        state[&task] = kPlaced;
        order.push_back(&task);
    };
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        JMkTaskItem& task = **it;
        if (!isCalculated(task)) continue;
        const auto s = state.find(&task);
        if (s != state.end() && s->second != kNew) continue;
        visit(visit, task);
    }
    return order;
}

void calculate(JCalcBase& calc, JQotBuffer& store, JMkTaskItem& result) {
    calculate(calc, store, result, nullptr);
}

void calculate(JCalcBase& calc, JQotBuffer& store, JMkTaskItem& result,
               std::vector<std::string>* posted) {
    if (result.hasBits(kTaskFlags, kTaskFrozen)) return;
    // Nothing done during the evaluation may destroy the object (createEngine on this task).
    const std::shared_ptr<JCalcBase> keep = calc.weak_from_this().lock();
    ViewGuard view(store);
    try {
        if (!calc.isAttached()) calc.attach(store);
        if (!calc.isParsed()) parse(calc, store, result);
        calc.resetEvaluation();
        JItemList& classes = calc.classes();
        JItemList& tasks = calc.tasks();
        calc.checkResultTask(store, result, tasks);
        for (int i = 0; i < classes.count(); ++i)
            calc.checkClass(store, result, *classes.at(i), tasks, classes);
        for (int i = 0; i < tasks.count(); ++i)
            calc.checkSourceTask(store, result, static_cast<JMkTaskItem&>(*tasks.at(i)), tasks,
                                 classes);
        calc.prepare(store, classes, result, tasks);
        if (!calc.isValid()) {
            // The result task stays exactly as it was: no run, and no finish either, since a
            // finish writes results (Weight) or the maximum (Rank).
            postError(store, calc.message(), posted);
        } else if (calc.evaluates()) {
            calc.run(store, result);
            calc.finish(store, classes, result, tasks);
        }
        calc.cleanUp(store, classes, result, tasks);
    } catch (const PException& e) {
        postError(store, formatMessage(kMsgCalcError, {}, {result.name(), e.text()}), posted);
        // Best effort: let the kind drop its scratch state (run-time flags on the sources).
        if (calc.isAttached()) {
            try {
                calc.cleanUp(store, calc.classes(), result, calc.tasks());
            } catch (const PException&) {
            }
        }
    }
}

std::vector<std::string> recalculateAll(JQotBuffer& store) {
    return recalculateAll(store, nullptr, nullptr);
}

std::vector<std::string> recalculateAll(JQotBuffer& store, std::vector<JMkTaskItem*>* postingTasks,
                                        std::vector<JMkTaskItem*>* evaluatedTasks) {
    std::vector<std::string> posted;
    // Every calculation reads its sources and the statistics read every task.
    store.decodeResults();
    for (JItem* task : store.tasks()) {
        task->clearBits(kTaskFlags, kTaskUsedByCalculation);
        task->set(kTaskReservedA, std::string());
    }
    for (JItem* klass : store.classes()) klass->clearBits(kClassFlags, kClassChosen);
    evaluateInOrder(store, nullptr, posted, postingTasks, evaluatedTasks);
    store.computeStatistics(true);
    store.clearModeBits(kModeRecalcPending);
    store.setModeBits(kModeStatisticsStale);
    return posted;
}

void evaluateInOrder(JQotBuffer& store, const std::function<bool(JMkTaskItem&)>& select,
                     std::vector<std::string>& posted, std::vector<JMkTaskItem*>* postingTasks,
                     std::vector<JMkTaskItem*>* evaluatedTasks) {
    for (JMkTaskItem* task : calculationOrder(store)) {
        JCalcBase* calc = calcEngineOf(*task);
        if (calc == nullptr) continue;
        if (select && !select(*task)) continue;
        if (evaluatedTasks != nullptr) evaluatedTasks->push_back(task);
        const std::size_t before = posted.size();
        // The task owns the object; this reference keeps it for the whole step.
        const std::shared_ptr<JCalcBase> keep = calc->shared_from_this();
        calculate(*calc, store, *task, &posted);
        // An invalid calculation's message was shown by calculate already; showing it a second
        // time would only double the error line.
        if (calc->hasMessage() && calc->isValid())
            postError(store, formatMessage(kMsgCalcPosting, {}, {calc->message()}), &posted);
        if (postingTasks != nullptr && posted.size() != before) postingTasks->push_back(task);
    }
}

void recalculateForReport(JQotBuffer& store) {
    if (!store.runRecalculation()) recalculateAll(store);
}

void installRecalculation(JQotBuffer& store) {
    // The hook owns the record of the last refresh, so it goes with the store.
    auto record = std::make_shared<RefreshRecord>();
    store.setRecalculationHook([record](JQotBuffer& s) { refreshCalculations(s, *record); });
}

}  // namespace qo
