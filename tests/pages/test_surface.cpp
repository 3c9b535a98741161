// The surface arithmetic and the style lists: where every line, box and text lands in device
// pixels at a zoom, on screen and on a printer page, and the metrics used without a canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pages/page.h"
#include "pages/recording_canvas.h"
#include "pages/styles.h"
#include "pages/surface.h"

namespace qo {
namespace {

// A 96-dpi recording canvas, the graphics over it and a surface over the graphics. Members are
// built in declaration order, so each one exists before the next refers to it.
struct Screen {
    RecordingCanvas canvas{96};
    JGraphics graphics{canvas};
    JGraphicsSurface surface{&graphics};
};

TEST(SurfaceArithmetic, MulDivRoundsHalvesAwayFromZero) {
    // The result is a*b/c, rounded to nearest. 2100 * 37 / 100 is exactly 777, 5/2 = 2.5 gives 3,
    // -2.5 gives -3 and 7/3 = 2.33 gives 2. A zero divisor gives -1.
    EXPECT_EQ(mulDiv(2100, 37, 100), 777);
    EXPECT_EQ(mulDiv(5, 1, 2), 3);
    EXPECT_EQ(mulDiv(-5, 1, 2), -3);
    EXPECT_EQ(mulDiv(7, 1, 3), 2);
    EXPECT_EQ(mulDiv(1, 1, 0), -1);
    // Small and large operands round alike.
    EXPECT_EQ(mulDiv(5, 1, -2), -3);
    // -32767 * 32767 / 2 = -536838144.5, which rounds to -536838145. 32768 * 32767 / 3 =
    // 357903018.67, which rounds up. 2^31 * 2 does not fit in 32 bits and gives -1, as a zero
    // divisor does.
    EXPECT_EQ(mulDiv(-32767, 32767, 2), -536838145);
    EXPECT_EQ(mulDiv(32768, 32767, 3), 357903019);
    EXPECT_EQ(mulDiv(int64_t{1} << 31, 2, 1), -1);
}

TEST(SurfaceArithmetic, ZoomAndUnitConversions) {
    Screen s;
    // 96 / 2.54 = 37.8, and the fraction is dropped to give 37, not 38. toDeviceX(2100) is then
    // mulDiv(2100, 37, 100) = 777.
    EXPECT_EQ(JGraphicsSurface::dotsPerCm(96), 37);
    EXPECT_EQ(s.surface.dotsPerCmX(), 37);
    EXPECT_EQ(s.surface.toDeviceX(2100), 777);
    // The divisor is 10000 / zoom: 10000 / 30 = 333.3 gives 333. A zero or negative zoom gives
    // 10000, the divisor of zoom 1, and getZoom then reports 1.
    const std::vector<std::pair<int, int>> divisors = {
        {100, 100}, {50, 200}, {30, 333}, {0, 10000}, {-5, 10000}};
    for (auto [zoom, divisor] : divisors) {
        s.surface.setZoom(zoom);
        EXPECT_EQ(s.surface.zoomDivisor(), divisor) << zoom;
    }
    EXPECT_EQ(s.surface.getZoom(), 1);
    s.surface.setZoom(100);
    // The reverse conversions: 777 * 100 / 37 returns 2100 and 800 * 100 / 37 = 2162.2 gives 2162.
    EXPECT_EQ(s.surface.toLogicalX(777), 2100);
    EXPECT_EQ(s.surface.pixelsToUnitsAt100(800), 2162);
}

TEST(SurfaceArithmetic, PenWidthRule) {
    Screen s;
    struct Case {
        int zoom;
        JLine line;
        bool thin;
        int pixels;
    };
    // The pixel width is mulDiv(width, 37, zoom divisor), but never below 1. At zoom 200, 6 * 37 /
    // 50 = 4.44 gives 4. At zoom 10, 3 * 37 / 1000 = 0.11 still gives 1. A width of -1, or thin
    // lines, gives 1 at any zoom.
    const Case cases[] = {
        {100, {1, 6}, false, 2},  // mulDiv(6, 37, 100)
        {100, {1, -1}, false, 1}, {400, {1, -1}, false, 1}, {100, {2, 3}, false, 1},
        {200, {1, 6}, false, 4},  {100, {1, 6}, true, 1},   {10, {1, 3}, false, 1},
    };
    for (const Case& c : cases) {
        s.surface.setZoom(c.zoom);
        s.surface.setFlags(kSurfaceThinLines, c.thin);
        s.surface.setLine(c.line);
        EXPECT_EQ(s.graphics.line().width, c.pixels) << c.zoom << " " << c.line.width;
        EXPECT_EQ(s.graphics.line().pattern, c.line.pattern);
        EXPECT_EQ(s.surface.getLine(), c.line);  // the surface keeps the logical width
    }
}

TEST(SurfaceArithmetic, BoxesAndTextBoxes) {
    Screen s;
    s.surface.setFont(JFont{"Arial", kFontRegular, 10}, 0x20);
    s.canvas.clearLog();
    // A box's right and bottom are inclusive: 100..299 is 200 units, which is 74 pixels at 37 dots
    // per cm.
    s.surface.drawRect(100, 200, 299, 399);
    s.surface.drawLine(0, 0, 2100, 2970);
    const std::string text = "Name";
    s.surface.drawText(&text, 100, 200, 299, 399);
    // A null text must be accepted. Whatever it logs is cleared below along with the earlier
    // drawing.
    s.surface.drawText(nullptr, 100, 200, 299, 399);
    const std::string lines = "one\rtwo";
    s.surface.setFont(JFont{"Arial", kFontRegular, 10}, 0);
    s.canvas.clearLog();
    // The box 0..99 is 100 units, so 37 pixels each way.
    s.surface.drawText(&lines, 0, 0, 99, 99);
    s.surface.drawText(&text, 0, 0, 99, 99);
    const std::vector<std::string> expected = {
        "text 0 0 37 37 flags 00000800 colour 0 'one\rtwo'",  // no word break with a CR
        "text 0 0 37 37 flags 00000810 colour 0 'Name'",
    };
    EXPECT_EQ(s.canvas.log(), expected);
    s.canvas.clearLog();
    // The screen surface is no printer page, so the offset is ignored: the text lands at 37 74, as
    // an unshifted box would.
    s.surface.setPrintTextOffset(50);  // only printer pages take it
    s.surface.setFont(JFont{"Arial", kFontRegular, 10}, 0x21);
    s.canvas.clearLog();
    s.surface.drawText(&text, 100, 200, 299, 399);
    EXPECT_EQ(s.canvas.log().back(), "text 37 74 74 74 flags 00000821 colour 0 'Name'");
}

TEST(SurfaceArithmetic, ShapesPassConvertedBoxes) {
    Screen s;
    s.surface.setColour(JColor(255, 0, 0));
    s.surface.drawRect(100, 200, 299, 399);
    s.surface.fillOval(0, 0, 99, 99);
    // 2970 * 37 / 100 = 1098.9 rounds to 1099. The red colour logs as 255 on the pen and on the
    // filled oval.
    s.surface.drawLine(0, 0, 2100, 2970);
    const std::vector<std::string> expected = {
        "rect 37 74 74 74 pen 1 1 255",
        "filloval 0 0 37 37 255",
        "line 0 0 777 1099 pen 1 1 255",
    };
    EXPECT_EQ(s.canvas.log(), expected);
}

TEST(SurfaceArithmetic, FontHeightsFollowTheZoom) {
    Screen s;
    // At 96 dpi, 10 points is 10 * 96 / 72 = 13.3 pixels, logged as height -13 with bold set. The
    // line height is 14.
    s.surface.setFont(JFont{"Times New Roman", kFontRegular | kFontBold, 10}, 0x20);
    EXPECT_EQ(s.canvas.log().back(), "font Times New Roman -13 1 0 0");
    EXPECT_EQ(s.graphics.getLineHeight(), 14);
    // At zoom 50, 12 points is 16 pixels halved to 8. Italic is logged as 1, and the sideways
    // style turns the font 90.
    s.surface.setZoom(50);
    s.surface.setFont(JFont{"Arial", kFontItalic, 12}, kTextSidewaysStyle);
    EXPECT_EQ(s.canvas.log().back(), "font Arial -8 0 1 90");
}

TEST(SurfaceArithmetic, SidewaysTextIsSplitIntoColumns) {
    Screen s;
    // 10 points at 96 dpi: characters 6 pixels wide, lines 14 pixels apart.
    s.surface.setFont(JFont{"Arial", kFontRegular, 10}, kTextSidewaysStyle);
    s.canvas.clearLog();
    const std::string text = "aaaa bbbb  cccc";
    // A box 100 units wide and 60 high: a 37 x 23 pixel text box with 19 pixels of length.
    s.surface.drawText(&text, 0, 0, 99, 59);
    const std::vector<std::string> expected = {
        "text 0 0 37 34 flags 00000828 colour 0 'aaaa'",
        "text 14 0 23 34 flags 00000828 colour 0 'bbbb'",
        "text 28 0 9 34 flags 00000828 colour 0 'cccc'",
    };
    EXPECT_EQ(s.canvas.log(), expected);
}

TEST(SurfaceArithmetic, ImagesAtTheirResolutionOrStretched) {
    Screen s;
    const JImage image(300, 150, std::vector<uint32_t>(300 * 150));
    // When stretched, the 500 x 200 unit box becomes 185 x 74 pixels. At 300 dpi the 300 x 150
    // picture is one inch by half an inch, 254 x 127 units, so 93.98 and 46.99 pixels, which round
    // to 94 and 47.
    s.surface.drawImage(image, 100, 100, 600, 300, 0);
    s.surface.drawImage(image, 100, 100, 0, 0, 300);  // 254 x 127 units
    // An empty image logs nothing.
    s.surface.drawImage(JImage(), 0, 0, 10, 10, 0);
    const std::vector<std::string> expected = {"image 300 150 37 37 185 74",
                                               "image 300 150 37 37 94 47"};
    EXPECT_EQ(s.canvas.log(), expected);
}

// A 600-dpi job with a 4800 x 6800 dot page. Every page draws on the same canvas, and `begun`
// counts how many pages were asked for.
class FakePrintJob : public JPrintJob {
public:
    RecordingCanvas canvas{600};
    int begun = 0;
    void beginDocument() override {}
    void endDocument() override {}
    JCanvas& nextPageCanvas() override {
        ++begun;
        return canvas;
    }
    JDimension getPageSize() const override { return {4800, 6800}; }
    int32_t getResolution() const override { return 600; }
    std::string toString() const override { return "job"; }
};

TEST(SurfaceArithmetic, PrinterPagesStretchToThePrintableArea) {
    FakePrintJob job;
    JGraphicsSurface surface;
    surface.setPrintTextOffset(30);
    // Dots per cm is the page's dots times 10 over the paper's millimetres, with the fraction
    // dropped. 4800 * 10 / 210 = 228.6 and 6800 * 10 / 297 = 228.96 both give 228. The print text
    // offset set earlier appears as textOffsetY on the printer page.
    surface.beginPrintPage(job, 210, 297, false);
    EXPECT_EQ(surface.dotsPerCmX(), 228);  // 4800 * 10 / 210
    EXPECT_EQ(surface.dotsPerCmY(), 228);  // 6800 * 10 / 297
    EXPECT_EQ(surface.textOffsetY(), 30);
    // Landscape swaps the axes: the 6800 dots are spread over 297 mm across, and the 4800 over 210
    // mm down. Each beginPrintPage call counts as a page, so there are two.
    surface.beginPrintPage(job, 210, 297, true);
    EXPECT_EQ(surface.dotsPerCmX(), 6800 * 10 / 297);
    EXPECT_EQ(surface.dotsPerCmY(), 4800 * 10 / 210);
    EXPECT_EQ(job.pageCount(), 2);
}

TEST(SurfaceArithmetic, PrintingAPageRestoresTheScreen) {
    Screen s;
    JGraphicsPage page(&s.graphics);
    page.setZoom(50);
    FakePrintJob job;
    page.print(job, 210, false, 297);
    EXPECT_EQ(job.begun, 0);  // nothing to print without renderers
    auto renderer = std::make_unique<JElementRenderer>();
    renderer->addElement(
        std::make_unique<JPageElement>(JBounds(100, 100, 200, 200), std::nullopt, kBorderTop));
    page.addRenderer(std::move(renderer));
    page.print(job, 210, false, 297);
    EXPECT_EQ(job.begun, 1);
    EXPECT_EQ(job.canvas.log().back(),
              "line 228 228 456 228 pen 1 2 0");  // 228 dots per cm at zoom 100
    // Printing swaps in the printer's canvas and zoom, and afterwards the page is back on the
    // screen graphics at zoom 50 with 37 dots per cm.
    EXPECT_EQ(page.graphics(), &s.graphics);
    EXPECT_EQ(page.getZoom(), 50);
    EXPECT_EQ(page.dotsPerCmX(), 37);
}

TEST(Styles, ParseTextStyle) {
    // A text style is written as font, size, then letters. With no name given, the whole string
    // becomes the style's name.
    const JTextStyle a = parseTextStyle(std::nullopt, "Times New Roman,14,I,R");
    EXPECT_EQ(a.name, "Times New Roman,14,I,R");
    EXPECT_EQ(a.font, (JFont{"Times New Roman", kFontRegular | kFontItalic, 14}));
    EXPECT_EQ(a.textFlags, kTextRight);
    EXPECT_EQ(parseTextStyle(std::nullopt, "x,S,C").textFlags, 0x400029);
    const JTextStyle b = parseTextStyle("Big", "Arial,12,B,C");
    EXPECT_EQ(b.name, "Big");
    EXPECT_EQ(b.font, (JFont{"Arial", kFontRegular | kFontBold, 12}));
    EXPECT_EQ(b.textFlags, kTextCentre);
    // An empty font name falls back to Courier New. A size that is not a number, or does not fit,
    // falls back to 10.
    const JTextStyle c = parseTextStyle("c", ",V,M,zz,99999999999");
    EXPECT_EQ(c.font, (JFont{"Courier New", kFontRegular, 10}));
    EXPECT_EQ(c.textFlags, 0x25);
}

TEST(Styles, ListsReplaceByNameAndMeasureWithoutACanvas) {
    JTextStyles styles;
    // Defining a name that exists replaces that style in place. There are still two styles,
    // "TextDefault" stays at index 0, and lookups are case-sensitive.
    styles.defineTextStyle("TextDefault", "Times New Roman", kFontRegular, 10, 0x20);
    styles.defineTextStyle("Other", "Arial", kFontRegular, 12, 0);
    styles.defineTextStyle("TextDefault", "Arial", kFontBold, 12, 0x21);
    EXPECT_EQ(styles.size(), 2);
    EXPECT_EQ(styles.indexOf("TextDefault"), 0);
    EXPECT_EQ(styles.find("TextDefault")->font.name, "Arial");
    EXPECT_EQ(styles.find("textdefault"), nullptr);
    JGraphicsSurface headless;
    // Without a canvas, heights are in units: 10 points is 10 / 72 * 254 = 35.3, giving 35, and
    // the line height comes to 43.
    EXPECT_EQ(styles.textLineHeight("Other", headless), 52);  // round(12 / 72 * 254) = 42, + 10
    styles.defineTextStyle("Ten", "Arial", kFontRegular, 10, 0);
    EXPECT_EQ(styles.textLineHeight("Ten", headless), 43);
    EXPECT_EQ(styles.textWidth("Other", headless, std::string(31, 'x')), 581);
    // An unknown style name gives -1 for its height and false when selected.
    EXPECT_EQ(styles.textLineHeight("Nope", headless), -1);
    EXPECT_FALSE(styles.selectTextStyle("Nope", headless));
    Screen s;
    // On the 96-dpi screen the height comes from pixels: 14 * 100 / 37 = 37.8, which rounds to 38.
    EXPECT_EQ(styles.textLineHeight("Ten", s.surface), 47);  // 14 pixels = 38 units, + 9
    JColourStyles colours;
    colours.registerStandard();
    EXPECT_EQ(colours.find("Gray")->colour, colours.find("DkGray")->colour);
    EXPECT_EQ(colours.find("GraphBlue")->colour, JColor(148, 202, 252));
    // An unknown colour style leaves the surface colour black.
    colours.selectColourStyle("Unknown", s.surface);
    EXPECT_EQ(s.surface.getColour(), JColor(0, 0, 0));
}

}  // namespace
}  // namespace qo
