#pragma once

// The progress bar's arithmetic: a count of steps against a maximum, shown as a percentage.
// Long operations report through the notification hub (start with a maximum, raise the
// maximum, one step, a position); the window keeps one of these and shows percentage().

#include <cstdint>

namespace qo {

class ProgressMeter {
public:
    void start(int32_t maximum);
    void raiseMaximum(int32_t extra);
    // One step: the count grows by one. A maximum of 0 or less first becomes 32.
    void step();
    // The count becomes the position. A maximum of 0 or less first becomes 1.
    void position(int32_t count);

    int32_t count() const { return m_count; }
    int32_t maximum() const { return m_maximum; }
    // count x 100 / maximum in whole numbers, never below 0; 100 or more shows as 99 while the
    // count is still below the maximum, else as 100.
    int32_t percentage() const { return m_shown; }

private:
    void show();
    int32_t m_count = 0;
    int32_t m_maximum = 0;
    int32_t m_shown = 0;
};

}  // namespace qo
