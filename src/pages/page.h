#pragma once

// Pages, renderers and sections: a renderer consumes as much of its content text as fits in its
// area of a page, as page elements, and hands the rest on as text to the next page.
//
// Content text: records separated by 0x01, lines of a record by 0x02, cells by TAB; a line that
// is only 0x03 ends the page. Empty records and lines vanish.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/elements.h"
#include "pages/styles.h"
#include "pages/surface.h"

namespace qo {

class JTable;

inline constexpr char kRecordSeparator = '\x01';
inline constexpr char kLineSeparator = '\x02';
inline constexpr char kPageEnd = '\x03';

// The non-empty pieces of a text between separators.
std::vector<std::string_view> splitSkipping(std::string_view text, char separator);

class JPageRenderer;

class JGraphicsPage : public JGraphicsSurface {
public:
    explicit JGraphicsPage(JGraphics* screen = nullptr);
    ~JGraphicsPage() override;

    void clear();
    // Appends the renderer and lets it register its styles on this page.
    JPageRenderer& addRenderer(std::unique_ptr<JPageRenderer> renderer);
    int rendererCount() const { return static_cast<int>(m_renderers.size()); }
    JPageRenderer& rendererAt(int i) const { return *m_renderers.at(static_cast<std::size_t>(i)); }

    void setPaperSize(int32_t width, int32_t height);
    int32_t paperWidth() const { return m_paperWidth; }
    int32_t paperHeight() const { return m_paperHeight; }
    void setMargins(const JBounds& margins);
    const JBounds& margins() const { return m_margins; }
    void setDefaultFont(const JFont& font) { m_defaultFont = font; }
    const JFont& defaultFont() const { return m_defaultFont; }
    JBounds contentBounds() const;
    int32_t paperWidthPixels() const { return toDeviceX(m_paperWidth); }
    int32_t paperHeightPixels() const { return toDeviceX(m_paperHeight); }
    int32_t zoomToFit(int32_t pageLength, int32_t available) const;

    // All elements of all renderers in chain order; nullptr at the end.
    JPageElement* firstElement();
    JPageElement* nextElement();
    JPageElement* lastElement();

    void layoutRenderers();
    void renderAndDraw();
    void paint();
    void print(JPrintJob& printJob, int32_t paperWidthMm, bool landscape, int32_t paperHeightMm);
    // Appends the page's elements to the table as rows of texts, below what it holds.
    void exportTo(JTable& table);

    JTextStyles& textStyles() { return m_textStyles; }
    JColourStyles& colourStyles() { return m_colourStyles; }
    JLineStyles& lineStyles() { return m_lineStyles; }
    bool selectTextStyle(std::string_view name) {
        return m_textStyles.selectTextStyle(name, *this);
    }
    int32_t textLineHeight(std::string_view name) {
        return m_textStyles.textLineHeight(name, *this);
    }
    int32_t textWidth(std::string_view name, std::string_view text) {
        return m_textStyles.textWidth(name, *this, text);
    }
    void selectColourStyle(std::string_view name) { m_colourStyles.selectColourStyle(name, *this); }
    void selectLineStyle(std::string_view name) { m_lineStyles.selectLineStyle(name, *this); }
    JColor shadingColour() const { return m_shading; }

    // The driver's stop request, polled while sections fill the page.
    void setStopCheck(std::function<bool()> check) { m_stop = std::move(check); }
    bool stopRequested() const { return m_stop && m_stop(); }

private:
    std::vector<std::unique_ptr<JPageRenderer>> m_renderers;
    JColourStyles m_colourStyles;
    JLineStyles m_lineStyles;
    JTextStyles m_textStyles;
    int32_t m_paperWidth = 2100;
    int32_t m_paperHeight = 2970;
    JBounds m_margins{100, 100, 100, 100};
    JFont m_defaultFont;
    JColor m_shading{223, 223, 223};
    std::size_t m_cursorRenderer = 0;
    int m_cursorIndex = 0;
    std::function<bool()> m_stop;
};

class JPageRenderer {
public:
    virtual ~JPageRenderer() = default;

    virtual void registerColourStyles(JGraphicsPage& page);
    virtual void registerLineStyles(JGraphicsPage& page);
    virtual void registerTextStyles(JGraphicsPage& page);

    // The records of the elements that take part (state bit 1), joined with 0x01.
    virtual std::string toString() const;
    virtual int elementCount() const { return 0; }
    virtual JPageElement* elementAt(int /*i*/) const { return nullptr; }
    virtual void reset();
    bool isLaidOut() const { return m_laidOut; }
    virtual void layout(JGraphicsPage& page, JBounds& area);
    virtual void draw(JGraphicsPage& page);

    JBounds consumed;
    JBounds adjustment;

protected:
    bool m_laidOut = false;
};

class JElementRenderer : public JPageRenderer {
public:
    void registerTextStyles(JGraphicsPage& page) override;
    int elementCount() const override { return static_cast<int>(m_elements.size()); }
    JPageElement* elementAt(int i) const override {
        return i >= 0 && i < elementCount() ? m_elements[static_cast<std::size_t>(i)].get()
                                            : nullptr;
    }
    void reset() override;

    void addElement(std::unique_ptr<JPageElement> element) {
        m_elements.push_back(std::move(element));
    }
    void insertElementFirst(std::unique_ptr<JPageElement> element);
    void removeElement(int i);
    void moveToStart(int i);
    void moveToEnd(int i);
    JPageElement* elementAtPoint(int32_t x, int32_t y) const;
    JPageElement* findByText(std::string_view text) const;
    JPageElement* findByBounds(const JBounds& bounds) const;
    JPageElement* findContaining(const JPageElement& element) const;
    bool containsElement(const JPageElement* element) const;
    void sortByPosition();
    void moveNegativeFirst();
    std::vector<std::unique_ptr<JPageElement>>& elements() { return m_elements; }

protected:
    std::vector<std::unique_ptr<JPageElement>> m_elements;
};

// A content text as pages hand it on: owned bytes first, then a view into a shared buffer. A
// long table's remaining rows are thereby never copied from page to page.
struct PageText {
    PageText() = default;
    PageText(std::string text)  // NOLINT: a plain text is a content text
        : owner(std::make_shared<const std::string>(std::move(text))), tail(*owner) {}
    PageText(const char* text) : PageText(std::string(text)) {}  // NOLINT
    PageText(std::string headText, std::shared_ptr<const std::string> tailOwner,
             std::string_view tailText)
        : head(std::move(headText)), owner(std::move(tailOwner)), tail(tailText) {}

    bool empty() const { return head.empty() && tail.empty(); }
    std::size_t size() const { return head.size() + tail.size(); }
    std::string str() const { return head + std::string(tail); }
    // The same bytes; cheap when both share the same tail.
    bool sameAs(const PageText& other) const;

    std::string head;
    std::shared_ptr<const std::string> owner;
    std::string_view tail;
};

// A piece of a content text with the buffer that keeps it alive (none when it lies in bytes the
// reader owns itself).
struct RecordRef {
    std::string_view text;
    std::shared_ptr<const std::string> owner;
};

// Walks the records of a content text.
class RecordCursor {
public:
    void setText(const PageText* text) {
        m_text = text;
        restart();
    }
    // The next record, exactly.
    std::optional<std::string_view> next();
    // Everything from the start of the next record to the end of the text; the caller reads its
    // lines lazily.
    std::optional<RecordRef> remainder();
    bool hasMore();
    // Where the cursor stands, to come back to.
    struct Position {
        bool inTail = false;
        std::size_t pos = 0;
        std::shared_ptr<const std::string> joined;
    };
    Position position() const { return {m_inTail, m_pos, m_joined}; }
    void moveTo(const Position& p) {
        m_inTail = p.inTail;
        m_pos = p.pos;
        m_joined = p.joined;
    }
    void restart() {
        m_inTail = false;
        m_pos = 0;
    }

private:
    std::string_view piece() const {
        return m_inTail ? m_text->tail : std::string_view(m_text->head);
    }
    bool skipSeparators();
    const PageText* m_text = nullptr;
    bool m_inTail = false;
    std::size_t m_pos = 0;
    std::shared_ptr<const std::string> m_joined;
};

class JPaginateRenderer : public JElementRenderer {
public:
    explicit JPaginateRenderer(PageText content);
    void layout(JGraphicsPage& page, JBounds& area) override;
    void reset() override;
    virtual void paginate(JGraphicsPage& page, JBounds& area);

    const PageText& carryOver() const { return m_carry; }
    int32_t reportFlags = 1;

protected:
    // Appends a record to the carry-over, with its separator.
    void carryRecord(std::string_view record);
    // Appends the rest of a record (and what follows it) to the carry-over, sharing its buffer.
    void carryRest(const RecordRef& ref, std::size_t offset, char separator = kRecordSeparator);
    PageText m_content;
    RecordCursor m_records;
    PageText m_carry;
};

// Section flags.
inline constexpr int32_t kSectionGrid = 1;
inline constexpr int32_t kSectionShade = 2;
inline constexpr int32_t kSectionFill = 0x20;

// Walks the lines of one record lazily: a record separator ends the lines.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : m_text(text) {}
    std::optional<std::string_view> next();
    bool hasMore() const;
    std::size_t position() const { return m_pos; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

class JPageSection {
public:
    explicit JPageSection(std::vector<std::unique_ptr<JPageElement>>& elements)
        : m_elements(elements) {}
    virtual ~JPageSection() = default;

    // Places the lines of one record in the area, moving its top (or bottom) as it goes, and
    // answers the lines that stay for the next page, joined with 0x02.
    std::string layout(JGraphicsPage& page, JBounds& area, std::string_view text);
    // The same without copying what is left: the lines withdrawn from the page, and where in
    // text the lines not taken begin. Lines are read only as far as they are placed, so a long
    // record costs only what fits.
    struct SectionCarry {
        std::string withdrawn;
        std::size_t restOffset = 0;
    };
    SectionCarry layoutLines(JGraphicsPage& page, JBounds& area, std::string_view text);
    void applyStyles(JPageElement& element, StyleName textStyle, StyleName lineStyle,
                     StyleName colourStyle) const;
    JPageElement* lastElement() const {
        return m_elements.empty() ? nullptr : m_elements.back().get();
    }
    JPageElement& add(std::unique_ptr<JPageElement> element);
    int elementCount() const { return static_cast<int>(m_elements.size()); }

    int32_t sectionFlags = 1;

protected:
    virtual StyleName defaultTextStyle() const;
    virtual StyleName defaultLineStyle() const;
    virtual StyleName defaultColourStyle() const;
    virtual int32_t extraElementFlags() const { return 0; }
    virtual bool splittable() const { return true; }
    virtual bool keepWithNext() const { return false; }
    virtual bool acceptOverflow() const { return false; }
    virtual int columns() const { return 0; }
    virtual void onlyLine(JGraphicsPage& /*page*/, JBounds& /*area*/, std::string_view /*line*/) {}
    virtual void firstLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
        onlyLine(page, area, line);
    }
    virtual void middleLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
        firstLine(page, area, line);
    }
    virtual void lastLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
        middleLine(page, area, line);
    }
    // Whether the page ends before this line (not the first of the page), so that it starts the
    // next one; `start` is where the section began on this page, `following` the lines after it.
    virtual bool breaksBefore(JGraphicsPage& /*page*/, const JBounds& /*start*/,
                              const JBounds& /*area*/, std::string_view /*line*/,
                              std::string_view /*following*/) {
        return false;
    }
    virtual bool roomForLine(const JBounds& area, int fromIndex) const;
    virtual bool roomForTwoLines(const JBounds& area, int fromIndex) const;
    virtual void advance(int fromIndex, JBounds& area) const;
    virtual int32_t heightSince(int fromIndex) const;

    JPageElement& elementAt(int i) const { return *m_elements[static_cast<std::size_t>(i)]; }

    std::vector<std::unique_ptr<JPageElement>>& m_elements;
};

class JHeaderSection : public JPageSection {
public:
    using JPageSection::JPageSection;

protected:
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void middleLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void lastLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    JPageElement& placeLike(std::string_view line, StyleName style);
};

class JFooterSection : public JPageSection {
public:
    using JPageSection::JPageSection;

protected:
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void firstLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void middleLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void lastLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void advance(int fromIndex, JBounds& area) const override;

private:
    void place(JGraphicsPage& page, JBounds& area, std::string_view line, StyleName style);
    void placeLike(std::string_view line, StyleName style);
};

class JHeaderRenderer : public JPaginateRenderer {
public:
    using JPaginateRenderer::JPaginateRenderer;
    void paginate(JGraphicsPage& page, JBounds& area) override;

protected:
    virtual std::unique_ptr<JPageSection> newSection() {
        return std::make_unique<JHeaderSection>(m_elements);
    }
};

class JFooterRenderer : public JHeaderRenderer {
public:
    using JHeaderRenderer::JHeaderRenderer;

protected:
    std::unique_ptr<JPageSection> newSection() override {
        return std::make_unique<JFooterSection>(m_elements);
    }
};

}  // namespace qo
