#pragma once

// The lowest layer of the page engine: colours, pens, fonts and pictures, the canvas port the
// front ends implement, and the drawing surface that maps page coordinates (0.1 mm, origin top
// left, y down) onto canvas pixels at a zoom. Every length that decides where something lands
// is computed here, so layout is the same on the screen, on paper and with no canvas at all.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qo {

// a * b / d with a 64-bit intermediate, rounded to nearest with halves away from zero; -1 when
// d is 0 or the result does not fit in 32 bits (the platform's MulDiv).
int32_t mulDiv(int64_t a, int64_t b, int64_t d);

// Text layout flags.
inline constexpr int32_t kTextCentre = 0x1;
inline constexpr int32_t kTextRight = 0x2;
inline constexpr int32_t kTextVCentre = 0x4;
inline constexpr int32_t kTextBottom = 0x8;
inline constexpr int32_t kTextWordBreak = 0x10;
inline constexpr int32_t kTextSingleLine = 0x20;
inline constexpr int32_t kTextNoClip = 0x100;
inline constexpr int32_t kTextMeasure = 0x400;
inline constexpr int32_t kTextNoPrefix = 0x800;
inline constexpr int32_t kTextSideways = 0x400000;
inline constexpr int32_t kTextSidewaysStyle = 0x400028;
// A caption: its lines break between words and inside a word only when the word alone is wider
// than the box, and the whole caption is drawn smaller when its lines are more than the box holds.
inline constexpr int32_t kTextCaption = 0x1000000;
// A table cell: a single line too wide for the box is drawn smaller, down to the floor size, and
// a number that still does not fit as "#" marks (the captions fit themselves too).
inline constexpr int32_t kTextFit = 0x2000000;
// With kTextFit: whatever the text, it is shown whole or as "#" marks (a cell of a column of
// results, where "N/A" cut to "N/" reads as something else).
inline constexpr int32_t kTextWhole = 0x4000000;

// The one surface flag: every line one device pixel wide.
inline constexpr int32_t kSurfaceThinLines = 0x10000;

struct JDimension {
    int32_t width = 0;
    int32_t height = 0;
};

struct JColor {
    int32_t value = 0;  // red + green * 256 + blue * 65536
    JColor() = default;
    JColor(int red, int green, int blue)
        : value((red & 255) + (green & 255) * 256 + (blue & 255) * 65536) {}
    int red() const { return value & 255; }
    int green() const { return (value >> 8) & 255; }
    int blue() const { return (value >> 16) & 255; }
    bool operator==(const JColor&) const = default;
};

struct JLine {
    int32_t pattern = 1;  // 1 solid, 2 dashed, 3 dotted
    int32_t width = 1;    // logical units; 0 or less is one device pixel
    bool operator==(const JLine&) const = default;
};

inline constexpr int32_t kFontRegular = 1;
inline constexpr int32_t kFontBold = 2;
inline constexpr int32_t kFontItalic = 4;

struct JFont {
    std::string name = "Times New Roman";
    int32_t style = kFontRegular;
    int32_t size = 10;  // points
    bool operator==(const JFont&) const = default;
};

// A decoded picture: 0xAARRGGBB pixels row by row from the top. Without pixels when the file
// could not be opened.
class JImage {
public:
    JImage() = default;
    JImage(int32_t width, int32_t height, std::vector<uint32_t> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}
    // By the ending, case-insensitive: ".bmp" a bitmap, ".jpg" a JPEG picture, anything else
    // nothing. A file that cannot be opened gives an image without a picture; a file that opens
    // but does not decode raises JIOException.
    static JImage load(const std::string& fileName);
    static JImage decodeBmp(std::string_view bytes);   // raises JIOException
    static JImage decodeJpeg(std::string_view bytes);  // raises JIOException
    // The JPEG library the pictures are decoded with, as its name and version.
    static std::string jpegLibraryVersion();

    bool hasPicture() const { return m_width > 0 && m_height > 0; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

// What a canvas needs to draw: device pixels throughout.
struct CanvasPen {
    int32_t pattern = 1;
    int32_t width = 1;
    JColor colour;
};

struct CanvasFont {
    std::string name;
    int32_t height = 0;  // pixels; negative asks for that character height
    bool bold = false;
    bool italic = false;
    int32_t angle = 0;  // degrees counter-clockwise
};

// The port to a real canvas (screen pane, printer page, PDF, or a recording in tests). Text is
// drawn in a box with the text layout flags, background transparent; with kTextMeasure it is
// only measured. Sideways text reaches the canvas already split into columns.
class JCanvas {
public:
    virtual ~JCanvas() = default;
    virtual int32_t dotsPerInch() const = 0;
    virtual int32_t fontPixelsPerInch() const { return dotsPerInch(); }
    virtual void setFont(const CanvasFont& font) = 0;
    virtual int32_t stringWidth(std::string_view text) = 0;
    // Answers the height the text takes in the box.
    virtual int32_t drawText(std::string_view text, int32_t x, int32_t y, int32_t width,
                             int32_t height, int32_t flags, JColor colour) = 0;
    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CanvasPen& pen) = 0;
    virtual void drawRect(int32_t x, int32_t y, int32_t width, int32_t height,
                          const CanvasPen& pen) = 0;
    virtual void drawOval(int32_t x, int32_t y, int32_t width, int32_t height,
                          const CanvasPen& pen) = 0;
    virtual void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) = 0;
    virtual void fillOval(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) = 0;
    virtual void drawImage(const JImage& image, int32_t x, int32_t y, int32_t width,
                           int32_t height) = 0;
};

class JFontMetrics;

// One canvas with the current colour and pen; the layer that lays sideways text out in columns.
class JGraphics {
public:
    explicit JGraphics(JCanvas& canvas) : m_canvas(&canvas) {}

    JCanvas& canvas() const { return *m_canvas; }
    void setColor(JColor colour) { m_colour = colour; }
    JColor color() const { return m_colour; }
    // The line as the canvas draws it: width already in pixels.
    void setLine(JLine line) { m_line = line; }
    JLine line() const { return m_line; }

    void setFont(const JFont& font, int32_t zoom);
    void setFontRaw(const JFont& font);
    void setRotatedFont(const JFont& font, int32_t zoom, int32_t angle);
    const CanvasFont& canvasFont() const { return m_font; }

    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void drawRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void drawOval(int32_t x, int32_t y, int32_t width, int32_t height);
    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void fillOval(int32_t x, int32_t y, int32_t width, int32_t height);
    void drawImage(const JImage& image, int32_t x, int32_t y, int32_t width, int32_t height);
    void drawText(const std::string* text, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t flags);
    int32_t measureText(const std::string& text, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t flags);

    // Line height in pixels of the current font: |h| + |h| / 10 for a character height h.
    int32_t getLineHeight() const;
    int32_t stringWidth(std::string_view text) const { return m_canvas->stringWidth(text); }

private:
    CanvasPen pen() const { return {m_line.pattern, m_line.width, m_colour}; }
    static int32_t boxFlags(std::string_view text, int32_t flags);
    JCanvas* m_canvas;
    JColor m_colour;
    JLine m_line;
    CanvasFont m_font;
};

// The printer service for one print job.
class JPrintJob {
public:
    virtual ~JPrintJob() = default;
    virtual void beginDocument() = 0;
    virtual void endDocument() = 0;
    // The canvas of the next page; advances the printer when a page was begun before.
    virtual JCanvas& nextPageCanvas() = 0;
    virtual JDimension getPageSize() const = 0;  // printable page in printer pixels
    virtual int32_t getResolution() const = 0;   // horizontal dots per inch
    virtual std::string toString() const = 0;    // the title

    // A graphics on the next page, owned by the job.
    JGraphics& getPageGraphics();
    int32_t pageCount() const { return m_pages; }

private:
    std::unique_ptr<JGraphics> m_graphics;
    int32_t m_pages = 0;
};

// Maps logical page units to the attached canvas at a zoom.
class JGraphicsSurface {
public:
    explicit JGraphicsSurface(JGraphics* graphics = nullptr);
    virtual ~JGraphicsSurface() = default;

    void setGraphics(JGraphics* graphics);
    JGraphics* graphics() const { return m_graphics; }
    JGraphics& beginPrintPage(JPrintJob& printJob, int32_t paperWidth, int32_t paperHeight,
                              bool landscape);

    static int32_t dotsPerCm(int32_t dpi);
    void setZoom(int32_t percent);
    int32_t getZoom() const { return m_zoom; }
    int32_t zoomDivisor() const { return m_zoomDivisor; }
    int32_t dotsPerCmX() const { return m_dotsPerCmX; }
    int32_t dotsPerCmY() const { return m_dotsPerCmY; }

    void setFlags(int32_t mask, bool on) { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
    void clearFlags(int32_t mask) { m_flags &= ~mask; }
    bool hasFlags(int32_t mask) const { return (m_flags & mask) == mask; }
    void setPrintTextOffset(int32_t units) { m_printTextOffset = units; }
    int32_t printTextOffset() const { return m_printTextOffset; }
    int32_t textOffsetY() const { return m_textOffsetY; }

    int32_t toDeviceX(int32_t units) const { return mulDiv(units, m_dotsPerCmX, m_zoomDivisor); }
    int32_t toLogicalX(int32_t pixels) const { return mulDiv(pixels, m_zoomDivisor, m_dotsPerCmX); }
    int32_t pixelsToUnitsAt100(int32_t pixels) const { return mulDiv(pixels, 100, m_dotsPerCmX); }

    void setFont(const JFont& font, int32_t textFlags);
    const JFont* font() const { return m_font.get(); }
    int32_t textFlags() const { return m_textFlags; }
    void setColour(JColor colour);
    JColor getColour() const { return m_colour; }
    void setLine(JLine line);
    JLine getLine() const { return m_line; }

    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void drawRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void drawOval(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void fillOval(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Draws the text in the box in the current style; in a style that fits its text, a single
    // line too wide for the box is drawn smaller down to the floor size, and past that a number
    // shows as "#" marks, and a caption wraps and shrinks until its lines fit the box's height.
    void drawText(const std::string* text, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);
    void drawSymbol(const std::string& text, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, const std::string& fontName);
    // Logical height the text needs at the box's width; without a canvas an estimate from the
    // point size (the same metrics as the style lists use).
    int32_t measureTextHeight(const std::string& text, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);
    void drawImage(const JImage& image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t dpi);

    int32_t deviceX(int32_t x) const;
    int32_t deviceY(int32_t y) const;

private:
    struct Box {
        int32_t x, y, width, height;
    };
    Box textBox(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    Box shapeBox(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    void restoreFont();
    // The point size at which the text fits the box (the current size when it fits as it is),
    // and the lines it is then drawn in; the size is the floor when it fits at none.
    int32_t fittingSize(const std::string& text, const Box& box, std::string& shown);

    JGraphics* m_graphics = nullptr;
    int32_t m_flags = 0;
    int32_t m_textFlags = 0;
    std::unique_ptr<JFont> m_font;
    JColor m_colour;
    JLine m_line;
    int32_t m_originX = 0, m_originY = 0, m_offsetX = 0, m_offsetY = 0;
    int32_t m_zoom = 100;
    int32_t m_zoomDivisor = 100;
    int32_t m_dotsPerCmX = 0;
    int32_t m_dotsPerCmY = 0;
    int32_t m_printTextOffset = 0;
    int32_t m_textOffsetY = 0;
};

// Text metrics without a canvas, in logical units: a line is 1.25 x the point size and a text
// 58.1 mm per 31 characters at 12 points.
int32_t headlessLineHeight(int32_t size);
int32_t headlessTextWidth(int32_t size, std::size_t length);

}  // namespace qo
