#pragma once

// Writing an export table to its file without ever leaving a half-written file under the chosen
// name: the text goes to a temporary file beside it, which replaces the target only once it is
// complete and on the disk.

#include <cstdint>
#include <string>

#include "foundation/string_table.h"

namespace qo {

enum class ExportFormat { Csv, Tab };

// The whole rectangle of the table as the file holds it: rows ending in CR LF, cells separated
// by commas (quoted where needed) or by TABs, texts byte for byte.
std::string exportText(const JStringTable& table, ExportFormat format);

// Writes the text to the path (replacing what is there). Answers 0, or the operating system's
// code of the failure (osErrorCode); on a failure the target is left as it was and the
// temporary file is removed.
int32_t writeExportFile(const std::string& path, const std::string& text);

}  // namespace qo
