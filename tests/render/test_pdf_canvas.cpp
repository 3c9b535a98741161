// The PDF canvas read back by poppler's tools: the document is valid, its Windows-1252 text comes
// back as the same characters, lines end where the canvas measured them, sideways text runs up
// the page, and pictures are in it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "render/pdf_canvas.h"

namespace qo {
namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

struct Box {
    double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};

// The box pdftotext gives the word, in points from the top left.
Box wordBox(const std::string& bbox, const std::string& word) {
    const std::regex re(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
        "yMax=\"([0-9.]+)\">" +
        word + "</word>");
    std::smatch m;
    if (!std::regex_search(bbox, m, re)) return {};
    return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

TEST(PdfCanvas, DocumentReadsBackAsDrawn) {
    // 72 dots per inch: a pixel is a point, so positions compare directly.
    PdfPrintJob job("Marks", 210, 297, false, 72);
    job.beginDocument();
    JGraphics& g = job.getPageGraphics();
    g.setFont(JFont{"Arial", kFontRegular, 12}, 100);
    const std::string name = "Zo\xEB M\xFCller (7A)";
    g.drawText(&name, 50, 50, 300, 20, kTextSingleLine);
    const std::string right = "Right";
    g.drawText(&right, 50, 80, 300, 20, kTextRight | kTextSingleLine);
    const int32_t width = g.stringWidth("Zo\xEB");
    g.setRotatedFont(JFont{"Times New Roman", kFontBold, 14}, 100, 90);
    const std::string up = "Sideways";
    g.drawText(&up, 50, 200, 40, 300, kTextSideways);
    g.setColor(JColor(200, 0, 0));
    g.fillOval(300, 300, 40, 20);
    g.drawImage(JImage(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}), 300, 400, 40, 40);
    JGraphics& second = job.getPageGraphics();
    second.setFont(JFont{"Courier New", kFontItalic, 10}, 100);
    const std::string two = "Page two";
    second.drawText(&two, 50, 50, 300, 20, kTextSingleLine);
    job.endDocument();
    ASSERT_FALSE(job.failed());

    QTemporaryDir dir;
    const std::string path = dir.filePath("out.pdf").toStdString();
    std::ofstream(path, std::ios::binary) << job.bytes();
    EXPECT_NE(run("pdfinfo '" + path + "'").find("Pages:           2"), std::string::npos);
    const std::string text = run("pdftotext '" + path + "' -");
    EXPECT_NE(text.find("Zo\xC3\xAB M\xC3\xBCller (7A)"), std::string::npos) << text;
    EXPECT_NE(text.find("Page two"), std::string::npos);
    const std::string fonts = run("pdffonts '" + path + "'");
    for (const char* face : {"LiberationSans ", "LiberationSerif-Bold ", "LiberationMono-Italic "})
        EXPECT_NE(fonts.find(face), std::string::npos) << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 5) << fonts;
    EXPECT_EQ(fonts.find("TrueType          WinAnsi          no"), std::string::npos)
        << "every font embedded";
    EXPECT_NE(run("pdfimages -list '" + path + "'").find("smask"), std::string::npos);

    const std::string bbox = run("pdftotext -bbox '" + path + "' -");
    // Laid out and drawn with the same widths: the measured word ends where the reader ends it,
    // and right-aligned text ends at the box's edge.
    const Box zoe = wordBox(bbox, "Zo\xC3\xAB");
    EXPECT_NEAR(zoe.xMin, 50, 0.5);
    EXPECT_NEAR(zoe.xMax, 50 + width, 1);
    EXPECT_NEAR(wordBox(bbox, "Right").xMax, 350, 0.5);
    // Read from bottom to top: a tall narrow word that starts near the bottom of its box (the
    // columns of sideways text reach a line below it).
    const Box sideways = wordBox(bbox, "Sideways");
    EXPECT_GT(sideways.yMax - sideways.yMin, 3 * (sideways.xMax - sideways.xMin));
    EXPECT_GT(sideways.yMax, 480);
    EXPECT_LT(sideways.yMax, 520);
    EXPECT_GE(sideways.xMin, 49);
}

TEST(PdfCanvas, FailedWriteIsReported) {
    PdfPrintJob job("Marks", 210, 297, false, 300, [](std::string_view) { return false; });
    job.beginDocument();
    job.getPageGraphics();
    job.endDocument();
    EXPECT_TRUE(job.failed());
}

}  // namespace
}  // namespace qo

int main(int argc, char* argv[]) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
