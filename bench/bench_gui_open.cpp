// The window opening the largest markbook (1,023 students in 30 classes, 200 tasks, 60 of them
// calculated) and showing its grid: from a new process (forked from this one, so the Qt
// libraries are already mapped, but Qt itself not yet started) through the application object,
// the window, the open and the refresh to the first paint of the marks grid with the students
// in it. Wall-clock time, with the new process's processor time (cpu_ms) and peak memory
// (peak_MB) as counters.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "files/markbook_files.h"
#include "files/markbook_format.h"
#include "foundation/notify_view.h"
#include "grid_markbook.h"
#include "gui/main_window.h"
#include "gui/marks_grid.h"
#include "shell/command_line.h"

namespace {

struct LargestMarkbookOnDisk {
    std::string folder;
    std::string book;

    LargestMarkbookOnDisk() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qo-open-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        book = folder + "/largest.mk";
        qo::bench::writeMarkbookFromChild(book);
    }
    ~LargestMarkbookOnDisk() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Ends the process at the first paint of the grid that shows students.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(qo::gui::TmainQOT32& window) : m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_window.store().students().count() > 0) {
            const bool handled = QObject::eventFilter(watched, event);
            watched->event(event);  // the paint itself is part of the time
            std::fflush(stdout);
            ::_exit(0);
            return handled;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qo::gui::TmainQOT32& m_window;
};

[[noreturn]] void openInWindow(const std::string& folder, const std::string& book) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "qotally";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    qo::gui::TmainQOT32 window(qo::notifyView(), folder + "/settings", folder + "/data");
    window.setCommandLine(qo::parseCommandLine({book}, qo::fileSystemProbe()));
    FirstPaint paint(window);
    window.marksGrid()->viewport()->installEventFilter(&paint);
    window.show();
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ::_exit(1);
}

void BM_WindowOpensLargestMarkbook(benchmark::State& state) {
    static LargestMarkbookOnDisk files;
    double cpuSeconds = 0;
    long peakKB = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) openInWindow(files.folder, files.book);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        peakKB = std::max(peakKB, usage.ru_maxrss);
        cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        // The child ends without closing: its lock marker and backup stay behind.
        std::error_code ec;
        std::filesystem::remove(qo::lockMarkerPath(files.book), ec);
        std::filesystem::remove(qo::backupPath(files.book), ec);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the window did not show the markbook");
            break;
        }
    }
    // The processor time of the new process: on a busy machine the wall time waits for others.
    state.counters["cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    // The window's peak memory, the largest of the runs.
    state.counters["peak_MB"] = static_cast<double>(peakKB) / 1024.0;
}
BENCHMARK(BM_WindowOpensLargestMarkbook)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
