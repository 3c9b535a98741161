// Every importer's reader over arbitrary bytes: the bytes, converted as a UTF-8 file is, are read
// as a comma- and as a tab-separated table and as report text, and handed to each layout's builder;
// the three-file and two-file layouts take the bytes split at their first two NUL or form-feed
// bytes. The universal table that comes out is normalised and its lists built, as the import
// commands do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/importers.h"
#include "exchange/universal_table.h"
#include "foundation/code_page.h"
#include "foundation/string_table.h"

namespace {

// The input cut into three parts at separator bytes (NUL or form feed).
std::vector<std::string> parts(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if ((c == '\0' || c == '\f') && out.size() < 3)
            out.emplace_back();
        else
            out.back() += c;
    }
    while (out.size() < 3) out.emplace_back();
    return out;
}

void exercise(qo::JUniversalTableHelper& tools) {
    tools.normalise();
    const std::vector<std::string> courses = tools.courseList();
    (void)tools.studentList();
    if (!courses.empty()) tools.selectCourse(courses.front());
    tools.dropUnfilledDetailColumns();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    // As the importers read a file: UTF-8 becomes the markbook's code page first.
    const qo::CodePageText read =
        qo::toCodePageFromFile(std::string(reinterpret_cast<const char*>(data), size));
    if (read.text.size() > size || read.replaced > static_cast<int>(size)) abort();
    const std::string& text = read.text;
    const std::vector<std::string> p = parts(text);
    qo::JStringTable table;
    qo::JUniversalTableHelper tools(table);
    for (qo::TableTextFormat format :
         {qo::TableTextFormat::Csv, qo::TableTextFormat::Tab, qo::TableTextFormat::Semicolon,
          qo::TableTextFormat::QuotedTab}) {
        int openQuoteLine = 0;
        const qo::JStringTable file = qo::parseTableText(text, format, &openQuoteLine);
        if (openQuoteLine < 0) abort();
        qo::buildFlexCsvTable(tools, file);
        exercise(tools);
        tools.useDecimalPoints();
        qo::buildMotorisedTable(tools, file);
        exercise(tools);
        qo::buildTextNamesTable(tools, file);
        exercise(tools);
    }
    qo::buildTimeChartTable(tools, text);
    exercise(tools);
    const qo::JStringTable a = qo::parseTableText(p[0], qo::TableTextFormat::Csv);
    const qo::JStringTable b = qo::parseTableText(p[1], qo::TableTextFormat::Csv);
    const qo::JStringTable c = qo::parseTableText(p[2], qo::TableTextFormat::Csv);
    qo::buildErnTable(tools, a, b);
    exercise(tools);
    qo::buildAcsvTable(tools, a, b, c);
    exercise(tools);
    qo::buildOasisTable(tools, a, b, c);
    exercise(tools);
    (void)qo::resultNumberText(text);
    return 0;
}
