// qotally: the markbook's desktop window. A run with a batch switch ("/x", "/u", "/i") does its
// work without a window and needs no display.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

#include "files/markbook_files.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/output_file.h"
#include "foundation/resource_strings.h"
#include "foundation/trace_log.h"
#include "gui/app_icons.h"
#include "gui/main_window.h"
#include "popups/popups.h"
#include "shell/batch_runner.h"
#include "shell/command_line.h"
#include "shell/start_up.h"

namespace {

// Qt needs a display for its windows; without one, say so plainly instead of aborting.
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Qt must not see an exception leave an event handler: one that escapes a command is caught
// here and reported by the window as an internal error, and the program carries on.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    void setWindow(qo::gui::TmainQOT32* window) { m_window = window; }

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            report(e.what());
        } catch (...) {
            report("unknown exception");
        }
        return false;
    }

private:
    void report(const char* text) {
        if (m_window != nullptr)
            m_window->reportUnhandledError(text);
        else
            std::fprintf(stderr, "qotally: %s\n", text);
    }
    qo::gui::TmainQOT32* m_window = nullptr;
};

// The questions a packager or a user asks from a terminal, answered before anything is touched.
bool answeredInformation(int argc, char* argv[]) {
    if (argc != 2) return false;
    const std::string option = argv[1];
    if (option == "--version") {
        std::printf("qotally %s\n%s\n", QO_VERSION, qo::message(qo::kMsgLicence).c_str());
        return true;
    }
    if (option == "--help") {
        std::printf(
            "usage: qotally [BOOK.mk] [-x OUT.csv | -u TABLE | -i TABLE] [/s] [--trace]\n\n"
            "Opens the markbook BOOK.mk in the QO-Tally window; the sample markbook is copied to\n"
            "~/Documents/QO-Tally. -x exports BOOK as a CSV file, -u updates BOOK from a table\n"
            "file and saves it, -i imports a table file: these need no display and end by\n"
            "themselves. /s starts the first Open dialog in the working\n"
            "folder; --trace writes a trace log to the settings folder. qotally-cli runs the\n"
            "markbook jobs from a terminal (qotally-cli --help).\n");
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (answeredInformation(argc, argv)) return 0;
    // Ctrl-C, a closed terminal or a shutdown must not leave an opened markbook shut for
    // every other copy of the program.
    qo::removeOwnFilesOnSignals();
    qo::XdgFolderService folders;
    const std::string settingsFolder = folders.settingsFolder();
    const std::string dataFolder = folders.dataFolder();
    qo::ensureFolder(settingsFolder);
    // The sample is in place before the arguments are read, so a first run can name it.
    const std::string program = qo::findProgramFiles(qo::programFolder(), QO_SOURCE_FILES);
    if (qo::ensureFolder(dataFolder)) qo::copySampleMarkbook(program, dataFolder);
    // The arguments are the file system's bytes, read before Qt sees them.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const qo::CommandLine line = qo::parseCommandLine(arguments, qo::fileSystemProbe());
    if (line.trace) qo::JTraceLog::instance().startTraceFile(qo::traceFilePath(settingsFolder));

    // A mistyped markbook or a usage error ends here, and a batch run never opens a window.
    if (line.status != qo::kStartReady || line.isBatch()) {
        qo::BatchSettings settings;
        settings.dataFolder = dataFolder;
        try {
            return qo::runBatch(line, settings);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return qo::kStartFailure;
        }
    }

    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "qotally: no display found; run it on a desktop, or as "
                     "'xvfb-run -a qotally %s'.\n",
                     line.markbook.empty() ? "BOOK.mk" : line.markbook.c_str());
        return qo::kStartFailure;
    }
    Application app(argc, argv);
    // The desktop matches the window to the installed qotally.desktop (and its icon) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("qotally"));
    QApplication::setWindowIcon(qo::gui::applicationIcon());
    qo::gui::TmainQOT32 window(qo::notifyView(), settingsFolder, dataFolder, program);
    window.setCommandLine(line);
    window.loadHelp(qo::findHelpFile(qo::programFolder(), program, QO_BUILD_FILES, "qotally"));
    app.setWindow(&window);
    window.show();
    const int status = QApplication::exec();
    app.setWindow(nullptr);
    return status;
}
