#pragma once

// The markbook's 8-bit code page, Windows-1252, and the one table that maps it to Unicode. The
// window converts every text it shows and takes through it; the importers convert the UTF-8
// that spreadsheets write with it.

#include <cstddef>
#include <string>
#include <string_view>

namespace qo {

// The Unicode character of a byte. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) give the control characters of the same number, so every byte survives a
// round trip.
char32_t cp1252CharOf(unsigned char byte);
// The byte of a character, or -1 when the code page has none.
int cp1252ByteOf(char32_t code);

// The length of the well-formed UTF-8 sequence at `at` (1 for an ASCII byte), or 0 when the bytes
// there are not one (overlong forms and surrogates included).
std::size_t utf8SequenceLength(std::string_view s, std::size_t at);

// UTF-8 text in the code page. Bytes that are not well-formed UTF-8 are taken to be in the code
// page already and kept. False when a character has no byte in the code page; `unmapped` is then
// the first such character.
bool toCodePageFromUtf8(std::string_view utf8, std::string& out, char32_t& unmapped);

// The UTF-8 form of a character, and of a text in the code page.
std::string utf8Of(char32_t code);
std::string toUtf8(std::string_view text);

// Text read from a file, in the code page.
struct CodePageText {
    std::string text;
    int replaced = 0;        // characters the code page lacks, each now "?"
    int lost = 0;            // U+FFFD, each now "?": characters an earlier program could not read
    bool converted = false;  // the file was UTF-8 or UTF-16
    bool wide = false;       // the file was UTF-16
};

// A file's bytes in the code page. A file that starts with the UTF-8 byte-order mark, or that
// is valid UTF-8 and holds bytes above 0x7F, is UTF-8 (what spreadsheets on Linux save); one
// that starts with a UTF-16 byte-order mark, either way round, is UTF-16 (a spreadsheet's
// "Unicode text"). The mark goes, and each character becomes its byte, or "?" when it has none
// (so does each broken sequence after a mark). Any other file is taken to be in the code page
// already.
CodePageText toCodePageFromFile(std::string bytes);

// One character of UTF-8 text: its code and its length in bytes; length 0 when the bytes at
// `at` are not a well-formed sequence.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;
};
Utf8Char utf8CharAt(std::string_view s, std::size_t at);
// Appends the UTF-8 bytes of a character.
void appendUtf8(std::string& out, char32_t code);

}  // namespace qo
