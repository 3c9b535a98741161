// The marks grid on the largest markbook (1,023 students in 30 classes, 200 tasks, 60 of them
// calculated, all students shown): committing one typed entry with the refresh that follows it
// (the recalculation, the view rebuilt and sorted), and reading the cells of one screenful
// (40 rows by 20 task columns plus the header and name columns) as a repaint does.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/recalculation.h"
#include "dialogs/fixed_answers.h"
#include "editing/cell_model.h"
#include "editing/qot_ui_tool.h"
#include "foundation/clipboard.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace {

std::string id(const qo::JItem* item) {
    return std::to_string(item->getInt(2));
}

struct GridMarkbook {
    qo::JNotifyView hub;
    qo::JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};
    qo::FixedAnswers dialogs;
    qo::JQotUITool tool{store, dialogs, qo::JClipboard::instance()};

    GridMarkbook() {
        using namespace qo;
        for (int c = 0; c < kMaxClasses; ++c) store.newClass();
        for (int t = 0; t < kMaxTasks; ++t) {
            JMkTaskItem* task = store.newTask();
            task->set(kTaskName, "Task number " + std::to_string(t + 1));
            task->setInt(kTaskDecimalPlaces, t % 3);
            setTaskMaximumText(*task, "100");
        }
        uint32_t seed = 2026;
        for (int s = 0; s < kMaxStudents; ++s) {
            store.setCurrentClass(store.classes().at(s % kMaxClasses));
            JItem* student = store.newStudent();
            student->set(kStudentFamily, "Family" + std::to_string(s));
            student->set(kStudentGiven, "Given" + std::to_string(s));
            for (int k = 1; k <= 140; ++k) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t r = (seed >> 8) % 1000;
                student->set(resultSlot(k),
                             r < 30 ? std::string("Abs")
                                    : std::to_string(r / 10) + "." + std::to_string(r % 10));
            }
        }
        const char* kinds[] = {"Average", "Weight",      "Standardise",
                               "Rank",    "GradeCutoff", "Quartiles"};
        for (int i = 0; i < 60; ++i) {
            auto* r = static_cast<JMkTaskItem*>(store.tasks().at(140 + i));
            const std::string kind = kinds[i % 6];
            std::string classes;
            for (JItem* c : store.classes()) classes += "|" + id(c);
            const JItem* s1 = store.tasks().at(i * 2 % 140);
            const JItem* s2 = store.tasks().at((i * 2 + 1) % 140);
            const JItem* s3 = i >= 6 ? store.tasks().at(140 + i - 6) : store.tasks().at(99);
            std::string tasks = "|" + id(s1) + "|" + id(s2) + "|" + id(s3);
            std::string texts;
            std::string numbers;
            if (kind == "Weight") {
                numbers = "|40|30|30";
            } else if (kind == "Standardise") {
                tasks = "|" + id(s3);
                numbers = "|60|12.5|60|12.5";
            } else if (kind == "Rank" || kind == "Quartiles") {
                tasks = "|" + id(s1);
            } else if (kind == "GradeCutoff") {
                tasks = "|" + id(s3);
                texts = "|A|B|C|D|E";
                numbers = "|80|70|60|50|0";
            }
            r->set(kTaskCalculationArgs, "MKCalc:|" + kind + "|MKClass:" + classes + "|MKTask:" +
                                             tasks + "|MKStrArg:" + texts + "|MKValArg:" + numbers);
            r->setBits(kTaskFlags, kTaskHasCalculation);
        }
        store.setCurrentClass(nullptr);
        store.refreshView();
        store.undoList().clearRecords();
    }
};

GridMarkbook& markbook() {
    static GridMarkbook m;
    return m;
}

// One entry as the grid makes it: the editor opens (the student is recorded for undo), the
// text is stored, the teacher moves to the next student and the refresh runs.
void BM_CommitEntryWithRefresh(benchmark::State& state) {
    GridMarkbook& m = markbook();
    qo::JQotCellModel& cells = m.tool.cells();
    const int column = qo::kGridFirstTaskColumn + 5;  // a task three calculations use
    int row = qo::kGridFirstStudentRow;
    int value = 0;
    for (auto _ : state) {
        cells.setCurrentCell(row, column);
        cells.beginEdit(row, column);
        cells.setCellText(row, column, std::to_string(40 + value % 60));
        cells.setCurrentCell(row + 1, column);
        m.store.refreshView();
        m.store.undoList().clearRecords();
        ++value;
        row = qo::kGridFirstStudentRow + value % 500;
    }
}
BENCHMARK(BM_CommitEntryWithRefresh)->Unit(benchmark::kMillisecond);

// The model side of painting one screen: texts, formats and marks of every visible cell.
void BM_VisibleCellTexts(benchmark::State& state) {
    GridMarkbook& m = markbook();
    qo::JQotCellModel& cells = m.tool.cells();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int row = 0; row < 43; ++row) {
            const int r = row < 3 ? row : row + 200;
            for (int column = 0; column < 27; ++column) {
                const int c = column < 7 ? column : column + 100;
                bytes += cells.cellText(r, c).size();
                bytes += static_cast<std::size_t>(cells.cellFormat(r, c).alignment);
                bytes += cells.cellMarks(r, c);
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_VisibleCellTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
