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

// Text read from a file, in the code page.
struct CodePageText {
    std::string text;
    int replaced = 0;        // characters the code page lacks, each now "?"
    bool converted = false;  // the file was UTF-8
};

// A file's bytes in the code page. A file that starts with the UTF-8 byte-order mark, or that
// is valid UTF-8 and holds bytes above 0x7F, is UTF-8 (what spreadsheets on Linux save): the
// mark goes, and each character becomes its byte, or "?" when it has none (so does each byte
// of a broken sequence after a mark). Any other file is taken to be in the code page already.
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
