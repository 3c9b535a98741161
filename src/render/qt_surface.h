#pragma once

// The page engine's canvas drawn with QPainter, and a print job that gives it a page of an image.
// Page text is Windows-1252 bytes; the fonts reports name are mapped to their metric-compatible
// free twins, so a page measures the same wherever it is drawn.

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pages/surface.h"

namespace qo {

// "Times New Roman" to "Liberation Serif", "Arial" to "Liberation Sans", "Courier New" to
// "Liberation Mono"; other names stay as they are.
QString mappedFontFamily(std::string_view name);

// The text as the font draws it: the symbol fonts' letters become the glyphs they stand for
// (the Wingdings "l" a bullet), every other font's bytes their Windows-1252 characters.
QString canvasText(std::string_view bytes, std::string_view fontName);

class QtCanvas : public JCanvas {
public:
    // The painter draws on a device of that many dots per inch.
    QtCanvas(QPainter& painter, int32_t dpi) : m_painter(&painter), m_dpi(dpi) {}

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

private:
    // The glyph and advance of each of the 256 bytes in one font: a line of table text is laid
    // out from these without shaping, which is what makes ten thousand pages quick to draw.
    struct Glyphs {
        QRawFont raw;
        quint32 glyph[256] = {};
        double advance[256] = {};
        bool missing[256] = {};
        double ascent = 0, descent = 0;
    };
    Glyphs& glyphsFor(const QFont& font);
    // The single-line width when every byte has a glyph, else -1.
    double lineWidth(std::string_view text) const;
    int32_t drawLaidOut(const QString& text, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t flags);
    void usePen(const CanvasPen& pen);
    QPainter* m_painter;
    int32_t m_dpi;
    QFont m_font;
    std::string m_fontName;
    int32_t m_angle = 0;
    std::map<std::string, std::unique_ptr<Glyphs>> m_glyphs;
    Glyphs* m_current = nullptr;
    bool m_textPen = false;  // whether the painter's pen is the text colour below
    QRgb m_textColour = 0;
};

// A print job that draws each page into an image, white paper first.
class ImagePrintJob : public JPrintJob {
public:
    ImagePrintJob(int32_t paperWidthMm, int32_t paperHeightMm, bool landscape, int32_t dpi = 96);
    ~ImagePrintJob() override;

    void beginDocument() override {}
    void endDocument() override;
    JCanvas& nextPageCanvas() override;
    JDimension getPageSize() const override { return m_pixels; }
    int32_t getResolution() const override { return m_dpi; }
    std::string toString() const override { return "image"; }

    const std::vector<QImage>& images() const { return m_images; }

private:
    int32_t m_dpi;
    JDimension m_pixels;
    std::vector<QImage> m_images;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtCanvas> m_canvas;
};

}  // namespace qo
