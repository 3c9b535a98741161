#pragma once

// The boundary between the markbook's text and the terminal's. Markbook text is Windows-1252; a
// shell speaks the locale's encoding (UTF-8 on every current system). The names and other texts
// given on the command line or in the environment cross into the code page here, once, before a
// command sees them, and everything written to standard output and standard error crosses back
// on its way out. File names are not markbook text: they stay the file system's bytes.

#include <string>
#include <string_view>
#include <vector>

namespace qo::cli {

struct Command;

// Reads the locale and puts the conversion between the program and its standard output and
// standard error. Called once, first thing.
void setUpTerminalText();

// Converts the values of the command's text options (names, kinds, figures: never file names)
// into the code page. False, with the message naming the character shown, when one holds a
// character the code page lacks.
bool argumentsToMarkbookText(const Command& command, std::vector<std::string>& arguments);

// The same for the environment variables that carry the command's texts (the passwords of
// protect and unprotect), each replaced by its code-page form for the command to read.
bool environmentToMarkbookText(const Command& command);

// Text in the locale's encoding into the code page; false with the character in `unmapped`.
bool localeToMarkbookText(std::string_view text, std::string& out, char32_t& unmapped);
// Markbook text (with file names in it as they are) in the locale's encoding.
std::string markbookTextToLocale(std::string_view text);

}  // namespace qo::cli
