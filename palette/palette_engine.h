// The palette engine: three colour channels, each picking a new wave and effect at its events,
// blending to the new band and sliding it along the 236 animated entries between events.
// One engine per saver or configuration program, passed explicitly.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "palette/palette_settings.h"
#include "framework/waves/waves.h"

namespace vivix {

struct Framework;  // framework/framework.h: random generator and control-source evaluation
struct Clock;      // platform/clock.h
struct Surface;    // platform/surface/surface.h

// Logical-palette flag of an entry reserved for animation.
inline constexpr uint8_t kPaletteReservedFlag = 0x01;

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = kPaletteReservedFlag;
};

// The logical palette description handed to the platform.
struct LogicalPalette {
    uint16_t version = 0x300;
    uint16_t count = kPaletteEntryCount;
    std::array<PaletteEntry, kPaletteEntryCount> entries{};
};

using ChannelBand = std::array<uint8_t, kPaletteEntryCount>;

struct PaletteEngine {
    PaletteSettings settings;

    // Where the engine gets random numbers and evaluates driven controls, its tick count, and
    // the surface whose palette it animates (null: nothing is shown, e.g. an editing engine).
    Framework* framework = nullptr;
    Clock* clock = nullptr;
    Surface* surface = nullptr;
    bool hardwarePalette = true;  // the surface is a palette device with a hardware palette

    LogicalPalette outputPalette;

    // Run-time state, per channel. Written by the palette thread while it runs.
    std::array<ChannelBand, kPaletteChannelCount> current{};   // shown, before brightness
    std::array<ChannelBand, kPaletteChannelCount> previous{};  // blend source
    std::array<ChannelBand, kPaletteChannelCount> target{};    // blend target
    std::array<WaveTable, kPaletteChannelCount> waves{};
    std::array<uint32_t, kPaletteChannelCount> stepCounter{};  // values computed since the event
    std::array<int32_t, kPaletteChannelCount> densityInUse{};
    std::array<int32_t, kPaletteChannelCount> phase{};
    std::array<uint32_t, kPaletteChannelCount> fade{}, ramp{}, coarse{}, blackout{}, usesCustom{};
    std::array<int32_t, kPaletteChannelCount> blendFactor{};
    std::array<int32_t, kPaletteChannelCount> blendStep{};
    std::array<uint32_t, kPaletteChannelCount> blending{};
    std::array<int32_t, kPaletteChannelCount> eventCounter{};
    std::array<uint32_t, kPaletteChannelCount> durationMs{};
    // Written from other threads too (forcePaletteEvent, delayPaletteEvents).
    std::array<std::atomic<uint32_t>, kPaletteChannelCount> nextEventTick{};
    std::array<int32_t, kPaletteChannelCount> lastRampSample{};
    uint32_t stepsSinceEvent = 0;  // engine steps since the latest event of any channel
    uint32_t animating = 0;        // 1 while steps produce palette updates

    // Shared between threads. paletteHold counts holders (holdPalette/releasePalette); stepping
    // is set by the palette thread while it reads or writes the engine; paletteReady is set once
    // the palette thread has computed the first bands.
    std::atomic<int32_t> paletteHold{0};
    std::atomic<bool> stepping{false};
    std::atomic<bool> paletteReady{false};
};

// Creates the engine for `surface` (may be null): seeds the framework's random generator with the
// tick count, resets the settings (effects Ramp), shows 236 black entries and fills the custom
// palette with a random walk. Sets fw.palette. Drawing thread (saver) or dialog thread.
PaletteEngine* createPaletteEngine(Framework& fw, Clock& clock, Surface* surface);

// Frees the engine (null is ignored) and clears fw.palette if it pointed here. After the
// palette thread has ended.
void destroyPaletteEngine(PaletteEngine* engine);

// Resets every channel's ten controls to the fixed table, clears the effect flags, event
// counters, blends and event ticks (so every channel has an event at the next step) and sets
// durationMs to 15000. Leaves effects and the custom palette. Under holdPalette while the palette
// thread runs.
void resetPaletteSettings(PaletteEngine& engine);

// The custom-palette random walk of engine creation (exposed for the palette editor).
void fillCustomPaletteWalk(PaletteEngine& engine);

// Reads the tick count once and runs channelEvent for the three channels: their first bands go
// straight into `current`, without a blend. Palette thread.
void startPaletteChannels(PaletteEngine& engine);

// A channel event at tick `now`: effect selection, next event tick, new wave, new phase, and all
// 236 values computed into current[c]. Palette thread.
void channelEvent(PaletteEngine& engine, int c, uint32_t now);

// Re-rolls the Random controls, evaluates the driven ones, takes durationMs and picks the
// effect flags of channel c. Palette thread.
void selectChannelEffect(PaletteEngine& engine, int c);

// Computes current[c][i] from the channel's wave (or custom palette) at its step counter, then
// advances the counter (not under Blackout). i in 0..235. Palette thread.
void channelValue(PaletteEngine& engine, int c, int i);

// One engine step: due events, blends or shifts, brightness, and the 236 entries handed to the
// surface's palette. Palette thread.
void paletteStep(PaletteEngine& engine);

// Moves channel c's band by its Direction value and computes the entries coming in. Palette
// thread.
void shiftChannel(PaletteEngine& engine, int c);

// The Event-Rate actions of one cycle: every Event + 2 cycles a channel reverses its Direction or
// jumps its step counter. Palette thread, after paletteStep.
void paletteEventRate(PaletteEngine& engine);

// Makes every channel's next event due now (a key of the running saver). Any thread.
void forcePaletteEvent(PaletteEngine& engine);

// Puts every channel's next event 500 ms from now (a new display of the Random module). Any
// thread.
void delayPaletteEvents(PaletteEngine& engine);

// Negates the three Direction values. Any thread: takes the hold while it writes.
void reversePaletteDirections(PaletteEngine& engine);

// Holds the palette: once this returns, no step is in progress and none starts until the
// matching releasePalette, so another thread may rewrite the settings. Holds nest. Any thread
// but the palette thread.
void holdPalette(PaletteEngine& engine);
void releasePalette(PaletteEngine& engine);

}  // namespace vivix
