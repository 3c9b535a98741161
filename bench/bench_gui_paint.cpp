// Painting the marks grid: one full repaint of the cells a 1920 x 1080 grid shows of the
// largest markbook (1,023 students in 30 classes, 200 tasks, 60 of them calculated), into an
// image of that size, as the paint event draws them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSize>

#include "grid_markbook.h"
#include "gui/marks_grid.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

QApplication& application() {
    // No display is needed: the offscreen platform, unless the caller chose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_gui_paint";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

void BM_PaintVisibleCells(benchmark::State& state) {
    application();
    qo::bench::GridMarkbook& m = qo::bench::markbook();
    qo::gui::MarksGrid grid(m.store, m.dialogs);
    grid.resize(kWidth, kHeight);
    const QSize size(kWidth, kHeight);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Scrolled into the middle of the markbook, where every cell shows a result.
    grid.selectCell(qo::kGridFirstStudentRow + 410, qo::kGridFirstTaskColumn + 105);
    grid.verticalScrollBar()->setValue(400);
    grid.horizontalScrollBar()->setValue(100);
    for (auto _ : state) {
        QPainter painter(&image);
        grid.paintCells(painter, size);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintVisibleCells)->Unit(benchmark::kMillisecond);

// One committed entry through the refresh to the repainted screen: on a task three calculations
// use (argument 5) and on one no calculation uses (argument 130). The first refresh of the loop
// recalculates everything; the others only what the entry changed.
void BM_CommitEntryAndRepaint(benchmark::State& state) {
    application();
    qo::bench::GridMarkbook& m = qo::bench::markbook();
    qo::gui::MarksGrid grid(m.store, m.dialogs);
    grid.resize(kWidth, kHeight);
    const QSize size(kWidth, kHeight);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    grid.selectCell(qo::kGridFirstStudentRow + 410, qo::kGridFirstTaskColumn + 105);
    grid.verticalScrollBar()->setValue(400);
    grid.horizontalScrollBar()->setValue(100);
    qo::JQotCellModel& cells = m.tool.cells();
    const int column = qo::kGridFirstTaskColumn + static_cast<int>(state.range(0));
    int value = 0;
    for (auto _ : state) {
        const int row = qo::kGridFirstStudentRow + value % 500;
        cells.setCurrentCell(row, column);
        cells.beginEdit(row, column);
        cells.setCellText(row, column, std::to_string(40 + value % 60));
        cells.setCurrentCell(row + 1, column);
        m.store.refreshView();
        QPainter painter(&image);
        grid.paintCells(painter, size);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        m.store.undoList().clearRecords();
        ++value;
    }
}
BENCHMARK(BM_CommitEntryAndRepaint)->Arg(5)->Arg(130)->Unit(benchmark::kMillisecond);

}  // namespace
