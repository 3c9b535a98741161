/*
 * Converts page coordinates in logical units (254 to the inch, so tenths of a millimetre) into
 * device pixels and draws through a JGraphics onto a JCanvas. The surface holds an origin, an
 * offset, dots per centimetre and a zoom divisor, and every coordinate goes through mulDiv as the
 * sum of origin, offset and value, times dots per centimetre, divided by the divisor. JGraphics
 * keeps the device font, pen and colour and forwards each call to the canvas with them. The
 * surface keeps its own font in points and re-applies it through restoreFont after any temporary
 * font change, as fitting and symbols make. Without graphics drawing does nothing and measuring
 * falls back to estimates from the point size; setGraphics or beginPrintPage must come first on a
 * page, since both reset resolution and text offset.
 */
#include "pages/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "pages/text_fit.h"

namespace qo {

// Returns a × b ÷ d rounded to nearest with halves away from zero, or -1 for a zero divisor or a
// result outside int32, so a true result of -1 looks the same: mulDiv(15, 37, 100) is 555 ÷ 100, 5
// remainder 55, giving 6, and mulDiv(-15, 37, 100) gives -6.
int32_t mulDiv(int64_t a, int64_t b, int64_t d) {
    if (d == 0) return -1;
    // Every point a page draws comes through here: in the usual range the same rounding in
    // 32-bit arithmetic, whose division costs the processor far less.
    constexpr int64_t kSmall = 1 << 15;
    // With every operand below 2^15 the product stays below 2^30 and fits int32, and a positive
    // divisor lets the product's sign alone choose the rounding direction.
    if (a > -kSmall && a < kSmall && b > -kSmall && b < kSmall && d > 0 && d < kSmall) {
        const auto product = static_cast<int32_t>(a * b);
        const auto divisor = static_cast<int32_t>(d);
        int32_t quotient = product / divisor;
        const int32_t remainder = product % divisor;
        if (2 * std::abs(remainder) >= divisor) quotient += product < 0 ? -1 : 1;
        return quotient;
    }
    const int64_t product = a * b;
    int64_t quotient = product / d;
    const int64_t remainder = product % d;
    // Here the divisor may be negative, so the rounding step follows the sign of the whole
    // quotient, from both signs together.
    if (2 * std::llabs(remainder) >= std::llabs(d)) quotient += ((product < 0) != (d < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int32_t>::max() ||
        quotient < std::numeric_limits<int32_t>::min()) {
        return -1;
    }
    return static_cast<int32_t>(quotient);
}

// Points to logical units at 254 per 72 points, plus a quarter for spacing: 10 points is
// nearbyint(35.28) = 35, then 35 + 8 = 43.
int32_t headlessLineHeight(int32_t size) {
    const auto h = static_cast<int32_t>(std::nearbyint(size / 72.0 * 254.0));
    return h + h / 4;
}

// Assumes 31 characters of a 12-point font span 581 units and scales by size and length: 31
// characters at 10 points give 484, one character gives 16.
int32_t headlessTextWidth(int32_t size, std::size_t length) {
    return static_cast<int32_t>(
        std::nearbyint(size / 12.0 * 581.0 * (static_cast<double>(length) / 31.0)));
}

// ---- JGraphics ----

namespace {
// Zoom is a percentage and the size is points, hence the division by 100 × 72: at 100 %, 96 pixels
// per inch and 10 points the height is -13; getLineHeight reads negative heights as these.
int32_t fontHeight(int32_t zoom, int32_t pixelsPerInch, int32_t size) {
    return -static_cast<int32_t>(
        std::nearbyint(static_cast<double>(zoom) * pixelsPerInch * size / 7200.0));
}
}  // namespace

// The angle is reset here, so setRotatedFont has to set its angle after this call.
void JGraphics::setFont(const JFont& font, int32_t zoom) {
    // A page sets a font for every cell it draws: the name is copied into the one held.
    m_font.name = font.name;
    m_font.height = fontHeight(zoom, m_canvas->fontPixelsPerInch(), font.size);
    m_font.bold = (font.style & kFontBold) != 0;
    m_font.italic = (font.style & kFontItalic) != 0;
    m_font.angle = 0;
    m_canvas->setFont(m_font);
}

// The size is passed straight on as the canvas height with no zoom or point conversion, and it is
// positive, so getLineHeight returns it unchanged; drawSymbol uses this for a height already in
// device pixels.
void JGraphics::setFontRaw(const JFont& font) {
    m_font = CanvasFont{font.name, font.size, (font.style & kFontBold) != 0,
                        (font.style & kFontItalic) != 0, 0};
    m_canvas->setFont(m_font);
}

// The canvas gets the font twice, once upright from setFont and then with the angle.
void JGraphics::setRotatedFont(const JFont& font, int32_t zoom, int32_t angle) {
    setFont(font, zoom);
    m_font.angle = angle;
    m_canvas->setFont(m_font);
}

void JGraphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    m_canvas->drawLine(x1, y1, x2, y2, pen());
}
void JGraphics::drawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_canvas->drawRect(x, y, width, height, pen());
}
void JGraphics::drawOval(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_canvas->drawOval(x, y, width, height, pen());
}
void JGraphics::fillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_canvas->fillRect(x, y, width, height, m_colour);
}
void JGraphics::fillOval(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_canvas->fillOval(x, y, width, height, m_colour);
}
// An image without a picture draws nothing and the canvas is not called.
void JGraphics::drawImage(const JImage& image, int32_t x, int32_t y, int32_t width,
                          int32_t height) {
    if (image.hasPicture()) m_canvas->drawImage(image, x, y, width, height);
}

// A negative height gets a tenth added for spacing, so -13 gives 13 + 1 = 14.
int32_t JGraphics::getLineHeight() const {
    const int32_t h = m_font.height;
    if (h < 0) return -h + (-h) / 10;
    return h;
}

// Word breaking is added only to multi-line boxes whose text has no CR, so text carrying its own
// CR breaks is laid out by those breaks alone.
int32_t JGraphics::boxFlags(std::string_view text, int32_t flags) {
    flags |= kTextNoPrefix;
    if ((flags & kTextSingleLine) == 0 && text.find('\r') == std::string_view::npos)
        flags |= kTextWordBreak;
    return flags;
}

void JGraphics::drawText(const std::string* text, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t flags) {
    // A null text draws nothing.
    if (text == nullptr) return;
    flags = boxFlags(*text, flags);
    if ((flags & kTextSideways) == 0) {
        m_canvas->drawText(*text, x, y, width, height, flags, m_colour);
        return;
    }
    // Sideways: the rotated font reads bottom to top, so each "line" is a column of words that
    // runs up the box, and the columns step to the right by one line height.
    flags &= ~kTextSideways;
    const int32_t lineHeight = getLineHeight();
    const int32_t blank = stringWidth(" ");
    int32_t left = x;
    const int32_t top = y;
    const int32_t right = x + width - 1;
    // Keeps 3 pixels clear above the box's bottom edge, and the length a column may fill is
    // measured from the top to there.
    const int32_t bottom = y + height - 1 - 3;
    const int32_t available = bottom - top;
    // Each column's box reaches one line height below that bottom, so the canvas has room for the
    // rotated glyphs.
    const int32_t boxBottom = bottom + lineHeight;
    std::string buffer;
    int64_t used = blank;
    auto flush = [&] {
        m_canvas->drawText(buffer, left, top, right - left + 1, boxBottom - top + 1, flags,
                           m_colour);
    };
    std::size_t pos = 0;
    const std::string& s = *text;
    while (left < right) {
        while (pos < s.size() && s[pos] == ' ') ++pos;
        if (pos >= s.size()) break;
        std::size_t end = s.find(' ', pos);
        if (end == std::string::npos) end = s.size();
        const std::string_view word(s.data() + pos, end - pos);
        pos = end;
        const int32_t w = stringWidth(word);
        // A column is closed only when it already holds a word, so a word longer than the column
        // is still placed whole rather than dropped.
        if (used + w + blank > available && !buffer.empty()) {
            flush();
            buffer.clear();
            used = blank;
            left += lineHeight;
            if (lineHeight <= 0) break;  // a font without height cannot advance
        }
        if (!buffer.empty()) {
            buffer += ' ';
            used += blank;
        }
        buffer.append(word);
        used += w;
    }
    // Words still waiting when the columns reach the right edge are not drawn.
    if (!buffer.empty() && left < right) flush();
}

int32_t JGraphics::measureText(const std::string& text, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t flags) {
    // Sideways is removed so the canvas measures a plain box, and the measure flag makes it answer
    // the laid-out height without drawing.
    flags = (boxFlags(text, flags) & ~kTextSideways) | kTextMeasure;
    return m_canvas->drawText(text, x, y, width, height, flags, m_colour);
}

// Each call moves to the next sheet and replaces the held graphics, so a JGraphics reference from
// an earlier call no longer refers to a live object.
JGraphics& JPrintJob::getPageGraphics() {
    JCanvas& canvas = nextPageCanvas();
    ++m_pages;
    m_graphics = std::make_unique<JGraphics>(canvas);
    return *m_graphics;
}

// ---- JGraphicsSurface ----

JGraphicsSurface::JGraphicsSurface(JGraphics* graphics) {
    if (graphics != nullptr) setGraphics(graphics);
}

// Truncates, not rounds: 96 dpi gives 37.79, so 37 dots per centimetre, and 300 dpi gives 118.
int32_t JGraphicsSurface::dotsPerCm(int32_t dpi) {
    return static_cast<int32_t>(std::trunc(dpi * 0.3937));
}

void JGraphicsSurface::setGraphics(JGraphics* graphics) {
    m_graphics = graphics;
    if (graphics != nullptr) {
        m_dotsPerCmX = m_dotsPerCmY = dotsPerCm(graphics->canvas().dotsPerInch());
    }
    // The screen never gets the print text offset; only beginPrintPage sets it.
    m_textOffsetY = 0;
}

// Paper sizes are in millimetres: a page 2480 pixels wide on 210 mm paper gives 2480 × 10 ÷ 210 =
// 118 dots per centimetre, and a size of zero or less keeps the value from the job's resolution.
JGraphics& JGraphicsSurface::beginPrintPage(JPrintJob& printJob, int32_t paperWidth,
                                            int32_t paperHeight, bool landscape) {
    JGraphics& graphics = printJob.getPageGraphics();
    m_graphics = &graphics;
    m_dotsPerCmX = m_dotsPerCmY = dotsPerCm(printJob.getResolution());
    JDimension size = printJob.getPageSize();
    // Both the paper and the reported page size are turned to landscape, so width is divided by
    // width even when only one of them came in portrait.
    if (landscape && paperWidth < paperHeight) std::swap(paperWidth, paperHeight);
    if (landscape && size.width < size.height) std::swap(size.width, size.height);
    if (paperWidth > 0) m_dotsPerCmX = size.width * 10 / paperWidth;
    if (paperHeight > 0) m_dotsPerCmY = size.height * 10 / paperHeight;
    m_textOffsetY = m_printTextOffset;
    return graphics;
}

void JGraphicsSurface::setZoom(int32_t percent) {
    m_zoom = percent <= 0 ? 1 : percent;
    // The divisor is integer: 100 % gives 100, 150 % gives 66, and zero or a negative zoom is
    // taken as 1 %, giving 10000.
    m_zoomDivisor = 10000 / m_zoom;
    if (m_zoomDivisor == 0) m_zoomDivisor = 1;  // a zoom above 10000 % cannot go finer
}

void JGraphicsSurface::setFont(const JFont& font, int32_t textFlags) {
    if (m_font)
        *m_font = font;
    else
        m_font = std::make_unique<JFont>(font);
    m_textFlags = textFlags;
    // The font is applied at once when graphics are attached; otherwise it is kept and applied by
    // the next restoreFont.
    restoreFont();
}

void JGraphicsSurface::restoreFont() {
    if (m_graphics == nullptr || !m_font) return;
    // Only flags exactly equal to the sideways style rotate the font, by 90.
    if (m_textFlags == kTextSidewaysStyle) {
        m_graphics->setRotatedFont(*m_font, m_zoom, 90);
    } else {
        m_graphics->setFont(*m_font, m_zoom);
    }
}

void JGraphicsSurface::setColour(JColor colour) {
    m_colour = colour;
    if (m_graphics != nullptr) m_graphics->setColor(colour);
}

void JGraphicsSurface::setLine(JLine line) {
    m_line = line;
    if (m_graphics == nullptr) return;
    int32_t width = line.width;
    // A width in logical units is scaled like a coordinate: 3 at 118 dots per centimetre and
    // divisor 100 is 3.54, so 4 pixels; zero, negative or thin-lines widths become 1 pixel.
    if (width > 0) width = mulDiv(width, m_dotsPerCmX, m_zoomDivisor);
    if (width <= 0 || hasFlags(kSurfaceThinLines)) width = 1;
    m_graphics->setLine(JLine{line.pattern, width});
}

int32_t JGraphicsSurface::deviceX(int32_t x) const {
    // The sum is widened to 64 bits before scaling, so a large origin plus offset cannot overflow
    // before mulDiv checks the result.
    return mulDiv(static_cast<int64_t>(m_originX) + m_offsetX + x, m_dotsPerCmX, m_zoomDivisor);
}
int32_t JGraphicsSurface::deviceY(int32_t y) const {
    return mulDiv(static_cast<int64_t>(m_originY) + m_offsetY + y, m_dotsPerCmY, m_zoomDivisor);
}

// Right and bottom are inclusive, hence the +1 in width and height.
JGraphicsSurface::Box JGraphicsSurface::shapeBox(int32_t left, int32_t top, int32_t right,
                                                 int32_t bottom) const {
    return {deviceX(left), deviceY(top),
            mulDiv(static_cast<int64_t>(right) - left + 1, m_dotsPerCmX, m_zoomDivisor),
            mulDiv(static_cast<int64_t>(bottom) - top + 1, m_dotsPerCmY, m_zoomDivisor)};
}

// Text boxes are one unit larger each way than shape boxes and are moved down by the text offset,
// which is also added to their height.
JGraphicsSurface::Box JGraphicsSurface::textBox(int32_t left, int32_t top, int32_t right,
                                                int32_t bottom) const {
    return {deviceX(left), deviceY(top + m_textOffsetY),
            mulDiv(static_cast<int64_t>(right) - left + 2, m_dotsPerCmX, m_zoomDivisor),
            mulDiv(static_cast<int64_t>(bottom) - top + 2 + m_textOffsetY, m_dotsPerCmY,
                   m_zoomDivisor)};
}

void JGraphicsSurface::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (m_graphics != nullptr)
        m_graphics->drawLine(deviceX(x1), deviceY(y1), deviceX(x2), deviceY(y2));
}

void JGraphicsSurface::drawRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (m_graphics == nullptr) return;
    const Box b = shapeBox(left, top, right, bottom);
    m_graphics->drawRect(b.x, b.y, b.width, b.height);
}
void JGraphicsSurface::fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (m_graphics == nullptr) return;
    const Box b = shapeBox(left, top, right, bottom);
    m_graphics->fillRect(b.x, b.y, b.width, b.height);
}
void JGraphicsSurface::drawOval(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (m_graphics == nullptr) return;
    const Box b = shapeBox(left, top, right, bottom);
    m_graphics->drawOval(b.x, b.y, b.width, b.height);
}
void JGraphicsSurface::fillOval(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (m_graphics == nullptr) return;
    const Box b = shapeBox(left, top, right, bottom);
    m_graphics->fillOval(b.x, b.y, b.width, b.height);
}

namespace {

// Whether the first n lines of a wrapped caption end inside a word that holds a digit, the rest
// of which is on the lines after them.
bool endsInsideAFigure(std::string_view text, const std::vector<std::string>& lines,
                       std::size_t n) {
    // Counts the non-blank characters of the first n lines, then walks the text over the same
    // count to find where the cut falls; this relies on the wrapped lines keeping the text's
    // non-blank characters in order.
    std::size_t shown = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (char c : lines[i])
            if (c != ' ' && c != '\r' && c != '\n') ++shown;
    std::size_t at = 0;
    for (; at < text.size() && shown > 0; ++at)
        if (text[at] != ' ' && text[at] != '\r' && text[at] != '\n') --shown;
    const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    // A cut at the very start, at the end or just before a blank falls between words, so no figure
    // is split.
    if (at == 0 || at >= text.size() || blank(text[at])) return false;
    std::size_t begin = at;
    while (begin > 0 && !blank(text[begin - 1])) --begin;
    std::size_t end = at;
    while (end < text.size() && !blank(text[end])) ++end;
    // The word around the cut counts as a figure when any of its characters is a digit.
    for (std::size_t i = begin; i < end; ++i)
        if (text[i] >= '0' && text[i] <= '9') return true;
    return false;
}

}  // namespace

// Answers the point size at which the text fits and leaves the graphics font at that size for the
// caller to draw with; `shown` gets the text, or for a caption the wrapped lines kept. The size
// steps down one point at a time and stops at kSmallestFitPoints.
int32_t JGraphicsSurface::fittingSize(const std::string& text, const Box& box, std::string& shown) {
    const TextWidthOf widthOf = [this](std::string_view t) { return m_graphics->stringWidth(t); };
    const bool caption = (m_textFlags & kTextCaption) != 0;
    // A caption's words that fit the box at the smallest size are never broken: the caption
    // shrinks until they fit whole. Only a word too long even then breaks inside.
    std::vector<std::string_view> keepWhole;
    // Words are measured once at the smallest size; any word wider than the box even there is left
    // out of the list and may be broken.
    if (caption && m_font->size > kSmallestFitPoints) {
        JFont floor = *m_font;
        floor.size = kSmallestFitPoints;
        m_graphics->setFont(floor, m_zoom);
        for (std::size_t pos = text.find_first_not_of(" \r\n"); pos != std::string::npos;) {
            const std::size_t end = std::min(text.find_first_of(" \r\n", pos), text.size());
            const std::string_view word = std::string_view(text).substr(pos, end - pos);
            if (widthOf(word) <= box.width) keepWhole.push_back(word);
            pos = text.find_first_not_of(" \r\n", end);
        }
        restoreFont();
    }
    int32_t size = m_font ? m_font->size : 0;
    const auto fits = [&]() {
        if (!caption) {
            shown = text;
            return widthOf(text) <= box.width;
        }
        // At the smallest size the whole-word rule no longer applies, so the caption wraps however
        // it must.
        if (size > kSmallestFitPoints)
            for (const std::string_view word : keepWhole)
                if (widthOf(word) > box.width) return false;
        const std::vector<std::string> lines = wrapCaption(text, box.width, widthOf);
        const auto firstLines = [&lines, &shown](std::size_t n) {
            shown.clear();
            for (std::size_t i = 0; i < n; ++i) {
                if (!shown.empty()) shown += '\n';
                shown += lines[i];
            }
        };
        // The height as the canvas lays the lines out, not an estimate of it.
        const int32_t flags = m_textFlags & ~(kTextCaption | kTextFit | kTextWhole);
        const auto fitsBox = [&] {
            return m_graphics->measureText(shown, box.x, box.y, box.width, box.height, flags) <=
                   box.height;
        };
        // All lines are tried first; then lines are dropped from the end until the rest fit,
        // always keeping at least one.
        firstLines(lines.size());
        if (fitsBox()) return true;
        // Whole lines only: a caption keeps the lines its box holds, and none is cut through.
        std::size_t n = lines.size();
        while (n > 1) {
            firstLines(--n);
            if (fitsBox()) break;
        }
        // Nor is a figure: a maximum "(50)" whose second piece has no room would read "(5".
        while (n > 1 && endsInsideAFigure(text, lines, n)) firstLines(--n);
        // False even after trimming, so the size is lowered again; at the smallest size the
        // trimmed lines are what is drawn.
        return false;
    };
    JFont smaller = *m_font;
    for (;;) {
        // The test runs before the floor check, so the smallest size is tried too, and a font
        // already below it is tried once at its own size.
        if (fits() || smaller.size <= kSmallestFitPoints) return smaller.size;
        size = --smaller.size;
        m_graphics->setFont(smaller, m_zoom);
    }
}

void JGraphicsSurface::drawText(const std::string* text, int32_t left, int32_t top, int32_t right,
                                int32_t bottom) {
    if (m_graphics == nullptr || text == nullptr) return;
    const Box b = textBox(left, top, right, bottom);
    const int32_t flags = m_textFlags & ~(kTextCaption | kTextFit | kTextWhole);
    // Fitting applies to upright captions, and to single-line fit text with no line break in it;
    // everything else is drawn as it comes.
    const bool fitted = m_font && (m_textFlags & kTextSideways) == 0 &&
                        ((m_textFlags & kTextCaption) != 0 ||
                         ((m_textFlags & kTextFit) != 0 && (m_textFlags & kTextSingleLine) != 0 &&
                          text->find_first_of("\r\n") == std::string::npos));
    if (!fitted) {
        m_graphics->drawText(text, b.x, b.y, b.width, b.height, flags);
        return;
    }
    std::string shown;
    const int32_t size = fittingSize(*text, b, shown);
    // A non-caption still too wide at the smallest size is replaced by hash marks filling the
    // width when it is marked whole or reads as a number, so a shortened number is never shown.
    if ((m_textFlags & kTextCaption) == 0 && size <= kSmallestFitPoints &&
        m_graphics->stringWidth(shown) > b.width &&
        ((m_textFlags & kTextWhole) != 0 || readsAsNumber(shown))) {
        // Past the floor a number or a result is never shown cut: marks say it is there.
        shown =
            hashMarks(b.width, [this](std::string_view t) { return m_graphics->stringWidth(t); });
    }
    m_graphics->drawText(&shown, b.x, b.y, b.width, b.height, flags);
    // Fitting left a smaller font selected; putting the surface's own font back keeps later cells
    // at their set size.
    if (size != m_font->size) restoreFont();
}

void JGraphicsSurface::drawSymbol(const std::string& text, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, const std::string& fontName) {
    if (m_graphics == nullptr) return;
    // The symbol font's height is the text box's height in device pixels, set raw so neither zoom
    // nor point conversion applies.
    const int32_t height =
        mulDiv(static_cast<int64_t>(bottom) - top + 2 + m_textOffsetY, m_dotsPerCmY, m_zoomDivisor);
    struct Restore {
        JGraphicsSurface* surface;
        // The destructor puts the surface's font back even when drawing throws.
        ~Restore() { surface->restoreFont(); }
    } restore{this};
    m_graphics->setFontRaw(JFont{fontName, kFontRegular, height});
    const Box b = textBox(left, top, right, bottom);
    m_graphics->drawText(&text, b.x, b.y, b.width, b.height,
                         kTextCentre | kTextVCentre | kTextSingleLine);
}

int32_t JGraphicsSurface::measureTextHeight(const std::string& text, int32_t left, int32_t top,
                                            int32_t right, int32_t bottom) {
    if (m_graphics != nullptr) {
        const Box b = textBox(left, top, right, bottom);
        const int32_t pixels =
            m_graphics->measureText(text, b.x, b.y, b.width, b.height, m_textFlags);
        // The canvas height is in device pixels and is turned back into logical units by the
        // inverse of the coordinate scaling.
        return mulDiv(pixels, m_zoomDivisor, m_dotsPerCmY);
    }
    // Without a canvas: whole lines of the estimated character width, broken at blanks.
    const int32_t size = m_font ? m_font->size : 10;
    const int32_t lineHeight = headlessLineHeight(size);
    if ((m_textFlags & kTextSingleLine) != 0) return lineHeight;
    const int64_t width = static_cast<int64_t>(right) - left + 2;
    const int32_t charWidth = std::max(1, headlessTextWidth(size, 1));
    const std::size_t perLine = static_cast<std::size_t>(std::max<int64_t>(1, width / charWidth));
    // Text with a CR is not wrapped, as boxFlags gives it no word break.
    const bool wraps = text.find('\r') == std::string::npos;
    int32_t lines = 0;
    std::size_t start = 0;
    // Each paragraph ends at CR, LF or CR LF, counted once, and an empty paragraph still counts
    // one line.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::size_t length = end - start;
        std::size_t taken = 0;
        do {
            ++lines;
            if (!wraps || length - taken <= perLine) break;
            // Cuts after the last blank within perLine characters, or hard at perLine when there
            // is none: with perLine 10, "aaaa bbbbbbb cc" takes "aaaa " then the remaining 10 fit,
            // giving 2 lines.
            std::size_t cut = text.rfind(' ', start + taken + perLine);
            std::size_t next = (cut != std::string::npos && cut > start + taken) ? cut + 1 - start
                                                                                 : taken + perLine;
            taken = next;
        } while (taken < length);
        if (end >= text.size()) break;
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines * lineHeight;
}

void JGraphicsSurface::drawImage(const JImage& image, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t dpi) {
    if (m_graphics == nullptr || !image.hasPicture()) return;
    int64_t width = static_cast<int64_t>(right) - left;
    int64_t height = static_cast<int64_t>(bottom) - top;
    // With a resolution the size comes from the image's pixels at 254 units per inch: 300 pixels
    // at 96 dpi give 794 units, whatever the box.
    if (dpi > 0) {
        width = mulDiv(image.getWidth(), 254, dpi);
        height = mulDiv(image.getHeight(), 254, dpi);
    }
    // Without a resolution the size is right minus left, without the +1 that shape boxes add.
    m_graphics->drawImage(image, deviceX(left), deviceY(top),
                          mulDiv(width, m_dotsPerCmX, m_zoomDivisor),
                          mulDiv(height, m_dotsPerCmY, m_zoomDivisor));
}

}  // namespace qo
