// The comma-separated reader over arbitrary bytes: class lists and results come from other
// programs. Whatever it reads must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)qo::detectTableFormat(text);
    qo::JStringTable table;
    qo::JStringTableCSVStreamReader reader(text);
    table.read(reader);
    (void)table.toString();

    std::ostringstream out;
    qo::JStringTableCSVStreamWriter writer(out);
    table.write(writer, true);
    qo::JStringTable again;
    qo::JStringTableCSVStreamReader second(out.str());
    again.read(second);
    for (int r = 0; r < table.rowCount(); ++r)
        for (int k = 0; k <= table.lastColumnInRow(r); ++k)
            if (again.get(r, k) != table.get(r, k)) std::abort();
    return 0;
}
