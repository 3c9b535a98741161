/*
 * Builds paragraph content text and lays it out on pages. JParagraphBuffer gathers records: a
 * capped count, with text records kept free of separator bytes. JParagraphMaker writes a heading
 * and then a body into one buffer. JParagraphRenderer::paginate walks the records with the cursor
 * and classifies each by its leading characters in kindOf. It then builds a section whose onlyLine
 * turns the record into word-wrapped lines, table cells, markers or a picture, and carries what
 * does not fit to the next page. Sections share the renderer's element vector, and each tracks
 * m_lowest, the lowest bottom it has placed. Table rows take their columns from the heading
 * elements already in that vector. A block record opens a group that moves to the next page whole
 * when it overflows, unless it began the page.
 */
#include "pages/paragraphs.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qo {
namespace {

// Splits on every tab and keeps empty fields, so field indexes stay fixed: "a\t\tb" gives "a", "",
// "b", and an empty line gives one empty field, so the result is never empty.
std::vector<std::string_view> tabFields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = line.find('\t', pos);
        out.push_back(
            line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return out;
}

// An "&" followed by something other than a blank marks a record for another renderer.
bool holdsMarkup(std::string_view s) {
    // A trailing "&" with nothing after it does not count, and neither does "& " as in "salt &
    // pepper".
    for (std::size_t i = s.find('&'); i != std::string_view::npos; i = s.find('&', i + 1)) {
        if (i + 1 < s.size() && s[i + 1] != ' ') return true;
    }
    return false;
}

// Surrounding spaces are trimmed first, so " 42 " reads as 42. A sign, trailing text such as
// "42mm", an empty field or a value beyond int32_t gives no value.
std::optional<int32_t> integerField(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Offsets read from a record are added in 64 bits, and the sum is clamped here so that a huge
// offset saturates instead of wrapping when it is narrowed to page units.
int32_t clampUnits(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -2000000000, 2000000000));
}

const StyleName& named(const char* which) {
    // The few names this file uses, interned once each.
    static const StyleName single("ParagraphLeftSingle"), left("ParagraphLeft"),
        bold("ParagraphLeftBold"), italic("ParagraphLeftItalic"), sans("ParagraphLeftSans"),
        heading("ParagraphHeading"), tableHeading("TableHeading"), wingdings("Wingdings");
    // Any key not listed, including "left", falls back to the ParagraphLeft style.
    const std::string_view w(which);
    if (w == "single") return single;
    if (w == "bold") return bold;
    if (w == "italic") return italic;
    if (w == "sans") return sans;
    if (w == "heading") return heading;
    if (w == "tableHeading") return tableHeading;
    if (w == "wingdings") return wingdings;
    return left;
}

constexpr int32_t kCellGap = 30;      // a table cell keeps 3 mm from the next column
constexpr int32_t kIndentUnits = 70;  // 7 mm at 10 points and less
// Frames for every cell but the last leave out the right edge. The next cell's left edge draws
// that line, so lines between cells are not drawn twice.
constexpr int32_t kFrameFlags = kBorderTop | kBorderLeft | kBorderBottom;

}  // namespace

// ---- buffer ----

void JParagraphBuffer::addParagraph(std::string_view text) {
    // Past the cap, records are counted as dropped and discarded rather than appended.
    if (m_count >= kMaxParagraphRecords) {
        ++m_dropped;
        return;
    }
    // The separator goes only between records, so the buffer neither starts nor ends with one.
    if (!m_text.empty()) m_text += kRecordSeparator;
    m_text.append(text);
    ++m_count;
}

void JParagraphBuffer::addText(std::string_view text) {
    std::string record(1, kTextRecord);
    record.append(text);
    // Every byte from the record separator up to the text mark becomes a space, so free text can
    // neither split records or lines nor end the page. Index 0 is skipped to keep the mark itself.
    for (std::size_t i = 1; i < record.size(); ++i) {
        if (record[i] >= kRecordSeparator && record[i] <= kTextRecord) record[i] = ' ';
    }
    addParagraph(record);
}

void JParagraphBuffer::addBlockStart(std::string_view continuedCaption) {
    // The record is the block mark, the text mark, then the caption. paginate later treats
    // anything after the mark as the caption to repeat, and a size above one means a caption was
    // given.
    std::string record(kBlockMark);
    record += kTextRecord;
    record.append(continuedCaption);
    // The sanitising starts after the mark and the text mark, so only the caption's bytes are
    // changed.
    for (std::size_t i = kBlockMark.size() + 1; i < record.size(); ++i) {
        if (record[i] >= kRecordSeparator && record[i] <= kTextRecord) record[i] = ' ';
    }
    addParagraph(record);
}

JParagraphBuffer JParagraphMaker::make() {
    JParagraphBuffer buffer;
    // The heading's records come first, so they lead the content and are laid out before the body.
    writeHeading(buffer);
    writeBody(buffer);
    return buffer;
}

// ---- sections ----

StyleName JParagraphSection::defaultTextStyle() const {
    return named("left");
}

JPageElement& JParagraphSection::addLine(const JBounds& bounds, std::string_view text,
                                         StyleName style) {
    auto element = std::make_unique<JPageElement>(bounds, std::string(text), 0);
    element->kind = kKindWords;
    applyStyles(*element, style, std::nullopt, std::nullopt);
    // m_lowest keeps the lowest bottom of anything this section placed; table rows use it to size
    // their frames.
    m_lowest = std::max(m_lowest, bounds.bottom);
    return add(std::move(element));
}

// Greedy word wrap inside box, which is read but never moved; lines stack downward from box.top,
// one text line height apart. With a width of 100 and three words measuring 40 each (trailing
// space included), the first two fill 80, and the third would reach 120, so it opens a second
// line.
void JParagraphSection::layoutWords(JGraphicsPage& page, const JBounds& box, StyleName style,
                                    std::string_view text) {
    int32_t y = box.top;
    const int64_t width = box.width();
    const int32_t height = page.textLineHeight(*style);
    std::string line;
    int64_t used = 0;
    std::size_t pos = 0;
    for (;;) {
        // Spaces and tabs both separate words, and runs of them collapse, so leading, trailing or
        // repeated blanks produce no empty words.
        pos = text.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string piece(text.substr(pos, end - pos));
        // Each word is measured with its trailing space, so the gap to the next word counts
        // against the width.
        piece += ' ';
        const int32_t w = page.textWidth(*style, piece);
        // A word that is wider than the box on its own still goes on a line by itself and
        // overflows it, since a line is flushed only when it already holds something.
        if (width < used + w && !line.empty()) {
            addLine(JBounds(box.left, y, box.right, y + height), line, style);
            y += height;
            line.clear();
            used = 0;
        }
        line += piece;
        used += w;
        pos = end;
    }
    if (!line.empty()) addLine(JBounds(box.left, y, box.right, y + height), line, style);
    // With no words, nothing is placed and m_lowest rises at most to box.top.
    m_lowest = std::max(m_lowest, y);
}

// Indents scale with the font: sizes up to 10 get 70 units, and larger ones grow in proportion, so
// size 12 gives 12 / 10 * 70 = 84. A style the page does not know counts as size 10.
int32_t JParagraphSection::indent(JGraphicsPage& page, StyleName style) const {
    const JTextStyle* found = page.textStyles().find(*style);
    const int32_t size = found != nullptr ? found->font.size : 10;
    if (size <= 10) return kIndentUnits;
    return static_cast<int32_t>(std::nearbyint(size / 10.0 * kIndentUnits));
}

StyleName JParagraphNormal::defaultTextStyle() const {
    return named("single");
}

void JParagraphNormal::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    layoutWords(page, area, defaultTextStyle(), line);
}

StyleName JParagraphSingle::defaultTextStyle() const {
    return named("single");
}

// A blank record becomes one element holding a single space, one ParagraphLeftSingle line high,
// whatever the line says.
void JParagraphSingle::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view /*line*/) {
    addLine(
        JBounds(area.left, area.top, area.right, area.top + page.textLineHeight(*named("single"))),
        " ", named("single"));
}

void JParagraphSpecialType::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    // The first character is dropped before wrapping; an empty line stays empty.
    JParagraphNormal::onlyLine(page, area, line.substr(std::min<std::size_t>(1, line.size())));
}

StyleName JParagraphBold::defaultTextStyle() const {
    return named("bold");
}
StyleName JParagraphItalic::defaultTextStyle() const {
    return named("italic");
}
StyleName JParagraphSans::defaultTextStyle() const {
    return named("sans");
}
StyleName JParagraphHeading::defaultTextStyle() const {
    return named("heading");
}
StyleName JParagraphTableHeader::defaultTextStyle() const {
    return named("tableHeading");
}

void JParagraphIndent::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    // All leading tabs are removed; a line of only tabs becomes empty, because find_first_not_of
    // then gives npos and the min caps it at the size.
    line.remove_prefix(std::min(line.size(), line.find_first_not_of('\t')));
    JBounds box = area;
    box.left += indent(page, defaultTextStyle());
    layoutWords(page, box, defaultTextStyle(), line);
}

void JParagraphNumbered::placeMarker(JGraphicsPage& page, const JBounds& area,
                                     std::string_view field) {
    addLine(JBounds(area.left, area.top, area.right,
                    area.top + page.textLineHeight(*defaultTextStyle())),
            field, defaultTextStyle());
}

void JParagraphBullet::placeMarker(JGraphicsPage& page, const JBounds& area,
                                   std::string_view /*field*/) {
    // The bullet ignores the record's first field and draws "l" in the Wingdings style, across the
    // area's full width from its left edge.
    addLine(JBounds(area.left, area.top, area.right,
                    area.top + page.textLineHeight(*defaultTextStyle())),
            "l", named("wingdings"));
}

void JParagraphNumbered::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    const auto fields = tabFields(line);
    // A numbered or bullet line needs exactly two tab fields, a marker and the text; any other
    // count places nothing at all.
    if (fields.size() != 2) return;
    placeMarker(page, area, fields[0]);
    JBounds box = area;
    // The marker sits at the area's left edge, and the text wraps in the area narrowed by the
    // style's indent.
    box.left += indent(page, defaultTextStyle());
    layoutWords(page, box, defaultTextStyle(), fields[1]);
}

// The leading "." is dropped. Each column gets a share of the area width in proportion to its
// cell's character count, dots included. With a width of 1800 and cells of 6 and 3 characters (9
// in all), the columns are 1200 and 600 wide.
void JParagraphTableHeader::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    const auto cells = tabFields(line.substr(std::min<std::size_t>(1, line.size())));
    int64_t total = 0;
    for (const auto cell : cells) total += static_cast<int64_t>(cell.size());
    if (total == 0) return;  // no width to share out
    const int32_t height = page.textLineHeight(*defaultTextStyle());
    int64_t x = area.left;
    bool first = true;
    for (const auto cell : cells) {
        // The product is formed in 64 bits, so a wide area times a long cell cannot overflow
        // before the division.
        const int64_t w = int64_t{area.width()} * static_cast<int64_t>(cell.size()) / total;
        const std::size_t dot = cell.find('.');
        // Text from the first dot on is not shown, so "Name......" widens its column but prints
        // "Name". A cell that starts with a dot is shown whole.
        const std::string_view shown =
            dot != std::string_view::npos && dot > 0 ? cell.substr(0, dot) : cell;
        JPageElement& e =
            addLine(JBounds(clampUnits(x), area.top, clampUnits(x + w), area.top + height), shown,
                    defaultTextStyle());
        // The first cell is flagged as the start of a table, so later rows can find this heading's
        // columns.
        if (first) e.flags |= kTableStart;
        first = false;
        x += w;
    }
}

void JParagraphTableRow::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    // The leading marker character is dropped; tabFields gives at least one cell, so the even
    // split below never divides by zero.
    auto cells = tabFields(line.substr(std::min<std::size_t>(1, line.size())));
    // The columns of the latest table heading on the page; without one the row shares the
    // width out evenly.
    std::vector<std::pair<int32_t, int32_t>> columns;
    // The scan runs back to the latest table-start element, then forward through the elements that
    // share its top and text style. It stops at the next table start, so cells of an earlier
    // heading on the same line are not mixed in.
    for (int i = elementCount() - 1; i >= 0; --i) {
        if ((elementAt(i).flags & kTableStart) == 0) continue;
        const JPageElement& start = elementAt(i);
        for (int j = i; j < elementCount(); ++j) {
            const JPageElement& e = elementAt(j);
            if (j > i && ((e.flags & kTableStart) != 0 || e.bounds.top != start.bounds.top ||
                          !(e.textStyle == start.textStyle))) {
                break;
            }
            columns.emplace_back(e.bounds.left, e.bounds.right);
        }
        break;
    }
    if (columns.empty()) {
        const int32_t n = static_cast<int32_t>(cells.size());
        const int32_t w = area.width() / n;
        for (int32_t i = 0; i < n; ++i)
            columns.emplace_back(area.left + w * i, area.left + w * (i + 1));
    }
    // Cells beyond the heading's columns join the last one, so no text is lost.
    std::string surplus;
    // With three columns and cells "a", "b", "c", "d", the last column shows "c d". Fewer cells
    // than columns leave the right-hand columns empty.
    if (cells.size() > columns.size()) {
        surplus = std::string(cells[columns.size() - 1]);
        for (std::size_t i = columns.size(); i < cells.size(); ++i) (surplus += ' ') += cells[i];
        cells.resize(columns.size());
        cells.back() = surplus;
    }
    // Resetting m_lowest here makes it measure only this row's cells, which fixes the frame bottom
    // below.
    m_lowest = area.top;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Each cell wraps between its column's left edge and its right edge minus kCellGap, and
        // extends to the area bottom.
        const JBounds box(columns[i].first, area.top, columns[i].second - kCellGap, area.bottom);
        layoutWords(page, box, defaultTextStyle(), cells[i]);
    }
    if (!framed()) return;
    // A row whose cells are all empty still gets frames one text line high.
    const int32_t bottom = std::max(m_lowest, area.top + page.textLineHeight(*defaultTextStyle()));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const bool last = i + 1 == cells.size();
        // Each frame reaches the next column's left edge, covering the gap, and the last one
        // reaches the area's right edge.
        const int32_t right = last ? area.right : columns[i + 1].first;
        auto frame =
            std::make_unique<JPageElement>(JBounds(columns[i].first, area.top, right, bottom),
                                           std::string(), last ? kBorders : kFrameFlags);
        applyStyles(*frame, std::nullopt, std::nullopt, std::nullopt);
        add(std::move(frame));
    }
}

void JParagraphImage::onlyLine(JGraphicsPage& /*page*/, JBounds& area, std::string_view line) {
    const auto fields = tabFields(line);
    // Fields 1 to 4 are left, top, right and bottom offsets from the area's top-left corner, and
    // field 5 is the file name. Fewer than six fields, or an offset that is not an integer, places
    // nothing.
    if (fields.size() < 6) return;
    std::optional<int32_t> box[4];
    for (int i = 0; i < 4; ++i) {
        box[i] = integerField(fields[static_cast<std::size_t>(i) + 1]);
        if (!box[i]) return;
    }
    // An optional seventh field sets the resolution; a missing, unreadable or non-positive value
    // leaves 300.
    int32_t dpi = 300;
    if (fields.size() > 6) {
        if (const auto given = integerField(fields[6]); given && *given > 0) dpi = *given;
    }
    const JBounds bounds(
        clampUnits(int64_t{area.left} + *box[0]), clampUnits(int64_t{area.top} + *box[1]),
        clampUnits(int64_t{area.left} + *box[2]), clampUnits(int64_t{area.top} + *box[3]));
    std::unique_ptr<JPageElement> picture;
    if (jpeg()) {
        picture = std::make_unique<JPageJPGElement>(bounds, std::string(fields[5]), dpi);
    } else {
        picture = std::make_unique<JPageBMPElement>(bounds, std::string(fields[5]), dpi);
    }
    m_lowest = std::max(m_lowest, bounds.bottom);
    add(std::move(picture));
}

// ---- renderer ----

void JParagraphRenderer::registerTextStyles(JGraphicsPage& page) {
    JElementRenderer::registerTextStyles(page);
    JTextStyles& s = page.textStyles();
    // Every style uses the page's default font size, except the heading, which is two points
    // larger.
    const int32_t size = page.defaultFont().size;
    s.defineTextStyle("ParagraphLeftSingle", "Times New Roman", kFontRegular, size, 0x20);
    s.defineTextStyle("ParagraphLeft", "Times New Roman", kFontRegular, size, 0);
    s.defineTextStyle("ParagraphLeftBold", "Arial", kFontRegular | kFontBold, size, 0);
    s.defineTextStyle("ParagraphLeftItalic", "Times New Roman", kFontRegular | kFontItalic, size,
                      0);
    s.defineTextStyle("ParagraphHeading", "Arial", kFontRegular | kFontBold, size + 2, 0);
    s.defineTextStyle("ParagraphLeftSans", "Arial", kFontRegular, size, 0);
    s.defineTextStyle("Wingdings", "Wingdings", kFontRegular, size, 0);
    s.defineTextStyle("TableHeading", "Times New Roman", kFontRegular | kFontBold, size, 0x20);
    s.defineTextStyle("ParagraphLeftSingle", "Times New Roman", kFontRegular, size, 0x120);
}

// Sorts a record into a kind by its first character. A leading text mark is stripped first; such
// records never become blocks, pictures or page ends, and markup does not suppress them.
int JParagraphRenderer::kindOf(std::string_view s) const {
    const bool text = !s.empty() && s.front() == kTextRecord;
    if (text) s.remove_prefix(1);
    if (s.empty()) return kParaSkipped;
    // A report record starting with "&" is either a block, a picture named by a .jpg or .bmp
    // inside an "&bitmap" record, or skipped.
    if (!text && s.front() == '&') {
        if (s.starts_with(kBlockMark)) return kParaBlock;
        if (s.starts_with("&bitmap")) {
            if (s.find(".jpg") != std::string_view::npos) return kParaJpeg;
            if (s.find(".bmp") != std::string_view::npos) return kParaBitmap;
        }
        return kParaSkipped;
    }
    int kind = kParaNormal;
    if (s == ".") {
        // Only the report itself ends a page; a dot in a teacher's note is printed.
        return text ? kParaNormal : kParaPageEnd;
    }
    if (s == " ") {
        kind = kParaBlank;
    } else if (s.front() == '|') {
        kind = kParaFramedRow;
    } else if (s.front() == '>') {
        kind = kParaTableRow;
    } else if (s.front() == '.') {
        kind = kParaTableHeading;
    } else if (const std::size_t tab = s.find('\t'); tab == 0) {
        kind = kParaIndent;
    } else if (tab != std::string_view::npos) {
        kind = s.front() == '*' ? kParaBullet : kParaNumbered;
        // A teacher's line with more tabs than a numbered paragraph takes is printed as it is.
        if (text && s.find('\t', tab + 1) != std::string_view::npos) kind = kParaNormal;
    } else {
        switch (s.front()) {
            case '^':
                kind = kParaHeading;
                break;
            case '~':
                kind = kParaSans;
                break;
            case '"':
                kind = kParaItalic;
                break;
            case '!':
                kind = kParaBold;
                break;
            default:
                kind = kParaNormal;
        }
    }
    // Report records carrying markup for another renderer are dropped here, whatever kind their
    // first character chose.
    if (!text && holdsMarkup(s)) return kParaSkipped;
    return kind;
}

// Page ends, blocks and skipped records have no section, so the default case hands back nullptr
// and paginate passes over them.
std::unique_ptr<JParagraphSection> JParagraphRenderer::newSection(
    int kind, std::vector<std::unique_ptr<JPageElement>>& e) {
    switch (kind) {
        case kParaBlank:
            return std::make_unique<JParagraphSingle>(e);
        case kParaNormal:
            return std::make_unique<JParagraphNormal>(e);
        case kParaBold:
            return std::make_unique<JParagraphBold>(e);
        case kParaItalic:
            return std::make_unique<JParagraphItalic>(e);
        case kParaSans:
            return std::make_unique<JParagraphSans>(e);
        case kParaHeading:
            return std::make_unique<JParagraphHeading>(e);
        case kParaIndent:
            return std::make_unique<JParagraphIndent>(e);
        case kParaNumbered:
            return std::make_unique<JParagraphNumbered>(e);
        case kParaBullet:
            return std::make_unique<JParagraphBullet>(e);
        case kParaTableHeading:
            return std::make_unique<JParagraphTableHeader>(e);
        case kParaTableRow:
            return std::make_unique<JParagraphTableRow>(e);
        case kParaFramedRow:
            return std::make_unique<JParagraphTableRowFrame>(e);
        case kParaBitmap:
            return std::make_unique<JParagraphImageBMP>(e);
        case kParaJpeg:
            return std::make_unique<JParagraphImageJPG>(e);
        default:
            return nullptr;
    }
}

// The next page starts with a blank line, then the last table heading again if the record is a
// table row, then the record whole. Everything after it follows, sharing the cursor's buffer
// rather than copying it.
void JParagraphRenderer::carryFrom(std::string_view record, int kind) {
    carryRecord(" ");
    if ((kind == kParaTableRow || kind == kParaFramedRow) && !m_tableHeading.empty())
        carryRecord(m_tableHeading);
    carryRecord(record);
    if (const auto rest = m_records.remainder()) carryRest(*rest, 0);
}

void JParagraphRenderer::paginate(JGraphicsPage& page, JBounds& area) {
    // Carry-over and any open block belong to one page, so both are cleared before filling it.
    m_carry = PageText();
    m_block.reset();
    int previousKind = kParaSkipped;
    // Side-by-side sections share the room beside the latest section without columns.
    JBounds before = area;
    int beside = 0;
    std::string record;
    while (const auto next = m_records.next()) {
        // The record is copied, since the table heading and the open block keep it after the
        // cursor has moved on.
        record.assign(*next);
        const int kind = kindOf(record);
        // A heading not followed directly by a row gets a blank line below it. It is laid out on a
        // copy of the area, whose top then only ever moves the area down.
        if (previousKind == kParaTableHeading && kind != kParaTableRow) {
            JBounds gapArea = area;
            JParagraphSingle gap(m_elements);
            gap.layoutLines(page, gapArea, " ");
            area.top = std::max(area.top, gapArea.top);
        }
        previousKind = kind;
        if (kind == kParaTableHeading) m_tableHeading = record;
        // The page-end record itself is dropped; everything after it becomes the next page's
        // content.
        if (kind == kParaPageEnd) {
            if (const auto rest = m_records.remainder()) carryRest(*rest, 0);
            return;
        }
        if (kind == kParaBlock) {
            // The first block of a page stays where it starts (under the report's title on the
            // first page); a later one moves on whole when it does not fit.
            m_block = OpenBlock{record, m_records.position(), m_elements.size(), !m_block};
            continue;
        }
        auto section = newSection(kind, m_elements);
        if (!section) continue;
        // The fill flag is never passed to paragraph sections, whatever reportFlags holds.
        section->sectionFlags = reportFlags & ~kSectionFill;
        // The record cannot be empty here, since empty records are skipped and have no section, so
        // front() is valid.
        const std::string_view body =
            std::string_view(record).substr(record.front() == kTextRecord ? 1 : 0);
        const int n = section->sideBySide();
        JBounds sideArea;
        JBounds* target = &area;
        if (n > 0) {
            ++beside;
            sideArea = before;
            // Side-by-side sections start at the top that the latest section without a count had,
            // to its right. With a count of 3 and a width of 1800, the first starts 600 in and the
            // second 1200 in. They fill a copy, so the main area is not advanced.
            sideArea.left = before.left + beside * (before.width() / n);
            target = &sideArea;
        } else {
            beside = 0;
            before = area;
        }
        const auto left = section->layoutLines(page, *target, body);
        // Withdrawn lines mean the record did not fit on this page.
        if (!left.withdrawn.empty()) {
            if (m_block && !m_block->startsPage) {
                // The block moves whole to the next page, where it has the page to itself.
                m_elements.resize(m_block->firstElement);
                carryRecord(m_block->record);
                m_records.moveTo(m_block->rest);
                if (const auto rest = m_records.remainder()) carryRest(*rest, 0);
                return;
            }
            // A block that began this page cannot go anywhere better, so the page keeps what fit.
            // The block record is carried again so it starts the next page, followed by its
            // caption as a text record.
            if (m_block) {
                // Longer than a page: it goes on under its caption.
                carryRecord(m_block->record);
                const std::string_view caption =
                    std::string_view(m_block->record).substr(kBlockMark.size());
                if (caption.size() > 1) carryRecord(caption);
            }
            carryFrom(record, kind);
            return;
        }
        // The section stopped partway through the record without withdrawing it, so its lines not
        // yet placed are gathered.
        if (LineCursor(body.substr(left.restOffset)).hasMore()) {
            // A page end inside the record: its remaining lines start the next page.
            std::string rest =
                record.front() == kTextRecord ? std::string(1, kTextRecord) : std::string();
            LineCursor lines(body.substr(left.restOffset));
            bool firstLine = true;
            // The rest is rebuilt from the lines the cursor returns, joined with the line
            // separator.
            while (const auto line = lines.next()) {
                if (!firstLine) rest += kLineSeparator;
                rest.append(*line);
                firstLine = false;
            }
            carryRecord(rest);
            if (const auto more = m_records.remainder()) carryRest(*more, 0);
            return;
        }
    }
}

}  // namespace qo
