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

}  // namespace
