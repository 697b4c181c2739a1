// The palette part of a display: ten controls per colour channel, one effect per channel and the
// custom palette. Written by the settings store and the palette pages, played by the engine.
#pragma once

#include <array>
#include <cstdint>

namespace vivix {

inline constexpr int kPaletteChannelCount = 3;  // 0 red, 1 green, 2 blue
inline constexpr int kPaletteControlCount = 10;
inline constexpr int kPaletteEntryCount = 236;  // the animated entries of the logical palette

// Stored-name prefixes of the three channels: "Red", "Green", "Blue".
extern const char* const kPaletteChannelPrefix[kPaletteChannelCount];

// Control indices.
enum PaletteControlIndex : int {
    kPaletteScale = 0,       // "Brightness", percent
    kPaletteDensity = 1,     // "Color Frequency", wave-index multiplier
    kPaletteFadeFactor = 2,  // "Fade Frequency"
    kPaletteRampDecay = 3,   // "Ramp Frequency"
    kPaletteSeconds = 4,     // "Duration": seconds between events
    kPaletteCycleRate = 5,   // "Cycle Rate": ms between steps (red channel's value only)
    kPaletteEvent = 6,       // "Event Rate": steps between Event-Rate actions, 3000 = never
    kPaletteDirection = 7,   // entries the band moves per step
    kPaletteMorphRate = 8,   // blend increment per step out of 256
    kPaletteIntensity = 9,   // percent
};

// The Event value that switches the Event-Rate actions off.
inline constexpr int32_t kPaletteEventNever = 3000;

enum PaletteEffect : int32_t {
    kEffectRamp = 0,
    kEffectFade = 1,
    kEffectSmooth = 2,
    kEffectCoarse = 3,
    kEffectBlackout = 4,
    kEffectRandom = 5,  // and any value above 6
    kEffectCustom = 6,
};
inline constexpr int kPaletteEffectCount = 7;

// "Ramp", "Fade", "Smooth", "Coarse", "Blackout", "Random", "Custom"; "" outside 0..6.
const char* paletteEffectName(int32_t effect);

// One (control, channel) pair, with the same fields as a module's control slot.
struct PaletteControl {
    int32_t value = 0;
    int32_t source = 0;  // ControlSource: 0 Set, 1 Random (at each event), 2.. evaluated
    int32_t rangeLo = 0;
    int32_t rangeHi = 0;
    int32_t sense = 0;
    float sourceState = 0.5f;
    int32_t defaultValue = 0;
    int32_t defaultSource = 0;
    int32_t defaultRangeLo = 0;
    int32_t defaultRangeHi = 0;
    int32_t defaultSense = 0;
};

// One row of the fixed control table (identical for the three channels).
struct PaletteControlSpec {
    const char* storedName;   // "Scale", "Density", ...
    const char* editorLabel;  // "Brightness", "Color Frequency", ...
    int32_t value, source, rangeLo, rangeHi, sense;
    int32_t minimum, maximum;
    uint32_t animatable;  // 0: the editor offers only "Set" and "Random"
};
extern const PaletteControlSpec kPaletteControlSpecs[kPaletteControlCount];

// One colour of the custom palette; `flags` is always 1.
struct CustomColor {
    uint8_t red = 0, green = 0, blue = 0, flags = 1;
    bool operator==(const CustomColor&) const = default;
};

// The 236 colours a channel with the Custom effect plays.
using CustomPalette = std::array<CustomColor, kPaletteEntryCount>;

struct PaletteSettings {
    // controls[channel][control].
    std::array<std::array<PaletteControl, kPaletteControlCount>, kPaletteChannelCount> controls{};
    // Per control, shared by the channels (set from the table by resetPaletteSettings).
    std::array<int32_t, kPaletteControlCount> minimum{};
    std::array<int32_t, kPaletteControlCount> maximum{};
    std::array<uint32_t, kPaletteControlCount> animatable{};
    std::array<int32_t, kPaletteChannelCount> effect{};  // PaletteEffect per channel
    int32_t allEffect = 0;  // shown when all channels are edited together; default on load
    CustomPalette custom{};
};

// Sets every control of every channel and its reset values from the table (sourceState 0.5),
// and the per-control minimum, maximum and animatable. Leaves effects and the custom palette.
void resetPaletteControls(PaletteSettings& settings);

// The 30 `source` fields (channel-major), for the sound-source fallback after a display load.
std::array<int32_t*, kPaletteChannelCount * kPaletteControlCount> paletteSources(
    PaletteSettings& settings);

}  // namespace vivix
