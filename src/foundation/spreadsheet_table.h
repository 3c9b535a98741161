#pragma once

// String tables as spreadsheet files: the first sheet of an Office Open XML workbook (.xlsx) or
// an OpenDocument spreadsheet (.ods). A spreadsheet carries its character set and its cell
// types, so nothing has to be guessed as with comma-separated text: texts travel as Unicode
// (the markbook's code page on this side), numbers as numbers.
//
// Writing keeps the full rectangle of the table, as the CSV writer does. A cell is a number in
// the sheet only when reading the number back gives its text byte for byte: ‹45.5› is one, and
// so is ‹53.000000› (53 shown with six decimals, as calculated results are written); ‹00123›,
// ‹-0›, ‹e62› and ‹Abs› are not. Every other cell is text. Line breaks in a cell become the
// sheet's own line breaks. The first row is bold and stays in view, and each column is as wide
// as its longest text (within bounds).
//

#include <optional>
#include <string>
#include <string_view>

#include "foundation/string_table.h"

namespace qo {

enum class SpreadsheetFormat { Xlsx, Ods };

// The format a path names by its extension (ASCII case folded), or nothing.
std::optional<SpreadsheetFormat> spreadsheetFormatOf(std::string_view path);

// The text of a number as the table holds it; empty for a value that is not finite.
std::string spreadsheetNumberText(double value);

// The bytes of the spreadsheet file; nothing, with the reason in `error`, when the archive or
// XML library cannot be loaded or fails.
std::optional<std::string> spreadsheetBytes(const JStringTable& table, SpreadsheetFormat format,
                                            std::string& error);

struct SpreadsheetRead {
    JStringTable table;
    int replaced = 0;  // characters the code page lacks, each now "?"
    int dropped = 0;   // cells with text in columns from columnLimit on, left out
};

// The first sheet of the file's bytes, columns below columnLimit, no empty cells. `path` names
// the file in the messages raised.
SpreadsheetRead readSpreadsheet(std::string_view bytes, SpreadsheetFormat format, int columnLimit,
                                const std::string& path);

}  // namespace qo
