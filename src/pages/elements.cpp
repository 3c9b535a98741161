/*
 * Allocates, serialises, reads back and draws page elements. Plain JPageElement objects come from
 * a per-thread pool of fixed-size blocks, while subclasses of another size use the global heap.
 * Style names are interned in one process-wide set, so elements compare them by pointer. toString
 * and readRecord mirror each other field for field. Drawing paints shading, fills or borders
 * first, then grid markup, then the text under the element's styles, and restores the page's
 * colour and line at the end; picture elements load their file on first draw and do not try again
 * after a failure.
 */
#include "pages/elements.h"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <set>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/qo_string.h"
#include "pages/page.h"

namespace qo {
namespace {

// A -1 from intValue for anything but the literal "-1" counts as a failed parse, as does a
// number-format exception, so "abc" with fallback 0 gives 0 while "-1" stays -1.
int32_t recordInt(std::string_view field, int32_t fallback) {
    try {
        const int32_t value = intValue(field);
        return value == -1 && field != "-1" ? fallback : value;
    } catch (const JNumberFormatException&) {
        return fallback;
    }
}

// An empty field means no style; any other text is interned, so the element keeps only a pointer.
StyleName optionalField(std::string_view field) {
    if (field.empty()) return std::nullopt;
    return StyleName(field);
}

// Every field is followed by a tab; toString appends the last field itself, so the record ends
// without one.
void appendField(std::string& out, std::string_view field) {
    out += field;
    out += '\t';
}

std::string& folderSetting() {
    static std::string folder;
    return folder;
}

}  // namespace

namespace {
// A free list of element-sized blocks, refilled a slab at a time. Slabs stay for the life of
// the process and serve the next document.
class ElementPool {
public:
    // Hands out a recycled block first; otherwise carves the next kBlock bytes from the current
    // slab and allocates a fresh slab of kPerSlab blocks when it is used up, which also happens on
    // the first call, when both slab pointers are null.
    void* take() {
        if (m_free != nullptr) {
            Block* b = m_free;
            m_free = b->next;
            return b;
        }
        if (m_next == m_end) {
            m_slabs.push_back(
                std::make_unique<std::max_align_t[]>(kBlock * kPerSlab / sizeof(std::max_align_t)));
            m_next = reinterpret_cast<unsigned char*>(m_slabs.back().get());
            m_end = m_next + kBlock * kPerSlab;
        }
        void* p = m_next;
        m_next += kBlock;
        return p;
    }
    // The freed block's own bytes hold the link, so the element must already be destroyed; blocks
    // return to the free list and never to the system.
    void give(void* p) {
        auto* b = static_cast<Block*>(p);
        b->next = m_free;
        m_free = b;
    }

private:
    struct Block {
        Block* next;
    };
    // The element size rounded up to the strictest fundamental alignment, so every block carved at
    // a multiple of it is aligned: a 200-byte element with 16-byte alignment takes 208-byte
    // blocks.
    static constexpr std::size_t kBlock = (sizeof(JPageElement) + alignof(std::max_align_t) - 1) /
                                          alignof(std::max_align_t) * alignof(std::max_align_t);
    static constexpr std::size_t kPerSlab = 4096;
    Block* m_free = nullptr;
    unsigned char* m_next = nullptr;
    unsigned char* m_end = nullptr;
    std::vector<std::unique_ptr<std::max_align_t[]>> m_slabs;
};

// The sanitizers keep their eye on every element: the pool is for the other builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Never destroyed: a document may outlive the thread's own objects (one with static storage is
// destroyed at exit, after them), and its elements live in the pool's slabs until then.
ElementPool& pool() {
    // Each thread has its own pool, so a block freed on another thread joins that thread's free
    // list.
    static thread_local ElementPool* elements = new ElementPool;
    return *elements;
}
}  // namespace

// Only an allocation of exactly JPageElement's size comes from the pool; operator delete makes the
// same size test, so each block returns where it came from.
void* JPageElement::operator new(std::size_t size) {
    return kPooled && size == sizeof(JPageElement) ? pool().take() : ::operator new(size);
}

void JPageElement::operator delete(void* p, std::size_t size) {
    if (p == nullptr) return;
    if (kPooled && size == sizeof(JPageElement)) {
        pool().give(p);
    } else {
        ::operator delete(p);
    }
}

// The transparent comparator finds a string_view without building a string; set nodes never move,
// so the stored pointer stays valid as names are added and equal names always share one pointer.
StyleName::StyleName(std::string_view name) {
    static std::set<std::string, std::less<>> names;
    auto it = names.find(name);
    if (it == names.end()) it = names.emplace(name).first;
    m_name = &*it;
}

// With a name, the fifth field carries the name and the last field the text; without one, the
// fifth carries the text and the last is empty, which is how readRecord tells them apart.
std::string JPageElement::toString() const {
    std::string out;
    appendField(out, intToText(bounds.left));
    appendField(out, intToText(bounds.top));
    appendField(out, intToText(bounds.right));
    appendField(out, intToText(bounds.bottom));
    appendField(out, name ? *name : text.value_or(""));
    appendField(out, intToText(flags));
    appendField(out, intToText(field));
    appendField(out, textStyle.value_or(""));
    appendField(out, colourStyle.value_or(""));
    appendField(out, lineStyle.value_or(""));
    appendField(out, intToText(row));
    appendField(out, intToText(link));
    out += name ? text.value_or("") : "";
    return out;
}

// Splits at tabs into at most 13 pieces, so nothing after a thirteenth tab is read;
// "10\t20\t30\t40\tHello" sets only the bounds and text and leaves the other fields as they were.
void JPageElement::readRecord(std::string_view record) {
    std::vector<std::string_view> f;
    std::size_t pos = 0;
    while (f.size() < 13) {
        const std::size_t end = record.find('\t', pos);
        f.push_back(
            record.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    const auto n = f.size();
    if (n > 0) bounds.left = recordInt(f[0], 0);
    if (n > 1) bounds.top = recordInt(f[1], 0);
    if (n > 2) bounds.right = recordInt(f[2], 0);
    if (n > 3) bounds.bottom = recordInt(f[3], 0);
    if (n > 4) text = std::string(f[4]);
    if (n > 5) flags = recordInt(f[5], 0);
    if (n > 6) field = recordInt(f[6], -1);
    if (n > 7) textStyle = optionalField(f[7]);
    if (n > 8) colourStyle = optionalField(f[8]);
    if (n > 9) lineStyle = optionalField(f[9]);
    if (n > 10) row = recordInt(f[10], -1);
    if (n > 11) link = recordInt(f[11], -1);
    // A non-empty last field means the fifth field was a name, so each goes to its own place.
    if (n > 12 && !f[12].empty()) {
        name = std::make_unique<std::string>(f[4]);
        text = std::string(f[12]);
    }
    markers = true;
}

std::unique_ptr<JPageElement> JPageElement::fromRecord(std::string_view record) {
    auto element = std::make_unique<JPageElement>();
    element->readRecord(record);
    return element;
}

// Reads the digits right after the first case-insensitive match and caps them at the box size, at
// least 1: "gridx=4" in a 200-unit box gives 4, "gridx=99999999999" in a 50-unit box gives 50; no
// marker or no digits gives 0.
uint32_t gridMarkerCount(std::string_view text, std::string_view marker, int64_t limit) {
    const int at = indexOfIgnoreCase(text, marker);
    if (at < 0) return 0;
    uint64_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(at) + marker.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        // Stops reading once past the cap, so a long run of digits cannot overflow n.
        if (n > static_cast<uint64_t>(std::max<int64_t>(limit, 1))) break;
    }
    // More lines than the box has units would only paint it solid.
    return static_cast<uint32_t>(
        std::min<uint64_t>(n, static_cast<uint64_t>(std::max<int64_t>(limit, 1))));
}

void JPageElement::draw(JGraphicsPage& page) {
    drawShapeAndText(page);
}

void JPageElement::drawShapeAndText(JGraphicsPage& page) {
    const int32_t l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    const JColor savedColour = page.getColour();
    const JLine savedLine = page.getLine();
    // Shading goes down first, in the page's shading colour, under any fill, border or text.
    if ((flags & kShaded) != 0) {
        page.setColour(page.shadingColour());
        page.fillRect(l, t, r, b);
    }
    // Each use starts again from the saved colour, so an element without a colour style draws in
    // the page's own colour.
    auto applyColour = [&] {
        page.setColour(savedColour);
        if (colourStyle) page.selectColourStyle(*colourStyle);
    };
    applyColour();
    page.setLine(savedLine);
    if (lineStyle) page.selectLineStyle(*lineStyle);
    if ((flags & kFilled) != 0) {
        if ((flags & kOval) != 0) {
            page.fillOval(l, t, r, b);
        } else {
            page.fillRect(l, t, r, b);
        }
    } else {
        if ((flags & kOval) != 0) page.drawOval(l, t, r, b);
        if ((flags & kBorderTop) != 0) page.drawLine(l, t, r, t);
        if ((flags & kBorderLeft) != 0) page.drawLine(l, t, l, b);
        if ((flags & kBorderRight) != 0) page.drawLine(r, t, r, b);
        if ((flags & kBorderBottom) != 0) page.drawLine(l, b, r, b);
        if ((flags & kDiagonalDown) != 0) page.drawLine(l, t, r, b);
        if ((flags & kDiagonalUp) != 0) page.drawLine(l, b, r, t);
    }
    // For l=0, r=200 and "gridx=4" the width is 201 and lines fall at 50, 100 and 151, nearbyint
    // rounding 100.5 to 100; a count of 0 or 1 draws no line.
    if (markers && text) {
        const int64_t width = static_cast<int64_t>(r) - l + 1;
        const int64_t height = static_cast<int64_t>(b) - t + 1;
        const uint32_t nx = gridMarkerCount(*text, "gridx=", width);
        for (uint32_t i = 1; i < nx; ++i) {
            const auto x =
                static_cast<int32_t>(l + std::nearbyint(static_cast<double>(i) / nx * width));
            page.drawLine(x, t, x, b);
        }
        const uint32_t ny = gridMarkerCount(*text, "gridy=", height);
        for (uint32_t i = 1; i < ny; ++i) {
            const auto y =
                static_cast<int32_t>(t + std::nearbyint(static_cast<double>(i) / ny * height));
            page.drawLine(l, y, r, y);
        }
    }
    if (text && l < r && t < b) {
        applyColour();
        bool draw = true;
        // A "style:name:description" text registers a text style instead of being drawn; a style
        // already known by that name is kept.
        if (markers && startsWithIgnoreCase(*text, "style:")) {
            draw = false;
            const std::string definition = text->substr(6);
            const std::string styleName = beforeFirst(definition, ':');
            const int colon = indexOf(definition, ':');
            const std::string description =
                colon >= 0 ? definition.substr(static_cast<std::size_t>(colon) + 1) : "";
            if (page.textStyles().find(styleName) == nullptr) {
                page.textStyles().addTextStyle(parseTextStyle(styleName, description));
            }
            if (textStyle) page.selectTextStyle(*textStyle);
        } else if (textStyle) {
            // A style name the page does not know yet is parsed as its own description and
            // registered before use.
            if (page.textStyles().find(*textStyle) == nullptr) {
                page.textStyles().addTextStyle(parseTextStyle(std::nullopt, *textStyle));
            }
            page.selectTextStyle(*textStyle);
        }
        if (draw) {
            // Text is inset 10 units from the left; kNoIndent drops the inset and kIndentRight
            // moves it to the right edge.
            int32_t left = l + 10;
            int32_t right = r;
            if ((flags & kNoIndent) != 0) left = l;
            if ((flags & kIndentRight) != 0) {
                left = l;
                right = r - 10;
            }
            const int32_t top = (flags & kTextAbove) != 0 ? t - 3 : t + 2;
            page.drawText(&*text, left, top, right, b);
        }
    }
    page.setColour(savedColour);
    page.setLine(savedLine);
}

void JPageBitmapElement::setProgramFolder(std::string folder) {
    folderSetting() = std::move(folder);
}
const std::string& JPageBitmapElement::programFolder() {
    return folderSetting();
}

void JPageBitmapElement::draw(JGraphicsPage& page) {
    // m_loadable is cleared before the attempt and set again only when a picture loaded, so a
    // missing file, an image without a picture or a load exception is never retried.
    if (!m_image && m_loadable) {
        m_loadable = false;
        std::string file = text.value_or("");
        // A bare name without a slash is looked up in the program folder when one is set.
        if (file.find('/') == std::string::npos && !programFolder().empty()) {
            file = programFolder() + "/" + file;
        }
        std::error_code error;
        if (!file.empty() && std::filesystem::is_regular_file(file, error)) {
            try {
                auto image = std::make_unique<JImage>(JImage::load(file));
                if (image->hasPicture()) {
                    m_image = std::move(image);
                    m_loadable = true;
                }
            } catch (const JException&) {
                // An unreadable picture keeps its place and is not tried again.
            }
        }
    }
    if (m_image)
        page.drawImage(*m_image, bounds.left, bounds.top, bounds.right, bounds.bottom, dpi);
}

std::string JPageBMPElement::toString() const {
    // The copy's text is "file:dpi", so "logo.bmp" at 300 dpi is written "logo.bmp:300"; the name
    // is not copied.
    JPageBMPElement copy(bounds, text.value_or("") + ":" + intToText(dpi), dpi);
    copy.flags = flags;
    copy.field = field;
    copy.textStyle = textStyle;
    copy.colourStyle = colourStyle;
    copy.lineStyle = lineStyle;
    copy.row = row;
    copy.link = link;
    // Calls the base version directly, since the copy's own override would build another copy
    // without end.
    return copy.JPageElement::toString();
}

}  // namespace qo
