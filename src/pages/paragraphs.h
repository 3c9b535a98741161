#pragma once

// Paragraph content: one record per paragraph, whose first characters choose its kind (heading,
// bold, italic, sans, indented, numbered, bullet, table heading and rows, picture, blank line,
// end of page). The renderer breaks paragraphs into lines word by word, keeps each paragraph
// whole on a page, and repeats a table's heading when its rows run on to the next page.
//
// A record that begins with kTextRecord holds words from the markbook (a note line, a name): its
// first characters still choose the paragraph kind, but nothing in it is markup, so it never
// becomes a picture, is never skipped for an "&" and never ends the page.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/documents.h"
#include "pages/page.h"

namespace qo {

inline constexpr char kTextRecord = '\x04';
// The start of a record that opens a block (JParagraphBuffer::addBlockStart).
inline constexpr std::string_view kBlockMark = "&block:";

// Paragraph kinds.
enum ParagraphKind : int {
    kParaSkipped = 0,
    kParaBlank = 1,
    kParaNormal = 2,
    kParaBold = 3,
    kParaItalic = 4,
    kParaSans = 5,
    kParaHeading = 6,
    kParaIndent = 7,
    kParaNumbered = 8,
    kParaBullet = 9,
    kParaTableHeading = 10,
    kParaTableRow = 11,
    kParaFramedRow = 12,
    kParaPageEnd = 13,
    kParaBitmap = 14,
    kParaJpeg = 15,
    kParaBlock = 16,
};

// Element flag of a table heading's first cell: the table starts here.
inline constexpr int32_t kTableStart = 0x40000;
// Element kind of a laid-out line of words.
inline constexpr int32_t kKindWords = 4;

// The most records one paragraph content holds.
inline constexpr int32_t kMaxParagraphRecords = 32767;

class JParagraphBuffer {
public:
    // A record of markup written by a report maker. Dropped when the buffer is full.
    void addParagraph(std::string_view text);
    // A record of markbook text: its kind follows from its first characters, nothing else in it
    // is markup. Separator bytes in it become blanks.
    void addText(std::string_view text);
    void addBlankLine() { addParagraph(" "); }
    // Starts a block: the records up to the next block start (or the end of the page) move to
    // the next page together when they fit on one. A block longer than a page runs on, and its
    // continued part starts with the caption (a markbook text with its paragraph mark, such as
    // "^Ann Lee (continued) - 9A"; none when empty).
    void addBlockStart(std::string_view continuedCaption);
    void addEndOfPage() { addParagraph("."); }

    const std::string& text() const { return m_text; }
    std::string take() { return std::move(m_text); }
    int32_t count() const { return m_count; }
    // Records that did not fit.
    int32_t dropped() const { return m_dropped; }

private:
    std::string m_text;
    int32_t m_count = 0;
    int32_t m_dropped = 0;
};

class JParagraphSection : public JPageSection {
public:
    using JPageSection::JPageSection;
    int sideBySide() const { return columns(); }
    int32_t lowestBottom() const { return m_lowest; }

protected:
    StyleName defaultTextStyle() const override;
    int32_t extraElementFlags() const override { return kBodyText; }
    bool splittable() const override { return false; }
    // Breaks the text into lines of the box's width, word by word, from the box's top down.
    void layoutWords(JGraphicsPage& page, const JBounds& box, StyleName style,
                     std::string_view text);
    JPageElement& addLine(const JBounds& bounds, std::string_view text, StyleName style);
    // The left indent of indented, numbered and bullet paragraphs in this style.
    int32_t indent(JGraphicsPage& page, StyleName style) const;

    int32_t m_lowest = 0;
};

class JParagraphNormal : public JParagraphSection {
public:
    using JParagraphSection::JParagraphSection;

protected:
    StyleName defaultTextStyle() const override;
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
};

class JParagraphSingle : public JParagraphSection {
public:
    using JParagraphSection::JParagraphSection;

protected:
    StyleName defaultTextStyle() const override;
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
};

// Paragraphs whose first character chooses them and is not printed.
class JParagraphSpecialType : public JParagraphNormal {
public:
    using JParagraphNormal::JParagraphNormal;

protected:
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
};

class JParagraphBold : public JParagraphSpecialType {
public:
    using JParagraphSpecialType::JParagraphSpecialType;

protected:
    StyleName defaultTextStyle() const override;
    bool keepWithNext() const override { return true; }
};

class JParagraphItalic : public JParagraphSpecialType {
public:
    using JParagraphSpecialType::JParagraphSpecialType;

protected:
    StyleName defaultTextStyle() const override;
};

class JParagraphSans : public JParagraphSpecialType {
public:
    using JParagraphSpecialType::JParagraphSpecialType;

protected:
    StyleName defaultTextStyle() const override;
};

class JParagraphHeading : public JParagraphSpecialType {
public:
    using JParagraphSpecialType::JParagraphSpecialType;

protected:
    StyleName defaultTextStyle() const override;
    bool keepWithNext() const override { return true; }
};

class JParagraphIndent : public JParagraphNormal {
public:
    using JParagraphNormal::JParagraphNormal;

protected:
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
};

class JParagraphNumbered : public JParagraphNormal {
public:
    using JParagraphNormal::JParagraphNormal;

protected:
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    // The element that stands in the margin for the first field.
    virtual void placeMarker(JGraphicsPage& page, const JBounds& area, std::string_view field);
};

class JParagraphBullet : public JParagraphNumbered {
public:
    using JParagraphNumbered::JParagraphNumbered;

protected:
    void placeMarker(JGraphicsPage& page, const JBounds& area, std::string_view field) override;
};

class JParagraphTableRow : public JParagraphNormal {
public:
    using JParagraphNormal::JParagraphNormal;

protected:
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    virtual bool framed() const { return false; }
};

class JParagraphTableRowFrame : public JParagraphTableRow {
public:
    using JParagraphTableRow::JParagraphTableRow;

protected:
    bool framed() const override { return true; }
};

class JParagraphTableHeader : public JParagraphSingle {
public:
    using JParagraphSingle::JParagraphSingle;

protected:
    StyleName defaultTextStyle() const override;
    bool keepWithNext() const override { return true; }
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
};

class JParagraphImage : public JParagraphSpecialType {
public:
    using JParagraphSpecialType::JParagraphSpecialType;

protected:
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    virtual bool jpeg() const = 0;
};

class JParagraphImageBMP : public JParagraphImage {
public:
    using JParagraphImage::JParagraphImage;

protected:
    bool jpeg() const override { return false; }
};

class JParagraphImageJPG : public JParagraphImage {
public:
    using JParagraphImage::JParagraphImage;

protected:
    bool jpeg() const override { return true; }
};

class JParagraphRenderer : public JPaginateRenderer {
public:
    using JPaginateRenderer::JPaginateRenderer;
    void registerTextStyles(JGraphicsPage& page) override;
    void paginate(JGraphicsPage& page, JBounds& area) override;

    // The kind of a record as written (a text record included).
    virtual int kindOf(std::string_view record) const;
    // A section of the kind's class, or none for skipped records and the end of the page.
    virtual std::unique_ptr<JParagraphSection> newSection(
        int kind, std::vector<std::unique_ptr<JPageElement>>& elements);

private:
    // Carries the page's withdrawn record and everything after it to the next page.
    void carryFrom(std::string_view record, int kind);
    std::string m_tableHeading;
    // The block being laid out: its start record, what follows it, where its elements begin,
    // and whether it is the page's first.
    struct OpenBlock {
        std::string record;
        RecordCursor::Position rest;
        std::size_t firstElement = 0;
        bool startsPage = false;
    };
    std::optional<OpenBlock> m_block;
};

class JParagraphRendererFactory : public JPaginateRendererFactory {
public:
    using JPaginateRendererFactory::JPaginateRendererFactory;
    std::unique_ptr<JPaginateRenderer> newRenderer(JGraphicsPage& /*page*/,
                                                   PageText text) override {
        return std::make_unique<JParagraphRenderer>(std::move(text));
    }
};

// The base of the report makers that write paragraph content: the heading first, then the body.
class JParagraphMaker {
public:
    explicit JParagraphMaker(const JRendererFlags& flags) : m_flags(flags) {}
    virtual ~JParagraphMaker() = default;
    JParagraphBuffer make();

protected:
    virtual void writeHeading(JParagraphBuffer& /*buffer*/) {}
    virtual void writeBody(JParagraphBuffer& /*buffer*/) {}
    const JRendererFlags& m_flags;
};

}  // namespace qo
