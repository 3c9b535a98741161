#pragma once

// The main window on the bundled sample markbook, started as "qotally sample.mk" from the data
// folder the sample was copied into, for the tests that need a real X server.

#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include "files/markbook_fixture.h"
#include "foundation/notify_view.h"
#include "gui/main_window.h"
#include "gui/marks_grid.h"
#include "model/qot_buffer.h"
#include "shell/command_line.h"

namespace qo::test {

inline bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Turns the event loop for the time given, or until done answers true.
template <typename Done>
bool processEventsUntil(int milliseconds, Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The folder the tests keep their screenshots in, for a person to look at.
inline QString screenshotFolder() {
    const QString folder = QString::fromUtf8(QO_BUILD_DIR) + "/screenshots";
    QDir().mkpath(folder);
    return folder;
}

inline void processEventsFor(int milliseconds) {
    processEventsUntil(milliseconds, [] { return false; });
}

struct SampleWindow {
    static constexpr int kSampleStudents = 75;

    SampleWindow()
        : window(hub, settings.path(), data.path(),
                 std::string(QO_SOURCE_DIR) + "/resources/sample") {}

    // Shows the window and waits until the sample is open and its grid drawn.
    bool open() {
        const std::string sample = data.file("sample.mk");
        if (!fileExists(sample)) return false;
        window.setCommandLine(parseCommandLine({sample}, fileSystemProbe()));
        window.show();
        const bool opened = processEventsUntil(10000, [&] {
            return window.store().fileName() == sample &&
                   window.store().students().count() == kSampleStudents && grid() != nullptr &&
                   grid()->gridGeometry().rowCount > 3;
        });
        processEventsFor(300);  // the first paint and any redraw posted by the open
        return opened;
    }

    // The marks page's main grid (a split view's second grid stands at its left).
    gui::MarksGrid* grid() { return window.marksGrid(); }
    JQotBuffer& store() { return window.store(); }

    TempDir settings;
    TempDir data;
    JNotifyView hub;
    gui::TmainQOT32 window;
};

}  // namespace qo::test
