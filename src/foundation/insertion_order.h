#pragma once

// The order of a stable insertion by key with a tolerance, which the results sort and the
// grading calculations both use.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qo {

// Each entry, in turn, goes into an ascending list before the entries already there that equal
// it within the tolerance (equal keys put the newcomer first, as the lists have always been
// built). When no two different keys lie within the tolerance of each other, that insertion is
// exactly a sort by ascending key with later entries first among equal keys, done in n log n;
// otherwise (keys such as 5.0 and 5.00005, whose insertion order shows) the insertion itself
// runs. Entry has a double member key.
template <typename Entry>
std::vector<Entry> insertionOrder(const std::vector<Entry>& entries, double tolerance) {
    // Exact comparisons: a strict weak order, ascending key, later entries first among equals.
    std::vector<std::size_t> index(entries.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
        if (entries[a].key != entries[b].key) return entries[a].key < entries[b].key;
        return a > b;
    });
    bool separated = true;
    for (std::size_t i = 1; i < index.size() && separated; ++i) {
        const double before = entries[index[i - 1]].key;
        const double key = entries[index[i]].key;
        // The very comparison the insertion makes, so rounding cannot tell them apart.
        if (key != before && !(before < key - tolerance)) separated = false;
    }

    std::vector<Entry> ordered;
    ordered.reserve(entries.size());
    if (separated) {
        for (std::size_t i : index) ordered.push_back(entries[i]);
        return ordered;
    }
    for (const Entry& e : entries) {
        std::size_t at = 0;
        while (at < ordered.size() && ordered[at].key < e.key - tolerance) ++at;
        ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(at), e);
    }
    return ordered;
}

}  // namespace qo
