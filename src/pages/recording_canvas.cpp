/*
 * Turns each drawing call into one text line in the log, with its numbers in decimal, and answers
 * measuring calls from the font last set instead of from a device. setFont both logs the font and
 * keeps it, so stringWidth and drawText measure with the font of the latest setFont call; before
 * any such call they use a default CanvasFont.
 */
#include "pages/recording_canvas.h"

#include <cstdlib>

#include "foundation/qo_string.h"

namespace qo {
namespace {
// Puts one blank between values and none at either end, so {3, -1, 7} gives "3 -1 7" and an empty
// list gives an empty string.
std::string nums(std::initializer_list<int32_t> values) {
    std::string out;
    for (int32_t v : values) {
        if (!out.empty()) out += ' ';
        out += intToText(v);
    }
    return out;
}
// Starts with a blank so it can follow the coordinates directly, giving the pen's pattern, width
// and colour value in that order.
std::string penText(const CanvasPen& pen) {
    return " pen " + nums({pen.pattern, pen.width, pen.colour.value});
}
}  // namespace

void RecordingCanvas::setFont(const CanvasFont& font) {
    m_font = font;
    write("font " + font.name + " " +
          nums({font.height, font.bold ? 1 : 0, font.italic ? 1 : 0, font.angle}));
}

// Counts bytes, each half the absolute font height wide and at least 1: at height -14 "abc" is 3 ×
// 7 = 21, and at height 0 or ±1 each byte still counts 1.
int32_t RecordingCanvas::stringWidth(std::string_view text) {
    return static_cast<int32_t>(text.size()) * std::max(1, std::abs(m_font.height) / 2);
}

int32_t RecordingCanvas::drawText(std::string_view text, int32_t x, int32_t y, int32_t width,
                                  int32_t height, int32_t flags, JColor colour) {
    // A line ends at CR, LF or CR LF, as the real canvases break it.
    int32_t lines = 1;
    // A CR directly before an LF is counted once, at the LF; a break at the end adds an empty last
    // line, so "a\n" counts 2.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    // The height ignores the box width: no wrapping is simulated, only explicit line breaks count.
    const int32_t result = lines * std::abs(m_font.height);
    // Measuring calls leave the log unchanged, so a measureText made while fitting text logs
    // nothing.
    if ((flags & kTextMeasure) == 0) {
        write("text " + nums({x, y, width, height}) + " flags " +
              toHex8(static_cast<uint32_t>(flags)) + " colour " + intToText(colour.value) + " '" +
              std::string(text) + "'");
    }
    return result;
}

void RecordingCanvas::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               const CanvasPen& pen) {
    write("line " + nums({x1, y1, x2, y2}) + penText(pen));
}
void RecordingCanvas::drawRect(int32_t x, int32_t y, int32_t width, int32_t height,
                               const CanvasPen& pen) {
    write("rect " + nums({x, y, width, height}) + penText(pen));
}
void RecordingCanvas::drawOval(int32_t x, int32_t y, int32_t width, int32_t height,
                               const CanvasPen& pen) {
    write("oval " + nums({x, y, width, height}) + penText(pen));
}
void RecordingCanvas::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) {
    write("fillrect " + nums({x, y, width, height, colour.value}));
}
void RecordingCanvas::fillOval(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) {
    write("filloval " + nums({x, y, width, height, colour.value}));
}
void RecordingCanvas::drawImage(const JImage& image, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    // The image's own pixel size comes first, then the box it is drawn into.
    write("image " + nums({image.getWidth(), image.getHeight(), x, y, width, height}));
}

}  // namespace qo
