// The tab-separated reader (files and pasted clipboard text) over arbitrary bytes, with the
// table operations an importer applies to what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    qo::JStringTable table;
    qo::JStringTableTabStreamReader reader(text);
    table.read(reader);

    std::ostringstream out;
    qo::JStringTableTabStreamWriter writer(out);
    table.writeRagged(writer, true);
    qo::JStringTable again;
    qo::JStringTableTabStreamReader second(out.str());
    again.read(second);
    for (int r = 0; r < table.rowCount(); ++r)
        for (int k = 0; k <= table.lastColumnInRow(r); ++k)
            if (again.get(r, k).size() != table.get(r, k).size()) std::abort();

    (void)table.findRow(0, 1, "name");
    table.trimAll();
    // Both removals raise on an empty table, which removing column 0 may leave.
    if (table.cellCount() > 0) table.removeColumn(0);
    if (table.cellCount() > 0) table.removeRow(table.firstRow());
    try {
        (void)table.getInt(0, 0);
    } catch (const qo::JNumberFormatException&) {  // an out-of-range number is reported
    }
    return 0;
}
