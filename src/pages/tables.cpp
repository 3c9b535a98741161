/*
 * Lays out a generic table's text on graphics pages from three records: a title, a heading
 * (optional ColumnWidths, ColumnFlags and ColumnFields lines, then caption lines) and a body of
 * TAB-separated rows. JGenericTableRenderer::paginate reads the title and heading, fills the
 * shared TableColumns and hands it to the title, heading and body sections, which place one
 * element per cell using its widths, flags and fields. TableFit finds, once per table title, the
 * smaller type sizes that some columns need, and then restyles that page's body cells. Whatever
 * does not fit on the page is carried to the next one, with the title and heading repeated and,
 * when the page ends inside a row block, that block's continuation row placed first.
 */
#include "pages/tables.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "pages/text_fit.h"

namespace qo {
namespace {

// Splits at every TAB and keeps empty cells: "a\t\tb" gives "a", "", "b", and an empty line gives
// one empty cell. The views point into line, so line must outlive them.
std::vector<std::string_view> splitCells(std::string_view line) {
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

// True for an empty cell or a cell of spaces only. A TAB or any other character counts as text.
bool isBlank(std::string_view cell) {
    return cell.find_first_not_of(' ') == std::string_view::npos;
}

// The first line of text from pos, its end, and whether it starts with the keyword cell.
bool lineStartsWith(std::string_view text, std::size_t pos, std::string_view keyword,
                    std::string_view& line, std::size_t& next) {
    while (pos < text.size() && text[pos] == kLineSeparator) ++pos;
    // Leading separators were skipped above, so a run of them never yields an empty line. next is
    // the separator's position, or the text's end.
    std::size_t end = text.find(kLineSeparator, pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    next = end;
    // The keyword must be the whole first cell: "ColumnWidthsX" does not match, while
    // "ColumnWidths" alone or followed by a TAB does. An empty keyword always matches, which read
    // uses to fetch the next line.
    return line.size() >= keyword.size() && line.substr(0, keyword.size()) == keyword &&
           (line.size() == keyword.size() || line[keyword.size()] == '\t');
}

// Copies the view into a std::string because valueOfClass is called with a pointer to one.
int32_t columnInteger(std::string_view cell) {
    const std::string text(cell);
    return valueOfClass(&text);
}

// The cell holds a percentage of the area width: with areaWidth 2000 and "12.5" the product 25000
// becomes 250. Text that realValue rejects, NaN, infinities and negatives give 0. Products at or
// past 100 times the int32 maximum return 21474836, so the cast cannot overflow.
int32_t columnWidth(std::string_view cell, int32_t areaWidth) {
    double percent = 0;
    try {
        percent = realValue(cell);
    } catch (const JNumberFormatException&) {
    }
    if (!std::isfinite(percent) || percent < 0) percent = 0;  // not a number: no width
    const double product = std::trunc(static_cast<double>(areaWidth) * percent);
    if (product >= 2147483647.0 * 100) return 2147483647 / 100;
    return static_cast<int32_t>(static_cast<int64_t>(product) / 100);
}

}  // namespace

// Replaces all three lists. It reads the keyword lines only in the order widths, flags, fields,
// each one optional, and returns the offset where the caption lines begin. Each list skips its
// keyword cell and stops at kMaxTableColumns. The width count decides the column count: flags and
// fields are padded to it or cut to it.
std::size_t TableColumns::read(std::string_view heading, int32_t areaWidth) {
    widths.clear();
    flags.clear();
    fields.clear();
    std::size_t pos = 0;
    std::string_view line;
    std::size_t next = 0;
    if (lineStartsWith(heading, pos, "ColumnWidths", line, next)) {
        const auto values = splitCells(line);
        // The index starts at 1 to skip the keyword cell.
        for (std::size_t i = 1; i < values.size() && widths.size() < kMaxTableColumns; ++i) {
            widths.push_back(columnWidth(values[i], areaWidth));
        }
        pos = next;
    }
    std::vector<int32_t> readFlags;
    if (lineStartsWith(heading, pos, "ColumnFlags", line, next)) {
        const auto values = splitCells(line);
        for (std::size_t i = 1; i < values.size() && readFlags.size() < kMaxTableColumns; ++i) {
            readFlags.push_back(columnInteger(values[i]));
        }
        pos = next;
    }
    std::vector<int32_t> readFields;
    if (lineStartsWith(heading, pos, "ColumnFields", line, next)) {
        const auto values = splitCells(line);
        for (std::size_t i = 1; i < values.size() && readFields.size() < kMaxTableColumns; ++i) {
            readFields.push_back(columnInteger(values[i]));
        }
        pos = next;
    }
    // The fallback does not advance pos, so this first caption line still reaches the heading
    // section. For example, width 1000 and "Name\tMark\tGrade" give three widths of 333.
    if (widths.empty()) {
        // Without widths, the first heading line shares the width out evenly.
        lineStartsWith(heading, pos, "", line, next);
        const auto n =
            static_cast<int32_t>(std::min<std::size_t>(splitCells(line).size(), kMaxTableColumns));
        // splitCells always yields at least one cell, so n is never zero. An empty line leaves no
        // columns at all.
        if (!line.empty()) widths.assign(static_cast<std::size_t>(n), areaWidth / n);
    }
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // Columns with no read flag get the default 15, and columns with no field get -1.
        flags.push_back(i < readFlags.size() ? readFlags[i] : 15);
        fields.push_back(i < readFields.size() ? readFields[i] : -1);
    }
    return pos;
}

namespace {
// The order must match the names array in styleNamed, which indexes that array directly with the
// enumerator.
enum StyleIndex {
    kTitle,
    kHeadingLeft,
    kHeadingRight,
    kHeadingCentre,
    kHeadingSideWay,
    kBodyWrap,
    kBodyItalic,
    kBodyBold,
    kBodyRight,
    kBodyCentre,
    kBodyLeft,
    kHeadingWrap
};
const StyleName& styleNamed(StyleIndex which) {
    static const StyleName names[] = {"Title",         "HeadingLeft",    "HeadingRight",
                                      "HeadingCentre", "HeadingSideWay", "BodyWrap",
                                      "BodyItalic",    "BodyBold",       "BodyRight",
                                      "BodyCentre",    "BodyLeft",       "HeadingWrap"};
    return names[which];
}
}  // namespace

// The first matching bit wins: a column with both wrap and bold gets BodyWrap, and a column with
// none of these bits gets BodyLeft. TableFit compares element styles against this result, so
// placing and fitting must agree.
StyleName bodyCellStyle(int32_t f) {
    if ((f & kColWrap) != 0) return styleNamed(kBodyWrap);
    if ((f & kColItalic) != 0) return styleNamed(kBodyItalic);
    if ((f & kColBold) != 0) return styleNamed(kBodyBold);
    if ((f & kColRight) != 0) return styleNamed(kBodyRight);
    if ((f & kColCentre) != 0) return styleNamed(kBodyCentre);
    return styleNamed(kBodyLeft);
}

StyleName JGenericListTitleSection::defaultTextStyle() const {
    return styleNamed(kTitle);
}

StyleName JGenericListHeadingSection::defaultTextStyle() const {
    return styleNamed(kHeadingLeft);
}

// ---- sections ----

int32_t JTableSection::tableRight(const JBounds& area) const {
    // Without widths, the table reaches the area's right edge. Otherwise its right edge is the
    // left edge plus the widths, summed in 64 bits and clamped to the int32 maximum.
    if (m_columns.widths.empty()) return area.right;
    int64_t right = area.left;
    for (int32_t w : m_columns.widths) right += w;
    return static_cast<int32_t>(std::min<int64_t>(right, 2147483647));
}

std::vector<std::string_view> JTableSection::cells(std::string_view line) const {
    return splitCells(line);
}

// Adds an element with no text and only a right border over the given cell, drawn in
// m_groupRuleStyle.
void JTableSection::addGroupRule(const JBounds& bounds) {
    auto rule = std::make_unique<JPageElement>(bounds, std::nullopt, kBorderRight);
    rule->lineStyle = m_groupRuleStyle;
    m_elements.push_back(std::move(rule));
}

// A first or only title line spans from the area's left edge to the table's right edge and is one
// Title line high.
void JGenericListTitleSection::frame(JGraphicsPage& page, JBounds& area, std::string_view line,
                                     int32_t flags) {
    auto e =
        std::make_unique<JPageElement>(JBounds(area.left, area.top, tableRight(area),
                                               area.top + page.textLineHeight(*styleNamed(kTitle))),
                                       std::string(line), flags);
    applyStyles(*e, std::nullopt, std::nullopt, std::nullopt);
    add(std::move(e));
}

// Later title lines copy the size of the last element added, so the box keeps the frame line's
// width. With no element yet, the bounds are empty.
void JGenericListTitleSection::below(JBounds& area, std::string_view line, int32_t flags) {
    const JBounds previous = lastElement() != nullptr ? lastElement()->bounds : JBounds();
    auto e = std::make_unique<JPageElement>(
        JBounds(area.left, area.top, area.left + previous.width(), area.top + previous.height()),
        std::string(line), flags);
    applyStyles(*e, std::nullopt, std::nullopt, std::nullopt);
    add(std::move(e));
}

// The border sets join the title lines into one box: an only line is closed all round, a first
// line is open below, middle lines are open above and below, and the last line is closed below.
void JGenericListTitleSection::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    frame(page, area, line, kBorders);
}
void JGenericListTitleSection::firstLine(JGraphicsPage& page, JBounds& area,
                                         std::string_view line) {
    frame(page, area, line, kBorderTop | kBorderLeft | kBorderRight);
}
void JGenericListTitleSection::middleLine(JGraphicsPage& /*page*/, JBounds& area,
                                          std::string_view line) {
    below(area, line, kBorderLeft | kBorderRight);
}
void JGenericListTitleSection::lastLine(JGraphicsPage& /*page*/, JBounds& area,
                                        std::string_view line) {
    below(area, line, kBorderLeft | kBorderRight | kBorderBottom);
}

// Places one caption line, one element per column. m_counter counts the lines after the first.
// m_firstTop keeps the first line's top, so a caption in a later line that is marked sideways or
// wrapped stretches up to it.
void JGenericListHeadingSection::place(JGraphicsPage& page, JBounds& area, std::string_view line,
                                       Line kind) {
    const int32_t h = page.textLineHeight(*defaultTextStyle());
    if (kind == Line::First) {
        m_counter = 0;
        m_firstTop = area.top;
    } else if (kind != Line::Only) {
        ++m_counter;
    }
    const auto captions = cells(line);
    // Captions beyond the column count are dropped. Columns without a caption get no element on
    // this line.
    const int n = std::min(static_cast<int>(captions.size()), m_columns.count());
    int64_t x = area.left;
    for (int i = 0; i < n; ++i) {
        const int32_t w = m_columns.widths[static_cast<std::size_t>(i)];
        const int32_t f = m_columns.flags[static_cast<std::size_t>(i)];
        std::string caption(captions[static_cast<std::size_t>(i)]);
        StyleName style = defaultTextStyle();
        int32_t align = kColIndent;
        // The style cases below compare alignBits for equality, so a column with more than one
        // alignment bit keeps the default style and kColIndent.
        const int32_t alignBits = f & (kColIndent | kColCentre | kColRight);
        if (kind == Line::Only) {
            if ((f & kColAlignCaption) != 0 && alignBits == kColRight) {
                style = styleNamed(kHeadingRight);
                align = kColRight;
            }
        } else if ((f & kColAlignCaption) != 0) {
            if (alignBits == kColIndent) {
                style = styleNamed(kHeadingLeft);
            } else if (alignBits == kColCentre) {
                style = styleNamed(kHeadingRight);
                align = kColCentre;
            } else if (alignBits == kColRight) {
                style = styleNamed(kHeadingCentre);
                align = kColRight;
            }
        }
        // The column's alignment and code bits are replaced by the chosen alignment. Border and
        // group bits pass through to the element.
        int32_t flags = (f & ~(kColIndent | kColCentre | kColRight | kColCodes)) | align;
        if ((f & kColNoBorders) != 0) flags &= ~kBorders;
        const bool grouped = (f & kColGroup) != 0;
        const bool groupEnd = (f & kColGroupEnd) != 0;
        const bool span = (f & kColSpan) != 0 && (kind == Line::First || kind == Line::Middle);
        switch (kind) {
            case Line::Only:
                if ((f & kColNoBorders) == 0) flags |= kBorderTop | kBorderBottom;
                break;
            case Line::First:
                if (grouped) {
                    // In a group, a first line keeps only a top border, plus a right border on the
                    // group's end column, so the line reads as one box across the group.
                    flags = (flags & ~kBorders) | kBorderTop | (groupEnd ? kBorderRight : 0);
                } else if ((f & kColNoBorders) == 0) {
                    flags |= kBorderTop;
                }
                break;
            case Line::Middle:
                if (grouped) {
                    // Middle lines of a group lose their side borders while m_counter is below
                    // groupDepth(). The line at that depth gains a top border: with depth 1, that
                    // is the second heading line.
                    if (m_counter < groupDepth()) flags &= ~(kBorderLeft | kBorderRight);
                    if (m_counter == groupDepth()) flags |= kBorderTop;
                    if (groupEnd) flags |= kBorderRight;
                }
                break;
            case Line::Last:
                flags |= kBorderBottom;
                break;
        }
        int64_t right = x + w;
        // A spanning caption widens over the following columns up to and including the first
        // kColGroupEnd column, or to the last column. If its own column is the group end, it keeps
        // its own width.
        if (span) {
            for (int j = i; j < m_columns.count(); ++j) {
                if (j > i) right += m_columns.widths[static_cast<std::size_t>(j)];
                if ((m_columns.flags[static_cast<std::size_t>(j)] & kColGroupEnd) != 0) break;
            }
        }
        int32_t top = area.top;
        // The mark is removed, and the element runs from m_firstTop down to this line's bottom.
        if ((kind == Line::Middle || kind == Line::Last) && !caption.empty() && caption[0] == '|') {
            caption.erase(0, 1);
            style = styleNamed(kHeadingSideWay);
            top = m_firstTop;
        } else if ((kind == Line::Middle || kind == Line::Last) && !caption.empty() &&
                   caption[0] == kCaptionBlock) {
            caption.erase(0, 1);
            style = styleNamed(kHeadingWrap);
            top = m_firstTop;
        }
        auto e = std::make_unique<JPageElement>(
            JBounds(static_cast<int32_t>(x), top,
                    static_cast<int32_t>(std::min<int64_t>(right, 2147483647)), area.top + h),
            std::move(caption), flags);
        e->field = m_columns.fields[static_cast<std::size_t>(i)];
        applyStyles(*e, style, std::nullopt, std::nullopt);
        const JPageElement& placed = add(std::move(e));
        // The rule is drawn from the flags the placed element kept. A group-end column whose right
        // border was removed gets none.
        if (kind != Line::Only && (placed.flags & (kColGroup | kBorderRight | kColGroupEnd)) ==
                                      (kColGroup | kBorderRight | kColGroupEnd)) {
            addGroupRule(placed.bounds);
        }
        x += w;
    }
}

namespace {
// One leading kRowBlockStart opens a block of rows to be kept on one page. Two marks begin a
// stored continuation row.
bool startsBlock(std::string_view line) {
    return !line.empty() && line[0] == kRowBlockStart;
}
}  // namespace

// Measured once from BodyLeft on the first call, then reused for every row of this section.
int32_t JGenericListBodySection::rowHeight(JGraphicsPage& page) {
    if (m_rowHeight < 0) m_rowHeight = page.textLineHeight(*styleNamed(kBodyLeft));
    return m_rowHeight;
}

// True only when line opens a block that overruns the area yet would fit from start.top. The block
// is this row plus the following lines up to the next block start or a lone page-end line. For
// example, 3 rows, one column with kColTaller and a row height of 40 give 3 × 2 × 40 = 240.
bool JGenericListBodySection::breaksBefore(JGraphicsPage& page, const JBounds& start,
                                           const JBounds& area, std::string_view line,
                                           std::string_view following) {
    if (!startsBlock(line)) return false;
    // Every row of a table is as high as its tallest cell, the same for all rows.
    int32_t lines = 1;
    // At most 3, when a column has both kColTwoLines and kColTaller.
    for (const int32_t f : m_columns.flags)
        lines = std::max(lines,
                         1 + ((f & kColTwoLines) != 0 ? 1 : 0) + ((f & kColTaller) != 0 ? 1 : 0));
    int64_t rows = 1;
    LineCursor rest(following);
    while (const auto next = rest.next()) {
        if (startsBlock(*next) || (next->size() == 1 && (*next)[0] == kPageEnd)) break;
        ++rows;
    }
    const int64_t height = rows * lines * int64_t{rowHeight(page)};
    // Moved only when that helps: a block longer than a page starts where it is.
    return area.top + height > area.bottom && start.top + height <= area.bottom;
}

// Places one body row. On a row that opens a block, it stores the row to repeat if the page ends
// inside the block. A row already marked twice is stored as it is. Otherwise the first cell
// becomes the kMsgContinued text formatted with that cell, the other cells are kept, and the
// stored row gets two marks.
void JGenericListBodySection::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    if (startsBlock(line)) {
        line.remove_prefix(1);
        if (startsBlock(line)) {
            line.remove_prefix(1);
            m_continued = std::string(2, kRowBlockStart).append(line);
        } else {
            const std::size_t tab = line.find('\t');
            m_continued =
                std::string(2, kRowBlockStart) +
                formatMessage(kMsgContinued, {}, {std::string(line.substr(0, tab))}) +
                std::string(tab == std::string_view::npos ? std::string_view() : line.substr(tab));
        }
    }
    const int32_t h = rowHeight(page);
    // m_cells is reused across rows. Its views point into line and are valid only during this
    // call.
    std::vector<std::string_view>& texts = m_cells;
    texts.clear();
    for (std::size_t pos = 0;;) {
        const std::size_t end = line.find('\t', pos);
        texts.push_back(
            line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    const int n = std::min(static_cast<int>(texts.size()), m_columns.count());
    const int32_t right = tableRight(area);
    int64_t x = area.left;
    bool afterSpan = false;
    for (int i = 0; i < n; ++i) {
        const int32_t w = m_columns.widths[static_cast<std::size_t>(i)];
        const int32_t f = m_columns.flags[static_cast<std::size_t>(i)];
        // Code bits are dropped. Cells are boxed top and bottom unless the column has
        // kColNoBorders, and they lose all borders when the section lacks kSectionGrid.
        int32_t flags = f & ~kColCodes;
        if ((f & kColNoBorders) != 0) {
            flags &= ~kBorders;
        } else {
            flags |= kBorderTop | kBorderBottom;
        }
        if ((sectionFlags & kSectionGrid) == 0) flags &= ~kBorders;
        // Shading alternates with m_alternate, which flips after every row. Cells after a spanning
        // cell in the same row are left unshaded.
        if ((sectionFlags & kSectionShade) != 0 && m_alternate && !afterSpan) flags |= kShaded;
        // One row height, plus one more for kColTwoLines and one more for kColTaller.
        int64_t height = h;
        if ((f & kColTwoLines) != 0) height += h;
        if ((f & kColTaller) != 0) height += h;
        int64_t cellRight = x + w;
        if ((f & kColSpan) != 0) {
            // A spanning cell reaches over the blank cells after it, to the table's right edge
            // when the rest of the row is blank, but never over a cell that has a text.
            int j = i + 1;
            while (j < n && isBlank(texts[static_cast<std::size_t>(j)])) {
                cellRight += m_columns.widths[static_cast<std::size_t>(j)];
                ++j;
            }
            // With widths 100, 100, 100 and texts "Note", "", "", the first cell reaches the
            // table's right edge at 300. If the third text were "x", it would stop at 200. The
            // blank cells are still placed as elements of their own.
            if (j >= n) cellRight = std::max<int64_t>(right, x);
        }
        auto e = std::make_unique<JPageElement>(
            JBounds(static_cast<int32_t>(x), area.top,
                    static_cast<int32_t>(std::min<int64_t>(cellRight, 2147483647)),
                    static_cast<int32_t>(std::min<int64_t>(area.top + height, 2147483647))),
            std::string(texts[static_cast<std::size_t>(i)]), flags);
        e->field = m_columns.fields[static_cast<std::size_t>(i)];
        applyStyles(*e, bodyCellStyle(f), std::nullopt, std::nullopt);
        const JPageElement& placed = add(std::move(e));
        // Unlike the heading, this test reads the column flags, not the placed element's flags.
        if ((f & (kColGroup | kBorderRight | kColGroupEnd)) ==
            (kColGroup | kBorderRight | kColGroupEnd)) {
            addGroupRule(placed.bounds);
        }
        if ((f & kColSpan) != 0) afterSpan = true;
        x += w;
    }
    m_alternate = !m_alternate;
}

// ---- renderer ----

namespace {

// The width a cell's text has to fit in, as the element draws it: indented from the left, or
// from the right for right-aligned cells, not at all when centred.
int32_t textRoom(int32_t width, int32_t flags) {
    // For width 100: a left-aligned cell gets room 92 (from 10 to 100, plus 2), a kIndentRight
    // cell also 92 (from 0 to 90, plus 2), and a kNoIndent cell 102.
    const int32_t left = (flags & (kNoIndent | kIndentRight)) != 0 ? 0 : 10;
    const int32_t right = (flags & kIndentRight) != 0 ? width - 10 : width;
    return right - left + 2;
}

}  // namespace

// Every body cell of a column of figures in one size through the whole table, the one the
// widest text of all its rows needs, so the figures line up and a column reads the same on
// every page. A column of figures, or of short codes only ("N/A", "Abs", a grade) set right or
// centred, or a column the report marks as codes (level names), holds results: each of its cells is
// shown whole or, still too wide at the smallest size, as "#" marks, whether it is a number or not.
// A column of names keeps each name as large as it fits: one long name does not make the whole roll
// small.
void TableFit::measure(JGraphicsPage& page, std::string_view tableTitle,
                       const TableColumns& columns, std::string_view body) {
    // Later pages with the same title keep the sizes already found. A Sized entry with an empty
    // name means the column keeps its style.
    if (measured && title == tableTitle) return;
    measured = true;
    title = std::string(tableTitle);
    styles.assign(static_cast<std::size_t>(columns.count()), Sized());
    struct Column {
        bool fitted = false;
        bool figures = false;
        bool codes = true;
        std::unordered_set<std::string_view> texts;
    };
    std::vector<Column> found(static_cast<std::size_t>(columns.count()));
    JTextStyles& textStyles = page.textStyles();
    for (int i = 0; i < columns.count(); ++i) {
        const JTextStyle* style =
            textStyles.find(*bodyCellStyle(columns.flags[static_cast<std::size_t>(i)]));
        // Only columns whose body style fits its text on a single line are considered.
        found[static_cast<std::size_t>(i)].fitted = style != nullptr &&
                                                    (style->textFlags & kTextFit) != 0 &&
                                                    (style->textFlags & kTextSingleLine) != 0;
    }
    LineCursor lines(body);
    while (const auto next = lines.next()) {
        std::string_view line = *next;
        while (!line.empty() && line[0] == kRowBlockStart) line.remove_prefix(1);
        std::size_t pos = 0;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::size_t end = line.find('\t', pos);
            const std::string_view cell = line.substr(
                pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
            Column& c = found[i];
            // Each distinct non-blank text is judged once. The column counts as figures if any
            // text reads as a number, and as codes only while every text reads as a code.
            if (c.fitted && !isBlank(cell) && c.texts.insert(cell).second) {
                c.figures = c.figures || readsAsNumber(cell);
                c.codes = c.codes && readsAsCode(cell);
            }
            if (end == std::string_view::npos) break;
            pos = end + 1;
        }
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Column& c = found[i];
        if (!c.fitted || c.texts.empty()) continue;
        const int32_t f = columns.flags[i];
        const StyleName styleName = bodyCellStyle(f);
        const JTextStyle base = *textStyles.find(*styleName);
        const bool aligned = (base.textFlags & (kTextRight | kTextCentre)) != 0;
        // Name columns are skipped: unless the column has figures, only aligned codes, or the
        // kColCodes flag, it keeps its size.
        if (!c.figures && !(c.codes && aligned) && (f & kColCodes) == 0) continue;
        const int32_t room = textRoom(columns.widths[i], f);
        int32_t widest = 0;
        std::string_view widestText;
        for (const std::string_view text : c.texts) {
            const int32_t width = page.textWidth(*styleName, text);
            if (width > widest) {
                widest = width;
                widestText = text;
            }
        }
        // Nothing changes when the widest text already fits, or when the column leaves no positive
        // room.
        if (widest <= room || room <= 0) continue;
        // From the size the widths scale to, down until the widest text fits.
        int32_t size = std::min(
            base.font.size,
            std::max<int32_t>(kSmallestFitPoints,
                              static_cast<int32_t>(int64_t{base.font.size} * room / widest)));
        for (;; --size) {
            // Names look like "BodyRight 8pt". Each size tried is defined once with kTextWhole
            // added, and it is checked against the widest text only.
            std::string name = *styleName + ' ' + std::to_string(size) + "pt";
            if (textStyles.find(name) == nullptr)
                textStyles.defineTextStyle(name, base.font.name, base.font.style, size,
                                           base.textFlags | kTextWhole);
            const bool fits = page.textWidth(name, widestText) <= room;
            // The entry ends at the last size tried, which is kSmallestFitPoints when nothing
            // fits.
            styles[i] = {std::move(name), base.font.name, base.font.style, size,
                         base.textFlags | kTextWhole};
            if (size <= kSmallestFitPoints || fits) break;
        }
    }
}

// Restyles only the elements from first on. A cell is matched to a column by its left edge. Cells
// whose width differs from the column's width, such as spanning cells, and cells whose style is
// not the column's body style are left alone.
void TableFit::apply(JGraphicsPage& page, const TableColumns& columns, const JBounds& area,
                     std::vector<std::unique_ptr<JPageElement>>& elements,
                     std::size_t first) const {
    if (styles.empty()) return;
    JTextStyles& textStyles = page.textStyles();
    std::vector<int32_t> lefts;
    int64_t x = area.left;
    for (const int32_t w : columns.widths) {
        lefts.push_back(static_cast<int32_t>(std::min<int64_t>(x, 2147483647)));
        x += w;
    }
    for (std::size_t k = first; k < elements.size(); ++k) {
        JPageElement& e = *elements[k];
        if (!e.textStyle || !e.text) continue;
        // The binary search needs lefts in ascending order, which holds while no width is
        // negative.
        const auto at = std::lower_bound(lefts.begin(), lefts.end(), e.bounds.left);
        if (at == lefts.end() || *at != e.bounds.left) continue;
        // Zero-width columns share a left edge: the last of them is the one with the width.
        auto i = static_cast<std::size_t>(
                     std::upper_bound(lefts.begin(), lefts.end(), e.bounds.left) - lefts.begin()) -
                 1;
        if (i >= styles.size() || styles[i].name.empty() || e.bounds.width() != columns.widths[i] ||
            e.textStyle != bodyCellStyle(columns.flags[i]))
            continue;
        const Sized& sized = styles[i];
        // Styles belong to a page: each page of the table defines the sizes it uses.
        if (textStyles.find(sized.name) == nullptr)
            textStyles.defineTextStyle(sized.name, sized.font, sized.fontStyle, sized.size,
                                       sized.textFlags);
        e.textStyle = sized.name;
    }
}

namespace {}  // namespace

// The names must match those in styleNamed. Title and heading styles use Arial, body styles use
// the page's default font, and all of them use the page's default size.
void JTableRenderer::registerTextStyles(JGraphicsPage& page) {
    JElementRenderer::registerTextStyles(page);
    JTextStyles& s = page.textStyles();
    const int32_t size = page.defaultFont().size;
    const std::string& font = page.defaultFont().name;
    // Every cell fits its text to its column rather than cut it.
    s.defineTextStyle("Title", "Arial", kFontRegular, size, 0x20 | kTextFit);
    s.defineTextStyle("HeadingLeft", "Arial", kFontRegular, size, 0x20 | kTextFit);
    s.defineTextStyle("HeadingRight", "Arial", kFontRegular, size, 0x22 | kTextFit);
    s.defineTextStyle("HeadingCentre", "Arial", kFontRegular, size, 0x21 | kTextFit);
    s.defineTextStyle("HeadingWrap", "Arial", kFontRegular, size, kTextCaption);
    s.defineTextStyle("BodyLeft", font, kFontRegular, size, 0x20 | kTextFit);
    s.defineTextStyle("BodyCentre", font, kFontRegular, size, 0x21 | kTextFit);
    s.defineTextStyle("BodyRight", font, kFontRegular, size, 0x22 | kTextFit);
    s.defineTextStyle("BodyWrap", font, kFontRegular, size, 0);
    s.defineTextStyle("BodyBold", font, kFontRegular | kFontBold, size, 0x20 | kTextFit);
    s.defineTextStyle("BodyItalic", font, kFontRegular | kFontItalic, size, 0x20 | kTextFit);
    s.defineTextStyle("HeadingSideWay", font, kFontRegular, size, kTextSidewaysStyle);
}

// Lays out one page from m_records. If the title or heading record is missing, nothing is placed
// or carried. The keyword lines consumed by read are cut off, so only caption lines reach the
// heading section.
void JGenericTableRenderer::paginate(JGraphicsPage& page, JBounds& area) {
    const auto title = m_records.next();
    if (!title) return;
    const auto heading = m_records.next();
    if (!heading) return;
    const std::size_t headingLines = m_columns.read(*heading, area.width());
    newTitleSection(m_elements)->layout(page, area, *title);
    newHeadingSection(m_elements)->layoutLines(page, area, heading->substr(headingLines));
    // Carried so that the next page repeats the title and heading.
    carryRecord(*title);
    carryRecord(*heading);
    const auto body = m_records.remainder();
    if (!body) {
        // Without a body the table is complete: its title and heading are not repeated on an
        // identical further page.
        m_carry = PageText();
        return;
    }
    JGenericListBodySection section(m_elements, m_columns);
    section.sectionFlags = reportFlags;
    // firstCell limits apply to this page's body cells. bodyArea keeps the area's top before
    // layoutLines moves it.
    const std::size_t firstCell = m_elements.size();
    const JBounds bodyArea = area;
    // Created once and kept across pages, so measure runs only for a new title.
    if (!m_fit) m_fit = std::make_shared<TableFit>();
    m_fit->measure(page, *title, m_columns, body->text);
    const auto left = section.layoutLines(page, area, body->text);
    m_fit->apply(page, m_columns, bodyArea, m_elements, firstCell);
    // The body text after the last row placed. If it is empty, the table is finished and nothing
    // is carried.
    LineCursor rest(body->text.substr(left.restOffset));
    if (!rest.hasMore()) {
        m_carry = PageText();
        return;
    }
    // A page that ends inside a block starts the next one with the block's first row again.
    const auto next = rest.next();
    // When the next row does not open a new block, the stored continuation row goes first and the
    // rest follows after a line separator. Otherwise the rest is carried as it is.
    if (!section.continuedRow().empty() && !startsBlock(*next)) {
        carryRecord(section.continuedRow());
        carryRest(*body, left.restOffset, kLineSeparator);
        return;
    }
    carryRest(*body, left.restOffset);
}

}  // namespace qo
