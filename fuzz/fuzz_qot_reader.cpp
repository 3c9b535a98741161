// The legacy ".qot" reader over arbitrary bytes. Whatever the bytes, reading either fills the
// store, answers false or raises the reader's exception; and what it filled must be written as
// a markbook that the text reader reads back line for line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/markbook_format.h"
#include "files/qot_binary_reader.h"
#include "foundation/notify_view.h"
#include "foundation/streams.h"
#include "model/item_descriptor.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"
#include "model/qot_buffer.h"

namespace {

class MemoryInput : public qo::JInputStream {
public:
    explicit MemoryInput(const std::string& bytes) : m_bytes(bytes) {}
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
    const std::string& m_bytes;
    std::size_t m_pos = 0;
    std::size_t m_mark = 0;
};

class StringWriter : public qo::JQotStandardWriter {
public:
    void writeLine(std::string_view line) override {
        text.append(line);
        text.append("\r\n");
    }
    std::string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qo::JNotifyView hub;
    static qo::JQotBuffer store(hub, nullptr, "/tmp", [] { return 1; });
    static const std::unique_ptr<qo::JItemDescriptor> generic =
        qo::createGenericPreferenceDescriptor();
    static const qo::MarkbookDescriptors descriptors("/tmp", generic.get());

    auto reader =
        qo::JQotBinaryReader::fromBytes(std::string(reinterpret_cast<const char*>(data), size));
    bool ok = false;
    try {
        ok = qo::read(store, *reader);
    } catch (const qo::JQotBinaryReaderException&) {
    }
    if (!ok) return 0;
    StringWriter writer;
    qo::write(store, writer);
    // A converted markbook that does not read back would be lost at its first save.
    MemoryInput input(writer.text);
    qo::JQotFileReader text(input);
    try {
        if (!text.check(descriptors)) std::abort();
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
