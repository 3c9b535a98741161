// Pages, elements and pagination: what lands on which page, element records, how an element
// draws, headers and footers, the document driver's stops, copying pages out and the zoom modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/string_table.h"
#include "page_fixture.h"
#include "pages/documents.h"
#include "pages/recording_canvas.h"

namespace qo {
namespace {

using testing::pageTexts;
using testing::RowFactory;

// Joins the rows "r<from>" to "r<to>" with '\x02', one row per line: lines(1, 3) is
// "r1\x02r2\x02r3", and from greater than to gives "".
std::string lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) {
        if (!text.empty()) text += '\x02';
        text += "r" + std::to_string(i);
    }
    return text;
}

TEST(Bounds, Operations) {
    JBounds b(10, 20, 5, 8);
    // normalise swaps corners so that left <= right and top <= bottom.
    b.normalise();
    EXPECT_EQ(b, JBounds(5, 8, 10, 20));
    b.grow(-20, 0);
    EXPECT_EQ(b, JBounds(-10, 8, 5, 20));
    b.translate(10, 2);
    EXPECT_EQ(b, JBounds(0, 10, 15, 22));
    // The right edge counts as inside: 15 is on it and 16 is past it. The width is right minus
    // left, 15.
    EXPECT_TRUE(b.contains(15, 10));
    EXPECT_FALSE(b.contains(16, 10));
    EXPECT_EQ(b.width(), 15);
    EXPECT_FALSE(b.isEmpty());
    b.clear();
    EXPECT_TRUE(b.isEmpty());
}

TEST(ElementRecords, ThirteenFieldsBothWays) {
    JPageElement e(JBounds(1, 2, 3, 4), std::string("Text"), 15);
    e.textStyle = "BodyLeft";
    // The thirteen fields are the four bounds, text, flags, field, text style, colour style, line
    // style, row, a twelfth number and a last text. Unset numbers print as -1, and unset styles
    // and texts print as empty.
    EXPECT_EQ(e.toString(), "1\t2\t3\t4\tText\t15\t-1\tBodyLeft\t\t\t-1\t-1\t");
    const auto named =
        JPageElement::fromRecord("5\t6\t7\t8\tscore\t9\t3\t\tRed\tLineSolidThick\t2\t1\t42");
    // When a thirteenth field is present, the fifth is read as the name and the thirteenth as the
    // text. An empty eighth field leaves the text style unset rather than empty, and toString
    // writes the record back unchanged.
    EXPECT_EQ(*named->name, "score");
    EXPECT_EQ(named->text, "42");
    EXPECT_EQ(named->bounds, JBounds(5, 6, 7, 8));
    EXPECT_EQ(named->field, 3);
    EXPECT_EQ(named->textStyle, std::nullopt);
    EXPECT_EQ(named->colourStyle, "Red");
    EXPECT_EQ(named->row, 2);
    EXPECT_EQ(named->toString(), "5\t6\t7\t8\tscore\t9\t3\t\tRed\tLineSolidThick\t2\t1\t42");
    // Missing coordinate fields read as 0, the non-numeric "x" also gives 0, and there is no text,
    // yet a short record still yields an element.
    const auto shortRecord = JPageElement::fromRecord("5\t6\tx");
    EXPECT_EQ(shortRecord->bounds, JBounds(5, 6, 0, 0));
    EXPECT_EQ(shortRecord->text, std::nullopt);
    // A picture writes its file and dpi as "logo.bmp:300" in the text field, with flags 0.
    const JPageBMPElement picture(JBounds(0, 0, 10, 10), "logo.bmp", 300);
    EXPECT_EQ(picture.toString().rfind("0\t0\t10\t10\tlogo.bmp:300\t0\t", 0), 0U);
}

struct DrawnPage {
    RecordingCanvas canvas{255};  // 100 dots per cm: one unit is one pixel at zoom 100
    JGraphics graphics{canvas};
    JGraphicsPage page{&graphics};
    DrawnPage() {
        page.colourStyles();
        // BodyLeft is the only text style defined here, so elements that name it get Arial at 10.
        page.textStyles().defineTextStyle("BodyLeft", "Arial", kFontRegular, 10, 0x20);
    }
    // Clears the log before drawing so each call sees only its own output. It drops lines that
    // start with "font" so the expectations do not depend on font selection.
    std::vector<std::string> draw(JPageElement& e) {
        canvas.clearLog();
        e.draw(page);
        std::vector<std::string> out;
        for (const auto& line : canvas.log()) {
            if (line.rfind("font", 0) != 0) out.push_back(line);
        }
        return out;
    }
};

TEST(ElementDrawing, BordersShadingAndTextBoxes) {
    DrawnPage d;
    EXPECT_EQ(d.page.dotsPerCmX(), 100);
    JPageElement e(JBounds(100, 200, 400, 300), std::string("Ann"), 0x40 | 0x9);
    e.textStyle = "BodyLeft";
    // With flags 0x40 | 0x9 the box is shaded, its top and bottom edges are drawn, and the text
    // comes last. fillrect sizes are inclusive, 400 - 100 + 1 = 301 by 101, and the text is inset
    // 10 from the left and 2 from the top.
    const std::vector<std::string> expected = {
        "fillrect 100 200 301 101 14671839",
        "line 100 200 400 200 pen 1 1 0",
        "line 100 300 400 300 pen 1 1 0",
        "text 110 202 292 100 flags 00000820 colour 0 'Ann'",
    };
    EXPECT_EQ(d.draw(e), expected);
    e.flags = 0x2000;
    // With 0x2000 alone the text starts at the box's left edge with no inset and is 302 wide.
    EXPECT_EQ(d.draw(e).back(), "text 100 202 302 100 flags 00000820 colour 0 'Ann'");
    e.flags = 0x4000 | 0x20;
    // With 0x4000 | 0x20 the text starts 3 above the box's top and is 105 tall.
    EXPECT_EQ(d.draw(e).back(), "text 100 197 292 105 flags 00000820 colour 0 'Ann'");
    e.flags = kFilled | kOval | kBorders;
    e.colourStyle = "Red";
    // An oval filled in the colour style Red is drawn first, with value 255.
    EXPECT_EQ(d.draw(e).front(), "filloval 100 200 301 101 255");
}

TEST(ElementDrawing, MarkersOnlyInReportTextAndBounded) {
    DrawnPage d;
    // A teacher's text is printed as it is, whatever it says.
    JPageElement name(JBounds(0, 0, 99, 49), std::string("gridx=4000000000"), 0);
    name.textStyle = "BodyLeft";
    EXPECT_EQ(d.draw(name), std::vector<std::string>{
                                "text 10 2 91 49 flags 00000820 colour 0 'gridx=4000000000'"});
    // Text set in code is never read as a style definition: it draws one text line, and no "Big"
    // style appears.
    JPageElement style(JBounds(0, 0, 99, 49), std::string("style:Big:Arial,14,B"), 0);
    EXPECT_EQ(d.draw(style).size(), 1U);
    EXPECT_EQ(d.page.textStyles().find("Big"), nullptr);

    // An element read with fromRecord obeys markers in either case. GRIDX=4 splits the 99-wide box
    // into four columns, with lines at 25, 50 and 75, and gridy=2 adds one line at 25.
    auto grid = JPageElement::fromRecord("0\t0\t99\t49\tGRIDX=4 gridy=2");
    const std::vector<std::string> gridLines = {
        "line 25 0 25 49 pen 1 1 0",
        "line 50 0 50 49 pen 1 1 0",
        "line 75 0 75 49 pen 1 1 0",
        "line 0 25 99 25 pen 1 1 0",
    };
    const auto drawn = d.draw(*grid);
    EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 4), gridLines);
    // The 4000000000 requested columns shrink to the box's 99 units.
    auto huge = JPageElement::fromRecord("0\t0\t99\t49\tgridx=4000000000");
    EXPECT_EQ(d.draw(*huge).size(), 99U + 1U);  // one line per unit at most, and the text

    // A style marker whose own name is in the text style field defines that style and draws
    // nothing. The definition lands in the page's style table, and "B" makes it bold.
    auto defines = JPageElement::fromRecord("0\t0\t99\t49\tstyle:Big:Arial,14,B\t0\t-1\tBig");
    EXPECT_TRUE(d.draw(*defines).empty());
    ASSERT_NE(d.page.textStyles().find("Big"), nullptr);
    EXPECT_EQ(d.page.textStyles().find("Big")->font,
              (JFont{"Arial", kFontRegular | kFontBold, 14}));
}

TEST(Pagination, RowsPerPageAndPageEnds) {
    JRenderGraphicsPages doc;
    RowFactory rows;
    // 2770 units between the margins, 100-unit rows: 27 rows a page.
    EXPECT_EQ(doc.renderAll(lines(1, 60), 1, rows, nullptr, nullptr), RenderEnd::Complete);
    // 60 rows split into 27, 27 and 6, so the second page opens with r28.
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(pageTexts(*doc.pageAt(0)).size(), 27U);
    EXPECT_EQ(pageTexts(*doc.pageAt(1)).front(), "r28");
    EXPECT_EQ(pageTexts(*doc.pageAt(2)).size(), 6U);
}

TEST(Pagination, PageEndLinesAndEmptyPieces) {
    JRenderGraphicsPages doc;
    RowFactory rows;
    // A line that holds only '\x03' ends the page, and the empty lines around it add no rows.
    doc.renderAll(
        "A\x02\x03\x02"
        "B",
        1, rows, nullptr, nullptr);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pageTexts(*doc.pageAt(0)), std::vector<std::string>{"A"});
    EXPECT_EQ(pageTexts(*doc.pageAt(1)), std::vector<std::string>{"B"});
    doc.clear();
    // Leading, repeated and trailing '\x01' and '\x02' make empty pieces, which are dropped, so
    // the three rows share one page.
    doc.renderAll(
        "\x01\x01"
        "A\x02\x02\x02"
        "B\x01\x01"
        "C\x01",
        1, rows, nullptr, nullptr);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(pageTexts(*doc.pageAt(0)), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(Pagination, UnsplittableSectionsMoveWholeOrStopTheDocumentAloud) {
    JRenderGraphicsPages doc;
    RowFactory whole(100, false);
    // Five rows fit; thirty never fit on any page.
    const auto end = doc.renderAll(lines(1, 5) + "\x01" + lines(6, 35), 1, whole, nullptr, nullptr);
    // The thirty rows need 3000 units, more than the 2770 of an empty page. Page 2 therefore stays
    // empty, and the render ends with NoProgress and a message naming that page.
    EXPECT_EQ(end, RenderEnd::NoProgress);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pageTexts(*doc.pageAt(0)).size(), 5U);
    EXPECT_TRUE(pageTexts(*doc.pageAt(1)).empty());
    EXPECT_EQ(doc.lastMessage(),
              " The report stops after page 2: what is left does not fit on an empty page.");
    doc.clear();
    // Twenty-five rows, 2500 units, fit on an empty page, so the section moves whole to page 2 and
    // starts there with r6.
    EXPECT_EQ(doc.renderAll(lines(1, 5) + "\x01" + lines(6, 30), 1, whole, nullptr, nullptr),
              RenderEnd::Complete);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pageTexts(*doc.pageAt(1)).front(), "r6");
}

TEST(Pagination, FillingWithBlankRows) {
    JRenderGraphicsPages doc;
    RowFactory filling(100, true, 0x21);
    doc.renderAll(
        "a\tb\x02"
        "c\td",
        1, filling, nullptr, nullptr);
    ASSERT_EQ(doc.pageCount(), 1);
    const auto texts = pageTexts(*doc.pageAt(0));
    // Blank rows fill the page up to its 27 rows of two cells, giving 54 texts, and the last text
    // is a blank.
    EXPECT_EQ(texts.size(), 27U * 2);
    EXPECT_EQ(texts.back(), " ");
    doc.clear();
    doc.renderAll(
        "abc\x02"
        "def",
        1, filling, nullptr, nullptr);
    EXPECT_EQ(pageTexts(*doc.pageAt(0)).size(), 2U);  // a blank copy of one cell holds only blanks
    doc.clear();
    RowFactory flat(0, true, 0x21);  // rows without height must not fill for ever
    doc.renderAll("a\tb", 1, flat, nullptr, nullptr);
    // The row's two cells plus one blank row of two: with rows of no height, filling stops after a
    // single row.
    EXPECT_EQ(pageTexts(*doc.pageAt(0)).size(), 4U);
}

// The three '\x02'-separated parts go to HeaderLeft, HeaderCentre and HeaderRight, as the next
// test checks.
class FixedHeader : public JHeaderRendererFactory {
public:
    std::string headerText() override {
        return "Title\x02"
               "Class 7A\x02"
               "12 March";
    }
};

// Returns text whatever page number it is asked for.
class FixedFooter : public JFooterRendererFactory {
public:
    std::string text;
    std::string footerText(int32_t) override { return text; }
};

TEST(HeadersAndFooters, ThreePartsOnOneLine) {
    JRenderGraphicsPages doc;
    RowFactory rows;
    FixedHeader header;
    FixedFooter footer;
    footer.text = "Page 3";
    doc.renderAll("x", 1, rows, &footer, &header);
    JGraphicsPage& page = *doc.pageAt(0);
    // With both a header and a footer, the page's renderers come in the order header, footer,
    // body: rendererAt(0), (1) and (2).
    JElementRenderer& h = static_cast<JElementRenderer&>(page.rendererAt(0));
    ASSERT_EQ(h.elementCount(), 3);
    const char* styles[] = {"HeaderLeft", "HeaderCentre", "HeaderRight"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.elementAt(i)->bounds, JBounds(100, 100, 2000, 135));  // 8 points: 28 + 7
        EXPECT_EQ(h.elementAt(i)->textStyle, styles[i]);
        EXPECT_EQ(h.elementAt(i)->kind, kKindHeader);
    }
    JElementRenderer& f = static_cast<JElementRenderer&>(page.rendererAt(1));
    ASSERT_EQ(f.elementCount(), 1);
    // The footer is 35 tall like the header and ends at 2870, the bottom of the content area. The
    // body starts at the header's bottom, 135.
    EXPECT_EQ(f.elementAt(0)->bounds, JBounds(100, 2835, 2000, 2870));
    EXPECT_EQ(f.elementAt(0)->textStyle, "FooterCentre");
    JElementRenderer& body = static_cast<JElementRenderer&>(page.rendererAt(2));
    EXPECT_EQ(body.elementAt(0)->bounds.top, 135);

    doc.clear();
    footer.text =
        "Printed\x02"
        "Page 1";
    // Without a header the footer is renderer 0. A two-part footer uses the left and right styles
    // on one shared line, with no centre part.
    doc.renderAll("x", 1, rows, &footer, nullptr);
    JElementRenderer& two = static_cast<JElementRenderer&>(doc.pageAt(0)->rendererAt(0));
    ASSERT_EQ(two.elementCount(), 2);
    EXPECT_EQ(two.elementAt(0)->textStyle, "FooterLeft");
    EXPECT_EQ(two.elementAt(1)->textStyle, "FooterRight");
    EXPECT_EQ(two.elementAt(1)->bounds, two.elementAt(0)->bounds);
}

TEST(HeadersAndFooters, StandardTextsCarryDateTimeAndPageNumber) {
    // Fixing the locale, the time zone and SOURCE_DATE_EPOCH makes the header's date text the same
    // on every run. The left and centre parts are blanks.
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("SOURCE_DATE_EPOCH", "1418000400", 1);
    JHeaderRendererFactory header;
    EXPECT_EQ(header.headerText(), " \x02 \x02Monday, 8 December 2014, 01:00");
    // Unset so the fixed time does not reach later code. The footer needs only the page number.
    unsetenv("SOURCE_DATE_EPOCH");
    JFooterRendererFactory footer;
    EXPECT_EQ(footer.footerText(7), "Page 7");
}

TEST(Documents, ExportToTable) {
    JRenderGraphicsPages doc;
    RowFactory rows;
    FixedHeader header;
    FixedFooter footer;
    footer.text = "Page 1";
    doc.renderAll(
        "Ann\t17\x02"
        "Bob\t12",
        1, rows, &footer, &header);
    JTable table;
    // Row 0 holds the header's three parts and row 1 is empty. Rows 2 and 3 hold the body rows
    // cell by cell, row 4 has no cell at all, and row 5 holds the footer.
    doc.pageAt(0)->exportTo(table);
    EXPECT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.get(0, 0), "Title");
    EXPECT_EQ(table.get(0, 2), "12 March");
    EXPECT_EQ(table.get(1, 0), "");
    EXPECT_EQ(table.get(2, 0), "Ann");
    EXPECT_EQ(table.get(2, 1), "17");
    EXPECT_EQ(table.get(3, 1), "12");
    EXPECT_FALSE(table.hasCell(4, 0));
    EXPECT_EQ(table.get(5, 0), "Page 1");
}

TEST(Documents, ZoomModesAndNavigation) {
    RecordingCanvas canvas(96);
    JGraphics screen(canvas);
    JRenderGraphicsPages doc(&screen);
    JGraphicsPage page(&screen);
    // Each mode changes only the zoom that zoomFor works out for page, with the window kept at 820
    // by 600.
    doc.setZoomMode(3, 820, 600);
    EXPECT_EQ(doc.zoomFor(page), 102);
    doc.setZoomMode(2, 820, 600);
    EXPECT_EQ(doc.zoomFor(page), 52);  // mulDiv(580, 100, 37) = 1568, x 100 / 2970
    doc.setZoomMode(1, 820, 600);
    EXPECT_EQ(doc.zoomFor(page), 100);
    RowFactory rows;
    doc.renderAll(lines(1, 60), 1, rows, nullptr, nullptr);
    EXPECT_EQ(doc.currentPage(), doc.pageAt(0));
    // previousPage on the first page stays there. Three nextPage calls from page 0 stop on the
    // last of the three pages, and a fourth page is null.
    doc.previousPage();
    EXPECT_FALSE(doc.hasPrevious());
    doc.nextPage();
    doc.nextPage();
    doc.nextPage();
    EXPECT_EQ(doc.currentPage(), doc.pageAt(2));
    EXPECT_FALSE(doc.hasNext());
    EXPECT_EQ(doc.pageAt(3), nullptr);
}

TEST(Documents, PageLimitAndStopRequestSaySo) {
    JRenderGraphicsPages doc;
    // Each row is 2770 tall, the whole height between the margins, so it takes a page of its own.
    RowFactory tall(2770);
    int announced = 0;
    // onPageAdded gets each new page's count, so announced ends at the last page added.
    doc.onPageAdded = [&](int n) { announced = n; };
    EXPECT_EQ(doc.pageLimit, 10000);
    doc.pageLimit = 40;
    // 41 one-page rows against a limit of 40: 40 pages are kept, and the message says the rest was
    // cut.
    EXPECT_EQ(doc.renderAll(lines(1, 41), 1, tall, nullptr, nullptr), RenderEnd::PageLimit);
    EXPECT_EQ(doc.pageCount(), 40);
    EXPECT_EQ(announced, 40);
    EXPECT_EQ(doc.lastMessage(),
              " The report has more than 40 pages: only the first 40 are shown.");
    doc.clear();
    // Exactly 40 rows reach the limit without passing it, so the render completes with no message.
    EXPECT_EQ(doc.renderAll(lines(1, 40), 1, tall, nullptr, nullptr), RenderEnd::Complete);
    EXPECT_EQ(doc.lastMessage(), "");
    doc.clear();
    // The stop check is asked during layout. Once it is true at three pages, rendering stops there
    // and the rendering flag is cleared.
    doc.stopRequested = [&] { return doc.pageCount() >= 3; };
    EXPECT_EQ(doc.renderAll(lines(1, 100), 1, tall, nullptr, nullptr), RenderEnd::Stopped);
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_FALSE(doc.hasFlags(kDocRendering));
}

// A document with a page writer hands over each page as it is laid out, the same pages a held
// document keeps, and holds none of them: the count, page numbers and page limit go on as before.
TEST(Documents, APageWriterTakesEachPageAndTheDocumentLetsItGo) {
    RowFactory rows;
    JFooterRendererFactory footer;
    JRenderGraphicsPages held;
    held.renderAll(lines(1, 60), 1, rows, &footer, nullptr);
    JRenderGraphicsPages streamed;
    std::vector<std::vector<std::string>> written;
    // The writer gets each page while that page is still the document's last one, as the check
    // inside it asserts.
    streamed.pageWriter = [&](JGraphicsPage& page) {
        written.push_back(pageTexts(page));
        EXPECT_EQ(streamed.pageAt(streamed.pageCount() - 1), &page);
    };
    EXPECT_EQ(streamed.renderAll(lines(1, 60), 1, rows, &footer, nullptr), RenderEnd::Complete);
    ASSERT_EQ(streamed.pageCount(), 3);
    ASSERT_EQ(written.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        // The streamed pages hold the same texts as the held document's pages, and none of them
        // can be reached afterwards.
        EXPECT_EQ(written[static_cast<std::size_t>(i)], pageTexts(*held.pageAt(i)));
        EXPECT_EQ(streamed.pageAt(i), nullptr);
    }
    // Footer numbering continues past pages already handed away, so the third page reads "Page 3".
    EXPECT_NE(std::find(written[2].begin(), written[2].end(), "Page 3"), written[2].end());
    EXPECT_EQ(streamed.currentPage(), nullptr);

    streamed.clear();
    written.clear();
    // The limit also counts pages handed to the writer: with a limit of 2, only two pages are
    // written and the render ends at PageLimit.
    streamed.pageLimit = 2;
    EXPECT_EQ(streamed.renderAll(lines(1, 60), 1, rows, &footer, nullptr), RenderEnd::PageLimit);
    EXPECT_EQ(streamed.pageCount(), 2);
    EXPECT_EQ(written.size(), 2U);
}

}  // namespace
}  // namespace qo
