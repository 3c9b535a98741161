// The page pane: the zoom of each mode for the pane's size, and moving between pages.
#include <gtest/gtest.h>

#include "gui/page_pane.h"
#include "pages/documents.h"
#include "pages/page.h"

using namespace qo;
using namespace qo::gui;

namespace {

// Three blank A4 pages.
struct ThreePages {
    ThreePages() {
        for (int i = 0; i < 3; ++i) {
            auto page = std::make_unique<JGraphicsPage>();
            page->setPaperSize(2100, 2970);
            pages.addPage(std::move(page));
        }
        pane.resize(500, 400);
        pane.show();
        pane.setPages(&pages);
    }
    ~ThreePages() { pane.setPages(nullptr); }
    JRenderGraphicsPages pages;
    PagePane pane;
};

TEST(PagePane, EachZoomModeFitsThePaperToThePane) {
    ThreePages t;
    const int border = 2 * PagePane::kBorder;
    t.pane.setZoomMode(PagePane::kFullSize);
    EXPECT_EQ(t.pane.zoom(), 100);
    const QSize full = t.pane.sheetSize();
    // 21 cm at the screen's dots per centimetre.
    const int dotsPerCm = JGraphicsSurface::dotsPerCm(t.pane.logicalDpiX());
    EXPECT_NEAR(full.width() - border, 21 * dotsPerCm, 2);

    t.pane.setZoomMode(PagePane::kWholePage);
    const QSize whole = t.pane.sheetSize();
    EXPECT_LT(t.pane.zoom(), 100);
    EXPECT_LE(whole.height(), t.pane.viewport()->height() + 1);
    EXPECT_LE(whole.width(), t.pane.viewport()->width() + 1);

    t.pane.setZoomMode(PagePane::kFitWidth);
    const QSize wide = t.pane.sheetSize();
    EXPECT_LE(wide.width(), t.pane.viewport()->width() + 1);
    EXPECT_GT(wide.width(), t.pane.viewport()->width() - 20);
    EXPECT_GT(wide.height(), t.pane.viewport()->height());

    // A wider pane widens the page that fits the width.
    t.pane.resize(700, 400);
    EXPECT_GT(t.pane.sheetSize().width(), wide.width());
    // The pane's image is the paper: white inside the border.
    const QImage image = t.pane.widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(PagePane::kBorder + 20, PagePane::kBorder + 20), QColor(Qt::white));
}

TEST(PagePane, NavigationStaysWithinThePages) {
    ThreePages t;
    int moved = 0;
    QObject::connect(&t.pane, &PagePane::pageChanged, [&moved] { ++moved; });
    struct Step {
        void (PagePane::*move)();
        int expected;
    };
    const Step steps[] = {{&PagePane::nextPage, 1},     {&PagePane::nextPage, 2},
                          {&PagePane::nextPage, 2},     {&PagePane::firstPage, 0},
                          {&PagePane::previousPage, 0}, {&PagePane::lastPage, 2},
                          {&PagePane::previousPage, 1}};
    for (const Step& step : steps) {
        (t.pane.*step.move)();
        EXPECT_EQ(t.pane.pageIndex(), step.expected);
        EXPECT_EQ(t.pages.currentPage(), t.pages.pageAt(step.expected));
    }
    // Only real moves are announced: five of the seven steps moved.
    EXPECT_EQ(moved, 5);

    // A document rendered again with fewer pages holds the current page within them.
    t.pages.clear();
    auto page = std::make_unique<JGraphicsPage>();
    t.pages.addPage(std::move(page));
    t.pane.pagesChanged();
    EXPECT_EQ(t.pane.pageIndex(), 0);
    EXPECT_EQ(t.pane.pageCount(), 1);
}

}  // namespace
