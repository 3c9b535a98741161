/*
 * One process-wide clipboard, built on first use. loadText replaces the held text and rewinds the
 * cursor, readChar and peekLine read from that cursor, and copyOut sends the output buffer to
 * whichever port is current.
 */
#include "foundation/clipboard.h"

namespace qo {

JClipboard& JClipboard::instance() {
    static JClipboard clipboard;
    return clipboard;
}

void JClipboard::setPort(ClipboardPort* port) {
    m_port = port;
}

void JClipboard::loadText() {
    ClipboardPort& source = port();
    m_hasText = source.hasText();
    m_text = m_hasText ? source.text() : std::string();
    m_cursor = 0;
}

std::string JClipboard::peekLine() const {
    if (m_cursor >= m_text.size()) return {};
    const std::size_t stop = m_text.find_first_of("\r\n", m_cursor);
    return m_text.substr(m_cursor, stop == std::string::npos ? std::string::npos : stop - m_cursor);
}

void JClipboard::copyOut() {
    port().setText(m_output);
}

}  // namespace qo
