#include "foundation/spreadsheet_table.h"

#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/code_page.h"
#include "foundation/exceptions.h"
#include "foundation/lazy_library.h"
#include "foundation/message_ids.h"
#include "foundation/zip_archive.h"

// clang-format off
#define QO_XML_FUNCTIONS(X)                                                                     \
    X(xmlCreatePushParserCtxt) X(xmlCtxtUseOptions) X(xmlParseChunk) X(xmlStopParser)          \
    X(xmlFreeParserCtxt) X(xmlOutputBufferCreateIO) X(xmlOutputBufferClose) X(xmlNewTextWriter) \
    X(xmlFreeTextWriter) X(xmlTextWriterStartDocument) X(xmlTextWriterEndDocument)             \
    X(xmlTextWriterStartElement) X(xmlTextWriterEndElement) X(xmlTextWriterWriteAttribute)     \
    X(xmlTextWriterWriteString) X(xmlTextWriterWriteRawLen)
// clang-format on

namespace qo {

namespace {

struct XmlLibrary {
    QO_XML_FUNCTIONS(QO_LAZY_MEMBER)
    std::string error;
};

const XmlLibrary* loadedXmlLibrary(std::string& error) {
    static const XmlLibrary library = loadLazyLibrary<XmlLibrary>(
        QO_LIBXML2_SONAME, [](XmlLibrary& table, void* handle) { QO_XML_FUNCTIONS(QO_LAZY_LOAD) });
    if (!library.error.empty()) {
        error = library.error;
        return nullptr;
    }
    return &library;
}

// Limits that keep a hostile file within the memory and time a comma-separated file of the
// same size would take: no part of the archive unpacks to more than this, no sheet makes more
// cells (the largest markbook makes some 350,000), no cell holds more text.
constexpr std::size_t kMaxPartBytes = 64u * 1024u * 1024u;
constexpr std::size_t kMaxCells = 2'000'000;
constexpr std::size_t kMaxCellBytes = 64u * 1024u;

// Why a file could not be read; turned into the message with the path at the top.
struct ReadFailure {
    int message;
};

// ---- text between the code page and the sheet ----

// The control bytes other than TAB, CR and LF have no place in XML; they travel as characters
// of the private use area and come back as themselves.
constexpr char32_t kControlBase = 0xE000;

bool isXmlControl(unsigned char b) {
    return b < 0x20 && b != '\t' && b != '\r' && b != '\n';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether ‹_xHHHH_›, a workbook's escape for one character, starts at `at`.
bool startsXlsxEscape(std::string_view s, std::size_t at) {
    if (at + 6 >= s.size() || s[at] != '_' || s[at + 1] != 'x' || s[at + 6] != '_') return false;
    for (std::size_t k = 2; k < 6; ++k)
        if (hexValue(s[at + k]) < 0) return false;
    return true;
}

// The cell's text in UTF-8, every line break (CR LF, CR or LF) as one LF. `escapeXlsx` writes
// an underscore that would start an ‹_x0041_› escape as ‹_x005F_›, so it reads back as itself.
std::string toSheetText(std::string_view cell, bool escapeXlsx) {
    std::string out;
    out.reserve(cell.size() + cell.size() / 8);
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const auto b = static_cast<unsigned char>(cell[i]);
        if (b == '\r') {
            if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
            out.push_back('\n');
        } else if (isXmlControl(b)) {
            appendUtf8(out, kControlBase + b);
        } else if (b == '_' && escapeXlsx && startsXlsxEscape(cell, i)) {
            out += "_x005F_";
        } else {
            appendUtf8(out, cp1252CharOf(b));
        }
    }
    return out;
}

// UTF-8 text of a sheet back to the code page: LF (and CR LF, CR) as CR LF, the private-use
// controls as their bytes, and in a workbook's strings the ‹_xHHHH_› escapes as their character.
std::string fromSheetText(std::string_view utf8, bool xlsxEscapes, int& replaced) {
    std::string unescaped;
    if (xlsxEscapes && utf8.find("_x") != std::string_view::npos) {
        for (std::size_t i = 0; i < utf8.size();) {
            if (!startsXlsxEscape(utf8, i)) {
                unescaped.push_back(utf8[i++]);
                continue;
            }
            int code = 0;
            for (std::size_t k = 2; k < 6; ++k) code = code * 16 + hexValue(utf8[i + k]);
            appendUtf8(unescaped, static_cast<char32_t>(code));
            i += 7;
        }
        utf8 = unescaped;
    }
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = utf8CharAt(utf8, i);
        i += c.length == 0 ? 1 : c.length;
        if (c.length == 0) {
            ++replaced;
            out.push_back('?');
        } else if (c.code == '\r' || c.code == '\n') {
            if (c.code == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
            out += "\r\n";
        } else if (c.code >= kControlBase && c.code < kControlBase + 0x20 &&
                   isXmlControl(static_cast<unsigned char>(c.code - kControlBase))) {
            out.push_back(static_cast<char>(c.code - kControlBase));
        } else {
            const int b = cp1252ByteOf(c.code);
            if (b < 0) ++replaced;
            out.push_back(b < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(b)));
        }
    }
    return out;
}

// The most decimals a number shown with a fixed count of them keeps in the sheet.
constexpr int kMaxShownDecimals = 10;

// The decimals of a number's text (0 for none).
int decimalsOf(std::string_view text) {
    const std::size_t dot = text.find('.');
    return dot == std::string_view::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

// A number's own text shown with at least `decimals` decimals (‹53› with 6 is ‹53.000000›); a
// text with more keeps them all, so showing never rounds a digit away.
std::string withDecimals(std::string general, int decimals) {
    const int has = decimalsOf(general);
    if (has >= decimals) return general;
    if (has == 0) general.push_back('.');
    general.append(static_cast<std::size_t>(decimals - has), '0');
    return general;
}

// Whether the text is a short plain decimal that is already its number's own text (‹45›,
// ‹72.5›, ‹-0.25›): at most 15 digits keep their value exactly, so it needs no conversion.
// Most cells of a markbook are such numbers.
bool isOwnNumberText(std::string_view value) {
    std::size_t at = value.size() > 1 && value[0] == '-' ? 1 : 0;
    const std::size_t start = at;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9') ++at;
    const std::size_t whole = at - start;
    std::size_t digits = whole;
    bool plain = whole > 0 && (whole == 1 || value[start] != '0');
    if (plain && at < value.size() && value[at] == '.') {
        const std::size_t point = at++;
        while (at < value.size() && value[at] >= '0' && value[at] <= '9') ++at;
        const std::size_t decimals = at - point - 1;
        digits += decimals;
        plain = decimals > 0 && decimals <= kMaxShownDecimals && value[at - 1] != '0';
    }
    return plain && at == value.size() && digits <= 15 && value != "-0";
}

// The number's own text for a value as a sheet stores it (‹30.000000000000004›, ‹1.2E+7›); the
// value as it is when it is no number.
std::string numberFromValue(std::string_view value) {
    if (isOwnNumberText(value)) return std::string(value);
    double number = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    while (first < last && *first == ' ') ++first;
    if (first < last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec != std::errc() || end != last) return std::string(value);
    return spreadsheetNumberText(number);
}

// How a cell is written: -1 as text; 0 as a number in the general format (the text is the
// number's own, ‹45.5›); d as a number shown with d decimals (‹53.000000›, a calculated result).
// Each reads back as the same text.
int numberCellDecimals(std::string_view text) {
    if (text.empty() || text.size() > 24) return -1;
    if (isOwnNumberText(text)) return 0;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) return -1;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return -1;
    const std::string general = spreadsheetNumberText(value);
    if (general == text) return 0;
    const int decimals = decimalsOf(text);
    if (decimals < 1 || decimals > kMaxShownDecimals) return -1;
    return withDecimals(general, decimals) == text ? decimals : -1;
}

std::string columnLetters(int column) {
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters;
}

// A column as wide as its longest line of text, within bounds, in characters.
std::vector<int> columnWidths(const JStringTable& table) {
    std::vector<int> widths(static_cast<std::size_t>(std::max(table.columnCount(), 0)), 0);
    for (const JTableItemStr& item : table.items()) {
        int longest = 0;
        int run = 0;
        for (char c : item.text) {
            run = c == '\r' || c == '\n' ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        int& w = widths[static_cast<std::size_t>(item.column())];
        w = std::max(w, longest);
    }
    for (int& w : widths) w = std::clamp(w + 2, 6, 50);
    return widths;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// ---- writing ----

// More than the sheet's XML takes: each cell's text and markup, with room for escapes. Space
// reserved and never written costs nothing, a text grown by copying costs much.
std::size_t sheetSizeBound(const JStringTable& table) {
    std::size_t size = 64 * 1024;
    for (const JTableItemStr& item : table.items()) size += 2 * item.text.size() + 128;
    return size;
}

class XmlWriter {
public:
    // `expected` is the size the document will about have, so its text seldom grows; the
    // writer's output goes straight into that text, with no buffer of the library's to copy.
    XmlWriter(const XmlLibrary& x, std::size_t expected) : m_x(x) {
        m_document.reserve(expected);
        xmlOutputBufferPtr out = x.xmlOutputBufferCreateIO(append, nullptr, this, nullptr);
        if (out != nullptr) {
            m_writer = x.xmlNewTextWriter(out);  // owns the output buffer from here on
            if (m_writer == nullptr) x.xmlOutputBufferClose(out);
        }
        m_ok = m_writer != nullptr &&
               x.xmlTextWriterStartDocument(m_writer, nullptr, "UTF-8", "yes") >= 0;
    }
    ~XmlWriter() {
        if (m_writer != nullptr) m_x.xmlFreeTextWriter(m_writer);
    }
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    void start(const char* name) { check(m_x.xmlTextWriterStartElement(m_writer, bytes(name))); }
    void end() { check(m_x.xmlTextWriterEndElement(m_writer)); }
    void attribute(const char* name, const std::string& value) {
        check(m_x.xmlTextWriterWriteAttribute(m_writer, bytes(name), bytes(value.c_str())));
    }
    void text(const std::string& utf8) {
        check(m_x.xmlTextWriterWriteString(m_writer, bytes(utf8.c_str())));
    }
    // Markup the caller has made and knows to be well formed (fixed parts, numbers).
    void raw(std::string_view markup) {
        check(m_x.xmlTextWriterWriteRawLen(m_writer, bytes(markup.data()),
                                           static_cast<int>(markup.size())));
    }
    // The document, or nothing when any step failed.
    std::optional<std::string> finish() {
        check(m_x.xmlTextWriterEndDocument(m_writer));
        if (!m_ok) return std::nullopt;
        m_x.xmlFreeTextWriter(m_writer);  // flushes into the document
        m_writer = nullptr;
        if (!m_appended) return std::nullopt;
        return std::move(m_document);
    }

private:
    static const xmlChar* bytes(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
    // The library's output callback: no exception may pass through its frames.
    static int append(void* context, const char* buffer, int length) {
        auto* self = static_cast<XmlWriter*>(context);
        try {
            self->m_document.append(buffer, static_cast<std::size_t>(length));
            return length;
        } catch (const std::bad_alloc&) {
            self->m_appended = false;
            return -1;
        }
    }
    void check(int result) { m_ok = m_ok && result >= 0; }
    const XmlLibrary& m_x;
    std::string m_document;
    xmlTextWriterPtr m_writer = nullptr;
    bool m_ok = false;
    bool m_appended = true;
};

constexpr const char* kXlsxContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

constexpr const char* kXlsxPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

constexpr const char* kXlsxWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

constexpr const char* kXlsxWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

constexpr const char* kXlsxStylesStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
constexpr const char* kXlsxStylesFonts =
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs><cellXfs count=\"";
constexpr const char* kXlsxStylesXfs =
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>";
constexpr const char* kXlsxStylesEnd =
    "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
    "builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// Cell formats: 0 plain, 1 bold (the header), 2 wrapped at its line breaks, 3 to 12 numbers
// with 1 to 10 decimals (number formats 164 to 173).
std::string xlsxStyles() {
    std::string formats = "<numFmts count=\"" + std::to_string(kMaxShownDecimals) + "\">";
    std::string xfs;
    for (int d = 1; d <= kMaxShownDecimals; ++d) {
        const std::string id = std::to_string(163 + d);
        formats += "<numFmt numFmtId=\"" + id + "\" formatCode=\"0." +
                   std::string(static_cast<std::size_t>(d), '0') + "\"/>";
        xfs += "<xf numFmtId=\"" + id +
               "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    return std::string(kXlsxStylesStart) + formats + "</numFmts>" + kXlsxStylesFonts +
           std::to_string(3 + kMaxShownDecimals) + "\">" + kXlsxStylesXfs + xfs + kXlsxStylesEnd;
}

std::optional<std::string> xlsxSheet(const XmlLibrary& x, const JStringTable& table) {
    XmlWriter w(x, sheetSizeBound(table));
    w.start("worksheet");
    w.attribute("xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    w.attribute("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    // The header row stays in view.
    w.raw(
        "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
        "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>");
    const std::vector<int> widths = columnWidths(table);
    if (!widths.empty()) {
        std::string cols = "<cols>";
        for (std::size_t k = 0; k < widths.size(); ++k) {
            const std::string n = std::to_string(k + 1);
            cols += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" +
                    std::to_string(widths[k]) + "\" customWidth=\"1\"/>";
        }
        w.raw(cols + "</cols>");
    }
    w.start("sheetData");
    std::vector<std::string> letters(widths.size());
    for (std::size_t k = 0; k < letters.size(); ++k)
        letters[k] = columnLetters(static_cast<int>(k));
    // The rows and cells are markup made here, the texts escaped by the writer: a cell costs
    // a few appends, not the writer's bookkeeping of three elements and their attributes.
    int row = -1;
    std::string markup;
    for (const JTableItemStr& item : table.items()) {
        if (item.text.empty()) continue;
        markup.clear();
        if (item.row() != row) {
            if (row >= 0) markup.append("</row>");
            row = item.row();
            markup.append("<row r=\"").append(std::to_string(row + 1)).append("\">");
        }
        markup.append("<c r=\"")
            .append(letters[static_cast<std::size_t>(item.column())])
            .append(std::to_string(row + 1));
        if (const int decimals = row > 0 ? numberCellDecimals(item.text) : -1; decimals >= 0) {
            // Digits, a point and a sign need no escaping.
            if (decimals > 0) markup.append("\" s=\"").append(std::to_string(2 + decimals));
            markup.append("\"><v>").append(decimals > 0 ? numberFromValue(item.text) : item.text);
            w.raw(markup.append("</v></c>"));
            continue;
        }
        if (row == 0)
            markup.append("\" s=\"1");
        else if (hasLineBreak(item.text))
            markup.append("\" s=\"2");
        markup.append("\" t=\"inlineStr\"><is><t");
        const std::string text = toSheetText(item.text, true);
        if (text.front() == ' ' || text.back() == ' ' || text.find_first_of("\n\t") != text.npos)
            markup.append(" xml:space=\"preserve\"");
        w.raw(markup.append(">"));
        w.text(text);
        w.raw("</t></is></c>");
    }
    if (row >= 0) w.raw("</row>");
    w.end();  // sheetData
    w.end();  // worksheet
    return w.finish();
}

constexpr const char* kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

constexpr const char* kOdsManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">"
    "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
    "<manifest:file-entry manifest:full-path=\"settings.xml\" manifest:media-type=\"text/xml\"/>"
    "</manifest:manifest>";

// The first row of the first sheet stays in view.
constexpr const char* kOdsSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-settings "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" office:version=\"1.2\">"
    "<office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
    "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
    "<config:config-item config:name=\"ViewId\" config:type=\"string\">view1</config:config-item>"
    "<config:config-item-map-named config:name=\"Tables\">"
    "<config:config-item-map-entry config:name=\"Sheet1\">"
    "<config:config-item config:name=\"VerticalSplitMode\" config:type=\"short\">2"
    "</config:config-item>"
    "<config:config-item config:name=\"VerticalSplitPosition\" config:type=\"int\">1"
    "</config:config-item>"
    "<config:config-item config:name=\"ActiveSplitRange\" config:type=\"short\">2"
    "</config:config-item>"
    "<config:config-item config:name=\"PositionTop\" config:type=\"int\">0</config:config-item>"
    "<config:config-item config:name=\"PositionBottom\" config:type=\"int\">1"
    "</config:config-item>"
    "</config:config-item-map-entry></config:config-item-map-named>"
    "</config:config-item-map-entry></config:config-item-map-indexed>"
    "</config:config-item-set></office:settings></office:document-settings>";

// One line of a cell as the paragraph text of an OpenDocument cell: runs of blanks and TABs
// are elements there, since the reader would fold them into one blank.
void writeOdsLine(XmlWriter& w, std::string_view line) {
    std::string plain;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '\t') {
            if (!plain.empty()) w.text(plain);
            plain.clear();
            w.raw("<text:tab/>");
            ++i;
            continue;
        }
        if (line[i] == ' ') {
            std::size_t run = 1;
            while (i + run < line.size() && line[i + run] == ' ') ++run;
            // A single blank inside the line is written as it is, any other as an element.
            std::size_t literal = (i > 0 && i + run < line.size()) ? 1 : 0;
            if (literal == 1) plain.push_back(' ');
            if (run > literal) {
                if (!plain.empty()) w.text(plain);
                plain.clear();
                w.raw("<text:s text:c=\"" + std::to_string(run - literal) + "\"/>");
            }
            i += run;
            continue;
        }
        plain.push_back(line[i]);
        ++i;
    }
    if (!plain.empty()) w.text(plain);
}

std::optional<std::string> odsContent(const XmlLibrary& x, const JStringTable& table) {
    XmlWriter w(x, sheetSizeBound(table));
    w.start("office:document-content");
    w.attribute("xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    w.attribute("xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0");
    w.attribute("xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    w.attribute("xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    w.attribute("xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
    w.attribute("xmlns:number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
    w.attribute("office:version", "1.2");
    const std::vector<int> widths = columnWidths(table);
    std::string styles = "<office:automatic-styles>";
    for (std::size_t k = 0; k < widths.size(); ++k) {
        // A character of the default font is about 0.2 cm wide.
        char width[32];
        std::snprintf(width, sizeof width, "%d.%02dcm", widths[k] / 5, widths[k] % 5 * 20);
        styles += "<style:style style:name=\"co" + std::to_string(k + 1) +
                  "\" style:family=\"table-column\"><style:table-column-properties "
                  "style:column-width=\"" +
                  width + "\"/></style:style>";
    }
    // Numbers shown with a fixed count of decimals, as calculated results are.
    for (int d = 1; d <= kMaxShownDecimals; ++d) {
        const std::string n = std::to_string(d);
        styles += "<number:number-style style:name=\"N" + n +
                  "\"><number:number number:decimal-places=\"" + n +
                  "\" number:min-decimal-places=\"" + n +
                  "\" number:min-integer-digits=\"1\"/></number:number-style>"
                  "<style:style style:name=\"cd" +
                  n + "\" style:family=\"table-cell\" style:data-style-name=\"N" + n + "\"/>";
    }
    styles +=
        "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:text-properties "
        "fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:wrap-option=\"wrap\" style:vertical-align=\"top\"/></style:style>"
        "</office:automatic-styles>";
    w.raw(styles);
    w.start("office:body");
    w.start("office:spreadsheet");
    w.start("table:table");
    w.attribute("table:name", "Sheet1");
    for (std::size_t k = 0; k < widths.size(); ++k)
        w.raw("<table:table-column table:style-name=\"co" + std::to_string(k + 1) + "\"/>");
    const std::vector<JTableItemStr>& items = table.items();
    std::string markup;
    std::size_t i = 0;
    int row = 0;
    while (i < items.size()) {
        const int next = items[i].row();
        if (next > row) {
            w.raw("<table:table-row table:number-rows-repeated=\"" + std::to_string(next - row) +
                  "\"><table:table-cell/></table:table-row>");
            row = next;
        }
        w.raw("<table:table-row>");
        int column = 0;
        bool written = false;
        for (; i < items.size() && items[i].row() == row; ++i) {
            const JTableItemStr& item = items[i];
            if (item.text.empty()) continue;
            if (item.column() > column) {
                const int gap = item.column() - column;
                w.raw(gap == 1 ? std::string("<table:table-cell/>")
                               : "<table:table-cell table:number-columns-repeated=\"" +
                                     std::to_string(gap) + "\"/>");
            }
            column = item.column() + 1;
            written = true;
            if (const int decimals = row > 0 ? numberCellDecimals(item.text) : -1; decimals >= 0) {
                // Digits, a point and a sign need no escaping.
                markup.assign("<table:table-cell ");
                if (decimals > 0)
                    markup.append("table:style-name=\"cd")
                        .append(std::to_string(decimals))
                        .append("\" ");
                markup.append("office:value-type=\"float\" office:value=\"")
                    .append(decimals > 0 ? numberFromValue(item.text) : item.text)
                    .append("\"><text:p>")
                    .append(item.text);
                w.raw(markup.append("</text:p></table:table-cell>"));
                continue;
            }
            w.raw(row == 0                  ? "<table:table-cell table:style-name=\"ce1\" "
                  : hasLineBreak(item.text) ? "<table:table-cell table:style-name=\"ce2\" "
                                            : "<table:table-cell ");
            w.raw("office:value-type=\"string\">");
            const std::string text = toSheetText(item.text, false);
            std::size_t start = 0;
            for (;;) {
                const std::size_t stop = text.find('\n', start);
                w.raw("<text:p>");
                writeOdsLine(
                    w, std::string_view(text).substr(
                           start, stop == std::string::npos ? std::string::npos : stop - start));
                w.raw("</text:p>");
                if (stop == std::string::npos) break;
                start = stop + 1;
            }
            w.raw("</table:table-cell>");
        }
        w.raw(written ? "</table:table-row>" : "<table:table-cell/></table:table-row>");
        ++row;
    }
    w.end();  // table
    w.end();  // spreadsheet
    w.end();  // body
    w.end();  // document-content
    return w.finish();
}

// ---- reading ----

constexpr const char* kNsOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr const char* kNsTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr const char* kNsText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

// One XML part read event by event, parsed in pieces by the library's push parser as the events
// are taken: no tree is built, and a part from the archive is unpacked only as far as it is
// read. A document type declaration is refused outright: neither format has one, and its
// entities are how an entity bomb works.
class XmlStream {
public:
    enum Kind { Start, End, Text, Done };

    XmlStream(const XmlLibrary& x, std::string_view bytes) : m_x(x), m_bytes(bytes) {}
    XmlStream(const XmlLibrary& x, ZipEntry& entry) : m_x(x), m_entry(&entry) {}
    ~XmlStream() {
        if (m_parser != nullptr) m_x.xmlFreeParserCtxt(m_parser);
    }
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    Kind next() {
        if (m_at >= m_events.size()) {
            m_events.clear();
            m_attributes.clear();
            m_text.clear();
            m_at = 0;
            while (m_events.empty() && !m_finished) parseMore();
            if (m_events.empty()) return Done;
        }
        m_current = m_at++;
        const Kind kind = m_events[m_current].kind;
        m_empty = false;
        if (kind == Start) {
            // An element with nothing inside is one event, as ‹<a/>› is.
            while (m_at >= m_events.size() && !m_finished) parseMore();
            if (m_at < m_events.size() && m_events[m_at].kind == End) {
                m_empty = true;
                ++m_at;
            }
        }
        return kind;
    }
    // The current element's local name, and with a namespace given, its namespace too.
    bool is(const char* local, const char* ns = nullptr) const {
        const Event& e = m_events[m_current];
        return equals(e.local, local) && (ns == nullptr || equals(e.uri, ns));
    }
    bool empty() const { return m_empty; }
    // The current text; valid until the next event is taken.
    std::string_view text() const {
        const Event& e = m_events[m_current];
        return std::string_view(m_text).substr(e.text, e.length);
    }
    // The current element's attribute, or nothing.
    std::optional<std::string> attribute(const char* local, const char* ns = nullptr) const {
        const Event& e = m_events[m_current];
        for (std::size_t k = e.attributes; k < e.attributes + e.attributeCount; ++k) {
            const Attribute& a = m_attributes[k];
            if (equals(a.local, local) && (ns == nullptr || equals(a.uri, ns)))
                return std::string(m_text, a.value, a.length);
        }
        return std::nullopt;
    }
    // The attributes of the current element with the given local names, in one pass; those it
    // lacks are left empty.
    void attributes(
        std::initializer_list<std::pair<const char*, std::optional<std::string>*>> wanted) const {
        for (const auto& w : wanted) *w.second = attribute(w.first);
    }
    // Reads past the end of the current element.
    void skipElement() {
        if (m_empty) return;
        for (int depth = 1; depth > 0;) {
            const Kind k = next();
            if (k == Done) throw ReadFailure{kMsgSpreadsheetDamaged};
            if (k == Start && !m_empty) ++depth;
            if (k == End) --depth;
        }
    }

private:
    struct Event {
        Kind kind;
        const xmlChar* local = nullptr;  // names are the parser's, alive as long as it is
        const xmlChar* uri = nullptr;
        std::size_t text = 0;  // into m_text
        std::size_t length = 0;
        std::size_t attributes = 0;  // into m_attributes
        std::size_t attributeCount = 0;
    };
    struct Attribute {
        const xmlChar* local;
        const xmlChar* uri;
        std::size_t value;  // into m_text
        std::size_t length;
    };

    // Input is handed to the parser in pieces of this size.
    static constexpr std::size_t kPiece = 64 * 1024;

    // Feeds the parser the next piece of the input; its events are added to the queue.
    void parseMore() {
        char buffer[kPiece];
        const char* piece = m_bytes.data();
        std::size_t size = 0;
        if (m_entry != nullptr) {
            const long long n = m_entry->read(buffer, sizeof buffer);
            if (n < 0) throw ReadFailure{kMsgSpreadsheetDamaged};
            piece = buffer;
            size = static_cast<std::size_t>(n);
        } else {
            size = std::min(kPiece, m_bytes.size());
            m_bytes.remove_prefix(size);
        }
        const bool last = size == 0;
        if (m_parser == nullptr) {
            xmlSAXHandler handler{};
            handler.initialized = XML_SAX2_MAGIC;
            handler.startElementNs = startElement;
            handler.endElementNs = endElement;
            handler.characters = characters;
            handler.ignorableWhitespace = characters;
            handler.cdataBlock = characters;
            handler.internalSubset = refuseDocumentType;
            handler.externalSubset = refuseDocumentType;
            handler.serror = ignoreError;
            m_parser = m_x.xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
            if (m_parser == nullptr) throw std::bad_alloc();
            m_x.xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
        }
        const int error = m_x.xmlParseChunk(m_parser, piece, static_cast<int>(size), last ? 1 : 0);
        if (m_outOfMemory) throw std::bad_alloc();
        if (m_tooLarge) throw ReadFailure{kMsgTooLargeToImport};
        if (error != 0 || m_refused) throw ReadFailure{kMsgSpreadsheetDamaged};
        m_finished = last;
    }

    // The parser's callbacks: no exception may pass through its frames.
    template <typename F>
    static void guarded(void* context, F f) {
        auto* self = static_cast<XmlStream*>(context);
        if (self->m_refused || self->m_outOfMemory || self->m_tooLarge) return;
        try {
            f(*self);
        } catch (const std::bad_alloc&) {
            self->m_outOfMemory = true;
            self->m_x.xmlStopParser(self->m_parser);
        }
    }
    static void startElement(void* context, const xmlChar* local, const xmlChar*,
                             const xmlChar* uri, int, const xmlChar**, int count, int,
                             const xmlChar** attributes) {
        guarded(context, [&](XmlStream& s) {
            Event e{Start, local, uri};
            e.attributes = s.m_attributes.size();
            e.attributeCount = static_cast<std::size_t>(count);
            // Each attribute is five pointers: local name, prefix, namespace, value, its end.
            for (int k = 0; k < count; ++k) {
                const xmlChar* const* a = attributes + 5 * k;
                const auto length = static_cast<std::size_t>(a[4] - a[3]);
                s.m_attributes.push_back({a[0], a[2], s.m_text.size(), length});
                s.m_text.append(reinterpret_cast<const char*>(a[3]), length);
            }
            s.m_events.push_back(e);
        });
    }
    static void endElement(void* context, const xmlChar* local, const xmlChar*,
                           const xmlChar* uri) {
        guarded(context, [&](XmlStream& s) { s.m_events.push_back({End, local, uri}); });
    }
    static void characters(void* context, const xmlChar* text, int length) {
        guarded(context, [&](XmlStream& s) {
            // Pieces of one text (split by the input's pieces or by references) are one event.
            if (s.m_events.empty() || s.m_events.back().kind != Text ||
                s.m_events.back().text + s.m_events.back().length != s.m_text.size()) {
                Event e{Text};
                e.text = s.m_text.size();
                s.m_events.push_back(e);
            }
            Event& e = s.m_events.back();
            e.length += static_cast<std::size_t>(length);
            // No cell holds more; a longer run is refused before it is kept.
            if (e.length > kMaxCellBytes) {
                s.m_tooLarge = true;
                s.m_x.xmlStopParser(s.m_parser);
                return;
            }
            s.m_text.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        });
    }
    static void refuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        auto* self = static_cast<XmlStream*>(context);
        self->m_refused = true;
        self->m_x.xmlStopParser(self->m_parser);
    }
    static void ignoreError(void*, xmlErrorPtr) {}

    static bool equals(const xmlChar* a, const char* b) {
        return a != nullptr && std::strcmp(reinterpret_cast<const char*>(a), b) == 0;
    }

    const XmlLibrary& m_x;
    std::string_view m_bytes;
    ZipEntry* m_entry = nullptr;
    xmlParserCtxtPtr m_parser = nullptr;
    std::vector<Event> m_events;
    std::vector<Attribute> m_attributes;
    std::string m_text;
    std::size_t m_at = 0;
    std::size_t m_current = 0;
    bool m_empty = false;
    bool m_finished = false;
    bool m_refused = false;
    bool m_outOfMemory = false;
    bool m_tooLarge = false;
};

// A decimal count from an attribute, at most `limit`; `fallback` when there is none.
long long countOf(const std::optional<std::string>& text, long long fallback, long long limit) {
    if (!text) return fallback;
    long long n = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return fallback;
        n = std::min(limit, n * 10 + (c - '0'));
    }
    return n;
}

// Collects the cells of the sheet, then puts them into the table in key order, so the cells of
// a sheet written in any order cost no more than those of one written row by row.
class CellCollector {
public:
    CellCollector(SpreadsheetRead& out, int columnLimit) : m_out(out), m_limit(columnLimit) {}

    void add(long long row, long long column, std::string text) {
        if (text.empty()) return;
        if (row >= JTable::kMaxRows || column >= m_limit) {
            ++m_out.dropped;
            return;
        }
        if (m_cells.size() >= kMaxCells) throw ReadFailure{kMsgTooLargeToImport};
        const int64_t key = JTable::keyOf(static_cast<int>(row), static_cast<int>(column));
        m_inOrder = m_inOrder && (m_cells.empty() || m_cells.back().key < key);
        m_cells.push_back({key, std::move(text)});
    }
    int columnLimit() const { return m_limit; }
    void drop(long long count) {
        m_out.dropped = static_cast<int>(
            std::min<long long>(m_out.dropped + count, std::numeric_limits<int>::max()));
    }
    void finish() {
        // Sheets are written row by row, so the sort is seldom needed.
        if (!m_inOrder)
            std::stable_sort(
                m_cells.begin(), m_cells.end(),
                [](const JTableItemStr& a, const JTableItemStr& b) { return a.key < b.key; });
        m_out.table.clear();
        m_out.table.reserve(m_cells.size());
        for (JTableItemStr& c : m_cells)  // a later cell at the same place replaces an earlier
            m_out.table.put(c.row(), c.column(), std::move(c.text));
    }

private:
    SpreadsheetRead& m_out;
    int m_limit;
    std::vector<JTableItemStr> m_cells;
    bool m_inOrder = true;
};

// Whether the part is there; a missing part that is `required`, an oversized or a damaged one
// raises its failure.
bool partFound(ZipReader::Entry entry, bool required) {
    switch (entry) {
        case ZipReader::Entry::Read:
            return true;
        case ZipReader::Entry::Missing:
            if (required) throw ReadFailure{kMsgSpreadsheetNoSheet};
            return false;
        case ZipReader::Entry::TooLarge:
            throw ReadFailure{kMsgTooLargeToImport};
        case ZipReader::Entry::Damaged:
            break;
    }
    throw ReadFailure{kMsgSpreadsheetDamaged};
}

std::string readPart(ZipReader& zip, const char* name, bool required, bool& found) {
    std::string bytes;
    found = partFound(zip.read(name, kMaxPartBytes, bytes), required);
    return bytes;
}

// The part opened to be parsed as it is unpacked (a sheet, which may be large).
bool openPart(ZipReader& zip, const char* name, bool required, ZipEntry& entry) {
    return partFound(zip.open(name, kMaxPartBytes, entry), required);
}

// The position of a reference such as ‹BC12› (0-based); a part that is missing keeps the
// value given.
void parseCellReference(const std::string& ref, long long& row, long long& column) {
    long long c = 0;
    long long r = 0;
    std::size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        c = std::min<long long>(c * 26 + (ref[i] - 'A' + 1), 1LL << 40);
    const bool hasColumn = i > 0;
    const std::size_t digits = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i)
        r = std::min<long long>(r * 10 + (ref[i] - '0'), 1LL << 40);
    if (hasColumn) column = c - 1;
    if (i > digits && r > 0) row = r - 1;
}

// The texts of a workbook's shared strings table, each from the runs of its <t> elements
// (phonetic guides left out).
std::vector<std::string> xlsxSharedStrings(const XmlLibrary& x, std::string_view bytes) {
    std::vector<std::string> strings;
    XmlStream s(x, bytes);
    std::string current;
    bool inText = false;
    for (XmlStream::Kind k; (k = s.next()) != XmlStream::Done;) {
        if (k == XmlStream::Start) {
            if (s.is("rPh")) {
                s.skipElement();
            } else if (s.is("si")) {
                current.clear();
                if (s.empty()) strings.emplace_back();
            } else if (s.is("t")) {
                inText = !s.empty();
            }
        } else if (k == XmlStream::End) {
            if (s.is("t")) inText = false;
            if (s.is("si")) {
                if (strings.size() >= kMaxCells) throw ReadFailure{kMsgTooLargeToImport};
                strings.push_back(current);
            }
        } else if (inText) {
            current += s.text();
            if (current.size() > kMaxCellBytes) throw ReadFailure{kMsgTooLargeToImport};
        }
    }
    return strings;
}

// The part that holds the workbook's first sheet.
std::string xlsxFirstSheetPart(const XmlLibrary& x, ZipReader& zip) {
    bool found = false;
    const std::string workbook = readPart(zip, "xl/workbook.xml", false, found);
    if (!found) throw ReadFailure{kMsgSpreadsheetDamaged};
    std::optional<std::string> id;
    {
        XmlStream s(x, workbook);
        for (XmlStream::Kind k; !id && (k = s.next()) != XmlStream::Done;)
            if (k == XmlStream::Start && s.is("sheet")) id = s.attribute("id");
    }
    if (!id) throw ReadFailure{kMsgSpreadsheetNoSheet};
    const std::string rels = readPart(zip, "xl/_rels/workbook.xml.rels", false, found);
    if (!found) return "xl/worksheets/sheet1.xml";
    XmlStream s(x, rels);
    for (XmlStream::Kind k; (k = s.next()) != XmlStream::Done;) {
        if (k != XmlStream::Start || !s.is("Relationship") || s.attribute("Id") != id) continue;
        const std::string target = s.attribute("Target").value_or(std::string());
        if (target.empty()) break;
        return target[0] == '/' ? target.substr(1) : "xl/" + target;
    }
    throw ReadFailure{kMsgSpreadsheetNoSheet};
}

// The decimals a number format shows: ‹0›, ‹0.00›, ‹#,##0.000›; -1 for any other (the general
// format, dates, percentages), whose numbers are read as their own text.
int formatDecimals(std::string_view code) {
    if (code.substr(0, 4) == "#,##") code.remove_prefix(4);
    if (code.empty() || code[0] != '0') return -1;
    code.remove_prefix(1);
    if (code.empty()) return 0;
    if (code[0] != '.' || code.size() < 2 || code.size() > 1 + kMaxShownDecimals) return -1;
    for (char c : code.substr(1))
        if (c != '0') return -1;
    return static_cast<int>(code.size() - 1);
}

// For each cell format of the workbook, the decimals its numbers are shown with (or -1).
std::vector<int> xlsxFormatDecimals(const XmlLibrary& x, std::string_view bytes) {
    std::vector<std::pair<long long, int>> custom;
    std::vector<int> decimals;
    XmlStream s(x, bytes);
    bool inCellFormats = false;
    for (XmlStream::Kind k; (k = s.next()) != XmlStream::Done;) {
        if (k == XmlStream::End && s.is("cellXfs")) inCellFormats = false;
        if (k != XmlStream::Start) continue;
        if (s.is("numFmt")) {
            if (custom.size() >= kMaxCells) throw ReadFailure{kMsgTooLargeToImport};
            custom.emplace_back(countOf(s.attribute("numFmtId"), -1, 1LL << 40),
                                formatDecimals(s.attribute("formatCode").value_or("")));
        } else if (s.is("cellXfs")) {
            inCellFormats = !s.empty();
        } else if (inCellFormats && s.is("xf")) {
            if (decimals.size() >= kMaxCells) throw ReadFailure{kMsgTooLargeToImport};
            const long long id = countOf(s.attribute("numFmtId"), 0, 1LL << 40);
            // The built-in formats 1 to 4: ‹0›, ‹0.00›, ‹#,##0›, ‹#,##0.00›.
            int d = id == 1 || id == 3 ? 0 : id == 2 || id == 4 ? 2 : -1;
            for (const auto& [customId, customDecimals] : custom)
                if (customId == id) d = customDecimals;
            decimals.push_back(d);
        }
    }
    return decimals;
}

// A number read with the decimals its format shows, when it has no more of its own.
std::string shownNumber(std::string general, int decimals) {
    if (decimals <= 0 || numberCellDecimals(general) != 0) return general;
    return withDecimals(std::move(general), decimals);
}

void readXlsx(const XmlLibrary& x, ZipReader& zip, CellCollector& cells, int& replaced) {
    const std::string sheetPart = xlsxFirstSheetPart(x, zip);
    bool found = false;
    const std::string stylesBytes = readPart(zip, "xl/styles.xml", false, found);
    const std::vector<int> formats =
        found ? xlsxFormatDecimals(x, stylesBytes) : std::vector<int>();
    const std::string sharedBytes = readPart(zip, "xl/sharedStrings.xml", false, found);
    const std::vector<std::string> shared =
        found ? xlsxSharedStrings(x, sharedBytes) : std::vector<std::string>();
    ZipEntry sheet;
    openPart(zip, sheetPart.c_str(), true, sheet);

    XmlStream s(x, sheet);
    long long row = -1;
    long long column = -1;
    enum class Collect { None, Value, Inline } collect = Collect::None;
    std::string type;
    std::optional<std::string> ref;
    std::optional<std::string> typeAttribute;
    std::optional<std::string> styleAttribute;
    long long style = 0;
    std::string value;
    std::string inlineText;
    bool inCell = false;
    const auto finishCell = [&] {
        std::string text;
        if (type == "s") {
            const long long index = countOf(value, -1, std::numeric_limits<int>::max());
            if (index < 0 || static_cast<std::size_t>(index) >= shared.size())
                throw ReadFailure{kMsgSpreadsheetDamaged};
            text = fromSheetText(shared[static_cast<std::size_t>(index)], true, replaced);
        } else if (type == "inlineStr") {
            text = fromSheetText(inlineText, true, replaced);
        } else if (type == "b") {
            text = value.empty() ? "" : value == "1" ? "TRUE" : "FALSE";
        } else if (type == "str" || type == "e" || type == "d") {
            text = fromSheetText(value, true, replaced);
        } else if (!value.empty()) {
            const std::size_t f = static_cast<std::size_t>(style);
            text = shownNumber(numberFromValue(value), f < formats.size() ? formats[f] : -1);
        }
        cells.add(row, column, std::move(text));
    };
    for (XmlStream::Kind k; (k = s.next()) != XmlStream::Done;) {
        if (k == XmlStream::Start) {
            if (s.is("row")) {
                row = countOf(s.attribute("r"), row + 2, 1LL << 40) - 1;
                column = -1;
            } else if (s.is("c")) {
                ++column;
                s.attributes({{"r", &ref}, {"t", &typeAttribute}, {"s", &styleAttribute}});
                if (ref) parseCellReference(*ref, row, column);
                if (row < 0) row = 0;
                type = typeAttribute.value_or(std::string());
                style = countOf(styleAttribute, 0, 1LL << 40);
                value.clear();
                inlineText.clear();
                inCell = !s.empty();
            } else if (inCell && s.is("v")) {
                collect = s.empty() ? Collect::None : Collect::Value;
            } else if (inCell && s.is("t")) {
                collect = s.empty() ? Collect::None : Collect::Inline;
            } else if (inCell && s.is("rPh")) {
                s.skipElement();
            }
        } else if (k == XmlStream::End) {
            if (s.is("v") || s.is("t")) {
                collect = Collect::None;
            } else if (s.is("c")) {
                if (inCell) finishCell();
                inCell = false;
            }
        } else if (collect != Collect::None) {
            std::string& into = collect == Collect::Value ? value : inlineText;
            into += s.text();
            if (into.size() > kMaxCellBytes) throw ReadFailure{kMsgTooLargeToImport};
        }
    }
}

// The text of one OpenDocument cell: its paragraphs joined by line breaks, with the blanks,
// TABs and line breaks its elements stand for; annotations left out.
struct OdsCellText {
    std::string utf8;
    int paragraphs = 0;
    void add(std::string_view s) {
        utf8 += s;
        if (utf8.size() > kMaxCellBytes) throw ReadFailure{kMsgTooLargeToImport};
    }
};

void readOdsCellContent(XmlStream& s, OdsCellText& cell) {
    int inParagraph = 0;
    for (int depth = 1; depth > 0;) {
        const XmlStream::Kind k = s.next();
        if (k == XmlStream::Done) throw ReadFailure{kMsgSpreadsheetDamaged};
        if (k == XmlStream::Start) {
            if (s.is("annotation", kNsOffice) || s.is("table", kNsTable)) {
                s.skipElement();
            } else if (s.is("p", kNsText) || s.is("h", kNsText)) {
                if (cell.paragraphs++ > 0) cell.add("\n");
                if (!s.empty()) {
                    ++inParagraph;
                    ++depth;
                }
            } else if (s.is("s", kNsText)) {
                const long long n = countOf(s.attribute("c", kNsText), 1, kMaxCellBytes + 1);
                cell.add(std::string(static_cast<std::size_t>(n), ' '));
                if (!s.empty()) s.skipElement();
            } else if (s.is("tab", kNsText)) {
                cell.add("\t");
                if (!s.empty()) s.skipElement();
            } else if (s.is("line-break", kNsText)) {
                cell.add("\n");
                if (!s.empty()) s.skipElement();
            } else if (!s.empty()) {
                ++depth;
            }
        } else if (k == XmlStream::End) {
            if (s.is("p", kNsText) || s.is("h", kNsText)) --inParagraph;
            --depth;
        } else if (inParagraph > 0) {
            // Line ends and TABs in the markup itself are white space, read as blanks.
            std::string text(s.text());
            std::replace_if(
                text.begin(), text.end(),
                [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
            cell.add(text);
        }
    }
}

void readOds(const XmlLibrary& x, ZipReader& zip, CellCollector& cells, int& replaced) {
    ZipEntry content;
    if (!openPart(zip, "content.xml", false, content)) throw ReadFailure{kMsgSpreadsheetDamaged};
    XmlStream s(x, content);
    bool inTable = false;
    int depth = 0;  // of elements open inside the table
    long long row = 0;
    long long rowRepeat = 1;
    long long column = 0;
    std::vector<std::pair<long long, std::string>> rowCells;
    for (XmlStream::Kind k; (k = s.next()) != XmlStream::Done;) {
        if (!inTable) {
            if (k == XmlStream::Start && s.is("table", kNsTable)) {
                if (s.empty()) break;
                inTable = true;
            }
            continue;
        }
        if (k == XmlStream::End) {
            if (depth == 0) break;  // the end of the first sheet
            --depth;
            if (s.is("table-row", kNsTable)) {
                const long long rows = std::min<long long>(rowRepeat, JTable::kMaxRows - row);
                for (long long r = 0; r < rows && !rowCells.empty(); ++r)
                    for (auto& [c, text] : rowCells)
                        cells.add(row + r, c, r + 1 < rows ? text : std::move(text));
                cells.drop((rowRepeat - rows) * static_cast<long long>(rowCells.size()));
                row = std::min<long long>(row + rowRepeat, JTable::kMaxRows);
            }
            continue;
        }
        if (k != XmlStream::Start) continue;
        if (s.is("table-row", kNsTable)) {
            rowRepeat = countOf(s.attribute("number-rows-repeated", kNsTable), 1, JTable::kMaxRows);
            column = 0;
            rowCells.clear();
            if (s.empty())
                row = std::min<long long>(row + rowRepeat, JTable::kMaxRows);
            else
                ++depth;
        } else if (s.is("table-cell", kNsTable) || s.is("covered-table-cell", kNsTable)) {
            const long long repeat =
                countOf(s.attribute("number-columns-repeated", kNsTable), 1, JTable::kMaxColumns);
            const std::string type = s.attribute("value-type", kNsOffice).value_or(std::string());
            const std::optional<std::string> value = s.attribute("value", kNsOffice);
            std::string text;
            if (!s.empty()) {
                OdsCellText cell;
                readOdsCellContent(s, cell);
                const std::string shown = fromSheetText(cell.utf8, false, replaced);
                // A number keeps the decimals the sheet shows it with (‹53.000000›).
                text = type == "float" && value
                           ? shownNumber(numberFromValue(*value), decimalsOf(shown))
                           : shown;
                if (type == "float" && value && text != shown) text = numberFromValue(*value);
            } else if (type == "float" && value) {
                text = numberFromValue(*value);
            }
            if (!text.empty()) {
                const long long stop = std::min<long long>(column + repeat, cells.columnLimit());
                for (long long c = column; c < stop; ++c) {
                    rowCells.emplace_back(c, text);
                    if (rowCells.size() > kMaxCells) throw ReadFailure{kMsgTooLargeToImport};
                }
                cells.drop(column + repeat - std::max(stop, column));
            }
            column = std::min<long long>(column + repeat, JTable::kMaxColumns);
        } else if (!s.empty()) {
            ++depth;  // column definitions, header rows, row groups: their rows are read
        }
    }
    if (!inTable) throw ReadFailure{kMsgSpreadsheetNoSheet};
}

}  // namespace

std::optional<SpreadsheetFormat> spreadsheetFormatOf(std::string_view path) {
    const auto endsWith = [path](std::string_view ext) {
        if (path.size() <= ext.size()) return false;
        for (std::size_t i = 0; i < ext.size(); ++i) {
            char c = path[path.size() - ext.size() + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != ext[i]) return false;
        }
        return true;
    };
    if (endsWith(".xlsx")) return SpreadsheetFormat::Xlsx;
    if (endsWith(".ods")) return SpreadsheetFormat::Ods;
    return std::nullopt;
}

std::string spreadsheetNumberText(double value) {
    if (!std::isfinite(value)) return std::string();
    // Rounded to the 15 digits a spreadsheet keeps, which takes away the binary noise of a
    // computed value (0.1 + 0.2 is 0.3).
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double rounded = value;
    std::from_chars(buffer, end, rounded);
    if (std::fabs(rounded) >= 1e15) {
        end =
            std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0).ptr;
        return std::string(buffer, end);
    }
    int whole = 1;
    for (double a = std::fabs(rounded); a >= 10; a /= 10) ++whole;
    const int decimals = std::min(10, 15 - whole);
    end = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals)
              .ptr;
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::optional<std::string> spreadsheetBytes(const JStringTable& table, SpreadsheetFormat format,
                                            std::string& error) {
    const XmlLibrary* x = loadedXmlLibrary(error);
    if (x == nullptr) return std::nullopt;
    std::vector<ZipMember> members;
    std::string styles;
    std::optional<std::string> main;
    if (format == SpreadsheetFormat::Xlsx) {
        styles = xlsxStyles();
        main = xlsxSheet(*x, table);
        if (!main) {
            error = "xl/worksheets/sheet1.xml";
            return std::nullopt;
        }
        members = {{"[Content_Types].xml", kXlsxContentTypes},
                   {"_rels/.rels", kXlsxPackageRels},
                   {"xl/workbook.xml", kXlsxWorkbook},
                   {"xl/_rels/workbook.xml.rels", kXlsxWorkbookRels},
                   {"xl/styles.xml", styles},
                   {"xl/worksheets/sheet1.xml", *main}};
    } else {
        main = odsContent(*x, table);
        if (!main) {
            error = "content.xml";
            return std::nullopt;
        }
        // The type comes first and uncompressed, so a program can tell the file by its start.
        members = {{"mimetype", kOdsMimeType, false},
                   {"META-INF/manifest.xml", kOdsManifest},
                   {"settings.xml", kOdsSettings},
                   {"content.xml", *main}};
    }
    return packZipArchive(members, error);
}

SpreadsheetRead readSpreadsheet(std::string_view bytes, SpreadsheetFormat format, int columnLimit,
                                const std::string& path) {
    SpreadsheetRead out;
    std::string error;
    const XmlLibrary* x = loadedXmlLibrary(error);
    if (x == nullptr) throw JIOException(kMsgSpreadsheetLibrary, {}, {error});
    ZipReader zip;
    if (!zip.open(bytes)) {
        if (zip.libraryMissing()) throw JIOException(kMsgSpreadsheetLibrary, {}, {zip.error()});
        throw JIOException(kMsgSpreadsheetDamaged, {}, {path});
    }
    try {
        CellCollector cells(out, columnLimit);
        if (format == SpreadsheetFormat::Xlsx)
            readXlsx(*x, zip, cells, out.replaced);
        else
            readOds(*x, zip, cells, out.replaced);
        cells.finish();
    } catch (const ReadFailure& failure) {
        throw JIOException(failure.message, {}, {path});
    } catch (const std::bad_alloc&) {
        throw JIOException(kMsgTooLargeToImport, {}, {path});
    }
    return out;
}

}  // namespace qo
