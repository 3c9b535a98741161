// A full recalculation of the largest markbook (1,023 students in 30 classes, 200 tasks) with 60
// calculated tasks: Average, Weight, Standardise, Rank, Grade Cut-off and Quartiles, most over
// all 30 classes. The statistics the kinds take over their students inside the preparation are
// the cost that matters; a teacher waits for this after every edit that a calculation uses.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "calc/calc_base.h"
#include "calc/recalculation.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace {

std::string id(const qo::JItem* item) {
    return std::to_string(item->getInt(2));
}

struct CalculatedMarkbook {
    qo::JNotifyView hub;
    qo::JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};

    CalculatedMarkbook() {
        using namespace qo;
        for (int c = 0; c < kMaxClasses; ++c) store.newClass();
        for (int t = 0; t < kMaxTasks; ++t) {
            JMkTaskItem* task = store.newTask();
            task->set(kTaskName, "T" + std::to_string(t + 1));
            setTaskMaximumText(*task, "100");
        }
        uint32_t seed = 2026;
        for (int s = 0; s < kMaxStudents; ++s) {
            store.setCurrentClass(store.classes().at(s % kMaxClasses));
            JItem* student = store.newStudent();
            for (int k = 1; k <= 140; ++k) {  // the 140 tasks typed in
                seed = seed * 1103515245u + 12345u;
                const uint32_t r = (seed >> 8) % 1000;
                student->set(resultSlot(k),
                             r < 30 ? std::string("Abs")
                                    : std::to_string(r / 10) + "." + std::to_string(r % 10));
            }
        }
        // Tasks 141..200 are calculated; each uses typed tasks and some the calculated ones
        // before it.
        const char* kinds[] = {"Average", "Weight",      "Standardise",
                               "Rank",    "GradeCutoff", "Quartiles"};
        for (int i = 0; i < 60; ++i) {
            JMkTaskItem* r = static_cast<JMkTaskItem*>(store.tasks().at(140 + i));
            const std::string kind = kinds[i % 6];
            std::string classes;
            if (i % 5 == 4) {
                for (int c = 0; c < 3; ++c) classes += "|" + id(store.classes().at((i + c) % 30));
            } else {
                for (JItem* c : store.classes()) classes += "|" + id(c);
            }
            const JItem* s1 = store.tasks().at(i * 2 % 140);
            const JItem* s2 = store.tasks().at((i * 2 + 1) % 140);
            const JItem* s3 = i >= 6 ? store.tasks().at(140 + i - 6) : store.tasks().at(99);
            std::string tasks, texts, numbers;
            if (kind == "Average") {
                tasks = "|" + id(s1) + "|" + id(s2) + "|" + id(s3);
            } else if (kind == "Weight") {
                tasks = "|" + id(s1) + "|" + id(s2) + "|" + id(s3);
                numbers = "|40|30|30";
            } else if (kind == "Standardise") {
                tasks = "|" + id(s3);
                numbers = "|60|12.5|60|12.5";
            } else if (kind == "Rank") {
                tasks = "|" + id(s1);
            } else if (kind == "GradeCutoff") {
                tasks = "|" + id(s3);
                texts = "|A|B|C|D|E";
                numbers = "|80|70|60|50|0";
            } else {
                tasks = "|" + id(s2);
            }
            r->set(kTaskCalculationArgs, "MKCalc:|" + kind + "|MKClass:" + classes + "|MKTask:" +
                                             tasks + "|MKStrArg:" + texts + "|MKValArg:" + numbers);
            r->setBits(kTaskFlags, kTaskHasCalculation);
        }
        store.undoList().clearRecords();
        store.setCurrentClass(nullptr);
        store.rebuildView();
    }
};

void BM_RecalculateAll(benchmark::State& state) {
    static CalculatedMarkbook m;
    for (auto _ : state) {
        std::vector<std::string> messages = qo::recalculateAll(m.store);
        benchmark::DoNotOptimize(messages);
    }
}
BENCHMARK(BM_RecalculateAll)->Unit(benchmark::kMillisecond);

}  // namespace
