// The drawing thread's start, frame loop, blanking and end, run on the test's own thread with a
// virtual clock and the palette stepped in lock-step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <stdexcept>

#include "framework/sound_sync.h"
#include "palette/palette_engine.h"
#include "platform/shm.h"
#include "runtime/draw_thread.h"
#include "runtime/frame_requests.h"
#include "runtime_fixture.h"

namespace vivix::test {
namespace {

// A real fault: the sanitizers would stop it before the processor faults.
__attribute__((noinline, no_sanitize("undefined", "address"))) void nullDereference() {
    volatile int* volatile p = nullptr;
    *p = 1;
}

void throwError() {
    throw std::runtime_error("module failure");
}

struct FrameLoop : RuntimeFixture {
    void start() {
        startDrawing(*rt);
        ASSERT_TRUE(rt->fw.running.load());
        ASSERT_NE(rt->fw.moduleLists[kModuleCyclic], nullptr);
    }
    uint32_t now() { return tickCount(rt->clock); }
};

TEST_F(FrameLoop, DrawingStartPlaysTheActiveDisplayAndSetsTheDeadline) {
    registry.setSetting("BlankTimeout", 2);
    start();
    EXPECT_EQ(rt->store.display.name, "[D] Cyclic");
    EXPECT_EQ(blockText(rt->block->displayName, sizeof rt->block->displayName), "[D] Cyclic");
    EXPECT_STREQ(rt->stageText, "Pos5");
    EXPECT_EQ(rt->blankDeadline, now() + 2 * 60000);
    EXPECT_EQ(rt->firstDrawTick, now());
    ASSERT_NE(rt->fw.palette, nullptr);
    EXPECT_TRUE(rt->fw.palette->paletteReady.load());
    EXPECT_EQ(rt->block->slowCpu, 1u);
    EXPECT_EQ(rt->settings.homingRate, 10) << "the first start stores HomingRate 10";
    // The first start made the default displays of the kinds present.
    EXPECT_TRUE(std::filesystem::exists(displayFilePath(rt->store, "[D] Cyclic")));
    EXPECT_TRUE(std::filesystem::exists(displayFilePath(rt->store, "[D] Bezier")));
    endDrawing(*rt);
    EXPECT_EQ(scripted.closeCalls.load(), 1);
    EXPECT_EQ(rt->fw.palette, nullptr);
}

// The saver prints what modules report, naming the instance.
TEST_F(FrameLoop, ModuleProblemsArePrintedOnStderr) {
    testing::internal::CaptureStderr();
    reportProblem(rt->fw, "Pattern1", "Could not allocate buffers");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vivix: Pattern1: Could not allocate buffers\n");
}

TEST_F(FrameLoop, WithoutARegistryTheFallbackDisplayPlays) {
    rt->options.registry = nullptr;
    rt->store.registry = nullptr;
    start();
    EXPECT_EQ(rt->store.display.name, "[D] Cyclic");
    // The values that stand when the program has no settings key.
    EXPECT_EQ(rt->settings.homingRate, 1000);
    EXPECT_EQ(rt->settings.blankTimeout, kBlankNever);
    endDrawing(*rt);
}

TEST_F(FrameLoop, BlankTimeoutZeroBlanksAtOnceAndNeverMeansNever) {
    struct Case {
        int32_t minutes;
        uint32_t waitMs;  // virtual time passed before the frame
        FrameOutcome expected;
    } cases[] = {
        {0, 0, FrameOutcome::Blank},
        {1, 59000, FrameOutcome::Drawn},
        {1, 61000, FrameOutcome::Blank},
        {241, 241u * 60000 * 20, FrameOutcome::Drawn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "BlankTimeout " << c.minutes << ", " << c.waitMs);
        registry.setSetting("BlankTimeout", c.minutes);
        scripted.drawCalls = 0;
        start();
        advanceClock(rt->clock, c.waitMs);
        EXPECT_EQ(runFrame(*rt), c.expected);
        EXPECT_EQ(scripted.drawCalls.load(), c.expected == FrameOutcome::Drawn ? 1 : 0);
        endDrawing(*rt);
    }
}

TEST_F(FrameLoop, BlankingLeavesTheScreenBlackAndEndsDrawing) {
    registry.setSetting("BlankTimeout", 0);
    EXPECT_EQ(runDrawing(*rt, nullptr, 10), 0u);
    EXPECT_TRUE(rt->blanked);
    EXPECT_FALSE(rt->fw.running.load());
    EXPECT_EQ(scripted.drawCalls.load(), 0);
    EXPECT_EQ(scripted.closeCalls.load(), 1);
    for (uint8_t p : rt->surface.pixels)
        ASSERT_EQ(p, kBlackSlot);
}

TEST_F(FrameLoop, ThrottleTable) {
    // t = 3 sleeps on frames 0, 1, 2 of every 16; t >= 16 sleeps 10 t - 150 ms every frame.
    for (uint32_t f = 0; f < 32; ++f)
        EXPECT_EQ(throttleSleepMs(3, f), f % 16 < 3 ? 10u : 0u) << "frame " << f;
    EXPECT_EQ(throttleSleepMs(0, 0), 0u);
    EXPECT_EQ(throttleSleepMs(15, 14), 10u);
    EXPECT_EQ(throttleSleepMs(15, 15), 0u);
    EXPECT_EQ(throttleSleepMs(16, 5), 10u);
    EXPECT_EQ(throttleSleepMs(17, 5), 20u);
    EXPECT_EQ(throttleSleepMs(30, 0), 150u);
}

TEST_F(FrameLoop, ThrottlePacesTheLoopOnTheClock) {
    struct Case {
        uint32_t throttle;
        uint32_t expectedMs;  // over 32 frames
    } cases[] = {{0, 0}, {3, 6 * 10}, {17, 32 * 20}};
    scripted.drawResult = 0;  // no 10 ms pause after the module
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "throttle " << c.throttle);
        start();
        rt->speedThrottle.store(c.throttle);
        const uint32_t before = now();
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
        EXPECT_EQ(now() - before, c.expectedMs);
        endDrawing(*rt);
    }
}

TEST_F(FrameLoop, ModuleDoneCostsATenMillisecondPause) {
    start();
    const uint32_t before = now();
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(now() - before, 10u);
    endDrawing(*rt);
}

TEST_F(FrameLoop, FaultInAModuleWritesItsBreadcrumbAndEndsCleanly) {
    struct Case {
        const char* what;
        void (*fault)();
    } cases[] = {{"null dereference", nullDereference}, {"exception", throwError}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry.setSetting("Exception", 0);
        scripted.onDraw = c.fault;
        scripted.closeCalls = 0;
        EXPECT_EQ(runDrawing(*rt, nullptr, 5), 0u);
        EXPECT_EQ(registry.setting("Exception"), "[D] Cyclic.Cyclic");
        EXPECT_FALSE(rt->fw.running.load());
        EXPECT_EQ(scripted.closeCalls.load(), 1) << "the instance is closed after the fault";
        EXPECT_EQ(rt->fw.palette, nullptr);
    }
}

TEST_F(FrameLoop, RestartRequestRestartsEveryInstanceOnce) {
    start();
    rt->block->restartRequest = 1;
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(rt->block->restartRequest, 0u);
    EXPECT_EQ(scripted.closeCalls.load(), 1);
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(scripted.closeCalls.load(), 1);
    endDrawing(*rt);
}

TEST_F(FrameLoop, SnapshotsAreSavedAsNumberedCapturesAndDrawingGoesOn) {
    start();
    ModuleInstance* before = rt->fw.moduleLists[kModuleCyclic];
    rt->fw.moduleLists[kModuleCyclic]->source[kDurationSlot] = 2;
    rt->block->snapshotRequest = 1;
    rt->snapshotStoresPalette.store(true);
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(rt->block->snapshotRequest, 0u);
    EXPECT_FALSE(rt->snapshotStoresPalette.load());
    EXPECT_EQ(rt->fw.moduleLists[kModuleCyclic], before);
    EXPECT_EQ(before->next, nullptr);
    EXPECT_EQ(before->source[kDurationSlot], 2) << "only the copies are fixed";
    EXPECT_EQ(rt->fw.kindActive[kModuleCyclic], 1u);
    EXPECT_TRUE(std::filesystem::exists(displayFilePath(rt->store, "Capture #0")));
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);  // the request is seen taken
    advanceClock(rt->clock, 1000);
    rt->block->snapshotRequest = 1;
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_TRUE(std::filesystem::exists(displayFilePath(rt->store, "Capture #1")));
    EXPECT_EQ(rt->snapshotCount.load(), 2u);
    EXPECT_EQ(registry.setting("Active"), "[D] Cyclic") << "a capture does not become active";
    EXPECT_EQ(scripted.drawCalls.load(), 3) << "the running picture carries on";

    // The capture holds every control at its current value, on "Set".
    closeAllInstances(*rt, "Close.");
    ASSERT_TRUE(loadNamedDisplay(*rt, "Capture #0"));
    ModuleInstance* loaded = rt->fw.moduleLists[kModuleCyclic];
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->source[kDurationSlot], 0);
    initAllInstances(*rt);
    endDrawing(*rt);
}

// A snapshot is taken once each time the flag is raised and at most once a second, however a
// peer keeps raising it; a request within that second waits for its end.
TEST_F(FrameLoop, SnapshotRequestsAreTakenOncePerRaiseAndAtMostOnceASecond) {
    struct Case {
        const char* what;
        bool (*raiseBefore)(int frame);  // whether the peer sets the flag before that frame
        uint32_t snapshots;              // over 300 frames of at least 10 ms (3 s)
    } cases[] = {
        {"set once", [](int f) { return f == 0; }, 1},
        {"kept set", [](int) { return true; }, 1},
        {"set on every other frame", [](int f) { return f % 2 == 0; }, 3},
        {"set every second", [](int f) { return f % 100 == 0; }, 3},
        {"set twice within a second", [](int f) { return f == 0 || f == 30; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt->snapshotCount = 0;
        rt->block->snapshotRequest = 0;
        start();
        for (int f = 0; f < 300; ++f) {
            if (c.raiseBefore(f))
                rt->block->snapshotRequest = 1;
            ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
        }
        EXPECT_EQ(rt->snapshotCount.load(), c.snapshots);
        endDrawing(*rt);
        for (const std::string& name : listDisplayNames(rt->store))
            if (name.rfind("Capture #", 0) == 0)
                deleteDisplay(rt->store, name);
    }
}

// The saved SlowCPU and AutoGain reach the block, where the peer and the sound sources read them;
// without a settings key the 1s stand.
TEST_F(FrameLoop, SavedSlowCpuAndAutoGainReachTheBlock) {
    struct Case {
        const char* what;
        bool registry;
        int32_t slowCpu, autoGain;  // stored; -1: not stored
        uint32_t blockSlowCpu, blockAutoGain;
    } cases[] = {
        {"both off", true, 0, 0, 0, 0},
        {"SlowCPU off", true, 0, -1, 0, 1},
        {"nothing stored", true, -1, -1, 1, 1},
        {"no registry", false, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRegistry home;
        if (c.slowCpu >= 0)
            home.setSetting("SlowCPU", c.slowCpu);
        if (c.autoGain >= 0)
            home.setSetting("AutoGain", c.autoGain);
        rt->options.registry = c.registry ? &home.reg : nullptr;
        rt->store.registry = rt->options.registry;
        startDrawing(*rt);
        EXPECT_EQ(rt->block->slowCpu.get(), c.blockSlowCpu);
        EXPECT_EQ(rt->block->autoGain.get(), c.blockAutoGain);
        EXPECT_EQ(rt->block->moduleSoundEnabled.get(), 1u);
        // A display switch reads the settings again and hands them on again.
        rt->block->slowCpu = 7;
        switchDisplay(*rt, "[D] Cyclic");
        EXPECT_EQ(rt->block->slowCpu.get(), c.blockSlowCpu);
        endDrawing(*rt);
    }
}

// The store's beep for an empty sequence is the saver's own.
TEST_F(FrameLoop, AnEmptySequenceBeepsThroughTheSaversBeeper) {
    start();
    endDrawing(*rt);
    freeAllModuleLists(rt->fw);
    addModuleInstance(rt->fw, kModuleSequencer);
    ASSERT_TRUE(saveDisplay(rt->store, "Empty Show"));
    freeAllModuleLists(rt->fw);
    gBeeps = 0;
    EXPECT_EQ(loadDisplay(rt->store, "Empty Show"), 1);
    EXPECT_EQ(gBeeps, 1);
    freeAllModuleLists(rt->fw);
}

// A box up when the screen is filled black (ClearFirst, a display switch, the Delete key's
// restart) is drawn again where it stood by the next frame, not left as a black hole that still
// counts as shown.
TEST_F(FrameLoop, ABoxCoveredByAClearIsDrawnAgain) {
    initSurface(rt->surface, 640, 480);
    rt->overlays.namePinned.store(true);
    start();
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    const OverlayBox box = rt->fw.overlays[kNameBox];
    ASSERT_TRUE(box.shown);
    auto boxPixels = [&] {
        std::vector<uint8_t> out;
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x)
                out.push_back(rt->surface.pixels[size_t(y) * 640 + size_t(x)]);
        return out;
    };
    const std::vector<uint8_t> drawn = boxPixels();
    fillClientBlack(*rt);
    ASSERT_NE(boxPixels(), drawn);
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(boxPixels(), drawn);
    endDrawing(*rt);
}

// A process that truncates the shared block under the saver: the fault ends drawing with its
// breadcrumb, and the saver carries on with a private copy until its window closes cleanly.
TEST_F(FrameLoop, ABlockThatShrinksUnderTheSaverEndsDrawingCleanly) {
    const std::string name = "VivixShrinkTest" + std::to_string(getpid());
    rt->options.sharedBlock = true;
    rt->options.mappingName = name;
    rt->options.eventName = name + "Event";
    create();
    static int peerFd = -1;
    SharedMapping peer;
    ASSERT_TRUE(openSharedMapping(name.c_str(), kSoundSyncBlockSize, peer, nullptr));
    peerFd = peer.fd;
    registry.setSetting("Exception", 0);
    scripted.onDraw = [] { ASSERT_EQ(ftruncate(peerFd, 0), 0); };
    EXPECT_EQ(runDrawing(*rt, nullptr, 5), 0u);
    EXPECT_EQ(registry.setting("Exception").rfind("[D] Cyclic.", 0), 0u)
        << registry.setting("Exception");
    EXPECT_FALSE(rt->fw.running.load());
    EXPECT_EQ(scripted.closeCalls.load(), 1);
    EXPECT_TRUE(rt->sync.mapping.detached);
    destroySaverWindow(frame);  // the counters go down in the private copy
    EXPECT_FALSE(rt->blockOpen);
    closeSharedMapping(peer);
    removeSharedMapping(name.c_str());
    removeSharedEvent((name + "Event").c_str());
}

TEST_F(FrameLoop, DurationModShiftsDurationsAtStart) {
    registry.setSetting("DurationMod", -100);
    start();
    EXPECT_EQ(rt->fw.moduleLists[kModuleCyclic]->value[kDurationSlot], 1);
    endDrawing(*rt);
}

TEST_F(FrameLoop, LockStepPaletteStepsWithTheClock) {
    start();
    PaletteEngine& e = *rt->fw.palette;
    const uint32_t interval = uint32_t(e.settings.controls[0][kPaletteCycleRate].value);
    const uint32_t version = rt->surface.palette.version.load();
    stepLockStepPalette(*rt);  // the first step is due at once
    const uint32_t afterFirst = rt->surface.palette.version.load();
    EXPECT_GT(afterFirst, version);
    stepLockStepPalette(*rt);
    EXPECT_EQ(rt->surface.palette.version.load(), afterFirst) << "no step before the interval";
    advanceClock(rt->clock, interval);
    stepLockStepPalette(*rt);
    EXPECT_GT(rt->surface.palette.version.load(), afterFirst);
    endDrawing(*rt);
}

// A damaged CycleRate steps at the nearest limit: a negative one must not send the next step's
// time backwards (the loop would never end) and 0 must not step without end.
TEST_F(FrameLoop, LockStepPaletteKeepsADamagedCycleRateWithinItsLimits) {
    start();
    PaletteEngine& e = *rt->fw.palette;
    for (int32_t damaged : {-5, 0}) {
        SCOPED_TRACE(damaged);
        for (auto& channel : e.settings.controls)
            channel[kPaletteCycleRate].value = damaged;
        stepLockStepPalette(*rt);
        const uint32_t version = rt->surface.palette.version.load();
        advanceClock(rt->clock, 50);  // five steps of the 10 ms floor
        stepLockStepPalette(*rt);
        EXPECT_LE(rt->surface.palette.version.load() - version, 6u);
        EXPECT_GE(rt->surface.palette.version.load() - version, 4u);
    }
    endDrawing(*rt);
}

TEST_F(FrameLoop, SavedSettingsAreReadAndDamagedOnesKeepTheirValues) {
    registry.setSetting("BlankTimeout", 7);
    RegKey key;
    regCreateKey(registry.reg, RegRoot::CurrentUser, kSettingsKeyPath, &key);
    const uint64_t tooLong = 5;
    regSetValue(registry.reg, key, "DurationMod", kRegBinary, &tooLong, 8);
    regSetValue(registry.reg, key, "Speed", kRegDword, "\x04", 1);
    rt->settings.durationMod = 9;
    readRuntimeSettings(*rt);
    EXPECT_EQ(rt->settings.blankTimeout, 7);
    EXPECT_EQ(rt->settings.durationMod, 9) << "an 8-byte value is not a 4-byte number";
    EXPECT_EQ(rt->settings.speed, 4);
    EXPECT_EQ(rt->settings.homingRate, 10) << "missing: the value that stands with a key";
}

}  // namespace
}  // namespace vivix::test
