// Millisecond ticks, sleeps and the high-resolution counter: the real monotonic clock, or a
// virtual clock that only sleeps and explicit advances move (headless runs and tests).
#pragma once

#include <atomic>
#include <cstdint>

namespace vivix {

struct Clock {
    bool virtualTime = false;
    // Milliseconds of a virtual clock; unused by a real clock.
    std::atomic<uint64_t> nowMs{0};
};

// A clock reading the system's monotonic time. Returned by guaranteed copy elision:
// `Clock c = makeRealClock();`.
Clock makeRealClock();
// A virtual clock standing at startMs.
Clock makeVirtualClock(uint32_t startMs);
// The same for a clock that already exists (e.g. a member of a larger record).
void initRealClock(Clock& clock);
void initVirtualClock(Clock& clock, uint32_t startMs);

// Milliseconds as a 32-bit value that wraps at 2^32, as the platform's tick count did.
// Any thread.
uint32_t tickCount(const Clock& clock);
// Tick comparisons that hold across the wrap, for moments less than 2^31 ms (24.8 days) apart:
// whether `tick` lies after `deadline`, and whether it has reached it (after or at it).
constexpr bool tickAfter(uint32_t tick, uint32_t deadline) {
    return int32_t(tick - deadline) > 0;
}
constexpr bool tickReached(uint32_t tick, uint32_t deadline) {
    return int32_t(tick - deadline) >= 0;
}
// Sleeps the calling thread for ms; on a virtual clock it advances the clock by ms instead and
// returns at once. Any thread.
void sleepMs(Clock& clock, uint32_t ms);
// Moves a virtual clock forward by ms; does nothing on a real clock. Any thread.
void advanceClock(Clock& clock, uint32_t ms);
// The high-resolution counter and its ticks per second (nanoseconds on both kinds of clock; a
// virtual clock counts whole milliseconds of its own time). Any thread.
uint64_t highResCounter(const Clock& clock);
uint64_t highResFrequency(const Clock& clock);

// The local time of day, hours 0..23 and minutes 0..59: the system's for a real clock; for a
// virtual clock its own milliseconds counted from midnight, so that a headless run shows the same
// time whenever it runs. Any thread.
struct TimeOfDay {
    int32_t hour = 0;
    int32_t minute = 0;
};
TimeOfDay localTimeOfDay(const Clock& clock);

}  // namespace vivix
