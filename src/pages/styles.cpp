/*
 * Looks up named styles and hands their values to a surface, builds the standard colour and pen
 * lists, and parses text style descriptions. Selecting sets the surface's font, colour or pen, and
 * the surface passes it on to its graphics when one is attached. Measuring selects the style first
 * when there is a canvas, so the named font stays selected afterwards; without a canvas it
 * estimates from the point size with the headless formulas. The standard lists are built once in
 * function-local statics and copied into each list that registers them.
 */
#include "pages/styles.h"

#include <cctype>

#include "foundation/exceptions.h"
#include "foundation/qo_string.h"

namespace qo {

// An unknown name answers false and leaves the surface's font and text flags as they were.
bool JTextStyles::selectTextStyle(std::string_view name, JGraphicsSurface& surface) const {
    const JTextStyle* style = find(name);
    if (style == nullptr) return false;
    surface.setFont(style->font, style->textFlags);
    return true;
}

// With a canvas the selection result is not checked, so an unknown name measures whatever font was
// selected before.
int32_t JTextStyles::textLineHeight(std::string_view name, JGraphicsSurface& surface) const {
    if (surface.graphics() != nullptr) {
        selectTextStyle(name, surface);
        const int32_t h = surface.toLogicalX(surface.graphics()->getLineHeight());
        // Adds a quarter for line spacing with integer division: a height of 18 gives 18 + 4 = 22.
        return h + h / 4;
    }
    const JTextStyle* style = find(name);
    return style == nullptr ? -1 : headlessLineHeight(style->font.size);
}

int32_t JTextStyles::textWidth(std::string_view name, JGraphicsSurface& surface,
                               std::string_view text) const {
    // The canvas width is in device pixels and is turned back into logical units by the surface.
    if (surface.graphics() != nullptr) {
        selectTextStyle(name, surface);
        return surface.toLogicalX(surface.graphics()->stringWidth(text));
    }
    const JTextStyle* style = find(name);
    return style == nullptr ? -1 : headlessTextWidth(style->font.size, text.size());
}

void JColourStyles::selectColourStyle(std::string_view name, JGraphicsSurface& surface) const {
    if (const JColourStyle* style = find(name)) surface.setColour(style->colour);
}

void JLineStyles::selectLineStyle(std::string_view name, JGraphicsSurface& surface) const {
    if (const JLineStyle* style = find(name)) surface.setLine(style->line);
}

// An empty list takes a whole copy; a list that already holds styles keeps its own, has those with
// standard names overwritten by the standard values and gets the other standard ones appended
// after its own.
void JColourStyles::registerStandard() {
    // Every page starts with the same list: build it once and copy it.
    static const JColourStyles standard = [] {
        JColourStyles list;
        list.defineStandard();
        return list;
    }();
    if (m_styles.empty()) {
        m_styles = standard.m_styles;
    } else {
        for (const JColourStyle& c : standard.m_styles) put(c);
    }
}

// Each entry goes through defineColourStyle, so the list keeps this order and a repeated name
// would overwrite its earlier entry instead of adding one.
void JColourStyles::defineStandard() {
    static const struct {
        const char* name;
        int r, g, b;
    } kColours[] = {
        {"Aqua", 0, 255, 255},
        {"Black", 0, 0, 0},
        {"Blue", 0, 0, 255},
        {"DkGray", 127, 127, 127},
        {"Fuchsia", 255, 0, 255},
        {"Gray", 127, 127, 127},
        {"Green", 0, 127, 0},
        {"Lime", 0, 255, 0},
        {"LtGray", 154, 154, 154},
        {"Maroon", 127, 0, 0},
        {"Navy", 0, 0, 127},
        {"Olive", 127, 127, 0},
        {"Purple", 127, 0, 127},
        {"Red", 255, 0, 0},
        {"Silver", 154, 154, 154},
        {"Teal", 0, 127, 127},
        {"White", 255, 255, 255},
        {"Yellow", 255, 255, 0},
        {"GraphBlue", 148, 202, 252},
        {"GraphGreen", 76, 150, 76},
        {"GraphRed", 252, 126, 140},
        {"GraphYellow", 252, 254, 148},
        {"ProgressWhite", 255, 255, 255},
        {"Progress1", 93, 200, 205},
        {"Progress2", 91, 204, 100},
        {"Progress3", 211, 218, 77},
        {"Progress4", 227, 116, 73},
        {"Progress5", 227, 73, 73},
        {"Progress6", 176, 27, 27},
        {"Progress7", 110, 17, 17},
        {"Progress8", 96, 31, 31},
        {"Progress9", 82, 44, 44},
        {"Progress10", 63, 63, 63},
    };
    for (const auto& c : kColours) defineColourStyle(c.name, c.r, c.g, c.b);
}

// Follows the same rules as the colour list: copied whole into an empty list, merged by name into
// a filled one.
void JLineStyles::registerStandard() {
    static const JLineStyles standard = [] {
        JLineStyles list;
        list.defineStandard();
        return list;
    }();
    if (m_styles.empty()) {
        m_styles = standard.m_styles;
    } else {
        for (const JLineStyle& l : standard.m_styles) put(l);
    }
}

// Widths are logical units; setLine on the surface draws a width of zero or less, like the 1P
// styles' -1, as one device pixel, and scales the others by dots per centimetre and zoom.
void JLineStyles::defineStandard() {
    static const struct {
        const char* name;
        int32_t pattern, width;
    } kLines[] = {
        {"LineSolid1P", 1, -1}, {"LineSolidDefault", 1, 3}, {"LineSolidThick", 1, 6},
        {"LineDash1P", 2, -1},  {"LineDashDefault", 2, 3},  {"LineDashThick", 2, 6},
        {"LineDot1P", 3, -1},   {"LineDotDefault", 3, 3},   {"LineDotThick", 3, 6},
    };
    for (const auto& l : kLines) defineLineStyle(l.name, l.pattern, l.width);
}

// Defaults are Courier New, regular, 10 points and no text flags; every item of the description
// only changes these.
JTextStyle parseTextStyle(const std::optional<std::string>& name, std::string_view description) {
    JTextStyle style{name ? *name : std::string(description),
                     JFont{"Courier New", kFontRegular, 10}, 0};
    std::size_t pos = 0;
    bool first = true;
    // Splits at every comma, empty items included, so a trailing comma yields one empty last item
    // that changes nothing.
    while (pos <= description.size()) {
        std::size_t end = description.find(',', pos);
        if (end == std::string_view::npos) end = description.size();
        const std::string item(description.substr(pos, end - pos));
        // The first item is always the font name, even when it is a number: "12,B" names the font
        // "12"; an empty first item keeps Courier New.
        if (first) {
            if (!item.empty()) style.font.name = item;
            first = false;
        } else if (isIntegerText(item)) {
            // A size that is no plain number or no usable size keeps the default.
            int32_t size = -1;
            try {
                size = intValue(item);
            } catch (const JNumberFormatException&) {
            }
            if (size > 0 && size <= 1000) style.font.size = size;
        } else if (!item.empty()) {
            switch (std::toupper(static_cast<unsigned char>(item[0]))) {
                case 'B':
                    style.font.style |= kFontBold;
                    break;
                case 'I':
                    style.font.style |= kFontItalic;
                    break;
                case 'C':
                    style.textFlags |= kTextCentre;
                    break;
                case 'R':
                    style.textFlags |= kTextRight;
                    break;
                case 'V':
                    style.textFlags |= 0x24;
                    break;
                case 'M':
                    style.textFlags |= 0x25;
                    break;
                // S replaces the flags gathered so far, while later letters add to it; restoreFont
                // rotates the font only when the flags equal kTextSidewaysStyle exactly, so
                // "Arial,C,S" is drawn sideways and "Arial,S,C" is not.
                case 'S':
                    style.textFlags = kTextSidewaysStyle;
                    break;
                default:
                    break;
            }
        }
        // The last item ends at the end of the description; stopping here keeps pos from passing
        // past it.
        if (end >= description.size()) break;
        pos = end + 1;
    }
    return style;
}

}  // namespace qo
