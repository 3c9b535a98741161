#pragma once

// How a text is made to fit its cell, on paper and on the screen alike: a caption wraps between
// words and breaks inside a word only when that word alone is wider than the cell, into pieces
// of even width; a single line that is too wide is drawn smaller, down to a floor, and a number
// that still does not fit is shown as "#" marks, never as a part of itself.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qo {

// The smallest size, in points, a text is shrunk to.
inline constexpr int32_t kSmallestFitPoints = 6;

using TextWidthOf = std::function<int32_t(std::string_view)>;

// The lines of a caption in a cell of that width, by the widths the measure gives.
std::vector<std::string> wrapCaption(std::string_view text, int32_t width,
                                     const TextWidthOf& widthOf);

// Whether a cell text reads as a number (a mark, a rank "=11", a percentage, a date, an estimate
// "e45"), which must be shown whole or not at all.
bool readsAsNumber(std::string_view text);

// Whether a cell text is blank or a short code (at most four characters, no blank inside): "N/A",
// "Abs", a grade "B+".
bool readsAsCode(std::string_view text);

// As many "#" as fit in the width, at least one.
std::string hashMarks(int32_t width, const TextWidthOf& widthOf);

}  // namespace qo
