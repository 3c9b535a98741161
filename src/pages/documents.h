#pragma once

// Documents: the page chain, the driver that renders a content text page after page, and the
// factories that give each page its header, footer and body renderers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qo_string.h"
#include "pages/page.h"

namespace qo {

// The report options as bits, and the font size.
class JRendererFlags : public JQOFlags {
public:
    using JQOFlags::JQOFlags;
    int32_t fontSize = 10;
};

class JPaginateRendererFactory {
public:
    explicit JPaginateRendererFactory(const JRendererFlags* flags = nullptr) : m_flags(flags) {}
    virtual ~JPaginateRendererFactory() = default;
    virtual std::unique_ptr<JGraphicsPage> newPage(JGraphics* graphics) {
        return std::make_unique<JGraphicsPage>(graphics);
    }
    virtual std::unique_ptr<JPaginateRenderer> newRenderer(JGraphicsPage& /*page*/,
                                                           PageText /*text*/) {
        return nullptr;
    }
    int32_t flagsValue() const { return m_flags != nullptr ? m_flags->get() : 0; }

private:
    const JRendererFlags* m_flags;
};

class JHeaderRendererFactory {
public:
    virtual ~JHeaderRendererFactory() = default;
    std::unique_ptr<JPaginateRenderer> newRenderer(JGraphicsPage& page);
    // The header message filled with today's long date and the time.
    virtual std::string headerText();

protected:
    virtual int headerMessage() const { return 12079; }
};

class JFooterRendererFactory {
public:
    virtual ~JFooterRendererFactory() = default;
    std::unique_ptr<JPaginateRenderer> newRenderer(JGraphicsPage& page, int32_t pageNumber);
    virtual std::string footerText(int32_t pageNumber);

protected:
    virtual int footerMessage() const { return 13059; }
};

// Document flags.
inline constexpr int32_t kDocRendering = 1;
inline constexpr int32_t kDocThinLines = 2;
inline constexpr int32_t kDocQuietPages = 4;

class JGraphicsPages {
public:
    virtual ~JGraphicsPages() = default;

    void setFlags(int32_t mask) { m_flags |= mask; }
    void clearFlags(int32_t mask) { m_flags &= ~mask; }
    void setFlags(int32_t mask, bool on) { on ? setFlags(mask) : clearFlags(mask); }
    bool hasFlags(int32_t mask) const { return (m_flags & mask) == mask; }

    void setPaperSize(int32_t width, int32_t height, bool landscape);
    int32_t paperWidth() const { return m_paperWidth; }
    int32_t paperHeight() const { return m_paperHeight; }
    void setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        m_margins = JBounds(left, top, right, bottom);
    }
    const JBounds& margins() const { return m_margins; }
    void setDefaultFont(std::string name, int32_t style, int32_t size) {
        m_defaultFont = JFont{std::move(name), style, size};
    }
    const JFont& defaultFont() const { return m_defaultFont; }
    void setPrintTextOffset(int32_t units) { m_printTextOffset = units; }
    int32_t printTextOffset() const { return m_printTextOffset; }
    void setZoomAll(int32_t percent);

    virtual void clear();
    void addPage(std::unique_ptr<JGraphicsPage> page);
    // Null for a page handed to the page writer, which the document no longer holds.
    JGraphicsPage* pageAt(int i) const;
    // Every page made, the written ones too.
    int pageCount() const { return m_written + static_cast<int>(m_pages.size()); }
    JGraphicsPage* currentPage() const;
    void previousPage();
    void nextPage();
    bool hasPrevious() const { return m_current > 0; }
    bool hasNext() const { return m_current + 1 < pageCount(); }

protected:
    virtual void pageAdded(int /*pageCount*/) {}
    // Lets the only page held go: it counts, but is no longer held.
    void releaseLastPage();

    std::vector<std::unique_ptr<JGraphicsPage>> m_pages;
    int m_written = 0;  // pages made and let go before the first one held
    int m_current = 0;
    int32_t m_flags = 0;
    int32_t m_paperWidth = 2100;
    int32_t m_paperHeight = 2970;
    JBounds m_margins{100, 100, 100, 100};
    JFont m_defaultFont;
    int32_t m_printTextOffset = 0;
};

// How a rendering ended.
enum class RenderEnd {
    Complete,    // every record placed
    NoProgress,  // the rest does not fit on an empty page
    PageLimit,   // the document would pass the page limit
    SizeLimit,   // the text left over grew past the size limit
    Stopped,     // the user asked to stop
};

class JRenderGraphicsPages : public JGraphicsPages {
public:
    static constexpr int kPageLimit = 10000;
    static constexpr std::size_t kCarryLimit = 200000000;

    explicit JRenderGraphicsPages(JGraphics* screen = nullptr) : m_screen(screen) {}

    // 1 full size, 2 whole page, 3 page width.
    void setZoomMode(int32_t mode, int32_t viewWidth, int32_t viewHeight);
    int32_t zoomMode() const { return m_zoomMode; }
    int32_t zoomFor(const JGraphicsPage& page) const;

    // Lays the text out page after page. A rendering that ends before all the text was placed
    // says so on the error line (and in lastMessage); the pages made so far remain.
    RenderEnd renderAll(PageText text, int columns, JPaginateRendererFactory& bodyFactory,
                        JFooterRendererFactory* footerFactory,
                        JHeaderRendererFactory* headerFactory, int rows = 1);
    PageText renderPage(PageText text, int columns, JGraphicsPage& page,
                        JPaginateRendererFactory& bodyFactory,
                        JFooterRendererFactory* footerFactory,
                        JHeaderRendererFactory* headerFactory, int rows);
    const std::string& lastMessage() const { return m_lastMessage; }

    // The most pages one document may have.
    int pageLimit = kPageLimit;
    // The front end's progress announcement and stop request.
    std::function<void(int)> onPageAdded;
    std::function<bool()> stopRequested;
    // While set, each page goes here as soon as it is laid out and is then let go, so a long
    // document is written page by page and never held whole; the preview, which keeps what it
    // shows, leaves it unset.
    std::function<void(JGraphicsPage&)> pageWriter;

protected:
    virtual void beforeRender() {}
    void pageAdded(int pageCount) override {
        if (onPageAdded) onPageAdded(pageCount);
    }

    JGraphics* m_screen;
    int32_t m_zoomMode = 1;
    int32_t m_viewWidth = 100;
    int32_t m_viewHeight = 100;
    std::string m_lastMessage;
};

}  // namespace qo
