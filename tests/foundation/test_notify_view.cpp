// The hub decides when the main window hears about a change: posted kinds wait for the idle
// step outside commands, sent kinds arrive at once. Getting this wrong either loses a refresh
// or redraws in the middle of a command.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "foundation/notify_view.h"
#include "foundation/status.h"
#include "foundation/trace_log.h"

namespace qo {
namespace {

TEST(NotifyView, PostNeedsAnEnabledUnmutedKindSendAlwaysCallsTheHandler) {
    JNotifyView hub;
    int calls = 0;
    hub.setHandler([&] { ++calls; });
    hub.setDeferred(true);
    hub.post(kChannelWindow, kNotifyUndoChanged);  // muted at start
    hub.post(kChannelStore, kStoreRefreshView);    // never enabled
    EXPECT_FALSE(hub.anyPending());
    hub.send(kChannelWindow, kNotifyUndoChanged);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hub.anyPending());
    EXPECT_TRUE(hub.testAndClear(kChannelWindow, kNotifyUndoChanged));
    EXPECT_FALSE(hub.anyPending());

    hub.enable(kChannelStore, kStoreRefreshView | kStoreRedrawMarks);
    hub.post(kChannelStore, kStoreRefreshView);
    EXPECT_EQ(calls, 1);  // posting never calls the handler
    EXPECT_TRUE(hub.isPending(kChannelStore, kStoreRefreshView));
    hub.mute(kChannelStore, kStoreRedrawMarks);
    hub.post(kChannelStore, kStoreRedrawMarks);
    EXPECT_FALSE(hub.isPending(kChannelStore, kStoreRedrawMarks));
    hub.deactivate();
    EXPECT_FALSE(hub.anyPending());
}

TEST(NotifyView, PostedKindsWaitForTheEndOfACommandUrgentOnesDoNot) {
    JNotifyView hub;
    hub.enable(kChannelStore, kStoreRefreshView);
    hub.post(kChannelStore, kStoreRefreshView);
    EXPECT_FALSE(hub.anyPending());  // deferred off: posts do not count
    hub.setDeferred(false);
    EXPECT_FALSE(hub.isPending(kChannelStore, kStoreRefreshView));  // cleared by switching off

    hub.setDeferred(true);
    hub.startCommand();
    hub.post(kChannelStore, kStoreRefreshView);
    EXPECT_FALSE(hub.anyPending());
    EXPECT_FALSE(hub.testAndClear(kChannelStore, kStoreRefreshView));
    hub.sendText(kChannelWindow, kNotifyErrorLine, " Cannot find Smith.");
    EXPECT_TRUE(hub.anyPending());
    EXPECT_EQ(hub.messageText(), " Cannot find Smith.");
    // An urgent kind elsewhere keeps the posted one waiting.
    hub.endCommand();
    EXPECT_FALSE(hub.testAndClear(kChannelStore, kStoreRefreshView));
    EXPECT_TRUE(hub.isPending(kChannelStore, kStoreRefreshView));
    EXPECT_TRUE(hub.testAndClear(kChannelWindow, kNotifyErrorLine));
    EXPECT_TRUE(hub.anyPending());
    EXPECT_TRUE(hub.testAndClear(kChannelStore, kStoreRefreshView));
    EXPECT_FALSE(hub.anyPending());

    bool busyInHandler = true;
    hub.setHandler([&] { busyInHandler = hub.isBusy(); });
    hub.startCommand();
    hub.callHandler();
    EXPECT_FALSE(busyInHandler);
    EXPECT_TRUE(hub.isBusy());
}

TEST(NotifyView, IntStackKeepsEightValues) {
    JNotifyView hub;
    hub.setDeferred(true);
    for (int i = 1; i <= 9; ++i) hub.sendInt(kChannelWindow, kNotifyProgressPosition, i);
    EXPECT_EQ(hub.intCount(), 8);
    EXPECT_EQ(hub.popInt(), 8);
    hub.clearAll();
    EXPECT_EQ(hub.popInt(), -1);
    hub.postInt(kChannelWindow, kNotifyProgressStart, 5);
    EXPECT_FALSE(hub.anyPending());  // nothing pending any more empties the stack
    EXPECT_EQ(hub.popInt(), -1);
    hub.enable(3, 1);
    hub.setHint(3, 1, 4, 7, "hint");
    EXPECT_TRUE(hub.isPending(3, 1));
    EXPECT_EQ(hub.hintText(), "hint");
    EXPECT_EQ(hub.hintInt2(), 7);
    hub.sendMessage(kChannelWindow, kNotifyStatusLine, 13049);
    EXPECT_EQ(hub.messageText(), "Yes");
}

struct FakeBoxes : MessageBoxPort {
    struct Box {
        std::string caption, text;
        MessageIcon icon;
        bool defaultYes;
    };
    std::vector<Box> boxes;
    void showOk(const std::string& c, const std::string& t, MessageIcon i) override {
        boxes.push_back({c, t, i, false});
    }
    bool askYesNo(const std::string& c, const std::string& t, bool d) override {
        boxes.push_back({c, t, MessageIcon::Question, d});
        return true;
    }
};

struct FakeLabel : StatusLabelPort {
    std::string text = "old";
    uint32_t colour = 0x123456;
    void setText(const std::string& t) override { text = t; }
    void setBackground(uint32_t rgb) override { colour = rgb; }
    uint32_t background() const override { return colour; }
};

TEST(Status, MessageBoxKindsLastOneBoxAndLabelsRestoreTheirColour) {
    FakeBoxes ports;
    JMessageBoxStatus boxes(ports);
    boxes.reportImportant("careful");
    boxes.show("fine");
    boxes.setConfirmDefaultYes();
    EXPECT_TRUE(boxes.confirm("sure?"));
    boxes.confirmMessage(13049);
    ASSERT_EQ(ports.boxes.size(), 4u);
    EXPECT_EQ(ports.boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ports.boxes[0].caption, "QO-Tally");
    EXPECT_EQ(ports.boxes[1].icon, MessageIcon::Information);
    EXPECT_TRUE(ports.boxes[2].defaultYes);
    EXPECT_FALSE(ports.boxes[3].defaultYes);
    EXPECT_EQ(ports.boxes[3].text, "Yes");

    FakeLabel label;
    JLabelStatus line(label);
    EXPECT_EQ(label.text, "");
    line.setImportant();
    line.show("error");
    EXPECT_EQ(label.colour, JLabelStatus::kYellow);
    line.clear();
    EXPECT_EQ(label.colour, 0x123456u);

    RecordingStatus rec(true);
    rec.reportImportantMessage(13050);
    rec.showMessage(13049);
    EXPECT_TRUE(rec.confirm("q"));
    ASSERT_EQ(rec.entries().size(), 3u);
    EXPECT_EQ(rec.entries()[0].kind, "Important");
    EXPECT_EQ(rec.entries()[0].text, "No");
    EXPECT_EQ(rec.entries()[1].kind, "Information");
    EXPECT_EQ(rec.entries()[2].kind, "Confirm");
}

TEST(TraceLog, KeepsLinesAndWritesThemWithCrLf) {
    JTraceLog& trace = JTraceLog::instance();
    trace.clearLog();
    const std::string tracePath = ::testing::TempDir() + "qotally_trace.log";
    const std::string dumpPath = ::testing::TempDir() + "qotally_dump.log";
    trace.startTraceFile(tracePath);
    trace.log("start");
    trace.log("Unhandled Exception: x");
    ASSERT_TRUE(trace.writeLog(dumpPath));
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read(dumpPath), "start\r\nUnhandled Exception: x\r\n");
    EXPECT_EQ(read(tracePath), "--------------------\r\nstart\r\nUnhandled Exception: x\r\n");
    EXPECT_FALSE(trace.writeLog("/nonexistent-folder/x.log"));
    std::remove(tracePath.c_str());
    std::remove(dumpPath.c_str());
    trace.startTraceFile("");
    trace.clearLog();
}

}  // namespace
}  // namespace qo
