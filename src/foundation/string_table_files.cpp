#include "foundation/string_table_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "foundation/exceptions.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

constexpr int kMsgStreamError = 12014;   // " $: #"
constexpr int kMsgFileError = 10000;     // "File error %d on %s"
constexpr int kMsgFileInUse = 10005;     // "The file %s is in use, or is read only, ..."
constexpr int kMsgDiskFull = 10112;      // "Disk full for %s"
constexpr int kMsgReadWord = 18031;      // "PFRead"
constexpr int kMsgWriteWord = 18030;     // "PFWrite"
constexpr int kMsgCellsDropped = 18885;  // # cells of $ were left out ...
constexpr int kOpCreate = 602;
constexpr int kOpRead = 604;
constexpr int kOpOpen = 611;
constexpr std::size_t kBufferSize = 32 * 1024;

void replaceFirst(std::string& text, std::string_view what, const std::string& with) {
    if (auto p = text.find(what); p != std::string::npos) text.replace(p, what.size(), with);
}

void openForWriting(std::ofstream& file, std::vector<char>& buffer, const std::string& path) {
    buffer.resize(kBufferSize);
    file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    errno = 0;
    file.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!file.is_open()) throwTableFileError(errno, path, kOpCreate);
}

void closeQuietly(std::ofstream& file) {
    try {
        if (file.is_open()) file.close();
    } catch (...) {  // nothing may escape a destructor; end reports write failures
    }
}

}  // namespace

void throwTableFileError(int code, const std::string& subject, int operation) {
    std::string report;
    switch (code) {
        case EACCES:
        case EPERM:
        case EROFS:
        case EBUSY:
        case ETXTBSY:
            report = message(kMsgFileInUse);
            break;
        case ENOSPC:
        case EDQUOT:
            report = message(kMsgDiskFull);
            break;
        default:
            report = message(kMsgFileError);
            replaceFirst(report, "%d", std::to_string(code));
            break;
    }
    replaceFirst(report, "%s", subject);
    throw JIOException(kMsgStreamError, {operation}, {report});
}

std::string readTableFile(const std::string& path) {
    // Without waiting: opening a FIFO for reading would wait for a writer for ever. Only a
    // regular file is read; a folder, FIFO or device is refused.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throwTableFileError(errno, path, kOpOpen);
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const int code = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        throwTableFileError(code, path, kOpOpen);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string data;
    char chunk[kBufferSize];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            data.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int code = errno;
            ::close(fd);
            throwTableFileError(code, message(kMsgReadWord), kOpRead);
        }
    }
    ::close(fd);
    return data;
}

// ---- path writers ----

JStringTableTabPathWriter::JStringTableTabPathWriter(const std::string& path) {
    openForWriting(m_file, m_buffer, path);
    setStream(m_file);
}

JStringTableTabPathWriter::~JStringTableTabPathWriter() {
    closeQuietly(m_file);
}

void JStringTableTabPathWriter::end() {
    JStringTableTabStreamWriter::end();
    m_file.close();
    if (m_file.fail()) throwTableFileError(errno, message(kMsgWriteWord), kOpCreate);
}

JStringTableCSVPathWriter::JStringTableCSVPathWriter(const std::string& path) {
    openForWriting(m_file, m_buffer, path);
    setStream(m_file);
}

JStringTableCSVPathWriter::~JStringTableCSVPathWriter() {
    closeQuietly(m_file);
}

void JStringTableCSVPathWriter::end() {
    JStringTableCSVStreamWriter::end();
    m_file.close();
    if (m_file.fail()) throwTableFileError(errno, message(kMsgWriteWord), kOpCreate);
}

// ---- input files ----

JStringTableInputFile::JStringTableInputFile(std::string path) : m_path(std::move(path)) {}

void JStringTableInputFile::load() {
    clearError();
    std::string data = readTableFile(m_path);
    m_reader = createReader(std::move(data));
    // A second load must not leave rows of the first behind.
    m_table.clear();
    m_table.read(*m_reader);
    m_table.setModified(false);
    if (m_table.droppedCells() > 0)
        setError(formatMessage(kMsgCellsDropped, {m_table.droppedCells()}, {m_path}));
}

std::unique_ptr<JStringTableReader> JStringTableInputFile::createReader(std::string data) {
    return std::make_unique<JStringTableTabStreamReader>(std::move(data));
}

std::unique_ptr<JStringTableReader> JStringTableCSVInputFile::createReader(std::string data) {
    return std::make_unique<JStringTableCSVStreamReader>(std::move(data));
}

std::unique_ptr<JStringTableReader> JStringTableAutoInputFile::createReader(std::string data) {
    m_format = detectTableFormat(data);
    return tableTextReader(m_format, std::move(data));
}

}  // namespace qo
