#include "platform/clock.h"

#include <gtest/gtest.h>

namespace vivix {
namespace {

TEST(ClockTest, VirtualClockMovesOnlyBySleepsAndAdvances) {
    Clock clock = makeVirtualClock(1000);
    EXPECT_EQ(tickCount(clock), 1000u);
    sleepMs(clock, 250);
    EXPECT_EQ(tickCount(clock), 1250u);
    advanceClock(clock, 50);
    EXPECT_EQ(tickCount(clock), 1300u);
    EXPECT_EQ(highResCounter(clock) / (highResFrequency(clock) / 1000), 1300u);
}

TEST(ClockTest, TickCountWrapsAt32Bits) {
    struct Case {
        uint32_t start;
        uint32_t step;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, 0x10u, 0u},
        {0xFFFFFFF0u, 0x20u, 0x10u},
        {0xFFFFFFFFu, 1u, 0u},
    };
    for (const Case& c : cases) {
        Clock clock = makeVirtualClock(c.start);
        uint32_t before = tickCount(clock);
        sleepMs(clock, c.step);
        EXPECT_EQ(tickCount(clock), c.expected) << c.start << " + " << c.step;
        // Elapsed times taken as unsigned differences survive the wrap.
        EXPECT_EQ(uint32_t(tickCount(clock) - before), c.step);
    }
    // The counter beneath does not wrap with the ticks.
    Clock clock = makeVirtualClock(0xFFFFFFFFu);
    uint64_t before = highResCounter(clock);
    advanceClock(clock, 2);
    EXPECT_GT(highResCounter(clock), before);
}

// Deadlines on either side of the wrap and of 2^31, where an unsigned or a plain signed test of
// the two ticks gives the wrong answer.
TEST(ClockTest, TickComparisonsHoldAcrossTheWrap) {
    const struct {
        uint32_t tick, deadline;
        bool after, reached;
    } cases[] = {
        {10, 10, false, true},
        {11, 10, true, true},
        {9, 10, false, false},
        {5, 0xFFFFFFF0u, true, true},  // the tick wrapped past the deadline
        {0xFFFFFFF0u, 5, false, false},
        {0x80000001u, 0x7FFFFFFFu, true, true},
        {0x7FFFFFFFu, 0x80000001u, false, false},
        {0x80000000u, 0, false, false},  // half the range away: counts as not yet
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.after, tickAfter(c.tick, c.deadline)) << c.tick << " " << c.deadline;
        EXPECT_EQ(c.reached, tickReached(c.tick, c.deadline)) << c.tick << " " << c.deadline;
    }
}

TEST(ClockTest, RealClockFollowsTimeAndIgnoresAdvances) {
    Clock clock = makeRealClock();
    uint32_t start = tickCount(clock);
    uint64_t counterStart = highResCounter(clock);
    advanceClock(clock, 100000);
    EXPECT_LT(uint32_t(tickCount(clock) - start), 100000u);
    sleepMs(clock, 20);
    EXPECT_GE(uint32_t(tickCount(clock) - start), 19u);
    EXPECT_GE(highResCounter(clock) - counterStart, highResFrequency(clock) / 1000 * 19);
}

// A virtual clock's time of day is its own milliseconds from midnight, wrapping after a day; a
// real clock's is the system's local time, within range.
TEST(ClockTest, TimeOfDayOfAVirtualClockCountsFromMidnight) {
    struct Case {
        uint32_t ms;
        int32_t hour, minute;
    };
    const Case cases[] = {
        {1000, 0, 0}, {45000000, 12, 30}, {86399999, 23, 59}, {86400000 + 1800000, 0, 30}};
    for (const Case& c : cases) {
        const TimeOfDay t = localTimeOfDay(makeVirtualClock(c.ms));
        EXPECT_EQ(t.hour, c.hour) << c.ms;
        EXPECT_EQ(t.minute, c.minute) << c.ms;
    }
    const TimeOfDay real = localTimeOfDay(makeRealClock());
    EXPECT_GE(real.hour, 0);
    EXPECT_LE(real.hour, 23);
    EXPECT_GE(real.minute, 0);
    EXPECT_LE(real.minute, 59);
}

}  // namespace
}  // namespace vivix
