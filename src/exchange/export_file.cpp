#include "exchange/export_file.h"

#include "foundation/spreadsheet_table.h"

namespace qo {

namespace {

// Collects the file's text in memory, cells written as the CSV or TAB stream writers write
// them, so the file can be written in one piece and replaced only when complete.
class TextTableWriter : public JStringTableWriter {
public:
    TextTableWriter(std::string& text, ExportFormat format) : m_text(text), m_format(format) {}
    void writeSeparator() override { m_text += m_format == ExportFormat::Csv ? ',' : '\t'; }
    void endRow() override { m_text += "\r\n"; }
    void writeText(std::string_view text) override {
        if (m_format == ExportFormat::Csv)
            appendCsvCell(m_text, text);
        else
            appendTabCell(m_text, text);
    }
    void writeChar(char c) override { m_text += c; }

private:
    std::string& m_text;
    ExportFormat m_format;
};

}  // namespace

std::string exportText(const JStringTable& table, ExportFormat format) {
    std::string text;
    text.reserve(static_cast<std::size_t>(table.cellCount()) * 8);
    TextTableWriter writer(text, format);
    table.write(writer, true);
    return text;
}

ExportFormat exportFormatFor(const std::string& path, ExportFormat text) {
    const auto sheet = spreadsheetFormatOf(path);
    if (!sheet) return text;
    return *sheet == SpreadsheetFormat::Xlsx ? ExportFormat::Xlsx : ExportFormat::Ods;
}

std::optional<std::string> exportBytes(const JStringTable& table, ExportFormat format,
                                       std::string& error) {
    if (format == ExportFormat::Xlsx)
        return spreadsheetBytes(table, SpreadsheetFormat::Xlsx, error);
    if (format == ExportFormat::Ods) return spreadsheetBytes(table, SpreadsheetFormat::Ods, error);
    return exportText(table, format);
}

}  // namespace qo
