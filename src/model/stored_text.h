#pragma once

// The stored form of multi-line texts (notes, report comments, descriptions).
//
// A markbook file is one tab-separated line per item, so no field may hold a tab or a line
// break. The text is passed through swapControlChars, which moves the control bytes 0x00-0x1F
// up to 0xDC-0xFB; older markbooks hold exactly that form. The exchange works both ways,
// though: the letters å, æ, è, é (0xE5, 0xE6, 0xE8, 0xE9) come down as TAB, LF, FF and CR, which
// end a field or a line. Those four are therefore written as four of the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90); the fifth (0x9D) is an escape put
// before an undefined byte that the text itself holds. No older text can hold an undefined
// byte and the swap leaves them alone, so older fields read back exactly as they were written.
//
// Callers do not use these two directly: a field's multi-line text is read and written through
// JItem::multiLineText and JItem::setMultiLineText.

#include <string>
#include <string_view>

namespace qo {

// The editor's text to the form kept in an item field and written to the file.
std::string toStoredText(std::string_view plain);

// The field's stored form back to the editor's text.
std::string fromStoredText(std::string_view stored);

}  // namespace qo
