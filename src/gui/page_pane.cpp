#include "gui/page_pane.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include "pages/documents.h"
#include "pages/page.h"
#include "render/qt_surface.h"

namespace qo::gui {

// The widget inside the scroll area, as large as the paper at the zoom and its border.
class PageSheet : public QWidget {
public:
    explicit PageSheet(PagePane& pane) : QWidget(nullptr), m_pane(pane) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        m_pane.paintPage(painter);
    }

private:
    PagePane& m_pane;
};

PagePane::PagePane(QWidget* parent) : QScrollArea(parent), m_sheet(new PageSheet(*this)) {
    setWidget(m_sheet);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    // A scroll bar that came and went with the zoom would change the width the zoom is taken
    // from; a page is nearly always taller than the pane, so the bar stays.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
}

PagePane::~PagePane() = default;

void PagePane::setPages(JRenderGraphicsPages* pages) {
    m_pages = pages;
    pagesChanged();
}

void PagePane::pagesChanged() {
    // A document rendered again with fewer pages holds its current page within them.
    if (m_pages != nullptr) setCurrentOf(*m_pages, pageIndex());
    relayout();
    emit pageChanged(pageIndex(), pageCount());
}

void PagePane::setZoomMode(int mode) {
    if (mode < kFullSize || mode > kFitWidth) mode = kFullSize;
    if (m_pages != nullptr) {
        m_pages->setZoomMode(mode, viewport()->width(), viewport()->height());
    }
    relayout();
}

int PagePane::zoomMode() const {
    return m_pages != nullptr ? m_pages->zoomMode() : kFullSize;
}

int PagePane::pageCount() const {
    return m_pages != nullptr ? m_pages->pageCount() : 0;
}

int PagePane::pageIndex() const {
    if (m_pages == nullptr) return 0;
    const JGraphicsPage* current = m_pages->currentPage();
    for (int i = 0; i < m_pages->pageCount(); ++i)
        if (m_pages->pageAt(i) == current) return i;
    return 0;
}

void PagePane::setCurrentOf(JGraphicsPages& pages, int index) {
    // The document moves its current page one step at a time, and stops at either end.
    while (pages.hasPrevious()) pages.previousPage();
    for (int i = 0; i < index && pages.hasNext(); ++i) pages.nextPage();
}

void PagePane::setPageIndex(int index) {
    if (m_pages == nullptr) return;
    const int before = pageIndex();
    setCurrentOf(*m_pages, index);
    if (pageIndex() == before) return;
    relayout();
    verticalScrollBar()->setValue(0);
    emit pageChanged(pageIndex(), pageCount());
}

void PagePane::firstPage() {
    setPageIndex(0);
}

void PagePane::previousPage() {
    setPageIndex(pageIndex() - 1);
}

void PagePane::nextPage() {
    setPageIndex(pageIndex() + 1);
}

void PagePane::lastPage() {
    setPageIndex(pageCount() - 1);
}

QSize PagePane::sheetSize() const {
    return m_sheet->size();
}

JGraphicsPage* PagePane::currentPage() const {
    return m_pages != nullptr ? m_pages->currentPage() : nullptr;
}

template <typename Work>
void PagePane::onScreen(JGraphicsPage& page, QPainter& painter, int32_t zoom, Work&& work) const {
    struct Restore {
        JGraphicsPage& page;
        JGraphics* graphics;
        int32_t zoom;
        ~Restore() {
            page.setGraphics(graphics);
            page.setZoom(zoom);
        }
    } restore{page, page.graphics(), page.getZoom()};
    QtCanvas canvas(painter, logicalDpiX());
    JGraphics graphics(canvas);
    page.setGraphics(&graphics);
    page.setZoom(zoom);
    work(page);
}

void PagePane::relayout() {
    if (m_relayingOut) return;
    m_relayingOut = true;
    JGraphicsPage* page = currentPage();
    QSize size(2 * kBorder, 2 * kBorder);
    m_zoom = 100;
    if (page != nullptr) {
        m_pages->setZoomMode(m_pages->zoomMode(), viewport()->width(), viewport()->height());
        QImage measure(1, 1, QImage::Format_RGB32);
        QPainter measuring(&measure);
        onScreen(*page, measuring, 100, [&](JGraphicsPage& p) {
            m_zoom = m_pages->zoomFor(p);
            p.setZoom(m_zoom);
            // The zoom is a whole percentage drawn through a whole divisor, which may come out
            // a little larger than asked: step down until the paper fits what the mode fits.
            const int mode = m_pages->zoomMode();
            const auto tooLarge = [&] {
                return (mode != kFullSize &&
                        p.paperWidthPixels() + 2 * kBorder + 1 > viewport()->width()) ||
                       (mode == kWholePage &&
                        p.paperHeightPixels() + 2 * kBorder + 1 > viewport()->height());
            };
            while (m_zoom > 1 && tooLarge()) p.setZoom(--m_zoom);
            size += QSize(p.paperWidthPixels() + 1, p.paperHeightPixels() + 1);
        });
        // The zoom the page keeps, so a page drawn or measured later matches the pane.
        page->setZoom(m_zoom);
    }
    m_sheet->resize(size);
    m_sheet->update();
    m_relayingOut = false;
}

void PagePane::paintPage(QPainter& painter) const {
    JGraphicsPage* page = currentPage();
    if (page == nullptr) return;
    painter.save();
    painter.translate(kBorder, kBorder);
    onScreen(*page, painter, m_zoom, [](JGraphicsPage& p) { p.paint(); });
    painter.restore();
}

void PagePane::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (zoomMode() != kFullSize) relayout();
}

}  // namespace qo::gui
