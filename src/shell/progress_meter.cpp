/*
 * Holds a count, a maximum and the last computed percentage. step and position recompute the
 * percentage, start resets it to 0, and raiseMaximum leaves it as it is until the next step or
 * position.
 */
#include "shell/progress_meter.h"

#include <limits>

namespace qo {

namespace {

// Clamps to the int32 range so that repeated steps or raises stop at the limit instead of
// wrapping.
int32_t saturate(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

void ProgressMeter::start(int32_t maximum) {
    m_count = 0;
    m_shown = 0;
    m_maximum = maximum;
}

void ProgressMeter::raiseMaximum(int32_t extra) {
    m_maximum = saturate(static_cast<int64_t>(m_maximum) + extra);
}

void ProgressMeter::step() {
    m_count = saturate(static_cast<int64_t>(m_count) + 1);
    if (m_maximum <= 0) {
        m_maximum = 32;
    }
    show();
}

void ProgressMeter::position(int32_t count) {
    m_count = count;
    if (m_maximum <= 0) {
        m_maximum = 1;
    }
    show();
}

void ProgressMeter::show() {
    // In 64 bits: a count above 21 million would overflow count x 100.
    int64_t percent = static_cast<int64_t>(m_count) * 100 / m_maximum;
    // A negative position gives a negative quotient, which shows as 0.
    if (percent < 0) {
        percent = 0;
    }
    if (percent >= 100) {
        // For example, a count of 300 against a maximum of 200 gives 150, shown as 100.
        percent = m_count < m_maximum ? 99 : 100;
    }
    m_shown = static_cast<int32_t>(percent);
}

}  // namespace qo
