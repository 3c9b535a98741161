// Making a text fit its cell: captions wrap between words and break a word only when it alone
// is too wide, into even pieces; a single line is drawn smaller down to the floor size, and a
// number that still does not fit shows as "#" marks, never as a part of itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/recording_canvas.h"
#include "pages/surface.h"
#include "pages/text_fit.h"

namespace qo {
namespace {

TEST(TextFit, CaptionsWrapBetweenWordsAndBreakOnlyAWordTooWide) {
    const TextWidthOf oneEach = [](std::string_view t) { return static_cast<int32_t>(t.size()); };
    const struct {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Test 1", 10, {"Test 1"}},
        {"Semester Examination", 12, {"Semester", "Examination"}},
        {"Weighted Total", 7, {"Weig", "hted", "Total"}},  // not "Weighte" "d"
        {"Assignment", 9, {"Assig", "nment"}},
        {"Practical Investigation", 6, {"Pract", "ical", "Inves", "tigat", "ion"}},
        {"  ", 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrapCaption(c.text, c.width, oneEach), c.lines);
    }
}

TEST(TextFit, NumbersAreTheTextsThatShowAsMarks) {
    for (const char* number : {"100", "15.3", "=11", "-2", "e45", "!17", "85%", "06/01/14"})
        EXPECT_TRUE(readsAsNumber(number)) << number;
    for (const char* text : {"", "Abs", "n.a.", "Smith", "A", "N/A"})
        EXPECT_FALSE(readsAsNumber(text)) << text;
}

TEST(TextFit, ASingleLineShrinksThenShowsMarksWhenANumber) {
    // 96 dpi: 10 points are 13 pixels high and 6 wide a character in the recording canvas.
    RecordingCanvas canvas{96};
    JGraphics graphics{canvas};
    JGraphicsSurface surface{&graphics};
    // What was drawn, and the font heights it was drawn at, the last being the one restored.
    const auto drawn = [&](const std::string& text, int32_t right) {
        surface.setFont(JFont{"Arial", kFontRegular, 10}, 0x22 | kTextFit);
        canvas.clearLog();
        surface.drawText(&text, 0, 0, right, 40);
        std::string out;
        for (const std::string& line : canvas.log()) {
            if (line.rfind("font Arial ", 0) == 0)
                out += line.substr(11, line.find(' ', 11) - 11) + " ";
            else if (line.rfind("text ", 0) == 0)
                out += line.substr(line.find('\'')) + " ";
        }
        return out;
    };
    EXPECT_EQ(drawn("100", 99), "'100' ");                        // fits: drawn as it is
    EXPECT_EQ(drawn("100", 39), "-12 -11 '100' -13 ");            // 15 pixels: at 8 points
    EXPECT_EQ(drawn("100", 19), "-12 -11 -9 -8 '##' -13 ");       // 8: marks, never "10"
    EXPECT_EQ(drawn("Smith", 19), "-12 -11 -9 -8 'Smith' -13 ");  // a name is clipped
    // Outside a table (a graph's label, a paragraph) the text keeps its style's size.
    const std::string label = "Median";
    surface.setFont(JFont{"Arial", kFontRegular, 10}, 0x20);
    canvas.clearLog();
    surface.drawText(&label, 0, 0, 19, 40);
    EXPECT_EQ(canvas.log().size(), 1u);
}

// The text a 10-point caption is drawn as in a box of that right and bottom edge.
std::string drawnCaption(const std::string& caption, int32_t right, int32_t bottom) {
    RecordingCanvas canvas{96};
    JGraphics graphics{canvas};
    JGraphicsSurface surface{&graphics};
    surface.setFont(JFont{"Arial", kFontRegular, 10}, kTextCaption);
    canvas.clearLog();
    surface.drawText(&caption, 0, 0, right, bottom);
    std::string drawn;
    for (const std::string& line : canvas.log())
        if (line.rfind("text ", 0) == 0) drawn = line.substr(line.find('\''));
    return drawn;
}

// A caption shrinks before it breaks a word that fits whole at the smallest size.
TEST(TextFit, ACaptionShrinksSoAWordThatFitsIsNotBroken) {
    EXPECT_EQ(drawnCaption("Test Avg", 53, 200), "'Test\nAvg'");
}

TEST(TextFit, ACaptionTooLongForItsBoxKeepsTheLinesThatFitWhole) {
    // At the smallest size the box holds two lines of the caption's pieces: no third is cut.
    EXPECT_EQ(drawnCaption("Semester Examination", 39, 40), "'Sem\nest'");
    // A figure shows whole or not at all: "(50)" is not left as "(5".
    EXPECT_EQ(drawnCaption("Ab (50)", 39, 40), "'Ab'");
}

}  // namespace
}  // namespace qo
