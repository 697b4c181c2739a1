// The palette thread body on a virtual clock: start handshake, steps, hold, stop and faults.
#include "palette/palette_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "palette/palette_engine.h"
#include "palette_fixture.h"
#include "platform/fault_guard.h"
#include "platform/worker_thread.h"

namespace vivix {
namespace {

// Waits (in real time, with a generous deadline) until pred holds.
template <class Pred>
bool waitFor(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

bool anyAnimatedEntryLit(const Surface& s) {
    const auto slots = snapshotPalette(s);
    for (int i = 0; i < kAnimatedCount; ++i) {
        if (slots[kFirstAnimatedSlot + i] != Rgb{0, 0, 0}) {
            return true;
        }
    }
    return false;
}

TEST(PaletteThread, StepsEveryCycleRateUntilStopped) {
    PaletteFixture f;
    f.setAll(kPaletteCycleRate, 25);
    const uint32_t v0 = f.surface.palette.version.load();
    Worker worker;
    std::atomic<bool> result{false};
    ASSERT_TRUE(startWorker(
        worker, [&](Worker& self) { result = paletteThread(*f.engine, self, self.running); }));
    ASSERT_TRUE(waitFor([&] { return f.engine->paletteReady.load(); }));
    ASSERT_TRUE(waitFor([&] { return f.surface.palette.version.load() >= v0 + 100; }));
    stopWorker(worker);
    ASSERT_TRUE(joinWorker(worker));
    EXPECT_TRUE(result.load());

    // One palette update per cycle, and the virtual clock moved by whole CycleRate sleeps.
    const uint32_t elapsed = tickCount(f.clock) - kFixtureStartTick;
    const uint32_t updates = f.surface.palette.version.load() - v0;
    EXPECT_EQ(elapsed % 25, 0u);
    EXPECT_GE(elapsed / 25, updates - 1);
    EXPECT_LE(elapsed / 25, updates + 1);
    EXPECT_TRUE(anyAnimatedEntryLit(f.surface));
    // The surface shows exactly what the engine last computed.
    const auto slots = snapshotPalette(f.surface);
    const PaletteEntry& e = f.engine->outputPalette.entries[42];
    EXPECT_EQ(slots[kFirstAnimatedSlot + 42], (Rgb{e.red, e.green, e.blue}));
}

// A CycleRate outside its limits (a damaged display) sleeps the nearest limit instead of
// spinning or sleeping for weeks.
TEST(PaletteThread, DamagedCycleRateSleepsWithinItsLimits) {
    struct Case {
        int32_t cycleRate;
        uint32_t interval;
    };
    for (Case c : {Case{-5, 10}, Case{0, 10}, Case{100000, 200}}) {
        SCOPED_TRACE(c.cycleRate);
        PaletteFixture f;
        f.setAll(kPaletteCycleRate, c.cycleRate);
        const uint32_t v0 = f.surface.palette.version.load();
        Worker worker;
        ASSERT_TRUE(startWorker(
            worker, [&](Worker& self) { paletteThread(*f.engine, self, self.running); }));
        ASSERT_TRUE(waitFor([&] { return f.surface.palette.version.load() >= v0 + 20; }));
        stopWorker(worker);
        ASSERT_TRUE(joinWorker(worker));
        const uint32_t elapsed = tickCount(f.clock) - kFixtureStartTick;
        EXPECT_GT(elapsed, 0u);
        EXPECT_EQ(elapsed % c.interval, 0u);
        EXPECT_LE(elapsed / c.interval, f.surface.palette.version.load() - v0 + 1);
    }
}

TEST(PaletteThread, HoldPausesStepsAndTheSaverFlagEndsTheLoop) {
    PaletteFixture f;
    std::atomic<bool> saverRunning{true};
    std::atomic<bool> result{false};
    Worker worker;
    ASSERT_TRUE(startWorker(
        worker, [&](Worker& self) { result = paletteThread(*f.engine, self, saverRunning); }));
    ASSERT_TRUE(waitFor([&] { return f.engine->paletteReady.load(); }));
    ASSERT_TRUE(waitFor([&] { return f.surface.palette.version.load() >= 20; }));

    holdPalette(*f.engine);
    // Held: the settings may be rewritten while the thread keeps sleeping its cycles.
    resetPaletteSettings(*f.engine);
    f.engine->settings.effect = {kEffectBlackout, kEffectBlackout, kEffectBlackout};
    const uint32_t heldVersion = f.surface.palette.version.load();
    const uint32_t heldTick = tickCount(f.clock);
    ASSERT_TRUE(waitFor([&] { return tickCount(f.clock) - heldTick >= 3000; }));
    EXPECT_EQ(f.surface.palette.version.load(), heldVersion);
    releasePalette(*f.engine);

    // The reset made every channel due: the blackout bands blend in, then the shifts bring in
    // dark entries until none is lit.
    ASSERT_TRUE(waitFor([&] { return !anyAnimatedEntryLit(f.surface); }));
    saverRunning = false;
    ASSERT_TRUE(joinWorker(worker));
    EXPECT_TRUE(result.load());
}

TEST(PaletteFault, AFaultEndsTheLoopAndStopsTheSaver) {
    PaletteFixture f;
    // A clock that cannot be read makes the first tick count fault inside the thread body.
    Clock* good = f.engine->clock;
    f.engine->clock = reinterpret_cast<Clock*>(uintptr_t(64));
    std::atomic<bool> saverRunning{true};
    Worker worker;  // never started: the body faults before its first safe point
    FaultInfo info;
    EXPECT_FALSE(paletteThread(*f.engine, worker, saverRunning, &info));
    EXPECT_EQ(info.signal != 0 || info.exception, true);
    EXPECT_FALSE(saverRunning.load());
    EXPECT_TRUE(f.engine->paletteReady.load());  // the saver's start handshake still completes
    EXPECT_FALSE(f.engine->stepping.load());
    f.engine->clock = good;
}

}  // namespace
}  // namespace vivix
