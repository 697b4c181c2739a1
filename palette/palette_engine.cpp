// The palette engine: creation, channel events, channel values, engine steps and the controls
// other threads may pull on.
#include "palette/palette_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "framework/control_source.h"
#include "framework/framework.h"
#include "framework/numeric.h"
#include "framework/random.h"
#include "platform/clock.h"
#include "platform/surface/surface.h"

namespace vivix {

namespace {

// r mod n for a non-negative r and n >= 1.
int32_t randomMod(PaletteEngine& e, int64_t n) {
    // The 64-bit divisor matters for a control range that spans all of int32_t: the count of
    // values is then 2^32, which 32 bits can't hold.
    return int32_t(int64_t(nextRandom(*e.framework)) % n);
}

PaletteControl& control(PaletteEngine& e, int c, int k) {
    return e.settings.controls[c][k];
}

// Leaves pc.value alone; both callers, liveValue and selectChannelEffect, store the result
// themselves.
int32_t evaluateControl(PaletteEngine& e, PaletteControl& pc) {
    return truncToInt(evaluateSource(*e.framework, pc.source, pc.sourceState, float(pc.sense),
                                     float(pc.rangeLo), float(pc.rangeHi)));
}

// The control's value, re-evaluated and stored first when a source drives it.
int32_t liveValue(PaletteEngine& e, int c, int k) {
    // The evaluated value is written back, so code that later reads .value directly, as
    // shiftChannel does for Direction, sees the latest evaluation.
    PaletteControl& pc = control(e, c, k);
    if (pc.source >= kSourceOscillate) {
        pc.value = evaluateControl(e, pc);
    }
    return pc.value;
}

// -v, wrapping for the one value that has no negation.
int32_t negate(int32_t v) {
    // Unsigned subtraction avoids signed overflow: 3 gives -3, and -2147483648 comes back
    // unchanged.
    return int32_t(0u - uint32_t(v));
}

uint8_t component(const CustomColor& color, int c) {
    return c == 0 ? color.red : c == 1 ? color.green : color.blue;
}

}  // namespace

PaletteEngine* createPaletteEngine(Framework& fw, Clock& clock, Surface* surface) {
    // Seeding has to come before fillCustomPaletteWalk, which draws from the same generator.
    seedRandom(fw, tickCount(clock));
    auto* engine = new PaletteEngine{};
    engine->framework = &fw;
    engine->clock = &clock;
    engine->surface = surface;
    engine->animating = 1;
    resetPaletteSettings(*engine);
    if (surface != nullptr) {
        // Realizing the new palette shows its black entries.
        const std::array<Rgb, kPaletteEntryCount> black{};
        animatePalette(*surface, 0, kPaletteEntryCount, black.data());
    }
    fillCustomPaletteWalk(*engine);
    fw.palette = engine;
    return engine;
}

void destroyPaletteEngine(PaletteEngine* engine) {
    if (engine == nullptr) {
        return;
    }
    // The framework may already point at another engine, whose registration must survive this
    // call.
    if (engine->framework != nullptr && engine->framework->palette == engine) {
        engine->framework->palette = nullptr;
    }
    delete engine;
}

void resetPaletteSettings(PaletteEngine& engine) {
    resetPaletteControls(engine.settings);
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        engine.fade[c] = engine.ramp[c] = engine.coarse[c] = 0;
        engine.blackout[c] = engine.usesCustom[c] = 0;
        engine.eventCounter[c] = 0;
        engine.blending[c] = 0;
        engine.nextEventTick[c].store(0);
        // Holds only until the channel's next event, when selectChannelEffect replaces it with
        // Seconds x 1000.
        engine.durationMs[c] = 15000;
    }
}

// Each component starts at 0..255 and moves by a fixed step of 0..9 per entry, so neighbouring
// entries have similar colours.
void fillCustomPaletteWalk(PaletteEngine& engine) {
    int32_t x[3], dx[3];
    for (int32_t& v : x) {
        v = nextRandom(*engine.framework) & 255;
    }
    for (int32_t& d : dx) {
        d = nextRandom(*engine.framework) % 10;
    }
    for (CustomColor& color : engine.settings.custom) {
        for (int k = 0; k < 3; ++k) {
            if (x[k] + dx[k] >= 0 && x[k] + dx[k] <= 255) {
                x[k] += dx[k];
            } else {
                // A move that would leave 0..255 is skipped and the direction turned, so the
                // component repeats once: 250 with step 9 stays 250, then goes to 241.
                dx[k] = -dx[k];
            }
        }
        color = CustomColor{uint8_t(x[0]), uint8_t(x[1]), uint8_t(x[2]), 1};
    }
}

void startPaletteChannels(PaletteEngine& engine) {
    const uint32_t now = tickCount(*engine.clock);
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        channelEvent(engine, c, now);
    }
}

void channelEvent(PaletteEngine& engine, int c, uint32_t now) {
    // Must run first, since it sets the durationMs and coarse values used below.
    selectChannelEffect(engine, c);
    engine.nextEventTick[c].store(engine.durationMs[c] + now);
    if (nextRandom(*engine.framework) % 2 == 1) {
        copySine(engine.waves[c]);
    } else {
        fillStandardTriangle(engine.waves[c]);
    }
    if (engine.coarse[c]) {
        addSpikes(engine.waves[c], randomDraw(*engine.framework));
    }
    // Only the first value of the new band uses this directly; channelValue refreshes densityInUse
    // after each value it computes.
    engine.densityInUse[c] = control(engine, c, kPaletteDensity).value;
    engine.phase[c] = randomMod(engine, kPaletteEntryCount);
    // Restarts the wave before the band is filled. The loop leaves the counter at 236 unless the
    // channel is blacked out, so the values shiftChannel adds later continue where the band ended.
    engine.stepCounter[c] = 0;
    for (int i = 0; i < kPaletteEntryCount; ++i) {
        channelValue(engine, c, i);
    }
}

// Random controls are all rolled before a driven one is evaluated, and the flags are rebuilt from
// the channel's effect setting. Rolls made here stay in force until the next event.
void selectChannelEffect(PaletteEngine& engine, int c) {
    for (PaletteControl& pc : engine.settings.controls[c]) {
        if (pc.source == kSourceRandom) {
            // The range ends may be stored in either order and both can be drawn: -3..3 has span
            // 6, so the draw is 0..6 and the value -3..3. The 64-bit span can't overflow.
            const int64_t lo = std::min(pc.rangeLo, pc.rangeHi);
            const int64_t span = std::llabs(int64_t(pc.rangeHi) - pc.rangeLo);
            pc.value = int32_t(lo + randomMod(engine, span + 1));
        }
    }
    for (PaletteControl& pc : engine.settings.controls[c]) {
        if (pc.source > kSourceRandom) {
            pc.value = evaluateControl(engine, pc);
        }
    }
    // Read only here, so a changed duration takes effect from the channel's next event. A value of
    // 16 gives 16000 ms.
    engine.durationMs[c] = uint32_t(control(engine, c, kPaletteSeconds).value) * 1000u;
    engine.ramp[c] = engine.fade[c] = engine.blackout[c] = 0;
    // A coin toss that stands for every effect except Smooth and Coarse, which override it below.
    engine.coarse[c] = uint32_t(nextRandom(*engine.framework) % 2);
    switch (engine.settings.effect[c]) {
        case kEffectRamp:
            engine.ramp[c] = 1;
            break;
        case kEffectFade:
            engine.fade[c] = 1;
            break;
        case kEffectSmooth:
            engine.coarse[c] = 0;
            break;
        case kEffectCoarse:
            engine.coarse[c] = 1;
            break;
        case kEffectBlackout:
            engine.blackout[c] = 1;
            break;
        case kEffectCustom:
            // usesCustom is cleared only by resetPaletteSettings, as in the original.
            engine.usesCustom[c] = 1;
            break;
        default:  // Random, and any value outside 0..6
            // Ramp comes up about 1 time in 6 and Fade about 5 in 36, because its draw happens
            // only when the first fails. Otherwise the plain wave shows.
            if (nextRandom(*engine.framework) % 6 == 1) {
                engine.ramp[c] = 1;
            } else if (nextRandom(*engine.framework) % 6 == 1) {
                engine.fade[c] = 1;
            }
            break;
    }
}

// The sample passes through intensity, then fade or ramp, before it is final. Brightness is left
// to paletteStep. Because each call advances the channel's counter, the order in which entries are
// computed decides which part of the wave they get.
void channelValue(PaletteEngine& engine, int c, int i) {
    uint8_t& out = engine.current[c][i];
    if (engine.blackout[c]) {
        out = 0;
        return;
    }
    const uint32_t step = engine.stepCounter[c];
    int64_t v;
    if (engine.usesCustom[c]) {
        // The custom palette is read one entry per value and wraps after 236; density and phase
        // play no part.
        v = component(engine.settings.custom[step % kPaletteEntryCount], c);
    } else {
        // Unsigned arithmetic and the mask give the non-negative remainder modulo 2048.
        const uint32_t index =
            (uint32_t(engine.densityInUse[c]) * step + uint32_t(engine.phase[c])) & kWaveMask;
        // Taking the absolute value folds negative samples upward, and the shift scales to a byte:
        // 16383 >> 6 is 255.
        v = std::abs(engine.waves[c][index]) >> 6;
    }
    // Intensity is a percentage that may exceed 100: a sample of 200 at 150 becomes 300 and is
    // then capped at 255.
    v = v * liveValue(engine, c, kPaletteIntensity) / 100;
    if (v >= 256) {
        v = 255;
    }
    out = uint8_t(v);
    // Applies from the next value on. The index multiplies density by the whole step count, so a
    // change also jumps along the wave: going from 6 to 7 after step 100 makes the next offset
    // 707, not 606.
    engine.densityInUse[c] = liveValue(engine, c, kPaletteDensity);
    if (engine.fade[c]) {
        // Fade has its own frequency along the same counter. A factor of 14 covers the 2048-entry
        // table in about 146 values, and the absolute value makes that two swells.
        const uint32_t f = uint32_t(liveValue(engine, c, kPaletteFadeFactor));
        const int32_t t = std::abs(sineTable[(f * step) & kWaveMask]);
        out = t > 0 ? uint8_t(out * t / 16383) : 0;
    } else if (engine.ramp[c]) {
        const uint32_t f = uint32_t(liveValue(engine, c, kPaletteRampDecay));
        const int32_t t = sineTable[(f * step) & kWaveMask];
        // Only the falling, positive half of each sine period shows.
        out = engine.lastRampSample[c] > t && t > 0 ? uint8_t(out * t / 16383) : 0;
        // Kept so that the next call can tell a falling sine from a rising one. An event doesn't
        // clear it, so a new band's first ramp value is compared with the sample left by the last
        // one.
        engine.lastRampSample[c] = t;
    }
    engine.stepCounter[c] = step + 1;
}

void shiftChannel(PaletteEngine& engine, int c) {
    // Uses the stored value, which paletteStep has just refreshed through liveValue.
    int32_t d = control(engine, c, kPaletteDirection).value;
    // The Direction range keeps shifts within -50..50; a value loaded from outside it must not
    // move the band past its ends (docs/DEVIATIONS.md).
    d = std::clamp(d, -(kPaletteEntryCount - 1), kPaletteEntryCount - 1);
    ChannelBand& band = engine.current[c];
    if (d > 0) {
        // The ranges overlap, hence memmove. With d = 3, entries 3..235 move to 0..232 and
        // 233..235 are computed anew.
        std::memmove(band.data(), band.data() + d, size_t(kPaletteEntryCount - d));
        for (int i = kPaletteEntryCount - d; i < kPaletteEntryCount; ++i) {
            channelValue(engine, c, i);
        }
    } else if (d < 0) {
        const int n = -d;
        std::memmove(band.data() + n, band.data(), size_t(kPaletteEntryCount - n));
        // Runs downward so that the latest value of the wave ends up at entry 0, the end where new
        // values enter.
        for (int i = n; i >= 0; --i) {
            channelValue(engine, c, i);
        }
    }
}

void paletteStep(PaletteEngine& engine) {
    const uint32_t now = tickCount(*engine.clock);
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        // An event that falls due during a blend waits until that blend ends, so previous and
        // target aren't replaced halfway.
        if (now > engine.nextEventTick[c].load() && !engine.blending[c]) {
            // channelEvent writes the new band straight into current, so the old band must be
            // saved before the call and the new one copied to target after it.
            engine.previous[c] = engine.current[c];
            channelEvent(engine, c, now);
            engine.target[c] = engine.current[c];
            engine.blending[c] = 1;
            engine.blendFactor[c] = 0;
            engine.blendStep[c] = liveValue(engine, c, kPaletteMorphRate);
            engine.stepsSinceEvent = 0;
            engine.animating = 1;
        }
    }
    // Tested after the event loop so that an event can wake an engine that has stopped updating.
    if (!engine.animating) {
        return;
    }
    if (engine.stepsSinceEvent > kPaletteEntryCount) {
        // Without a hardware palette, updates stop 237 steps after the latest event.
        engine.animating = engine.hardwarePalette ? 1 : 0;
    } else {
        ++engine.stepsSinceEvent;
    }
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        if (engine.blending[c]) {
            const uint32_t f = uint32_t(engine.blendFactor[c]) & 0xFF;  // 0..255 while blending
            // Rebuilt from the two saved bands rather than from current, so rounding doesn't build
            // up. With f = 128, 100 and 200 give (12700 + 25600) >> 8 = 149.
            for (int i = 0; i < kPaletteEntryCount; ++i) {
                engine.current[c][i] =
                    uint8_t((engine.previous[c][i] * (255u - f) + engine.target[c][i] * f) >> 8);
            }
            // The morph rate sets the length of the blend: at 9 the factor runs 0, 9, ... 252 and
            // passes 255 after 29 steps.
            engine.blendFactor[c] += engine.blendStep[c];
            if (engine.blendFactor[c] > 255) {
                engine.blending[c] = 0;  // keeps the last blended values, not the exact target
            }
        } else if (liveValue(engine, c, kPaletteDirection) != 0) {
            shiftChannel(engine, c);
        }
    }
    // Brightness goes only into the output entries; current stays unscaled, so the dimming doesn't
    // compound from step to step.
    uint32_t brightness[kPaletteChannelCount];
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        brightness[c] = uint32_t(liveValue(engine, c, kPaletteScale));
    }
    std::array<Rgb, kPaletteEntryCount> shown;
    for (int i = 0; i < kPaletteEntryCount; ++i) {
        PaletteEntry& e = engine.outputPalette.entries[i];
        e.red = uint8_t(engine.current[0][i] * brightness[0] / 100u);
        e.green = uint8_t(engine.current[1][i] * brightness[1] / 100u);
        e.blue = uint8_t(engine.current[2][i] * brightness[2] / 100u);
        e.flags = kPaletteReservedFlag;
        shown[i] = Rgb{e.red, e.green, e.blue};
    }
    // outputPalette is filled even when there is no surface to show it on.
    if (engine.surface != nullptr) {
        animatePalette(*engine.surface, 0, kPaletteEntryCount, shown.data());
    }
}

void paletteEventRate(PaletteEngine& engine) {
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        const int32_t event = control(engine, c, kPaletteEvent).value;
        if (event == kPaletteEventNever) {
            continue;
        }
        const int32_t old = engine.eventCounter[c];
        engine.eventCounter[c] = old + 1;
        // The test uses the count before the increment. With Event at 10, the twelfth call finds
        // 11, acts and restarts from 0.
        if (old > event) {
            engine.eventCounter[c] = 0;
            if (nextRandom(*engine.framework) % 2 == 0) {
                PaletteControl& dir = control(engine, c, kPaletteDirection);
                // Changes the stored value only; a Direction driven by a source is evaluated
                // afresh at the next liveValue call.
                dir.value = negate(dir.value);
            } else {
                // Entries already in the band stay; only values computed from now on come from the
                // new place in the wave.
                engine.stepCounter[c] = uint32_t(randomMod(engine, kWaveLength));
            }
        }
    }
}

void forcePaletteEvent(PaletteEngine& engine) {
    const uint32_t now = tickCount(*engine.clock);
    for (auto& tick : engine.nextEventTick) {
        // paletteStep compares with a strict greater-than, so the event fires once the tick count
        // has moved past this one, and after any blend under way.
        tick.store(now);
    }
}

void delayPaletteEvents(PaletteEngine& engine) {
    const uint32_t due = tickCount(*engine.clock) + 500u;
    for (auto& tick : engine.nextEventTick) {
        // Replaces whatever was scheduled, so an event due sooner is put off and one due later is
        // brought forward.
        tick.store(due);
    }
}

void reversePaletteDirections(PaletteEngine& engine) {
    holdPalette(engine);
    for (auto& channel : engine.settings.controls) {
        channel[kPaletteDirection].value = negate(channel[kPaletteDirection].value);
    }
    releasePalette(engine);
}

void holdPalette(PaletteEngine& engine) {
    // The hold has to be raised before waiting; the other way round, a new step could begin
    // between the wait and the increment. Called on the palette thread during its own step, the
    // loop would never end.
    engine.paletteHold.fetch_add(1);
    // The original set its flag and yielded once, which did not make sure a step in progress
    // had finished; wait for it (docs/DEVIATIONS.md).
    while (engine.stepping.load()) {
        std::this_thread::yield();
    }
}

void releasePalette(PaletteEngine& engine) {
    // Needs exactly one call per holdPalette, as the count reaches zero only when every holder has
    // let go.
    engine.paletteHold.fetch_sub(1);
}

}  // namespace vivix
