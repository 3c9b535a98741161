// Spreadsheet files (.xlsx, .ods) as string tables: what is written reads back cell for cell,
// numbers are numbers and everything else text, files from elsewhere give the texts a CSV file
// would, and damaged or hostile files are refused with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "foundation/spreadsheet_table.h"
#include "foundation/zip_archive.h"

namespace qo {
namespace {

// Each round-trip test runs once for every format listed here.
constexpr SpreadsheetFormat kFormats[] = {SpreadsheetFormat::Xlsx, SpreadsheetFormat::Ods};

// A label for SCOPED_TRACE; any format other than Xlsx is reported as "ods".
const char* nameOf(SpreadsheetFormat f) {
    return f == SpreadsheetFormat::Xlsx ? "xlsx" : "ods";
}

// Writes the table with spreadsheetBytes. A write failure is recorded as a non-fatal failure
// showing the writer's error text, and an empty string is returned so the test goes on.
std::string bytesOf(const JStringTable& table, SpreadsheetFormat format) {
    std::string error;
    const auto bytes = spreadsheetBytes(table, format, error);
    EXPECT_TRUE(bytes.has_value()) << error;
    return bytes.value_or(std::string());
}

// Opens the archive bytes and reads one member, capped at 1u << 26 bytes (64 MiB). A missing or
// unreadable member fails the test, naming the member.
std::string entry(const std::string& archive, const char* name) {
    ZipReader zip;
    std::string bytes;
    EXPECT_TRUE(zip.open(archive));
    EXPECT_EQ(zip.read(name, 1u << 26, bytes), ZipReader::Entry::Read) << name;
    return bytes;
}

// Packs the name/data pairs into a zip in the given order. This lets tests build partial or
// malformed files by hand rather than through the writer.
std::string archive(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::vector<ZipMember> members;
    for (const auto& [name, data] : parts) members.push_back({name, data});
    std::string error;
    const auto bytes = packZipArchive(members, error);
    EXPECT_TRUE(bytes.has_value()) << error;
    return bytes.value_or(std::string());
}

// Prefixed to every hand-made XML part.
const std::string kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook whose first sheet is the given sheetData content (and shared strings).
std::string xlsxWith(const std::string& sheetData, const std::string& shared = {},
                     const std::string& styles = {}) {
    // The workbook names its one sheet only by the relationship id rId7, which the rels part maps
    // to the absolute target /xl/worksheets/data.xml. The reader must therefore follow the
    // relationship and cannot assume a fixed sheet name.
    std::vector<std::pair<std::string, std::string>> parts = {
        {"xl/workbook.xml",
         kXml + "<workbook xmlns=\"" + kMain +
             "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         kXml + "<Relationships "
                "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId7\" Type=\"x\" Target=\"/xl/worksheets/data.xml\"/>"
                "</Relationships>"},
        {"xl/worksheets/data.xml", kXml + "<worksheet xmlns=\"" + kMain + "\"><sheetData>" +
                                       sheetData + "</sheetData></worksheet>"}};
    // The styles part is added only when given, so most test workbooks have none.
    if (!styles.empty())
        parts.push_back({"xl/styles.xml",
                         kXml + "<styleSheet xmlns=\"" + kMain + "\">" + styles + "</styleSheet>"});
    // Likewise, shared strings exist only when the test supplies them.
    if (!shared.empty())
        parts.push_back(
            {"xl/sharedStrings.xml", kXml + "<sst xmlns=\"" + kMain + "\">" + shared + "</sst>"});
    return archive(parts);
}

// A minimal ODS package: the mimetype member plus a content.xml whose spreadsheet body holds the
// given table markup.
std::string odsWith(const std::string& tableContent) {
    return archive(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"content.xml", kXml +
                             "<office:document-content "
                             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                             "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:"
                             "xmlns:calcext:1.0\">"
                             "<office:body><office:spreadsheet>" +
                             tableContent +
                             "</office:spreadsheet></office:body></office:document-content>"}});
}

// A fixed source path lets failureOf check that every error message names the file. The limit is a
// column count: with 4, column B is kept and column XFD is dropped.
SpreadsheetRead read(const std::string& bytes, SpreadsheetFormat format, int limit = 1024) {
    return readSpreadsheet(bytes, format, limit, "/x/in.sheet");
}

// The catalogue number of the message a read raises, or 0.
int failureOf(const std::string& bytes, SpreadsheetFormat format) {
    // Only JIOException is caught, so any other exception fails the test outright. A read that
    // succeeds returns 0, which no refusal case expects.
    try {
        read(bytes, format);
    } catch (const JIOException& e) {
        EXPECT_NE(e.text().find("/x/in.sheet"), std::string::npos) << e.text();
        return e.number();
    }
    return 0;
}

// The header row mixes texts such as "Test 1|50" and "SID" that the data rows then reuse as
// values.
TEST(SpreadsheetTable, EveryCellReadsBackAsItWasWritten) {
    JStringTable table;
    const std::vector<std::string> header = {"Class", "Family", "Note", "Test 1|50", "SID"};
    for (std::size_t k = 0; k < header.size(); ++k) table.put(0, static_cast<int>(k), header[k]);
    const std::vector<std::vector<std::string>> rows = {
        {"QOLVN-1", "Science", "", "50", ""},
        {"10A", "Br\xE5then \x80 \x9D", "Line one\r\nLine two\r\n\r\n", "45.5", "00123"},
        {"10A", "  two  spaces ", "tab\there", "Abs", "123456789012345678"},
        {"10B", "_x0041_ stays", "ctl\x01\x1F", "e62.0", "-0"},
        {"", "", "", "!45", "45.50"},
        {"10B", "O'Neil & <Co> \"q\"", "", "-3", "1E5"},
        {"10C", "", "", "53.000000", "-0.50"},
    };
    // Empty texts are skipped so they stay absent cells, which is also how the read-back table
    // represents them.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t k = 0; k < rows[r].size(); ++k)
            if (!rows[r][k].empty())
                table.put(static_cast<int>(r + 1), static_cast<int>(k), rows[r][k]);
    // Row 8 and columns F and G stay empty. The 5000 following rows carry up to 40 ampersands
    // each, and each one is escaped in the XML, so escapes fall across the pieces the reader
    // parses.
    table.put(9, 7, "far");  // an empty row and empty columns between
    // Sheets far larger than the pieces they are parsed in, texts and markup cut between them.
    for (int r = 0; r < 5000; ++r)
        table.put(20 + r, r % 3,
                  "Zo\xEB M\xFCller " + std::string(static_cast<std::size_t>(r % 41), '&'));
    // Bytes outside ASCII, CRLFs, tabs, control characters and XML specials must all survive both
    // formats with nothing replaced.
    for (SpreadsheetFormat format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        const SpreadsheetRead back = read(bytesOf(table, format), format);
        EXPECT_EQ(back.replaced, 0);
        EXPECT_EQ(back.table.toString(), table.toString());
    }
}

TEST(SpreadsheetTable, NumbersAreNumbersOnlyWhenTheyReadBackTheSame) {
    JStringTable table;
    // Although "45" would qualify as a number, the header row is always written as inline text
    // with style 1, as checked below.
    table.put(0, 0, "45");  // the header row is text throughout
    // The text, and the value and decimals a number is stored and shown with ("" for text).
    const struct {
        std::string text;
        std::string value;
        int decimals;
    } cells[] = {
        {"45", "45", 0},         {"-3.25", "-3.25", 0}, {"0.5", "0.5", 0},
        {"53.000000", "53", 6},  {"45.50", "45.5", 2},  {"12345678901234", "12345678901234", 0},
        {"00123", "", 0},        {"-0", "", 0},         {"1E5", "", 0},
        {"e62", "", 0},          {"Abs", "", 0},        {"N0", "", 0},
        {"!45", "", 0},          {".5", "", 0},         {"1234567890123456", "", 0},
        {"1.00000000000", "", 0}};
    // The cells go into row 1 in order, one per column from A to P; the 'A' + i letters below hold
    // only while there are at most 26 cells.
    for (std::size_t i = 0; i < std::size(cells); ++i)
        table.put(1, static_cast<int>(i), cells[i].text);
    // The writer names its sheet sheet1.xml, unlike the data.xml used by xlsxWith.
    const std::string sheet =
        entry(bytesOf(table, SpreadsheetFormat::Xlsx), "xl/worksheets/sheet1.xml");
    const std::string content = entry(bytesOf(table, SpreadsheetFormat::Ods), "content.xml");
    EXPECT_NE(sheet.find("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>45</t>"), std::string::npos);
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        const auto& c = cells[i];
        SCOPED_TRACE(c.text);
        const std::string ref = "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "2\"";
        // The xlsx style index is 2 plus the decimals shown. For example, "53.000000" has six
        // decimals and gets s="8"; "45.50" gets s="4"; cells with no decimals carry no style.
        const std::string style =
            c.decimals > 0 ? " s=\"" + std::to_string(2 + c.decimals) + "\"" : "";
        // For a text cell the value is empty, so the pattern "<v></v>" must be absent. This proves
        // such a cell was not written as a number.
        EXPECT_EQ(sheet.find(ref + style + "><v>" + c.value + "</v></c>") != std::string::npos,
                  !c.value.empty());
        const std::string odsStyle =
            c.decimals > 0 ? "table:style-name=\"cd" + std::to_string(c.decimals) + "\" " : "";
        // ODS keeps the original text in the paragraph beside the stored value. For example,
        // "45.50" is written with office:value="45.5" and the style cd2.
        EXPECT_EQ(content.find(odsStyle + "office:value-type=\"float\" office:value=\"" + c.value +
                               "\"><text:p>" + c.text + "</text:p>") != std::string::npos,
                  !c.value.empty());
    }
}

// Values are printed as CSV would print them. Floating-point noise such as 0.1 + 0.2 collapses to
// "0.3", tiny values and -0.0 become "0", and 1e20 is printed in full digits rather than exponent
// form.
TEST(SpreadsheetTable, NumberTextsAreTheCsvTextsOfTheirValues) {
    const std::vector<std::pair<double, std::string>> cases = {
        {30.000000000000004, "30"},
        {0.1 + 0.2, "0.3"},
        {30.000000000001, "30"},
        {1.2e7, "12000000"},
        {12345678901.0, "12345678901"},
        {-0.0, "0"},
        {2.5e-11, "0"},
        {1234567890.12345, "1234567890.12345"},
        {-72.125, "-72.125"},
        {1e20, "100000000000000000000"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(spreadsheetNumberText(value), text) << text;
}

TEST(SpreadsheetTable, SheetsFromOtherProgramsGiveTheirTexts) {
    // Shared strings with rich-text runs and a phonetic guide, inline strings, cells without
    // references, booleans, formulas with their values, an escaped CR, and numbers as
    // spreadsheets store them.
    const std::string xlsx = xlsxWith(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
        "<c t=\"inlineStr\"><is><t>Zo\xC3\xA9</t></is></c></row>"
        "<row r=\"3\"><c r=\"B3\"><v>30.000000000000004</v></c><c r=\"C3\"><v>1.2E+7</v></c>"
        "<c r=\"D3\" t=\"b\"><v>1</v></c><c r=\"E3\" t=\"str\"><f>A1</f><v>x</v></c>"
        "<c r=\"F3\"><f>1/0</f><v></v></c><c r=\"G3\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"H3\" s=\"1\"><v>2.5</v></c><c r=\"I3\" s=\"2\"><v>2.5</v></c>"
        "<c r=\"J3\" s=\"1\"><v>2.12345</v></c></row>",
        "<si><r><t>Br</t></r><r><t xml:space=\"preserve\">\xC3\xA5then </t></r>"
        "<rPh><t>x</t></rPh></si><si><t>a_x000D_\nb \xE2\x82\xAC \xC5\x81</t></si>",
        "<numFmts><numFmt numFmtId=\"170\" formatCode=\"0.000\"/></numFmts><cellXfs>"
        "<xf numFmtId=\"0\"/><xf numFmtId=\"170\"/><xf numFmtId=\"10\"/></cellXfs>");
    // Cells without an r attribute take the next column. The xlsx row r="3" becomes row index 2,
    // leaving row 1 empty.
    const SpreadsheetRead x = read(xlsx, SpreadsheetFormat::Xlsx);
    // Rich-text runs are joined and the phonetic run is skipped. _x000D_ becomes a CR, the euro
    // sign becomes byte 0x80, and Ł, which has no single-byte form, becomes '?'. Format 170
    // ("0.000") pads 2.5 to "2.500" but leaves 2.12345 unrounded, while built-in format 10 leaves
    // 2.5 as it is.
    EXPECT_EQ(x.table.toString(),
              "Br\xE5then \ta\r\nb \x80 ?\tZo\xE9\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\t\t\r\n"
              "\t30\t12000000\tTRUE\tx\t\t#DIV/0!\t2.500\t2.5\t2.12345");
    // Only the Ł was replaced.
    EXPECT_EQ(x.replaced, 1);

    // Repeated cells and rows, blanks and TABs as elements, paragraphs as lines, annotations
    // left out, a float's value with the decimals it is shown with, but never rounded by them.
    const std::string ods = odsWith(
        "<table:table table:name=\"S\"><table:table-column table:number-columns-repeated=\"3\"/>"
        "<table:table-row><table:table-cell office:value-type=\"string\" "
        "calcext:value-type=\"string\"><office:annotation><text:p>no</text:p></office:annotation>"
        "<text:p>a<text:s text:c=\"2\"/>b<text:tab/>c</text:p><text:p>d<text:span>e</text:span>"
        "</text:p></table:table-cell><table:table-cell table:number-columns-repeated=\"2\" "
        "office:value-type=\"float\" office:value=\"0.30000000000000004\"><text:p>0.30</text:p>"
        "</table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell/>"
        "</table:table-row><table:table-row><table:table-cell office:value-type=\"float\" "
        "office:value=\"12345678901\"><text:p>1.23E+10</text:p></table:table-cell>"
        "</table:table-row></table:table><table:table table:name=\"second\"><table:table-row>"
        "<table:table-cell><text:p>not read</text:p></table:table-cell></table:table-row>"
        "</table:table>");
    const SpreadsheetRead o = read(ods, SpreadsheetFormat::Ods);
    // The four cells are the text cell, the two copies of the repeated float, and the cell after
    // the 1048570 repeated empty rows; the empty rows add none.
    EXPECT_EQ(o.table.cellCount(), 4);
    // The annotation is dropped, text:c="2" gives two spaces, text:tab gives a TAB, and the two
    // paragraphs are joined with CRLF.
    EXPECT_EQ(o.table.get(0, 0), "a  b\tc\r\nde");
    // The value 0.30000000000000004 prints as "0.3" and is then shown with the two decimals of its
    // displayed text, giving "0.30".
    EXPECT_EQ(o.table.get(0, 2), "0.30");
    // The stored value wins over the displayed "1.23E+10". The second table is never read.
    EXPECT_EQ(o.table.get(1048571, 0), "12345678901");
}

TEST(SpreadsheetTable, CellsBeyondTheColumnLimitAreCounted) {
    const SpreadsheetRead x =
        read(xlsxWith("<row><c r=\"B1\" t=\"inlineStr\"><is><t>in</t></is></c>"
                      "<c r=\"XFD1\" t=\"inlineStr\"><is><t>out</t></is></c></row>"),
             SpreadsheetFormat::Xlsx, 4);
    // Column XFD lies beyond the limit of 4, so only B1 is kept and the dropped cell is counted.
    EXPECT_EQ(x.table.toString(), "\tin");
    EXPECT_EQ(x.dropped, 1);
    const SpreadsheetRead o =
        read(odsWith("<table:table><table:table-row><table:table-cell "
                     "table:number-columns-repeated=\"10\"><text:p>r</text:p></table:table-cell>"
                     "</table:table-row></table:table>"),
             SpreadsheetFormat::Ods, 4);
    // Ten repeated copies are cut to the first four columns, and the other six are counted as
    // dropped.
    EXPECT_EQ(o.table.cellCount(), 4);
    EXPECT_EQ(o.dropped, 6);
}

TEST(SpreadsheetTable, DamagedAndHostileFilesAreRefusedWithAMessage) {
    JStringTable table;
    table.put(0, 0, "Class");
    const std::string good = bytesOf(table, SpreadsheetFormat::Xlsx);
    // Nested entity definitions, each expanding five times over the one before.
    const std::string bomb =
        "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;\">]>";
    // 65 MiB of one repeated byte packs into a small archive; reading it must be refused as too
    // large.
    const std::string zeros(65u * 1024u * 1024u, '0');
    const struct {
        const char* what;
        SpreadsheetFormat format;
        std::string bytes;
        int message;
    } cases[] = {
        {"not a zip", SpreadsheetFormat::Xlsx, "Class,Family\r\n", kMsgSpreadsheetDamaged},
        {"cut short", SpreadsheetFormat::Xlsx, good.substr(0, good.size() / 2),
         kMsgSpreadsheetDamaged},
        {"no workbook", SpreadsheetFormat::Xlsx, archive({{"a.xml", "<a/>"}}),
         kMsgSpreadsheetDamaged},
        {"no sheets", SpreadsheetFormat::Xlsx,
         archive({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}), kMsgSpreadsheetNoSheet},
        {"sheet part missing", SpreadsheetFormat::Xlsx,
         archive({{"xl/workbook.xml", "<workbook><sheets><sheet id=\"r\"/></sheets></workbook>"}}),
         kMsgSpreadsheetNoSheet},
        {"ods without a table", SpreadsheetFormat::Ods, odsWith(""), kMsgSpreadsheetNoSheet},
        {"broken XML", SpreadsheetFormat::Xlsx, xlsxWith("<row><c></row>"), kMsgSpreadsheetDamaged},
        {"shared string out of range", SpreadsheetFormat::Xlsx,
         xlsxWith("<row><c t=\"s\"><v>3</v></c></row>", "<si><t>a</t></si>"),
         kMsgSpreadsheetDamaged},
        {"entity bomb", SpreadsheetFormat::Ods,
         archive({{"content.xml", kXml + bomb + "<a>&lol3;</a>"}}), kMsgSpreadsheetDamaged},
        {"zip bomb", SpreadsheetFormat::Ods, archive({{"content.xml", zeros}}),
         kMsgTooLargeToImport},
        {"repeated rows", SpreadsheetFormat::Ods,
         odsWith("<table:table><table:table-row table:number-rows-repeated=\"8000000\">"
                 "<table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>"
                 "</table:table>"),
         kMsgTooLargeToImport},
        {"endless blanks", SpreadsheetFormat::Ods,
         odsWith("<table:table><table:table-row><table:table-cell><text:p><text:s "
                 "text:c=\"99999999999\"/></text:p></table:table-cell></table:table-row>"
                 "</table:table>"),
         kMsgTooLargeToImport},
    };
    // Each case must raise its catalogue number, and, through failureOf, a text that names
    // /x/in.sheet.
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.bytes, c.format), c.message) << c.what;
    // The damaged-file message must exist in the catalogue, so the refusal shows real text.
    EXPECT_FALSE(message(kMsgSpreadsheetDamaged).empty());
}

TEST(SpreadsheetTable, AMillionEmptyRowsCostNothing) {
    std::string rows;
    // 6 bytes per empty row times a million, plus room for the final row.
    rows.reserve(7'000'100);
    for (int r = 1; r <= 1000000; ++r) rows += "<row/>";
    rows += "<row><c><v>7</v></c></row>";
    const SpreadsheetRead x = read(xlsxWith(rows), SpreadsheetFormat::Xlsx);
    // The cell without a reference lands in column A of the row after the million empty ones,
    // which is row index 1000000.
    EXPECT_EQ(x.table.cellCount(), 1);
    EXPECT_EQ(x.table.get(1000000, 0), "7");
}

TEST(SpreadsheetTable, FormatsAreChosenByExtension) {
    // The extension is matched without regard to case.
    EXPECT_EQ(spreadsheetFormatOf("/a/Marks.XLSX"), SpreadsheetFormat::Xlsx);
    EXPECT_EQ(spreadsheetFormatOf("marks.ods"), SpreadsheetFormat::Ods);
    EXPECT_FALSE(spreadsheetFormatOf("marks.csv").has_value());
    // A name that is only an extension does not count.
    EXPECT_FALSE(spreadsheetFormatOf(".ods").has_value());
    // Only the last extension decides the format.
    EXPECT_FALSE(spreadsheetFormatOf("marks.xlsx.csv").has_value());
}

}  // namespace
}  // namespace qo
