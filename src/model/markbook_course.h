#pragma once

// The markbook's course and year, as the Course preference item holds them: the exports, the
// reports and the Outcomes page's copy all name them.

#include <string>

#include "model/markbook_items.h"
#include "model/qot_buffer.h"

namespace qo {

inline std::string markbookCourse(const JQotBuffer& store) {
    return store.preferenceText(kPrefCourse, kPrefStrA);
}

inline std::string markbookYear(const JQotBuffer& store) {
    return store.preferenceText(kPrefCourse, kPrefStrB);
}

}  // namespace qo
