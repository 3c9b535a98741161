#pragma once

// A canvas that draws nothing and writes down every call, one line each, with fixed metrics: a
// font's pixel height is what was asked for, a character is half the character height wide and
// a text box's height is one line per line break. Tests compare its log; tools use it to see
// what a page would draw without a display.

#include <string>
#include <vector>

#include "pages/surface.h"

namespace qo {

class RecordingCanvas : public JCanvas {
public:
    explicit RecordingCanvas(int32_t dpi = 96) : m_dpi(dpi) {}

    int32_t dotsPerInch() const override { return m_dpi; }
    void setFont(const CanvasFont& font) override;
    int32_t stringWidth(std::string_view text) override;
    int32_t drawText(std::string_view text, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t flags, JColor colour) override;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CanvasPen& pen) override;
    void drawRect(int32_t x, int32_t y, int32_t width, int32_t height,
                  const CanvasPen& pen) override;
    void drawOval(int32_t x, int32_t y, int32_t width, int32_t height,
                  const CanvasPen& pen) override;
    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) override;
    void fillOval(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) override;
    void drawImage(const JImage& image, int32_t x, int32_t y, int32_t width,
                   int32_t height) override;

    const std::vector<std::string>& log() const { return m_log; }
    void clearLog() { m_log.clear(); }

private:
    void write(std::string line) { m_log.push_back(std::move(line)); }
    int32_t m_dpi;
    CanvasFont m_font;
    std::vector<std::string> m_log;
};

}  // namespace qo
