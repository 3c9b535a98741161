// Pictures: bitmaps by our own reader, JPEG pictures through libjpeg, and picture elements that
// load once and keep their place when the file is missing or unreadable.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "foundation/exceptions.h"
#include "pages/page.h"
#include "pages/recording_canvas.h"

namespace qo {
namespace {

// Appends the low `bytes` bytes of v to b, lowest byte first (little-endian). For example, v =
// 0x0102 with bytes = 2 appends 0x02 and then 0x01; higher bytes are dropped.
void le(std::string& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bitmap file with a 40-byte header; rows bottom-up, padded to four bytes.
std::string bitmap(int width, int height, int bits, const std::vector<uint32_t>& palette, const std::string& rows) {
    // The rows are appended unchanged, so the caller must order and pad them. Pixel data starts
    // after the 14-byte file header, the 40-byte info header and four bytes per palette entry: 54
    // with no palette, 62 with two entries. The file size written next is that offset plus the row
    // bytes.
    std::string b = "BM";
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    le(b, offset + static_cast<uint32_t>(rows.size()), 4);
    le(b, 0, 4);
    le(b, offset, 4);
    // The info header gives its own size, then the width and height. These are written as unsigned
    // 32-bit values, so a negative (top-down) height can only be made by patching the bytes
    // afterwards.
    le(b, 40, 4);
    le(b, static_cast<uint32_t>(width), 4);
    le(b, static_cast<uint32_t>(height), 4);
    le(b, 1, 2);
    le(b, static_cast<uint32_t>(bits), 2);
    le(b, 0, 4);
    le(b, static_cast<uint32_t>(rows.size()), 4);
    le(b, 2835, 4);
    le(b, 2835, 4);
    // The colour count equals the palette size. Each palette entry is a 4-byte little-endian
    // value, so 0xFFFFFF is stored as FF FF FF 00.
    le(b, static_cast<uint32_t>(palette.size()), 4);
    le(b, 0, 4);
    for (uint32_t c : palette) le(b, c, 4);
    return b + rows;
}

// Compresses a width x height picture of pure red into memory with libjpeg at quality 95 and
// returns the compressed bytes.
std::string jpeg(int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates the output buffer and fills out and size when compression finishes.
    // The bytes are copied into a string before the buffer is freed with std::free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One row is reused for every scanline. It starts all zero, and only the first byte of each
    // pixel's three is set to 255.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x) * 3] = 255;  // red
    // next_scanline grows by one per call, so the loop writes exactly `height` identical rows.
    while (info.next_scanline < info.image_height) {
        unsigned char* p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

TEST(Pictures, BitmapsOfEachDepth) {
    // 24 bits, 2 x 2: bottom row blue, white; top row red, green.
    const std::string rows24 = std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8) + std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    // Pixels come back top row first as 0xAARRGGBB with alpha FF, although the file stores the
    // bottom row first.
    const JImage a = JImage::decodeBmp(bitmap(2, 2, 24, {}, rows24));
    ASSERT_EQ(a.getWidth(), 2);
    EXPECT_EQ(a.pixels(), (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    // 1 bit, 3 x 1, palette black and white: pixels 1 0 1.
    const JImage b = JImage::decodeBmp(bitmap(3, 1, 1, {0x000000, 0xFFFFFF}, std::string("\xA0\x00\x00\x00", 4)));
    EXPECT_EQ(b.pixels(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));
    // 8 bits with a palette index past its end reads black rather than outside the palette.
    const JImage c = JImage::decodeBmp(bitmap(2, 1, 8, {0x00FF00}, std::string("\x00\x07\x00\x00", 4)));
    EXPECT_EQ(c.pixels(), (std::vector<uint32_t>{0xFF00FF00, 0xFF000000}));
    // 32 bits, top-down (negative height).
    std::string top = bitmap(1, 1, 32, {}, std::string("\x01\x02\x03\x00", 4));
    // Bytes 22 to 25 hold the height (14-byte file header + 4 bytes of size + 4 bytes of width).
    // All FF makes it -1: one row, stored top-down. The stored bytes 01 02 03 become 0xFF030201,
    // and the fourth byte does not become the alpha.
    top[22] = '\xFF', top[23] = '\xFF', top[24] = '\xFF', top[25] = '\xFF';
    EXPECT_EQ(JImage::decodeBmp(top).pixels(), std::vector<uint32_t>{0xFF030201});
}

TEST(Pictures, DamagedFilesAreRefused) {
    const std::string good = bitmap(2, 2, 24, {}, std::string(16, '\0'));
    // The inputs are: a file cut at 60 bytes (the whole file is 54 + 16 = 70), the signature
    // alone, a wrong signature with the rest intact, a 100000 x 100000 picture with no row data,
    // and a depth of 7 bits. Each must throw JIOException instead of returning a picture.
    for (const std::string& bad : {good.substr(0, 60), std::string("BM"), std::string("PK\x03\x04", 4) + good.substr(4),
                                   bitmap(100000, 100000, 24, {}, ""), bitmap(2, 2, 7, {}, std::string(16, '\0'))}) {
        EXPECT_THROW(JImage::decodeBmp(bad), JIOException);
    }
    // A JPEG cut to its first 20 bytes and plain text must both throw, like damaged bitmaps.
    const std::string j = jpeg(4, 4);
    EXPECT_THROW(JImage::decodeJpeg(j.substr(0, 20)), JIOException);
    EXPECT_THROW(JImage::decodeJpeg("not a picture"), JIOException);
}

TEST(Pictures, JpegThroughLibjpeg) {
    const JImage image = JImage::decodeJpeg(jpeg(16, 8));
    ASSERT_EQ(image.getWidth(), 16);
    ASSERT_EQ(image.getHeight(), 8);
    // JPEG is lossy, so the first pixel is only near pure red. Red (bits 16 to 23) must be above
    // 240 and green (bits 8 to 15) below 16.
    const uint32_t p = image.pixels()[0];
    EXPECT_GT((p >> 16) & 0xFF, 240U);
    EXPECT_LT((p >> 8) & 0xFF, 16U);
}

TEST(Pictures, ElementsLoadOnceAndKeepTheirPlace) {
    // The process id in the folder name keeps parallel runs from sharing files.
    const auto dir = std::filesystem::temp_directory_path() / ("qo_pictures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is flushed and closed when the statement ends, so the file is complete
    // before it is read. The extension is upper case.
    std::ofstream(dir / "logo.JPG", std::ios::binary) << jpeg(30, 15);
    std::ofstream(dir / "broken.bmp", std::ios::binary) << "BMxx";
    // The relative name "logo.JPG" below is found in this folder. The folder is reset to empty at
    // the end so that later tests do not see it.
    JPageBitmapElement::setProgramFolder(dir.string());
    RecordingCanvas canvas(255);
    JGraphics graphics(canvas);
    JGraphicsPage page(&graphics);

    JPageJPGElement logo(JBounds(100, 100, 400, 250), "logo.JPG", 0);
    logo.draw(page);
    logo.draw(page);
    // At 255 on the recording canvas one unit is one pixel, so the 30 x 15 picture is logged at
    // 100,100 stretched to the box's 300 x 150. Drawing twice gives two identical entries.
    EXPECT_EQ(canvas.log(), (std::vector<std::string>{"image 30 15 100 100 300 150", "image 30 15 100 100 300 150"}));
    // One element uses an absolute path to a damaged file and the other a relative name of a file
    // that does not exist. Neither draws anything, and both report that they cannot be loaded.
    JPageBMPElement broken(JBounds(0, 0, 10, 10), (dir / "broken.bmp").string(), 96);
    JPageBMPElement missing(JBounds(0, 0, 10, 10), "missing.bmp", 96);
    canvas.clearLog();
    broken.draw(page);
    missing.draw(page);
    EXPECT_TRUE(canvas.log().empty());
    EXPECT_FALSE(broken.loadable());
    EXPECT_FALSE(missing.loadable());
    // Loading a file that does not exist returns an image with no picture rather than throwing.
    EXPECT_EQ(JImage::load((dir / "nothing.png").string()).hasPicture(), false);
    JPageBitmapElement::setProgramFolder("");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qo
