#pragma once

// Named styles: pages keep one list each of text, colour and line styles, and everything above
// the surface chooses fonts, colours and pens by name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/surface.h"

namespace qo {

struct JTextStyle {
    std::string name;
    JFont font;
    int32_t textFlags = 0;
};

struct JColourStyle {
    std::string name;
    JColor colour;
};

struct JLineStyle {
    std::string name;
    JLine line;
};

// Searched by exact, case-sensitive name; the first match wins.
template <typename Style>
class JStyleList {
public:
    const Style* find(std::string_view name) const {
        const int i = indexOf(name);
        return i < 0 ? nullptr : &m_styles[static_cast<std::size_t>(i)];
    }
    int indexOf(std::string_view name) const {
        for (std::size_t i = 0; i < m_styles.size(); ++i) {
            if (m_styles[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }
    int size() const { return static_cast<int>(m_styles.size()); }
    const Style& at(int i) const { return m_styles.at(static_cast<std::size_t>(i)); }
    void clear() { m_styles.clear(); }

protected:
    // Replaces the style of that name in place, else appends it.
    void put(Style style) {
        const int i = indexOf(style.name);
        if (i >= 0) {
            m_styles[static_cast<std::size_t>(i)] = std::move(style);
        } else {
            m_styles.push_back(std::move(style));
        }
    }
    std::vector<Style> m_styles;
};

class JTextStyles : public JStyleList<JTextStyle> {
public:
    void defineTextStyle(std::string name, std::string fontName, int32_t style, int32_t size,
                         int32_t textFlags) {
        put(JTextStyle{std::move(name), JFont{std::move(fontName), style, size}, textFlags});
    }
    void addTextStyle(JTextStyle style) { put(std::move(style)); }
    bool selectTextStyle(std::string_view name, JGraphicsSurface& surface) const;
    // Logical units; -1 for an unknown name without a canvas.
    int32_t textLineHeight(std::string_view name, JGraphicsSurface& surface) const;
    int32_t textWidth(std::string_view name, JGraphicsSurface& surface,
                      std::string_view text) const;
};

class JColourStyles : public JStyleList<JColourStyle> {
public:
    void defineColourStyle(std::string name, int red, int green, int blue) {
        put(JColourStyle{std::move(name), JColor(red, green, blue)});
    }
    void selectColourStyle(std::string_view name, JGraphicsSurface& surface) const;
    // The colours every page knows.
    void registerStandard();

private:
    void defineStandard();
};

class JLineStyles : public JStyleList<JLineStyle> {
public:
    void defineLineStyle(std::string name, int32_t pattern, int32_t width) {
        put(JLineStyle{std::move(name), JLine{pattern, width}});
    }
    void selectLineStyle(std::string_view name, JGraphicsSurface& surface) const;
    // The pens every page knows.
    void registerStandard();

private:
    void defineStandard();
};

// A style from a comma-separated description "font,size,B,I,C,R,V,M,S"; named by the description
// itself when no name is given.
JTextStyle parseTextStyle(const std::optional<std::string>& name, std::string_view description);

}  // namespace qo
