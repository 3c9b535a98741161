#pragma once

// A pane that shows one page of a rendered document (a report in the preview, a help page) on
// grey, drawn through the Qt canvas at the zoom of the document's zoom mode: full size, the
// whole page in the pane, or the page's width across the pane. The pane does not own the pages;
// it keeps the current page of the document and moves it.

#include <cstdint>

#include <QScrollArea>

class QPainter;

namespace qo {
class JGraphicsPage;
class JGraphicsPages;
class JRenderGraphicsPages;
}  // namespace qo

namespace qo::gui {

class PageSheet;

class PagePane : public QScrollArea {
    Q_OBJECT
public:
    // The document's zoom modes.
    enum ZoomMode { kFullSize = 1, kWholePage = 2, kFitWidth = 3 };
    // The grey border around the paper, in pixels on each side.
    static constexpr int kBorder = 10;

    explicit PagePane(QWidget* parent = nullptr);
    ~PagePane() override;

    // The document shown (null for none); it must outlive the pane or be taken away first.
    void setPages(JRenderGraphicsPages* pages);
    JRenderGraphicsPages* pages() const { return m_pages; }
    // After the document was rendered again: the current page is held within the new pages,
    // the zoom taken afresh and the pane repainted.
    void pagesChanged();

    void setZoomMode(int mode);
    int zoomMode() const;
    // The percentage the current page is drawn at (100 when there is none).
    int32_t zoom() const { return m_zoom; }

    int pageCount() const;
    int pageIndex() const;
    void setPageIndex(int index);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    // The size of the drawn sheet: the paper at the zoom and the border.
    QSize sheetSize() const;

signals:
    // The current page or the number of pages changed.
    void pageChanged(int index, int count);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PageSheet;
    JGraphicsPage* currentPage() const;
    static void setCurrentOf(JGraphicsPages& pages, int index);
    // The zoom for the pane's size, the sheet resized to the paper, and a repaint.
    void relayout();
    // Draws the current page with the painter, the paper's corner at the border.
    void paintPage(QPainter& painter) const;
    // Runs the work with the page drawing through the painter as on this pane's screen, at the
    // zoom; the page's own graphics and zoom come back after.
    template <typename Work>
    void onScreen(JGraphicsPage& page, QPainter& painter, int32_t zoom, Work&& work) const;

    JRenderGraphicsPages* m_pages = nullptr;
    PageSheet* m_sheet;
    int32_t m_zoom = 100;
    bool m_relayingOut = false;
};

}  // namespace qo::gui
