// Control sources: what drives a control (fixed, random, oscillators, toggles, sound), their
// evaluation, and the sound-level scaling behind the sound sources.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "framework/framework.h"

namespace vivix {

enum ControlSource : int32_t {
    kSourceSet = 0,
    kSourceRandom = 1,
    kSourceOscillate = 2,
    kSourceVolume = 3,
    kSourceLeft = 4,
    kSourceRight = 5,
    kSourceFirstBand = 6,  // "150Hz"; band b is id 6 + b
    kSourceLastBand = 21,  // "18KHz"
    kSourceOscFast = 22,
    kSourceOscSlow = 23,
    kSourceOscEven = 24,
    kSourceOscOdd = 25,
    kSourceToggle = 26,
    kSourceTglFast = 27,
    kSourceTglSlow = 28,
    kSourceVolEven = 29,
    kSourceVolOdd = 30,
};

inline constexpr int kControlSourceCount = 31;

// Name shown for a source id ("Set", "Osc - Fast", "150Hz", ...); "" outside 0..30.
const char* controlSourceName(int32_t id);

// One row of the source list a settings page offers, in the order it offers them.
struct ControlSourceEntry {
    const char* name;
    int32_t id;
};
// The 31 rows: "Set", "Random", then (animatable slots only) the oscillators, toggles, "Vol -
// Even", "Vol - Odd", "Volume", "Left", "Right" and the 16 bands.
extern const std::array<ControlSourceEntry, kControlSourceCount> kControlSourceList;

// 1 for ids 3..21, 29, 30.
bool isSoundSource(int32_t id);

// Whether the source moves now: 2 and 22..28 always; sound sources when the block's
// moduleSoundEnabled and soundRunning are set; never 0, 1 or an unknown id. Any thread.
bool isSourceLive(const Framework& fw, int32_t id);

// The block's paletteSoundEnabled and soundRunning both set. Palette thread.
bool isPaletteSoundLive(const Framework& fw);

// Evaluates source `id` over rangeLo..rangeHi (either order), advancing `sourceState`. The Shift
// override wins; an id outside 2..30 yields the low end untouched. Drawing or palette thread.
float evaluateSource(Framework& fw, int32_t id, float& sourceState, float sense, float rangeLo,
                     float rangeHi);

// isSourceLive of one slot's source (false for a bad slot). Modules re-evaluate a slot per frame
// only when this holds.
bool isControlLive(const ModuleInstance& instance, int slot);

// evaluateSource for one slot of an instance (its source, state, sense and range); 0 for a bad
// slot. Drawing thread.
float evaluateControlFloat(ModuleInstance& instance, int slot);

// evaluateControlFloat truncated toward zero (saturating, NaN as 0): the working value a module
// takes for a live control. Drawing thread.
int32_t evaluateControl(ModuleInstance& instance, int slot);

// low + (r / 32767) * (|rangeHi - rangeLo| + 1) for one slot, r the next random value.
float randomInRange(ModuleInstance& instance, int slot);

// The sound level 0..1 of a sound source from the block (auto gain or the peer's scales); 0
// without a block or for values the peer got wrong (NaN, infinite, negative, zero scale).
float soundLevel(Framework& fw, int32_t id);

// Homing of the automatic-gain maxima toward the minima, at most every homingRate * 4 + 50 ms;
// 1000 switches it off. Once per frame, drawing thread.
void updateSoundRange(Framework& fw, int32_t homingRate);

// After a display load: sound sources of active instances and of the given palette controls fall
// back to "Oscillate" when sound is not available for them (except in the configuration
// program), and the block's paletteUsesSound and displayUsesSound are recomputed.
void fallBackSoundSources(Framework& fw, std::span<int32_t* const> paletteSources);

}  // namespace vivix
