#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qo {

// Channels of the notification hub. Each channel holds 32 kinds, one per bit; the meaning of a
// bit is fixed by the channel's users.
inline constexpr int kNotifyChannels = 16;
inline constexpr int kChannelWindow = 0;  // printer, undo, status and error lines, progress
inline constexpr int kChannelStore = 2;   // markbook refreshes and redraws

// Channel 0 kinds.
inline constexpr uint32_t kNotifyPrinterChanged = 2;
inline constexpr uint32_t kNotifyOrientationChanged = 4;
inline constexpr uint32_t kNotifyUndoChanged = 8;
inline constexpr uint32_t kNotifyRepaintNow = 32;
inline constexpr uint32_t kNotifyErrorLine = 128;      // message text, shown on yellow, held
inline constexpr uint32_t kNotifyProgressStart = 256;  // int on the stack: the maximum
inline constexpr uint32_t kNotifyProgressStep = 512;
inline constexpr uint32_t kNotifyProgressMaximum = 1024;   // int on the stack: added to the maximum
inline constexpr uint32_t kNotifyProgressPosition = 2048;  // int on the stack
inline constexpr uint32_t kNotifyStatusLine = 4096;        // message text, shown on green
inline constexpr uint32_t kNotifyShellRefresh = 8192;
inline constexpr uint32_t kNotifyMessageBox = 0x4000;  // message text, Important message box

// Channel 2 kinds.
inline constexpr uint32_t kStoreRedrawMarks = 1;
inline constexpr uint32_t kStoreRefreshView = 2;
inline constexpr uint32_t kStoreRebuildTabs = 4;
inline constexpr uint32_t kStoreOpenRequest = 8;  // message text: the markbook path
inline constexpr uint32_t kStoreStartupComplete = 16;
inline constexpr uint32_t kStoreStructureChange = 32;  // sent, not posted
inline constexpr uint32_t kStoreMarkbookWritten = 64;  // the window title needs an update
inline constexpr uint32_t kStoreLayoutChange = 1024;
inline constexpr uint32_t kStoreCurrentRow = 4096;     // int on the stack
inline constexpr uint32_t kStoreCurrentColumn = 8192;  // int on the stack
inline constexpr uint32_t kStoreNamesSettled = 0x4000;
inline constexpr uint32_t kStorePreviewRebuild = 0x8000;
inline constexpr uint32_t kStoreStatusLine = 0x40000;
inline constexpr uint32_t kStoreHint = 0x100000;  // hint text
inline constexpr uint32_t kStoreRedrawOutcomes = 0x200000;
inline constexpr uint32_t kStoreRepaintOutcomes = 0x400000;

inline constexpr int kNotifyIntStackSize = 8;

class JNotifyView;

// The main window's reaction to notifications. It takes the kinds one by one with testAndClear
// and the carried data with messageText, popInt and the hint accessors.
using NotifyHandler = std::function<void(JNotifyView&)>;

// The notification hub: deep code posts (delivered at the next idle step, never during a
// command) or sends (delivered at once) kinds and texts to the main window without knowing it.
// Single-threaded; the handler may run inside a command, which is why posted kinds wait until
// no command is busy.
class JNotifyView {
public:
    JNotifyView();
    JNotifyView(const JNotifyView&) = delete;
    JNotifyView& operator=(const JNotifyView&) = delete;

    // The process's hub, created on first use.
    static JNotifyView& instance();

    // --- configuration (the main window at start-up) ---
    void enable(int channel, uint32_t kinds);
    void mute(int channel, uint32_t kinds);
    void setHandler(NotifyHandler handler);
    // Switching deferral off also forgets everything pending, urgent and stacked.
    void setDeferred(bool on);
    // Called when a post leaves something pending while deferral is on, so the owner can run
    // its idle step as soon as it is idle rather than at its next tick.
    void setWake(std::function<void()> wake) { m_wake = std::move(wake); }
    bool isDeferred() const { return m_deferred; }
    // From now on nothing is pending, posts are dropped and sends call no handler.
    void deactivate();
    bool isActive() const { return m_active; }

    // --- posting and sending ---
    // Marks the kinds pending when they are enabled and not muted in the channel.
    void post(int channel, uint32_t kinds);
    // Marks the kinds pending and urgent and calls the handler at once, whatever the enabled
    // and muted sets say. A text sent while the handler runs is queued and delivered after
    // that call, each in its own round, in order, so no text overwrites another unseen.
    void send(int channel, uint32_t kinds);
    void postText(int channel, uint32_t kinds, std::string text);
    void sendText(int channel, uint32_t kinds, std::string text);
    void sendMessage(int channel, uint32_t kinds, int number);
    void sendFormatted(int channel, uint32_t kinds, int number, const std::vector<int32_t>& ints,
                       const std::vector<std::string>& strings = {});
    void postInt(int channel, uint32_t kinds, int32_t value);
    void sendInt(int channel, uint32_t kinds, int32_t value);
    // Stores the hint and posts the kinds.
    void setHint(int channel, uint32_t kinds, int32_t int1, int32_t int2, std::string text);

    // --- conveniences for the store and the commands ---
    void showStatus(std::string text) {
        sendText(kChannelWindow, kNotifyStatusLine, std::move(text));
    }
    void showError(std::string text) {
        sendText(kChannelWindow, kNotifyErrorLine, std::move(text));
    }
    void showStatusMessage(int number) { sendMessage(kChannelWindow, kNotifyStatusLine, number); }
    void showErrorMessage(int number) { sendMessage(kChannelWindow, kNotifyErrorLine, number); }
    void showMessageBox(std::string text) {
        sendText(kChannelWindow, kNotifyMessageBox, std::move(text));
    }
    void progressStart(int32_t maximum) { sendInt(kChannelWindow, kNotifyProgressStart, maximum); }
    void progressStep() { send(kChannelWindow, kNotifyProgressStep); }
    void progressRaise(int32_t extra) { sendInt(kChannelWindow, kNotifyProgressMaximum, extra); }
    void progressPosition(int32_t position) {
        sendInt(kChannelWindow, kNotifyProgressPosition, position);
    }
    void undoStateChanged() { post(kChannelWindow, kNotifyUndoChanged); }

    // --- the handler's side ---
    // True when every kind is urgent or every kind is pending.
    bool isPending(int channel, uint32_t kinds) const;
    // Whether the handler has anything to do now: urgent kinds always count, posted ones only
    // while deferral is on and no command is busy.
    bool anyPending();
    // Takes the kinds when they may be handled now; see the rules in the implementation.
    bool testAndClear(int channel, uint32_t kinds);
    const std::string& messageText() const { return m_messageText; }
    // The last value pushed, or -1 when the stack is empty.
    int32_t popInt();
    int intCount() const { return m_intCount; }
    const std::string& hintText() const { return m_hintText; }
    int32_t hintInt1() const { return m_hintInt1; }
    int32_t hintInt2() const { return m_hintInt2; }
    uint32_t pendingBits(int channel) const;
    uint32_t urgentBits(int channel) const;
    uint32_t enabledBits(int channel) const;
    uint32_t mutedBits(int channel) const;
    int highestChannel() const { return m_highestChannel; }

    // --- command state and delivery ---
    void startCommand();
    // Ends the busy state and delivers what was posted meanwhile, once.
    void endCommand();
    bool isBusy() const { return m_busy; }
    // The idle step: calls the handler when anything is pending. Answers whether it did.
    bool deliverPending();
    // Calls the handler with the busy state off for the call.
    void callHandler();
    void clearAll();

private:
    struct Channel {
        uint32_t enabled = 0;
        uint32_t muted = 0;
        uint32_t pending = 0;
        uint32_t urgent = 0;
    };

    Channel& at(int channel);
    const Channel& at(int channel) const;
    // A send made while the handler runs, kept with the data it carries.
    struct Held {
        int channel = 0;
        uint32_t kinds = 0;
        bool hasText = false;
        std::string text;
        bool hasInt = false;
        int32_t value = 0;
    };

    void pushInt(int32_t value);
    // send, sendText and sendInt: a text is queued while the handler runs; the rest is
    // delivered now.
    void deliverSend(Held sent);
    void markSent(Held& sent);
    void invoke();
    bool anyUrgent() const;

    std::array<Channel, kNotifyChannels> m_channels{};
    int m_highestChannel = 0;
    std::string m_messageText;
    std::array<int32_t, kNotifyIntStackSize> m_ints{};
    int m_intCount = 0;
    std::string m_hintText;
    int32_t m_hintInt1 = 0;
    int32_t m_hintInt2 = 0;
    NotifyHandler m_handler;
    std::function<void()> m_wake;
    bool m_active = true;
    bool m_deferred = false;
    bool m_busy = false;
    bool m_inHandler = false;
    bool m_sentDuringHandler = false;
    std::deque<Held> m_held;
};

// The process's hub.
inline JNotifyView& notifyView() {
    return JNotifyView::instance();
}

}  // namespace qo
