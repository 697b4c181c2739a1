/*
 * Answers time questions either from the system or from the nowMs counter of a virtual clock, with
 * virtualTime choosing at each call. Sleeping on a virtual clock advances the one counter that its
 * tick, high-resolution and time-of-day reads share, so they stay in step.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>
#include <thread>

namespace vivix {

namespace {

uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

}  // namespace

Clock makeRealClock() {
    return Clock{.virtualTime = false, .nowMs{0}};
}

Clock makeVirtualClock(uint32_t startMs) {
    return Clock{.virtualTime = true, .nowMs{startMs}};
}

void initRealClock(Clock& clock) {
    clock.virtualTime = false;
    clock.nowMs.store(0);
}

void initVirtualClock(Clock& clock, uint32_t startMs) {
    clock.virtualTime = true;
    clock.nowMs.store(startMs);
}

uint32_t tickCount(const Clock& clock) {
    if (clock.virtualTime) {
        return uint32_t(clock.nowMs.load(std::memory_order_relaxed));
    }
    return uint32_t(monotonicNs() / 1000000u);
}

void sleepMs(Clock& clock, uint32_t ms) {
    if (clock.virtualTime) {
        advanceClock(clock, ms);
        std::this_thread::yield();  // a loop that sleeps must still let other threads run
        return;
    }
    // The nanosecond part must stay below one second, hence the split: 1500 ms becomes 1 s and
    // 500000000 ns.
    timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // A signal cuts the sleep short and leaves the remainder in left, so retrying sleeps only what
    // is still owed.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void advanceClock(Clock& clock, uint32_t ms) {
    if (clock.virtualTime) {
        clock.nowMs.fetch_add(ms, std::memory_order_relaxed);
    }
}

uint64_t highResCounter(const Clock& clock) {
    if (clock.virtualTime) {
        return clock.nowMs.load(std::memory_order_relaxed) * 1000000u;
    }
    return monotonicNs();
}

uint64_t highResFrequency(const Clock&) {
    return 1000000000u;
}

TimeOfDay localTimeOfDay(const Clock& clock) {
    if (clock.virtualTime) {
        // Whole days drop out: 90000000 ms is 1500 minutes, which gives 25 % 24 = hour 1 and
        // minute 0.
        const uint64_t minutes = clock.nowMs.load(std::memory_order_relaxed) / 60000u;
        return TimeOfDay{int32_t(minutes / 60 % 24), int32_t(minutes % 60)};
    }
    const time_t t = time(nullptr);
    tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        return TimeOfDay{};
    }
    return TimeOfDay{local.tm_hour, local.tm_min};
}

}  // namespace vivix
