#pragma once

// The text of an export table as its file holds it; the file is written with writeWholeFile
// (foundation/output_file.h), like every other file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/string_table.h"

namespace qo {

enum class ExportFormat { Csv, Tab, Xlsx, Ods };

// The spreadsheet format a path names by its extension (.xlsx, .ods), or the text format.
ExportFormat exportFormatFor(const std::string& path, ExportFormat text);

// The whole rectangle of the table as the file holds it: rows ending in CR LF, cells separated
// by commas (quoted where needed) or by TABs, texts byte for byte. Text formats only.
std::string exportText(const JStringTable& table, ExportFormat format);

// The bytes of the file in any format; nothing, with the reason in `error`, when a spreadsheet
// cannot be made (spreadsheet_table.h).
std::optional<std::string> exportBytes(const JStringTable& table, ExportFormat format,
                                       std::string& error);

}  // namespace qo
