/*
 * Lays out documents as pages. The header and footer factories turn a message into page text whose
 * line breaks become part separators. JGraphicsPages holds the pages and the current one, and
 * counts the pages already let go in m_written. renderAll makes a page and fills it through
 * renderPage. If a pageWriter is set, it writes the page and lets it go. It continues with the
 * text left over until none is left or a limit or a stop request ends it, with kDocRendering set
 * the whole time.
 */
#include "pages/documents.h"

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"

namespace qo {
namespace {}  // namespace

// ---- factories ----

std::string JHeaderRendererFactory::headerText() {
    const JDate now = JDate::now();
    std::string text = formatMessage(headerMessage(), {},
                                     {JDateFormat::longDate().format(now).value_or(""),
                                      JDateFormat::time().format(now).value_or("")});
    // The message's line breaks separate the left, centre and right parts of the header.
    std::replace(text.begin(), text.end(), '\n', kLineSeparator);
    return text;
}

std::unique_ptr<JPaginateRenderer> JHeaderRendererFactory::newRenderer(JGraphicsPage& /*page*/) {
    return std::make_unique<JHeaderRenderer>(PageText(headerText()));
}

std::string JFooterRendererFactory::footerText(int32_t pageNumber) {
    std::string text = formatMessage(footerMessage(), {pageNumber});
    std::replace(text.begin(), text.end(), '\n', kLineSeparator);
    return text;
}

std::unique_ptr<JPaginateRenderer> JFooterRendererFactory::newRenderer(JGraphicsPage& /*page*/,
                                                                       int32_t pageNumber) {
    return std::make_unique<JFooterRenderer>(PageText(footerText(pageNumber)));
}

// ---- JGraphicsPages ----

void JGraphicsPages::setPaperSize(int32_t width, int32_t height, bool landscape) {
    // In landscape the width and height are exchanged, so the stored width is the page's width as
    // it is printed.
    m_paperWidth = landscape ? height : width;
    m_paperHeight = landscape ? width : height;
}

void JGraphicsPages::setZoomAll(int32_t percent) {
    for (auto& page : m_pages) page->setZoom(percent);
}

void JGraphicsPages::clear() {
    m_pages.clear();
    m_written = 0;
    m_current = 0;
}

void JGraphicsPages::releaseLastPage() {
    // The pages let go come before the ones held: a page is let go only when it is the one held.
    if (m_pages.size() != 1) return;
    m_pages.clear();
    ++m_written;
}

void JGraphicsPages::addPage(std::unique_ptr<JGraphicsPage> page) {
    m_pages.push_back(std::move(page));
    if (!hasFlags(kDocQuietPages)) pageAdded(pageCount());
}

JGraphicsPage* JGraphicsPages::pageAt(int i) const {
    // Index i is the page's number among every page made; pages already let go (below m_written)
    // answer null. For example, after two were let go, page 2 is m_pages[0].
    return i >= m_written && i < pageCount()
               ? m_pages[static_cast<std::size_t>(i - m_written)].get()
               : nullptr;
}

JGraphicsPage* JGraphicsPages::currentPage() const {
    // Holds the current index to the last page. With no pages, min gives -1 and pageAt answers
    // null.
    return pageAt(std::min(m_current, pageCount() - 1));
}

void JGraphicsPages::previousPage() {
    if (m_current > 0) --m_current;
}

void JGraphicsPages::nextPage() {
    // Stays on the last page instead of moving past it.
    if (m_current + 1 < pageCount()) ++m_current;
}

// ---- JRenderGraphicsPages ----

void JRenderGraphicsPages::setZoomMode(int32_t mode, int32_t viewWidth, int32_t viewHeight) {
    m_zoomMode = mode;
    m_viewWidth = viewWidth;
    m_viewHeight = viewHeight;
}

int32_t JRenderGraphicsPages::zoomFor(const JGraphicsPage& page) const {
    switch (m_zoomMode) {
        // Mode 2 fits the whole page by taking the smaller of the width and height zooms, and mode
        // 3 fits the width only; both use the view size less 20. Any other mode renders at 100.
        case 2:
            return std::min(page.zoomToFit(page.paperWidth(), m_viewWidth - 20),
                            page.zoomToFit(page.paperHeight(), m_viewHeight - 20));
        case 3:
            return page.zoomToFit(page.paperWidth(), m_viewWidth - 20);
        default:
            return 100;
    }
}

PageText JRenderGraphicsPages::renderPage(PageText text, int columns, JGraphicsPage& page,
                                          JPaginateRendererFactory& bodyFactory,
                                          JFooterRendererFactory* footerFactory,
                                          JHeaderRendererFactory* headerFactory, int rows) {
    // At least one row and column, so the cell sizes below never divide by zero.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    page.setPaperSize(m_paperWidth, m_paperHeight);
    page.setMargins(m_margins);
    page.setPrintTextOffset(m_printTextOffset);
    page.setDefaultFont(m_defaultFont);
    page.setFlags(kSurfaceThinLines, hasFlags(kDocThinLines));
    page.setZoom(zoomFor(page));
    if (headerFactory != nullptr) page.addRenderer(headerFactory->newRenderer(page));
    // renderAll adds the page before rendering it, so the footer's number counts this page.
    if (footerFactory != nullptr) page.addRenderer(footerFactory->newRenderer(page, pageCount()));
    // For example, a paper height of 1000 with top and bottom margins of 50 and 2 rows gives cells
    // 450 high.
    const int32_t cellHeight = (m_paperHeight - m_margins.top - m_margins.bottom) / rows;
    const int32_t cellWidth = (m_paperWidth - m_margins.left - m_margins.right) / columns;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::unique_ptr<JPaginateRenderer> body = bodyFactory.newRenderer(page, text);
            // A factory that makes no renderer ends the page early, and the text it got is
            // answered as still to render.
            if (!body) return text;
            body->reportFlags = bodyFactory.flagsValue();
            // Moves each edge in by the cells on that side. With two columns 300 wide, column 0
            // gets a right offset of -300 and column 1 a left offset of 300.
            body->adjustment =
                JBounds(cellWidth * column, cellHeight * row, -cellWidth * (columns - 1 - column),
                        -cellHeight * (rows - 1 - row));
            auto& renderer = static_cast<JPaginateRenderer&>(page.addRenderer(std::move(body)));
            if (rows * columns > 1) {
                // With more than one cell, every renderer on the page is reset before each layout,
                // because each cell lays the page out again.
                for (int i = 0; i < page.rendererCount(); ++i) page.rendererAt(i).reset();
            }
            page.layoutRenderers();
            // The next cell, or the next page, goes on with the text this renderer could not fit.
            text = renderer.carryOver();
        }
    }
    return text;
}

RenderEnd JRenderGraphicsPages::renderAll(PageText text, int columns,
                                          JPaginateRendererFactory& bodyFactory,
                                          JFooterRendererFactory* footerFactory,
                                          JHeaderRendererFactory* headerFactory, int rows) {
    setFlags(kDocRendering);
    // Clears kDocRendering however renderAll is left, a throw included.
    struct Done {
        JRenderGraphicsPages* doc;
        ~Done() { doc->clearFlags(kDocRendering); }
    } done{this};
    m_lastMessage.clear();
    beforeRender();
    RenderEnd end = RenderEnd::Complete;
    std::size_t summed = 0;
    for (;;) {
        auto made = bodyFactory.newPage(m_screen);
        JGraphicsPage& page = *made;
        page.setStopCheck(stopRequested);
        addPage(std::move(made));
        PageText left =
            renderPage(text, columns, page, bodyFactory, footerFactory, headerFactory, rows);
        // The page is done, also when the rendering ends below: it is written and let go.
        if (pageWriter) {
            pageWriter(page);
            // The page is let go once written, so only one page is held while writing.
            releaseLastPage();
        }
        if (left.empty()) break;
        // If a page took none of the text, every later page would do the same, so rendering stops.
        if (left.sameAs(text)) {
            end = RenderEnd::NoProgress;
            m_lastMessage = formatMessage(kMsgNoProgress, {pageCount()});
            break;
        }
        if (pageCount() >= pageLimit) {
            end = RenderEnd::PageLimit;
            m_lastMessage = formatMessage(kMsgPageLimit, {pageLimit, pageLimit});
            break;
        }
        // Only the bytes a page copied count: the rows still to come are shared, not copied.
        summed += left.head.size();
        // Rendering ends when either the total of copied bytes or the text left over goes above
        // kCarryLimit.
        if (summed > kCarryLimit || left.size() > kCarryLimit) {
            end = RenderEnd::SizeLimit;
            m_lastMessage = formatMessage(kMsgSizeLimit, {pageCount()});
            break;
        }
        // The stop request is checked once per page, after the page is finished and written.
        if (stopRequested && stopRequested()) {
            end = RenderEnd::Stopped;
            m_lastMessage = formatMessage(kMsgStopped, {pageCount()});
            break;
        }
        text = std::move(left);
    }
    // Every early end sets a message, and it is shown once, after the loop.
    if (!m_lastMessage.empty()) notifyView().showError(m_lastMessage);
    return end;
}

}  // namespace qo
