// The marks grid on the largest markbook (1,023 students in 30 classes, 200 tasks, 60 of them
// calculated, all students shown): committing one typed entry with the refresh that follows it
// (the recalculation, the view rebuilt and sorted), and reading the cells of one screenful
// (40 rows by 20 task columns plus the header and name columns) as a repaint does.
#include <benchmark/benchmark.h>

#include <string>

#include "grid_markbook.h"

namespace {

using qo::bench::GridMarkbook;
using qo::bench::markbook;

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

// What a repaint of one screen reads of the model: texts, formats and marks of every visible
// cell (43 rows by 27 columns, scrolled into the middle of the markbook).
std::size_t readVisibleCells(qo::JQotCellModel& cells) {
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
    return bytes;
}

// One committed entry through the refresh to the cells the repaint reads, on a task three
// calculations use (argument 5) and on one no calculation uses (argument 130). The first
// refresh of the loop recalculates everything; the others only what the entry changed.
void BM_CommitEntryToVisibleGrid(benchmark::State& state) {
    GridMarkbook& m = markbook();
    qo::JQotCellModel& cells = m.tool.cells();
    const int column = qo::kGridFirstTaskColumn + static_cast<int>(state.range(0));
    int row = qo::kGridFirstStudentRow;
    int value = 0;
    for (auto _ : state) {
        cells.setCurrentCell(row, column);
        cells.beginEdit(row, column);
        cells.setCellText(row, column, std::to_string(40 + value % 60));
        cells.setCurrentCell(row + 1, column);
        m.store.refreshView();
        benchmark::DoNotOptimize(readVisibleCells(cells));
        m.store.undoList().clearRecords();
        ++value;
        row = qo::kGridFirstStudentRow + value % 500;
    }
}
BENCHMARK(BM_CommitEntryToVisibleGrid)->Arg(5)->Arg(130)->Unit(benchmark::kMillisecond);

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
