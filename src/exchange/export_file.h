#pragma once

// Writing an export table to its file without ever leaving a half-written file under the chosen
// name: the text goes to a temporary file beside it, which replaces the target only once it is
// complete and on the disk.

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

// Writes the text to the path (replacing what is there). Answers 0, or the operating system's
// code of the failure (osErrorCode); on a failure the target is left as it was and the
// temporary file is removed.
int32_t writeExportFile(const std::string& path, const std::string& text);

// The same safety for a file written piece by piece (a long document streamed to the disk): the
// pieces go to the temporary file, and only commit() puts it under the path. Without a commit
// the temporary file is removed and the target left as it was.
class ExportFileWriter {
public:
    ExportFileWriter() = default;
    ExportFileWriter(const ExportFileWriter&) = delete;
    ExportFileWriter& operator=(const ExportFileWriter&) = delete;
    ~ExportFileWriter();

    // Creates the temporary file; answers 0 or the operating system's code of the failure.
    int32_t open(const std::string& path);
    // False once anything failed; the first failure's code stays in error().
    bool write(std::string_view bytes);
    // Syncs, closes and renames the temporary file over the path; answers 0 or the code.
    int32_t commit();
    int32_t error() const { return m_error; }

private:
    void fail(int error);
    std::string m_path;
    std::string m_temporary;
    int m_fd = -1;
    int32_t m_error = 0;
};

}  // namespace qo
