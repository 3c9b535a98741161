/*
 * Maps a calculation kind to its engine: null outside the kind range, the combining factory first,
 * five scaling kinds to the scaling factory, all others to grading.
 */
#include "calc/calc_base.h"
#include "calc/combining.h"

namespace qo {

std::shared_ptr<JCalcBase> createKindEngine(int kind) {
    if (kind < 0 || kind >= kCalcKindCount) return nullptr;
    if (std::shared_ptr<JCalcBase> e = createCombiningEngine(kind)) return e;
    switch (kind) {
        case kCalcStandardise:
        case kCalcRange:
        case kCalcModerate:
        case kCalcLinearMapping:
        case kCalcConvertZScores:
            return createScalingEngine(kind);
        default:
            return createGradingEngine(kind);
    }
}

}  // namespace qo
