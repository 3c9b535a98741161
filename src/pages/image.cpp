// Pictures for page elements: bitmaps by our own reader, JPEG pictures through libjpeg.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "pages/surface.h"

namespace qo {
namespace {

// A picture larger than this many pixels is refused rather than allocated.
constexpr int64_t kMaxPixels = 64 * 1024 * 1024;

// Every decoding failure ends here: the message id and the picture kind go into a JIOException,
// and [[noreturn]] lets callers use it where a value would otherwise be returned.
[[noreturn]] void unreadable(std::string_view what) {
    throw JIOException(kMsgUnreadablePicture, {}, {std::string(what)});
}

// Reads a little-endian unsigned value of 1 to 4 bytes, throwing before any byte past the end is
// touched; the loop starts at the highest byte and shifts it up, so bytes 36 00 00 00 at offset 10
// give 54.
uint32_t readLE(std::string_view b, std::size_t at, int bytes) {
    if (at + static_cast<std::size_t>(bytes) > b.size()) unreadable("bitmap");
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(b[at + i]);
    return value;
}

// Counts the zero bits below the mask's lowest set bit, so 0x3E0 gives 5; a zero mask gives 0
// rather than looping for ever.
int shiftOf(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales the masked field to 0..255 by dividing by the field's largest value: with mask 0x3E0 the
// field max is 31, so a field of 31 gives 255 and 16 gives 16*255/31 = 131. The zero mask is
// answered first, which keeps the division from seeing zero.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    const uint32_t max = mask >> shiftOf(mask);
    return ((pixel & mask) >> shiftOf(mask)) * 255 / max;
}

}  // namespace

// Reads an uncompressed or bitfield bitmap with a 12-byte or 40-plus-byte info header into opaque
// ARGB pixels, top row first.
JImage JImage::decodeBmp(std::string_view b) {
    // 26 bytes cover the 14-byte file header plus the 12-byte core header, the least any accepted
    // file needs.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') unreadable("bitmap");
    const uint32_t dataOffset = readLE(b, 10, 4);
    const uint32_t headerSize = readLE(b, 14, 4);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bits = 0;
    uint32_t compression = 0;
    uint32_t paletteCount = 0;
    std::size_t paletteEntry = 4;
    // The 12-byte core header has a 16-bit width, a signed 16-bit height and 3-byte palette
    // entries with no padding byte.
    if (headerSize == 12) {
        width = readLE(b, 18, 2);
        height = static_cast<int16_t>(readLE(b, 20, 2));
        bits = readLE(b, 24, 2);
        paletteEntry = 3;
    } else if (headerSize >= 40) {
        width = static_cast<int32_t>(readLE(b, 18, 4));
        height = static_cast<int32_t>(readLE(b, 22, 4));
        bits = readLE(b, 28, 2);
        compression = readLE(b, 30, 4);
        paletteCount = readLE(b, 46, 4);
    } else {
        unreadable("bitmap");
    }
    // A negative height marks rows stored top first; otherwise the bottom row comes first in the
    // file.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // Both sizes fit in 32 bits, so their 64-bit product cannot overflow, and the cap bounds the
    // allocation below.
    if (width <= 0 || height <= 0 || width * height > kMaxPixels) unreadable("bitmap");
    uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
    // Compression 3 is accepted only at 16 and 32 bits; any other nonzero compression is refused.
    if (compression == 3 && (bits == 16 || bits == 32)) {
        // The three masks follow the 40-byte header (and sit at the same place inside the
        // larger headers).
        for (int i = 0; i < 3; ++i) masks[i] = readLE(b, 54 + 4 * static_cast<std::size_t>(i), 4);
    } else if (compression != 0) {
        unreadable("bitmap");
    } else if (bits == 16) {
        // 16 bits without masks are read as five bits per channel; 32 bits keep the defaults
        // above, and 24 bits never use masks.
        masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        unreadable("bitmap");
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // A header count is used only when nonzero and at most 2^bits, so 300 colours at 8 bits
        // become 256 entries.
        const uint32_t count =
            paletteCount != 0 && paletteCount <= (1u << bits) ? paletteCount : (1u << bits);
        // Palette entries follow the file and info headers and are stored blue, green, red.
        const std::size_t at = 14 + headerSize;
        for (uint32_t i = 0; i < count; ++i) {
            const std::size_t p = at + i * paletteEntry;
            palette.push_back(0xFF000000u | (readLE(b, p + 2, 1) << 16) |
                              (readLE(b, p + 1, 1) << 8) | readLE(b, p, 1));
        }
    }
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, (72+31)/32 = 3
    // words, 12 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // Checking the whole pixel area here is what lets the palette branch index b directly;
    // comparing against size minus offset keeps the sum from overflowing.
    if (dataOffset > b.size() || stride * static_cast<std::size_t>(height) > b.size() - dataOffset)
        unreadable("bitmap");
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width * height));
    for (int64_t row = 0; row < height; ++row) {
        // Output row 0 is the top; in a bottom-up file that is the last stored row.
        const std::size_t line =
            dataOffset + stride * static_cast<std::size_t>(topDown ? row : height - 1 - row);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bits <= 8) {
                const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
                const auto byte = static_cast<unsigned char>(b[line + bitPos / 8]);
                // The leftmost pixel sits in the high bits: at 4 bits, x=0 shifts by 4 and x=1 by
                // 0.
                const uint32_t index = (byte >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                // An index past the palette gives opaque black.
                argb = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bits == 24) {
                const std::size_t p = line + static_cast<std::size_t>(x) * 3;
                argb = 0xFF000000u | (readLE(b, p + 2, 1) << 16) | (readLE(b, p + 1, 1) << 8) |
                       readLE(b, p, 1);
            } else {
                // 16- and 32-bit pixels are read as one little-endian word and split by the masks.
                const uint32_t v = readLE(b, line + static_cast<std::size_t>(x) * (bits / 8),
                                          static_cast<int>(bits / 8));
                argb = 0xFF000000u | (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) |
                       channel(v, masks[2]);
            }
            pixels[static_cast<std::size_t>(row * width + x)] = argb;
        }
    }
    return JImage(static_cast<int32_t>(width), static_cast<int32_t>(height), std::move(pixels));
}

namespace {
// jpeg_std_error is given the manager, the first member, so the pointer libjpeg keeps in info->err
// can be cast back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Stands in for libjpeg's error_exit, which must not return: it jumps back to the setjmp in
// decodeJpeg.
void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
// Warnings and trace messages are dropped instead of printed.
void jpegQuiet(j_common_ptr, int) {}
}  // namespace

JImage JImage::decodeJpeg(std::string_view bytes) {
    // Nothing with a destructor lives between setjmp and the library's frames: the pixels are
    // declared first and survive the jump back.
    std::vector<uint32_t> pixels;
    std::vector<unsigned char> row;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    // setjmp returns nonzero when jpegFail or one of the explicit longjmps below comes back here;
    // the decompressor is then released and the failure thrown as an ordinary exception.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        unreadable("JPEG");
    }
    jpeg_create_decompress(&info);
    // The library reads straight from the caller's bytes, which must stay alive until
    // decompression ends.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) longjmp(error.jump, 1);
    // With RGB output each pixel arrives as three components, red, green, blue.
    info.out_color_space = JCS_RGB;
    const int64_t width = info.image_width;
    const int64_t height = info.image_height;
    // The same pixel cap as for bitmaps, checked before anything is allocated.
    if (width <= 0 || height <= 0 || width * height > kMaxPixels) longjmp(error.jump, 1);
    jpeg_start_decompress(&info);
    pixels.resize(static_cast<std::size_t>(width * height));
    row.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(info.output_components));
    while (info.output_scanline < info.output_height) {
        // output_scanline is the row about to be read; it is taken before jpeg_read_scanlines
        // advances it.
        const std::size_t y = info.output_scanline;
        unsigned char* line = row.data();
        jpeg_read_scanlines(&info, &line, 1);
        for (int64_t x = 0; x < width; ++x) {
            const unsigned char* p = row.data() + x * info.output_components;
            pixels[y * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JImage(static_cast<int32_t>(width), static_cast<int32_t>(height), std::move(pixels));
}

// Picks the decoder by a case-insensitive .bmp or .jpg ending; another ending or a file that
// cannot be opened gives a default JImage, while a file that fails to decode throws.
JImage JImage::load(const std::string& fileName) {
    const bool bmp = endsWithIgnoreCase(fileName, ".bmp");
    const bool jpg = endsWithIgnoreCase(fileName, ".jpg");
    if (!bmp && !jpg) return {};
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bmp ? decodeBmp(bytes) : decodeJpeg(bytes);
}

// Two macro levels make the argument expand before it is turned into text, so the version number
// is written, not the macro's name.
#define QO_STRINGIFY_VERSION(v) #v
#define QO_VERSION_TEXT(v) QO_STRINGIFY_VERSION(v)

std::string JImage::jpegLibraryVersion() {
#ifdef LIBJPEG_TURBO_VERSION
    return "libjpeg-turbo " QO_VERSION_TEXT(LIBJPEG_TURBO_VERSION);
#else
    // JPEG_LIB_VERSION holds major*10+minor, so 62 becomes "6.2".
    return "libjpeg " + std::to_string(JPEG_LIB_VERSION / 10) + "." +
           std::to_string(JPEG_LIB_VERSION % 10);
#endif
}

}  // namespace qo
