// The page engine drawn through QPainter: fonts mapped to their free twins, sideways text, and
// a mark sheet page drawn into an image as it is printed.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "pages/printing.h"
#include "render/qt_surface.h"
#include "reports/marks_report.h"

namespace qo {
namespace {

// The share of the image's pixels in the rectangle that are not white.
double ink(const QImage& image, const QRect& area) {
    int dark = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all)
            if (qGray(image.pixel(x, y)) < 160) ++dark;
    return all == 0 ? 0 : static_cast<double>(dark) / all;
}

TEST(QtSurface, ReportFontsAreDrawnWithTheirMetricTwins) {
    const struct {
        const char* asked;
        const char* drawn;
    } fonts[] = {{"Times New Roman", "Liberation Serif"},
                 {"Arial", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.asked);
        EXPECT_EQ(QFontInfo(QFont(mappedFontFamily(f.asked))).family(), QString(f.drawn));
    }
    EXPECT_EQ(canvasText("l", "Wingdings"), QString(QChar(0x25CF)));
    EXPECT_EQ(canvasText("l\xe9", "Arial"), QString::fromUtf8("l\xc3\xa9"));
}

TEST(QtSurface, SidewaysTextReadsFromBottomToTop) {
    QImage image(100, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter, 96);
        JGraphics graphics(canvas);
        graphics.setRotatedFont(JFont{"Arial", kFontRegular, 14}, 100, 90);
        const std::string text = "Sideways";
        graphics.drawText(&text, 10, 0, 80, 400, kTextSideways);
    }
    // Left-aligned along its line, the text starts at the bottom of the box.
    EXPECT_GT(ink(image, QRect(0, 250, 100, 150)), 0.01);
    EXPECT_EQ(ink(image, QRect(0, 0, 100, 150)), 0);
}

TEST(QtSurface, MarkSheetPageIsDrawnAsItIsLaidOut) {
    JNotifyView hub;
    JQotBuffer store(hub, nullptr, "/home/t/QO-Tally", [] { return 7; });
    JItem* klass = store.newClass();
    klass->set(kClassName, "7A");
    JMkTaskItem* test = store.newTask();
    test->set(kTaskName, "Test 1");
    setTaskMaximumText(*test, "50");
    store.toggleTaskTag(*test);
    store.setCurrentClass(klass);
    for (int i = 0; i < 20; ++i) {
        JItem* s = store.newStudent();
        s->set(kStudentFamily, "Student" + std::to_string(i));
        s->set(kStudentGiven, "Kim");
        s->set(resultSlot(test->key()), std::to_string(20 + i));
    }
    store.refreshView();
    JPrinterList printers;
    JQotPreview preview;
    preview.setPrinter(&printers.noPrinter());
    printMarks(store, preview, 0, 0);
    ASSERT_TRUE(preview.makePreview(store));

    ImagePrintJob job(210, 297, false, 96);
    preview.pages().printAll(job);
    ASSERT_EQ(job.images().size(), 1u);
    const QImage& page = job.images().front();
    EXPECT_EQ(page.size(), QSize(794, 1123));
    if (const char* out = std::getenv("QO_RENDER_PNG")) page.save(QString::fromLocal8Bit(out));
    // The 10 mm margins stay white; the title frame, the heading and the rows carry ink.
    EXPECT_EQ(ink(page, QRect(0, 0, 794, 30)), 0);
    EXPECT_EQ(ink(page, QRect(0, 0, 30, 1123)), 0);
    EXPECT_GT(ink(page, QRect(38, 60, 718, 60)), 0.01);
    EXPECT_GT(ink(page, QRect(38, 250, 300, 300)), 0.01);
}

}  // namespace
}  // namespace qo

int main(int argc, char* argv[]) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
