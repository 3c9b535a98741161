/*
 * Implements three text walkers, each over its own copy of the text. JQOStringTokenizer keeps a
 * byte position plus a pending-empty flag, so a line that ends in a separator still yields a last
 * empty field; countTokens and tokenAt replay from the start, the first on a copy so the caller's
 * cursor stays put. JStringTokenizer counts its tokens once in the constructor and keeps its
 * position past any delimiters, so hasMoreTokens is only a bound check. JQOStringParser is a plain
 * cursor whose steps stop quietly at the end of the text.
 */
#include "foundation/tokenizers.h"

#include <utility>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {}

JQOStringTokenizer::JQOStringTokenizer(std::string text, char separator)
    : m_text(std::move(text)), m_separator(separator) {}

// With skipRepeats on, a tail made only of separators does not count as more; only a non-separator
// byte ahead or a pending empty field does.
bool JQOStringTokenizer::hasMoreTokens() const {
    if (m_skipRepeats) {
        for (std::size_t i = m_pos; i < m_text.size(); ++i)
            if (m_text[i] != m_separator) return true;
        return m_pendingEmpty;
    }
    return m_pos < m_text.size() || m_pendingEmpty;
}

std::optional<std::string> JQOStringTokenizer::nextToken() {
    const std::size_t n = m_text.size();
    if (m_pos >= n) {
        if (!m_pendingEmpty) return std::nullopt;
        m_pendingEmpty = false;
        return std::string();
    }
    char x = m_text[m_pos++];
    if (m_skipRepeats) {
        while (x == m_separator && m_pos < n) x = m_text[m_pos++];
        // Reached when every byte from the cursor to the end was a separator; the cursor is now at
        // the end.
        if (x == m_separator) return std::nullopt;  // only separators were left
    }
    // The quote is only special with a comma separator and when a byte follows it. Example: text
    // "a,b"x,c gives a,b (the x is dropped), then c.
    if (x == '"' && m_separator == ',' && m_pos < n) {
        // A quoted field ends at the next quote; whatever follows up to the separator is dropped.
        std::size_t close = m_text.find('"', m_pos);
        // An unclosed quote takes the rest of the text as the field.
        if (close == std::string::npos) close = n;
        std::string token = m_text.substr(m_pos, close - m_pos);
        std::size_t sep = close < n ? m_text.find(m_separator, close + 1) : std::string::npos;
        m_pos = sep == std::string::npos ? n : sep + 1;
        return token;
    }
    if (x == m_separator) {
        // A trailing separator owes one more empty field, so "," yields "" and then "".
        if (m_pos == n) m_pendingEmpty = true;
        return std::string();
    }
    std::size_t start = m_pos - 1;
    std::size_t sep = m_text.find(m_separator, m_pos);
    if (sep == std::string::npos) {
        m_pos = n;
        return m_text.substr(start);
    }
    m_pos = sep + 1;
    // Same rule after a field: "a," yields "a", then "".
    if (m_pos == n) m_pendingEmpty = true;
    return m_text.substr(start, sep - start);
}

int JQOStringTokenizer::countTokens() const {
    JQOStringTokenizer copy(*this);
    copy.m_pos = 0;
    copy.m_pendingEmpty = false;
    int count = 0;
    while (copy.hasMoreTokens() && copy.nextToken()) ++count;
    return count;
}

// Moves the real cursor: afterwards it sits just past token n. A negative n returns the first
// token.
std::string JQOStringTokenizer::tokenAt(int n) {
    m_pos = 0;
    m_pendingEmpty = false;
    for (int i = 0; i < n; ++i)
        if (!nextToken()) return {};
    auto t = nextToken();
    return t ? *t : std::string();
}

int32_t JQOStringTokenizer::nextInt() {
    auto t = nextToken();
    return t ? intValue(*t) : -1;
}

double JQOStringTokenizer::nextReal() {
    auto t = nextToken();
    if (!t) return -1.0;
    try {
        return realValue(*t);
    } catch (const JNumberFormatException&) {
        return 0.0;
    }
}

// The remainder is returned raw, separators and quotes included, and clearing the pending flag
// makes the next nextToken give nullopt.
std::optional<std::string> JQOStringTokenizer::rest() {
    if (m_pos >= m_text.size()) return std::nullopt;
    std::string r = m_text.substr(m_pos);
    m_pos = m_text.size();
    m_pendingEmpty = false;
    return r;
}

// Unlike setSeparator, this also puts the separator back to TAB and turns skipRepeats off.
void JQOStringTokenizer::reset() {
    m_pos = 0;
    m_separator = '\t';
    m_skipRepeats = false;
    m_pendingEmpty = false;
}

void JQOStringTokenizer::setSeparator(char separator) {
    m_separator = separator;
    m_pos = 0;
    m_pendingEmpty = false;
}

JStringTokenizer::JStringTokenizer(std::string text, std::string delimiters)
    : m_text(std::move(text)), m_delimiters(std::move(delimiters)) {
    // A token starts at each non-delimiter byte that follows a delimiter or the start: "  a b\t"
    // counts 2. The count is fixed here and does not drop as tokens are taken.
    bool inToken = false;
    for (char c : m_text) {
        bool delim = m_delimiters.find(c) != std::string::npos;
        if (!delim && !inToken) ++m_count;
        inToken = !delim;
    }
    // Keeps the rule that the cursor is always at a token's first byte or at the end.
    skipDelimiters();
}

void JStringTokenizer::skipDelimiters() {
    while (m_pos < m_text.size() && m_delimiters.find(m_text[m_pos]) != std::string::npos) ++m_pos;
}

bool JStringTokenizer::hasMoreTokens() const {
    return m_pos < m_text.size();
}

std::string JStringTokenizer::nextToken() {
    if (!hasMoreTokens()) {
        std::string text = message(kMsgNoSuchToken);
        // The message's "%d" becomes the number of tokens already taken.
        text.replace(text.find("%d"), 2, std::to_string(m_taken));
        throw JNoSuchElementException(LiteralText{text});
    }
    std::size_t end = m_text.find_first_of(m_delimiters, m_pos);
    if (end == std::string::npos) end = m_text.size();
    std::string token = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    skipDelimiters();
    ++m_taken;
    return token;
}

std::string JQOStringParser::readUntil(std::string_view delimiters) {
    std::size_t start = m_pos;
    while (m_pos < m_text.size() && delimiters.find(m_text[m_pos]) == std::string_view::npos)
        ++m_pos;
    return m_text.substr(start, m_pos - start);
}

bool JQOStringParser::skipOne(std::string_view delimiters) {
    if (m_pos < m_text.size() && delimiters.find(m_text[m_pos]) != std::string_view::npos) {
        ++m_pos;
        return true;
    }
    return false;
}

// Because of the short circuit, n is only counted down while it is not negative; n = 2 skips at
// most two delimiter bytes and stops early at any other byte.
void JQOStringParser::skipDelimiters(std::string_view delimiters, int n) {
    while ((n < 0 || n-- > 0) && skipOne(delimiters)) {
    }
}

}  // namespace qo
