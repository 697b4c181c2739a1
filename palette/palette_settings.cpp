// The palette control table and the settings helpers.
#include "palette/palette_settings.h"

namespace vivix {

// Indexed by channel number, so the order must match the engine's channels: 0 red, 1 green, 2
// blue.
const char* const kPaletteChannelPrefix[kPaletteChannelCount] = {"Red", "Green", "Blue"};

// clang-format off
const PaletteControlSpec kPaletteControlSpecs[kPaletteControlCount] = {
    // stored name   editor label       value src  lo   hi sense  min   max anim
    {"Scale",      "Brightness",        100, 0,   0, 100, 7,    0,  100, 1},
    {"Density",    "Color Frequency",     6, 1,   1,  12, 7,    1,   80, 1},
    {"FadeFactor", "Fade Frequency",     14, 0,   1, 200, 7,    1,  300, 1},
    {"RampDecay",  "Ramp Frequency",     14, 0,   1, 200, 7,    1,  300, 1},
    {"Seconds",    "Duration",           16, 0,  10,  30, 7,    0,  300, 0},
    {"CycleRate",  "Cycle Rate",         30, 0,  10,  60, 7,   10,  200, 0},
    {"Event",      "Event Rate",       1000, 0,  10, 600, 7,    0, 3000, 0},
    {"Direction",  "Direction",           1, 0,  -3,   3, 7,  -50,   50, 1},
    {"MorphRate",  "Morph Rate",          9, 1,   6,  16, 7,    1,   64, 1},
    {"Intensity",  "Intensity",         100, 0,   0, 100, 7,    0,  200, 1},
};
// clang-format on

const char* paletteEffectName(int32_t effect) {
    // The position is the effect number, so reordering the names would relabel effects. A number
    // out of range gives an empty string, not null.
    static const char* const kNames[kPaletteEffectCount] = {
        "Ramp", "Fade", "Smooth", "Coarse", "Blackout", "Random", "Custom"};
    return effect >= 0 && effect < kPaletteEffectCount ? kNames[effect] : "";
}

// Overwrites the defaults along with the live values, and gives all three channels the same row.
// Limits and the animatable flag are stored once per control, not per channel. The effects and the
// custom palette are left alone.
void resetPaletteControls(PaletteSettings& settings) {
    for (int k = 0; k < kPaletteControlCount; ++k) {
        const PaletteControlSpec& row = kPaletteControlSpecs[k];
        settings.minimum[k] = row.minimum;
        settings.maximum[k] = row.maximum;
        settings.animatable[k] = row.animatable;
        for (auto& channel : settings.controls) {
            PaletteControl& pc = channel[k];
            pc.value = pc.defaultValue = row.value;
            pc.source = pc.defaultSource = row.source;
            pc.rangeLo = pc.defaultRangeLo = row.rangeLo;
            pc.rangeHi = pc.defaultRangeHi = row.rangeHi;
            pc.sense = pc.defaultSense = row.sense;
            pc.sourceState = 0.5f;
        }
    }
}

// Gives pointers into `settings`, not copies: writing through one changes that control's source,
// and they hold only as long as the settings object lives.
std::array<int32_t*, kPaletteChannelCount * kPaletteControlCount> paletteSources(
    PaletteSettings& settings) {
    std::array<int32_t*, kPaletteChannelCount * kPaletteControlCount> out{};
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        for (int k = 0; k < kPaletteControlCount; ++k) {
            // Channel by channel, ten controls each: channel 1, control 4 lands at index 14.
            out[c * kPaletteControlCount + k] = &settings.controls[c][k].source;
        }
    }
    return out;
}

}  // namespace vivix
