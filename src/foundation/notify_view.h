#pragma once

// The notification hub: any part of the system posts or sends flag bits and texts on one of
// 16 channels, and the main window takes them in its idle step (posted kinds) or at once
// (sent kinds), without the poster knowing anything about windows.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qo {

inline constexpr int kNotifyChannels = 16;

// Channel 0: the main window's own kinds.
inline constexpr int kChannelWindow = 0;
inline constexpr int32_t kNotifyPrinterChanged = 2;
inline constexpr int32_t kNotifyOrientationChanged = 4;
inline constexpr int32_t kNotifyUndoChanged = 8;
inline constexpr int32_t kNotifyRepaintNow = 32;
inline constexpr int32_t kNotifyErrorLine = 128;
inline constexpr int32_t kNotifyProgressStart = 256;
inline constexpr int32_t kNotifyProgressStep = 512;
inline constexpr int32_t kNotifyProgressMaximum = 1024;
inline constexpr int32_t kNotifyProgressPosition = 2048;
inline constexpr int32_t kNotifyStatusLine = 4096;
inline constexpr int32_t kNotifyShellRefresh = 8192;
inline constexpr int32_t kNotifyMessageBox = 16384;

// Channel 2: the store's refresh and redraw requests.
inline constexpr int kChannelStore = 2;
inline constexpr int32_t kStoreRedrawMarks = 1;
inline constexpr int32_t kStoreRefreshView = 2;
inline constexpr int32_t kStoreRebuildTabs = 4;
inline constexpr int32_t kStoreStructureChange = 32;
inline constexpr int32_t kStoreRedrawOutcomes = 0x200000;

class JNotifyView {
public:
    using Handler = std::function<void()>;

    JNotifyView();
    // The process's hub, created on first use.
    static JNotifyView& instance();

    void enable(int channel, int32_t kinds);
    void mute(int channel, int32_t kinds);
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setDeferred(bool on);
    bool deferred() const { return m_deferred; }
    void deactivate() { m_active = false; }
    bool active() const { return m_active; }

    void post(int channel, int32_t kinds);
    void send(int channel, int32_t kinds);
    void postText(int channel, int32_t kinds, std::string text);
    void sendText(int channel, int32_t kinds, std::string text);
    void sendMessage(int channel, int32_t kinds, int number);
    void sendFormatted(int channel, int32_t kinds, int number, const std::vector<int32_t>& ints,
                       const std::vector<std::string>& strings);
    void postInt(int channel, int32_t kinds, int32_t value);
    void sendInt(int channel, int32_t kinds, int32_t value);
    int32_t popInt();
    int intCount() const { return m_intCount; }
    const std::string& messageText() const { return m_messageText; }

    // The two lines of the main window, and a message box in the Important kind.
    void showStatus(std::string text) {
        sendText(kChannelWindow, kNotifyStatusLine, std::move(text));
    }
    void showError(std::string text) {
        sendText(kChannelWindow, kNotifyErrorLine, std::move(text));
    }
    void showMessageBox(std::string text) {
        sendText(kChannelWindow, kNotifyMessageBox, std::move(text));
    }

    bool isPending(int channel, int32_t kinds) const;
    bool anyPending();
    bool testAndClear(int channel, int32_t kinds);

    void startCommand() { m_busy = true; }
    void endCommand() { m_busy = false; }
    bool isBusy() const { return m_busy; }

    void setHint(int channel, int32_t kinds, int32_t first, int32_t second, std::string text);
    const std::string& hintText() const { return m_hintText; }
    int32_t hintInt1() const { return m_hintInt1; }
    int32_t hintInt2() const { return m_hintInt2; }

    void callHandler();
    void clearAll();

private:
    struct Channel {
        int32_t enabled = 0;
        int32_t muted = 0;
        int32_t pending = 0;
        int32_t urgent = 0;
    };
    Channel& channel(int index);
    const Channel& channel(int index) const;
    bool anyUrgent() const;

    std::array<Channel, kNotifyChannels> m_channels{};
    int m_highestChannel = 0;
    std::string m_messageText;
    std::array<int32_t, 8> m_ints{};
    int m_intCount = 0;
    std::string m_hintText;
    int32_t m_hintInt1 = 0;
    int32_t m_hintInt2 = 0;
    Handler m_handler;
    bool m_active = true;
    bool m_deferred = false;
    bool m_busy = false;
};

}  // namespace qo
