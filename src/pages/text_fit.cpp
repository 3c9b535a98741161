/*
 * Makes cell text fit a width given by the caller's measure. wrapCaption packs words greedily into
 * lines and passes any word too wide on its own to breakWord, which finds the fewest pieces and
 * then evens them out. The other functions classify a cell text by its characters alone or build
 * the "#" run shown in place of a number, and none of them keeps state between calls.
 */
#include "pages/text_fit.h"

#include <algorithm>

namespace qo {
namespace {

// The word cut into the fewest pieces that each fit the width, the pieces as even as they can
// be: "Weighted" in a column a little too narrow becomes "Weig" "hted", not "Weighte" "d".
std::vector<std::string> breakWord(std::string_view word, int32_t width,
                                   const TextWidthOf& widthOf) {
    // Each piece takes characters until one more would pass the limit; a piece always keeps at
    // least one character, so a character wider than the limit still forms its own piece and the
    // loop always ends.
    const auto greedy = [&](int32_t limit) {
        std::vector<std::string> pieces;
        std::string piece;
        for (char c : word) {
            std::string longer = piece + c;
            if (!piece.empty() && widthOf(longer) > limit) {
                pieces.push_back(std::move(piece));
                longer = std::string(1, c);
            }
            piece = std::move(longer);
        }
        if (!piece.empty()) pieces.push_back(std::move(piece));
        return pieces;
    };
    std::vector<std::string> fewest = greedy(width);
    const std::size_t n = fewest.size();
    if (n < 2) return fewest;
    const int32_t whole = widthOf(word);
    // Raise the limit from an even share until the word takes no more pieces than at full width.
    const int32_t step = std::max<int32_t>(1, width / 32);
    // Raises the limit from the even share in steps of a 32nd of the width, at least 1, and
    // returns the first cut with no more than n pieces. Example: a word of width 90 in a cell of
    // 50 gives n = 2, then limits 45, 46 and so on until two pieces hold it.
    for (int32_t limit = whole / static_cast<int32_t>(n); limit < width; limit += step) {
        std::vector<std::string> even = greedy(limit);
        if (even.size() <= n) return even;
    }
    return fewest;
}

}  // namespace

std::vector<std::string> wrapCaption(std::string_view text, int32_t width,
                                     const TextWidthOf& widthOf) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    // Spaces, returns and line feeds all just separate words, and a run of them counts as one
    // break, so a line feed never forces a new line.
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
        if (pos >= text.size()) break;
        std::size_t end = text.find_first_of(" \r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        pos = end;
        if (!line.empty()) {
            const std::string joined = line + ' ' + std::string(word);
            if (widthOf(joined) <= width) {
                line = joined;
                continue;
            }
            lines.push_back(std::move(line));
            line.clear();
        }
        if (widthOf(word) <= width) {
            line = std::string(word);
            continue;
        }
        // The last piece stays open as the current line so the next word can join it; the earlier
        // pieces are finished lines.
        std::vector<std::string> pieces = breakWord(word, width, widthOf);
        line = std::move(pieces.back());
        pieces.pop_back();
        for (std::string& piece : pieces) lines.push_back(std::move(piece));
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// At least one digit is required, so "-" or "%" alone is not a number; '=', '!', 'e' or 'E' is
// allowed only as the first character, as in "=11" or "e45".
bool readsAsNumber(std::string_view text) {
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' || c == ',' || c == '-' || c == '+' || c == '%' || c == '/' ||
                   c == ' ') {
        } else if (i == 0 && (c == '=' || c == '!' || c == 'e' || c == 'E')) {
        } else {
            return false;
        }
    }
    return digit;
}

// Counts only bytes that are not UTF-8 continuation bytes, so "é" counts as one character; outer
// spaces are ignored, and an empty or all-blank text counts as a code.
bool readsAsCode(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return true;
    const std::size_t last = text.find_last_not_of(' ');
    int characters = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (text[i] == ' ') return false;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    }
    return characters <= 4;
}

std::string hashMarks(int32_t width, const TextWidthOf& widthOf) {
    std::string marks = "#";
    while (widthOf(marks + '#') <= width) marks += '#';
    return marks;
}

}  // namespace qo
