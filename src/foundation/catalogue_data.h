#pragma once

#include <cstddef>

namespace qo::detail {

// One compiled-in catalogue text; the table is sorted by number (generated at build time).
struct CatalogueEntry {
    int number;
    const char* text;
    int length;
};

extern const CatalogueEntry kCatalogueEntries[];
extern const std::size_t kCatalogueCount;

}  // namespace qo::detail
