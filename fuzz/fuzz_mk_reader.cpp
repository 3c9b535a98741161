// The markbook reader over arbitrary bytes: any file a user opens comes from outside. Whatever
// the bytes, reading either fills the store, answers false or raises the reader's exception,
// and what was read must survive the repairs, a recalculation of all students (which keeps its
// errors to the task they arise in and never stores a value that is not a number) and a write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/recalculation.h"
#include "files/markbook_format.h"
#include "foundation/exceptions.h"
#include "foundation/notify_view.h"
#include "foundation/streams.h"
#include "model/qot_buffer.h"
#include "model/results.h"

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

// Counts the bytes a write would produce.
class Discard : public qo::JQotStandardWriter {
public:
    void writeLine(std::string_view line) override { bytes += line.size() + 2; }
    std::size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qo::JNotifyView hub;
    static qo::JQotBuffer store(hub, nullptr, "/tmp", [] { return 1; });
    MemoryInput input(std::string(reinterpret_cast<const char*>(data), size));
    qo::JQotFileReader reader(input);
    bool ok = false;
    try {
        ok = qo::read(store, reader);
    } catch (const qo::JQOTFileException&) {
    } catch (const qo::JNumberFormatException&) {
    } catch (const qo::JIOException&) {
    }
    if (ok) {
        store.setCurrentClass(nullptr);
        store.rebuildView();
        // The numeric kinds write numbers only: a text such as "nan" written there was made by
        // the calculation (the text kinds and Copy may carry any text of the file).
        const auto numeric = [](const qo::JItem& task) {
            const int kind = task.getInt(qo::kTaskCalculationType);
            return kind != 0 && kind != 8 && !(kind >= 9 && kind <= 12) && kind != 16 &&
                   kind != 17 && kind != 18 && kind != 20;
        };
        std::vector<std::string> before;
        for (const qo::JItem* task : store.tasks())
            for (const qo::JItem* student : store.students())
                before.emplace_back(qo::resultText(*student, *task));
        (void)qo::recalculateAll(store);
        std::size_t i = 0;
        for (const qo::JItem* task : store.tasks())
            for (const qo::JItem* student : store.students()) {
                const std::string_view r = qo::resultText(*student, *task);
                if (numeric(*task) && r != before[i] &&
                    (r.find("nan") != std::string_view::npos ||
                     r.find("inf") != std::string_view::npos))
                    std::abort();
                ++i;
            }
        Discard writer;
        qo::write(store, writer);
    }
    return 0;
}
