/*
 * Turns tab-separated graph records into page elements. A record is split into fields, each marked
 * as words or as a plain decimal number. The section class chosen by JGraphRenderer::kindOf parses
 * its share of the fields in a chain: frame, then axes, then values and its own extras. drawGraph
 * then places boxes, lines and texts worked out from the parsed frame. onlyLine runs parse and
 * drawGraph in that order and moves the lowest element last. Coordinates pass through clampUnits,
 * so huge or non-finite numbers from a record do not overflow 32-bit page units.
 */
#include "pages/graphs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "foundation/qo_string.h"

namespace qo {
namespace {

// Keeps a computed coordinate inside the int32 range.
int32_t clampUnits(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -2000000000, 2000000000));
}

// NaN or infinity gives 0, since converting it to an integer has no defined result.
int32_t clampUnits(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2000000000.0, 2000000000.0));
}

// A plain decimal number: an optional minus, digits with at most one point, at least one digit.
// Anything else ("nan", "1e9", "+5") is text, so no field turns into a value that cannot be
// drawn.
bool parseNumber(std::string_view s, double& value) {
    // The check runs before from_chars: "-" or "." alone has no digit and "1.2.3" has a second
    // point, so both are text.
    std::size_t i = s.starts_with('-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digit = true;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

int32_t intOf(const GraphField& f, int32_t fallback) {
    // Truncates toward zero: 12.9 gives 12 and -3.7 gives -3; a words field or any other
    // non-number gives the fallback.
    return f.number ? clampUnits(std::trunc(f.value)) : fallback;
}

// A real maximum that can be divided by, else the default.
double maximumOf(const GraphField& f) {
    return f.number && f.value > 0.0001 ? f.value : 100.0;
}

int32_t divisionsOf(const GraphField& f) {
    // A missing count gives 10; any count is held between 0 and kGraphMaxDivisions, so loops over
    // divisions stay bounded.
    return std::clamp(intOf(f, 10), 0, kGraphMaxDivisions);
}

// Round to the nearest whole number, halves to the even one.
int64_t roundEven(double v) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4; the clamp keeps the cast within
    // int64.
    return static_cast<int64_t>(std::nearbyint(std::clamp(v, -4.0e18, 4.0e18)));
}

// The tick label of a value: two decimals up to a maximum of 1, one up to 10, none above.
std::string tickText(double value, double maximum) {
    // Ticks on an axis of maximum 0.5 get two decimals, of maximum 7 one, of maximum 50 none.
    const int places = maximum <= 1.0001 ? 2 : maximum <= 10.0001 ? 1 : 0;
    return roundDecimals(realToText(value), places);
}

// Order matters: kindOf maps keyword i to kind kGraphHistogram + i, and since "&key" lies inside
// "&key2", "&key3" and "&key4", taking the highest index picks the longer keyword.
const char* const kKeywords[] = {"&histogram", "&xypoint",    "&xyline", "&barchart",
                                 "&scatter",   "&key",        "&key2",   "&key3",
                                 "&key4",      "&sidewaybar", "&matrix"};

// The names are interned once, on the first call; an unknown key gives the paragraph style.
const StyleName& style(const char* which) {
    static const StyleName label("GraphLabel"), xAxis("GraphXAxis"), yAxis("GraphYAxis"),
        xLabel("GraphXLabel"), yLabel("GraphYLabel"), point8("Graph8Point"), point6("Graph6Point"),
        thick("LineSolidThick"), thin("LineSolid1P"), silver("Silver"), paragraph("ParagraphLeft");
    const std::string_view w(which);
    if (w == "label") return label;
    if (w == "xAxis") return xAxis;
    if (w == "yAxis") return yAxis;
    if (w == "xLabel") return xLabel;
    if (w == "yLabel") return yLabel;
    if (w == "point8") return point8;
    if (w == "point6") return point6;
    if (w == "thick") return thick;
    if (w == "thin") return thin;
    if (w == "silver") return silver;
    return paragraph;
}

constexpr int32_t kKeyIndent = 70;  // the key's text starts 7 mm right of its swatch's left
constexpr int32_t kSwatchWidth = 60;

}  // namespace

std::string graphText(std::string_view words) {
    // The leading kTextRecord marks the field as words; from index 1 on, tabs and every character
    // from kRecordSeparator to kTextRecord become spaces, so the words cannot end the field or
    // fake a mark.
    std::string out(1, kTextRecord);
    out.append(words);
    for (std::size_t i = 1; i < out.size(); ++i) {
        if ((out[i] >= kRecordSeparator && out[i] <= kTextRecord) || out[i] == '\t') out[i] = ' ';
    }
    return out;
}

std::string graphNumber(double value) {
    if (!std::isfinite(value)) return "0";
    // Trailing zeros after the point are dropped, "2.500" to "2.5" and "3.000" to "3", and a
    // negative zero is written "0".
    std::string s = realToText(value);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// Splits at every tab with no limit, so an empty record gives one empty field; a field is a number
// only when it has no words mark and passes parseNumber.
std::vector<GraphField> graphFields(std::string_view record) {
    std::vector<GraphField> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = record.find('\t', pos);
        GraphField f;
        f.raw =
            record.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        f.text = f.raw.starts_with(kTextRecord);
        if (!f.text) f.number = parseNumber(f.raw, f.value);
        out.push_back(f);
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return out;
}

// ---- the record's frame ----

void JParseSection::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    const std::vector<GraphField> fields = graphFields(line);
    std::size_t next = 0;
    // A record that does not parse places nothing.
    if (!parse(fields, next)) return;
    const int first = elementCount();
    drawGraph(page, area);
    // The page decides whether a section fits by its last element: make that the lowest one.
    int lowest = -1;
    for (int i = first; i < elementCount(); ++i) {
        if (lowest < 0 || elementAt(i).bounds.bottom > elementAt(lowest).bounds.bottom) lowest = i;
    }
    if (lowest >= 0) {
        // std::rotate moves the lowest element to the end and keeps the rest in order: bottoms
        // 500, 700, 600 become 500, 600, 700.
        std::rotate(m_elements.begin() + lowest, m_elements.begin() + lowest + 1, m_elements.end());
    }
}

bool JParseSection::parse(const std::vector<GraphField>& f, std::size_t& next) {
    // Fields 0 to 3 are the frame; next jumps to 13, past fields this level does not read, and
    // derived parses move it further.
    if (f.size() < 8) return false;
    m_left = intOf(f[0], 0);
    m_top = intOf(f[1], 0);
    m_right = intOf(f[2], 0);
    m_bottom = intOf(f[3], 0);
    next = 13;
    return true;
}

// A negative right makes the width a percentage of the area's width, and a negative left centres
// the frame: right -50 and left -1 in an 1800-wide area give width 900, starting 450 in. With
// right not negative, a negative left makes right the width itself; otherwise the width is right
// minus left. A negative bottom makes the height a percentage of the width: -60 of 900 is 540, cut
// to 378 by kGraphFlatten when the area is wider than tall. A negative top puts the frame at the
// area's top.
JBounds JParseSection::frameBounds(const JBounds& area) const {
    const int64_t w = area.width();
    int64_t width = 0;
    if (m_right < 0) {
        width = w * -int64_t{m_right} / 100;
    } else if (m_left < 0) {
        width = m_right;
    } else {
        width = int64_t{m_right} - m_left;
    }
    const int64_t left = m_left < 0 ? area.left + (w - width) / 2 : int64_t{area.left} + m_left;
    int64_t height = 0;
    if (m_bottom < 0) {
        height = width * -int64_t{m_bottom} / 100;
        if ((m_graphFlags & kGraphFlatten) != 0 && area.height() < area.width())
            height = height * 70 / 100;
    } else if (m_top < 0) {
        height = m_bottom;
    } else {
        height = int64_t{m_bottom} - m_top;
    }
    const int64_t top = m_top < 0 ? area.top : int64_t{area.top} + m_top;
    return JBounds(clampUnits(left), clampUnits(top), clampUnits(left + width),
                   clampUnits(top + height));
}

JPageElement& JParseSection::place(const JBounds& bounds, int32_t flags, StyleName text,
                                   StyleName colour, StyleName line, const std::string* words) {
    // Copies the words, if any, into a new element, applies the three styles and hands the element
    // to the section.
    auto element = std::make_unique<JPageElement>(
        bounds, words != nullptr ? std::optional<std::string>(*words) : std::nullopt, flags);
    applyStyles(*element, text, line, colour);
    return add(std::move(element));
}

bool JGraphFrame::parse(const std::vector<GraphField>& f, std::size_t& next) {
    // Needs 15 fields: field 13 holds the graph flags and field 14 the title.
    if (!JParseSection::parse(f, next) || f.size() < 15) return false;
    m_graphFlags = intOf(f[13], 0);
    m_title = std::string(f[14].words());
    next = 15;
    return true;
}

void JGraphFrame::drawGraph(JGraphicsPage& /*page*/, JBounds& /*area*/) {
    // A bordered square on the record's own coordinates, not on frameBounds, its side being right
    // minus left.
    place(JBounds(m_left, m_top, m_right, clampUnits(int64_t{m_top} + m_right - m_left)), kBorders,
          std::nullopt, std::nullopt, std::nullopt);
}

// ---- keys ----

bool JGraphKey::parse(const std::vector<GraphField>& f, std::size_t& next) {
    // Field 15 names the key's colour style.
    if (!JGraphFrame::parse(f, next) || f.size() < 16) return false;
    m_colour = std::string(f[15].words());
    next = 16;
    return true;
}

void JGraphKey::drawGraph(JGraphicsPage& page, JBounds& area) {
    const JBounds box = frameBounds(area);
    const int before = elementCount();
    // The title is laid out right of the swatch, kKeyIndent in from the box's left.
    layoutWords(page, JBounds(box.left + kKeyIndent, box.top, box.right, box.bottom),
                style("paragraph"), m_title);
    // The swatch ends 10 units above the text's last element, or one paragraph line below the top
    // when no text was placed; it never ends above its own top.
    const int32_t textBottom = elementCount() > before
                                   ? lastElement()->bounds.bottom
                                   : box.top + page.textLineHeight(*style("paragraph"));
    const JBounds swatch(box.left, box.top + 5, box.left + kSwatchWidth,
                         std::max(box.top + 5, textBottom - 10));
    // Two elements on one box: the colour fill, then a thick border.
    place(swatch, kFilled, std::nullopt, StyleName(m_colour), std::nullopt);
    place(swatch, kBorders, std::nullopt, std::nullopt, style("thick"));
}

// ---- axes ----

bool JGraphAxes::parse(const std::vector<GraphField>& f, std::size_t& next) {
    // Fields 15 to 20 are the x label, x maximum and x divisions, then the same three for y.
    if (!JGraphFrame::parse(f, next) || f.size() < 21) return false;
    m_xLabel = std::string(f[15].words());
    m_xMax = maximumOf(f[16]);
    m_xDivisions = divisionsOf(f[17]);
    m_yLabel = std::string(f[18].words());
    m_yMax = maximumOf(f[19]);
    m_yDivisions = divisionsOf(f[20]);
    next = 21;
    return true;
}

int32_t JGraphAxes::xPos(double x) const {
    // A 1000-wide plot with maximum 50 puts 12.5 at 250; yPos scales by the plot's height instead,
    // and percentPos reads the value as a percentage of the width.
    return clampUnits(std::trunc(m_plot.width() * x / m_xMax));
}

int32_t JGraphAxes::yPos(double y) const {
    return clampUnits(std::trunc(m_plot.height() * y / m_yMax));
}

int32_t JGraphAxes::percentPos(double p) const {
    return clampUnits(std::trunc(m_plot.width() * p / 100.0));
}

void JGraphAxes::xTickLabels() {
    // Own labels stay; otherwise there is one per division: maximum 100 over 4 divisions gives
    // "25", "50", "75", "100".
    if (ownXLabels()) return;
    m_xTicks.clear();
    for (int32_t i = 1; i <= m_xDivisions; ++i)
        m_xTicks.push_back(tickText(m_xMax * i / m_xDivisions, m_xMax));
}

void JGraphAxes::yTickLabels() {
    if (ownYLabels()) return;
    m_yTicks.clear();
    for (int32_t i = 1; i <= m_yDivisions; ++i)
        m_yTicks.push_back(tickText(m_yMax * i / m_yDivisions, m_yMax));
}

namespace {
// Grid lines and bands: the divisions, doubled when the maximum gives an even number of units
// per division, or one per unit.
int32_t gridCount(int32_t divisions, double maximum, bool perUnit) {
    // With 5 divisions, maximum 100 gives 20 units per division, even, so 10 lines; maximum 25
    // gives 5, odd, so 5 lines; per unit, maximum 12 gives 12 lines.
    int64_t n = divisions;
    if (perUnit) {
        n = roundEven(maximum);
    } else if (n > 0 && roundEven(maximum / static_cast<double>(n)) % 2 == 0) {
        n *= 2;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, kGraphMaxDivisions));
}
}  // namespace

void JGraphAxes::drawGraph(JGraphicsPage& page, JBounds& area) {
    // c, the width of an "X", and h, one axis line's height, size every tick and label gap below.
    const int32_t c = page.textWidth(*style("xAxis"), "X");
    const int32_t h = page.textLineHeight(*style("xAxis"));
    m_plot = frameBounds(area);
    // The plot moves right by its own offset from the area's left, which doubles that offset.
    if (graphFlag(kGraphShiftRight)) m_plot.translate(m_plot.left - area.left, 0);
    if (!m_title.empty()) {
        const int32_t titleHeight = page.textLineHeight(*style("label"));
        // A plot at the area's top moves down to make room for the title above it, or by one axis
        // line when there is no title.
        if (m_top < 0) m_plot.translate(0, titleHeight);
        place(JBounds(m_plot.left, m_plot.top - titleHeight, m_plot.right, m_plot.bottom), 0,
              style("label"), std::nullopt, std::nullopt, &m_title);
    } else if (m_top < 0) {
        m_plot.translate(0, h);
    }
    const JBounds& p = m_plot;

    if (graphFlag(kGraphShadeBands)) {
        const int32_t n = gridCount(m_yDivisions, m_yMax, false);
        // Odd-numbered bands, counted from the bottom, are shaded; the even ones stay plain.
        for (int32_t i = 1; i <= n; i += 2) {
            place(JBounds(p.left, p.bottom - yPos(i * m_yMax / n), p.right,
                          p.bottom - yPos((i - 1) * m_yMax / n)),
                  kShaded, std::nullopt, std::nullopt, std::nullopt);
        }
    }
    if (graphFlag(kGraphGrid)) {
        const StyleName line = graphFlag(kGraphThinGrid) ? style("thin") : StyleName();
        const int32_t ny = gridCount(m_yDivisions, m_yMax, graphFlag(kGraphGridPerYUnit));
        for (int32_t i = 1; i <= ny; ++i) {
            const int32_t y = p.bottom - yPos(i * m_yMax / ny);
            // A grid line is a zero-height element drawn by its top border; vertical lines below
            // are zero-width elements drawn by their left border.
            place(JBounds(p.left, y, p.right, y), kBorderTop, std::nullopt, style("silver"), line);
        }
        const int32_t nx = gridCount(m_xDivisions, m_xMax, graphFlag(kGraphGridPerXUnit));
        for (int32_t i = 1; i <= nx; ++i) {
            const int32_t x = p.left + xPos(i * m_xMax / nx);
            place(JBounds(x, p.top, x, p.bottom), kBorderLeft, std::nullopt, style("silver"), line);
        }
    }
    place(p, kBorderLeft | kBorderBottom, std::nullopt, std::nullopt, style("thick"));

    // x ticks and their labels
    xTickLabels();
    // d, one division's width, sizes the x label boxes: each reaches 2d left of its tick and 2d
    // right, or only d right with kGraphNarrowXLabels.
    const int32_t d = m_xDivisions > 0 ? p.width() / m_xDivisions : 0;
    for (int32_t i = 1; i <= m_xDivisions; ++i) {
        const int32_t x = p.left + xPos(m_xMax * i / m_xDivisions);
        // Each tick reaches h/2 below the axis, and its label sits under it, one and a half lines
        // tall.
        place(JBounds(x, p.bottom, x, p.bottom + h / 2), kBorderLeft, std::nullopt, std::nullopt,
              style("thick"));
        // A tick gets a label only while labels remain, so fewer labels than divisions leave the
        // last ticks bare.
        if (static_cast<std::size_t>(i) <= m_xTicks.size()) {
            const int32_t right = graphFlag(kGraphNarrowXLabels) ? x + d : x + 2 * d;
            place(JBounds(x - 2 * d, p.bottom + h / 2, right, p.bottom + h / 2 + h * 3 / 2), 0,
                  style("xAxis"), std::nullopt, std::nullopt,
                  &m_xTicks[static_cast<std::size_t>(i) - 1]);
        }
    }
    // The axis label goes under the tick labels, or straight under the axis when there are no
    // divisions.
    const int32_t xLabelTop = p.bottom + h / 2 + (m_xDivisions > 0 ? h * 3 / 2 : 0);
    place(JBounds(p.left, xLabelTop, p.right, xLabelTop + page.textLineHeight(*style("xLabel"))), 0,
          style("xLabel"), std::nullopt, std::nullopt, &m_xLabel);

    // y ticks and their labels
    yTickLabels();
    const int32_t division = m_yDivisions > 0 ? p.height() / m_yDivisions : 0;
    // Tracks the furthest left any y label starts, so the sideways y axis label clears them all.
    int32_t leftmost = p.left - h / 2 - c / 2;
    for (int32_t i = 1; i <= m_yDivisions; ++i) {
        const int32_t y = p.bottom - yPos(m_yMax * i / m_yDivisions);
        place(JBounds(p.left - h / 2, y, p.left, y), kBorderTop, std::nullopt, std::nullopt,
              style("thick"));
        // Labels given by the record run from the top; tick 1 is the lowest.
        const std::size_t index = ownYLabels() ? static_cast<std::size_t>(m_yDivisions - i)
                                               : static_cast<std::size_t>(i - 1);
        // With own labels and 4 divisions, tick 1 reads index 3, the last label given; a tick
        // beyond the labels gets none.
        if (index >= m_yTicks.size()) continue;
        const std::string& label = m_yTicks[index];
        const int32_t right = p.left - h / 2 - c / 2;
        // The box is the label's length plus two characters wide and ends just left of the ticks,
        // so "100" is 5c wide; it never starts left of 0, nor, without kGraphYLabelsFree, within
        // one character of the area's left.
        int64_t left = int64_t{right} - (static_cast<int64_t>(label.size()) + 2) * c;
        left = std::max<int64_t>(left, 0);
        if (!graphFlag(kGraphYLabelsFree)) left = std::max<int64_t>(left, int64_t{area.left} + c);
        // The label is centred on its tick, or half a division lower with kGraphYLabelsLower.
        const int32_t top = y - h / 2 + (graphFlag(kGraphYLabelsLower) ? division / 2 : 0);
        layoutWords(page, JBounds(clampUnits(left), top, right, top + division), style("yAxis"),
                    label);
        leftmost = std::min(leftmost, clampUnits(left));
    }
    if (!m_yLabel.empty()) {
        // The y label is sideways, so its box is one line high across and as tall as the text is
        // long, centred on the plot's height.
        const int32_t width = page.textLineHeight(*style("xLabel"));
        const int32_t length = page.textWidth(*style("xLabel"), m_yLabel);
        const int32_t top = p.top + (p.height() - length) / 2;
        place(JBounds(leftmost - width, top, leftmost, top + length), 0, style("yLabel"),
              std::nullopt, std::nullopt, &m_yLabel);
    }
}

// ---- values ----

bool JGraphValues::parse(const std::vector<GraphField>& f, std::size_t& next) {
    // After the axes, parseOwn takes each graph's own fields from next; each field after those is
    // a value if it is a number and a text otherwise, empty fields included.
    if (!JGraphAxes::parse(f, next)) return false;
    m_values.clear();
    m_texts.clear();
    m_colours.clear();
    if (!parseOwn(f, next)) return false;
    for (; next < f.size(); ++next) {
        if (f[next].number) {
            m_values.push_back(f[next].value);
        } else {
            m_texts.emplace_back(f[next].raw);  // text fields keep their mark: see the markers
        }
    }
    return true;
}

bool JGraphValues::takeLabels(const std::vector<GraphField>& f, std::size_t& next, int32_t count,
                              std::vector<std::string>& into) {
    into.clear();
    // Fails when fewer than count fields remain; on success exactly count fields are taken as
    // words.
    if (count < 0 || f.size() - next < static_cast<std::size_t>(count)) return false;
    for (int32_t i = 0; i < count; ++i) into.emplace_back(f[next++].words());
    return true;
}

bool JGraphValues::takeColours(const std::vector<GraphField>& f, std::size_t& next) {
    // A colour list is a whole count n of at least 1 followed by at least n fields, none a number:
    // "2" and then two word fields give two colours and advance next by 3. Anything else leaves
    // next and m_colours as they were.
    if (next >= f.size() || !f[next].number || f[next].value < 1 ||
        f[next].value != std::trunc(f[next].value) ||
        f[next].value > static_cast<double>(f.size() - next - 1)) {
        return false;
    }
    const auto n = static_cast<std::size_t>(f[next].value);
    for (std::size_t i = 1; i <= n; ++i) {
        if (f[next + i].number) return false;
    }
    for (std::size_t i = 1; i <= n; ++i) m_colours.emplace_back(f[next + i].words());
    next += n + 1;
    return true;
}

StyleName JGraphValues::listColour(std::size_t i, StyleName fallback) const {
    // Colours repeat in order: with three colours, item 4 gets the second.
    if (m_colours.empty()) return fallback;
    return StyleName(m_colours[i % m_colours.size()]);
}

void JGraphValues::drawFill(const JBounds& box, StyleName colour) {
    // Fills only with kGraphFill; callers draw the outline separately.
    if (graphFlag(kGraphFill)) place(box, kFilled, std::nullopt, colour, std::nullopt);
}

// ---- histogram and bar chart ----

bool JGraphHistogram::parseOwn(const std::vector<GraphField>& f, std::size_t& next) {
    // The one extra field names the bar colour; it is consumed even when empty, which keeps the
    // colour already set.
    if (next >= f.size()) return false;
    if (!f[next].raw.empty()) m_barColour = std::string(f[next].words());
    ++next;
    return true;
}

void JGraphHistogram::drawGraph(JGraphicsPage& page, JBounds& area) {
    JGraphAxes::drawGraph(page, area);
    const JBounds& p = m_plot;
    const std::size_t n = m_values.size();
    int64_t previous = p.left;
    for (std::size_t i = 0; i < n; ++i) {
        // Bars split the plot width by integer division, each starting where the last ended, so
        // they abut: 1000 units over 3 bars give edges at 333, 666 and 1000.
        const int64_t right =
            p.left + int64_t{p.width()} * static_cast<int64_t>(i + 1) / static_cast<int64_t>(n);
        JBounds bar(clampUnits(previous), p.bottom - yPos(m_values[i]), clampUnits(right),
                    p.bottom);
        // A negative value makes a bar reach below the axis; normalise puts its corners in order.
        bar.normalise();
        drawFill(bar, colourFor(i));
        place(bar, kBorders, std::nullopt, std::nullopt, style("thick"));
        previous = right;
    }
    // Marker lines "Extra:label:percent" across the plot.
    static const StyleName lines[] = {StyleName("LineDashDefault"), StyleName("LineDotDefault"),
                                      StyleName("LineSolidDefault")};
    const int32_t lineHeight = page.textLineHeight(*style("point8"));
    struct Marker {
        int32_t x;
        std::string label;
    };
    std::vector<Marker> markers;
    for (const std::string& text : m_texts) {
        // Texts with the words mark are skipped, so markbook words never become marker lines. The
        // last colon splits label and percent: "Extra:Mean:62.5" puts "Mean" at 62.5% of the
        // plot's width.
        if (text.starts_with(kTextRecord) || !startsWithIgnoreCase(text, "Extra:")) continue;
        const std::string rest = text.substr(6);
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string::npos) continue;
        double percent = 0;
        if (!parseNumber(rest.substr(colon + 1), percent)) continue;
        markers.push_back({clampUnits(p.left + std::nearbyint(p.width() * percent / 100.0)),
                           rest.substr(0, colon)});
    }
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const Marker& m = markers[i];
        // Marker lines take the dashed, dotted and solid styles in turn.
        place(JBounds(m.x, p.top, m.x, p.bottom), kBorderLeft, std::nullopt, std::nullopt,
              lines[i % 3]);
        // Each label has its own line of text, right of its marker; where another marker's
        // line would cross it (a mean and a median close together) it goes to the left.
        const int32_t width = page.textWidth(*style("point8"), m.label) + 20;
        bool crossed = false;
        // Only markers further right count, up to the label's width plus 2 past this one.
        for (const Marker& other : markers)
            crossed = crossed || (other.x > m.x && other.x <= m.x + 2 + width);
        // Marker i's label sits on line i from the plot's top.
        const int32_t top = p.top + static_cast<int32_t>(i) * lineHeight;
        const JBounds box = crossed ? JBounds(m.x - 2 - width, top, m.x - 2, top + lineHeight)
                                    : JBounds(m.x + 2, top, m.x + 2 + width, top + lineHeight);
        place(box, 0, style("point8"), std::nullopt, std::nullopt, &m.label);
    }
}

bool JGraphBarChart::parseOwn(const std::vector<GraphField>& f, std::size_t& next) {
    // After the bar colour, one label per x division is required; a colour list may follow.
    if (!JGraphHistogram::parseOwn(f, next)) return false;
    if (!takeLabels(f, next, m_xDivisions, m_xTicks)) return false;
    takeColours(f, next);
    return true;
}

StyleName JGraphBarChart::colourFor(std::size_t i) const {
    // Bars beyond the colour list take the bar colour: unlike listColour, the list does not repeat
    // here.
    return i < m_colours.size() ? StyleName(m_colours[i]) : StyleName(m_barColour);
}

// ---- sideways bars ----

bool JGraphSidewayBar::parseOwn(const std::vector<GraphField>& f, std::size_t& next) {
    // One label per y division is required, and a colour list may follow.
    if (!takeLabels(f, next, m_yDivisions, m_yTicks)) return false;
    takeColours(f, next);
    return true;
}

void JGraphSidewayBar::drawGraph(JGraphicsPage& page, JBounds& area) {
    JGraphAxes::drawGraph(page, area);
    const JBounds& p = m_plot;
    const std::size_t n = m_values.size();
    int64_t previous = p.top;
    for (std::size_t i = 0; i < n; ++i) {
        // Bars share the plot's height from the top down, as histogram bars share its width, and
        // reach right by their value.
        const int64_t bottom =
            p.top + int64_t{p.height()} * static_cast<int64_t>(i + 1) / static_cast<int64_t>(n);
        JBounds bar(p.left, clampUnits(previous), p.left + xPos(m_values[i]), clampUnits(bottom));
        bar.normalise();
        drawFill(bar, listColour(i, style("silver")));
        place(bar, kBorders, std::nullopt, std::nullopt, style("thick"));
        previous = bottom;
    }
}

// ---- x-y points and lines ----

void JGraphXYPoint::drawGraph(JGraphicsPage& page, JBounds& area) {
    JGraphAxes::drawGraph(page, area);
    const JBounds& p = m_plot;
    // The point radius is 1% of the plot height, never below 1 unit.
    const int32_t r = std::max(1, p.height() / 100);
    int32_t lastX = 0, lastY = 0;
    // Values are x, y pairs; an odd last value is ignored.
    for (std::size_t i = 0; i + 1 < m_values.size(); i += 2) {
        const int32_t x = p.left + xPos(m_values[i]);
        const int32_t y = p.bottom - yPos(m_values[i + 1]);
        place(JBounds(x - r, y - r, x + r, y + r), kBorders, std::nullopt, std::nullopt,
              std::nullopt);
        // When joined, each point links to the previous one by a box crossed by a diagonal that
        // rises when the new point is higher; a point left of the last one gets no link.
        if (joined() && i > 0 && x >= lastX) {
            JBounds box(lastX, std::min(lastY, y), x, std::max(lastY, y));
            place(box, y < lastY ? kDiagonalUp : kDiagonalDown, std::nullopt, std::nullopt,
                  std::nullopt);
        }
        lastX = x;
        lastY = y;
    }
}

// ---- dot scatter ----

bool JGraphScatter::parseOwn(const std::vector<GraphField>& f, std::size_t& next) {
    if (!takeLabels(f, next, m_xDivisions, m_xTicks)) return false;
    takeColours(f, next);
    return true;
}

void JGraphScatter::drawGraph(JGraphicsPage& page, JBounds& area) {
    JGraphAxes::drawGraph(page, area);
    const JBounds& p = m_plot;
    const int32_t r = std::max(1, p.height() / 100);
    const int32_t flags = kOval | (graphFlag(kGraphFill) ? kFilled : 0);
    std::size_t series = 0;
    bool started = false;
    int32_t seriesX = 0;
    std::map<int32_t, int32_t> dotsInBand;
    for (std::size_t i = 0; i + 1 < m_values.size(); i += 2) {
        // Values pair a position across the plot, as a percentage, with a height; each new
        // position starts a new series, which takes the next colour and restarts the stacking.
        const int32_t at = percentPos(m_values[i]);
        if (!started || at != seriesX) {
            if (started) ++series;
            started = true;
            seriesX = at;
            dotsInBand.clear();
        }
        const int32_t up = yPos(std::max(0.0, m_values[i + 1]));
        // Dots whose heights fall in the same band of 2r+1 units sit side by side, 2r+10 apart:
        // with r=5, heights 0 to 10 share band 0, and its third dot lies 40 units right of the
        // first.
        const int32_t band = up / (2 * r + 1);
        const int64_t offset = int64_t{dotsInBand[band]++} * (2 * r + 10);
        const int64_t x = int64_t{p.left} + at + offset + 10;
        // A dot pushed past the plot's right edge is dropped.
        if (x > p.right) continue;
        const int32_t cx = clampUnits(x);
        const int32_t cy = p.bottom - up;
        place(JBounds(cx - r, cy - r, cx + r, cy + r), flags, std::nullopt,
              listColour(series, style("silver")), std::nullopt);
    }
}

// ---- matrix ----

bool JGraphMatrix::parseOwn(const std::vector<GraphField>& f, std::size_t& next) {
    if (!takeLabels(f, next, m_xDivisions, m_xTicks)) return false;
    if (!takeLabels(f, next, m_yDivisions, m_yTicks)) return false;
    // Needs labels for every column and row, then either a colour list or a y maximum that rounds
    // to the number of y divisions.
    return takeColours(f, next) || roundEven(m_yMax) == m_yDivisions;
}

void JGraphMatrix::drawGraph(JGraphicsPage& page, JBounds& area) {
    JGraphAxes::drawGraph(page, area);
    const JBounds& p = m_plot;
    // The rounded x maximum is the number of columns, at least 1.
    const int64_t columns = std::clamp<int64_t>(roundEven(m_xMax), 1, kGraphMaxDivisions);
    std::vector<int64_t> cells;
    cells.reserve(m_values.size());
    for (double v : m_values) cells.push_back(roundEven(v));
    std::size_t nextText = 0;
    // The labels of runs are the record's texts other than its markers, in order.
    std::vector<const std::string*> labels;
    for (const std::string& t : m_texts) labels.push_back(&t);
    auto cellBox = [&](int64_t column, int64_t row) {
        return JBounds(p.left + xPos(static_cast<double>(column)),
                       p.top + yPos(static_cast<double>(row)),
                       p.left + xPos(static_cast<double>(column + 1)),
                       p.top + yPos(static_cast<double>(row + 1)));
    };
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const int64_t v = cells[k];
        if (v == 0) continue;
        // Cells fill rows left to right from the plot's top: with 4 columns, cell 6 is column 2 of
        // row 1.
        const int64_t column = static_cast<int64_t>(k) % columns;
        const int64_t row = static_cast<int64_t>(k) / columns;
        // A cell's colour comes from its value's magnitude through the repeating colour list; a
        // value of 0 leaves the cell empty.
        place(cellBox(column, row), kFilled, std::nullopt,
              listColour(static_cast<std::size_t>(v < 0 ? -v : v), style("silver")), std::nullopt);
        // Only a negative cell starts a labelled run, and only while texts remain.
        if (v > 0 || nextText >= labels.size()) continue;
        // A run ends before the next empty cell, and at the end of its row.
        std::size_t end = k;
        while (end + 1 < cells.size() && cells[end + 1] != 0 &&
               static_cast<int64_t>(end + 1) / columns == row) {
            ++end;
        }
        const JBounds last = cellBox(static_cast<int64_t>(end) % columns, row);
        const std::string& raw = *labels[nextText++];
        // Any words mark is dropped from the label, which goes above the run's cells.
        const std::string label = raw.starts_with(kTextRecord) ? raw.substr(1) : raw;
        place(JBounds(cellBox(column, row).left, last.top, last.right, last.bottom), kTextAbove,
              style("point6"), std::nullopt, std::nullopt, &label);
    }
}

// ---- renderer ----

void JGraphRenderer::registerColourStyles(JGraphicsPage& page) {
    // The fourteen colours become "colourGraph1" to "colourGraph14" in table order.
    JParagraphRenderer::registerColourStyles(page);
    static const struct {
        int r, g, b;
    } kColours[] = {{255, 255, 0}, {255, 153, 51},  {255, 102, 0}, {153, 153, 51},  {255, 0, 0},
                    {0, 0, 255},   {51, 204, 255},  {0, 102, 255}, {204, 204, 204}, {102, 102, 102},
                    {255, 0, 255}, {204, 102, 204}, {0, 153, 255}, {153, 51, 153}};
    int i = 1;
    for (const auto& c : kColours)
        page.colourStyles().defineColourStyle("colourGraph" + std::to_string(i++), c.r, c.g, c.b);
}

void JGraphRenderer::registerTextStyles(JGraphicsPage& page) {
    JParagraphRenderer::registerTextStyles(page);
    JTextStyles& s = page.textStyles();
    // The axis styles follow the page's default font size, and the title is two points larger and
    // bold; the two point styles have fixed sizes.
    const int32_t size = page.defaultFont().size;
    s.defineTextStyle("GraphLabel", "Arial", kFontRegular | kFontBold, size + 2, 0x21);
    s.defineTextStyle("GraphXAxis", "Arial", kFontRegular, size, 0x21);
    // Unclipped: a task name a little wider than its measured box is still shown whole.
    s.defineTextStyle("GraphYAxis", "Arial", kFontRegular, size, 0x122);
    s.defineTextStyle("GraphXLabel", "Arial", kFontRegular, size, 0x21);
    s.defineTextStyle("GraphYLabel", "Arial", kFontRegular, size, kTextSidewaysStyle);
    s.defineTextStyle("Graph8Point", "Times New Roman", kFontRegular, 8, 0x20);
    s.defineTextStyle("Graph6Point", "Times New Roman", kFontRegular, 6, 0x20);
}

int JGraphRenderer::kindOf(std::string_view record) const {
    const int kind = JParagraphRenderer::kindOf(record);
    // A kind the paragraph renderer recognises stands, and a record starting with the words mark
    // is never searched for keywords.
    if (kind != kParaSkipped || record.starts_with(kTextRecord)) return kind;
    // The latest keyword of the list wins; fields of markbook words are never searched.
    int found = kParaSkipped;
    for (const GraphField& f : graphFields(record)) {
        if (f.text) continue;
        for (int i = 0; i < static_cast<int>(std::size(kKeywords)); ++i) {
            if (f.raw.find(kKeywords[i]) != std::string_view::npos)
                found = std::max(found, kGraphHistogram + i);
        }
    }
    return found;
}

std::unique_ptr<JParagraphSection> JGraphRenderer::newSection(
    int kind, std::vector<std::unique_ptr<JPageElement>>& e) {
    // Kinds other than the graphs go to the paragraph renderer.
    switch (kind) {
        case kGraphHistogram:
            return std::make_unique<JGraphHistogram>(e);
        case kGraphXYPoint:
            return std::make_unique<JGraphXYPoint>(e);
        case kGraphXYLine:
            return std::make_unique<JGraphXYLine>(e);
        case kGraphBarChart:
            return std::make_unique<JGraphBarChart>(e);
        case kGraphScatter:
            return std::make_unique<JGraphScatter>(e);
        case kGraphKey:
            return std::make_unique<JGraphKey>(e);
        case kGraphKey2:
            return std::make_unique<JGraphKey2>(e);
        case kGraphKey3:
            return std::make_unique<JGraphKey3>(e);
        case kGraphKey4:
            return std::make_unique<JGraphKey4>(e);
        case kGraphSidewayBar:
            return std::make_unique<JGraphSidewayBar>(e);
        case kGraphMatrix:
            return std::make_unique<JGraphMatrix>(e);
        default:
            return JParagraphRenderer::newSection(kind, e);
    }
}

int32_t JGraphMaker::graphFlags() const {
    const int32_t options = m_flags.get();
    // Fill is always on; each option bit below adds one graph flag.
    int32_t flags = kGraphFill;
    if ((options & 1) != 0) flags |= kGraphGrid;        // grid lines
    if ((options & 2) != 0) flags |= kGraphShadeBands;  // shaded lines
    if ((options & 4) != 0) flags |= kGraphDetailed;    // detailed
    return flags;
}

}  // namespace qo
