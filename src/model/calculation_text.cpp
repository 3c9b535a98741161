/*
 * Reads the "|"-separated token form of a calculation. The marker and keyword texts come from the
 * message resources and are loaded once into function-local static arrays. calculationTokens
 * splits the text, and calculationKind takes the keyword that follows the calc marker.
 * calculationSection collects the tokens between one marker and the next, and calculationSourceIDs
 * parses the task section into whole numbers.
 */
#include "model/calculation_text.h"

#include <array>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// One message number per kind, in kind-number order; calculationKeyword loads each message once.
constexpr std::array<int, kCalcKindCount> kKeywordMessages = {
    18267, 18268, 18269, 18270, 18278, 18271, 18272, 18273, 18274, 18275, 18276, 18277, 18283,
    18279, 18280, 18282, 18281, 18298, 18299, 18300, 18302, 18304, 18306, 18308, 18310};

const std::array<std::string, kCalcSectionCount>& markers() {
    // Looked up on the first call rather than at program start.
    static const std::array<std::string, kCalcSectionCount> m = {
        message(kMsgCalcMarker), message(kMsgClassMarker), message(kMsgTaskMarker),
        message(kMsgStrArgMarker), message(kMsgValArgMarker)};
    return m;
}

bool isSectionMarker(std::string_view token) {
    return calculationMarkerSection(token) != kCalcSectionNone;
}

// A plain decimal integer with an optional minus sign, within int32; anything else is rejected
// rather than raising, since a hand-edited file may hold any text here.
bool wholeNumber(std::string_view token, int32_t& value) {
    if (token.empty()) return false;
    std::size_t i = token[0] == '-' ? 1 : 0;
    // A lone "-" is not a number.
    if (i == token.size()) return false;
    int64_t v = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // The loop allows magnitudes up to 2147483648 so that "-2147483648" can get through, and
        // it stops as soon as a long run of digits passes that bound, which keeps v from
        // overflowing.
        if (v > 2147483648LL) return false;
    }
    if (token[0] == '-') v = -v;
    // "2147483648" gets through the loop but is refused here, while "-2147483648" gives the int32
    // minimum.
    if (v > 2147483647LL || v < -2147483647LL - 1) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

const std::string& calculationMarker(int section) {
    static const std::string none;
    // A section outside 0..4 gets a reference to a static empty string, which stays valid for
    // callers.
    if (section < 0 || section >= kCalcSectionCount) return none;
    return markers()[static_cast<std::size_t>(section)];
}

int calculationMarkerSection(std::string_view token) {
    const auto& m = markers();
    for (int i = 0; i < kCalcSectionCount; ++i)
        if (token == m[static_cast<std::size_t>(i)]) return i;
    return kCalcSectionNone;
}

std::vector<std::string_view> calculationTokens(std::string_view text) {
    std::vector<std::string_view> out;
    // An empty text yields no tokens, while "|" alone yields two empty ones.
    if (text.empty()) return out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            // The tail after the last bar is always pushed, even when empty, so n bars give n+1
            // tokens.
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

const std::string& calculationKeyword(int kind) {
    // An immediately run lambda fills the table once, on the first call.
    static const std::array<std::string, kCalcKindCount> keywords = [] {
        std::array<std::string, kCalcKindCount> k;
        for (std::size_t i = 0; i < k.size(); ++i) k[i] = message(kKeywordMessages[i]);
        return k;
    }();
    static const std::string none;
    if (kind < 0 || kind >= kCalcKindCount) return none;
    return keywords[static_cast<std::size_t>(kind)];
}

int calculationKind(std::string_view tokenText) {
    const std::vector<std::string_view> t = calculationTokens(tokenText);
    const std::string& marker = message(kMsgCalcMarker);
    // A marker in last place has nothing after it and is passed over. The first marker that has a
    // follower decides the result: an unknown keyword gives kCalcNone without looking at later
    // markers.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != marker) continue;
        for (int kind = 0; kind < kCalcKindCount; ++kind)
            if (t[i + 1] == calculationKeyword(kind)) return kind;
        return kCalcNone;
    }
    return kCalcNone;
}

std::vector<std::string> calculationSection(std::string_view tokenText, std::string_view marker) {
    std::vector<std::string> out;
    const std::vector<std::string_view> t = calculationTokens(tokenText);
    std::size_t i = 0;
    while (i < t.size() && t[i] != marker) ++i;
    // Collection stops at any marker, so with the header's example "MKTask:" yields "12" and "15"
    // and nothing from "MKStrArg:" on.
    for (++i; i < t.size() && !isSectionMarker(t[i]); ++i) out.emplace_back(t[i]);
    return out;
}

std::vector<int32_t> calculationSourceIDs(std::string_view tokenText) {
    std::vector<int32_t> ids;
    for (const std::string& token : calculationSection(tokenText, message(kMsgTaskMarker))) {
        int32_t id = 0;
        // Tokens are trimmed first, so " 12 " counts as 12, while "abc" or an empty token is
        // dropped.
        if (wholeNumber(trim(token), id)) ids.push_back(id);
    }
    return ids;
}

}  // namespace qo
