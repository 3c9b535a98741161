// A second X client for the clipboard tests, so the clipboard is really crossed between two
// processes. "--get" writes the clipboard's text to standard output as UTF-8 (exit 1 when it
// offers no text). "--set TEXT" takes the clipboard with TEXT, writes "ready" on a line of its
// own and keeps serving it until its standard input closes or ten seconds pass: an X selection
// is only readable while its owner is alive.
#include <unistd.h>

#include <cstdio>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

namespace {

constexpr int kServeMilliseconds = 10000;

int printClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return 1;
    const QByteArray text = data->text().toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int serveClipboard(QGuiApplication& app, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    QTimer::singleShot(kServeMilliseconds, &app, &QCoreApplication::quit);
    return app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 2 && arguments[1] == QLatin1String("--get")) return printClipboard();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--set"))
        return serveClipboard(app, arguments[2]);
    std::fputs("usage: clipboard_peer --get | --set TEXT\n", stderr);
    return 2;
}
