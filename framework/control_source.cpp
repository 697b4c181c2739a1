#include "framework/control_source.h"

#include <algorithm>
#include <cmath>

#include "framework/controls.h"
#include "framework/numeric.h"
#include "framework/random.h"
#include "framework/sound_sync_block.h"
#include "framework/waves/waves.h"
#include "platform/clock.h"

namespace vivix {

namespace {

constexpr const char* kSourceNames[kControlSourceCount] = {
    "Set",        "Random",     "Oscillate",  "Volume",     "Left",      "Right",  "150Hz",
    "400Hz",      "600Hz",      "800Hz",      "1KHz",       "1.5KHz",    "2KHz",   "2.5KHz",
    "3.25KHz",    "4KHz",       "5KHz",       "6.25KHz",    "8KHz",      "10KHz",  "12.5KHz",
    "18KHz",      "Osc - Fast", "Osc - Slow", "Osc - Even", "Osc - Odd", "Toggle", "Tgl - Fast",
    "Tgl - Slow", "Vol - Even", "Vol - Odd",
};

// Sine-table scale: 1 / 16383 in the program's own rounding.
constexpr double kSineScale = 6.103888e-5;

// A phase this far from zero is wrapped to its fraction: only the fraction picks the table
// entry, and a float far from zero can no longer take the smallest steps.
constexpr float kPhaseWrap = 4096.0f;

bool isOscillatorOrToggle(int32_t id) {
    return id == kSourceOscillate || (id >= kSourceOscFast && id <= kSourceTglSlow);
}

double oscillatorStep(int32_t id) {
    switch (id) {
        case kSourceOscFast:
        case kSourceTglFast:
            return 0.025;
        case kSourceOscSlow:
        case kSourceTglSlow:
            return 0.00025;
        default:
            return 0.0025;
    }
}

// The even/odd snap of 24, 25, 29 and 30: the nearest even (odd) integer at or above the value's
// integer part, if it stays within the rounded range ends; otherwise the plain value.
double snapEvenOdd(double value, double low, double high, bool even) {
    if (!std::isfinite(value) || std::fabs(value) >= 2147483647.0) {
        return value;
    }
    int64_t v = static_cast<int64_t>(value);
    const bool odd = (v % 2) != 0;
    if (even == odd) {
        v += 1;
    }
    const double lowEnd = std::trunc(low + 0.5);
    const double highEnd = std::trunc(high + 0.5);
    if (lowEnd <= double(v) && double(v) <= highEnd) {
        return double(v);
    }
    return value;
}

bool isFiniteNonNegative(float v) {
    return std::isfinite(v) && v >= 0.0f;
}

// Widens one automatic-gain range with sample x and scales x against it, at most 1.
float scaleAutoGain(std::atomic<float>& maxLevel, std::atomic<float>& minLevel, float x) {
    float hi = std::max(maxLevel.load(std::memory_order_relaxed), x);
    float lo = std::min(minLevel.load(std::memory_order_relaxed), x);
    maxLevel.store(hi, std::memory_order_relaxed);
    minLevel.store(lo, std::memory_order_relaxed);
    const float span = hi - lo;
    if (!(span > 0.0f)) {
        // Only the first sample meets an empty range: x / 0 was "infinitely loud" there.
        return x > 0.0f ? 1.0f : 0.0f;
    }
    const float level = x / span;
    return std::isfinite(level) ? std::min(level, 1.0f) : 1.0f;
}

}  // namespace

const char* controlSourceName(int32_t id) {
    return id >= 0 && id < kControlSourceCount ? kSourceNames[id] : "";
}

namespace {

// The settings page's order: "Set", "Random", "Oscillate", then 22..30 (the other oscillators,
// the toggles, the even and odd volumes), then 3..21 (the volume, the channels, the bands).
constexpr std::array<ControlSourceEntry, kControlSourceCount> listInOrder() {
    std::array<ControlSourceEntry, kControlSourceCount> list{};
    size_t n = 0;
    const auto add = [&](int32_t first, int32_t last) {
        for (int32_t id = first; id <= last; ++id)
            list[n++] = {kSourceNames[id], id};
    };
    add(kSourceSet, kSourceOscillate);
    add(kSourceOscFast, kSourceVolOdd);
    add(kSourceVolume, kSourceLastBand);
    return list;
}

}  // namespace

const std::array<ControlSourceEntry, kControlSourceCount> kControlSourceList = listInOrder();

bool isSoundSource(int32_t id) {
    return (id >= kSourceVolume && id <= kSourceLastBand) || id == kSourceVolEven ||
           id == kSourceVolOdd;
}

bool isSourceLive(const Framework& fw, int32_t id) {
    if (isOscillatorOrToggle(id)) {
        return true;
    }
    if (isSoundSource(id)) {
        const SoundSyncBlock* b = fw.soundBlock;
        return b != nullptr && b->moduleSoundEnabled != 0 && b->soundRunning != 0;
    }
    return false;
}

bool isPaletteSoundLive(const Framework& fw) {
    const SoundSyncBlock* b = fw.soundBlock;
    return b != nullptr && b->paletteSoundEnabled != 0 && b->soundRunning != 0;
}

float soundLevel(Framework& fw, int32_t id) {
    const SoundSyncBlock* b = fw.soundBlock;
    if (b == nullptr || !isSoundSource(id)) {
        return 0.0f;
    }
    if (id == kSourceVolEven || id == kSourceVolOdd) {
        id = kSourceVolume;
    }
    // Everything below comes from the peer: a NaN, infinite or negative level, a zero count or a
    // zero scale is silence rather than a value that would poison the smoothed state
    // (docs/DEVIATIONS.md, "Sound levels from the peer").
    const bool autoGain = b->autoGain != 0;
    if (id <= kSourceRight) {
        const float left = b->leftLevel;
        const float right = b->rightLevel;
        const uint32_t count = b->levelCount;
        const float scale = b->volumeScale;
        if (!isFiniteNonNegative(left) || !isFiniteNonNegative(right)) {
            return 0.0f;
        }
        const float sum = id == kSourceVolume ? left + right : id == kSourceLeft ? left : right;
        const float halves = id == kSourceVolume ? 2.0f : 1.0f;
        float level;
        if (autoGain) {
            if (count == 0) {
                return 0.0f;
            }
            const float x = sum / (halves * float(count));
            if (!std::isfinite(x)) {
                return 0.0f;
            }
            level = scaleAutoGain(fw.soundRange.volumeMax, fw.soundRange.volumeMin, x);
        } else {
            if (!(scale > 0.0f) || !std::isfinite(scale)) {
                return 0.0f;
            }
            level = sum / (halves * scale);
        }
        return std::isfinite(level) ? level : 0.0f;
    }
    const int band = id - kSourceFirstBand;
    const float a = b->bandsA[band];
    const float c = b->bandsB[band];
    if (!isFiniteNonNegative(a) || !isFiniteNonNegative(c)) {
        return 0.0f;
    }
    float level;
    if (autoGain) {
        const float x = (a + c) / 2.0f;
        if (!std::isfinite(x)) {
            return 0.0f;
        }
        level = scaleAutoGain(fw.soundRange.bandMax, fw.soundRange.bandMin, x);
    } else {
        const float scale = b->bandScale;
        if (!(scale > 0.0f) || !std::isfinite(scale)) {
            return 0.0f;
        }
        level = (a + c) / (2.0f * scale);
    }
    return std::isfinite(level) ? level : 0.0f;
}

float evaluateSource(Framework& fw, int32_t id, float& sourceState, float sense, float rangeLo,
                     float rangeHi) {
    const double lo = rangeLo;
    const double hi = rangeHi;
    const double low = std::min(lo, hi);
    const double high = std::max(lo, hi);
    const int32_t shift = fw.shiftState.load(std::memory_order_relaxed);
    if (shift == 1) {
        return float(high);
    }
    if (shift == 2) {
        return float(low);
    }
    if (id < kSourceOscillate || id >= kControlSourceCount) {
        // Not a driven source (a damaged store): nothing to evaluate (docs/DEVIATIONS.md,
        // "Source ids outside 0..30").
        return float(low);
    }
    if (!std::isfinite(sourceState)) {
        sourceState = 0.5f;
    }
    if (isOscillatorOrToggle(id)) {
        float phase = float(double(sourceState) + double(sense) * oscillatorStep(id));
        if (!std::isfinite(phase)) {
            phase = 0.5f;
        } else if (std::fabs(phase) >= kPhaseWrap) {
            phase -= std::floor(phase);
        }
        sourceState = phase;
        const int64_t i = static_cast<int64_t>(double(phase) * kWaveLength) & kWaveMask;
        double s = 0.5 + double(sineTable[i]) * kSineScale * 0.5;
        if (lo > hi) {
            s = 1.0 - s;
        }
        if (id >= kSourceToggle && id <= kSourceTglSlow) {
            s = std::trunc(s + 0.5);
        }
        const double value = low + (high - low) * s;
        if (id == kSourceOscEven || id == kSourceOscOdd) {
            return float(snapEvenOdd(value, low, high, id == kSourceOscEven));
        }
        return float(value);
    }
    // Sound sources.
    const SoundSyncBlock* b = fw.soundBlock;
    int32_t soundId = id;
    if (b != nullptr && b->slowCpu != 0 && soundId > kSourceVolume) {
        soundId = kSourceVolume;
    }
    double level = soundLevel(fw, soundId);
    if (lo >= hi) {
        level = 1.0 - level;
    }
    const double smoothed = ((10.0 - sense) * double(sourceState) + double(sense) * level) * 0.1;
    sourceState = std::isfinite(smoothed) ? float(smoothed) : 0.5f;
    const double value = low + (high - low) * double(sourceState);
    if (soundId == kSourceVolEven || soundId == kSourceVolOdd) {
        return float(snapEvenOdd(value, low, high, soundId == kSourceVolEven));
    }
    return float(value);
}

bool isControlLive(const ModuleInstance& instance, int slot) {
    return isValidSlot(slot) && instance.framework != nullptr &&
           isSourceLive(*instance.framework, instance.source[slot]);
}

float evaluateControlFloat(ModuleInstance& instance, int slot) {
    if (!isValidSlot(slot) || instance.framework == nullptr) {
        return 0.0f;
    }
    return evaluateSource(*instance.framework, instance.source[slot], instance.sourceState[slot],
                          float(instance.sense[slot]), float(instance.rangeLo[slot]),
                          float(instance.rangeHi[slot]));
}

int32_t evaluateControl(ModuleInstance& instance, int slot) {
    return truncToInt(evaluateControlFloat(instance, slot));
}

float randomInRange(ModuleInstance& instance, int slot) {
    if (!isValidSlot(slot) || instance.framework == nullptr) {
        return 0.0f;
    }
    const double lo = instance.rangeLo[slot];
    const double hi = instance.rangeHi[slot];
    const double r = nextRandom(*instance.framework);
    return float(std::min(lo, hi) + (r / 32767.0) * (std::fabs(hi - lo) + 1.0));
}

void updateSoundRange(Framework& fw, int32_t homingRate) {
    if (homingRate == 1000 || fw.clock == nullptr) {
        return;
    }
    const uint32_t now = tickCount(*fw.clock);
    SoundRange& r = fw.soundRange;
    // "Past" on a wrapping 32-bit tick count. The first call is due whatever the tick: a next
    // tick of 0 would read as "not yet" for the half of the tick range above 2^31.
    if (r.homingScheduled && !tickAfter(now, r.nextHomingTick)) {
        return;
    }
    // A range that has seen no sample yet (minimum still above maximum) is left alone: homing it
    // would drag the maximum up toward the untouched minimum (docs/DEVIATIONS.md, "Automatic-gain
    // homing").
    const auto home = [](std::atomic<float>& maxLevel, std::atomic<float>& minLevel) {
        const float hi = maxLevel.load(std::memory_order_relaxed);
        const float lo = minLevel.load(std::memory_order_relaxed);
        if (lo <= hi) {
            maxLevel.store(float((double(hi) * 49.0 + lo) * 0.02), std::memory_order_relaxed);
        }
    };
    home(r.volumeMax, r.volumeMin);
    home(r.bandMax, r.bandMin);
    r.nextHomingTick = now + static_cast<uint32_t>(int64_t(homingRate) * 4 + 50);
    r.homingScheduled = true;
}

void fallBackSoundSources(Framework& fw, std::span<int32_t* const> paletteSources) {
    SoundSyncBlock* b = fw.soundBlock;
    if (b != nullptr) {
        b->paletteUsesSound = 0;
        b->displayUsesSound = 0;
    }
    const bool running = b != nullptr && b->soundRunning != 0;
    const bool moduleSound = (running && b->moduleSoundEnabled != 0) || fw.isConfigProgram;
    const bool paletteSound = (running && b->paletteSoundEnabled != 0) || fw.isConfigProgram;
    for (int k = 0; k < kModuleKindCount; ++k) {
        if (fw.kindActive[k] == 0) {
            continue;
        }
        for (ModuleInstance* i = fw.moduleLists[k]; i != nullptr; i = i->next) {
            for (int slot = 0; slot < kControlSlotCount; ++slot) {
                if (i->declared[slot] == 0 || !isSoundSource(i->source[slot])) {
                    continue;
                }
                if (moduleSound) {
                    if (b != nullptr) {
                        b->displayUsesSound = 1;
                    }
                } else {
                    i->source[slot] = kSourceOscillate;
                }
            }
        }
    }
    for (int32_t* source : paletteSources) {
        if (source == nullptr || !isSoundSource(*source)) {
            continue;
        }
        if (paletteSound) {
            if (b != nullptr) {
                b->paletteUsesSound = 1;
                b->displayUsesSound = 1;
            }
        } else {
            *source = kSourceOscillate;
        }
    }
}

}  // namespace vivix
