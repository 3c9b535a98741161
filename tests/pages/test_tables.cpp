// Tables: column description lines, the title frame, heading lines with groups, spans and
// sideways captions, body rows with grid, shading and fill, pagination with repeated headings,
// and the converter that turns a report's items into the content text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table.h"
#include "model/item.h"
#include "model/item_descriptor.h"
#include "model/item_list.h"
#include "page_fixture.h"
#include "pages/recording_canvas.h"
#include "pages/table_text.h"
#include "pages/tables.h"

namespace qo {
namespace {

using testing::pageTexts;

// left,top,right,bottom|text|flags hex|text style (line style when not the default)
std::string brief(const JPageElement& e) {
    // The format is bounds, then text or "-", then flags as eight hex digits, then text style or
    // "-". A fifth field is added only for a line style other than "LineSolidDefault", so the
    // rules in the expected lists carry one.
    std::string s = std::to_string(e.bounds.left) + "," + std::to_string(e.bounds.top) + "," +
                    std::to_string(e.bounds.right) + "," + std::to_string(e.bounds.bottom) + "|" +
                    e.text.value_or("-") + "|" + toHex8(static_cast<uint32_t>(e.flags)) + "|" +
                    e.textStyle.value_or("-");
    if (e.lineStyle && *e.lineStyle != "LineSolidDefault") s += "|" + *e.lineStyle;
    return s;
}

std::vector<std::string> briefs(const JGraphicsPage& page, int renderer = 0) {
    std::vector<std::string> out;
    // rendererAt picks renderer 0 by default, and the elements are listed in the order that
    // renderer holds them.
    const JPageRenderer& r = page.rendererAt(renderer);
    for (int i = 0; i < r.elementCount(); ++i) out.push_back(brief(*r.elementAt(i)));
    return out;
}

struct TableDoc {
    // The factory keeps the address of `flags`, so assigning t.flags before a render changes how
    // that render lays out the table. `flags` is declared first so it exists when the factory is
    // built.
    JRendererFlags flags{1};
    JGenericTableRendererFactory factory{&flags};
    JRenderGraphicsPages doc;
    RenderEnd render(const std::string& text) {
        return doc.renderAll(text, 1, factory, nullptr, nullptr);
    }
    const TableColumns& columns(int page = 0) {
        // This cast assumes the page's first renderer is a table renderer.
        return static_cast<const JTableRenderer&>(doc.pageAt(page)->rendererAt(0)).columns();
    }
};

TEST(TableColumns, DescriptionLinesAndDefaults) {
    TableDoc t;
    // Within the text, \x01 ends a section (title, then heading, then body), \x02 ends a line
    // within a section, and tabs separate cells.
    t.render(
        "T\x01"
        "A\tB\tC\tD\x01"
        "x");
    // With no widths given, the 1900 units between 100 and 2000 are shared: 1900 / 4 = 475 per
    // column. Flags default to 15 and fields to -1.
    EXPECT_EQ(t.columns().widths, (std::vector<int32_t>{475, 475, 475, 475}));
    EXPECT_EQ(t.columns().flags, (std::vector<int32_t>{15, 15, 15, 15}));
    EXPECT_EQ(t.columns().fields, (std::vector<int32_t>{-1, -1, -1, -1}));
    t.doc.clear();
    t.render(
        "T\x01"
        "ColumnWidths\t6\t94\x02"
        "ColumnFields\t3\t4\x02"
        "A\tB\x01"
        "x");
    // Widths are percentages of 1900: 6% is 114 and 94% is 1786.
    EXPECT_EQ(t.columns().widths, (std::vector<int32_t>{114, 1786}));
    EXPECT_EQ(t.columns().flags, (std::vector<int32_t>{15, 15}));
    EXPECT_EQ(t.columns().fields, (std::vector<int32_t>{3, 4}));
    t.doc.clear();
    // Out of order, a keyword is a heading line; widths that are no number are no width.
    t.render(
        "T\x01"
        "ColumnFlags\t2\x02"
        "ColumnWidths\tx\t-5\x01"
        "x");
    // After "ColumnFlags", "ColumnWidths" counts as a heading line of three cells, giving three
    // columns of 1900 / 3 = 633. Only the first column takes the flag 2.
    EXPECT_EQ(t.columns().widths, (std::vector<int32_t>{633, 633, 633}));
    EXPECT_EQ(t.columns().flags, (std::vector<int32_t>{2, 15, 15}));
    t.doc.clear();
    t.render(
        "T\x01"
        "ColumnWidths\tx\t-5\t5000000\t99999999999999999999\x02"
        "ColumnFlags\t2\x01"
        "x");
    // "x", -5 and a number too large to read all give 0. 5000000% of 1900 gives 95000000.
    EXPECT_EQ(t.columns().widths, (std::vector<int32_t>{0, 0, 95000000, 0}));
    t.doc.clear();
    // A flag that is not a number throws, and the document is no longer marked as rendering
    // afterwards.
    EXPECT_THROW(t.render("T\x01"
                          "ColumnWidths\t50\x02"
                          "ColumnFlags\tbold\x01"
                          "x"),
                 JNumberFormatException);
    EXPECT_FALSE(t.doc.hasFlags(kDocRendering));
}

TEST(TableLayout, TitleHeadingAndBodyRecords) {
    TableDoc t;
    t.render(
        "Marks\x01"
        "ColumnWidths\t50\t50\x02"
        "ColumnFlags\t6\t16390\x02"
        "ColumnFields\t1\t2\x02"
        "Name\tMark\x01"
        "Ann\t17\x02"
        "Bob\t12\t99");
    // Each line of the title, heading and body is 43 units high, starting at 100. The two 50%
    // columns meet at 1050. Bob's third cell, "99", has no column and is dropped.
    const std::vector<std::string> expected = {
        "100,100,2000,143|Marks|0000000F|Title",       "100,143,1050,186|Name|0000100F|HeadingLeft",
        "1050,143,2000,186|Mark|0000100F|HeadingLeft", "100,186,1050,229|Ann|0008000F|BodyLeft",
        "1050,186,2000,229|17|0008400F|BodyRight",     "100,229,1050,272|Bob|0008000F|BodyLeft",
        "1050,229,2000,272|12|0008400F|BodyRight",
    };
    EXPECT_EQ(briefs(*t.doc.pageAt(0)), expected);
    // Element 1 is the "Name" heading, and it takes field 1 from "ColumnFields".
    EXPECT_EQ(t.doc.pageAt(0)->rendererAt(0).elementAt(1)->field, 1);
    EXPECT_EQ(t.doc.pageAt(0)->rendererAt(0).elementAt(0)->toString(),
              "100\t100\t2000\t143\tMarks\t15\t-1\tTitle\tBlack\tLineSolidDefault\t-1\t-1\t");
}

TEST(TableLayout, AColumnShrinksAsOneSoItsFiguresLineUp) {
    TableDoc t;
    t.render(
        "Marks\x01"
        "ColumnWidths\t50\t5\t5\x02"
        "ColumnFlags\t6\t16390\t16390\x02"
        "Name\tMark\tRank\x01"
        "Ann\t1\t1\x02"
        "Bob\t123456789\t2");
    // The elements are the title (0), three headings (1 to 3), Ann's row (4 to 6) and Bob's row (7
    // to 9).
    const JPageRenderer& r = t.doc.pageAt(0)->rendererAt(0);
    ASSERT_EQ(r.elementCount(), 10);
    const auto style = [&r](int i) { return r.elementAt(i)->textStyle.value_or("-"); };
    // Nine digits need 6 points in the narrow column: its short figure takes the same size.
    EXPECT_EQ(style(5), "BodyRight 6pt");
    EXPECT_EQ(style(8), "BodyRight 6pt");
    EXPECT_EQ(style(6), "BodyRight");
    EXPECT_EQ(style(9), "BodyRight");
}

// Level names are codes however long: "High" takes the size "Outstanding" needs, and neither is
// cut.
TEST(TableLayout, AColumnOfCodesShrinksAsOne) {
    TableDoc t;
    t.render(
        "Levels\x01"
        "ColumnWidths\t50\t8\x02"
        "ColumnFlags\t6\t" +
        std::to_string(kColIndent | kColCodes | 6) +
        "\x02"
        "Name\tLevel\x01"
        "Ann\tOutstanding\x02"
        "Bob\tHigh");
    const JPageRenderer& r = t.doc.pageAt(0)->rendererAt(0);
    ASSERT_EQ(r.elementCount(), 7);
    // Element 4 is Ann's "Outstanding" and element 6 is Bob's "High". The drawn element keeps the
    // shrunken style but loses kColCodes.
    const std::string style = r.elementAt(4)->textStyle.value_or("-");
    EXPECT_NE(style, "BodyLeft");
    EXPECT_EQ(r.elementAt(6)->textStyle, style);
    EXPECT_EQ(r.elementAt(6)->flags & kColCodes, 0);
}

TEST(TableLayout, AColumnKeepsItsSizeOnEveryPageOfTheTable) {
    TableDoc t;
    std::string text =
        "Marks\x01"
        "ColumnWidths\t50\t5\x02"
        "ColumnFlags\t6\t16390\x02"
        "Name\tMark\x01"
        "Ann\t123456789";
    // 150 extra rows push the table onto at least three pages.
    for (int i = 0; i < 150; ++i)
        text +=
            "\x02"
            "Bob\t1";
    t.render(text);
    ASSERT_GE(t.doc.pageCount(), 3);
    // The long figure is on the first page only; the last page's figures take its size too.
    const JPageRenderer& last = t.doc.pageAt(t.doc.pageCount() - 1)->rendererAt(0);
    EXPECT_EQ(last.elementAt(last.elementCount() - 1)->text, "1");
    EXPECT_EQ(last.elementAt(last.elementCount() - 1)->textStyle, "BodyRight 6pt");
}

TEST(TableLayout, AColumnOfNoWidthIsNoColumnOfTheTableText) {
    TableDoc t;
    t.render(
        "Marks\x01"
        "ColumnWidths\t40\t0\t30\x02"
        "Name\tStudent\tMark\x01"
        "Ann\t \t17");
    // The zero-width Student column is left out of the export, so Mark follows Name and there is
    // no third column.
    JTable table;
    t.doc.pageAt(0)->exportTo(table);
    EXPECT_EQ(table.get(1, 1), "Mark");
    EXPECT_EQ(table.get(2, 1), "17");
    EXPECT_FALSE(table.hasCell(1, 2));
}

// Results in very narrow columns, figures with texts or codes alone: every cell is drawn whole or
// as "#" marks, never in part; a column of names is still clipped, not marked.
TEST(TableLayout, AResultTooWideAtTheSmallestSizeIsMarksWhateverItsText) {
    // With widths 40, 1 and 1, the two result columns are 1% of 1900, only 19 units across.
    RecordingCanvas canvas{255};  // one unit is one pixel
    JGraphics graphics{canvas};
    JRendererFlags flags{1};
    JGenericTableRendererFactory factory{&flags};
    JRenderGraphicsPages doc(&graphics);
    const std::vector<std::string> marks = {"45", "N/A", "Abs", "N0", "e62.0", "!45", "7"};
    const std::vector<std::string> grades = {"A", "B+", "N/A", "Abs", "C-", "A", "B"};
    std::string text =
        "T\x01"
        "ColumnWidths\t40\t1\t1\x02"
        "ColumnFlags\t6\t16390\t8198\x02"
        "N\tM\tG\x01";
    for (std::size_t i = 0; i < marks.size(); ++i)
        text += "Fitzgerald-Hargreaves\t" + marks[i] + '\t' + grades[i] + '\x02';
    doc.renderAll(text, 1, factory, nullptr, nullptr);
    canvas.clearLog();
    doc.pageAt(0)->paint();
    // The canvas logs a text whole and clips it to its box: a text wider than its box is cut.
    int32_t height = 0, marked = 0;
    // A "font" entry updates the current font height for the texts that follow. A "text" entry
    // gives x, y and width, and the drawn text runs from the first quote to the character before
    // the last.
    for (const std::string& line : canvas.log()) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "font") words >> word >> height;
        if (word != "text") continue;
        int32_t x = 0, y = 0, width = 0;
        words >> x >> y >> width;
        const std::size_t quote = line.find('\'');
        const std::string drawn = line.substr(quote + 1, line.size() - quote - 2);
        if (drawn == "Fitzgerald-Hargreaves") continue;
        if (drawn.find_first_not_of('#') == std::string::npos) ++marked;
        // The test takes each character to be half the font height wide, and the text must then
        // fit its width.
        EXPECT_LE(static_cast<int32_t>(drawn.size()) * std::abs(height) / 2, width) << drawn;
    }
    EXPECT_EQ(marked, 8);  // all but "7", "A", "B+", "C-" and "B"
}

TEST(TableLayout, MultiLineTitleIsOneFrame) {
    TableDoc t;
    t.render(
        "Marks\x02"
        "7A\x02"
        "2014\x01"
        "A\x01"
        "x");
    const auto b = briefs(*t.doc.pageAt(0));
    // Each title line is its own 43-unit row across the full width, and the first, middle and last
    // lines carry different flags.
    EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + 3),
              (std::vector<std::string>{"100,100,2000,143|Marks|00000007|Title",
                                        "100,143,2000,186|7A|00000006|Title",
                                        "100,186,2000,229|2014|0000000E|Title"}));
}

TEST(TableLayout, GroupedSpanningAndSidewaysHeadings) {
    TableDoc t;
    t.render(
        "T\x01"
        "ColumnWidths\t25\t25\t25\t25\x02"
        "ColumnFlags\t6\t1542\t3078\t6\x02"
        "Name\tTerm 1\t\tTotal\x02"
        "\tTest\t|Exam\t\x02"
        "\tA\tB\t\x01"
        "x");
    // With widths of 25%, the column edges are 100, 575, 1050, 1525 and 2000.
    auto b = briefs(*t.doc.pageAt(0));
    b.erase(b.begin());  // the title
    b.pop_back();        // the body row
    const std::vector<std::string> expected = {
        "100,143,575,186|Name|00001007|HeadingLeft",
        "575,143,1525,186|Term 1|00001601|HeadingLeft",  // spans to the group's end
        "1050,143,1525,186||00001C05|HeadingLeft",
        "1050,143,1525,186|-|00000004|-|LineSolidThick",  // the rule at the group's end
        "1525,143,2000,186|Total|00001007|HeadingLeft",
        "100,186,575,229||00001006|HeadingLeft",
        "575,186,1525,229|Test|00001600|HeadingLeft",
        "1050,143,1525,229|Exam|00001C04|HeadingSideWay",  // from the first heading line down
        "1050,143,1525,229|-|00000004|-|LineSolidThick",
        "1525,186,2000,229||00001006|HeadingLeft",
        "100,229,575,272||0000100E|HeadingLeft",
        "575,229,1050,272|A|0000160E|HeadingLeft",
        "1050,229,1525,272|B|00001C0E|HeadingLeft",
        "1050,229,1525,272|-|00000004|-|LineSolidThick",
        "1525,229,2000,272||0000100E|HeadingLeft",
    };
    EXPECT_EQ(b, expected);
}

TEST(TableLayout, CaptionBlocksWrapUpFromTheirLine) {
    TableDoc t;
    t.render(
        "T\x01"
        "ColumnWidths\t50\t50\x02"
        "Name\t \x02"
        "\t\x05Weighted Total\x02"
        "\t20\x01"
        "x");
    const auto b = briefs(*t.doc.pageAt(0));
    // From the top of the first heading line down to its own line's bottom, in the wrapping style.
    EXPECT_EQ(b[4], "1050,143,2000,229|Weighted Total|0000100F|HeadingWrap");
    // tableCellText drops the \x05 mark, so converted user text cannot start a caption block.
    EXPECT_EQ(tableCellText("a\x05"
                            "b"),
              "ab");  // a teacher's text never makes a block
}

TEST(TableLayout, CaptionAlignment) {
    TableDoc t;
    // One heading line: only a right-aligned column takes "HeadingRight"; with more lines the
    // caption bits pick the style.
    t.render(
        "T\x01"
        "ColumnWidths\t50\t50\x02"
        "ColumnFlags\t1052678\t1064966\x02"
        "A\tB\x01"
        "x");
    auto b = briefs(*t.doc.pageAt(0));
    EXPECT_EQ(b[1], "100,143,1050,186|A|0010100F|HeadingLeft");
    EXPECT_EQ(b[2], "1050,143,2000,186|B|0010400F|HeadingRight");
    t.doc.clear();
    t.render(
        "T\x01"
        "ColumnWidths\t50\t50\x02"
        "ColumnFlags\t1056774\t1064966\x02"
        "A\tB\x02"
        "a\tb\x01"
        "x");
    b = briefs(*t.doc.pageAt(0));
    EXPECT_EQ(b[1], "100,143,1050,186|A|00102007|HeadingRight");
    EXPECT_EQ(b[2], "1050,143,2000,186|B|00104007|HeadingCentre");
}

TEST(TableBody, GridShadingSpansAndGroupRules) {
    TableDoc t;
    // The factory reads t.flags through its pointer, so this value applies to the render below.
    t.flags = JRendererFlags(2);  // shading without grid lines
    t.render(
        "T\x01"
        "ColumnWidths\t25\t25\t50\x02"
        "ColumnFlags\t15\t3086\t514\x02"
        "H\x01"
        "a\tb\tc\x02"
        "d\te\tf\x02"
        "g\x02");
    auto b = briefs(*t.doc.pageAt(0));
    // The row "g" has one cell, and only that cell is drawn.
    b.erase(b.begin(), b.begin() + 2);  // title and heading
    const std::vector<std::string> expected = {
        "100,186,575,229|a|00080000|BodyLeft",
        "575,186,1050,229|b|00080C00|BodyLeft",
        "575,186,1050,229|-|00000004|-|LineSolidThick",  // group rules do not follow the grid
                                                         // option
        "1050,186,2000,229|c|00080200|BodyLeft",
        "100,229,575,272|d|00080040|BodyLeft",
        "575,229,1050,272|e|00080C40|BodyLeft",
        "575,229,1050,272|-|00000004|-|LineSolidThick",
        "1050,229,2000,272|f|00080240|BodyLeft",
        "100,272,575,315|g|00080000|BodyLeft",
    };
    EXPECT_EQ(b, expected);
    t.doc.clear();
    t.flags = JRendererFlags(3);
    t.render(
        "T\x01"
        "ColumnWidths\t25\t25\t50\x02"
        "ColumnFlags\t16\t33571458\t32768\x02"
        "H\x01"
        "a\tb\tc\x02"
        "d\te\t ");
    // Row "a" becomes 129 units high (three 43-unit rows), because "b" is, so row "d" starts at
    // 315.
    b = briefs(*t.doc.pageAt(0));
    EXPECT_EQ(b[2], "100,186,575,229|a|00080010|BodyLeft");    // 0x10: no borders
    EXPECT_EQ(b[3], "575,186,1050,315|b|0208428B|BodyRight");  // two lines high, and one; a
    EXPECT_EQ(b[4], "1050,186,2000,229|c|00088009|BodyWrap");  // span stops at a text
    EXPECT_EQ(b[5], "100,315,575,358|d|00080050|BodyLeft");
    EXPECT_EQ(b[6], "575,315,2000,444|e|020842CB|BodyRight");  // and reaches over blanks
    EXPECT_EQ(b[7], "1050,315,2000,358| |00088009|BodyWrap");  // after a span: not shaded
}

TEST(TablePagination, RowsPerPageRepeatHeadingsAndFill) {
    std::string body;
    for (int i = 1; i <= 100; ++i)
        body += "R" + std::to_string(i) + "\t" + std::to_string(i) + "\x02";
    TableDoc t;
    // The body is 100 rows.
    EXPECT_EQ(t.render("Marks\x01"
                       "Name\tMark\x01" +
                       body),
              RenderEnd::Complete);
    ASSERT_EQ(t.doc.pageCount(), 2);
    // 2870 - 186 = 2684 units for 43-unit rows: 62 rows a page.
    EXPECT_EQ(pageTexts(*t.doc.pageAt(0)).size(), 3U + 62 * 2);
    const auto second = pageTexts(*t.doc.pageAt(1));
    // The 100 - 62 = 38 rows left are on the second page, under the title and heading again,
    // starting at R63.
    EXPECT_EQ(second.size(), 3U + 38 * 2);
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 4),
              (std::vector<std::string>{"Marks", "Name", "Mark", "R63"}));

    t.doc.clear();
    t.flags = JRendererFlags(0x21);
    t.render(
        "Marks\x01"
        "Name\tMark\x01" +
        body);
    ASSERT_EQ(t.doc.pageCount(), 2);
    const auto filled = briefs(*t.doc.pageAt(1));
    EXPECT_EQ(filled.size(), 3U + 62 * 2);
    // The fill flag pads the second page with blank rows up to 62. The last one is at 186 + 61 *
    // 43 = 2809.
    EXPECT_EQ(filled.back(), "1050,2809,2000,2852|   |0008000F|BodyLeft");
}

TEST(TablePagination, BlocksMoveWholeOrGoOnUnderTheirNameContinued) {
    // 62 rows a page: A (40 rows) fills the first page, B (30) moves whole to the second, C (70)
    // is longer than a page, starts after B and goes on under its name on the third.
    std::string body;
    for (const auto& [name, rows] : {std::pair{"A", 40}, {"B", 30}, {"C", 70}}) {
        // kRowBlockStart begins a block. Its first row holds the block's name, and the rows after
        // it have an empty name cell.
        body += std::string(1, kRowBlockStart) + name + "\tMark\x02";
        for (int i = 1; i < rows; ++i) body += "\t" + std::to_string(i) + "\x02";
    }
    TableDoc t;
    EXPECT_EQ(t.render("Marks\x01"
                       "Name\tMark\x01" +
                       body),
              RenderEnd::Complete);
    ASSERT_EQ(t.doc.pageCount(), 3);
    EXPECT_EQ(pageTexts(*t.doc.pageAt(0)).size(), 3U + 40 * 2);
    const auto second = pageTexts(*t.doc.pageAt(1));
    ASSERT_EQ(second.size(), 3U + 62 * 2);
    EXPECT_EQ(second[3], "B");
    EXPECT_EQ(second[3 + 30 * 2], "C");
    const auto third = pageTexts(*t.doc.pageAt(2));
    ASSERT_EQ(third.size(), 3U + 39 * 2);
    // Page two holds C's start and its rows 1 to 31. Page three opens with "C (continued)" and
    // then rows 32 to 69, making 39 rows.
    EXPECT_EQ(third[3], "C (continued)");
    EXPECT_EQ(third[5], "");
    EXPECT_EQ(third[6], "32");
}

TEST(TablePagination, DegenerateTablesEndOnTheirPage) {
    TableDoc t;
    // A table with a heading and no body.
    EXPECT_EQ(t.render("Marks\x01"
                       "Name\tMark"),
              RenderEnd::Complete);
    EXPECT_EQ(t.doc.pageCount(), 1);
    t.doc.clear();
    // A body of empty lines.
    EXPECT_EQ(t.render("Marks\x01"
                       "Name\x01\x02\x02\x01"),
              RenderEnd::Complete);
    EXPECT_EQ(t.doc.pageCount(), 1);
    t.doc.clear();
    // Columns of no width.
    EXPECT_EQ(t.render("Marks\x01"
                       "ColumnWidths\t0\t0\x02"
                       "A\tB\x01"
                       "a\tb\x02"
                       "c\td"),
              RenderEnd::Complete);
    EXPECT_EQ(t.doc.pageCount(), 1);
    t.doc.clear();
    t.flags = JRendererFlags(0x21);
    // With fill on, and no columns.
    EXPECT_EQ(t.render("Marks\x01"
                       "ColumnFlags\t1\x01"
                       "a\tb"),
              RenderEnd::Complete);  // no columns at all
    t.doc.clear();
    // Rows taller than a page: one a page, overflowing, and the document still ends.
    t.doc.setDefaultFont("Times New Roman", 1, 600);
    EXPECT_EQ(t.render("Marks\x01"
                       "Name\x01"
                       "a\x02"
                       "b\x02"
                       "c"),
              RenderEnd::Complete);
    EXPECT_EQ(t.doc.pageCount(), 3);
}

// ---- the converter ----

class ListTemplate : public JTableTemplate {
public:
    ListTemplate() : JTableTemplate(nullptr) {}
    int titleLineCount() const override { return 1; }

protected:
    // The lines are the title, the heading and a row pattern. For each row, formatRow fills the
    // pattern with the row number and the two values.
    void fill(int32_t) override { m_lines = {"Marks", "Name\tMark", "#\t$\t$"}; }
};

class ListParameters : public JTableParameters {
public:
    ListParameters() : JTableParameters(nullptr, nullptr) {}
    JItemDescriptor descriptor{
        "Row", {"Key", "Name", "Mark"}, {kFieldInt, kFieldText, kFieldText}, {"0", "", ""}, 0, 0};
    // The list's items come out through createItems, which moves the list away, so items must be
    // added before convert runs.
    std::unique_ptr<JItemList> list = std::make_unique<JItemList>(100, descriptor);

    JItem& add(const std::string& name, const std::string& mark, bool printed = true) {
        auto item = std::make_unique<JItem>(descriptor);
        item->set(1, name);
        item->set(2, mark);
        if (printed) item->setFlags(kItemPrinted);
        JItem& ref = *item;
        list->push(std::move(item));
        return ref;
    }
    std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer*, const JRendererFlags*) override {
        return std::make_unique<ListTemplate>();
    }
    // After this call `list` is empty, so adding items later would use a null list.
    std::unique_ptr<JItemList> createItems() override { return std::move(list); }
    bool itemsOwnItems() const override { return true; }
    void addTitle(std::string& buffer) override {
        JItemTableParameters::addTitleLine(buffer,
                                           "7A\t\x01"
                                           "2014");
    }
    std::optional<std::string> formatRow(const std::string& line, int n, JItem& item) override {
        // The row number n and the values of fields 1 and 2 fill the line, as with "1\tAnn\t17".
        return JResourceStrings::formatText(line, {n}, {item.getValue(1), item.getValue(2)});
    }
};

TEST(TableConverter, RowsPageBreaksAndUserText) {
    ListParameters p;
    // The \x02 and \x03 in Ann's name are removed from the cell. Cy is not printed and does not
    // appear. The page-break item becomes its own \x03 line between two rows. The numbering
    // restarts after the break, so Bob is 1 again.
    p.add("Ann\x02\x03", "17");
    p.list->push(p.pageBreakItem());
    p.add("Bob", "12");
    p.add("Cy", "9", false);
    // The tab and \x01 in the added title line are dropped, leaving "7A2014" as the second title
    // line.
    EXPECT_EQ(JTableTextConverter().convert(p),
              "Marks\x02"
              "7A2014\x01"
              "Name\tMark\x01\x02"
              "1\tAnn\t17\x02\x03\x02"
              "1\tBob\t12");
    // Tabs and \x01 to \x03 are removed, and the byte 0xE9 is kept.
    EXPECT_EQ(tableCellText("a\tb\x01\x02\x03"
                            "c\xe9"),
              "abc\xe9");
}

TEST(TableConverter, SortedByACellAsNumbersThenText) {
    ListParameters p;
    p.add("A", "10");
    p.add("B", "9");
    p.list->push(p.pageBreakItem());
    p.add("C", "-3");
    p.add("D", "Abs");
    p.sortColumn = 2;
    // When sorted, the page break produces no line and the rows are numbered 1 to 4 in sorted
    // order: -3, 9, 10, then the text "Abs".
    EXPECT_EQ(JTableTextConverter().convert(p),
              "Marks\x02"
              "7A2014\x01"
              "Name\tMark\x01"
              "1\tC\t-3\x02"
              "2\tB\t9\x02"
              "3\tA\t10\x02"
              "4\tD\tAbs");
    // An integer becomes seven digits: 42 becomes 0000042 and an empty cell becomes 0000000. -5
    // becomes "-" followed by 999994, so a larger negative number gives a smaller key. Other text
    // is kept as it is. In byte order '-' comes before '0', and both come before letters, so
    // negative numbers sort first, then other numbers, then words.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"42", "0000042"}, {"-5", "-999994"}, {"", "0000000"},
        {"Abs", "Abs"},    {"1.5", "1.5"},    {"5-3", "5-3"},
    };
    for (const auto& [cell, key] : keys) EXPECT_EQ(JTableTextConverter::sortKey(cell), key) << cell;
}

}  // namespace
}  // namespace qo
