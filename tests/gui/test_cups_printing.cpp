// Printing through a real CUPS queue: the test starts a print server of its own (cupsd with its
// own configuration in the test's temporary folder, listening on a socket there) with one queue
// whose backend writes each job into a file, prints the sample's mark sheet with Print all pages
// and checks that the job arrived with every page. Where cupsd cannot start the test skips and
// says why. Every wait is bounded.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "files/markbook_fixture.h"
#include "foundation/notify_view.h"
#include "gui/main_window.h"
#include "gui/preview_commands.h"
#include "gui/status_line.h"
#include "pages/printing.h"
#include "shell/command_line.h"

using namespace qo;
using namespace qo::gui;

namespace {

// Fixed install locations of the CUPS programs. start() skips the test when any of the three is
// not executable there. The queue name is also the text looked for in the Printer menu.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kCupsExec = "/usr/lib/cups/daemon/cups-exec";
constexpr const char* kQueue = "QOTallyTest";

// Polls done until it returns true, giving Qt up to 50 ms of events and then sleeping 50 ms
// between checks. It returns false once more than the given milliseconds have passed. done is
// checked before the clock, so it runs at least once; with each round taking 50 ms or more, a
// 10000 ms bound allows about 200 checks.
bool waitFor(int milliseconds, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        usleep(50 * 1000);
    }
    return true;
}

// The stream is a temporary that is closed at the end of its statement, so the text is on disk
// before chmod sets the mode.
void writeFile(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

// Owns one cupsd process whose configuration, spool, logs and programs all live under the given
// folder. Call start() before using socket, the server's listening path, or output, the file the
// queue's backend writes.
class PrivateCups {
public:
    explicit PrivateCups(const std::string& folder)
        : m_folder(folder), socket(folder + "/cups.sock"), output(folder + "/out/job.pdf") {}
    // Stops cupsd only if it is running: terminate first, kill after 5 s without an exit, then up
    // to 2 s more for the process to end.
    ~PrivateCups() {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000)) m_cupsd.kill();
            m_cupsd.waitForFinished(2000);
        }
    }

    // Starts the server and adds the queue; false with the reason when it cannot.
    bool start(std::string& why) {
        // Checked first, so a run without root skips at once, before any file is written.
        if (geteuid() != 0) return fail(why, "cupsd runs as root, and the test does not");
        for (const char* program : {kCupsd, kLpadmin, kCupsExec})
            if (access(program, X_OK) != 0)
                return fail(why, std::string(program) + " is not installed (cups-daemon, " +
                                     "cups-client)");
        const std::string& d = m_folder;
        // mkdir errors are ignored, so folders that already exist do not stop the set-up. The bin
        // subfolders sit under ServerBin, where cupsd looks for its backends, daemon programs and
        // filters.
        for (const char* sub : {"/spool", "/cache", "/state", "/log", "/tmp", "/out", "/bin",
                                "/bin/backend", "/bin/daemon", "/bin/filter"})
            mkdir((d + sub).c_str(), 0755);
        chmod(d.c_str(), 0755);
        // 01777 is world-writable with the sticky bit, as /tmp is, so the backend can create the
        // job file there whichever user it runs as.
        chmod((d + "/out").c_str(), 01777);
        // Listen takes the socket path, so the server accepts no network clients. The Location
        // sections allow every request, /admin included, so lpadmin can add the queue without
        // authenticating.
        writeFile(d + "/cupsd.conf",
                  "Listen " + socket +
                      "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                      "</Policy>\n",
                  0644);
        // Every folder cupsd reads or writes is placed inside the test's folder, so the system's
        // own CUPS files are left alone.
        writeFile(d + "/cups-files.conf",
                  "ServerRoot " + d + "\nServerBin " + d + "/bin\nStateDir " + d +
                      "/state\nCacheDir " + d + "/cache\nRequestRoot " + d + "/spool\nTempDir " +
                      d + "/tmp\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                      "/log/access_log\nPageLog " + d + "/log/page_log\n",
                  0644);
        // The queue's device: a backend that writes the job's data, unchanged, into the file its
        // device address names (a raw queue passes the document as the program sent it).
        writeFile(d + "/bin/backend/qotest",
                  "#!/bin/sh\n"
                  "if [ $# -eq 0 ]; then echo 'direct qotest \"Unknown\" \"QO-Tally test\"'; "
                  "exit 0; fi\n"
                  "out=\"${DEVICE_URI#qotest:}\"\n"
                  "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; "
                  "fi && mv \"$out.part\" \"$out\"\n",
                  0700);
        // cupsd runs its helpers through ServerBin/daemon/cups-exec, so the installed one is
        // linked into the private ServerBin.
        symlink(kCupsExec, (d + "/bin/daemon/cups-exec").c_str());

        m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -f keeps cupsd in the foreground as a child of this QProcess, which the destructor can
        // then terminate. -c and -s name the two files written above.
        m_cupsd.start(QString::fromLatin1(kCupsd),
                      {"-f", "-c", QString::fromStdString(d + "/cupsd.conf"), "-s",
                       QString::fromStdString(d + "/cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000)) return fail(why, "cupsd did not start");
        // The socket file appears once cupsd listens; until then lpadmin would have nothing to
        // talk to.
        if (!waitFor(10000, [this] { return access(socket.c_str(), F_OK) == 0; }))
            return fail(why, "cupsd did not open its socket: " + log());

        // lpadmin reads CUPS_SERVER from its environment, so setting it to the socket sends the
        // request to this server and not to the system's.
        QProcess lpadmin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), QString::fromStdString(socket));
        lpadmin.setProcessEnvironment(env);
        // The device address is qotest:<output>, and the backend strips the qotest: prefix to find
        // its file. -E enables the queue and lets it accept jobs; no model is given, so the queue
        // is raw.
        lpadmin.start(QString::fromLatin1(kLpadmin),
                      {"-p", kQueue, "-v", QString::fromStdString("qotest:" + output), "-E"});
        // A timeout and a non-zero exit both fail, with lpadmin's error output and the server log
        // as the reason.
        if (!lpadmin.waitForFinished(10000) || lpadmin.exitCode() != 0)
            return fail(why, "lpadmin could not add the queue: " +
                                 lpadmin.readAllStandardError().toStdString() + log());
        return true;
    }

    // The server's whole error log, or an empty string when cupsd has not written it; it is
    // appended to failure messages.
    std::string log() const {
        std::ifstream in(m_folder + "/log/error_log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    // Stores the reason and returns false, so each check in start() can end with a single return.
    static bool fail(std::string& why, const std::string& reason) {
        why = reason;
        return false;
    }

    std::string m_folder;
    QProcess m_cupsd;

public:
    // Both paths are fixed from the folder at construction, so they are usable before start()
    // runs.
    const std::string socket;
    const std::string output;
};

// cups is declared after server, so its destructor stops cupsd before server goes out of scope.
TEST(CupsPrinting, TheMarkSheetArrivesInAPrivateQueueWithEveryPage) {
    qo::test::TempDir server, settings, data;
    PrivateCups cups(server.path());
    std::string why;
    if (!cups.start(why)) GTEST_SKIP() << "no private print server: " << why;
    // The CUPS library reads the server once, at its first use in the process: before the
    // window lists the printers.
    const QByteArray before = qgetenv("CUPS_SERVER");
    // Set before the window is created, since the library fixes its server at first use. The old
    // value is kept in before and put back at the end.
    qputenv("CUPS_SERVER", QByteArray::fromStdString(cups.socket));

    JNotifyView hub;
    qo::test::ZeroWaits waits;
    {
        // The window lives in its own block, so it is destroyed before CUPS_SERVER is restored
        // below.
        TmainQOT32 window(hub, settings.path(), data.path(),
                          std::string(QO_SOURCE_DIR) + "/resources/sample");
        window.setFileWaits(waits);
        window.setCommandLine(parseCommandLine({data.file("sample.mk")}, fileSystemProbe()));
        for (int i = 0; i < 4; ++i) window.idleStep();
        PreviewCommands& printing = window.printing();

        // The queue is in the Print > Printer menu; choosing it makes it the active printer.
        QAction* queue = nullptr;
        // Compares each menu text with the queue name; if the name appears twice, the last match
        // wins.
        for (QAction* a : printing.printerActions())
            if (a->text() == QLatin1String(kQueue)) queue = a;
        ASSERT_NE(queue, nullptr) << "the queue is not listed";
        queue->trigger();
        window.idleStep();
        EXPECT_EQ(printing.printers().activePrinter().name(), kQueue);
        // Either check shows that the window has taken in the queue's page: the measured flag, or
        // a page width above zero.
        EXPECT_TRUE(printing.printers().activePrinter().hasBits(kPrinterFlags, kPrinterMeasured) ||
                    printing.printers().activePrinter().getInt(kPrinterWidth) > 0);

        auto trigger = [&window](const char* name) {
            auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
            ASSERT_NE(action, nullptr) << name;
            action->trigger();
            for (int i = 0; i < 4; ++i) window.idleStep();
        };
        trigger("printMarksAction");
        // Counted from the preview of the mark sheet. More than one page is needed for the check
        // to show that Print all sends every page and not only the first.
        const int pages = printing.preview().pages().pageCount();
        ASSERT_GT(pages, 1);
        trigger("printAllAction");
        // The backend renames its .part file to the output name only after the copy finishes, so
        // once the file exists the whole job is there.
        ASSERT_TRUE(waitFor(30000, [&] { return access(cups.output.c_str(), F_OK) == 0; }))
            << "no job arrived; the status line says " << window.statusLine()->coreText() << "\n"
            << cups.log();
        QFile job(QString::fromStdString(cups.output));
        ASSERT_TRUE(job.open(QIODevice::ReadOnly));
        const std::string bytes = job.readAll().toStdString();
        // rfind from position 0 can only match at the start, so this checks that the job begins
        // with %PDF; an empty job gives npos and fails.
        EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
        // Counts page objects. "/Type /Page" must be followed by a character other than s, so
        // "/Type /Pages", the page tree node, is not counted, while "/Type/Page>>" is.
        const std::regex page("/Type\\s*/Page[^s]");
        EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                std::sregex_iterator()),
                  pages);
    }
    // qgetenv gives a null array when the variable was unset, so an unset variable is removed
    // again rather than left set to empty.
    if (before.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", before);
}

}  // namespace
