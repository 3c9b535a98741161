// The marks grid's copy and paste through the X clipboard, with a second process at the other
// end (clipboard_peer), as a teacher copies into a spreadsheet and back. ctest runs these under
// xvfb-run; on any other platform they skip.
#include <string>

#include <gtest/gtest.h>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include "foundation/clipboard.h"
#include "gui/cp1252.h"
#include "gui/qt_clipboard.h"
#include "model/results.h"
#include "sample_window.h"

using namespace qo;

namespace {

constexpr int kPeerMilliseconds = 15000;

// Turns the event loop until the peer ends, so that this process answers the peer's requests
// for a selection it owns (a blocking wait would leave the peer without an answer).
bool waitForPeer(QProcess& peer) {
    if (peer.state() == QProcess::NotRunning) return true;
    QEventLoop loop;
    QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kPeerMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return peer.state() == QProcess::NotRunning;
}

// Every line ends CR LF: no lone CR or LF anywhere.
bool endsEveryLineWithCrLf(const std::string& text) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lf = text[i] == '\n';
        const bool cr = text[i] == '\r';
        if (lf && (i == 0 || text[i - 1] != '\r')) return false;
        if (cr && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    }
    return true;
}

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        // The window puts the grid's copies on the desktop's clipboard, here the X server's.
        sample = std::make_unique<test::SampleWindow>();
        ASSERT_TRUE(sample->open());
        grid = sample->grid();
    }
    void TearDown() override {
        if (sample) sample->window.close();
        sample.reset();
    }

    std::unique_ptr<test::SampleWindow> sample;
    gui::MarksGrid* grid = nullptr;
};

}  // namespace

TEST_F(X11Clipboard, CopyFromTheGridIsReadByAnotherProcess) {
    grid->tool().copy();
    const std::string copied = JClipboard::instance().output();
    ASSERT_FALSE(copied.empty());

    QProcess peer;
    peer.start(QString::fromUtf8(QO_CLIPBOARD_PEER), {QStringLiteral("--get")});
    ASSERT_TRUE(peer.waitForStarted());
    ASSERT_TRUE(waitForPeer(peer)) << "the peer got no answer from the clipboard's owner";
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();

    // The other process sees exactly the table, the Windows-1252 text crossing as Unicode.
    const std::string seen = gui::toCp1252(QString::fromUtf8(peer.readAllStandardOutput()));
    EXPECT_EQ(seen, copied);
    EXPECT_TRUE(endsEveryLineWithCrLf(seen));
    std::size_t lines = 0;
    for (std::size_t at = seen.find("\r\n"); at != std::string::npos;
         at = seen.find("\r\n", at + 2))
        ++lines;
    // Two header rows (names, then the defaults), then one row for each student.
    EXPECT_EQ(lines, 2u + test::SampleWindow::kSampleStudents);
    EXPECT_NE(seen.find("\tAbbott\tAmelia\t"), std::string::npos);
}

TEST_F(X11Clipboard, TextFromAnotherProcessIsPastedIntoTheGrid) {
    JQotBuffer& store = sample->store();
    const int top = 3;
    const int left = kGridFirstTaskColumn;
    JItem* first = store.studentAtRow(top);
    JItem* second = store.studentAtRow(top + 1);
    JItem* quiz = store.taskAtColumn(left);
    JItem* next = store.taskAtColumn(left + 1);
    ASSERT_TRUE(first && second && quiz && next);
    ASSERT_FALSE(quiz->hasBits(kTaskFlags, kTaskHasCalculation));
    ASSERT_FALSE(next->hasBits(kTaskFlags, kTaskHasCalculation));
    const std::string before = grid->cells().cellText(top, left);

    // A spreadsheet's two rows of two results.
    QProcess peer;
    peer.start(QString::fromUtf8(QO_CLIPBOARD_PEER),
               {QStringLiteral("--set"), QStringLiteral("41\t17\r\n38\t12\r\n")});
    ASSERT_TRUE(peer.waitForStarted());
    ASSERT_TRUE(test::processEventsUntil(kPeerMilliseconds, [&] {
        return peer.canReadLine() || peer.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(peer.readLine(), "ready\n") << peer.readAllStandardError().toStdString();
    // The window owned the clipboard (the copy before); until Qt has heard that the peer took it,
    // a paste would read the window's own copy.
    ASSERT_TRUE(test::processEventsUntil(
        kPeerMilliseconds, [] { return !QGuiApplication::clipboard()->ownsClipboard(); }));

    ASSERT_TRUE(grid->selectCell(top, left));
    EXPECT_EQ(grid->tool().paste(), PasteResult::Block);
    peer.closeWriteChannel();
    EXPECT_TRUE(waitForPeer(peer));
    EXPECT_EQ(peer.exitCode(), 0);

    EXPECT_EQ(std::string(resultText(*first, *quiz)), "41");
    EXPECT_EQ(std::string(resultText(*first, *next)), "17");
    EXPECT_EQ(std::string(resultText(*second, *quiz)), "38");
    EXPECT_EQ(std::string(resultText(*second, *next)), "12");
    test::processEventsFor(200);
    EXPECT_EQ(grid->cells().cellText(top + 1, left + 1), "12");
    // One undo takes the whole block back.
    grid->tool().undo();
    test::processEventsFor(200);
    EXPECT_EQ(grid->cells().cellText(top, left), before);
}
