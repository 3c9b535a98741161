// The spreadsheet readers over arbitrary bytes: .xlsx and .ods files come from other programs.
// Input that starts like a zip archive is read as the file itself; any other input is the XML
// of a sheet (and of a workbook's shared strings, and of an OpenDocument content part), packed
// here, so mutations reach the XML reading rather than stopping at the archive's checksums.
// Whatever reads must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/spreadsheet_table.h"
#include "foundation/zip_archive.h"

namespace {

const std::string kWorkbook =
    "<workbook xmlns:r=\"r\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>";
const std::string kRels =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
    "</Relationships>";

void readAndRewrite(const std::string& bytes, qo::SpreadsheetFormat format) {
    qo::SpreadsheetRead read;
    try {
        read = qo::readSpreadsheet(bytes, format, 1024, "fuzz");
    } catch (const qo::JIOException&) {
        return;
    }
    std::string error;
    const auto again = qo::spreadsheetBytes(read.table, format, error);
    if (!again) std::abort();
    const qo::SpreadsheetRead second = qo::readSpreadsheet(*again, format, 1024, "again");
    if (second.table.toString() != read.table.toString()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (input.rfind("PK", 0) == 0) {
        readAndRewrite(input, qo::SpreadsheetFormat::Xlsx);
        readAndRewrite(input, qo::SpreadsheetFormat::Ods);
        return 0;
    }
    std::string error;
    // Stored, not compressed: the packing is not what is tested.
    const auto xlsx = qo::packZipArchive({{"xl/workbook.xml", kWorkbook, false},
                                          {"xl/_rels/workbook.xml.rels", kRels, false},
                                          {"xl/sharedStrings.xml", input, false},
                                          {"xl/worksheets/sheet1.xml", input, false}},
                                         error);
    const auto ods = qo::packZipArchive({{"content.xml", input, false}}, error);
    if (!xlsx || !ods) std::abort();
    readAndRewrite(*xlsx, qo::SpreadsheetFormat::Xlsx);
    readAndRewrite(*ods, qo::SpreadsheetFormat::Ods);
    return 0;
}
