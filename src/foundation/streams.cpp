/*
 * Byte streams over POSIX file descriptors, with buffering layers and the markbook's little-endian
 * record reader. A file input stream accepts only regular files, takes a shared flock without
 * waiting and remembers the size at opening, which available counts down from. The buffered input
 * stream reads blocks of kStreamBufferSize through it, tracking the file offset of its buffer so
 * that mark and reset work; JQOInputStream builds typed reads and line reading on top and counts
 * the bytes it consumed. On output, the buffered stream gathers bytes until full or flushed, a
 * filter's close flushes and then closes the stream it wraps, and the file stream's close syncs
 * and then closes its descriptor, raising any failure. The helpers at the end copy, compare, read
 * and write whole files, logging stream errors and answering false.
 */
#include "foundation/streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <system_error>
#include <vector>

#include "foundation/output_file.h"
#include "foundation/resource_strings.h"
#include "foundation/trace_log.h"

namespace qo {

namespace {

constexpr const char* kSubjectWrite = "PFWrite";
constexpr const char* kSubjectRead = "PFRead";
constexpr const char* kSubjectSeek = "PFSeek";
constexpr const char* kSubjectPosition = "PFPos";

// Negative values become 0 and large ones INT32_MAX, e.g. a 3 GiB remainder is reported as
// 2147483647 bytes available.
int32_t clampToInt32(int64_t value) {
    if (value < 0) return 0;
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

void logFailure(const char* where, const std::exception& e) {
    JTraceLog::instance().log(std::string(where) + e.what());
}

// Takes the lock that keeps writers apart from everybody and readers apart from writers;
// answers the errno value of a refusal, 0 on success.
int lockFile(int fd, bool exclusive) {
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting; only
    // an interrupted call is tried again.
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

void closeQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

// ================================================================ output

void JOutputStream::writeArray(const char* bytes, int32_t count) {
    // The default goes byte by byte through the virtual writeByte; streams that can write blocks
    // override it.
    for (int32_t i = 0; i < count; ++i) writeByte(static_cast<unsigned char>(bytes[i]));
}

void JOutputStream::writeRange(const char* bytes, int32_t offset, int32_t count) {
    // A negative offset or a count of zero or less writes nothing, without an error.
    if (offset < 0 || count <= 0) return;
    writeArray(bytes + offset, count);
}

JFileOutputStream::JFileOutputStream(int fd, std::string path, bool sync)
    : m_path(std::move(path)), m_fd(fd), m_sync(sync) {}

// A destructor must not throw, so a failure here is only logged; callers who need the error call
// close themselves.
JFileOutputStream::~JFileOutputStream() {
    try {
        close();
    } catch (const std::exception& e) {
        logFailure("JFileOutputStream: ", e);
    }
}

namespace {
int syncFile(int fd) {
    // errno is read on the thread that ran fsync and returned, since the other thread's errno is a
    // different one.
    return fileSystemCalls().fsync(fd) == 0 ? 0 : errno;
}
}  // namespace

bool JFileOutputStream::startSync() {
    if (m_fd < 0) return false;
    // Our own lock, taken when the file was made, becomes shared, so this process can read.
    if (::flock(m_fd, LOCK_SH | LOCK_NB) != 0) return false;
    // With no sync configured, or one already running, the shared lock is all this step needs, and
    // it still answers true.
    if (!m_sync || m_syncing.valid()) return true;
    const int fd = m_fd;
    try {
        // Only the descriptor number is captured; close waits for this result before closing the
        // descriptor, so it stays open while fsync runs.
        m_syncing = std::async(std::launch::async, [fd] { return syncFile(fd); });
    } catch (const std::system_error&) {
        // No thread: closing syncs as it always did.
    }
    return true;
}

void JFileOutputStream::close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    // Marked closed before anything can raise, so a second close, or the destructor after a raised
    // error, does nothing.
    m_fd = -1;
    // Synced through the descriptor that wrote: a write-back error is reported to the
    // descriptors open at the time it happened, so a sync through a later one can miss it.
    const int err = m_syncing.valid() ? m_syncing.get() : m_sync ? syncFile(fd) : 0;
    if (err != 0) {
        // The descriptor is closed before raising so it is not left open; the sync error is the
        // one reported, not any close error.
        closeQuietly(fd);
        raiseStreamError(err, kSubjectWrite, kOpOutWriteArray);
    }
    // Network file systems may report a failed write only here.
    if (::close(fd) != 0 && errno != EINTR)
        raiseStreamError(errno, kSubjectWrite, kOpOutWriteArray);
}

// Loops because write may take fewer bytes than asked; EINTR retries, any other error raises with
// the caller's operation code, and a count of zero or less writes nothing.
void JFileOutputStream::writeAll(const char* bytes, int32_t count, int operation) {
    if (m_fd < 0) raiseStreamError(EBADF, kSubjectWrite, operation);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, bytes + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseStreamError(errno, kSubjectWrite, operation);
        }
        done += static_cast<int32_t>(n);
    }
}

void JFileOutputStream::writeByte(int byte) {
    const char c = static_cast<char>(byte);
    writeAll(&c, 1, kOpOutWriteByte);
}

void JFileOutputStream::writeArray(const char* bytes, int32_t count) {
    if (count > 0) writeAll(bytes, count, kOpOutWriteArray);
}

void JFileOutputStream::writeRange(const char* bytes, int32_t offset, int32_t count) {
    if (offset >= 0 && count > 0) writeAll(bytes + offset, count, kOpOutCreate);
}

JFilterOutputStream::~JFilterOutputStream() {
    try {
        close();
    } catch (const std::exception& e) {
        logFailure("JFilterOutputStream: ", e);
    }
}

void JFilterOutputStream::close() {
    // m_open is cleared first, so the body runs once and the destructor after an explicit close
    // does nothing.
    if (!m_open) return;
    m_open = false;
    std::exception_ptr flushFailure;
    try {
        flush();
    } catch (...) {
        flushFailure = std::current_exception();
    }
    // When the flush succeeded, a failure to close the wrapped stream propagates to the caller.
    if (!flushFailure) {
        m_out.close();
        return;
    }
    try {
        m_out.close();
    } catch (const std::exception& e) {
        logFailure("JFilterOutputStream: ", e);  // the flush failure is the one to report
    }
    // The wrapped stream has been closed even though the flush failed, and only then is the flush
    // failure rethrown.
    std::rethrow_exception(flushFailure);
}

void JFilterOutputStream::writeRange(const char* bytes, int32_t offset, int32_t count) {
    m_out.writeRange(bytes, offset, count);
}

JBufferedOutputStream::JBufferedOutputStream(JOutputStream& out)
    : JFilterOutputStream(out), m_buffer(new char[kStreamBufferSize]) {}

JBufferedOutputStream::~JBufferedOutputStream() {
    // The flush must run while this is still a buffered stream.
    try {
        close();
    } catch (const std::exception& e) {
        logFailure("JBufferedOutputStream: ", e);
    }
}

void JBufferedOutputStream::flush() {
    if (m_fill > 0) {
        // Emptied before writing so that a failed write is reported once and never repeated
        // with bytes the file may already hold.
        const int32_t count = m_fill;
        m_fill = 0;
        wrapped().writeArray(m_buffer.get(), count);
    }
    wrapped().flush();
}

void JBufferedOutputStream::writeByte(int byte) {
    // The buffer is emptied only when full, so up to kStreamBufferSize bytes wait here before the
    // wrapped stream sees any.
    if (m_fill >= kStreamBufferSize) flush();
    m_buffer[static_cast<std::size_t>(m_fill++)] = static_cast<char>(byte);
}

void JBufferedOutputStream::writeArray(const char* bytes, int32_t count) {
    if (count <= 0) return;
    // Buffered bytes go out first whenever the new ones would fill the buffer, keeping the order;
    // e.g. with 10 bytes free and a count of 10, the buffer is flushed and the 10 bytes start a
    // fresh one.
    if (static_cast<int64_t>(m_fill) + count >= kStreamBufferSize) flush();
    if (count >= kStreamBufferSize) {
        // Too big to buffer: straight through, in the order it was written.
        wrapped().writeArray(bytes, count);
        return;
    }
    std::memcpy(m_buffer.get() + m_fill, bytes, static_cast<std::size_t>(count));
    m_fill += count;
}

void JBufferedOutputStream::writeRange(const char* bytes, int32_t offset, int32_t count) {
    if (offset >= 0 && count > 0) writeArray(bytes + offset, count);
}

// ================================================================ input

int32_t JInputStream::readArray(char* buffer, int32_t count) {
    // Goes through readRange at offset 0, so a stream that overrides readRange changes both.
    return readRange(buffer, 0, count);
}

int32_t JInputStream::readRange(char* buffer, int32_t offset, int32_t count) {
    // Answers 0 when nothing is asked for and -1 only when no byte came; a short count means read
    // reported the end part way.
    if (offset < 0 || count <= 0) return 0;
    int32_t taken = 0;
    while (taken < count) {
        const int b = read();
        if (b < 0) break;
        buffer[offset + taken++] = static_cast<char>(b);
    }
    return taken > 0 ? taken : -1;
}

JFileInputStream::JFileInputStream(const std::string& path) : m_path(path) {
    open(kOpInOpenPath);
}

JFileInputStream::JFileInputStream(const JFile& file) : m_path(file.getAbsolutePath()) {
    open(kOpInOpenFile);
}

void JFileInputStream::open(int operation) {
    int fd;
    do {
        // Without waiting: opening a FIFO for reading would wait for a writer for ever.
        fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // The path is the subject of the error, so the message names the file that failed to open.
    if (fd < 0) raiseStreamError(errno, m_path, operation);
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        // Only a regular file has the size the reads count on; a folder, FIFO or device is
        // refused here.
        const int err = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        closeQuietly(fd);
        raiseStreamError(err, m_path, operation);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A shared lock: other readers may hold the file at the same time, while a writer's lock
    // refuses it; a refusal is raised at once.
    if (const int err = lockFile(fd, false)) {
        closeQuietly(fd);
        raiseStreamError(err, m_path, operation);
    }
    m_fd = fd;
    // The size is taken once, here; available counts from it and does not ask the file system
    // again.
    m_size = st.st_size;
    m_mark = 0;
}

JFileInputStream::~JFileInputStream() {
    close();
}

void JFileInputStream::close() {
    // A second close is harmless, since m_fd becomes -1 and closeQuietly skips negative
    // descriptors.
    closeQuietly(m_fd);  // nothing was written, so closing cannot lose anything
    m_fd = -1;
}

int64_t JFileInputStream::currentPosition(int operation) {
    // The position is asked of the kernel every time; a closed stream raises EBADF.
    const off_t at = m_fd < 0 ? -1 : ::lseek(m_fd, 0, SEEK_CUR);
    if (at < 0) raiseStreamError(m_fd < 0 ? EBADF : errno, kSubjectPosition, operation);
    return at;
}

int32_t JFileInputStream::available() {
    // Size at opening minus the current position, e.g. 1000 bytes read up to 400 gives 600; a
    // position past the end clamps to 0.
    return clampToInt32(m_size - currentPosition(kOpInRead));
}

void JFileInputStream::mark(int32_t /*limit*/) {
    // The limit is ignored: the mark is a file offset, so any number of bytes may be read before
    // reset.
    m_mark = currentPosition(kOpInReset);
}

// Fills the whole count unless the file ends, unlike a single read call; answers -1 only when no
// byte came at all.
int32_t JFileInputStream::readInto(char* buffer, int32_t count, int operation) {
    if (m_fd < 0) raiseStreamError(EBADF, kSubjectRead, operation);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, buffer + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseStreamError(errno, kSubjectRead, operation);
        }
        if (n == 0) {
            // The file ended before the size it had at opening (it was cut meanwhile): from now
            // on nothing is available, or line readers would wait for bytes that never come.
            m_size = std::min(m_size, currentPosition(operation));
            break;
        }
        done += static_cast<int32_t>(n);
    }
    return done > 0 ? done : -1;
}

int JFileInputStream::read() {
    char c = 0;
    // Going through unsigned char keeps byte 0xFF as 255, apart from the -1 that means the end.
    return readInto(&c, 1, kOpInRead) < 0 ? -1 : static_cast<unsigned char>(c);
}

int32_t JFileInputStream::readArray(char* buffer, int32_t count) {
    if (count <= 0) return 0;
    return readInto(buffer, count, kOpInReadArray);
}

int32_t JFileInputStream::readRange(char* buffer, int32_t offset, int32_t count) {
    if (offset < 0 || count <= 0) return 0;
    return readInto(buffer + offset, count, kOpInReadRange);
}

void JFileInputStream::reset() {
    // Seeks to the mark, which open sets to 0, so a reset with no mark goes back to the start of
    // the file.
    if (m_fd < 0 || ::lseek(m_fd, m_mark, SEEK_SET) < 0)
        raiseStreamError(m_fd < 0 ? EBADF : errno, kSubjectSeek, kOpInReset);
}

int64_t JFileInputStream::skip(int64_t n) {
    // Answers n as asked, since lseek past the end succeeds; the next read then finds the end.
    if (m_fd < 0 || ::lseek(m_fd, n, SEEK_CUR) < 0)
        raiseStreamError(m_fd < 0 ? EBADF : errno, kSubjectSeek, kOpInSkip);
    return n;
}

// ---- buffered ----

JBufferedInputStream::JBufferedInputStream(JInputStream& in)
    : JFilterInputStream(in),
      m_buffer(new char[kStreamBufferSize]),
      // Known before the first read, so a fresh stream over a non-empty file is not at its end.
      m_innerAvailable(in.available()) {}

// m_bufferStart moves on by the old block's length, so it always holds the file offset of
// m_buffer[0], which mark and reset rely on; an empty read (-1) leaves m_filled at 0.
void JBufferedInputStream::refill() {
    m_bufferStart += m_filled;
    const int32_t n = wrapped().readArray(m_buffer.get(), kStreamBufferSize);
    m_filled = std::max(n, 0);
    m_pos = 0;
    // Asked again after each block, so available stays the unread part of the buffer plus what the
    // wrapped stream still holds.
    m_innerAvailable = wrapped().available();
}

int32_t JBufferedInputStream::available() {
    return clampToInt32(static_cast<int64_t>(m_filled - m_pos) + m_innerAvailable);
}

int JBufferedInputStream::read() {
    if (m_pos >= m_filled) refill();
    if (m_pos >= m_filled) return -1;
    return static_cast<unsigned char>(m_buffer[static_cast<std::size_t>(m_pos++)]);
}

int JBufferedInputStream::peek() {
    if (m_pos >= m_filled) refill();
    if (m_pos >= m_filled) return -1;
    return static_cast<unsigned char>(m_buffer[static_cast<std::size_t>(m_pos)]);
}

// Appends bytes up to the first LF, CR or FF, consumes that byte and answers it, carrying on
// across refills; at the end it answers -1 with the bytes gathered so far already in out.
int JBufferedInputStream::readToLineEnd(std::string& out) {
    for (;;) {
        if (m_pos >= m_filled) {
            refill();
            if (m_pos >= m_filled) return -1;
        }
        const char* start = m_buffer.get() + m_pos;
        const char* end = m_buffer.get() + m_filled;
        // A markbook line is a thousand bytes and more: the library's search takes many bytes a
        // step. LF ends nearly every line; CR and FF are looked for only before the first LF.
        const char* p = static_cast<const char*>(
            std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
        // With no LF in this block, CR and FF are searched for across all of it.
        if (p == nullptr) p = end;
        // E.g. for a block ‹ab\rcd\n›, LF is at 5 and CR at 2 within the first five bytes, so out
        // gets ‹ab› and 13 is answered.
        if (const void* cr = std::memchr(start, '\r', static_cast<std::size_t>(p - start)))
            p = static_cast<const char*>(cr);
        if (const void* ff = std::memchr(start, '\f', static_cast<std::size_t>(p - start)))
            p = static_cast<const char*>(ff);
        out.append(start, p);
        m_pos += static_cast<int32_t>(p - start);
        // p equal to end means the block held no line end: everything was appended and the loop
        // refills.
        if (p < end) {
            ++m_pos;
            return static_cast<unsigned char>(*p);
        }
    }
}

int32_t JBufferedInputStream::readRange(char* buffer, int32_t offset, int32_t count) {
    if (offset < 0 || count <= 0) return 0;
    int32_t taken = 0;
    while (taken < count) {
        if (m_pos >= m_filled) {
            refill();
            if (m_pos >= m_filled) break;
        }
        const int32_t n = std::min(count - taken, m_filled - m_pos);
        std::memcpy(buffer + offset + taken, m_buffer.get() + m_pos, static_cast<std::size_t>(n));
        m_pos += n;
        taken += n;
    }
    return taken > 0 ? taken : -1;
}

void JBufferedInputStream::mark(int32_t /*limit*/) {
    m_markPos = m_bufferStart + m_pos;
}

void JBufferedInputStream::reset() {
    // A mark still inside the buffer moves only m_pos; e.g. a buffer starting at offset 8192 and
    // holding 8192 bytes, with the mark at 9000, gives m_pos 808.
    if (m_markPos >= m_bufferStart && m_markPos < m_bufferStart + m_filled) {
        m_pos = static_cast<int32_t>(m_markPos - m_bufferStart);
        return;
    }
    // Otherwise the wrapped stream is reset and skipped forward by the mark's offset, which lands
    // on the mark when that reset goes back to offset 0, as an unmarked JFileInputStream's does;
    // the buffer is emptied so the next read refills from there.
    m_bufferStart = m_markPos;
    wrapped().reset();
    wrapped().skip(m_markPos);
    m_filled = 0;
    m_pos = 0;
    m_innerAvailable = wrapped().available();
}

int64_t JBufferedInputStream::skip(int64_t n) {
    int64_t skipped = 0;
    while (skipped < n) {
        if (m_pos >= m_filled) {
            refill();
            if (m_pos >= m_filled) break;
        }
        // At most what the buffer holds, so the cast cannot overflow; the total answered is what
        // was really passed, less than n at the end.
        const int32_t step = static_cast<int32_t>(std::min<int64_t>(n - skipped, m_filled - m_pos));
        m_pos += step;
        skipped += step;
    }
    return skipped;
}

// ---- application stream ----

int JQOInputStream::readByte() {
    // m_consumed counts only bytes actually delivered, never the end marker.
    const int b = read();
    if (b >= 0) ++m_consumed;
    return b;
}

void JQOInputStream::readExact(unsigned char* out, int32_t count) {
    const int32_t n = readRange(reinterpret_cast<char*>(out), 0, count);
    const int32_t got = std::max(n, 0);
    m_consumed += got;
    // The bytes that did arrive are counted before a short read raises its unexpected-end error.
    if (got < count) raiseStreamError(unexpectedEndText(kSubjectRead), kOpInRead);
}

int32_t JQOInputStream::readInt16() {
    unsigned char b[2];
    readExact(b, 2);
    // Little-endian with b[0] the low byte; the int16_t cast extends the sign, e.g. bytes FF FF
    // give -1.
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t JQOInputStream::readInt32() {
    unsigned char b[4];
    readExact(b, 4);
    const uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                       (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    // E.g. bytes 01 00 00 80 give 0x80000001, which is -2147483647.
    return static_cast<int32_t>(u);
}

double JQOInputStream::decodeReal6(const unsigned char bytes[6]) {
    if (bytes[0] == 0) return 0.0;
    uint64_t fraction = 0;
    // Byte 5 ends up most significant and byte 1 least.
    for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
    fraction &= (uint64_t{1} << 39) - 1;  // the top bit of byte 5 is the sign
    const double mantissa = 1.0 + std::ldexp(static_cast<double>(fraction), -39);
    const double value = std::ldexp(mantissa, static_cast<int>(bytes[0]) - 129);
    return (bytes[5] & 0x80) ? -value : value;
}

double JQOInputStream::readReal6() {
    unsigned char b[6];
    readExact(b, 6);
    return decodeReal6(b);
}

std::string JQOInputStream::readString(int32_t count) {
    std::string s;
    if (count <= 0) return s;
    // Sized from what is there, so a corrupt length cannot ask for a huge block.
    s.resize(static_cast<std::size_t>(std::min(count, std::max(available(), 0))));
    const int32_t n = s.empty() ? 0 : readRange(s.data(), 0, static_cast<int32_t>(s.size()));
    s.resize(static_cast<std::size_t>(std::max(n, 0)));
    m_consumed += static_cast<int64_t>(s.size());
    // A stream that under-reports what it holds is read on byte by byte.
    while (static_cast<int32_t>(s.size()) < count && !isEOF()) {
        const int b = readByte();
        if (b < 0) break;
        s.push_back(static_cast<char>(b));
    }
    return s;
}

// A length byte of 0, or the end (-1), gives an empty string without reading further.
std::string JQOInputStream::readCountedString() {
    const int length = readByte();
    return length <= 0 ? std::string() : readString(length);
}

std::string JQOInputStream::readLine() {
    int c = readByte();
    m_lastChar = c;
    if (c <= 0) return {};  // a leading NUL or the end: an empty line
    std::string line;
    // A first byte that is LF, FF or CR is itself the line end, and the line is empty.
    if (c != 10 && c != 12 && c != 13) {
        line.push_back(static_cast<char>(c));
        // A NUL after the first byte is text: only the line ends stop the scan.
        c = readToLineEnd(line);
        // readByte already counted the first byte, hence the -1; the line-end byte consumed by
        // readToLineEnd adds 1, none at the end. E.g. ‹abc\r› adds 3 − 1 + 1 = 3 to the 1 already
        // counted.
        m_consumed += static_cast<int64_t>(line.size()) - 1 + (c >= 0 ? 1 : 0);
    }
    // m_lastChar holds the byte that ended the line, or -1 when the stream ended.
    m_lastChar = c;
    // CR LF and FF LF are one line end; the byte after a lone CR or FF belongs to the next line.
    if ((c == 13 || c == 12) && peek() == 10) readByte();
    return line;
}

void JQOInputStream::reset() {
    JBufferedInputStream::reset();
    // The count and the last byte restart as at the beginning, wherever the mark was.
    m_consumed = 0;
    m_lastChar = -1;
}

// ---- memory ----

int32_t JBufferedMemoryStream::available() const {
    return clampToInt32(static_cast<int64_t>(m_block.size() - m_pos));
}

int JBufferedMemoryStream::readByte() {
    // Past the end this answers 0, not -1, so callers see NUL bytes there.
    if (m_pos >= m_block.size()) return 0;
    return static_cast<unsigned char>(m_block[m_pos++]);
}

// ================================================================ helpers

bool compareFiles(const std::string& a, const std::string& b) {
    // Both files are opened with shared locks; any stream error, such as a missing file, is logged
    // and answers false.
    try {
        JFileInputStream fa(a);
        JFileInputStream fb(b);
        JBufferedInputStream ba(fa);
        JBufferedInputStream bb(fb);
        // A fresh buffered stream reports the file's size, so files of different length are told
        // apart before reading.
        if (ba.available() != bb.available()) return false;
        // Block by block: every save and every open compares a whole markbook.
        std::vector<char> blockA(kStreamBufferSize);
        std::vector<char> blockB(kStreamBufferSize);
        for (;;) {
            const int32_t n = ba.readArray(blockA.data(), kStreamBufferSize);
            // Equal files give equal counts on every round; both at their end (-1) means every
            // byte matched.
            if (bb.readArray(blockB.data(), kStreamBufferSize) != n) return false;
            if (n <= 0) return true;
            if (std::memcmp(blockA.data(), blockB.data(), static_cast<std::size_t>(n)) != 0)
                return false;
        }
    } catch (const JIOException& e) {
        logFailure("compareFiles: ", e);
        return false;
    }
}

bool copyFile(const std::string& source, const std::string& target) {
    // Onto itself a copy could only lose the file.
    if (sameOutputFile(source, target)) return false;
    try {
        JFileInputStream in(source);
        JBufferedInputStream bufferedIn(in);
        // commit is reached only when both streams closed without raising; any exception skips it.
        OutputFile out(target);
        JBufferedOutputStream bufferedOut(out.stream());
        copyStream(bufferedOut, bufferedIn);
        bufferedOut.close();
        bufferedIn.close();
        out.commit();
        return true;
    } catch (const JIOException& e) {
        logFailure("copyFile: ", e);
    } catch (const JSecurityException& e) {
        logFailure("copyFile: ", e);
    }
    return false;
}

bool copyFile(const std::string& source, JFileOutputStream& target) {
    try {
        JFileInputStream in(source);
        JBufferedInputStream bufferedIn(in);
        // On success bufferedOut.close closes target as its wrapped stream; on failure target is
        // closed below, so the caller's stream ends closed either way.
        JBufferedOutputStream bufferedOut(target);
        copyStream(bufferedOut, bufferedIn);
        bufferedOut.close();
        return true;
    } catch (const JIOException& e) {
        logFailure("copyFile: ", e);
    }
    try {
        target.close();
    } catch (const JIOException& e) {
        logFailure("copyFile: ", e);
    }
    return false;
}

bool streamsEqual(JInputStream& a, JInputStream& b) {
    // Reads b byte by byte and a must match each; when b ends, a must end too.
    for (int byte = b.read(); byte >= 0; byte = b.read()) {
        if (a.read() != byte) return false;
    }
    return a.read() < 0;
}

void copyStream(JOutputStream& output, JInputStream& input) {
    // The loop stops at the first count of 0 or -1 from readArray.
    char block[4096];
    for (int32_t n = input.readArray(block, sizeof block); n > 0;
         n = input.readArray(block, sizeof block))
        output.writeArray(block, n);
}

void writeText(JOutputStream& output, std::string_view text) {
    // Empty text writes nothing; a non-empty one is passed as a single block.
    if (!text.empty()) output.writeArray(text.data(), static_cast<int32_t>(text.size()));
}

void writeText(JOutputStream& output, const std::string* text) {
    // A null pointer writes nothing.
    if (text) writeText(output, std::string_view(*text));
}

void writeTextSwapped(JOutputStream& output, std::string_view text) {
    writeText(output, swapControlChars(text));
}

void writeBuffer(JOutputStream& output, const JStringBuffer& buffer) {
    writeText(output, std::string_view(buffer.toString()));
}

void writeLineEnd(JOutputStream& output) {
    // Every line end written here is CR LF.
    output.writeArray("\r\n", 2);
}

// Lines are read until the end, each without its line end; on failure the error text goes to the
// list, which keeps the lines read before it.
bool readFile(JStringList& list, const std::string& path) {
    try {
        JFileInputStream file(path);
        JQOInputStream in(file);
        while (!in.isEOF()) list.add(in.readLine());
        in.close();
        return true;
    } catch (const JIOException& e) {
        list.setError(e.text());
        return false;
    }
}

// Every line, the last included, is followed by CR LF; the file is committed only after its stream
// has closed without raising.
bool writeFile(JStringList& list, const std::string& path) {
    try {
        OutputFile file(path);
        JQOOutputStream out(file.stream());
        for (const std::string& line : list.values()) {
            writeText(out, std::string_view(line));
            writeLineEnd(out);
        }
        out.close();
        file.commit();
        return true;
    } catch (const JIOException& e) {
        list.setError(e.text());
        return false;
    }
}

}  // namespace qo
