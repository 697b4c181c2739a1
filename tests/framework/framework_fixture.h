// Test helpers: a framework record with an in-memory sound block, a virtual clock and one fake
// module kind that declares the common slots and draws from a script.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "framework/framework.h"
#include "framework/module_instance.h"
#include "framework/sound_sync_block.h"
#include "platform/clock.h"

namespace vivix::test {

// What the fake kind's DoDrawFrame does: returns script[calls] (0 past its end), counts calls.
struct FakeDrawState {
    std::vector<int32_t> script;
    int calls = 0;
};

inline int32_t fakeDeclareControls(ModuleInstance* i) {
    declareControl(*i, 0, 0, "Speed", 0, 100, 0, 100, 50, 0, 5, true);
    declareControl(*i, kDurationSlot, 8, "Duration", 1, 1000, 8, 1000, 30, 0, 5, true);
    declareControl(*i, kStrengthSlot, 9, "Strength", -10, 10, -10, 10, 1, 0, 10, false);
    declareControl(*i, kDrawStartSlot, -1, "Draw Start", 0, 100, 0, 100, 0, 0, 5, true);
    declareControl(*i, kDrawStopSlot, -1, "Draw Stop", 0, 100, 0, 100, 100, 0, 5, true);
    return 0;
}

inline int32_t fakeDrawFrame(ModuleInstance* i) {
    auto* s = static_cast<FakeDrawState*>(i->state);
    if (s == nullptr) {
        return 0;
    }
    const int32_t result = s->calls < int(s->script.size()) ? s->script[s->calls] : 0;
    ++s->calls;
    return result;
}

inline int32_t fakeNothing(ModuleInstance*) {
    return 0;
}

inline const ModuleEntries kFakeEntries = {
    .DoPreInitializeControls = fakeDeclareControls,
    .DoDrawFrame = fakeDrawFrame,
    .DoPreInitialize = fakeNothing,
    .DoInitialize = fakeNothing,
    .DoClose = fakeNothing,
};

// A framework record wired to an in-memory block and a virtual clock at 1000 ms.
struct FrameworkEnv {
    Framework fw;
    SoundSyncBlock block{};
    Clock clock;

    FrameworkEnv() {
        initVirtualClock(clock, 1000);
        fw.clock = &clock;
        fw.soundBlock = &block;
        fw.surfaceWidth = 640;
        fw.surfaceHeight = 480;
        block.blockSize = kSoundSyncBlockSize;
        block.blockVersion = kSoundSyncBlockVersion;
    }

    // Sound running and usable by modules and palette.
    void soundOn() {
        block.soundRunning = 1;
        block.moduleSoundEnabled = 1;
        block.paletteSoundEnabled = 1;
    }
};

struct FrameworkFixture : ::testing::Test, FrameworkEnv {};

}  // namespace vivix::test
