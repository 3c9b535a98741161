// One item text line from a markbook file, read into a described item and written back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/exceptions.h"
#include "model/item.h"
#include "model/item_descriptor.h"

namespace {

// The descriptor is built on the first call and shared by every input after it.
const qo::JItemDescriptor& descriptor() {
    static const std::unique_ptr<qo::JItemDescriptor> d = [] {
        auto made = std::make_unique<qo::JItemDescriptor>(
            "student",
            std::vector<std::string>{"Key", "Name", "Family", "Given", "Note", "Flags", "Obj",
                                     "Result"},
            std::vector<uint32_t>{0x1C200A, 0x19103F, 0x2101F, 0x2101F | 0x400000, 0x10FF,
                                  0x618200A, 0x8300A, 0x100F},
            std::vector<std::string>{"0", "Student New", "Student", "New", "", "0", "0", ""}, 3, 1);
        made->setFlagNames(0x6, {"Male", "Tagged"});
        return made;
    }();
    return *d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    qo::JItem item(descriptor());
    // The written form, not the raw input, must be stable: reading it again must succeed and write
    // the same text, or the trap stops the run.
    if (item.readText(line)) {
        std::string written = item.toString();
        qo::JItem again(descriptor());
        if (!again.readText(written) || again.toString() != written) __builtin_trap();
    }
    // This runs even when readText refused the line; each column is read and then set to at most
    // the first three bytes of the input.
    for (int c = 0; c < item.columnCount(); ++c) {
        (void)item.columnText(c);
        item.setColumnText(c, line.substr(0, 3));
    }
    return 0;
}
