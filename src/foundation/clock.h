#pragma once

// The monotonic clock by which the front ends time their idle work (how long since the last
// activity, how long an error line has stood). Tests put a clock of their own in its place
// rather than sleep.

#include <chrono>
#include <cstdint>

namespace qo {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual int64_t milliseconds() = 0;
};

class SteadyClock : public Clock {
public:
    int64_t milliseconds() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

inline Clock& systemClock() {
    static SteadyClock clock;
    return clock;
}

// The time since it was last restarted, on a clock.
class Stopwatch {
public:
    explicit Stopwatch(Clock& clock = systemClock()) : m_clock(&clock) { restart(); }
    void restart() { m_start = m_clock->milliseconds(); }
    int64_t elapsed() const { return m_clock->milliseconds() - m_start; }
    // Another clock, counting from now.
    void setClock(Clock& clock) {
        m_clock = &clock;
        restart();
    }

private:
    Clock* m_clock;
    int64_t m_start = 0;
};

}  // namespace qo
