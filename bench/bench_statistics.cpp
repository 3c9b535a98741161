// The statistics tables and the estimates on the largest markbook (1,023 students in 30
// classes, 200 tasks with results and a few missing ones): what a teacher waits for after
// choosing View statistics, Count results or Finish in the Estimate Assistant.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/estimates.h"
#include "calc/statistics.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace {

struct LargestMarkbook {
    qo::JNotifyView hub;
    qo::JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};

    LargestMarkbook() {
        using namespace qo;
        for (int c = 0; c < kMaxClasses; ++c) store.newClass();
        for (int t = 0; t < kMaxTasks; ++t) {
            JMkTaskItem* task = store.newTask();
            std::string name = std::to_string(t + 1);
            name.insert(name.begin(), 'T');
            task->set(kTaskName, name);
            setTaskMaximumText(*task, "100");
        }
        uint32_t seed = 2026;
        for (int s = 0; s < kMaxStudents; ++s) {
            store.setCurrentClass(store.classes().at(s % kMaxClasses));
            JItem* student = store.newStudent();
            for (int k = 1; k <= kMaxTasks; ++k) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t r = (seed >> 8) % 1000;
                student->set(resultSlot(k),
                             r < 30   ? std::string()
                             : r < 40 ? std::string("Abs")
                                      : std::to_string(r / 10) + "." + std::to_string(r % 10));
            }
        }
        store.undoList().clearRecords();
        store.setCurrentClass(nullptr);
        store.rebuildView();
        store.computeStatistics(true);
    }
    qo::JMkTaskItem& task() { return *static_cast<qo::JMkTaskItem*>(store.tasks().at(0)); }
};

LargestMarkbook& markbook() {
    static LargestMarkbook m;
    return m;
}

void BM_ViewStatistics(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    for (auto _ : state) benchmark::DoNotOptimize(qo::viewStatistics(m.store, m.task()));
}
BENCHMARK(BM_ViewStatistics)->Unit(benchmark::kMillisecond);

void BM_CountResults(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    for (auto _ : state) benchmark::DoNotOptimize(qo::countResults(m.store, m.task()));
}
BENCHMARK(BM_CountResults)->Unit(benchmark::kMillisecond);

// Every missing result of one task estimated from the other 199 (the estimates are taken back
// out of the slots between runs, which is not timed).
void BM_EstimateTask(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    std::vector<std::pair<qo::JItem*, std::string>> before;
    for (qo::JItem* s : m.store.students())
        before.emplace_back(s, std::string(qo::resultText(*s, m.task())));
    for (auto _ : state) {
        benchmark::DoNotOptimize(qo::estimateTask(m.store, m.task()));
        state.PauseTiming();
        for (auto& [s, text] : before) s->set(qo::resultSlot(m.task().key()), text);
        m.store.undoList().clearRecords();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EstimateTask)->Unit(benchmark::kMillisecond);

}  // namespace
