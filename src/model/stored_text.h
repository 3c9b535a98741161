#pragma once

// The stored form of multi-line texts (notes, report comments, descriptions).
//
// A markbook file is one tab-separated line per item, so no field may hold a tab or a line
// break. The editor's text is first passed through swapControlChars, which moves the control
// bytes 0x00-0x1F up to 0xDC-0xFB. That exchange works both ways, though: the letters
// å, æ, è, é (0xE5, 0xE6, 0xE8, 0xE9) come down as TAB, LF, FF and CR and would break the line.
// After the swap those four bytes, and the escape byte itself, are therefore written as two
// bytes: ESC followed by '1', '2', '3', '4' or ESC. ESC (0x1B) is what the rare ÷ (0xF7) becomes
// in the swapped form, so texts without these letters are stored exactly as before, and texts
// written before the escape existed still read back: an ESC not followed by one of the five
// codes stands for itself.

#include <string>
#include <string_view>

namespace qo {

inline constexpr char kStoredTextEscape = '\x1B';

// The editor's text to the form kept in an item field and written to the file.
std::string toStoredText(std::string_view plain);

// The field's stored form back to the editor's text.
std::string fromStoredText(std::string_view stored);

}  // namespace qo
