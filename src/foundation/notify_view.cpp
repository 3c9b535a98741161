#include "foundation/notify_view.h"

#include <stdexcept>

#include "foundation/resource_strings.h"

namespace qo {

JNotifyView::JNotifyView() {
    // Channel 0 starts with its window kinds muted until the main window enables them.
    channel(kChannelWindow).muted = 0x7FFF;
}

JNotifyView& JNotifyView::instance() {
    static JNotifyView hub;
    return hub;
}

JNotifyView::Channel& JNotifyView::channel(int index) {
    if (index < 0 || index >= kNotifyChannels)
        throw std::out_of_range("notification channel " + std::to_string(index));
    return m_channels[static_cast<std::size_t>(index)];
}

const JNotifyView::Channel& JNotifyView::channel(int index) const {
    return const_cast<JNotifyView*>(this)->channel(index);
}

void JNotifyView::enable(int ch, int32_t kinds) {
    Channel& c = channel(ch);
    c.enabled |= kinds;
    c.muted &= ~kinds;
    if (ch > m_highestChannel) m_highestChannel = ch;
}

void JNotifyView::mute(int ch, int32_t kinds) {
    Channel& c = channel(ch);
    c.muted |= kinds;
    c.enabled &= ~kinds;
}

void JNotifyView::setDeferred(bool on) {
    m_deferred = on;
    if (!on) clearAll();
}

void JNotifyView::post(int ch, int32_t kinds) {
    Channel& c = channel(ch);
    if (!m_active || (c.muted & kinds) || (c.enabled & kinds) != kinds) return;
    c.pending |= kinds;
}

void JNotifyView::send(int ch, int32_t kinds) {
    Channel& c = channel(ch);
    c.pending |= kinds;
    c.urgent |= kinds;
    if (ch > m_highestChannel) m_highestChannel = ch;  // so the scan can see what was sent
    if (m_handler) m_handler();
}

void JNotifyView::postText(int ch, int32_t kinds, std::string text) {
    m_messageText = std::move(text);
    post(ch, kinds);
}

void JNotifyView::sendText(int ch, int32_t kinds, std::string text) {
    m_messageText = std::move(text);
    send(ch, kinds);
}

void JNotifyView::sendMessage(int ch, int32_t kinds, int number) {
    sendText(ch, kinds, message(number));
}

void JNotifyView::sendFormatted(int ch, int32_t kinds, int number, const std::vector<int32_t>& ints,
                                const std::vector<std::string>& strings) {
    sendText(ch, kinds, formatMessage(number, ints, strings));
}

void JNotifyView::postInt(int ch, int32_t kinds, int32_t value) {
    if (m_intCount < static_cast<int>(m_ints.size()))
        m_ints[static_cast<std::size_t>(m_intCount++)] = value;
    post(ch, kinds);
}

void JNotifyView::sendInt(int ch, int32_t kinds, int32_t value) {
    if (m_intCount < static_cast<int>(m_ints.size()))
        m_ints[static_cast<std::size_t>(m_intCount++)] = value;
    send(ch, kinds);
}

int32_t JNotifyView::popInt() {
    if (m_intCount == 0) return -1;
    return m_ints[static_cast<std::size_t>(--m_intCount)];
}

bool JNotifyView::isPending(int ch, int32_t kinds) const {
    const Channel& c = channel(ch);
    return (c.urgent & kinds) == kinds || (c.pending & kinds) == kinds;
}

bool JNotifyView::anyUrgent() const {
    for (int ch = 0; ch <= m_highestChannel; ++ch)
        if (m_channels[static_cast<std::size_t>(ch)].urgent) return true;
    return false;
}

bool JNotifyView::anyPending() {
    bool anything = false;
    for (int ch = 0; ch <= m_highestChannel; ++ch) {
        const Channel& c = m_channels[static_cast<std::size_t>(ch)];
        if (c.urgent || (c.pending && m_deferred && !m_busy)) return m_active;
        anything = anything || c.pending || c.urgent;
    }
    if (!anything) m_intCount = 0;
    return false;
}

bool JNotifyView::testAndClear(int ch, int32_t kinds) {
    Channel& c = channel(ch);
    if (c.urgent) {
        if ((c.urgent & kinds) != kinds) return false;
        c.urgent &= ~kinds;
        c.pending &= ~kinds;
        return true;
    }
    if (!anyUrgent() && !m_busy) {
        const bool all = (c.pending & kinds) == kinds;
        c.pending &= ~kinds;
        return all;
    }
    return false;
}

void JNotifyView::setHint(int ch, int32_t kinds, int32_t first, int32_t second, std::string text) {
    m_hintInt1 = first;
    m_hintInt2 = second;
    m_hintText = std::move(text);
    post(ch, kinds);
}

void JNotifyView::callHandler() {
    const bool wasBusy = m_busy;
    m_busy = false;
    try {
        if (m_handler) m_handler();
    } catch (...) {
        m_busy = wasBusy;
        throw;
    }
    m_busy = wasBusy;
}

void JNotifyView::clearAll() {
    for (Channel& c : m_channels) c.pending = c.urgent = 0;
    m_intCount = 0;
}

}  // namespace qo
