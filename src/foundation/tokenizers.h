#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qo {

// Walks a line field by field: a TAB (or any one byte) separates fields, adjacent separators
// give empty fields unless skipRepeats is on, and with a comma separator a field may be quoted.
class JQOStringTokenizer {
public:
    explicit JQOStringTokenizer(std::string text, char separator = '\t');

    bool hasMoreTokens() const;
    std::optional<std::string> nextToken();
    int countTokens() const;            // from the start; the cursor does not move
    std::string tokenAt(int n);         // restarts, skips n tokens; empty when there is none
    int32_t nextInt();                  // -1 when no token remains
    double nextReal();                  // -1 when none remains, 0 when the token overflows
    std::optional<std::string> rest();  // the unread remainder; nullopt at the end
    void reset();                       // back to the start, TAB, skipRepeats off
    void setSeparator(char separator);  // also restarts
    void setSkipRepeats(bool on) { m_skipRepeats = on; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::size_t m_pos = 0;
    char m_separator = '\t';
    bool m_skipRepeats = false;
    bool m_pendingEmpty = false;
};

// A whitespace-style tokenizer over a set of delimiter bytes: empty tokens never occur.
class JStringTokenizer {
public:
    explicit JStringTokenizer(std::string text, std::string delimiters = "\t\n\r ");

    bool hasMoreTokens() const;
    std::string nextToken();  // JNoSuchElementException when none is left
    int countTokens() const { return m_count; }

private:
    void skipDelimiters();
    std::string m_text;
    std::string m_delimiters;
    std::size_t m_pos = 0;
    int m_count = 0;
    int m_taken = 0;
};

// A cursor over the bytes of a text.
class JQOStringParser {
public:
    explicit JQOStringParser(std::string text) : m_text(std::move(text)) {}

    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    char next() { return m_pos < m_text.size() ? m_text[m_pos++] : '\0'; }
    bool hasMore() const { return m_pos < m_text.size(); }
    std::string readUntil(std::string_view delimiters);
    bool skipOne(std::string_view delimiters);
    void skipDelimiters(std::string_view delimiters, int n = -1);  // all of them when n < 0
    void reset() { m_pos = 0; }

private:
    std::string m_text;
    std::size_t m_pos = 0;
};

}  // namespace qo
