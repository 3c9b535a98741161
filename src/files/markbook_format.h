#pragma once

// The native markbook file (".mk"): a magic line, then six sections (classes, students, tasks,
// markbook preference items, deleted students, outcomes), each a count line followed by that
// many tab-separated item lines. A protected markbook is written encoded: every byte 32..124
// of every line after the magic becomes 156 - b.
//
// The readers fill a store; the store-level `read` wraps a reader with the repairs that make
// any file that parsed safe to use. The writers are the mirror image.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/exceptions.h"
#include "foundation/output_file.h"
#include "foundation/streams.h"

namespace qo {

class JItem;
class JQotBuffer;
class MarkbookDescriptors;

// A section that claims more than this many times a markbook's limit of its kind is refused
// at its count line rather than read into memory.
inline constexpr int32_t kBeyondLimitsFactor = 100;

// A text markbook that does not follow the format.
class JQOTFileException : public JException {
public:
    using JException::JException;
};

// The encoded switch and the byte exchange 32..124 <-> 156 - b (its own inverse).
class JQotBufferEncoder {
public:
    virtual ~JQotBufferEncoder() = default;
    virtual bool encodingAllowed() const { return true; }

    bool encoded() const { return m_encoded; }
    void setEncoded(bool on) { m_encoded = on; }
    static void transform(std::string& line);
    // The line as stored: transformed when encoded.
    std::string coded(std::string line) const;

private:
    bool m_encoded = false;
};

class JQotBufferReader : public JQotBufferEncoder {
public:
    virtual void close() = 0;
    virtual bool isNative() const = 0;
    virtual std::string primaryMagic() const = 0;
    virtual std::string alternateMagic() const = 0;
    virtual bool hasMoreData() = 0;
    virtual std::string readLine() = 0;
    // One item line into the item (a JQOTFileException when it does not fit the kind).
    virtual void readItem(JItem& item) = 0;
    virtual void readStudent(JItem& student) { readItem(student); }
    virtual void readTask(JItem& task) { readItem(task); }
    virtual void readClass(JItem& klass) { readItem(klass); }
    // The whole file into the store; false (store untouched) when the magic is wrong.
    virtual bool read(JQotBuffer& store);
    // The same reading of every line as read, each into one item of its kind that is used
    // again for the next line, keeping nothing: a check that the file reads back. False when
    // the magic is wrong; a line that does not read raises as it does in read.
    bool check(const MarkbookDescriptors& descriptors);
    // The count of one section; `kind` names it in the message of a bad count.
    virtual int32_t readItemCount(const std::string& kind);

    int lineCount() const { return m_lineCount; }
    // Preference lines the last read left out: keys outside 1..13 and repeats of a key.
    int droppedPreferences() const { return m_droppedPreferences; }

protected:
    int m_lineCount = 0;
    // While check reads the students back: readItem proves their lines without keeping the
    // texts that need no check.
    bool m_checkOnly = false;

private:
    // Reads the magic line and sets the encoding from it; false when it names no markbook.
    bool readMagic();
    // readItemCount, refused (JQOTFileException) when far beyond `limit` items of the kind.
    int32_t sectionCount(const std::string& kind, int32_t limit);
    // The outcomes section, which a file may leave out: its count, or -1 when it is missing.
    int32_t outcomeCount(const std::string& kind);

    int m_droppedPreferences = 0;
};

// Reads the text file through a buffered stream, from a path or from any stream at its start.
class JQotFileReader : public JQotBufferReader {
public:
    explicit JQotFileReader(const std::string& path);
    explicit JQotFileReader(JInputStream& stream);
    ~JQotFileReader() override;

    void close() override;
    bool isNative() const override { return true; }
    std::string primaryMagic() const override;
    std::string alternateMagic() const override;
    bool hasMoreData() override;
    std::string readLine() override;
    void readItem(JItem& item) override;
    // Also re-derives the calculation kind from the stored calculation and refuses a key that
    // would address no result slot.
    void readTask(JItem& task) override;

private:
    std::unique_ptr<JFileInputStream> m_file;
    std::unique_ptr<JQOInputStream> m_stream;
    bool m_closed = false;
};

class JQotBufferWriter : public JQotBufferEncoder {
public:
    virtual void close() {}
    // Encoded exactly when the markbook is protected.
    virtual void prepare(const JQotBuffer& store);
    virtual std::string headerText() const { return {}; }
    virtual void writeLine(std::string_view /*line*/) {}
    virtual void writeItem(const JItem& /*item*/) {}
};

class JQotStandardWriter : public JQotBufferWriter {
public:
    std::string headerText() const override;
    void writeItem(const JItem& item) override;
};

// Writes a markbook, CR LF after every line, through a buffered stream: to a path through the
// one file writer (the file is replaced only by close), or into a stream the caller opened and
// closes. Close to learn of write errors.
class JQotFileWriter : public JQotStandardWriter {
public:
    explicit JQotFileWriter(const std::string& path);
    explicit JQotFileWriter(JFileOutputStream& file);
    ~JQotFileWriter() override;

    void close() override;
    // Everything is written: the bytes go to the disk while the caller reads them back. False
    // when the file cannot be read before closing.
    bool startSync();
    void writeLine(std::string_view line) override;

private:
    std::unique_ptr<OutputFile> m_output;  // when writing to a path
    JFileOutputStream& m_file;
    std::unique_ptr<JQOOutputStream> m_stream;
};

// The store's read: runs the reader, then repairs and initialises what it read. Progress goes
// to the store's action log. False when the reader found no markbook.
bool read(JQotBuffer& store, JQotBufferReader& reader);

// The store's write: the six sections in file order; clears the modified flag and posts the
// markbook-written notification.
void write(JQotBuffer& store, JQotBufferWriter& writer);

// Flushes a closed file's bytes to the disk (and, for a folder, its entries).
void syncPath(const std::string& path);

}  // namespace qo
