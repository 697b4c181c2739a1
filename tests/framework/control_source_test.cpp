/*
 * Checks how a control's source number is turned into a value: oscillators advance a caller-held
 * state at a pace set by the sense, while sound sources derive a level from the peer's shared
 * block and smooth it into that state. The result is then mapped onto a range, optionally snapped
 * to even or odd numbers, or pinned to an end by a Shift key. With automatic gain, levels are
 * scaled against a running range in the framework that sampling widens and timed homing narrows.
 * The tests write the block and the virtual clock directly, so order matters: earlier samples and
 * homing calls shape later results. The last tests cover the source list, random draws and the
 * fallback when sound is not available.
 */
#include "framework/control_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "framework/controls.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "framework_fixture.h"

namespace vivix {
namespace {

using SourceTest = test::FrameworkFixture;

TEST_F(SourceTest, OscillateFirstValueFromHalf) {
    float state = 0.5f;
    // The state advances before the table is read. The fraction comes to about 0.42059, which the
    // range 0 to 100 turns into 42.059.
    const float v = evaluateSource(fw, kSourceOscillate, state, 10.0f, 0.0f, 100.0f);
    // state 0.525 -> table index 1075 (-2602) -> 0.5 - 2602 * 6.103888e-5 / 2.
    EXPECT_NEAR(v, 42.059, 0.001);
    EXPECT_FLOAT_EQ(state, 0.525f);
}

TEST_F(SourceTest, OscillatorGroupsTakeTheirPeriodAndSenseZeroStops) {
    struct Case {
        int32_t id;
        int callsPerPeriod;
    };
    // At sense 10 the plain group moves the state by 1/40 = 0.025 a call, the fast one by 0.25 and
    // the slow one by 0.0025.
    for (Case c : {Case{kSourceOscillate, 40}, Case{kSourceOscFast, 4}, Case{kSourceOscSlow, 400},
                   Case{kSourceToggle, 40}, Case{kSourceTglFast, 4}, Case{kSourceTglSlow, 400}}) {
        SCOPED_TRACE(c.id);
        float state = 0.5f;
        const float first = evaluateSource(fw, c.id, state, 10.0f, 0.0f, 100.0f);
        // Starts at 1 because the call above already was the first of the period.
        for (int i = 1; i < c.callsPerPeriod; ++i) {
            evaluateSource(fw, c.id, state, 10.0f, 0.0f, 100.0f);
        }
        // One period adds 1 to the state, here from 0.5 to 1.5. The tolerance allows for rounding
        // that builds up over as many as 400 additions.
        EXPECT_NEAR(state, 1.5f, 1e-3f);
        const float again = evaluateSource(fw, c.id, state, 10.0f, 0.0f, 100.0f);
        EXPECT_NEAR(again, first, 1.0f);
    }
    // Sense 0 gives a step of zero, so the state must stay exactly the same and not merely close.
    float state = 0.7f;
    const float a = evaluateSource(fw, kSourceOscillate, state, 0.0f, 0.0f, 100.0f);
    const float b = evaluateSource(fw, kSourceOscillate, state, 0.0f, 0.0f, 100.0f);
    EXPECT_EQ(a, b);
    EXPECT_EQ(state, 0.7f);
}

TEST_F(SourceTest, ReversedRangeMirrorsTheOscillator) {
    // Each direction needs its own state, because a call advances the state it is given.
    float forward = 0.5f;
    float reversed = 0.5f;
    float lowest = 1000.0f;
    float highest = -1000.0f;
    for (int i = 0; i < 40; ++i) {
        const float f = evaluateSource(fw, kSourceOscillate, forward, 10.0f, 20.0f, 80.0f);
        const float r = evaluateSource(fw, kSourceOscillate, reversed, 10.0f, 80.0f, 20.0f);
        if (i == 0) {
            // The first fraction is again about 0.42059: 20 + 0.42059 * 60 is about 45.24, and
            // from the other end 80 - 0.42059 * 60 is about 54.76.
            EXPECT_NEAR(f, 45.24, 0.01);
            EXPECT_NEAR(r, 54.76, 0.01);  // starts from the other end
        }
        // Mirrored values add up to the sum of the range ends, 20 + 80.
        EXPECT_NEAR(f + r, 100.0f, 1e-3f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_GE(lowest, 20.0f);
    EXPECT_LE(highest, 80.0f);
    // The 40 calls make one whole period, so the value has to come within 1 of both ends as well
    // as stay between them.
    EXPECT_LT(lowest, 21.0f);
    EXPECT_GT(highest, 79.0f);
}

TEST_F(SourceTest, TogglesJumpBetweenTheRangeEnds) {
    for (int32_t id : {kSourceToggle, kSourceTglFast, kSourceTglSlow}) {
        SCOPED_TRACE(id);
        float state = 0.5f;
        std::set<float> seen;
        // 400 calls are one period of the slow toggle, ten of the plain one and a hundred of the
        // fast one, enough for each to reach both ends.
        for (int i = 0; i < 400; ++i) {
            seen.insert(evaluateSource(fw, id, state, 10.0f, 3.0f, 9.0f));
        }
        EXPECT_EQ(seen, (std::set<float>{3.0f, 9.0f}));
    }
}

TEST_F(SourceTest, EvenOddOscillatorsSnapInsideTheRange) {
    struct Case {
        int32_t id;
        float lo, hi;
        std::set<float> expected;
    };
    // Even values in 1 to 7 leave out both ends, odd ones include them, and turning the range
    // around must not change the set.
    for (const Case& c :
         {Case{kSourceOscEven, 1, 7, {2, 4, 6}}, Case{kSourceOscOdd, 1, 7, {1, 3, 5, 7}},
          Case{kSourceOscEven, 7, 1, {2, 4, 6}}}) {
        float state = 0.5f;
        std::set<float> seen;
        for (int i = 0; i < 80; ++i) {
            seen.insert(evaluateSource(fw, c.id, state, 10.0f, c.lo, c.hi));
        }
        EXPECT_EQ(seen, c.expected) << c.id << " " << c.lo << ".." << c.hi;
    }
}

TEST_F(SourceTest, SnapPastTheRangeEndReturnsThePlainValue) {
    // Full-scale sound puts the plain value on the high end; snapping it would leave the range.
    block.volumeScale = 1.0f;
    // With both channels equal to the scale the level is 1, and at sense 10 it is taken over in
    // full, whatever the state was.
    block.leftLevel = 1.0f;
    block.rightLevel = 1.0f;
    struct Case {
        int32_t id;
        float lo, hi, expected;
    };
    // In the first two cases snapping 7 to an even or 6 to an odd number would step past the high
    // end, so the plain value stays. In the last two the end already has the wanted parity.
    for (Case c : {Case{kSourceVolEven, 1, 7, 7}, Case{kSourceVolOdd, 0, 6, 6},
                   Case{kSourceVolOdd, 1, 7, 7}, Case{kSourceVolEven, 0, 6, 6}}) {
        float state = 0.5f;
        EXPECT_EQ(evaluateSource(fw, c.id, state, 10.0f, c.lo, c.hi), c.expected)
            << c.id << " " << c.lo << ".." << c.hi;
    }
    // At half scale the volume snaps: 0..10 at 0.5 is 5, odd, so "Vol - Even" gives 6.
    block.leftLevel = 0.5f;
    block.rightLevel = 0.5f;
    float state = 0.5f;
    EXPECT_EQ(evaluateSource(fw, kSourceVolEven, state, 10.0f, 0.0f, 10.0f), 6.0f);
}

TEST_F(SourceTest, ShiftKeysPinEveryControlToOneEnd) {
    block.volumeScale = 1.0f;
    block.leftLevel = 0.5f;
    block.rightLevel = 0.5f;
    for (int32_t id : {kSourceOscillate, kSourceToggle, kSourceVolume, kSourceOscEven}) {
        // The low end is the smaller number, not the first one given, so both orders of the range
        // must give the same answers.
        for (auto [lo, hi] : {std::pair{10.0f, 90.0f}, std::pair{90.0f, 10.0f}}) {
            float state = 0.3f;
            fw.shiftState = 2;  // left Shift: low end
            EXPECT_EQ(evaluateSource(fw, id, state, 10.0f, lo, hi), 10.0f) << id;
            fw.shiftState = 1;  // any other Shift: high end
            EXPECT_EQ(evaluateSource(fw, id, state, 10.0f, lo, hi), 90.0f) << id;
            // Pinning does not advance the state, so an oscillator goes on from where it was once
            // the key is released.
            EXPECT_EQ(state, 0.3f);
            fw.shiftState = 0;
        }
    }
}

TEST_F(SourceTest, SoundSmoothingFollowsSense) {
    block.volumeScale = 2.0f;
    block.leftLevel = 2.0f;
    block.rightLevel = 2.0f;  // level 1
    float state = 0.0f;
    // Sense 5 moves the state half of the way to the level on each call: from 0 to 0.5, then to
    // 0.75.
    EXPECT_FLOAT_EQ(evaluateSource(fw, kSourceVolume, state, 5.0f, 0.0f, 100.0f), 50.0f);
    EXPECT_FLOAT_EQ(evaluateSource(fw, kSourceVolume, state, 5.0f, 0.0f, 100.0f), 75.0f);
    // A reversed (or empty) range inverts the level.
    state = 0.0f;
    // Level 1 lands on the second bound, here 0, so louder sound lowers the value.
    EXPECT_FLOAT_EQ(evaluateSource(fw, kSourceVolume, state, 10.0f, 100.0f, 0.0f), 0.0f);
    // Sense 0 freezes the level.
    state = 0.25f;
    EXPECT_FLOAT_EQ(evaluateSource(fw, kSourceVolume, state, 0.0f, 0.0f, 100.0f), 25.0f);
}

TEST_F(SourceTest, LevelsWithoutAutoGainUseThePeerScales) {
    block.volumeScale = 4.0f;
    block.bandScale = 2.0f;
    block.leftLevel = 1.0f;
    block.rightLevel = 3.0f;
    block.bandsA[4] = 1.0f;
    block.bandsB[4] = 2.0f;
    // The volume is the mean of both channels over the scale: (1 + 3) / 2 / 4 = 0.5. A single
    // channel is divided directly, 1 / 4 and 3 / 4, and the band gives (1 + 2) / 2 / 2 = 0.75.
    EXPECT_FLOAT_EQ(soundLevel(fw, kSourceVolume), 0.5f);
    // The odd variant has the same level; the snapping belongs to the value, not to the level.
    EXPECT_FLOAT_EQ(soundLevel(fw, kSourceVolOdd), 0.5f);
    EXPECT_FLOAT_EQ(soundLevel(fw, kSourceLeft), 0.25f);
    EXPECT_FLOAT_EQ(soundLevel(fw, kSourceRight), 0.75f);
    EXPECT_FLOAT_EQ(soundLevel(fw, kSourceFirstBand + 4), 0.75f);
    // No limit without automatic gain.
    block.leftLevel = 12.0f;
    EXPECT_FLOAT_EQ(soundLevel(fw, kSourceLeft), 3.0f);
}

TEST_F(SourceTest, AutoGainScalesAgainstTheWidestRangeAndHomingNarrowsIt) {
    block.autoGain = 1;
    block.levelCount = 10;
    // The channel levels are sums over levelCount samples, so multiplying by 10 makes perSample
    // the mean that the range sees.
    const auto sample = [&](float perSample) {
        block.leftLevel = perSample * 10.0f;
        block.rightLevel = perSample * 10.0f;
        return soundLevel(fw, kSourceVolume);
    };
    EXPECT_EQ(sample(0.8f), 1.0f);               // the first sample meets an empty range
    EXPECT_FLOAT_EQ(sample(0.4f), 1.0f);         // 0.4 / (0.8 - 0.4)
    // The level is divided by the width of the range and the minimum is not subtracted first: 0.2
    // / (0.8 - 0.2) is a third.
    EXPECT_FLOAT_EQ(sample(0.2f), 0.2f / 0.6f);  // range 0.2 .. 0.8
    EXPECT_FLOAT_EQ(fw.soundRange.volumeMax, 0.8f);
    EXPECT_FLOAT_EQ(fw.soundRange.volumeMin, 0.2f);

    updateSoundRange(fw, 0);  // due at once
    // One homing step moves the maximum a fiftieth of the way towards the minimum: (0.8 * 49 +
    // 0.2) / 50 = 0.788. The minimum stays put.
    EXPECT_FLOAT_EQ(fw.soundRange.volumeMax, (0.8f * 49 + 0.2f) * 0.02f);
    EXPECT_FLOAT_EQ(fw.soundRange.volumeMin, 0.2f);
    const float homed = fw.soundRange.volumeMax;
    // The virtual clock has not moved since the last step, so nothing may happen.
    updateSoundRange(fw, 0);  // next homing 50 ms later
    EXPECT_EQ(fw.soundRange.volumeMax, homed);
    advanceClock(clock, 51);
    updateSoundRange(fw, 0);
    EXPECT_LT(fw.soundRange.volumeMax, homed);
    const float before = fw.soundRange.volumeMax;
    advanceClock(clock, 100000);
    // A rate of 1000 stops homing altogether; even 100 seconds of waiting make no step due.
    updateSoundRange(fw, 1000);  // homing off
    EXPECT_EQ(fw.soundRange.volumeMax, before);

    // Bands keep their own range.
    block.bandsA[0] = 3.0f;
    block.bandsB[0] = 1.0f;
    EXPECT_EQ(soundLevel(fw, kSourceFirstBand), 1.0f);
    // The mean of 3 and 1 is stored as 2: unlike the volume, a band is not divided by the
    // levelCount of 10.
    EXPECT_FLOAT_EQ(fw.soundRange.bandMax, 2.0f);
}

// The tick count spends every other 24.9 days above 2^31: homing runs there too, at once on the
// first call and then each period, across the wrap back to 0.
TEST_F(SourceTest, HomingRunsInTheUpperHalfOfTheTickCountAndAcrossItsWrap) {
    for (uint32_t start : {0x80000010u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(start);
        // Makes the next call count as the first again, so the previous round's due time has no
        // influence.
        fw.soundRange.homingScheduled = false;
        fw.soundRange.volumeMax = 0.8f;
        fw.soundRange.volumeMin = 0.2f;
        initVirtualClock(clock, start);
        updateSoundRange(fw, 0);
        const float homed = fw.soundRange.volumeMax;
        EXPECT_LT(homed, 0.8f) << "the first call is due";
        // From 0xFFFFFFF0, 16 ticks lead to the wrap, so the clock ends at 35, a smaller number
        // than before although later in time.
        advanceClock(clock, 51);  // past the 50 ms period; from 0xFFFFFFF0 across the wrap
        updateSoundRange(fw, 0);
        EXPECT_LT(fw.soundRange.volumeMax, homed);
    }
}

TEST_F(SourceTest, HomingLeavesARangeWithoutSamplesAlone) {
    updateSoundRange(fw, 0);
    // 1e-11 is the maximum of a range that has not seen a sample; homing must not shrink it
    // further.
    EXPECT_FLOAT_EQ(fw.soundRange.volumeMax, 1e-11f);
    block.autoGain = 1;
    block.levelCount = 1;
    block.leftLevel = 0.5f;
    block.rightLevel = 0.5f;
    // The first real sample is then still treated as the first one and gives full level.
    EXPECT_EQ(soundLevel(fw, kSourceVolume), 1.0f);
}

TEST_F(SourceTest, SlowCpuMakesOtherSoundSourcesFollowTheVolume) {
    soundOn();
    block.volumeScale = 1.0f;
    block.bandScale = 1.0f;
    block.leftLevel = 0.5f;
    block.rightLevel = 0.5f;  // volume 0.5, every band silent
    // A band source, used by its number; its two band values are left at zero.
    const int32_t band2KHz = 12;
    float state = 0.0f;
    EXPECT_FLOAT_EQ(evaluateSource(fw, band2KHz, state, 10.0f, 0.0f, 100.0f), 0.0f);
    block.slowCpu = 1;
    state = 0.0f;
    // Same call and same silent band, but the level now comes from the volume: 0.5 of 0 to 100.
    EXPECT_FLOAT_EQ(evaluateSource(fw, band2KHz, state, 10.0f, 0.0f, 100.0f), 50.0f);
    // The volume's snapping is dropped along the way: 0..11 at 0.5 stays 5.5.
    state = 0.0f;
    // 0.5 * 11 = 5.5 comes through unrounded, where odd snapping would have given a whole number.
    EXPECT_FLOAT_EQ(evaluateSource(fw, kSourceVolOdd, state, 10.0f, 0.0f, 11.0f), 5.5f);
}

TEST_F(SourceTest, PeerValuesThatMakeNoSenseAreSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        uint32_t autoGain;
        float left, right, volumeScale;
        uint32_t levelCount;
        float band, bandScale;
    };
    // Rows with automatic gain spoil the levels or the count, which feed the range; rows without
    // it spoil the scales, which are divisors there.
    const Case cases[] = {
        {"NaN level", 1, nan, 0.5f, 1.0f, 1, nan, 1.0f},
        {"infinite level", 1, inf, 0.5f, 1.0f, 1, inf, 1.0f},
        {"negative level", 1, -5.0f, 0.5f, 1.0f, 1, -5.0f, 1.0f},
        {"zero count", 1, 0.5f, 0.5f, 1.0f, 0, 0.0f, 1.0f},
        {"huge sum", 1, 3e38f, 3e38f, 1.0f, 1, 3e38f, 1.0f},
        {"zero scale", 0, 0.5f, 0.5f, 0.0f, 1, 0.5f, 0.0f},
        {"NaN scale", 0, 0.5f, 0.5f, nan, 1, 0.5f, nan},
        {"negative scale", 0, 0.5f, 0.5f, -1.0f, 1, 0.5f, -1.0f},
        {"infinite scale", 0, 0.5f, 0.5f, inf, 1, 0.5f, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sampling changes the range, so a shared one would let one case influence the next.
        test::FrameworkEnv fresh;  // a fresh range per case
        Framework& f = fresh.fw;
        SoundSyncBlock& b = fresh.block;
        b.soundRunning = 1;
        b.moduleSoundEnabled = 1;
        b.autoGain = c.autoGain;
        b.leftLevel = c.left;
        b.rightLevel = c.right;
        b.volumeScale = c.volumeScale;
        b.levelCount = c.levelCount;
        // Index 3 belongs to the kSourceFirstBand + 3 asked for below.
        b.bandsA[3] = c.band;
        b.bandsB[3] = c.band;
        b.bandScale = c.bandScale;
        for (int32_t id : {int32_t(kSourceVolume), int32_t(kSourceLeft), kSourceFirstBand + 3,
                           int32_t(kSourceVolEven)}) {
            const float level = soundLevel(f, id);
            EXPECT_TRUE(std::isfinite(level)) << id;
            EXPECT_GE(level, 0.0f) << id;
            float state = 0.5f;
            const float v = evaluateSource(f, id, state, 10.0f, 0.0f, 100.0f);
            // The state is checked too because it carries over between calls: once it was NaN,
            // smoothing would keep it NaN after the sound had recovered.
            EXPECT_TRUE(std::isfinite(v) && std::isfinite(state)) << id;
            EXPECT_GE(v, 0.0f) << id;
            EXPECT_LE(v, 100.0f) << id;
        }
        // The range outlives the sample as well; an infinite or NaN bound would spoil the scaling
        // of later good samples.
        EXPECT_TRUE(std::isfinite(f.soundRange.volumeMax.load()));
        EXPECT_TRUE(std::isfinite(f.soundRange.bandMax.load()));
        // Each channel's 3e38 is still a finite float, but their sum overflows to infinity. After
        // it the range is so wide that a level of 0.5 would scale to almost nothing, so the check
        // below does not apply.
        if (std::string(c.what) == "huge sum") {
            continue;  // a huge but finite channel level widens the range, as loud sound does
        }
        // A good sample afterwards is scaled as usual.
        b.leftLevel = b.rightLevel = 0.5f;
        b.volumeScale = 1.0f;
        b.levelCount = 1;
        // With automatic gain the sample has to count as the first one, which shows that the bad
        // value left no trace in the range. Without it the result is (0.5 + 0.5) / 2 / 1.
        EXPECT_FLOAT_EQ(soundLevel(f, kSourceVolume), c.autoGain ? 1.0f : 0.5f);
    }
}

TEST_F(SourceTest, WhichSourcesAreLive) {
    // Runs from one below the first number up to the count itself, so numbers outside the list are
    // shown not to be live either.
    for (int32_t id = -1; id <= kControlSourceCount; ++id) {
        const bool oscillator = id == 2 || (id >= 22 && id <= 28);
        block.soundRunning = 0;
        block.moduleSoundEnabled = 1;
        EXPECT_EQ(isSourceLive(fw, id), oscillator) << id;
        soundOn();
        EXPECT_EQ(isSourceLive(fw, id), oscillator || isSoundSource(id)) << id;
        // A running peer is not enough; module sound has to be enabled as well.
        block.moduleSoundEnabled = 0;
        EXPECT_EQ(isSourceLive(fw, id), oscillator) << id;
    }
    // Sound sources form two groups, 3 to 21 and 29 to 30, with oscillators between them; these
    // lines probe the edges of both.
    EXPECT_EQ(isSoundSource(3) && isSoundSource(21) && isSoundSource(29) && isSoundSource(30),
              true);
    EXPECT_FALSE(isSoundSource(2) || isSoundSource(22) || isSoundSource(28) || isSoundSource(31));
    block.paletteSoundEnabled = 1;
    block.soundRunning = 1;
    // Module sound is still off from the last round of the loop, so the palette depends on its own
    // switch and the running peer.
    EXPECT_TRUE(isPaletteSoundLive(fw));
    block.soundRunning = 0;
    EXPECT_FALSE(isPaletteSoundLive(fw));
    // Without a block, sound sources are simply not live and their level is 0.
    fw.soundBlock = nullptr;
    EXPECT_FALSE(isSourceLive(fw, kSourceVolume));
    EXPECT_FALSE(isPaletteSoundLive(fw));
    EXPECT_EQ(soundLevel(fw, kSourceVolume), 0.0f);
}

TEST_F(SourceTest, SourceNamesAndTheOfferedList) {
    EXPECT_STREQ(controlSourceName(0), "Set");
    EXPECT_STREQ(controlSourceName(6), "150Hz");
    EXPECT_STREQ(controlSourceName(14), "3.25KHz");
    EXPECT_STREQ(controlSourceName(21), "18KHz");
    EXPECT_STREQ(controlSourceName(25), "Osc - Odd");
    EXPECT_STREQ(controlSourceName(30), "Vol - Odd");
    // A number past the end yields an empty string, not a null pointer.
    EXPECT_STREQ(controlSourceName(31), "");
    std::set<int32_t> ids;
    for (const ControlSourceEntry& e : kControlSourceList) {
        EXPECT_STREQ(e.name, controlSourceName(e.id));
        ids.insert(e.id);
    }
    // The set drops repeats, so its size shows that the list offers that many different sources.
    EXPECT_EQ(ids.size(), size_t(kControlSourceCount));
    EXPECT_EQ(kControlSourceList[2].id, kSourceOscillate);
    // The list has its own order: place 12 holds the volume, while source number 12 is a band.
    EXPECT_EQ(kControlSourceList[12].id, kSourceVolume);
}

TEST_F(SourceTest, RandomInRangeCoversTheSpanFromTheLowEnd) {
    registerBuiltinKind(fw, kModuleBezier, test::kFakeEntries);
    ModuleInstance* i = createModuleInstance(fw, kModuleBezier, 0);
    ASSERT_NE(i, nullptr);
    // The range is given backwards on purpose; the draw must still start from the smaller end.
    i->rangeLo[0] = 40;
    i->rangeHi[0] = 10;
    seedRandom(fw, 1);  // first draw 41
    // The span counts both ends, 40 - 10 + 1 = 31, and the draw of 41 adds 41 / 32767 of it, about
    // 0.039.
    EXPECT_FLOAT_EQ(randomInRange(*i, 0), 10.0f + (41.0f / 32767.0f) * 31.0f);
    releaseModuleInstance(fw, i);
}

TEST_F(SourceTest, FallBackOfSoundSources) {
    registerBuiltinKind(fw, kModuleBezier, test::kFakeEntries);
    struct Case {
        const char* what;
        bool running, moduleEnabled, paletteEnabled, configProgram;
        int32_t moduleSource, paletteSource;
        uint32_t displayUses, paletteUses;
    };
    // Without a peer the saver replaces sound sources by the oscillator, while the configuration
    // program keeps them. With a peer, modules and palette fall back separately, each by its own
    // switch.
    const Case cases[] = {
        {"no peer, saver", false, true, true, false, kSourceOscillate, kSourceOscillate, 0, 0},
        {"no peer, configuration program", false, true, true, true, kSourceLeft, kSourceRight, 1,
         1},
        {"peer, all enabled", true, true, true, false, kSourceLeft, kSourceRight, 1, 1},
        {"peer, modules disabled", true, false, true, false, kSourceOscillate, kSourceRight, 1, 1},
        {"peer, palette disabled", true, true, false, false, kSourceLeft, kSourceOscillate, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The instance has to be on the framework's module lists, because the fallback receives no
        // instance of its own.
        ModuleInstance* i = addModuleInstance(fw, kModuleBezier);
        ASSERT_NE(i, nullptr);
        i->source[0] = kSourceLeft;
        i->source[kDurationSlot] = kSourceOscFast;
        i->source[5] = kSourceLeft;  // undeclared: left alone
        int32_t palette[2] = {kSourceRight, kSourceSet};
        int32_t* paletteSources[2] = {&palette[0], &palette[1]};
        block.soundRunning = c.running;
        block.moduleSoundEnabled = c.moduleEnabled;
        block.paletteSoundEnabled = c.paletteEnabled;
        // Both flags start at 1, so a 0 afterwards shows that the fallback cleared them.
        block.displayUsesSound = 1;
        block.paletteUsesSound = 1;
        fw.isConfigProgram = c.configProgram;
        fallBackSoundSources(fw, paletteSources);
        EXPECT_EQ(i->source[0], c.moduleSource);
        // The duration slot holds an oscillator, which needs no peer and so keeps its source in
        // all cases.
        EXPECT_EQ(i->source[kDurationSlot], kSourceOscFast);
        EXPECT_EQ(i->source[5], kSourceLeft);
        EXPECT_EQ(palette[0], c.paletteSource);
        EXPECT_EQ(palette[1], kSourceSet);
        // With modules disabled this stays 1 although the module fell back: the palette still
        // follows sound, and that counts for the display too.
        EXPECT_EQ(block.displayUsesSound, c.displayUses);
        EXPECT_EQ(block.paletteUsesSound, c.paletteUses);
        // Empties the lists so that the next case starts with a single new instance.
        freeAllModuleLists(fw);
    }
}

}  // namespace
}  // namespace vivix
