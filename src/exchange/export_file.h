#pragma once

// The text of an export table as its file holds it; the file is written with writeWholeFile
// (foundation/output_file.h), like every other file.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/string_table.h"

namespace qo {

enum class ExportFormat { Csv, Tab };

// The whole rectangle of the table as the file holds it: rows ending in CR LF, cells separated
// by commas (quoted where needed) or by TABs, texts byte for byte.
std::string exportText(const JStringTable& table, ExportFormat format);

}  // namespace qo
