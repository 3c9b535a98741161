#include "exchange/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "foundation/files.h"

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

int32_t failWith(int error, const std::string& temporary, int fd) {
    if (fd >= 0) ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return osErrorCode(error != 0 ? error : EIO);
}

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

int32_t writeExportFile(const std::string& path, const std::string& text) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return osErrorCode(EISDIR);

    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return failWith(errno, {}, -1);
    if (::fchmod(fd, permissionsFor(path)) != 0) return failWith(errno, temporary, fd);

    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failWith(errno, temporary, fd);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return failWith(errno, temporary, fd);
    if (::close(fd) != 0) return failWith(errno, temporary, -1);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return failWith(errno, temporary, -1);
    return 0;
}

}  // namespace qo
