// The hub decides when the main window hears about a change: posted kinds wait for the idle
// step outside commands, sent kinds arrive at once. Getting this wrong either loses a refresh
// or redraws in the middle of a command.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "foundation/trace_log.h"
#include "test_support.h"

namespace qo {
namespace {

// A window-like handler: takes the kinds it knows one by one, in the order the window does, and
// records what it received with the carried data.
struct Window {
    std::vector<std::string> seen;
    int calls = 0;

    void operator()(JNotifyView& hub) {
        ++calls;
        if (hub.testAndClear(kChannelWindow, kNotifyErrorLine)) {
            seen.push_back("error:" + hub.messageText());
        }
        if (hub.testAndClear(kChannelWindow, kNotifyStatusLine)) {
            seen.push_back("status:" + hub.messageText());
        }
        if (hub.testAndClear(kChannelWindow, kNotifyMessageBox)) {
            seen.push_back("box:" + hub.messageText());
        }
        if (hub.testAndClear(kChannelWindow, kNotifyProgressStart)) {
            seen.push_back("progress:" + std::to_string(hub.popInt()));
        }
        if (hub.testAndClear(kChannelStore, kStoreStructureChange)) seen.push_back("structure");
        if (hub.testAndClear(kChannelStore, kStoreRefreshView)) seen.push_back("refresh");
        if (hub.testAndClear(kChannelStore, kStoreRedrawMarks)) seen.push_back("marks");
        if (hub.testAndClear(kChannelStore, kStoreOpenRequest)) {
            seen.push_back("open:" + hub.messageText());
        }
    }
};

void configure(JNotifyView& hub, Window& window) {
    hub.setHandler([&window](JNotifyView& h) { window(h); });
    hub.enable(kChannelWindow, kNotifyStatusLine | kNotifyErrorLine | kNotifyUndoChanged);
    hub.enable(kChannelStore,
               kStoreRefreshView | kStoreRedrawMarks | kStoreOpenRequest | kStoreStructureChange);
    hub.setDeferred(true);
}

TEST(NotifyView, PostNeedsAnEnabledUnmutedKindSendAlwaysReachesTheHandler) {
    JNotifyView hub;
    Window window;
    hub.setHandler([&window](JNotifyView& h) { window(h); });
    hub.setDeferred(true);
    hub.post(kChannelWindow, kNotifyUndoChanged);  // muted until the window enables it
    hub.post(kChannelStore, kStoreRefreshView);    // never enabled
    EXPECT_FALSE(hub.anyPending());
    EXPECT_EQ(hub.pendingBits(kChannelStore), 0u);

    hub.sendText(kChannelWindow, kNotifyStatusLine, "Saved");  // muted, but sent
    EXPECT_EQ(window.seen, std::vector<std::string>{"status:Saved"});
    EXPECT_FALSE(hub.anyPending());

    // A mixed post keeps only the kinds the window handles.
    hub.enable(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
    hub.mute(kChannelStore, kStoreRedrawMarks);
    hub.post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs);
    EXPECT_EQ(hub.pendingBits(kChannelStore), kStoreRefreshView);
    EXPECT_EQ(window.calls, 1);  // posting alone never calls the window

    EXPECT_THROW(hub.post(16, 1), JException);
    EXPECT_THROW(hub.send(-1, 1), JException);
}

TEST(NotifyView, PostedKindsCollectedDuringACommandAreDeliveredOnceWhenItEnds) {
    JNotifyView hub;
    Window window;
    configure(hub, window);
    hub.startCommand();
    hub.post(kChannelStore, kStoreRefreshView);
    hub.post(kChannelStore, kStoreRedrawMarks);
    hub.post(kChannelStore, kStoreRefreshView);  // several requests, one refresh
    EXPECT_FALSE(hub.anyPending());
    EXPECT_FALSE(hub.deliverPending());
    EXPECT_EQ(window.calls, 0);

    // An urgent kind runs inside the command; the posted ones stay where they are.
    hub.showError("Disk full");
    EXPECT_EQ(window.seen, std::vector<std::string>{"error:Disk full"});
    EXPECT_EQ(hub.pendingBits(kChannelStore), kStoreRefreshView | kStoreRedrawMarks);

    hub.endCommand();
    EXPECT_EQ(window.calls, 2);
    EXPECT_EQ(window.seen, (std::vector<std::string>{"error:Disk full", "refresh", "marks"}));
    EXPECT_FALSE(hub.anyPending());
    EXPECT_FALSE(hub.deliverPending());  // the next idle step finds nothing
    EXPECT_EQ(window.calls, 2);

    // Outside a command the idle step delivers.
    hub.postText(kChannelStore, kStoreOpenRequest, "/home/t/9A.mk");
    EXPECT_TRUE(hub.deliverPending());
    EXPECT_EQ(window.seen.back(), "open:/home/t/9A.mk");
}

TEST(NotifyView, UrgentKindsGoFirstAndDeferralDecidesWhetherPostsCount) {
    JNotifyView hub;
    Window window;
    configure(hub, window);
    hub.setHandler(nullptr);  // inspect the sets without the window taking them
    hub.post(kChannelStore, kStoreRefreshView);
    hub.send(kChannelWindow, kNotifyStatusLine);
    // While another channel holds an urgent kind a posted kind is not taken and stays pending.
    EXPECT_FALSE(hub.testAndClear(kChannelStore, kStoreRefreshView));
    EXPECT_TRUE(hub.isPending(kChannelStore, kStoreRefreshView));
    // Only all of the asked kinds being urgent counts.
    EXPECT_FALSE(hub.testAndClear(kChannelWindow, kNotifyStatusLine | kNotifyErrorLine));
    EXPECT_TRUE(hub.testAndClear(kChannelWindow, kNotifyStatusLine));
    EXPECT_TRUE(hub.testAndClear(kChannelStore, kStoreRefreshView));
    EXPECT_FALSE(hub.testAndClear(kChannelStore, kStoreRefreshView));

    // With deferral off a post does not wake the window, a send does; switching it off forgets.
    hub.setDeferred(false);
    hub.post(kChannelStore, kStoreRedrawMarks);
    EXPECT_FALSE(hub.anyPending());
    hub.send(kChannelStore, kStoreStructureChange);
    EXPECT_TRUE(hub.anyPending());
    hub.setDeferred(false);
    EXPECT_FALSE(hub.anyPending());
    EXPECT_EQ(hub.pendingBits(kChannelStore), 0u);

    // A send on a channel nobody enabled is still seen by the scan.
    hub.send(9, 1);
    EXPECT_TRUE(hub.anyPending());
    hub.deactivate();
    EXPECT_FALSE(hub.anyPending());
}

TEST(NotifyView, APostThatLeavesSomethingPendingWakesTheOwner) {
    JNotifyView hub;
    Window window;
    configure(hub, window);
    int wakes = 0;
    hub.setWake([&wakes] { ++wakes; });
    hub.post(kChannelStore, kStoreRefreshView);
    hub.postText(kChannelStore, kStoreOpenRequest, "a.mk");
    EXPECT_EQ(wakes, 2);
    // A kind the window does not handle, or a muted one, leaves nothing to do.
    hub.post(kChannelStore, kStoreLayoutChange);
    hub.mute(kChannelStore, kStoreRedrawMarks);
    hub.post(kChannelStore, kStoreRedrawMarks);
    EXPECT_EQ(wakes, 2);
    // Without deferral a post is dropped, so there is nothing to wake for.
    hub.setDeferred(false);
    hub.post(kChannelStore, kStoreRefreshView);
    EXPECT_EQ(wakes, 2);
}

TEST(NotifyView, IntStackAndTextSlotsCarryTheDataOfTheLastRequest) {
    JNotifyView hub;
    for (int i = 1; i <= 9; ++i) hub.postInt(kChannelStore, kStoreCurrentRow, i);
    EXPECT_EQ(hub.intCount(), kNotifyIntStackSize);
    EXPECT_EQ(hub.popInt(), 8);  // the ninth push was dropped
    for (int i = 0; i < 7; ++i) hub.popInt();
    EXPECT_EQ(hub.popInt(), -1);

    // Integers nobody took are dropped once nothing is pending, so a later kind cannot pop them.
    hub.sendInt(kChannelWindow, kNotifyProgressStart, 40);
    hub.clearAll();
    EXPECT_EQ(hub.intCount(), 0);
    hub.postInt(kChannelWindow, kNotifyProgressPosition, 7);  // muted: nothing pending
    EXPECT_FALSE(hub.anyPending());
    EXPECT_EQ(hub.intCount(), 0);

    hub.postText(kChannelStore, kStoreOpenRequest, "first");
    hub.sendFormatted(kChannelWindow, kNotifyStatusLine, 16555, {}, {});
    EXPECT_EQ(hub.messageText(), message(16555));

    hub.enable(kChannelStore, kStoreHint);
    hub.setHint(kChannelStore, kStoreHint, 3, 4, "Task 1");
    EXPECT_TRUE(hub.isPending(kChannelStore, kStoreHint));
    EXPECT_EQ(hub.hintText(), "Task 1");
    EXPECT_EQ(hub.hintInt1() * 10 + hub.hintInt2(), 34);
}

TEST(NotifyView, HandlerSeesExactlyWhatWasSentEvenFromInsideItself) {
    JNotifyView hub;
    Window window;
    configure(hub, window);
    hub.progressStart(250);
    EXPECT_EQ(window.seen, std::vector<std::string>{"progress:250"});

    // A handler that sends (a refresh that reports an error) is not re-entered; the send is
    // delivered by a second round of the same call.
    int depth = 0, maxDepth = 0;
    hub.setHandler([&](JNotifyView& h) {
        maxDepth = std::max(maxDepth, ++depth);
        if (h.testAndClear(kChannelStore, kStoreStructureChange)) h.showError("bad formula");
        window(h);
        --depth;
    });
    hub.send(kChannelStore, kStoreStructureChange);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(window.seen.back(), "error:bad formula");
    EXPECT_FALSE(hub.anyPending());

    // callHandler lets posted kinds through inside a command, and the command stays busy.
    hub.setHandler([&window](JNotifyView& h) { window(h); });
    hub.startCommand();
    hub.post(kChannelStore, kStoreRedrawMarks);
    hub.callHandler();
    EXPECT_EQ(window.seen.back(), "marks");
    EXPECT_TRUE(hub.isBusy());
    hub.endCommand();

    hub.deactivate();
    const int calls = window.calls;
    hub.showStatus("after close");
    EXPECT_EQ(window.calls, calls);
}

// Every text sent while a refresh is handled reaches the window once, in order.
TEST(NotifyView, SendsMadeInsideTheHandlerAreEachDeliveredOnceInOrder) {
    JNotifyView hub;
    Window window;
    configure(hub, window);
    hub.setHandler([&window](JNotifyView& h) {
        if (h.testAndClear(kChannelStore, kStoreRefreshView)) {
            h.showError("first error");
            h.showMessageBox("a box");
            h.showError("second error");
            h.showStatus("done");
        }
        window(h);
    });
    hub.post(kChannelStore, kStoreRefreshView);
    EXPECT_TRUE(hub.deliverPending());
    EXPECT_EQ(window.seen, (std::vector<std::string>{"error:first error", "box:a box",
                                                     "error:second error", "status:done"}));
    EXPECT_FALSE(hub.anyPending());
}

TEST(Status, MessageBoxKindsLastOneBoxAndLabelsRestoreTheirColour) {
    struct Boxes : MessageBoxPort {
        std::vector<std::pair<std::string, MessageIcon>> shown;
        std::vector<bool> defaults;
        void showOk(const std::string& caption, const std::string&, MessageIcon icon) override {
            shown.emplace_back(caption, icon);
        }
        bool askYesNo(const std::string&, const std::string&, bool defaultYes) override {
            defaults.push_back(defaultYes);
            return defaultYes;
        }
    } boxes;
    JMessageBoxStatus box(boxes);
    box.setImportant();
    box.show("one");
    box.show("two");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].first, message(17001));
    EXPECT_EQ(boxes.shown[0].second, MessageIcon::Warning);
    EXPECT_EQ(boxes.shown[1].second, MessageIcon::Information);
    box.setConfirmDefaultYes();
    EXPECT_TRUE(box.confirm("sure?"));
    EXPECT_FALSE(box.confirm("sure?"));
    EXPECT_EQ(boxes.defaults, (std::vector<bool>{true, false}));

    struct Label : StatusLabelPort {
        std::string text = "stale";
        uint32_t colour = 0x123456;
        void setText(const std::string& t) override { text = t; }
        void setBackground(uint32_t rgb) override { colour = rgb; }
        uint32_t background() const override { return colour; }
    } label;
    JLabelStatus status(label);
    EXPECT_EQ(label.text, "");
    status.reportImportant("careful");
    EXPECT_EQ(label.colour, JLabelStatus::kYellow);
    status.clear();
    EXPECT_EQ(label.colour, 0x123456u);
    EXPECT_EQ(label.text, "");

    RecordingStatus record(true);
    record.reportImportantMessage(16555);
    record.show("plain");
    record.setConfirmDefaultYes();
    EXPECT_TRUE(record.confirmMessage(17001));
    record.confirm("again");
    ASSERT_EQ(record.entries().size(), 4u);
    EXPECT_EQ(record.entries()[0].kind, "Important");
    EXPECT_EQ(record.entries()[0].text, message(16555));
    EXPECT_EQ(record.entries()[1].kind, "Information");
    EXPECT_EQ(record.entries()[2].kind, "Confirm");
    EXPECT_TRUE(record.entries()[2].defaultYes);
    EXPECT_FALSE(record.entries()[3].defaultYes);
}

std::string readFile(const std::filesystem::path& path) {
    return test::readBytes(path.string());
}

TEST(TraceLog, KeepsLinesAndWritesThemWithCrLf) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("qo_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    JTraceLog trace;
    trace.log("before");
    trace.startTraceFile((dir / "qotally.LOG").string());
    trace.log("Opening 9A");
    EXPECT_EQ(readFile(dir / "qotally.LOG"), "--------------------\r\nOpening 9A\r\n");

    EXPECT_TRUE(trace.writeLog((dir / "crash.log").string()));
    trace.log("later");  // a rewrite replaces the file
    EXPECT_TRUE(trace.writeLog((dir / "crash.log").string()));
    EXPECT_EQ(readFile(dir / "crash.log"), "before\r\nOpening 9A\r\nlater\r\n");
    EXPECT_FALSE(trace.writeLog((dir / "missing" / "crash.log").string()));

    trace.stopTraceFile();
    trace.log("memory only");
    EXPECT_EQ(readFile(dir / "qotally.LOG"), "--------------------\r\nOpening 9A\r\nlater\r\n");
    trace.clearLog();
    EXPECT_TRUE(trace.lines().empty());

    EXPECT_TRUE(JTraceLog::hasTraceSwitch({"/x", "/l"}));
    EXPECT_FALSE(JTraceLog::hasTraceSwitch({"/L2", "-L"}));
    EXPECT_EQ(JTraceLog::traceFileFor("/opt/qo/QOT32.EXE"), "/opt/qo/QOT32.LOG");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qo
