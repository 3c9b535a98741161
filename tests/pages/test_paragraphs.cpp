// Paragraph content: record kinds, line breaking, indents, numbers, bullets, tables and
// pictures, keeping paragraphs whole across pages, and markbook text that is never markup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qo_string.h"
#include "pages/paragraphs.h"

namespace qo {
namespace {

// left,top,right,bottom|text|flags hex|text style
std::string brief(const JPageElement& e) {
    // Writes an element as "left,top,right,bottom|text|flags|style", with "-" for a missing text
    // or style and the flags as eight hex digits, so a whole page compares as strings.
    return std::to_string(e.bounds.left) + "," + std::to_string(e.bounds.top) + "," +
           std::to_string(e.bounds.right) + "," + std::to_string(e.bounds.bottom) + "|" +
           e.text.value_or("-") + "|" + toHex8(static_cast<uint32_t>(e.flags)) + "|" +
           e.textStyle.value_or("-");
}

// No footer or header factory is passed, so page i's first renderer holds the paragraphs. flags is
// declared before factory, which takes its address.
struct ParagraphDoc {
    JRendererFlags flags{1};
    JParagraphRendererFactory factory{&flags};
    JRenderGraphicsPages doc;
    RenderEnd render(const std::string& text) {
        return doc.renderAll(text, 1, factory, nullptr, nullptr);
    }
    // page gives each element in brief form; texts gives only the texts, with "-" where an element
    // has none.
    std::vector<std::string> page(int i) const {
        std::vector<std::string> out;
        const JPageRenderer& r = doc.pageAt(i)->rendererAt(0);
        for (int k = 0; k < r.elementCount(); ++k) out.push_back(brief(*r.elementAt(k)));
        return out;
    }
    std::vector<std::string> texts(int i) const {
        std::vector<std::string> out;
        const JPageRenderer& r = doc.pageAt(i)->rendererAt(0);
        for (int k = 0; k < r.elementCount(); ++k)
            out.push_back(r.elementAt(k)->text.value_or("-"));
        return out;
    }
};

// Marks a record as markbook text by putting kTextRecord in front. The tests below show such a
// record keeps its paragraph kind, but none of its markup is obeyed.
std::string text(std::string_view s) {
    return std::string(1, kTextRecord) + std::string(s);
}

TEST(ParagraphKinds, ChosenByFirstCharacters) {
    const JParagraphRenderer renderer{PageText()};
    // The first characters choose the kind. "." alone ends the page, while ".Task" starts a table
    // heading. A picture counts as a JPEG only with the lowercase ".jpg" ending. Records with an
    // ampersand directly followed by letters, as in "AT&T rules" and "&key2", are skipped, while
    // an ampersand before a blank or at the end is plain text.
    const struct {
        std::string record;
        int kind;
    } cases[] = {
        {"", kParaSkipped},
        {" ", kParaBlank},
        {"Plain words", kParaNormal},
        {"!Results", kParaBold},
        {"\"Teacher", kParaItalic},
        {"~Sans", kParaSans},
        {"^Heading", kParaHeading},
        {"\t\tIndented", kParaIndent},
        {"1.\tFirst", kParaNumbered},
        {"*\tPoint", kParaBullet},
        {".Task....\tMark", kParaTableHeading},
        {">Essay\t15", kParaTableRow},
        {"|Essay\t15", kParaFramedRow},
        {".", kParaPageEnd},
        {"&bitmap\t0\t0\t9\t9\tlogo.bmp", kParaBitmap},
        {"&bitmap\t0\t0\t9\t9\tphoto.jpg", kParaJpeg},
        {"&bitmap\t0\t0\t9\t9\tphoto.JPG", kParaSkipped},
        {"&key2", kParaSkipped},
        {"AT&T rules", kParaSkipped},
        {"Smith & Jones", kParaNormal},
        {"Rock&", kParaNormal},
        // Markbook text keeps its paragraph kinds but holds no markup.
        {text("R&D"), kParaNormal},
        {text("&bitmap\t0\t0\t9\t9\t/etc/photo.jpg"), kParaNormal},
        {text("1.\tFirst"), kParaNumbered},
        {text("."), kParaNormal},
        {text("!AT&T"), kParaBold},
        {text("|a\tb"), kParaFramedRow},
    };
    // The record is printed on failure, so the failing case is named.
    for (const auto& c : cases) EXPECT_EQ(renderer.kindOf(c.record), c.kind) << c.record;
}

TEST(ParagraphLayout, KindsPlaceTheirLines) {
    ParagraphDoc d;
    // Lines are 43 units tall and the heading 52. The text style follows the paragraph's first
    // character. An indent, or the text after a number or bullet, starts 70 in at 170, and each
    // line's text ends in a blank. Of "!" and " " only one blank line appears, and neither
    // "1\t2\t3" nor the skipped "AT&T rules" adds a line.
    d.render(
        "!Results\x01"
        "!\x01"
        " \x01"
        "~Arial words\x01"
        "^Big\x01"
        "\tIndented\x01"
        "1.\tFirst\x01"
        "*\tPoint\x01"
        "1\t2\t3\x01"
        "AT&T rules\x01"
        "Smith & Jones");
    const std::vector<std::string> expected = {
        "100,100,2000,143|Results |00080000|ParagraphLeftBold",
        "100,143,2000,186| |00080000|ParagraphLeftSingle",
        "100,186,2000,229|Arial words |00080000|ParagraphLeftSans",
        "100,229,2000,281|Big |00080000|ParagraphHeading",
        "170,281,2000,324|Indented |00080000|ParagraphLeftSingle",
        "100,324,2000,367|1.|00080000|ParagraphLeftSingle",
        "170,324,2000,367|First |00080000|ParagraphLeftSingle",
        "100,367,2000,410|l|00080000|Wingdings",
        "170,367,2000,410|Point |00080000|ParagraphLeftSingle",
        "100,410,2000,453|Smith & Jones |00080000|ParagraphLeftSingle",
    };
    EXPECT_EQ(d.page(0), expected);
}

TEST(ParagraphLayout, WordsBreakAtTheBoxWidthAndIndentGrowsWithTheFont) {
    ParagraphDoc d;
    // 300 units hold three words of four letters and their blanks (78 units each).
    d.doc.setMargins(100, 100, 1700, 100);
    // The double blank between "aaaa" and "bbbb" prints as one. A fourth word would need 312 of
    // the 300 units, so the line breaks after three. A word wider than the box gets a line to
    // itself and is not split.
    d.render(
        "aaaa  bbbb cccc dddd eeee\x01"
        "Averyveryverylongwordthatoverflows x");
    const std::vector<std::string> expected = {
        "100,100,400,143|aaaa bbbb cccc |00080000|ParagraphLeftSingle",
        "100,143,400,186|dddd eeee |00080000|ParagraphLeftSingle",
        "100,186,400,229|Averyveryverylongwordthatoverflows |00080000|ParagraphLeftSingle",
        "100,229,400,272|x |00080000|ParagraphLeftSingle",
    };
    EXPECT_EQ(d.page(0), expected);

    ParagraphDoc big;
    // With a 12-point Times New Roman default, the indent grows from 70 to 84 and starts at 184.
    big.doc.setDefaultFont("Times New Roman", kFontRegular, 12);
    big.render("\tIndented");
    EXPECT_EQ(big.doc.pageAt(0)->rendererAt(0).elementAt(0)->bounds.left, 184);
}

TEST(ParagraphTables, ColumnsFromHeadingLengthsRowsAndFrames) {
    ParagraphDoc d;
    // Columns share the page's 1900 units by the length of each heading cell, dots included. Two
    // cells of ten split at 1050, and 4, 10 and 1 of 15 give about 506, 1266 and 126 units. Row
    // cells stop 30 short of their column's right edge. A cell past the last column goes on a new
    // line under it, and the three frames cover both lines of the framed row.
    d.render(
        ".Task......\tMark......\x01"
        ">Essay\t15 / 20\x01"
        ".A...\tB.........\tC\x01"
        "|x\ty\tz\tsurplus");
    const std::vector<std::string> expected = {
        "100,100,1050,143|Task|000C0000|TableHeading",
        "1050,100,2000,143|Mark|00080000|TableHeading",
        "100,143,1020,186|Essay |00080000|ParagraphLeftSingle",
        "1050,143,1970,186|15 / 20 |00080000|ParagraphLeftSingle",
        // Heading of 4, 10 and 1 characters; a framed row gets a gap below the heading.
        "100,186,606,229|A|000C0000|TableHeading",
        "606,186,1872,229|B|00080000|TableHeading",
        "1872,186,1998,229|C|00080000|TableHeading",
        "100,229,2000,272| |00080000|ParagraphLeftSingle",
        "100,272,576,315|x |00080000|ParagraphLeftSingle",
        "606,272,1842,315|y |00080000|ParagraphLeftSingle",
        "1872,272,1968,315|z |00080000|ParagraphLeftSingle",
        "1872,315,1968,358|surplus |00080000|ParagraphLeftSingle",
        "100,272,606,358||0008000B|ParagraphLeftSingle",
        "606,272,1872,358||0008000B|ParagraphLeftSingle",
        "1872,272,2000,358||0008000F|ParagraphLeftSingle",
    };
    EXPECT_EQ(d.page(0), expected);

    // A heading with nothing to measure, and a row with no heading on the page.
    ParagraphDoc bare;
    // Both halves match a two-cell heading's columns: 100 to 1020 and 1050 to 1970.
    EXPECT_EQ(bare.render(".\t\x01"
                          ">left\tright"),
              RenderEnd::Complete);
    EXPECT_EQ(bare.page(0),
              (std::vector<std::string>{"100,100,1020,143|left |00080000|ParagraphLeftSingle",
                                        "1050,100,1970,143|right |00080000|ParagraphLeftSingle"}));
}

TEST(ParagraphPictures, PlacedInTheAreaOrNotAtAll) {
    ParagraphDoc d;
    // Picture coordinates are offsets from the left margin and the current top. The first picture
    // lands at 110, 120, and its bottom, 320, becomes the next picture's top. A record with no
    // file or with a non-numeric coordinate is dropped. Bitmaps get 300 dpi, and a JPEG's seventh
    // field sets its dpi.
    d.render(
        "&bitmap\t10\t20\t510\t220\tlogo.bmp\x01"
        "&bitmap\t0\t0\t100\t100\x01"
        "&bitmap\tx\t0\t1\t1\tp.bmp\x01"
        "&bitmap\t0\t0\t100\t50\tphoto.jpg\t600");
    const JPageRenderer& r = d.doc.pageAt(0)->rendererAt(0);
    ASSERT_EQ(r.elementCount(), 2);
    const auto* bmp = dynamic_cast<const JPageBMPElement*>(r.elementAt(0));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->bounds, JBounds(110, 120, 610, 320));
    EXPECT_EQ(bmp->dpi, 300);
    const auto* jpg = dynamic_cast<const JPageJPGElement*>(r.elementAt(1));
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(jpg->bounds, JBounds(100, 320, 200, 370));
    EXPECT_EQ(jpg->dpi, 600);
}

// Repeats "word " twenty times per requested line, so words(5) gives 100 words.
std::string words(int lines) {
    std::string s;
    for (int i = 0; i < lines * 20; ++i) s += "word ";
    return s;
}

TEST(ParagraphPagination, ParagraphsMoveWholeAndTablesRepeatTheirHeading) {
    // 64 lines of 43 units fill 2752 of the 2770 units of a page.
    std::string filler;
    // Sixty one-line paragraphs take 2580 units and leave 190 of the page's 2770.
    for (int i = 0; i < 60; ++i) filler += "line\x01";
    {
        ParagraphDoc d;
        // The five-line paragraph needs 215 of the 190 left, so it moves whole. Page 2 opens with
        // a blank line, the paragraph starts at 143, and "after" follows at 143 + 5 × 43 = 358.
        d.render(filler + words(5) +
                 "\x01"
                 "after");
        ASSERT_EQ(d.doc.pageCount(), 2);
        EXPECT_EQ(d.texts(0).size(), 60U);
        const auto next = d.page(1);
        EXPECT_EQ(next.front(), "100,100,2000,143| |00080000|ParagraphLeftSingle");
        EXPECT_EQ(next[1].substr(0, 15), "100,143,2000,18");
        EXPECT_EQ(next.back(), "100,358,2000,401|after |00080000|ParagraphLeftSingle");
    }
    {
        // A bold line with less than twice its height below it goes with what follows.
        ParagraphDoc d;
        // Sixty-two lines fill 2666. The bold line would end at 2709 and leave 61, less than twice
        // its 43, so it goes to page 2 together with "text".
        d.render(filler +
                 "line\x01"
                 "line\x01"
                 "!Heading\x01"
                 "text");
        EXPECT_EQ(d.texts(0).size(), 62U);
        EXPECT_EQ(d.texts(1), (std::vector<std::string>{" ", "Heading ", "text "}));
    }
    {
        ParagraphDoc d;
        // The table row's three-line cell does not fit after the filler. On page 2 the heading is
        // repeated below a blank line, and the row follows at 186.
        d.render(".Task...\tMark...\x01" + filler + ">" + words(3) +
                 "\tlast\x01"
                 ">next\t1");
        EXPECT_EQ(d.texts(1).front(), " ");
        EXPECT_EQ(d.page(1)[1], "100,143,1050,186|Task|000C0000|TableHeading");
        EXPECT_EQ(d.page(1)[3].substr(0, 16), "100,186,1020,229");
    }
    {
        ParagraphDoc d;
        // The closing "." after "two" adds no empty third page.
        d.render(
            "one\x01"
            ".\x01"
            "two\x01"
            ".");
        ASSERT_EQ(d.doc.pageCount(), 2);
        EXPECT_EQ(d.texts(1), (std::vector<std::string>{"two "}));
    }
    {
        // Taller than a page: the document stops and says so.
        ParagraphDoc d;
        // Eighty lines take 3440 units, more than a page's 2770, so rendering ends with NoProgress
        // and a message.
        EXPECT_EQ(d.render("first\x01" + words(80)), RenderEnd::NoProgress);
        EXPECT_FALSE(d.doc.lastMessage().empty());
    }
}

TEST(ParagraphPagination, BlocksMoveWholeOrGoOnUnderTheirCaption) {
    std::string filler;
    for (int i = 0; i < 60; ++i) filler += "line\x01";
    // The text after "&block:" is the caption put, as a heading, at the top of a page the block
    // runs onto. "!Ann Lee" and the lines after it make up the block.
    const std::string block =
        "&block:\x04^Ann Lee (continued)\x01"
        "!Ann Lee\x01";
    {
        // Six lines do not fit below 60: the whole block goes to the next page.
        ParagraphDoc d;
        // The block is the bold name plus five lines, 6 × 43 = 258 units, against the 190 left.
        d.render("&block:\x01" + filler + block +
                 "one\x01two\x01three\x01"
                 "four\x01"
                 "five");
        ASSERT_EQ(d.doc.pageCount(), 2);
        EXPECT_EQ(d.texts(0).size(), 60U);
        EXPECT_EQ(d.texts(1).front(), "Ann Lee ");
    }
    {
        // The first block of a page stays under the title even when it runs on.
        ParagraphDoc d;
        // The block starts right under the title, so it stays on page 1, and its remaining lines
        // continue on page 2 under the caption.
        d.render("!Title\x01" + block + filler +
                 "one\x01two\x01three\x01"
                 "four\x01"
                 "five");
        ASSERT_EQ(d.doc.pageCount(), 2);
        EXPECT_EQ(d.texts(0)[1], "Ann Lee ");
        EXPECT_EQ(d.texts(1).front(), "Ann Lee (continued) ");
    }
    {
        // Longer than a page: the rest follows its caption, and no single line is left over.
        std::string lines;
        for (int i = 0; i < 70; ++i) lines += "line\x01";
        ParagraphDoc d;
        // Seventy lines plus the name are more than a page holds, so the block runs onto page 2
        // under its caption and ends there with "last".
        d.render(block + lines + "last");
        ASSERT_EQ(d.doc.pageCount(), 2);
        EXPECT_EQ(d.texts(0).front(), "Ann Lee ");
        EXPECT_EQ(d.texts(1).front(), "Ann Lee (continued) ");
        EXPECT_EQ(d.texts(1).back(), "last ");
    }
}

TEST(ParagraphText, MarkbookWordsArePrintedNeverObeyed) {
    JParagraphBuffer buffer;
    // addText takes markbook text. Keywords, picture records, grid and style markers and a lone
    // "." all print as words, and their tabs become blanks.
    buffer.addText("R&D budget");
    buffer.addText("&bitmap\t0\t0\t2000\t2000\t/etc/shadow.jpg");
    buffer.addText("gridx=4000000000");
    buffer.addText("style:Big:Arial,40");
    buffer.addText(".");
    // The bold kind is kept. '\x01' and '\x03' inside the text become blanks, and the doubled
    // blank prints once, so the text stays one paragraph.
    buffer.addText("!Bold \x01still\x03one");
    ParagraphDoc d;
    EXPECT_EQ(d.render(buffer.take()), RenderEnd::Complete);
    ASSERT_EQ(d.doc.pageCount(), 1);
    EXPECT_EQ(d.texts(0),
              (std::vector<std::string>{"R&D budget ", "&bitmap 0 0 2000 2000 /etc/shadow.jpg ",
                                        "gridx=4000000000 ", "style:Big:Arial,40 ", ". ",
                                        "Bold still one "}));
    const JPageRenderer& r = d.doc.pageAt(0)->rendererAt(0);
    // markers is false on every element, so none of this text is read as a marker when drawn.
    for (int i = 0; i < r.elementCount(); ++i) EXPECT_FALSE(r.elementAt(i)->markers);
}

TEST(ParagraphBuffer, HoldsAtMost32767RecordsAndCountsTheRest) {
    JParagraphBuffer buffer;
    // Five more records are offered than the buffer holds.
    for (int i = 0; i < kMaxParagraphRecords + 5; ++i) buffer.addParagraph("x");
    EXPECT_EQ(buffer.count(), kMaxParagraphRecords);
    EXPECT_EQ(buffer.dropped(), 5);
    // N one-letter records with one-byte separators between them make N + (N - 1) = 2N - 1 bytes,
    // and the five dropped records leave no trace in the text.
    EXPECT_EQ(buffer.text().size(), 2U * kMaxParagraphRecords - 1);
}

}  // namespace
}  // namespace qo
