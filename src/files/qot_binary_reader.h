#pragma once

// Markbooks of the older binary format (".qot"). They are read, their calculations converted to
// the token form, and from then on they are kept as ".mk" files: nothing ever writes ".qot".
//
// Layout: a header whose first byte is 't', sections from offset 128 (students, deleted
// students, tasks, deleted tasks, classes), each an i16 tag, an i16 count, 8 bytes, the records
// and one byte; then the markbook's method flags, a block of old settings, the user names and
// the course and year. Integers are little-endian; a short string is a length byte and its
// bytes; a long text an i16 length and its bytes; a weight a 6-byte real of the older format.
//

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/markbook_format.h"
#include "foundation/message_ids.h"

namespace qo {

class JMkTaskItem;

// A legacy file that does not follow the layout; "#" in its message is the byte position.
class JQotBinaryReaderException : public JException {
public:
    using JException::JException;
};

// The 6-byte real of the older format: an exponent byte (biased by 129, 0 for zero), then 39
// bits of mantissa from the least significant byte up, the sign in the top bit of the last.
double real48ToDouble(const unsigned char bytes[6]);

// The Methods flags of the older format mapped to this system's bits 1..16.
int32_t mapLegacyMethodFlags(int32_t oldFlags);

class JQotBinaryReader : public JQotBufferReader {
public:
    // The whole file is read at once: a legacy markbook is small, and positions in it are
    // checked against its size before anything is taken from it.
    explicit JQotBinaryReader(const std::string& path);
    // The bytes of a file (tests, fuzzing).
    static std::unique_ptr<JQotBinaryReader> fromBytes(std::string bytes);

    void close() override {}
    bool isNative() const override { return false; }
    std::string primaryMagic() const override { return "t"; }
    std::string alternateMagic() const override { return "t"; }
    bool hasMoreData() override { return m_at < m_bytes.size(); }
    // The binary file has no lines and no text items.
    std::string readLine() override { return {}; }
    void readItem(JItem& item) override;
    void readStudent(JItem& student) override;
    void readTask(JItem& task) override;
    void readClass(JItem& klass) override;
    // False (store untouched) when the first byte is not 't'.
    bool read(JQotBuffer& store) override;
    int32_t readItemCount(const std::string& kind) override;

private:
    struct Bytes {};
    JQotBinaryReader(std::string bytes, Bytes);

    // Where a student's results lie in the file, in the file's column order.
    struct ResultColumns {
        JItem* student;
        std::size_t offset;
        int32_t count;
    };
    // What a task brought from the file that the conversion needs once every task is read.
    struct LegacyTask {
        JMkTaskItem* task;
        int32_t oldFlags;
        std::vector<std::string> calculation;  // the older form, one token a value
    };

    [[noreturn]] void fail() const;
    void need(std::size_t n) const;
    void skip(std::size_t n);
    int16_t i16();
    int32_t i32();
    std::string shortString();
    std::string longText();
    double real48();
    void expectTag(int16_t tag);
    int32_t sectionCount(int16_t tag, int32_t limit);
    // The report comment and grade entries of a student or task; answers the entries of kind 1
    // (comment) and the grade names and cut-offs.
    struct Entries {
        std::string comment;
        std::vector<std::string> gradeNames;
        std::vector<std::string> gradeCutoffs;
    };
    Entries readEntries();
    void readStudentRecord(JItem& student);
    // Reads one task record; fills the item and, when legacy is given, what the conversion
    // needs.
    void readTaskRecord(JItem& task, LegacyTask* legacy);
    void readTrailer(JQotBuffer& store);
    void complete(JQotBuffer& store);

    std::string m_bytes;
    std::size_t m_at = 0;
    int m_message = kMsgBadStudent;
    std::vector<ResultColumns> m_results;
    std::vector<LegacyTask> m_tasks;
};

// True when the path names a legacy markbook (".qot", any case).
bool isLegacyMarkbookPath(const std::string& path);
// The ".mk" path of a markbook: a ".qot" ending replaced, any other path unchanged.
std::string nativeMarkbookPath(const std::string& path);
// The reader for a markbook path: the legacy reader for ".qot", the text reader otherwise.
std::unique_ptr<JQotBufferReader> createMarkbookReader(const std::string& path);

}  // namespace qo
