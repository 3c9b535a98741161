/*
 * Writes a PDF file from a page engine's drawing calls, which use device pixels with y running
 * down the page. PdfCanvas builds each page's content stream in m_content and records the fonts
 * and images that page uses; endPage writes the content and page objects, and finish writes the
 * used fonts, the page tree, catalog, info and cross-reference table. Output collects in m_out and
 * goes to the sink in pieces of about a megabyte, while m_written plus the buffered size gives
 * every object's file offset for the xref. Text widths come from faces measured at 1000 pixels;
 * symbol fonts are drawn as filled glyph outlines instead of embedded text. PdfPrintJob turns the
 * paper size into points and pixels and owns the canvas, keeping the bytes itself when given no
 * device or sink.
 */
#include "render/pdf_canvas.h"

#include <zlib.h>

#include <QFont>
#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <type_traits>

#include "foundation/code_page.h"
#include "foundation/qo_string.h"
#include "render/qt_surface.h"

namespace qo {

namespace {

// Page contents, pictures and font files are deflated at the fastest level: a quarter of the
// size for a third of the writing time; the best level would save a fifth more and triple it.
constexpr int kDeflateLevel = 1;
// Once the pending output reaches this size, put() hands it to the sink; the constructor reserves
// a quarter more so that a write crossing the mark still fits.
constexpr std::size_t kFlushBytes = 1 << 20;
// Bytes below 32 are control codes: faces record glyphs and widths only from here to 255, matching
// /FirstChar 32 in the font dictionary.
constexpr int kFirstChar = 32;

// to_chars ignores the locale, so no separators appear; 24 characters hold any long long with its
// sign.
void appendInt(std::string& out, long long value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Numbers as PDF writes them: at most two decimals, no trailing zeros.
void appendNum(std::string& out, double value) {
    // Rounds half away from zero to hundredths: -2.456 gives -246 hundredths and is written
    // "-2.46"; 3.1 gives "3.1". Values that round to zero, such as -0.004, are written "0" with no
    // sign.
    const double scaled = value * 100;
    auto hundredths = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, hundredths / 100).ptr;
    out.append(digits, end);
    // The second decimal is dropped when it is zero: a fraction of 5 gives ".05", one of 50 gives
    // ".5".
    const int fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
}

// Several numbers, each followed by a blank; whole numbers take the short way.
template <typename... T>
void appendNums(std::string& out, T... values) {
    // Integral arguments, such as pixel coordinates, skip the rounding; every value gets a
    // trailing blank so an operator can follow at once: appendNums(out, 2, 0.5) writes "2 0.5 ".
    auto one = [&out](auto v) {
        if constexpr (std::is_integral_v<decltype(v)>)
            appendInt(out, v);
        else
            appendNum(out, v);
        out += ' ';
    };
    (one(values), ...);
}

void appendColour(std::string& out, JColor c) {
    // Channels of 0 to 255 become the fractions rg and RG take: 128 becomes 0.50196, written
    // "0.5".
    appendNums(out, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0);
}

std::string deflated(std::string_view data, int level) {
    // compressBound is the largest output zlib can produce, so compress2 has room for it; on a
    // zlib error the empty result makes putStream write the data uncompressed.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

uint16_t u16(const QByteArray& b, int at) {
    // Big-endian reads as TrueType tables store them; a read past the end answers 0, so a missing
    // or short table yields zeros.
    if (at + 2 > b.size()) return 0;
    return static_cast<uint16_t>((static_cast<uint8_t>(b[at]) << 8) |
                                 static_cast<uint8_t>(b[at + 1]));
}
int16_t s16(const QByteArray& b, int at) {
    return static_cast<int16_t>(u16(b, at));
}
uint32_t u32(const QByteArray& b, int at) {
    return (static_cast<uint32_t>(u16(b, at)) << 16) | u16(b, at + 2);
}
// Writes big-endian, high byte first.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 255);
    out += static_cast<char>(v & 255);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

// The TrueType table checksum: the sum of big-endian 32-bit words, the last one padded with zeros,
// wrapping at 2^32.
uint32_t tableChecksum(std::string_view data) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.size() ? static_cast<uint8_t>(data[i + k]) : 0);
        sum += word;
    }
    return sum;
}

bool sameName(std::string_view a, std::string_view b) {
    // Compares without regard to case; unequal sizes are refused before any lowering.
    return a.size() == b.size() && toLowerCase(a) == toLowerCase(b);
}

}  // namespace

// One font file: the widths of the 256 bytes in thousandths of an em, and the glyphs they draw.
struct PdfCanvas::Face {
    // Set to 1000 pixels an em with kerning off; its family may be swapped for the fallback when
    // the asked one has no TrueType outlines.
    QFont font;
    QRawFont design;         // at 1000 pixels an em: advances are the widths
    std::string symbolName;  // the symbol font drawn with this face's glyph outlines, if any
    // Per byte: the glyph index in the face (or in its fallback), the advance in thousandths of an
    // em, and whether any glyph was found; an absent byte keeps width 0 and is skipped when drawn.
    quint32 glyph[256] = {};
    int32_t width[256] = {};
    bool present[256] = {};
    // A symbol this face lacks is drawn from the font Qt falls back on: its index in fallbacks.
    int source[256] = {};
    // One entry is pushed for each byte that needed a fallback, so the same font may appear more
    // than once.
    std::vector<QRawFont> fallbacks;  // at 1000 pixels an em
    // Stays 0 until showText first draws with the face; finish writes font objects only for faces
    // whose number is set.
    int32_t object = 0;               // the font dictionary, once the face is used
    // The n of the /Fn resource name, numbered across the whole document from m_fontCount.
    int32_t resource = 0;
};

// ---- the font file: the face's TrueType tables, the glyphs of bytes 32 to 255 kept ----

namespace {

// The glyph's data in the glyf table, and the components a composite glyph is made of.
struct GlyphTables {
    // The raw glyf and loca tables; longLoca is head's indexToLocFormat.
    QByteArray glyf, loca;
    bool longLoca = false;
    // A glyph's bytes in glyf run from its loca entry to the next one. Short loca stores halved
    // 16-bit offsets, so entries 10 and 25 mean bytes 20 to 50; equal entries mean an empty glyph.
    std::pair<uint32_t, uint32_t> range(quint32 glyph) const {
        if (longLoca)
            return {u32(loca, static_cast<int>(glyph) * 4),
                    u32(loca, static_cast<int>(glyph) * 4 + 4)};
        return {u16(loca, static_cast<int>(glyph) * 2) * 2u,
                u16(loca, static_cast<int>(glyph) * 2 + 2) * 2u};
    }
};

void addGlyph(const GlyphTables& t, quint32 glyph, std::set<quint32>& kept) {
    // A glyph already kept returns at once, which also ends any loop among composite glyphs.
    if (!kept.insert(glyph).second) return;
    const auto [start, end] = t.range(glyph);
    // An empty glyph or one reaching past the table has no components to follow.
    if (end <= start || end > static_cast<uint32_t>(t.glyf.size())) return;
    const int at = static_cast<int>(start);
    // A negative numberOfContours marks a composite glyph; its component records start after the
    // 10-byte glyph header.
    if (s16(t.glyf, at) >= 0) return;
    int p = at + 10;
    while (p + 4 <= static_cast<int>(end)) {
        const uint16_t flags = u16(t.glyf, p);
        // Each component is kept too, with its own components, so the subset can still draw the
        // composite.
        addGlyph(t, u16(t.glyf, p + 2), kept);
        // A record is flags and glyph index, then arguments of two words (flag bit 1) or two
        // bytes, then a transform of 2, 4 or 8 bytes; flags 0x21 with one scale take 4 + 4 + 2 =
        // 10 bytes. Bit 0x20 says another record follows.
        p += 4 + ((flags & 1) != 0 ? 4 : 2);
        if ((flags & 8) != 0)
            p += 2;
        else if ((flags & 0x40) != 0)
            p += 4;
        else if ((flags & 0x80) != 0)
            p += 8;
        if ((flags & 0x20) == 0) break;
    }
}

// The font program for FontFile2: every table a reader needs, glyphs other than the kept ones
// emptied (their numbers stay, so the font's own character map still finds the kept ones).
std::string fontProgram(const QRawFont& font, const std::set<quint32>& wanted) {
    GlyphTables t;
    QByteArray head = font.fontTable("head");
    t.glyf = font.fontTable("glyf");
    t.loca = font.fontTable("loca");
    // indexToLocFormat is at offset 50 of head, numGlyphs at offset 4 of maxp.
    t.longLoca = s16(head, 50) != 0;
    const int glyphs = u16(font.fontTable("maxp"), 4);
    std::set<quint32> kept;
    // Glyph 0, the glyph shown for missing characters, is always kept.
    addGlyph(t, 0, kept);
    for (quint32 g : wanted) addGlyph(t, g, kept);

    std::string glyf, loca;
    for (int g = 0; g < glyphs; ++g) {
        // Every glyph gets an entry at the current end of the new glyf, so a dropped glyph has
        // zero length and glyph numbers do not shift; kept glyphs are copied and padded to four
        // bytes.
        put32(loca, static_cast<uint32_t>(glyf.size()));
        if (kept.count(static_cast<quint32>(g)) == 0) continue;
        const auto [start, end] = t.range(static_cast<quint32>(g));
        if (end <= start || end > static_cast<uint32_t>(t.glyf.size())) continue;
        glyf.append(t.glyf.constData() + start, end - start);
        while (glyf.size() % 4 != 0) glyf += '\0';
    }
    // The closing entry gives numGlyphs + 1 offsets, as loca needs.
    put32(loca, static_cast<uint32_t>(glyf.size()));
    // The rebuilt loca uses 32-bit offsets, so head's format field is set to match; the checksum
    // adjustment is zeroed. The size check covers offsets up to 53.
    if (head.size() >= 54) {
        head[8] = head[9] = head[10] = head[11] = 0;  // checkSumAdjustment
        head[50] = 0;
        head[51] = 1;  // long offsets
    }

    std::vector<std::pair<std::string, std::string>> tables;
    // The tags are in ascending order as the table directory wants them; tables the font lacks
    // come back empty and are left out.
    for (const char* tag :
         {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        std::string data;
        if (std::strcmp(tag, "glyf") == 0)
            data = std::move(glyf);
        else if (std::strcmp(tag, "loca") == 0)
            data = std::move(loca);
        else if (std::strcmp(tag, "head") == 0)
            data = head.toStdString();
        else
            data = font.fontTable(tag).toStdString();
        if (!data.empty()) tables.emplace_back(tag, std::move(data));
    }
    const auto count = static_cast<uint32_t>(tables.size());
    // searchRange is the largest power of two not above the table count times 16, entrySelector
    // its log2, rangeShift the rest: 10 tables give 128, 3 and 32.
    uint32_t power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    std::string out;
    // sfnt version 1.0, the mark of TrueType outlines.
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, power * 16);
    put16(out, log);
    put16(out, count * 16 - power * 16);
    // Table data starts after the 12-byte header and 16 bytes per directory entry, 172 for 10
    // tables; each offset moves on by the length rounded up to four, matching the padding written
    // below.
    auto offset = static_cast<uint32_t>(12 + 16 * count);
    for (const auto& [tag, data] : tables) {
        out += tag;
        put32(out, tableChecksum(data));
        put32(out, offset);
        put32(out, static_cast<uint32_t>(data.size()));
        offset += static_cast<uint32_t>((data.size() + 3) / 4 * 4);
    }
    for (const auto& [tag, data] : tables) {
        out += data;
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    return out;
}

// The face's PostScript name from its name table, else the family's name without blanks.
std::string postScriptName(const QRawFont& font) {
    // The name table holds its record count at 2, the string storage offset at 4 and 12-byte
    // records from 6; name ID 6 is the PostScript name.
    const QByteArray name = font.fontTable("name");
    const int count = u16(name, 2);
    const int strings = u16(name, 4);
    for (int i = 0; i < count; ++i) {
        const int record = 6 + i * 12;
        if (u16(name, record + 6) != 6) continue;
        const int platform = u16(name, record);
        const int length = u16(name, record + 8);
        const int at = strings + u16(name, record + 10);
        std::string out;
        // Platform 1 strings have one byte a character; others are read as UTF-16BE, taking the
        // low byte of each pair. Only ASCII letters, digits and hyphens are kept.
        for (int k = 0; k < length && at + k < name.size(); k += platform == 1 ? 1 : 2) {
            const char c = name[at + k + (platform == 1 ? 0 : 1)];
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-')
                out += c;
        }
        if (!out.empty()) return out;
    }
    std::string out;
    // Without a usable name record, the ASCII letters and digits of the family serve, and "Font"
    // when none remain.
    for (QChar c : font.familyName())
        if (c.isLetterOrNumber() && c.unicode() < 128) out += static_cast<char>(c.unicode());
    return out.empty() ? "Font" : out;
}

}  // namespace

// ---- PdfCanvas ----

PdfCanvas::PdfCanvas(PdfSink sink, std::string title, double pageWidthPt, double pageHeightPt,
                     int32_t dpi)
    : m_sink(std::move(sink)),
      m_title(std::move(title)),
      m_pageWidthPt(pageWidthPt),
      m_pageHeightPt(pageHeightPt),
      m_dpi(dpi),
      m_top(static_cast<int32_t>(std::ceil(pageHeightPt * dpi / 72.0))) {
    // Object 0 is the head of the xref's free list, so slot 0 is a placeholder; the page tree is
    // numbered first so every page can name its parent long before the tree is written.
    m_offsets.push_back(0);
    m_pagesObject = newObject();
    m_out.reserve(kFlushBytes + (kFlushBytes >> 2));
    // The binary comment tells transfer programs the file is not text.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfCanvas::~PdfCanvas() = default;

// Reserves a number with offset 0; beginObject must give it its offset before finish writes the
// xref.
int32_t PdfCanvas::newObject() {
    m_offsets.push_back(0);
    return static_cast<int32_t>(m_offsets.size() - 1);
}

void PdfCanvas::beginObject(int32_t number) {
    // Bytes already handed to the sink plus those still buffered make the object's position in the
    // file.
    m_offsets[static_cast<std::size_t>(number)] = m_written + m_out.size();
    appendInt(m_out, number);
    m_out += " 0 obj\n";
}

void PdfCanvas::put(std::string_view bytes) {
    m_out += bytes;
    if (m_out.size() >= kFlushBytes) flush();
}

void PdfCanvas::flush() {
    if (m_out.empty()) return;
    // After a failed write the sink is not called again, but m_written still grows so later
    // offsets stay consistent; finish answers false.
    if (!m_failed && !m_sink(m_out)) m_failed = true;
    m_written += m_out.size();
    m_out.clear();
}

// The caller has begun the object and this closes it. /Length counts the bytes written, compressed
// or not, and the extra dictionary text must start with a blank.
void PdfCanvas::putStream(const std::string& dictionary, std::string_view data, bool compress) {
    std::string packed;
    if (compress) packed = deflated(data, kDeflateLevel);
    const bool flate = compress && !packed.empty();
    const std::string_view body = flate ? std::string_view(packed) : data;
    std::string head = "<< /Length ";
    appendInt(head, static_cast<long long>(body.size()));
    if (flate) head += " /Filter /FlateDecode";
    head += dictionary;
    head += " >>\nstream\n";
    put(head);
    put(body);
    put("\nendstream\nendobj\n");
}

// ---- pages ----

void PdfCanvas::beginPage() {
    // Beginning a page ends the one before; the tracked graphics state is reset because each
    // content stream starts from the default state.
    endPage();
    m_inPage = true;
    m_content.clear();
    m_pageFonts.clear();
    m_pageImages.clear();
    m_state = State{};
    m_saved.clear();
    // Device pixels, y upwards from a whole pixel at the top of the page (the page engine's y runs
    // down from the top: up() turns it); lines joined as the screen joins them.
    const double scale = 72.0 / m_dpi;
    // At 300 dpi on an 842-point page, m_top is ceil(3508.33) = 3509 pixels, the scale 0.24, and
    // the shift 842 - 842.16 = -0.16 points.
    appendNums(m_content, scale, 0, 0, scale, 0, m_pageHeightPt - m_top * scale);
    m_content += "cm 2 j\n";
}

void PdfCanvas::endPage() {
    if (!m_inPage) return;
    // Gathered table lines must reach this page's stream before it is written.
    flushLines();
    m_inPage = false;
    // The content stream is written first, then the page object that refers to it; only the fonts
    // and images this page used enter its resources.
    const int32_t contents = newObject();
    beginObject(contents);
    putStream("", m_content, true);

    const int32_t page = newObject();
    m_pages.push_back(page);
    std::string p = "<< /Type /Page /Parent ";
    appendInt(p, m_pagesObject);
    p += " 0 R /MediaBox [0 0 ";
    appendNums(p, m_pageWidthPt, m_pageHeightPt);
    p += "] /Resources << /ProcSet [/PDF /Text /ImageC]";
    if (!m_pageFonts.empty()) {
        p += " /Font <<";
        for (const Face* f : m_pageFonts) {
            p += " /F";
            appendInt(p, f->resource);
            p += ' ';
            appendInt(p, f->object);
            p += " 0 R";
        }
        p += " >>";
    }
    if (!m_pageImages.empty()) {
        p += " /XObject <<";
        for (const auto& [resource, object] : m_pageImages) {
            p += " /Im";
            appendInt(p, resource);
            p += ' ';
            appendInt(p, object);
            p += " 0 R";
        }
        p += " >>";
    }
    p += " >> /Contents ";
    appendInt(p, contents);
    p += " 0 R >>\nendobj\n";
    beginObject(page);
    put(p);
}

bool PdfCanvas::finish() {
    // A canvas that never began a page still gets one empty page.
    if (m_pages.empty() && !m_inPage) beginPage();
    endPage();
    // Fonts are written after all pages: page resources named their object numbers when showText
    // first used them.
    for (auto& [key, face] : m_faces)
        if (face->object != 0) writeFont(*face);

    beginObject(m_pagesObject);
    std::string pages = "<< /Type /Pages /Count ";
    appendInt(pages, static_cast<long long>(m_pages.size()));
    pages += " /Kids [";
    for (int32_t page : m_pages) {
        appendInt(pages, page);
        pages += " 0 R ";
        // A long /Kids array goes to put in pieces of about 64 KB instead of growing whole.
        if (pages.size() > 65536) {
            put(pages);
            pages.clear();
        }
    }
    pages += "] >>\nendobj\n";
    put(pages);

    const int32_t catalog = newObject();
    beginObject(catalog);
    std::string c = "<< /Type /Catalog /Pages ";
    appendInt(c, m_pagesObject);
    c += " 0 R >>\nendobj\n";
    put(c);

    const int32_t info = newObject();
    beginObject(info);
    std::string i = "<< /Title (";
    for (char ch : m_title) {
        // Parentheses and backslashes in the title are escaped for a literal string; other bytes
        // are written as they are.
        if (ch == '(' || ch == ')' || ch == '\\') i += '\\';
        i += ch;
    }
    i += ") /Creator (QO-Tally) /Producer (QO-Tally) >>\nendobj\n";
    put(i);

    // startxref must point at the "xref" keyword, which begins at the current file position.
    const uint64_t xref = m_written + m_out.size();
    std::string x = "xref\n0 ";
    appendInt(x, static_cast<long long>(m_offsets.size()));
    // Each entry is exactly 20 bytes: a ten-digit offset, a five-digit generation, the in-use
    // mark, a blank and a line feed; entry 0 is the free-list head with generation 65535.
    x += "\n0000000000 65535 f \n";
    char entry[24];
    for (std::size_t n = 1; n < m_offsets.size(); ++n) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(m_offsets[n]));
        x += entry;
        if (x.size() > 65536) {
            put(x);
            x.clear();
        }
    }
    x += "trailer\n<< /Size ";
    appendInt(x, static_cast<long long>(m_offsets.size()));
    x += " /Root ";
    appendInt(x, catalog);
    x += " 0 R /Info ";
    appendInt(x, info);
    x += " 0 R >>\nstartxref\n";
    appendInt(x, static_cast<long long>(xref));
    x += "\n%%EOF\n";
    put(x);
    // Sends what is still buffered; false if any sink write failed.
    flush();
    return !m_failed;
}

// ---- fonts ----

PdfCanvas::Face& PdfCanvas::faceFor(const QString& family, bool bold, bool italic) {
    const std::string symbol = m_symbol ? toLowerCase(m_fontNameForSymbols) : std::string();
    // The key joins family, bold and italic marks and, for symbol fonts, the lowered symbol name,
    // so one family serving two symbol fonts gets two faces: "Arial\tbi\t" for a bold italic text
    // face.
    std::string key =
        family.toStdString() + (bold ? "\tb" : "\t") + (italic ? "i" : "") + '\t' + symbol;
    auto found = m_faces.find(key);
    if (found != m_faces.end()) return *found->second;
    auto face = std::make_unique<Face>();
    face->symbolName = m_symbol ? m_fontNameForSymbols : std::string();
    face->font = QFont(family);
    face->font.setBold(bold);
    face->font.setItalic(italic);
    face->font.setKerning(false);
    face->font.setPixelSize(1000);
    face->design = QRawFont::fromFont(face->font);
    // Only TrueType outlines are embedded; a face without them is drawn in Liberation Sans.
    if (!m_symbol && face->design.fontTable("glyf").isEmpty()) {
        face->font.setFamily(QStringLiteral("Liberation Sans"));
        face->design = QRawFont::fromFont(face->font);
    }
    for (int b = kFirstChar; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        // Text faces map each byte through code page 1252 to a character, matching
        // /WinAnsiEncoding in the font dictionary; symbol faces go through canvasText with the
        // symbol font's name.
        const QString text = m_symbol ? canvasText({&byte, 1}, face->symbolName)
                                      : QString(QChar(static_cast<char16_t>(
                                            cp1252CharOf(static_cast<unsigned char>(b)))));
        QRawFont raw = face->design;
        QVector<quint32> index = raw.glyphIndexesForString(text);
        // A symbol the face lacks is laid out as the screen would; only a single run with a single
        // glyph is taken, and source[b] records the fallback's position plus one.
        if (m_symbol && (index.size() != 1 || index[0] == 0)) {
            // The glyph the screen draws for it, from whichever font that is.
            QTextLayout layout(text, face->font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1) {
                raw = runs[0].rawFont();
                index = runs[0].glyphIndexes();
                face->fallbacks.push_back(raw);
                face->source[b] = static_cast<int>(face->fallbacks.size());
            }
        }
        // No valid font or no single nonzero glyph: the byte stays absent.
        if (!raw.isValid() || index.size() != 1 || index[0] == 0) continue;
        face->present[b] = true;
        face->glyph[b] = index[0];
        const QVector<QPointF> advance =
            raw.advancesForGlyphIndexes(index, QRawFont::UseDesignMetrics);
        // Design advances at 1000 pixels an em are thousandths of an em, rounded to whole units as
        // /Widths holds them.
        face->width[b] = static_cast<int32_t>(std::lround(advance.value(0).x()));
    }
    return *m_faces.emplace(std::move(key), std::move(face)).first->second;
}

void PdfCanvas::setFont(const CanvasFont& font) {
    // Tables set the same font cell after cell.
    if (m_font != nullptr && font.height == m_lastFont.height && font.bold == m_lastFont.bold &&
        font.italic == m_lastFont.italic && font.angle == m_lastFont.angle &&
        font.name == m_lastFont.name)
        return;
    m_lastFont = font;
    // Decides for every later draw whether text is embedded or drawn as outlines.
    m_symbol = sameName(font.name, "Wingdings") || sameName(font.name, "Symbol");
    m_fontNameForSymbols = font.name;
    m_angle = font.angle;
    // The sign of the height is ignored and 0 becomes 1: -13 gives 13 pixels.
    const int32_t pixels = std::max(1, std::abs(font.height));
    // A report changes between a few fonts cell after cell: each is found by its name as given.
    std::string key = font.name;
    key += font.bold ? "\tb" : "\t-";
    key += font.italic ? 'i' : '-';
    appendInt(key, pixels);
    Sized*& known = m_fontsByName[key];
    if (known != nullptr) {
        m_font = known;
        return;
    }
    Face& face = faceFor(mappedFontFamily(font.name), font.bold, font.italic);
    // One Sized per face and pixel size; the raw font at that size gives ascent, descent and
    // leading in pixels.
    auto& sized = m_sizes[{&face, pixels}];
    if (!sized) {
        sized = std::make_unique<Sized>();
        sized->face = &face;
        sized->size = pixels;
        QFont f(face.font);
        f.setPixelSize(pixels);
        sized->raw = QRawFont::fromFont(f);
        sized->ascent = sized->raw.ascent();
        sized->descent = sized->raw.descent();
        sized->leading = sized->raw.leading();
    }
    m_font = sized.get();
    known = m_font;
}

double PdfCanvas::widthOf(std::string_view text) const {
    // Sums the thousandths of each byte and scales to pixels: widths 500 and 278 at 12 pixels give
    // 778 * 12 / 1000 = 9.336. Absent bytes add nothing; with no font the width is 0.
    if (m_font == nullptr) return 0;
    const Face& f = *m_font->face;
    int64_t units = 0;
    for (char c : text) units += f.width[static_cast<unsigned char>(c)];
    return static_cast<double>(units) * m_font->size / 1000.0;
}

int32_t PdfCanvas::stringWidth(std::string_view text) {
    return static_cast<int32_t>(std::lround(widthOf(text)));
}

void PdfCanvas::writeFont(Face& face) {
    std::set<quint32> wanted;
    // The subset keeps the glyphs of every present byte, whether or not drawn.
    for (int b = kFirstChar; b < 256; ++b)
        if (face.present[b]) wanted.insert(face.glyph[b]);
    const std::string program = fontProgram(face.design, wanted);
    const QByteArray head = face.design.fontTable("head");
    const QByteArray hhea = face.design.fontTable("hhea");
    const QByteArray post = face.design.fontTable("post");
    const QByteArray os2 = face.design.fontTable("OS/2");
    // unitsPerEm is at head offset 18 and is held at least 1; with 2048 units an ascender of 1854
    // becomes lround(905.27) = 905.
    const double em = std::max<int>(1, u16(head, 18));
    auto scaled = [em](int v) { return static_cast<long long>(std::lround(v * 1000.0 / em)); };
    // isFixedPitch is at post offset 12 and the italic angle, 16.16 fixed, at offset 4.
    const bool fixed = u32(post, 12) != 0;
    const bool italic = face.font.italic() || s16(post, 4) != 0;
    const bool serif = face.font.family().contains(QStringLiteral("Serif"));
    // Descriptor flags: 1 fixed pitch, 2 serif, 32 nonsymbolic, 64 italic.
    const int flags = (fixed ? 1 : 0) | (serif ? 2 : 0) | 32 | (italic ? 64 : 0);
    // OS/2 version 2 and later hold sCapHeight at offset 88; older fonts use the hhea ascender.
    const int capHeight = u16(os2, 0) >= 2 ? s16(os2, 88) : s16(hhea, 4);

    // A subset's name starts with six capitals of its own.
    std::string name = "QOTAA";
    // The last letter follows the resource number: resource 1 gives B, and so does 27.
    name += static_cast<char>('A' + face.resource % 26);
    name += '+';
    name += postScriptName(face.design);

    const int32_t file = newObject();
    beginObject(file);
    // /Length1 is the uncompressed program's size, while putStream's /Length counts the compressed
    // bytes.
    std::string d = " /Length1 ";
    appendInt(d, static_cast<long long>(program.size()));
    putStream(d, program, true);

    const int32_t descriptor = newObject();
    beginObject(descriptor);
    std::string s = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
    appendInt(s, flags);
    s += " /FontBBox [";
    // xMin, yMin, xMax and yMax from head offsets 36 to 42, scaled to thousandths.
    for (int at : {36, 38, 40, 42}) {
        appendInt(s, scaled(s16(head, at)));
        s += ' ';
    }
    s += "] /ItalicAngle ";
    appendNum(s, static_cast<int32_t>(u32(post, 4)) / 65536.0);
    s += " /Ascent ";
    appendInt(s, scaled(s16(hhea, 4)));
    s += " /Descent ";
    appendInt(s, scaled(s16(hhea, 6)));
    s += " /CapHeight ";
    appendInt(s, scaled(capHeight));
    s += " /StemV 80 /FontFile2 ";
    appendInt(s, file);
    s += " 0 R >>\nendobj\n";
    put(s);

    // The font's number was reserved when showText first used the face.
    beginObject(face.object);
    std::string f = "<< /Type /Font /Subtype /TrueType /BaseFont /" + name;
    f += " /FirstChar 32 /LastChar 255 /Widths [";
    // 224 widths from byte 32, a line feed after every 16th.
    for (int b = kFirstChar; b < 256; ++b) {
        appendInt(f, face.width[b]);
        f += b % 16 == 15 ? '\n' : ' ';
    }
    f += "] /Encoding /WinAnsiEncoding /FontDescriptor ";
    appendInt(f, descriptor);
    f += " 0 R >>\nendobj\n";
    put(f);
}

// ---- text ----

std::vector<PdfCanvas::Line> PdfCanvas::layOut(const std::string& text, int32_t flags,
                                               int32_t width) const {
    // A single line ignores line feeds; wrapping happens only when not single and word breaks are
    // asked.
    const bool single = (flags & kTextSingleLine) != 0;
    const bool wrap = !single && (flags & kTextWordBreak) != 0;
    const Face& f = *m_font->face;
    const double scale = m_font->size / 1000.0;
    auto w = [&](std::size_t from, std::size_t to) {
        int64_t units = 0;
        for (std::size_t i = from; i < to; ++i)
            units += f.width[static_cast<unsigned char>(text[i])];
        return static_cast<double>(units) * scale;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    while (true) {
        // Each line feed ends a paragraph, so "a\n" gives the line "a" and an empty last line.
        std::size_t end = single ? text.size() : text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!wrap) {
            lines.push_back({start, end - start, w(start, end)});
        } else {
            // Greedy, at blanks and after hyphens; a word wider than the box stays whole.
            std::size_t lineStart = start, p = start;
            double used = 0;
            while (p < end) {
                std::size_t q = p;
                while (q < end && text[q] != ' ' && !(q > p && text[q - 1] == '-')) ++q;
                const std::size_t wordEnd = q;
                while (q < end && text[q] == ' ') ++q;
                const double word = w(p, wordEnd);
                // A break comes only when the line already holds a word; trailing blanks leave the
                // ended line's length and width. With a width of 100, words of 60 and 50 pixels go
                // on two lines.
                if (p > lineStart && used + word > width) {
                    std::size_t trimmed = p;
                    while (trimmed > lineStart && text[trimmed - 1] == ' ') --trimmed;
                    lines.push_back({lineStart, trimmed - lineStart, w(lineStart, trimmed)});
                    lineStart = p;
                    used = 0;
                }
                // The blanks after the word count toward the growing line.
                used += w(p, q);
                p = q;
            }
            std::size_t trimmed = end;
            while (trimmed > lineStart && text[trimmed - 1] == ' ') --trimmed;
            lines.push_back({lineStart, trimmed - lineStart, w(lineStart, trimmed)});
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

void PdfCanvas::showText(std::string_view text, double x, double y, int angle) {
    Face& face = *m_font->face;
    // Blanks draw nothing.
    if (std::all_of(text.begin(), text.end(), [&face](char ch) {
            return ch == ' ' || !face.present[static_cast<unsigned char>(ch)];
        }))
        return;
    // The first draw with a face reserves its font object and /F number, used by every later page.
    if (face.object == 0) {
        face.object = newObject();
        face.resource = ++m_fontCount;
    }
    if (std::find(m_pageFonts.begin(), m_pageFonts.end(), &face) == m_pageFonts.end())
        m_pageFonts.push_back(&face);
    std::string& out = m_content;
    out += "BT ";
    // Tf is written only when font or size differ from the tracked state, which popClip restores
    // after Q.
    if (m_state.font != &face || m_state.fontSize != m_font->size) {
        out += "/F";
        appendInt(out, face.resource);
        out += ' ';
        appendNum(out, m_font->size);
        out += " Tf ";
        m_state.font = &face;
        m_state.fontSize = m_font->size;
    }
    // Inside BT the text matrix starts as identity, so Td places the text at the point; a turned
    // text sets Tm to a counterclockwise turn, 90 degrees giving "0 1 -1 0 x y".
    if (angle == 0) {
        appendNums(out, x, up(y));
        out += "Td (";
    } else {
        const double radians = angle * M_PI / 180.0;
        const double c = std::cos(radians), s = std::sin(radians);
        appendNums(out, c, s, -s, c, x, up(y));
        out += "Tm (";
    }
    // Absent bytes are dropped, and parentheses and backslashes escaped.
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (!face.present[b]) continue;
        if (ch == '(' || ch == ')' || ch == '\\') out += '\\';
        out += ch;
    }
    out += ") Tj ET\n";
}

void PdfCanvas::showSymbols(std::string_view text, double x, double y) {
    const Face& face = *m_font->face;
    std::string& out = m_content;
    double advance = 0;
    // Outlines come from the raw font at the pixel size, or from the fallback set to it; their y
    // runs down as in Qt, so they are added to y before up(). The whole string is filled once at
    // the end, and the angle is not applied.
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (!face.present[b]) continue;
        QRawFont raw = m_font->raw;
        if (face.source[b] > 0) {
            raw = face.fallbacks[static_cast<std::size_t>(face.source[b] - 1)];
            raw.setPixelSize(m_font->size);
        }
        const QPainterPath path = raw.pathForGlyph(face.glyph[b]);
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const double px = x + advance + e.x, py = up(y + e.y);
            if (e.isMoveTo()) {
                appendNums(out, px, py);
                out += "m ";
            } else if (e.isLineTo()) {
                appendNums(out, px, py);
                out += "l ";
            } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element to = path.elementAt(i + 2);
                appendNums(out, px, py, x + advance + c2.x, up(y + c2.y), x + advance + to.x,
                           up(y + to.y));
                out += "c ";
                i += 2;
            }
        }
        // Each symbol advances by its width: 800 thousandths at 20 pixels move 16 pixels.
        advance += face.width[b] * m_font->size / 1000.0;
    }
    out += "f\n";
}

int32_t PdfCanvas::drawLines(const std::string& text, const std::vector<Line>& lines, double x,
                             double y, int32_t width, int32_t height, int32_t flags, int angle) {
    const Sized& font = *m_font;
    const double lineHeight = font.ascent + font.descent;
    // Lines start on whole pixels, a font's leading apart.
    std::vector<double> tops;
    tops.reserve(lines.size());
    double total = -font.leading;
    double widest = 0;
    for (const Line& line : lines) {
        // Lines start on whole pixels: with ascent 10.2, descent 2.6 and leading 0.4, tops are 0
        // and ceil(13.2) = 14, the total 26.8, and measuring answers 27.
        total = std::ceil(total + font.leading);
        tops.push_back(total);
        total += lineHeight;
        widest = std::max(widest, line.width);
    }
    if (lines.empty()) total = 0;
    if ((flags & kTextMeasure) != 0) return static_cast<int32_t>(std::ceil(total));

    // A turned box stands on its bottom left corner, its width along the text.
    const double radians = angle * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // For a turned box, the given height runs along the text and the width across it, and the
    // origin is the bottom left corner.
    const double boxWidth = angle == 0 ? width : height;
    const double boxHeight = angle == 0 ? height : width;
    const double originY = angle == 0 ? y : y + height;
    double yOffset = 0;
    if ((flags & kTextVCentre) != 0)
        yOffset = (boxHeight - total) / 2;
    else if ((flags & kTextBottom) != 0)
        yOffset = boxHeight - total;
    // Only unturned text overflowing by more than a hundredth of a pixel is clipped.
    const bool clip = angle == 0 && (flags & kTextNoClip) == 0 &&
                      (widest > boxWidth + 0.01 || total > boxHeight + 0.01);
    if (clip) pushClip(x, y, width, height);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Empty lines take their height but draw nothing.
        if (line.length == 0) continue;
        double u = 0;
        if ((flags & kTextRight) != 0)
            u = boxWidth - line.width;
        else if ((flags & kTextCentre) != 0)
            u = (boxWidth - line.width) / 2;
        const double v = yOffset + tops[i] + font.ascent;
        const std::string_view part(text.data() + line.start, line.length);
        // u runs along the text, v across it: at 90 degrees the point is x + v, originY - u, so
        // the text climbs from the bottom left.
        const double px = x + u * c + v * s, py = originY - u * s + v * c;
        if (m_symbol)
            showSymbols(part, px, py);
        else
            showText(part, px, py, angle);
    }
    if (clip) popClip();
    // Answers the height used for unturned text and the widest line for turned text.
    return static_cast<int32_t>(std::ceil(angle == 0 ? total : widest));
}

int32_t PdfCanvas::drawText(std::string_view text, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t flags, JColor colour) {
    if (m_font == nullptr) setFont(CanvasFont{"Times New Roman", 10, false, false, 0});
    const bool measure = (flags & kTextMeasure) != 0;
    // Measuring leaves the fill colour alone.
    if (!measure) setFill(colour);
    // The common case, a table cell: one line without breaks.
    if (m_angle == 0 && text.find_first_of("\r\n") == std::string_view::npos) {
        const double single = widthOf(text);
        // One unturned line without breaks takes the short way when it is single, not wrapped, or
        // fits the width.
        if ((flags & kTextSingleLine) != 0 || (flags & kTextWordBreak) == 0 || single <= width) {
            const Sized& f = *m_font;
            const double lineHeight = f.ascent + f.descent;
            if (measure) return static_cast<int32_t>(std::ceil(lineHeight));
            double left = x;
            if ((flags & kTextRight) != 0)
                left = x + width - single;
            else if ((flags & kTextCentre) != 0)
                left = x + (width - single) / 2;
            // Top alignment puts the baseline one ascent below y; bottom alignment one descent
            // above the box's bottom.
            double baseline = y + f.ascent;
            if ((flags & kTextVCentre) != 0)
                baseline = y + (height - lineHeight) / 2 + f.ascent;
            else if ((flags & kTextBottom) != 0)
                baseline = y + height - f.descent;
            if (!text.empty()) {
                const bool clip = (flags & kTextNoClip) == 0 && single > width;
                if (clip) pushClip(x, y, width, height);
                if (m_symbol)
                    showSymbols(text, left, baseline);
                else
                    showText(text, left, baseline, 0);
                if (clip) popClip();
            }
            // Drawing answers the rounded line height and measuring the ceiling, so 12.4 gives 12
            // and 13, even for empty text.
            return static_cast<int32_t>(std::lround(lineHeight));
        }
    }
    // Carriage returns are blanks; a single line takes line feeds as blanks too.
    std::string s(text);
    for (char& ch : s)
        if (ch == '\r' || (ch == '\n' && (flags & kTextSingleLine) != 0)) ch = ' ';
    // Turned boxes wrap to their height, the length along the text.
    const int32_t lineWidth = m_angle == 0 ? width : height;
    return drawLines(s, layOut(s, flags, lineWidth), x, y, width, height, flags, m_angle);
}

// ---- shapes and pictures ----

void PdfCanvas::setFill(JColor colour) {
    // Colours are written only on change; the tracked state is reset each page and restored by
    // popClip.
    if (m_state.fill == colour.value) return;
    m_state.fill = colour.value;
    appendColour(m_content, colour);
    m_content += "rg\n";
}

void PdfCanvas::setStroke(const CanvasPen& pen) {
    std::string& out = m_content;
    if (m_state.stroke != pen.colour.value) {
        m_state.stroke = pen.colour.value;
        appendColour(out, pen.colour);
        out += "RG\n";
    }
    // A width of nothing is the thinnest line the device draws: one pixel here.
    const int32_t width = std::max(pen.width, 1);
    if (m_state.lineWidth != width) {
        m_state.lineWidth = width;
        appendInt(out, width);
        out += " w\n";
    }
    const int32_t dash = pen.pattern == 2 || pen.pattern == 3 ? pen.pattern * 1000 + width : 0;
    if (m_state.dash != dash) {
        m_state.dash = dash;
        // Dashes and dots as the screen draws them: 4 on 2 off and 1 on 2 off, in line widths.
        if (pen.pattern == 2) {
            out += '[';
            appendNums(out, 4 * width, 2 * width);
            out += "] 0 d\n";
        } else if (pen.pattern == 3) {
            out += '[';
            appendNums(out, width, 2 * width);
            out += "] 0 d\n";
        } else {
            out += "[] 0 d\n";
        }
    }
}

void PdfCanvas::pushClip(double x, double y, double width, double height) {
    // Gathered lines are stroked before the clip begins; the state is saved because Q will restore
    // colours, width and dash. Each push needs its popClip.
    flushLines();
    m_saved.push_back(m_state);
    m_content += "q ";
    appendNums(m_content, x, up(y + height), width, height);
    m_content += "re W n\n";
}

void PdfCanvas::popClip() {
    m_content += "Q\n";
    m_state = m_saved.back();
    m_saved.pop_back();
}

void PdfCanvas::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CanvasPen& pen) {
    // Dashed and slanted lines are stroked at once, after the gathered ones so the order holds.
    const bool solid = pen.pattern != 2 && pen.pattern != 3;
    if (!solid || (x1 != x2 && y1 != y2)) {
        flushLines();
        strokeLine(x1, y1, x2, y2, pen);
        return;
    }
    // A table draws every cell's borders, so most lines continue or repeat one drawn before:
    // solid lines of one colour are gathered into the longest runs they make and stroked once.
    if (!m_lines.empty() && m_lineColour != pen.colour.value) flushLines();
    m_lineColour = pen.colour.value;
    PendingLine line;
    line.horizontal = y1 == y2;
    line.at = line.horizontal ? y1 : x1;
    line.from = line.horizontal ? std::min(x1, x2) : std::min(y1, y2);
    line.to = line.horizontal ? std::max(x1, x2) : std::max(y1, y2);
    line.width = std::max(pen.width, 1);
    // Position in the top 32 bits, width in bits 1 to 31 and direction in bit 0, one run for each:
    // a horizontal line at y 40 of width 1 gives (40 << 32) | 2 | 1.
    const uint64_t key =
        (static_cast<uint64_t>(static_cast<uint32_t>(line.at)) << 32) |
        (static_cast<uint64_t>(static_cast<uint32_t>(line.width) & 0x7FFFFFFF) << 1) |
        (line.horizontal ? 1u : 0u);
    auto [found, added] = m_lineIndex.try_emplace(key, m_lines.size());
    if (added) {
        m_lines.push_back(line);
        return;
    }
    PendingLine& run = m_lines[found->second];
    // Overlapping or touching pieces merge: 0 to 100 and 100 to 200 make 0 to 200.
    if (line.from <= run.to && line.to >= run.from) {
        run.from = std::min(run.from, line.from);
        run.to = std::max(run.to, line.to);
        return;
    }
    // Apart from the run on its line: the run is complete.
    strokePending(run);
    run = line;
}

void PdfCanvas::strokePending(const PendingLine& line) {
    // Gathered runs are solid, their colour taken from m_lineColour.
    const CanvasPen pen{1, line.width, JColor{}};
    CanvasPen coloured = pen;
    coloured.colour.value = m_lineColour;
    if (line.horizontal)
        strokeLine(line.from, line.at, line.to, line.at, coloured);
    else
        strokeLine(line.at, line.from, line.at, line.to, coloured);
}

void PdfCanvas::flushLines() {
    // The index goes with the runs so later keys point to new slots.
    for (const PendingLine& line : m_lines) strokePending(line);
    m_lines.clear();
    m_lineIndex.clear();
}

void PdfCanvas::strokeLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CanvasPen& pen) {
    setStroke(pen);
    appendNums(m_content, x1, up(y1));
    m_content += "m ";
    appendNums(m_content, x2, up(y2));
    m_content += "l S\n";
}

void PdfCanvas::drawRect(int32_t x, int32_t y, int32_t width, int32_t height,
                         const CanvasPen& pen) {
    flushLines();
    setStroke(pen);
    // PDF rectangles start at the bottom left, so the corner is the turned bottom edge.
    appendNums(m_content, x, up(y + height), width, height);
    m_content += "re S\n";
}

void PdfCanvas::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) {
    flushLines();
    setFill(colour);
    appendNums(m_content, x, up(y + height), width, height);
    m_content += "re f\n";
}

void PdfCanvas::ovalPath(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Four Bézier quarters; the control points at 0.5523 of the half axes.
    constexpr double k = 0.5522847498;
    // The path starts at the right, turns counterclockwise through the top, and h closes it.
    const double rx = width / 2.0, ry = height / 2.0;
    const double cx = x + rx, cy = up(y + ry);
    std::string& out = m_content;
    appendNums(out, cx + rx, cy);
    out += "m ";
    appendNums(out, cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    out += "c ";
    appendNums(out, cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    out += "c ";
    appendNums(out, cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    out += "c ";
    appendNums(out, cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    out += "c h ";
}

void PdfCanvas::drawOval(int32_t x, int32_t y, int32_t width, int32_t height,
                         const CanvasPen& pen) {
    flushLines();
    setStroke(pen);
    ovalPath(x, y, width, height);
    m_content += "S\n";
}

void PdfCanvas::fillOval(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) {
    flushLines();
    setFill(colour);
    ovalPath(x, y, width, height);
    m_content += "f\n";
}

void PdfCanvas::drawImage(const JImage& image, int32_t x, int32_t y, int32_t width,
                          int32_t height) {
    // Outside a page there is no resource list to hold the picture.
    if (!image.hasPicture() || !m_inPage) return;
    flushLines();
    std::string rgb, alpha;
    const auto& pixels = image.pixels();
    rgb.reserve(pixels.size() * 3);
    alpha.reserve(pixels.size());
    bool opaque = true;
    // Pixels are 0xAARRGGBB: the colour bytes make the RGB stream and the top byte the alpha.
    for (uint32_t p : pixels) {
        rgb += static_cast<char>((p >> 16) & 255);
        rgb += static_cast<char>((p >> 8) & 255);
        rgb += static_cast<char>(p & 255);
        alpha += static_cast<char>(p >> 24);
        opaque = opaque && (p >> 24) == 255;
    }
    std::string size = " /Width ";
    appendInt(size, image.getWidth());
    size += " /Height ";
    appendInt(size, image.getHeight());
    size += " /BitsPerComponent 8 /Interpolate true";
    int32_t mask = 0;
    // A soft mask is written only when some pixel is not fully opaque.
    if (!opaque) {
        mask = newObject();
        beginObject(mask);
        putStream(" /Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size, alpha, true);
    }
    const int32_t object = newObject();
    beginObject(object);
    std::string d = " /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size;
    if (mask != 0) {
        d += " /SMask ";
        appendInt(d, mask);
        d += " 0 R";
    }
    putStream(d, rgb, true);
    // Each call writes a new image object and /Im number, even for a picture drawn before.
    const int32_t resource = ++m_imageCount;
    m_pageImages.emplace_back(resource, object);
    m_content += "q ";
    // The image fills the unit square, so cm scales it to the box: 200 by 100 at (10, 20) gives
    // "200 0 0 100 10 up(120)".
    appendNums(m_content, width, 0, 0, height, x, up(y + height));
    m_content += "cm /Im";
    appendInt(m_content, resource);
    m_content += " Do Q\n";
}

// ---- PdfPrintJob ----

namespace {

double pointsOf(int32_t mm) {
    // 210 mm is 595.28 points.
    return mm * 72.0 / 25.4;
}

int32_t pixelsOf(double mm, int32_t dpi) {
    // 210 mm at 300 dpi is lround(2480.3) = 2480 pixels.
    return static_cast<int32_t>(std::lround(mm * dpi / 25.4));
}

}  // namespace

PdfPrintJob::PdfPrintJob(std::string title, int32_t paperWidthMm, int32_t paperHeightMm,
                         bool landscape, int32_t dpi, QIODevice* device)
    : PdfPrintJob(std::move(title), paperWidthMm, paperHeightMm, landscape, dpi,
                  device == nullptr ? PdfSink() : PdfSink([device](std::string_view bytes) {
                      // A write counts only when every byte went.
                      return device->write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                             static_cast<qint64>(bytes.size());
                  })) {}

PdfPrintJob::PdfPrintJob(std::string title, int32_t paperWidthMm, int32_t paperHeightMm,
                         bool landscape, int32_t dpi, PdfSink sink)
    : m_title(std::move(title)), m_dpi(dpi) {
    // Landscape makes the width the longer side; paper already wider stays as it is.
    if (landscape && paperWidthMm < paperHeightMm) std::swap(paperWidthMm, paperHeightMm);
    m_pixels = {pixelsOf(paperWidthMm, dpi), pixelsOf(paperHeightMm, dpi)};
    if (!sink) {
        // Without a sink the bytes gather in m_bytes of this job, which owns the canvas.
        sink = [this](std::string_view bytes) {
            m_bytes += bytes;
            return true;
        };
    }
    m_canvas = std::make_unique<PdfCanvas>(std::move(sink), m_title, pointsOf(paperWidthMm),
                                           pointsOf(paperHeightMm), dpi);
}

PdfPrintJob::~PdfPrintJob() = default;

void PdfPrintJob::endDocument() {
    // Only the first call finishes the document; finish's answer is not kept.
    if (m_ended) return;
    m_ended = true;
    m_canvas->finish();
}

JCanvas& PdfPrintJob::nextPageCanvas() {
    // Each call begins a new page, ending the one before.
    m_canvas->beginPage();
    return *m_canvas;
}

std::string zlibLibraryVersion() {
    // The version of the zlib linked at run time.
    return zlibVersion();
}

}  // namespace qo
