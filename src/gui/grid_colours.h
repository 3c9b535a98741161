#pragma once

// The colours both grids draw with, taken from the desktop's palette so that they follow a light
// or a dark theme: the fixed rows and columns in the button colour, the lines in the palette's
// mid tone, the current row and cell in a tint of the highlight that keeps the text readable.
// Only the small marks (tag, calculation, note) keep colours of their own.

#include <QColor>
#include <QPalette>

namespace qo::gui {

// A colour a share of the way from one colour to another.
inline QColor blend(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
    return {mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue())};
}

struct GridColours {
    QColor base;
    QColor text;
    QColor fixed;
    QColor fixedText;
    QColor line;
    QColor current;     // the current cell
    QColor currentRow;  // the rest of the current row, where a grid shows it
    QColor faintText;   // text that is there but does not count

    static GridColours of(const QPalette& palette) {
        GridColours c;
        c.base = palette.color(QPalette::Base);
        c.text = palette.color(QPalette::Text);
        c.fixed = palette.color(QPalette::Button);
        c.fixedText = palette.color(QPalette::ButtonText);
        c.line = blend(c.base, palette.color(QPalette::Mid), 0.8);
        const QColor highlight = palette.color(QPalette::Highlight);
        c.current = blend(c.base, highlight, 0.35);
        c.currentRow = blend(c.base, highlight, 0.18);
        c.faintText = blend(c.base, c.text, 0.45);
        return c;
    }
};

}  // namespace qo::gui
