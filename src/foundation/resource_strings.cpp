/*
 * Looks up numbered message texts in a static table and fills in their placeholders. getString,
 * contains and format all find entries through findEntry. formatText works on any template and
 * keeps no state. The single catalogue object holds none either.
 */
#include "foundation/resource_strings.h"

#include <algorithm>

#include "foundation/catalogue_data.h"
#include "foundation/message_ids.h"

namespace qo {

namespace {

// std::lower_bound needs kCatalogueEntries sorted by ascending number, and only an exact match
// counts as found; anything else gives null.
const detail::CatalogueEntry* findEntry(int number) {
    const auto* begin = detail::kCatalogueEntries;
    const auto* end = begin + detail::kCatalogueCount;
    const auto* it = std::lower_bound(
        begin, end, number, [](const detail::CatalogueEntry& e, int n) { return e.number < n; });
    return it != end && it->number == number ? it : nullptr;
}

}  // namespace

const JResourceStrings& JResourceStrings::instance() {
    static const JResourceStrings catalogue;
    return catalogue;
}

std::string JResourceStrings::getString(int number) const {
    if (const auto* e = findEntry(number)) return std::string(e->text, e->length);
    std::string text;
    // When the fallback entry is also absent, the result is the digits alone: 99999 gives "99999".
    if (const auto* e = findEntry(kMsgMissingNumber)) text.assign(e->text, e->length);
    return text + std::to_string(number);
}

bool JResourceStrings::contains(int number) const {
    return findEntry(number) != nullptr;
}

std::size_t JResourceStrings::size() const {
    return detail::kCatalogueCount;
}

std::string JResourceStrings::format(int number, const std::vector<int32_t>& ints,
                                     const std::vector<std::string>& strings) const {
    return formatText(getString(number), ints, strings);
}

std::string JResourceStrings::formatText(std::string_view templ, const std::vector<int32_t>& ints,
                                         const std::vector<std::string>& strings) {
    std::string afterInts;
    afterInts.reserve(templ.size() + 16);
    std::size_t next = 0;
    // Integers go in first, so a '#' or '$' inside a substituted string is never replaced. For
    // example, "# of $" with {3} and {"#$"} gives "3 of #$".
    for (char c : templ) {
        if (c == '#' && next < ints.size())
            afterInts += std::to_string(ints[next++]);
        else
            afterInts += c;
    }
    std::string result;
    result.reserve(afterInts.size() + 32);
    next = 0;
    for (char c : afterInts) {
        if (c == '$' && next < strings.size())
            result += strings[next++];
        else
            result += c;
    }
    return result;
}

}  // namespace qo
