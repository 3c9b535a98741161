#pragma once

// Byte streams over files. A failure of the platform raises JIOException 12014 carrying the file
// text and the number of the failing operation; expected failures above this layer turn it into
// a last-error state.
//
// Files are locked while a stream is open (advisory locks, honoured by every copy of this
// program): an input stream shares its file with other readers, an output stream with nobody.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/collections.h"
#include "foundation/files.h"
#include "foundation/qo_string.h"

namespace qo {

// Operation numbers carried by stream errors.
inline constexpr int kOpOutWriteByte = 601;
inline constexpr int kOpOutCreate = 602;  // also writeRange
inline constexpr int kOpOutWriteArray = 603;
inline constexpr int kOpInRead = 604;
inline constexpr int kOpInReadArray = 605;
inline constexpr int kOpInReadRange = 606;
inline constexpr int kOpInReset = 607;
inline constexpr int kOpInSkip = 608;
inline constexpr int kOpInOpenPath = 611;
inline constexpr int kOpInOpenFile = 612;

inline constexpr int32_t kStreamBufferSize = 32768;

// ---------------------------------------------------------------- output

class JOutputStream {
public:
    virtual ~JOutputStream() = default;
    JOutputStream() = default;
    JOutputStream(const JOutputStream&) = delete;
    JOutputStream& operator=(const JOutputStream&) = delete;

    virtual void close() { flush(); }
    virtual void flush() {}
    virtual void writeByte(int byte) = 0;
    virtual void writeArray(const char* bytes, int32_t count);
    virtual void writeRange(const char* bytes, int32_t offset, int32_t count);
};

// A stream over a file descriptor: the files themselves are made by the one file writer
// (foundation/output_file.h), which hands out this stream.
class JFileOutputStream : public JOutputStream {
public:
    // Takes over an open descriptor, synced at closing when asked.
    JFileOutputStream(int fd, std::string path, bool sync);
    ~JFileOutputStream() override;

    // A failure of the final write that the system reports only at closing, or of putting a
    // synced file's bytes on the disk, raises 603.
    void close() override;
    // Starts putting the bytes written so far on the disk (a file synced at closing) while the
    // caller goes on, with nothing more to write, and makes the lock shared. True when this
    // process may now read the file back; else close() first. close() waits for the sync and
    // raises its failure as its own.
    bool startSync();
    void writeByte(int byte) override;
    void writeArray(const char* bytes, int32_t count) override;
    void writeRange(const char* bytes, int32_t offset, int32_t count) override;
    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

private:
    void writeAll(const char* bytes, int32_t count, int operation);
    std::string m_path;
    int m_fd = -1;
    bool m_sync = false;
    std::future<int> m_syncing;  // the errno of the sync started, 0 when it succeeded
};

class JFilterOutputStream : public JOutputStream {
public:
    explicit JFilterOutputStream(JOutputStream& out) : m_out(out) {}
    ~JFilterOutputStream() override;

    // Flushes, then closes the wrapped stream even when the flush failed.
    void close() override;
    void flush() override { m_out.flush(); }
    void writeByte(int byte) override { m_out.writeByte(byte); }
    void writeArray(const char* bytes, int32_t count) override { m_out.writeArray(bytes, count); }
    void writeRange(const char* bytes, int32_t offset, int32_t count) override;
    bool isOpen() const { return m_open; }

protected:
    JOutputStream& wrapped() { return m_out; }

private:
    JOutputStream& m_out;
    bool m_open = true;
};

// Destroying an open buffered stream flushes and closes it; a failure then can only be logged,
// so callers close explicitly to learn of it.
class JBufferedOutputStream : public JFilterOutputStream {
public:
    explicit JBufferedOutputStream(JOutputStream& out);
    ~JBufferedOutputStream() override;

    void flush() override;
    void writeByte(int byte) override;
    void writeArray(const char* bytes, int32_t count) override;
    void writeRange(const char* bytes, int32_t offset, int32_t count) override;
    int32_t buffered() const { return m_fill; }

private:
    std::unique_ptr<char[]> m_buffer;
    int32_t m_fill = 0;
};

class JQOOutputStream : public JBufferedOutputStream {
public:
    using JBufferedOutputStream::JBufferedOutputStream;
};

// ---------------------------------------------------------------- input

class JInputStream {
public:
    virtual ~JInputStream() = default;
    JInputStream() = default;
    JInputStream(const JInputStream&) = delete;
    JInputStream& operator=(const JInputStream&) = delete;

    virtual int32_t available() { return 0; }
    virtual void close() {}
    virtual void mark(int32_t /*limit*/) {}
    virtual bool markSupported() const { return false; }
    virtual int read() = 0;  // 0-255, or -1 at the end
    virtual int32_t readArray(char* buffer, int32_t count);
    virtual int32_t readRange(char* buffer, int32_t offset, int32_t count);
    virtual void reset() {}
    virtual int64_t skip(int64_t /*n*/) { return 0; }
};

// Opens an existing file for reading. A missing file is an error (611 / 612) like any other
// failed open: reading never creates a file.
class JFileInputStream : public JInputStream {
public:
    explicit JFileInputStream(const std::string& path);
    explicit JFileInputStream(const JFile& file);
    ~JFileInputStream() override;

    int32_t available() override;
    void close() override;
    void mark(int32_t limit) override;
    bool markSupported() const override { return true; }
    int read() override;
    int32_t readArray(char* buffer, int32_t count) override;
    int32_t readRange(char* buffer, int32_t offset, int32_t count) override;
    void reset() override;
    int64_t skip(int64_t n) override;
    int64_t size() const { return m_size; }
    const std::string& path() const { return m_path; }

private:
    void open(int operation);
    int32_t readInto(char* buffer, int32_t count, int operation);
    int64_t currentPosition(int operation);
    std::string m_path;
    int m_fd = -1;
    int64_t m_mark = 0;
    int64_t m_size = 0;
};

class JFilterInputStream : public JInputStream {
public:
    explicit JFilterInputStream(JInputStream& in) : m_in(in) {}

    int32_t available() override { return m_in.available(); }
    void close() override { m_in.close(); }
    void mark(int32_t limit) override { m_in.mark(limit); }
    bool markSupported() const override { return m_in.markSupported(); }
    int read() override { return m_in.read(); }
    int32_t readArray(char* buffer, int32_t count) override {
        return m_in.readArray(buffer, count);
    }
    int32_t readRange(char* buffer, int32_t offset, int32_t count) override {
        return m_in.readRange(buffer, offset, count);
    }
    void reset() override { m_in.reset(); }
    int64_t skip(int64_t n) override { return m_in.skip(n); }

protected:
    JInputStream& wrapped() { return m_in; }

private:
    JInputStream& m_in;
};

// Reads the wrapped stream 32 KB at a time. `reset` outside the buffer rewinds the wrapped stream
// to its own mark and skips forward, so the wrapped stream must be at its start when wrapped
// and must not be marked by anyone else.
class JBufferedInputStream : public JFilterInputStream {
public:
    explicit JBufferedInputStream(JInputStream& in);

    int32_t available() override;
    void mark(int32_t limit) override;
    bool markSupported() const override { return true; }
    int read() override;
    int32_t readArray(char* buffer, int32_t count) override { return readRange(buffer, 0, count); }
    int32_t readRange(char* buffer, int32_t offset, int32_t count) override;
    void reset() override;
    // Answers the bytes actually passed over, which is fewer than n only at the end.
    int64_t skip(int64_t n) override;

protected:
    int peek();  // the next byte without taking it, or -1 at the end
    // Appends the bytes before the next LF, FF or CR to out, a buffer at a time, then takes
    // that byte and answers it; -1 when the stream ends first.
    int readToLineEnd(std::string& out);

private:
    void refill();
    std::unique_ptr<char[]> m_buffer;
    int64_t m_bufferStart = 0;
    int32_t m_filled = 0;
    int32_t m_pos = 0;
    int64_t m_markPos = 0;
    int32_t m_innerAvailable = 0;
};

// The application's reading stream: typed little-endian reads, lines, and the count of bytes
// its own reads have taken.
class JQOInputStream : public JBufferedInputStream {
public:
    using JBufferedInputStream::JBufferedInputStream;

    int readByte();
    // The fixed-size reads raise JIOException (604, "Unexpected end of file on PFRead") when the
    // stream ends inside the value, instead of composing a value out of end markers.
    int32_t readInt16();
    int32_t readInt32();
    double readReal6();
    std::string readString(int32_t count);  // up to count bytes, fewer at the end
    std::string readCountedString();
    // One line without its end. LF, CR LF, FF LF, a lone CR and a lone FF each end a line; the
    // byte after a lone CR or FF is left for the next line. A line that begins with NUL, or the
    // end of the stream, reads as empty (the NUL is taken).
    std::string readLine();
    bool isEOF() { return available() == 0; }
    int64_t position() const { return m_consumed; }
    int lastChar() const { return m_lastChar; }
    void reset() override;

    // The 6-byte real: exponent byte biased by 129 (0 means zero), a 39-bit fraction below an
    // implicit 1 in bytes 1-5 least significant first, the sign in the top bit of byte 5.
    static double decodeReal6(const unsigned char bytes[6]);

private:
    void readExact(unsigned char* out, int32_t count);
    int64_t m_consumed = 0;
    int m_lastChar = -1;
};

// A byte reader over a block in memory (not owned); `readByte` answers 0 at the end.
class JBufferedMemoryStream {
public:
    explicit JBufferedMemoryStream(std::string_view block) : m_block(block) {}
    int32_t available() const;
    int readByte();

private:
    std::string_view m_block;
    std::size_t m_pos = 0;
};

// ---------------------------------------------------------------- helpers

// True when both files hold the same bytes. A file that cannot be read compares unequal; the
// reason goes to the trace log and lastOsError.
bool compareFiles(const std::string& a, const std::string& b);
// Copies source over target; false on an input/output or security failure (lastOsError and the
// trace log tell why). The target is not touched when the source cannot be opened.
bool copyFile(const std::string& source, const std::string& target);
// Copies source into a stream the caller opened, and closes it; false as above.
bool copyFile(const std::string& source, JFileOutputStream& target);
// True when both streams hold the same bytes to their ends.
bool streamsEqual(JInputStream& a, JInputStream& b);
void copyStream(JOutputStream& output, JInputStream& input);
void writeText(JOutputStream& output, std::string_view text);
void writeText(JOutputStream& output, const std::string* text);  // nothing for an absent text
void writeTextSwapped(JOutputStream& output, std::string_view text);
void writeBuffer(JOutputStream& output, const JStringBuffer& buffer);
void writeLineEnd(JOutputStream& output);

// The string-list files: every line appended / every element written followed by CR LF. An
// input/output failure answers false with its text in the list's lastError.
bool readFile(JStringList& list, const std::string& path);
bool writeFile(JStringList& list, const std::string& path);

}  // namespace qo
