#include "exchange/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "foundation/files.h"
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

// The permissions a newly created file gets: everyone may read and write, less the umask. An
// existing target keeps its own.
mode_t permissionsFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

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

int32_t writeExportFile(const std::string& path, const std::string& text) {
    ExportFileWriter file;
    if (const int32_t code = file.open(path); code != 0) return code;
    file.write(text);
    return file.commit();
}

ExportFileWriter::~ExportFileWriter() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
}

void ExportFileWriter::fail(int error) {
    if (m_error == 0) m_error = osErrorCode(error != 0 ? error : EIO);
}

int32_t ExportFileWriter::open(const std::string& path) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return osErrorCode(EISDIR);
    m_path = path;
    std::string temporary = path + ".XXXXXX";
    m_fd = ::mkstemp(temporary.data());
    if (m_fd < 0) {
        fail(errno);
        return m_error;
    }
    m_temporary = std::move(temporary);
    if (::fchmod(m_fd, permissionsFor(path)) != 0) fail(errno);
    return m_error;
}

bool ExportFileWriter::write(std::string_view bytes) {
    if (m_fd < 0 || m_error != 0) return false;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

int32_t ExportFileWriter::commit() {
    if (m_fd < 0 && m_error == 0) fail(EBADF);
    if (m_error != 0) return m_error;
    if (::fsync(m_fd) != 0) fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) fail(errno);
    if (m_error == 0 && std::rename(m_temporary.c_str(), m_path.c_str()) != 0) fail(errno);
    if (m_error == 0) m_temporary.clear();
    return m_error;
}

}  // namespace qo
