#pragma once

// The clipboard as the core sees it: plain 8-bit text in and out through a port that each front
// end implements (Qt in the GUI; the in-memory one for the command line and the tests).

#include <cstddef>
#include <string>
#include <string_view>

namespace qo {

class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    // Whether the clipboard offers plain text now.
    virtual bool hasText() const = 0;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

// A clipboard inside the process: what was set is what is read.
class MemoryClipboard : public ClipboardPort {
public:
    bool hasText() const override { return m_hasText; }
    std::string text() const override { return m_text; }
    void setText(const std::string& text) override {
        m_text = text;
        m_hasText = true;
    }
    void clear() {
        m_text.clear();
        m_hasText = false;
    }

private:
    std::string m_text;
    bool m_hasText = false;
};

// The process's clipboard: the text last loaded with a read cursor, and the outgoing buffer.
// Only loadText and copyOut touch the port.
class JClipboard {
public:
    static constexpr int kEnd = -1;

    static JClipboard& instance();

    // The port stays owned by the caller and must outlive its use; nullptr goes back to the
    // built-in in-memory clipboard.
    void setPort(ClipboardPort* port);
    ClipboardPort& port() { return m_port != nullptr ? *m_port : m_memory; }

    // Takes the clipboard's text when it offers text, otherwise holds nothing.
    void loadText();
    bool hasText() const { return m_hasText; }
    const std::string& text() const { return m_text; }
    void rewind() { m_cursor = 0; }
    // The next byte as 0-255, kEnd after the last one.
    int readChar() {
        return m_cursor < m_text.size() ? static_cast<unsigned char>(m_text[m_cursor++]) : kEnd;
    }
    // The rest of the current line up to CR or LF; the cursor does not move.
    std::string peekLine() const;

    void startOutput() { m_output.clear(); }
    void appendText(std::string_view text) { m_output.append(text); }
    void appendChar(char c) { m_output.push_back(c); }
    const std::string& output() const { return m_output; }
    // Sets the outgoing buffer as the clipboard's text.
    void copyOut();

private:
    JClipboard() = default;

    MemoryClipboard m_memory;
    ClipboardPort* m_port = nullptr;
    std::string m_text;
    bool m_hasText = false;
    std::size_t m_cursor = 0;
    std::string m_output;
};

}  // namespace qo
