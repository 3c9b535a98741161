/*
 * Reads a whole regular file into memory, turns POSIX error codes into the program's I/O
 * exception, and connects the table readers and writers to files. The path writers collect the
 * text in memory through the stream writer and pass it to an output file only in end, which writes
 * and commits it. The input files read the bytes and get a reader from each subclass's
 * createReader. They then replace the table's rows with what that reader yields, and report any
 * dropped cells as an error.
 */
#include "foundation/string_table_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

constexpr int kOpRead = 604;
constexpr int kOpOpen = 611;
constexpr std::size_t kBufferSize = 32 * 1024;

void replaceFirst(std::string& text, std::string_view what, const std::string& with) {
    if (auto p = text.find(what); p != std::string::npos) text.replace(p, what.size(), with);
}

}  // namespace

// Access and busy codes report the file as in use, and a full disk or quota as disk full. Any
// other code gives a generic message with the number in place of %d. The subject fills %s, and the
// call always throws.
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
        // An open interrupted by a signal is retried.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throwTableFileError(errno, path, kOpOpen);
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        // A failed fstat reports its own errno; a folder becomes EISDIR and any other non-regular
        // file, such as a FIFO or device, EINVAL.
        const int code = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        throwTableFileError(code, path, kOpOpen);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string data;
    char chunk[kBufferSize];
    // Reads 32 KiB at a time until read returns 0; an interrupted read is retried, and any other
    // failure closes the descriptor and throws.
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

JStringTableTabPathWriter::JStringTableTabPathWriter(const std::string& path)
    : m_output(std::make_unique<OutputFile>(path)) {
    setStream(m_text);
}

JStringTableTabPathWriter::~JStringTableTabPathWriter() = default;

void JStringTableTabPathWriter::end() {
    // The stream writer's end throws when writing failed, so a failed text never reaches the file.
    JStringTableTabStreamWriter::end();
    m_output->write(m_text.view());
    m_output->commit();
}

JStringTableCSVPathWriter::JStringTableCSVPathWriter(const std::string& path)
    : m_output(std::make_unique<OutputFile>(path)) {
    setStream(m_text);
}

JStringTableCSVPathWriter::~JStringTableCSVPathWriter() = default;

void JStringTableCSVPathWriter::end() {
    JStringTableCSVStreamWriter::end();
    m_output->write(m_text.view());
    m_output->commit();
}

// ---- input files ----

JStringTableInputFile::JStringTableInputFile(std::string path) : m_path(std::move(path)) {}

void JStringTableInputFile::load() {
    clearError();
    // readTableFile throws before the table is cleared, so a failed load keeps the rows of the
    // previous one.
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
    // Detection needs the bytes, so it runs before they are moved into the reader.
    m_format = detectTableFormat(data);
    return tableTextReader(m_format, std::move(data));
}

}  // namespace qo
