// The largest markbook the store accepts (1,023 students in 30 classes, 200 tasks): rebuilding
// the view and sorting it by one task's results happens on every refresh, and the statistics
// decode every result of every shown student.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace {

// Built once through markbook() and shared by every benchmark below; sortTask is the task whose
// results the results sort uses.
struct LargestMarkbook {
    qo::JNotifyView hub;
    qo::JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};
    qo::JMkTaskItem* sortTask = nullptr;

    LargestMarkbook() {
        for (int c = 0; c < qo::kMaxClasses; ++c) store.newClass();
        // The tasks are left unnamed and hold only the students' results.
        for (int t = 0; t < qo::kMaxTasks; ++t) store.newTask();
        // Index 57 is the 58th task.
        sortTask = static_cast<qo::JMkTaskItem*>(store.tasks().at(57));
        uint32_t seed = 2026;
        // Students go to classes in turn by s % kMaxClasses, e.g. with 30 classes student 31 goes
        // to the class at index 1.
        for (int s = 0; s < qo::kMaxStudents; ++s) {
            store.setCurrentClass(store.classes().at(s % qo::kMaxClasses));
            qo::JItem* student = store.newStudent();
            seed = seed * 1103515245u + 12345u;
            student->set(qo::kStudentFamily, "Family" + std::to_string(seed % 5000));
            student->set(qo::kStudentGiven, "Given" + std::to_string(seed % 97));
            for (int k = 1; k <= qo::kMaxTasks; ++k) {
                seed = seed * 1103515245u + 12345u;
                // r is 0 to 999: under 30 gives "Abs", about 3%, and the rest a one-decimal text,
                // e.g. r = 457 gives "45.7".
                const uint32_t r = (seed >> 8) % 1000;
                student->set(qo::resultSlot(k),
                             r < 30 ? std::string("Abs")
                                    : std::to_string(r / 10) + "." + std::to_string(r % 10));
            }
        }
        // The build leaves no undo records behind to grow or slow the timed calls.
        store.undoList().clearRecords();
        store.setCurrentClass(nullptr);  // all students
    }
};

LargestMarkbook& markbook() {
    static LargestMarkbook m;
    return m;
}

void BM_ViewRebuildAndResultsSort(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    for (auto _ : state) {
        // The view is rebuilt each iteration so that every sort starts from the unsorted view, not
        // from the previous run's order.
        m.store.rebuildView();
        m.store.sortViewByTask(*m.sortTask, true);
        benchmark::DoNotOptimize(m.store.view().at(0));
    }
}
BENCHMARK(BM_ViewRebuildAndResultsSort)->Unit(benchmark::kMillisecond);

void BM_ViewRebuildAndNameSort(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    for (auto _ : state) {
        m.store.rebuildView();
        m.store.sortView();
        benchmark::DoNotOptimize(m.store.view().at(0));
    }
}
BENCHMARK(BM_ViewRebuildAndNameSort)->Unit(benchmark::kMillisecond);

void BM_DecodeEveryResultOnce(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    // The view is built once outside the loop, so only decoding is timed: every task × every shown
    // student.
    m.store.rebuildView();
    for (auto _ : state) {
        // The sum goes to DoNotOptimize so the decoding is not removed; a new flags object is used
        // for each result.
        double sum = 0;
        for (qo::JItem* task : m.store.tasks())
            for (qo::JItem* s : m.store.view()) {
                qo::JResultFlags flags;
                sum += qo::resultValue(*s, *task, flags);
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DecodeEveryResultOnce)->Unit(benchmark::kMillisecond);

void BM_StatisticsOfEveryTask(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    // As in the decode benchmark, the view is built once and only the statistics are timed.
    m.store.rebuildView();
    for (auto _ : state) m.store.computeStatistics(true);
}
BENCHMARK(BM_StatisticsOfEveryTask)->Unit(benchmark::kMillisecond);

void BM_FullRefresh(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    for (auto _ : state) m.store.refreshView();
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
