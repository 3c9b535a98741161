// The markbook reader over arbitrary bytes: any file a user opens comes from outside. Whatever
// the bytes, reading either fills the store, answers false or raises the reader's exception;
// the save's read-back check comes to the same answer, and what was read saves to a file that
// reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "files/markbook_format.h"
#include "foundation/exceptions.h"
#include "foundation/notify_view.h"
#include "foundation/streams.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"
#include "model/qot_buffer.h"

namespace {

// The bytes as a file stream would give them.
class MemoryInput : public qo::JInputStream {
public:
    explicit MemoryInput(std::string bytes) : m_bytes(std::move(bytes)) {}
    int32_t available() override { return static_cast<int32_t>(m_bytes.size() - m_pos); }
    bool markSupported() const override { return true; }
    void mark(int32_t) override { m_mark = m_pos; }
    void reset() override { m_pos = m_mark; }
    int read() override {
        return m_pos < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_pos++]) : -1;
    }
    int32_t readArray(char* buffer, int32_t count) override { return readRange(buffer, 0, count); }
    int32_t readRange(char* buffer, int32_t offset, int32_t count) override {
        if (count <= 0) return 0;
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(count), m_bytes.size() - m_pos);
        if (n == 0) return -1;
        m_bytes.copy(buffer + offset, n, m_pos);
        m_pos += n;
        return static_cast<int32_t>(n);
    }
    int64_t skip(int64_t n) override {
        const std::size_t k =
            std::min<std::size_t>(static_cast<std::size_t>(n), m_bytes.size() - m_pos);
        m_pos += k;
        return static_cast<int64_t>(k);
    }

private:
    std::string m_bytes;
    std::size_t m_pos = 0;
    std::size_t m_mark = 0;
};

// Keeps the bytes a save would write.
class Recorder : public qo::JQotStandardWriter {
public:
    void writeLine(std::string_view line) override {
        bytes.append(line);
        bytes.append("\r\n");
    }
    std::string bytes;
};

enum class Outcome { Read, NoMarkbook, Refused };

// Reads the bytes into the store as an open does.
Outcome readInto(qo::JQotBuffer& store, const std::string& bytes) {
    MemoryInput input(bytes);
    qo::JQotFileReader reader(input);
    try {
        return qo::read(store, reader) ? Outcome::Read : Outcome::NoMarkbook;
    } catch (const qo::JQOTFileException&) {
    } catch (const qo::JNumberFormatException&) {
    } catch (const qo::JIOException&) {
    }
    return Outcome::Refused;
}

// Checks the bytes as a save proves its temporary file.
Outcome check(const std::string& bytes) {
    static const std::unique_ptr<qo::JItemDescriptor> generic =
        qo::createGenericPreferenceDescriptor();
    static const qo::MarkbookDescriptors descriptors("/tmp", generic.get());
    MemoryInput input(bytes);
    qo::JQotFileReader reader(input);
    try {
        return reader.check(descriptors) ? Outcome::Read : Outcome::NoMarkbook;
    } catch (const qo::JQOTFileException&) {
    } catch (const qo::JNumberFormatException&) {
    } catch (const qo::JIOException&) {
    }
    return Outcome::Refused;
}

std::string save(qo::JQotBuffer& store) {
    Recorder writer;
    qo::write(store, writer);
    return writer.bytes;
}

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_mk_reader: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qo::JNotifyView hub;
    static qo::JQotBuffer store(hub, nullptr, "/tmp", [] { return 1; });
    static qo::JQotBuffer again(hub, nullptr, "/tmp", [] { return 1; });
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Outcome read = readInto(store, bytes);
    // The save proves its file with the check: were they to disagree, a save could pass a file
    // that does not open, or refuse one that does.
    require(check(bytes) == read, "the read-back check and the read disagree");
    if (read != Outcome::Read) return 0;
    // What was read is saved; that file reads back, and saves again to the same bytes.
    const std::string saved = save(store);
    require(check(saved) == Outcome::Read, "a saved markbook fails the read-back check");
    require(readInto(again, saved) == Outcome::Read, "a saved markbook does not read back");
    require(save(again) == saved, "a saved markbook reads back to other bytes");
    return 0;
}
