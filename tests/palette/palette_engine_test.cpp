// The palette engine: settings reset, custom walk, channel values, events, blends, shifts and
// the Event-Rate actions, on a virtual clock.
#include "palette/palette_engine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/random.h"
#include "palette_fixture.h"

namespace vivix {
namespace {

// Drives the palette engine on a virtual clock and compares its state, and the slots of its
// surface, with values worked out separately here. Tests that step the band first call
// startPaletteChannels, which computes the opening bands and sets the event ticks, then move the
// clock and call paletteStep, which starts due events, blends previous into target and shows
// current on the surface. Shifts and Event-Rate actions are called directly, so no event or blend
// mixes in. Random draws are checked by range, by replaying the seed, or by reading back what the
// engine drew.
TEST(PaletteSettings, ResetGivesTheControlTableAndClearsTheRunState) {
    PaletteFixture f;
    PaletteEngine& e = *f.engine;
    e.settings.effect = {kEffectCustom, kEffectFade, kEffectBlackout};
    const CustomColor custom7 = e.settings.custom[7];
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        for (PaletteControl& pc : e.settings.controls[c]) {
            // -5 occurs in no row of the expected table, so a field that the reset skips is still
            // -5 afterwards and fails its comparison.
            pc = PaletteControl{-5, 9, -5, -5, -5, 3.0f, -5, -5, -5, -5, -5};
        }
        e.fade[c] = e.ramp[c] = e.coarse[c] = e.blackout[c] = e.usesCustom[c] = 1;
        e.eventCounter[c] = 17;
        e.blending[c] = 1;
        e.nextEventTick[c] = 99999;
        e.durationMs[c] = 1;
    }
    resetPaletteSettings(e);

    struct Row {
        int32_t value, source, lo, hi, sense, minimum, maximum;
        uint32_t animatable;
    };
    // Rows stand in control index order: k picks the row, the spec and the control alike, so a
    // reordered control must move its row too.
    const Row rows[kPaletteControlCount] = {
        {100, 0, 0, 100, 7, 0, 100, 1},    {6, 1, 1, 12, 7, 1, 80, 1},
        {14, 0, 1, 200, 7, 1, 300, 1},     {14, 0, 1, 200, 7, 1, 300, 1},
        {16, 0, 10, 30, 7, 0, 300, 0},     {30, 0, 10, 60, 7, 10, 200, 0},
        {1000, 0, 10, 600, 7, 0, 3000, 0}, {1, 0, -3, 3, 7, -50, 50, 1},
        {9, 1, 6, 16, 7, 1, 64, 1},        {100, 0, 0, 100, 7, 0, 200, 1},
    };
    for (int k = 0; k < kPaletteControlCount; ++k) {
        SCOPED_TRACE(kPaletteControlSpecs[k].storedName);
        const Row& r = rows[k];
        EXPECT_EQ(e.settings.minimum[k], r.minimum);
        EXPECT_EQ(e.settings.maximum[k], r.maximum);
        EXPECT_EQ(e.settings.animatable[k], r.animatable);
        for (int c = 0; c < kPaletteChannelCount; ++c) {
            const PaletteControl& pc = e.settings.controls[c][k];
            EXPECT_EQ(pc.value, r.value);
            EXPECT_EQ(pc.source, r.source);
            EXPECT_EQ(pc.rangeLo, r.lo);
            EXPECT_EQ(pc.rangeHi, r.hi);
            EXPECT_EQ(pc.sense, r.sense);
            EXPECT_EQ(pc.sourceState, 0.5f);
            EXPECT_EQ(pc.defaultValue, r.value);
            EXPECT_EQ(pc.defaultSource, r.source);
            EXPECT_EQ(pc.defaultRangeLo, r.lo);
            EXPECT_EQ(pc.defaultRangeHi, r.hi);
            EXPECT_EQ(pc.defaultSense, r.sense);
        }
    }
    EXPECT_STREQ(kPaletteControlSpecs[kPaletteCycleRate].storedName, "CycleRate");
    EXPECT_STREQ(kPaletteControlSpecs[kPaletteDensity].editorLabel, "Color Frequency");
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        EXPECT_EQ(e.fade[c] | e.ramp[c] | e.coarse[c] | e.blackout[c] | e.usesCustom[c], 0u);
        EXPECT_EQ(e.eventCounter[c], 0);
        EXPECT_EQ(e.blending[c], 0u);
        // Tick 0 makes each channel due at the first step after a reset, because an event starts
        // once the clock is past nextEventTick.
        EXPECT_EQ(e.nextEventTick[c].load(), 0u);
        EXPECT_EQ(e.durationMs[c], 15000u);
    }
    // Effects and the custom palette are the display's, not the reset's.
    EXPECT_EQ(e.settings.effect[0], kEffectCustom);
    EXPECT_EQ(e.settings.effect[2], kEffectBlackout);
    EXPECT_EQ(e.settings.custom[7], custom7);
}

TEST(PaletteSettings, CreationShowsBlackAndRegistersTheEngine) {
    PaletteFixture f;
    EXPECT_EQ(f.fw.palette, f.engine);
    destroyPaletteEngine(f.engine);
    EXPECT_EQ(f.fw.palette, nullptr);
    std::array<Rgb, kAnimatedCount> lit;
    // The slots are lit first, so the black found below must come from creating the engine and not
    // from an untouched surface.
    lit.fill(Rgb{200, 100, 50});
    animatePalette(f.surface, 0, kAnimatedCount, lit.data());
    // The new engine goes back into the fixture because its destructor destroys f.engine; the old
    // pointer was already destroyed above.
    f.engine = createPaletteEngine(f.fw, f.clock, &f.surface);
    EXPECT_EQ(f.fw.palette, f.engine);
    EXPECT_EQ(f.engine->animating, 1u);
    EXPECT_EQ(f.engine->outputPalette.version, 0x300);
    EXPECT_EQ(f.engine->outputPalette.entries[100].flags, kPaletteReservedFlag);
    const auto slots = snapshotPalette(f.surface);
    for (int i = 0; i < kAnimatedCount; ++i) {
        ASSERT_EQ(slots[kFirstAnimatedSlot + i], (Rgb{0, 0, 0})) << i;
    }
    EXPECT_EQ(slots[255], (Rgb{255, 255, 255}));  // the static colours stay
}

TEST(CustomPalette, RandomWalkStaysInRangeAndBouncesAtTheEnds) {
    PaletteFixture f;
    for (uint32_t seed = 0; seed < 400; ++seed) {
        seedRandom(f.fw, seed * 7919u);
        fillCustomPaletteWalk(*f.engine);
        const auto& pal = f.engine->settings.custom;
        // -1 marks a step not yet known. The first non-zero difference sets it and later ones must
        // equal it; a component whose step is 0 never moves and keeps -1.
        int32_t step[3] = {-1, -1, -1};
        for (int i = 1; i < kPaletteEntryCount; ++i) {
            const int32_t now[3] = {pal[i].red, pal[i].green, pal[i].blue};
            const int32_t before[3] = {pal[i - 1].red, pal[i - 1].green, pal[i - 1].blue};
            ASSERT_EQ(pal[i].flags, 1);
            for (int k = 0; k < 3; ++k) {
                const int32_t d = std::abs(now[k] - before[k]);
                // Each component moves by its fixed step, or stays once while it turns round.
                ASSERT_LE(d, 9) << "seed " << seed << " entry " << i;
                if (d != 0) {
                    if (step[k] < 0) {
                        step[k] = d;
                    }
                    ASSERT_EQ(d, step[k]) << "seed " << seed << " entry " << i;
                }
            }
        }
    }
}

TEST(CustomPalette, WalkReplaysFromTheSeed) {
    PaletteFixture f;
    seedRandom(f.fw, 4242);
    fillCustomPaletteWalk(*f.engine);
    Framework g;
    seedRandom(g, 4242);
    int32_t x[3], dx[3];
    // Draw order matters: all three start values come before the three steps. Interleaving them
    // would use the same random numbers for different purposes and predict another palette.
    for (int32_t& v : x) {
        v = nextRandom(g) & 255;
    }
    for (int32_t& d : dx) {
        d = nextRandom(g) % 10;
    }
    // The first stored entry is one step away from the start colour (unless it bounced).
    for (int k = 0; k < 3; ++k) {
        const int32_t first = k == 0   ? f.engine->settings.custom[0].red
                              : k == 1 ? f.engine->settings.custom[0].green
                                       : f.engine->settings.custom[0].blue;
        // A step past 255 is not taken: from 250 with step 9 the sum is 259, so the entry repeats
        // 250, while from 240 it becomes 249. Steps start out non-negative, so only the upper end
        // matters here.
        const int32_t expect = x[k] + dx[k] <= 255 ? x[k] + dx[k] : x[k];
        EXPECT_EQ(first, expect) << k;
    }
}

// Runs one step at a time on the virtual clock, as the palette thread would.
void stepAfter(PaletteFixture& f, uint32_t ms) {
    // The clock moves before the step, since an event needs a tick strictly later than
    // nextEventTick; 1 ms is enough after forcing an event.
    advanceClock(f.clock, ms);
    paletteStep(*f.engine);
}

TEST(PaletteChannels, ChannelValuesByEffect) {
    struct Case {
        int32_t effect;
        const char* name;
    };
    for (const Case& k : {Case{kEffectSmooth, "Smooth"}, Case{kEffectCoarse, "Coarse"},
                          Case{kEffectRamp, "Ramp"}, Case{kEffectFade, "Fade"},
                          Case{kEffectBlackout, "Blackout"}, Case{kEffectRandom, "Random"}}) {
        SCOPED_TRACE(k.name);
        PaletteFixture f;
        PaletteEngine& e = *f.engine;
        e.settings.effect = {k.effect, k.effect, k.effect};
        f.setAll(kPaletteIntensity, 200);  // doubled values must still cap at 255
        startPaletteChannels(e);
        for (int c = 0; c < kPaletteChannelCount; ++c) {
            if (k.effect == kEffectBlackout) {
                // All zeros, and the step counter never moves.
                for (uint8_t v : e.current[c]) {
                    ASSERT_EQ(v, 0);
                }
                EXPECT_EQ(e.stepCounter[c], 0u);
                continue;
            }
            EXPECT_EQ(e.stepCounter[c], uint32_t(kPaletteEntryCount));
            // Seconds is 16 after a reset, so the first event is due 16000 ms after the start
            // tick.
            EXPECT_EQ(e.nextEventTick[c].load(), kFixtureStartTick + 16000u);
            // Density keeps its reset source here, so the engine draws it from the range 1 to 12
            // instead of using a fixed value.
            EXPECT_GE(e.densityInUse[c], 1);
            EXPECT_LE(e.densityInUse[c], 12);
            EXPECT_LT(e.phase[c], kPaletteEntryCount);
            if (k.effect == kEffectSmooth || k.effect == kEffectCoarse) {
                EXPECT_EQ(e.coarse[c], k.effect == kEffectCoarse ? 1u : 0u);
                // Without fade or ramp, value i is the doubled |sample| / 64, capped.
                for (int i = 0; i < kPaletteEntryCount; ++i) {
                    // Density is the stride through the wave and phase the offset. With density 12
                    // and phase 235, entry 235 asks for sample 12 * 235 + 235 = 3055, the largest
                    // index possible here; the mask wraps it into the table.
                    const uint32_t idx =
                        (uint32_t(e.densityInUse[c]) * uint32_t(i) + uint32_t(e.phase[c])) &
                        kWaveMask;
                    // The shift comes before the doubling, which matters for rounding: a sample of
                    // -5000 gives 78, then 156. A sample of 9000 gives 140, then 280, which is
                    // capped at 255.
                    const int32_t v = std::min((std::abs(e.waves[c][idx]) >> 6) * 2, 255);
                    ASSERT_EQ(e.current[c][i], v) << "channel " << c << " entry " << i;
                }
            }
        }
    }
}

TEST(PaletteChannels, FadeAndRampScaleBySineSamples) {
    for (const int32_t effect : {int32_t(kEffectFade), int32_t(kEffectRamp)}) {
        SCOPED_TRACE(paletteEffectName(effect));
        PaletteFixture f;
        PaletteEngine& e = *f.engine;
        e.settings.effect = {effect, effect, effect};
        f.set(0, kPaletteFadeFactor, 4);
        f.set(0, kPaletteRampDecay, 4);
        // Intensity 100 leaves the wave value unscaled, so the sine factor is the only thing
        // applied to base.
        f.set(0, kPaletteIntensity, 100);
        startPaletteChannels(e);
        int32_t lastT = 0;  // the channel's last Ramp sample starts at 0
        int lit = 0;
        for (int i = 0; i < kPaletteEntryCount; ++i) {
            const uint32_t idx =
                (uint32_t(e.densityInUse[0]) * uint32_t(i) + uint32_t(e.phase[0])) & kWaveMask;
            const int32_t base = std::abs(e.waves[0][idx]) >> 6;
            const int32_t t = sineTable[4 * i];
            int32_t expect;
            if (effect == kEffectFade) {
                // Fade uses the size of the sine sample, so both halves of the sine light the
                // band: base 200 with t = -8000 gives 200 * 8000 / 16383 = 97.
                expect = t != 0 ? base * std::abs(t) / 16383 : 0;
            } else {
                // Only the falling, positive half of the sine shows: here entries 129 and on.
                expect = lastT > t && t > 0 ? base * t / 16383 : 0;
                if (i <= 128) {
                    ASSERT_EQ(expect, 0);
                }
            }
            // Updated on dark entries as well, because whether the sine is falling depends on the
            // entry just before, not on the last lit one.
            lastT = t;
            lit += expect != 0;
            ASSERT_EQ(e.current[0][i], expect) << "entry " << i;
        }
        // Guards against a pass in which expected and actual values are all zero. Ramp can light
        // at most entries 129 to 235, which is 107 of them.
        EXPECT_GT(lit, 50);
        if (effect == kEffectRamp) {
            // The sample of the last entry is kept, so the next value computed can still tell a
            // falling sine from a rising one.
            EXPECT_EQ(e.lastRampSample[0], sineTable[4 * 235]);
        }
    }
}

TEST(PaletteBlend, EventThenFullBlendOnAVirtualClock) {
    PaletteFixture f;
    PaletteEngine& e = *f.engine;
    e.settings.effect = {kEffectSmooth, kEffectSmooth, kEffectSmooth};
    // Direction 0 keeps the band from shifting; otherwise entries would move between steps and
    // could not be compared by index.
    f.setAll(kPaletteDirection, 0);
    startPaletteChannels(e);
    const auto first = e.current;
    // No channel is due yet: a step only shows the bands.
    stepAfter(f, 30);
    EXPECT_EQ(e.blending[0] | e.blending[1] | e.blending[2], 0u);
    EXPECT_EQ(e.current, first);

    forcePaletteEvent(e);
    paletteStep(e);  // now == nextEventTick is not yet due
    EXPECT_EQ(e.blending[0] | e.blending[1] | e.blending[2], 0u);
    stepAfter(f, 1);  // due: now > nextEventTick
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        EXPECT_EQ(e.previous[c], first[c]);
        EXPECT_EQ(e.blending[c], 1u);
        EXPECT_GE(e.blendStep[c], 6);  // MorphRate re-rolled in 6..16
        EXPECT_LE(e.blendStep[c], 16);
        // The next event is timed from the step that started this one, not from the old due tick,
        // so lateness adds up from event to event.
        EXPECT_EQ(e.nextEventTick[c].load(), tickCount(f.clock) + 16000u);
    }
    EXPECT_EQ(e.stepsSinceEvent, 1u);
    // The first blended step uses factor 0.
    for (int i = 0; i < kPaletteEntryCount; ++i) {
        // Even factor 0 darkens slightly, because the weights add up to 255 while the shift
        // divides by 256: 255 becomes 65025 >> 8 = 254, and 100 becomes 99.
        ASSERT_EQ(e.current[1][i], (first[1][i] * 255) >> 8);
    }
    // Starts at 1 because the step that began the event already blended once. The limit of 43 is
    // the slowest case, MorphRate 6: 256 / 6 rounded up.
    int stepsTaken = 1;
    // Channels draw their own MorphRate and finish at different times; one that is done holds its
    // values while the others go on. No new event interferes, as 43 steps take only 1290 ms.
    while (e.blending[0] || e.blending[1] || e.blending[2]) {
        stepAfter(f, 30);
        ++stepsTaken;
        ASSERT_LE(stepsTaken, 43);
    }
    // A blend takes ceil(256 / MorphRate) steps and ends on the last factor below 256.
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        const int32_t m = e.blendStep[c];
        // For MorphRate 6 this is (43 - 1) * 6 = 252, and for 16 it is (16 - 1) * 16 = 240, so the
        // final weight on the target depends on the rate drawn.
        const int32_t f255 = ((256 + m - 1) / m - 1) * m;
        for (int i = 0; i < kPaletteEntryCount; ++i) {
            ASSERT_EQ(e.current[c][i],
                      (e.previous[c][i] * (255 - f255) + e.target[c][i] * f255) >> 8)
                << "channel " << c << " entry " << i;
        }
    }
    // What the surface shows is the band at full brightness, in slots 10..245.
    const auto slots = snapshotPalette(f.surface);
    for (int i = 0; i < kPaletteEntryCount; ++i) {
        ASSERT_EQ(slots[kFirstAnimatedSlot + i],
                  (Rgb{e.current[0][i], e.current[1][i], e.current[2][i]}));
    }
}

TEST(PaletteBlend, NeverReachesTheTargetAndBrightnessTruncates) {
    PaletteFixture f;
    PaletteEngine& e = *f.engine;
    f.setAll(kPaletteDirection, 0);
    startPaletteChannels(e);
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        e.previous[c].fill(0);
        e.target[c].fill(255);
        e.blending[c] = 1;
        e.blendFactor[c] = 0;
        e.blendStep[c] = 1;  // MorphRate 1: 256 steps, the last with factor 255
    }
    f.set(1, kPaletteScale, 50);
    // 256 steps of 30 ms take 7680 ms, short of the event at 16000 ms, which would replace the
    // hand-made blend state.
    for (int s = 0; s < 256; ++s) {
        ASSERT_EQ(e.blending[0], 1u) << s;
        stepAfter(f, 30);
    }
    EXPECT_EQ(e.blending[0], 0u);
    // The last factor gives (0 * 0 + 255 * 255) >> 8 = 254, one below the target.
    EXPECT_EQ(e.current[0][17], 254);
    const auto slots = snapshotPalette(f.surface);
    // Scale 50 applies to the green channel only: 254 * 50 / 100 = 127.
    EXPECT_EQ(slots[kFirstAnimatedSlot + 17], (Rgb{254, 127, 254}));
}

TEST(PaletteBlend, ResetDefaultsChangeTheBandEverySixteenSeconds) {
    PaletteFixture f;
    PaletteEngine& e = *f.engine;
    startPaletteChannels(e);
    const uint32_t start = tickCount(f.clock);
    uint32_t eventTicks = 0;
    for (int s = 0; s < 2000; ++s) {  // 60 s of 30 ms steps
        // Read before the step, because an event is recognised by the step having moved this tick.
        const uint32_t before = e.nextEventTick[0].load();
        stepAfter(f, 30);
        if (e.nextEventTick[0].load() != before) {
            const uint32_t now = tickCount(f.clock);
            // The event falls on the first step past the due tick.
            EXPECT_GT(now, before);
            EXPECT_LE(now, before + 30);
            ++eventTicks;
        }
    }
    // Counted from tick 1000, the events fall at ticks 17020, 33040 and 49060. The fourth would be
    // due at 65060, after the run ends at 61000.
    EXPECT_EQ(eventTicks, 3u);  // at about 16, 32 and 48 s
    EXPECT_GT(tickCount(f.clock) - start, 48000u);
}

TEST(PaletteBlend, WithoutHardwarePaletteUpdatesStopAfterTheEvent) {
    PaletteFixture f;
    PaletteEngine& e = *f.engine;
    e.hardwarePalette = false;
    startPaletteChannels(e);
    forcePaletteEvent(e);
    const uint32_t v0 = f.surface.palette.version.load();
    // 300 steps last 9000 ms, so the next event, 16000 ms after the forced one, cannot restart the
    // updates within the loop.
    for (int s = 0; s < 300; ++s) {
        stepAfter(f, 30);
    }
    // The event step and the 237 steps after it update the palette, then nothing.
    EXPECT_EQ(f.surface.palette.version.load() - v0, 238u);
    EXPECT_EQ(e.animating, 0u);
}

TEST(PaletteShift, BandMovesAndNewValuesContinueTheCustomPalette) {
    struct Case {
        int32_t d;
    };
    for (const Case k : {Case{1}, Case{3}, Case{50}, Case{-1}, Case{-2}, Case{-50}}) {
        SCOPED_TRACE(k.d);
        PaletteFixture f;
        PaletteEngine& e = *f.engine;
        for (int i = 0; i < kPaletteEntryCount; ++i) {
            // Red equals the entry's own index, so each value in channel 0 tells which custom
            // entry it came from.
            e.settings.custom[i] = CustomColor{uint8_t(i), 0, 0, 1};
        }
        e.settings.effect[0] = kEffectCustom;
        f.set(0, kPaletteIntensity, 100);
        startPaletteChannels(e);
        for (int i = 0; i < kPaletteEntryCount; ++i) {
            ASSERT_EQ(e.current[0][i], i);
        }
        f.set(0, kPaletteDirection, k.d);
        shiftChannel(e, 0);
        // Entries brought in continue the step counter: custom entries 0, 1, 2, ...
        for (int i = 0; i < kPaletteEntryCount; ++i) {
            int expect;
            if (k.d > 0) {
                // A positive Direction moves values towards entry 0. With 3, entries 0 to 232 hold
                // 3 to 235, and entries 233 to 235 are new and hold 0, 1 and 2.
                expect = i < kPaletteEntryCount - k.d ? i + k.d : i - (kPaletteEntryCount - k.d);
            } else {
                const int n = -k.d;
                // A negative Direction moves values up and fills downwards from entry n. With -2,
                // entry 3 holds 1, while entries 2, 1 and 0 are new and hold 0, 1 and 2.
                expect = i > n ? i - n : n - i;
            }
            ASSERT_EQ(e.current[0][i], expect) << "entry " << i;
        }
        // Moving up computes one value more than the distance, since entry n is computed as well:
        // -2 advances the step counter by 3.
        const uint32_t computed = k.d > 0 ? uint32_t(k.d) : uint32_t(1 - k.d);
        EXPECT_EQ(e.stepCounter[0], kPaletteEntryCount + computed);
    }
}

TEST(PaletteShift, OutOfRangeDirectionStaysInsideTheBand) {
    PaletteFixture f;
    PaletteEngine& e = *f.engine;
    startPaletteChannels(e);
    // 236 is the whole band, so no old entry survives the shift. INT32_MIN is included because its
    // negation does not fit in int32_t.
    for (int32_t d : {236, 1000, -236, -1000, INT32_MIN}) {
        f.set(0, kPaletteDirection, d);
        shiftChannel(e, 0);  // must not read or write outside current[0]
    }
    SUCCEED();
}

TEST(PaletteEventRate, ActsEveryEPlusTwoCycles) {
    for (int32_t event : {0, 1, 5, 40}) {
        SCOPED_TRACE(event);
        PaletteFixture f;
        PaletteEngine& e = *f.engine;
        f.set(0, kPaletteEvent, event);
        // Direction must not be 0: negating it would change nothing, and every action would look
        // like a reversal.
        f.set(0, kPaletteDirection, 1);
        // Jumps land below 2048, so starting from 5000 makes each one visible; the counter is put
        // back after a jump for the same reason.
        e.stepCounter[0] = 5000;
        int actions = 0;
        for (int cycle = 1; cycle <= 6 * (event + 2); ++cycle) {
            const int32_t dir = f.control(0, kPaletteDirection).value;
            const uint32_t sc = e.stepCounter[0];
            paletteEventRate(e);
            const bool acted = e.eventCounter[0] == 0;
            // With event 5 the actions fall on cycles 7, 14 and so on up to 42; with 0 they fall
            // on every second cycle.
            ASSERT_EQ(acted, cycle % (event + 2) == 0) << "cycle " << cycle;
            if (acted) {
                ++actions;
                const bool reversed = f.control(0, kPaletteDirection).value == -dir;
                const bool jumped = e.stepCounter[0] != sc;
                ASSERT_NE(reversed, jumped);  // exactly one of the two
                if (jumped) {
                    ASSERT_LT(e.stepCounter[0], 2048u);
                    e.stepCounter[0] = 5000;
                }
            } else {
                ASSERT_EQ(f.control(0, kPaletteDirection).value, dir);
                ASSERT_EQ(e.stepCounter[0], sc);
            }
        }
        EXPECT_EQ(actions, 6);
    }
}

TEST(PaletteEventRate, EventValueNeverMeansNever) {
    PaletteFixture f;
    PaletteEngine& e = *f.engine;
    f.setAll(kPaletteEvent, kPaletteEventNever);
    f.setAll(kPaletteDirection, 2);
    for (int cycle = 0; cycle < 10000; ++cycle) {
        paletteEventRate(e);
    }
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        // Here 0 means that the counter never ran, whereas in the test above it marks a cycle that
        // acted.
        EXPECT_EQ(e.eventCounter[c], 0);
        EXPECT_EQ(f.control(c, kPaletteDirection).value, 2);
    }
}

TEST(PaletteControls, ForceDelayAndReverse) {
    PaletteFixture f;
    PaletteEngine& e = *f.engine;
    startPaletteChannels(e);
    // Moves the clock off the start tick, so the checks below show that both calls use the current
    // time.
    advanceClock(f.clock, 123);
    const uint32_t now = tickCount(f.clock);
    delayPaletteEvents(e);
    for (auto& t : e.nextEventTick) {
        EXPECT_EQ(t.load(), now + 500);
    }
    forcePaletteEvent(e);
    for (auto& t : e.nextEventTick) {
        EXPECT_EQ(t.load(), now);
    }
    f.set(0, kPaletteDirection, 3);
    f.set(1, kPaletteDirection, -2);
    f.set(2, kPaletteDirection, 0);
    reversePaletteDirections(e);
    EXPECT_EQ(f.control(0, kPaletteDirection).value, -3);
    EXPECT_EQ(f.control(1, kPaletteDirection).value, 2);
    EXPECT_EQ(f.control(2, kPaletteDirection).value, 0);
    // Seconds 0: a new event on the first step after each blend ends.
    f.setAll(kPaletteSeconds, 0);
    // Fixing the control also stops the engine from drawing MorphRate from 6 to 16. The four
    // factors are 0, 64, 128 and 192.
    f.setAll(kPaletteMorphRate, 64);  // four blend steps
    // The forced tick equals the current one, so 1 ms makes the channels due. This first event
    // falls outside the count; those counted come at s = 3, 7, 11, 15 and 19.
    stepAfter(f, 1);
    int events = 0;
    uint32_t last = e.nextEventTick[0].load();
    for (int s = 0; s < 20; ++s) {
        stepAfter(f, 30);
        if (e.nextEventTick[0].load() != last) {
            ++events;
            last = e.nextEventTick[0].load();
            EXPECT_EQ(e.blending[0], 1u);
        }
    }
    // The event step blends too, so four steps per blend: a new event every fourth step.
    EXPECT_EQ(events, 5);
}

}  // namespace
}  // namespace vivix
