/*
 * Converts between Windows-1252 bytes and Unicode. decodeAt is the one UTF-8 reader under every
 * conversion. cp1252CharOf and cp1252ByteOf translate single characters through the 32-entry table
 * for 0x80 to 0x9F. toCodePageFromFile checks the file's start for a UTF-16 mark, then a UTF-8
 * mark, then for valid UTF-8 with high bytes, and otherwise keeps the bytes as they are. When it
 * converts, each character passes through appendCharacter, which writes a byte or "?" and counts
 * the losses in CodePageText.
 */
#include "foundation/code_page.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qo {

namespace {

// Bytes 0x80 to 0x9F; every other byte is the Unicode character of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Written in place of each character the code page lacks and of each broken sequence on the
// converting paths.
constexpr char kUnmapped = '?';

// The character of a UTF-8 sequence at `at` and its length; length 0 when the bytes there are
// not a well-formed sequence (overlong forms and surrogates included).
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

// Precondition: at < s.size(). The lead byte fixes the length and the payload bits, and each
// continuation must be 10xxxxxx. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, length 2. Leads
// 0xC0, 0xC1 and 0xF5 upward fail at once. E0 80 80 decodes to 0, which is below least 0x800, so
// it is rejected as overlong.
Decoded decodeAt(std::string_view s, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
        least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
        least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
        least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text counts as broken, and nothing past the end is
    // read.
    if (at + length > s.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80) return {};
        code = (code << 6) | (b & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, length};
}

// True only when the whole text is well-formed UTF-8 and at least one sequence is longer than a
// byte. Pure ASCII gives false, so such a file is kept as it is.
bool isUtf8WithHighBytes(std::string_view s) {
    bool high = false;
    for (std::size_t i = 0; i < s.size();) {
        // ASCII, nearly all of a table, is passed over eight bytes at a time.
        std::uint64_t word = 0;
        if (i + sizeof word <= s.size()) {
            // memcpy reads the eight bytes without needing an aligned load, and the mask tests the
            // top bit of each of them.
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                i += sizeof word;
                continue;
            }
        }
        // With fewer than eight bytes left, or a word holding a high byte, the scan advances by
        // one sequence, which may still be ASCII.
        const Decoded d = decodeAt(s, i);
        if (d.length == 0) return false;
        high = high || d.length > 1;
        i += d.length;
    }
    return high;
}

}  // namespace

// Only 0x80 to 0x9F go through the table; byte 0x41, for example, gives U+0041.
char32_t cp1252CharOf(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char32_t{byte};
}

int cp1252ByteOf(char32_t code) {
    // Identity for the ranges that cp1252CharOf maps to themselves. Any other character is
    // searched for in the table, so a character from 0x80 to 0x9F that is absent from it gives -1.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == code) return static_cast<int>(0x80 + i);
    return -1;
}

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

void appendCharacter(CodePageText& out, char32_t code, bool wellFormed) {
    // Broken input never looks up a byte, so it always counts as replaced. U+FFFD has no byte
    // either, but it counts as lost rather than replaced. Every call appends exactly one byte or
    // "?".
    const int b = wellFormed ? cp1252ByteOf(code) : -1;
    if (wellFormed && code == kReplacementCharacter)
        ++out.lost;
    else if (b < 0)
        ++out.replaced;
    out.text.push_back(b < 0 ? kUnmapped : static_cast<char>(static_cast<unsigned char>(b)));
}

// UTF-16 after its byte-order mark: pairs of surrogates make one character, a lone surrogate
// or a final odd byte is a broken one.
void decodeUtf16(CodePageText& out, std::string_view s, bool bigEndian) {
    // Each two-byte unit yields at most one output byte, hence half the input size as the reserve.
    out.text.reserve(s.size() / 2);
    auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(s[i]);
        const auto b = static_cast<unsigned char>(s[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::size_t i = 0;
    for (; i + 1 < s.size(); i += 2) {
        const char32_t unit = unitAt(i);
        // A high surrogate is paired only when four bytes remain from i. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which has no byte and becomes "?".
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < s.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendCharacter(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), true);
                i += 2;
                continue;
            }
        }
        // A surrogate of either half that was not paired above is passed on as broken.
        appendCharacter(out, unit, unit < 0xD800 || unit > 0xDFFF);
    }
    // A final odd byte leaves i one short of the end and becomes one "?".
    if (i < s.size()) appendCharacter(out, 0, false);
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view s, std::size_t at) {
    return decodeAt(s, at).length;
}

bool toCodePageFromUtf8(std::string_view utf8, std::string& out, char32_t& unmapped) {
    // out is emptied first. On false it still holds the bytes converted before the unmapped
    // character.
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Decoded d = decodeAt(utf8, i);
        // A byte that starts no well-formed sequence is copied unchanged and only that byte is
        // consumed, so mixed 8-bit and UTF-8 text passes through.
        if (d.length == 0) {
            out.push_back(utf8[i++]);
            continue;
        }
        const int b = cp1252ByteOf(d.code);
        if (b < 0) {
            unmapped = d.code;
            return false;
        }
        out.push_back(static_cast<char>(static_cast<unsigned char>(b)));
        i += d.length;
    }
    return true;
}

std::string utf8Of(char32_t code) {
    std::string out;
    appendUtf8(out, code);
    return out;
}

std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // ASCII bytes are copied as they are; each higher byte goes through the table, so 0xE9, for
    // example, becomes C3 A9.
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else
            out += utf8Of(cp1252CharOf(b));
    }
    return out;
}

CodePageText toCodePageFromFile(std::string bytes) {
    CodePageText out;
    const std::string_view head = std::string_view(bytes).substr(0, 2);
    // The UTF-16 marks are tested first: FE FF means big-endian, FF FE little-endian.
    if (head == "\xFF\xFE" || head == "\xFE\xFF") {
        out.converted = true;
        out.wide = true;
        decodeUtf16(out, std::string_view(bytes).substr(2), head == "\xFE\xFF");
        return out;
    }
    const std::string_view mark = "\xEF\xBB\xBF";
    const bool marked = std::string_view(bytes).substr(0, mark.size()) == mark;
    const std::string_view s = std::string_view(bytes).substr(marked ? mark.size() : 0);
    // bytes is moved only on this path, after the last use of s, which views into it.
    if (!marked && !isUtf8WithHighBytes(s)) {
        out.text = std::move(bytes);
        return out;
    }
    out.converted = true;
    out.text.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // Nearly all of a table is ASCII, which is the same in both: a run of it is copied whole.
        std::size_t run = i;
        while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80) ++run;
        if (run > i) {
            out.text.append(s.substr(i, run - i));
            i = run;
            continue;
        }
        const Decoded d = decodeAt(s, i);
        appendCharacter(out, d.code, d.length != 0);
        // A byte that begins no well-formed sequence becomes one "?", and the scan resumes at the
        // next byte.
        i += d.length == 0 ? 1 : d.length;
    }
    return out;
}

Utf8Char utf8CharAt(std::string_view s, std::size_t at) {
    const Decoded d = decodeAt(s, at);
    return {d.code, d.length};
}

// There is no range check, so code must be at most 0x10FFFF. Example: 0xE9 is below 0x800, giving
// two bytes, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace qo
