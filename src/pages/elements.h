#pragma once

// Page elements: boxes in page units with a text, borders and style names, the unit every
// renderer places and every page draws, copies and prints.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "pages/surface.h"

namespace qo {

class JGraphicsPage;

// A style name. Names are interned: an element carries a pointer to the one copy of its text
// instead of three strings of its own, which keeps ten thousand pages of elements small.
class StyleName {
public:
    StyleName() = default;
    StyleName(std::nullopt_t) {}       // NOLINT: absent
    StyleName(std::string_view name);  // NOLINT: any text names a style
    StyleName(const char* name) : StyleName(std::string_view(name)) {}         // NOLINT
    StyleName(const std::string& name) : StyleName(std::string_view(name)) {}  // NOLINT

    explicit operator bool() const { return m_name != nullptr; }
    bool has_value() const { return m_name != nullptr; }
    const std::string& operator*() const { return *m_name; }
    const std::string* operator->() const { return m_name; }
    std::string value_or(std::string_view fallback) const {
        return m_name != nullptr ? *m_name : std::string(fallback);
    }

    friend bool operator==(const StyleName& a, const StyleName& b) { return a.m_name == b.m_name; }
    friend bool operator==(const StyleName& a, std::nullopt_t) { return a.m_name == nullptr; }
    friend bool operator==(const StyleName& a, std::string_view b) {
        return a.m_name != nullptr && *a.m_name == b;
    }
    friend bool operator==(const StyleName& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const StyleName& a, const std::string& b) {
        return a == std::string_view(b);
    }
    friend std::ostream& operator<<(std::ostream& out, const StyleName& n) {
        return out << (n.m_name != nullptr ? *n.m_name : std::string("(none)"));
    }

private:
    const std::string* m_name = nullptr;
};

struct JBounds {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    JBounds() = default;
    JBounds(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    void clear() { *this = JBounds(); }
    bool isEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const JBounds&) const = default;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(int32_t x, int32_t y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    void add(const JBounds& o) {
        left += o.left, top += o.top, right += o.right, bottom += o.bottom;
    }
    void translate(int32_t dx, int32_t dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void grow(int32_t dx, int32_t dy) {
        right += dx, bottom += dy;
        normalise();
    }
    void normalise() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
};

// Element flags.
inline constexpr int32_t kBorderTop = 0x1;
inline constexpr int32_t kBorderLeft = 0x2;
inline constexpr int32_t kBorderRight = 0x4;
inline constexpr int32_t kBorderBottom = 0x8;
inline constexpr int32_t kBorders = 0xF;
inline constexpr int32_t kTextAbove = 0x20;
inline constexpr int32_t kShaded = 0x40;
inline constexpr int32_t kIndentLeft = 0x1000;
inline constexpr int32_t kNoIndent = 0x2000;
inline constexpr int32_t kIndentRight = 0x4000;
inline constexpr int32_t kBodyText = 0x80000;
inline constexpr int32_t kDiagonalDown = 0x4000000;
inline constexpr int32_t kDiagonalUp = 0x8000000;
inline constexpr int32_t kFilled = 0x10000000;
inline constexpr int32_t kOval = 0x20000000;

// Element kinds.
inline constexpr int32_t kKindFooter = 1;
inline constexpr int32_t kKindHeader = 2;
inline constexpr int32_t kKindPicture = 3;

class JPageElement {
public:
    JPageElement() = default;
    JPageElement(JBounds bounds, std::optional<std::string> text, int32_t flags)
        : text(std::move(text)), bounds(bounds), flags(flags) {}
    virtual ~JPageElement() = default;

    // Elements come by the million in a long document: they are carved from large blocks
    // instead of one heap allocation each (other sizes, from subclasses, use the heap).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The 13-field record: left, top, right, bottom, text (or name), flags, field, textStyle,
    // colourStyle, lineStyle, row, link, value.
    virtual std::string toString() const;
    // Fills the fields from a record in order, as far as it goes. An element read from a record
    // was written by a report maker, so its text may carry the grid and style markers.
    void readRecord(std::string_view record);
    static std::unique_ptr<JPageElement> fromRecord(std::string_view record);

    virtual void draw(JGraphicsPage& page);

    std::optional<std::string> text;
    JBounds bounds;
    int32_t flags = 0;
    int32_t state = 1;
    int32_t field = -1;
    StyleName textStyle;
    StyleName colourStyle;
    StyleName lineStyle;
    int32_t originalBottom = -1;
    int32_t row = -1;
    int32_t link = -1;
    std::unique_ptr<std::string> name;  // rare: only named elements have one
    // The page an element belongs to is the page that owns its renderer and draws it; the
    // element needs no pointer back.
    int32_t kind = -1;
    // Whether "gridx=", "gridy=" and "style:" in the text are markup. Off for every text that
    // may hold a teacher's words (names, notes, task names).
    bool markers = false;

protected:
    void drawShapeAndText(JGraphicsPage& page);
};

// The number after a grid marker, bounded so a huge count never turns into a drawing loop.
uint32_t gridMarkerCount(std::string_view text, std::string_view marker, int64_t limit);

class JPageBitmapElement : public JPageElement {
public:
    JPageBitmapElement(JBounds bounds, std::string fileName, int32_t dpi)
        : JPageElement(bounds, std::move(fileName), 0), dpi(dpi) {
        kind = kKindPicture;
    }
    void draw(JGraphicsPage& page) override;
    const JImage* image() const { return m_image.get(); }
    bool loadable() const { return m_loadable; }

    // Folder that bare picture names are looked up in (the program's folder).
    static void setProgramFolder(std::string folder);
    static const std::string& programFolder();

    int32_t dpi = 0;

private:
    std::unique_ptr<JImage> m_image;
    bool m_loadable = true;
};

class JPageBMPElement : public JPageBitmapElement {
public:
    using JPageBitmapElement::JPageBitmapElement;
    std::string toString() const override;
};

class JPageJPGElement : public JPageBitmapElement {
public:
    using JPageBitmapElement::JPageBitmapElement;
};

}  // namespace qo
