#include "foundation/notify_view.h"

#include <algorithm>

#include "foundation/exceptions.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// Every channel 0 kind up to the message box starts muted, so nothing reaches a window that has
// not yet said which kinds it handles.
constexpr uint32_t kInitiallyMutedWindowKinds = 0x7FFF;

// A handler that keeps sending to itself must not loop for ever. Each held send takes a round;
// what is left after this many waits for the next delivery.
constexpr int kMaxHandlerRounds = 64;

// Restores a flag when the scope ends, even when the handler throws.
class FlagRestorer {
public:
    FlagRestorer(bool& flag, bool value) : m_flag(flag), m_saved(flag) { m_flag = value; }
    ~FlagRestorer() { m_flag = m_saved; }
    FlagRestorer(const FlagRestorer&) = delete;
    FlagRestorer& operator=(const FlagRestorer&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

}  // namespace

JNotifyView::JNotifyView() {
    m_channels[kChannelWindow].muted = kInitiallyMutedWindowKinds;
}

JNotifyView& JNotifyView::instance() {
    static JNotifyView hub;
    return hub;
}

JNotifyView::Channel& JNotifyView::at(int channel) {
    return const_cast<Channel&>(static_cast<const JNotifyView&>(*this).at(channel));
}

const JNotifyView::Channel& JNotifyView::at(int channel) const {
    if (channel < 0 || channel >= kNotifyChannels) {
        throw JArrayIndexOutofBoundsException(LiteralText{
            "JNotifyView reports channel " + std::to_string(channel) + " out of range"});
    }
    return m_channels[static_cast<std::size_t>(channel)];
}

void JNotifyView::enable(int channel, uint32_t kinds) {
    Channel& c = at(channel);
    c.enabled |= kinds;
    c.muted &= ~kinds;
    m_highestChannel = std::max(m_highestChannel, channel);
}

void JNotifyView::mute(int channel, uint32_t kinds) {
    Channel& c = at(channel);
    c.muted |= kinds;
    c.enabled &= ~kinds;
}

void JNotifyView::setHandler(NotifyHandler handler) {
    m_handler = std::move(handler);
}

void JNotifyView::setDeferred(bool on) {
    m_deferred = on;
    if (!on) clearAll();
}

void JNotifyView::deactivate() {
    m_active = false;
}

void JNotifyView::post(int channel, uint32_t kinds) {
    Channel& c = at(channel);
    if (!m_active) return;
    // Each kind is judged on its own, so a mixed request keeps the kinds the window handles.
    const uint32_t marked = kinds & c.enabled & ~c.muted;
    c.pending |= marked;
    if (marked != 0 && m_deferred && m_wake) m_wake();
}

void JNotifyView::send(int channel, uint32_t kinds) {
    deliverSend({channel, kinds, false, {}, false, 0});
}

void JNotifyView::deliverSend(Held sent) {
    at(sent.channel);  // a bad channel raises before anything changes
    if (sent.hasText && m_inHandler && m_active && m_handler) {
        // The handler may not have read the text of the send it is handling yet: this one
        // waits for its own round. (Kinds without a text, such as progress steps, are merged
        // into the next round as before: only the latest state of a bar matters.)
        m_held.push_back(std::move(sent));
        return;
    }
    markSent(sent);
    invoke();
}

void JNotifyView::markSent(Held& sent) {
    if (sent.hasText) m_messageText = std::move(sent.text);
    if (sent.hasInt) pushInt(sent.value);
    Channel& c = at(sent.channel);
    c.pending |= sent.kinds;
    c.urgent |= sent.kinds;
    // A sent kind must be seen by the scans even on a channel nobody enabled.
    m_highestChannel = std::max(m_highestChannel, sent.channel);
}

void JNotifyView::postText(int channel, uint32_t kinds, std::string text) {
    m_messageText = std::move(text);
    post(channel, kinds);
}

void JNotifyView::sendText(int channel, uint32_t kinds, std::string text) {
    deliverSend({channel, kinds, true, std::move(text), false, 0});
}

void JNotifyView::sendMessage(int channel, uint32_t kinds, int number) {
    sendText(channel, kinds, message(number));
}

void JNotifyView::sendFormatted(int channel, uint32_t kinds, int number,
                                const std::vector<int32_t>& ints,
                                const std::vector<std::string>& strings) {
    sendText(channel, kinds, formatMessage(number, ints, strings));
}

void JNotifyView::pushInt(int32_t value) {
    if (m_intCount < kNotifyIntStackSize) m_ints[static_cast<std::size_t>(m_intCount++)] = value;
}

void JNotifyView::postInt(int channel, uint32_t kinds, int32_t value) {
    pushInt(value);
    post(channel, kinds);
}

void JNotifyView::sendInt(int channel, uint32_t kinds, int32_t value) {
    deliverSend({channel, kinds, false, {}, true, value});
}

int32_t JNotifyView::popInt() {
    if (m_intCount == 0) return -1;
    return m_ints[static_cast<std::size_t>(--m_intCount)];
}

void JNotifyView::setHint(int channel, uint32_t kinds, int32_t int1, int32_t int2,
                          std::string text) {
    m_hintText = std::move(text);
    m_hintInt1 = int1;
    m_hintInt2 = int2;
    post(channel, kinds);
}

bool JNotifyView::isPending(int channel, uint32_t kinds) const {
    const Channel& c = at(channel);
    return (c.urgent & kinds) == kinds || (c.pending & kinds) == kinds;
}

uint32_t JNotifyView::pendingBits(int channel) const {
    return at(channel).pending;
}
uint32_t JNotifyView::urgentBits(int channel) const {
    return at(channel).urgent;
}
uint32_t JNotifyView::enabledBits(int channel) const {
    return at(channel).enabled;
}
uint32_t JNotifyView::mutedBits(int channel) const {
    return at(channel).muted;
}

bool JNotifyView::anyUrgent() const {
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const Channel& c) { return c.urgent != 0; });
}

bool JNotifyView::anyPending() {
    if (!m_held.empty()) return m_active;
    bool anyBits = false;
    for (int i = 0; i <= m_highestChannel; ++i) {
        const Channel& c = m_channels[static_cast<std::size_t>(i)];
        if (c.urgent != 0 || (c.pending != 0 && m_deferred && !m_busy)) return m_active;
        anyBits = anyBits || c.pending != 0;
    }
    // Integers left behind by kinds nobody took would otherwise be popped by a later kind.
    if (!anyBits) m_intCount = 0;
    return false;
}

bool JNotifyView::testAndClear(int channel, uint32_t kinds) {
    Channel& c = at(channel);
    if (c.urgent != 0) {
        if ((c.urgent & kinds) != kinds) return false;
        c.urgent &= ~kinds;
        c.pending &= ~kinds;
        return true;
    }
    // Urgent kinds anywhere go first, and posted kinds never run inside a command.
    if (anyUrgent() || m_busy) return false;
    const bool all = (c.pending & kinds) == kinds;
    c.pending &= ~kinds;
    return all;
}

void JNotifyView::startCommand() {
    m_busy = true;
}

void JNotifyView::endCommand() {
    m_busy = false;
    deliverPending();
}

bool JNotifyView::deliverPending() {
    if (!anyPending()) return false;
    invoke();
    return true;
}

void JNotifyView::callHandler() {
    FlagRestorer notBusy(m_busy, false);
    invoke();
}

void JNotifyView::invoke() {
    if (!m_active || !m_handler) return;
    if (m_inHandler) {
        // Sent from inside the handler: the running call picks it up when it returns rather
        // than re-entering the window's code half-way through.
        m_sentDuringHandler = true;
        return;
    }
    FlagRestorer inside(m_inHandler, true);
    // A copy, so a handler that replaces itself does not destroy the function it is running.
    const NotifyHandler handler = m_handler;
    for (int round = 0; round < kMaxHandlerRounds; ++round) {
        m_sentDuringHandler = false;
        handler(*this);
        if (!m_held.empty()) {
            Held next = std::move(m_held.front());
            m_held.pop_front();
            markSent(next);
        } else if (!m_sentDuringHandler) {
            break;
        }
    }
    m_sentDuringHandler = false;
}

void JNotifyView::clearAll() {
    m_held.clear();
    for (Channel& c : m_channels) {
        c.pending = 0;
        c.urgent = 0;
    }
    m_intCount = 0;
}

}  // namespace qo
