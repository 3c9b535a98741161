#pragma once

// Reading the files the importers take: the one way a file chosen for an import or an update
// becomes a table of cells (or a text, for the layouts read line by line). A file that cannot
// be read correctly is refused with the reason, never read in part: the import would otherwise
// go on with a table that says something the file does not.
//
// Every file passes the same steps: only a regular file is opened (a FIFO would wait for ever);
// UTF-8 and UTF-16 with a byte-order mark are converted to the markbook's code page; a file that
// holds U+FFFD (characters an earlier program could not read and replaced) or NUL bytes (not
// text at all) is refused; the separator (comma, semicolon or TAB) is told from the file's
// start, and a TAB-separated UTF-16 file is a spreadsheet's "Unicode text", quoted as CSV is;
// and a double quote left open stops the reading with the line where it opened.

#include <string>

#include "foundation/string_table.h"

namespace qo {

// How a table file's cells are separated.
enum class TableFileFormat {
    Auto,  // TAB, comma or semicolon, as the file's start says
    Csv,   // comma-separated, or semicolon-separated when the first line says so
};

struct TableFileRead {
    JStringTable table;
    TableTextFormat format = TableTextFormat::Csv;  // what the text was read as
    int replaced = 0;   // characters the markbook's code page lacks, read as "?"
    std::string error;  // why the file was refused; empty when it was read
    bool ok() const { return error.empty(); }
};

struct TextFileRead {
    std::string text;  // in the markbook's code page
    int replaced = 0;
    bool wide = false;  // the file was UTF-16
    std::string error;
    bool ok() const { return error.empty(); }
};

// The file at the path as a table: every importer reads its files through here. Cells beyond
// the import's column limit are left out and counted in the table's droppedCells. A file too
// large for memory raises std::bad_alloc.
TableFileRead readTableFromFile(const std::string& path, TableFileFormat format);

// The file at the path as text, for the layouts read line by line.
TextFileRead readTextFromFile(const std::string& path);

}  // namespace qo
