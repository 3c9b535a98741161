// qotally: the markbook's desktop window.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QApplication>
#include <QGuiApplication>

#include "dialogs/popups.h"
#include "foundation/folders.h"
#include "foundation/notify_view.h"
#include "gui/main_window.h"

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

}  // namespace

int main(int argc, char* argv[]) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "qotally: no display found; run it under a desktop or as "
                     "'xvfb-run qotally ...'.\n");
        return 1;
    }
    Application app(argc, argv);
    qo::XdgFolderService folders;
    // The dialogs move OK into Help's place while the help pages are not there.
    qo::TdialQOBox::setHelpHidden(true);
    qo::gui::TmainQOT32 window(qo::notifyView(), folders.settingsFolder(), folders.dataFolder());
    app.setWindow(&window);
    window.show();
    const int status = QApplication::exec();
    app.setWindow(nullptr);
    return status;
}
