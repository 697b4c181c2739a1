// Pattern: a full-surface texture computed pixel by pixel from sums of wave tables, painted ring
// by ring from the outside in, held for Duration seconds, then painted over by the next one. The
// slot names and the private state are declared here so that tests and benchmarks can use them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/module_instance.h"
#include "framework/waves/waves.h"
#include "modules/raster/coordinate_warp.h"
#include "modules/raster/line_images.h"
#include "modules/raster/ring_edges.h"

namespace vivix {

namespace pattern {
// Pattern's own control slots; the common ones are framework/module_instance.h's. Slot 13 is not
// declared, and 14 and 15 hold Diffuse and Banding rather than Symmetry and Sweep.
enum Slot : int {
    kSlotWaves = 0,
    kSlotTurbulence = 1,
    kSlotType = 2,
    kSlotParametric = 3,
    kSlotTurbulenceType = 4,
    kSlotDensity = 5,
    kSlotWaveType = 6,
    kSlotFolding = 7,
    kSlotDiffuse = 14,
    kSlotBanding = 15,
};
}  // namespace pattern

inline constexpr int kPatternTypeCount = 21;   // pattern functions 0..20; "Type" 21 is random
inline constexpr int kPatternScaleCount = 31;  // wave components at most

struct PatternState;

// A pattern function: the palette index 0..235 of surface pixel (x, y).
using PatternFunction = uint8_t (*)(PatternState& s, int32_t x, int32_t y);

// Made whole by DoPreInitialize (record, tables and line images) or not at all.
struct PatternState {
    uint32_t nextStart = 0;                  // tick before which DoDrawFrame does nothing
    int32_t durationMs = 0;                  // hold time after a finished pattern
    LineImages lines;                        // lineBuffer and lineHeader
    std::unique_ptr<int32_t[]> columnTable;  // width + 1 entries; x -> the column's value
    std::unique_ptr<int32_t[]> rowTable;     // height + 1 entries
    int32_t waves = 0;                       // wave components summed per table entry
    int32_t band = 0;                        // band width of the banded types
    int32_t diffuse = 0;
    int32_t colourDivisor = 1;  // 1..12
    int32_t patternType = 0;    // 0..20
    int32_t density = 0;
    int32_t waveType = 0;
    int32_t fold = 0;  // fold count of the ring edges (0: plain)
    int32_t xTiles = 1;
    int32_t yTiles = 1;
    int32_t tileType = 0;
    int32_t maxX = 0;  // width - 1
    int32_t maxY = 0;  // height - 1
    int32_t turbulenceType = 0;
    // The pattern function's last intermediate value: written, and read back, within one call of a
    // pattern function; nothing else reads it.
    int32_t lastValue = 0;
    int32_t rowColour = 0;  // the row part of the XOR types
    float rowScale[kPatternScaleCount] = {};
    float columnScale[kPatternScaleCount] = {};
    float colourRateX = 0.0f;  // 0.05..1.05
    float colourRateY = 0.0f;
    uint8_t shift = 6;  // 6 or 7 (type 18 sets 7 or 5 per pixel)
    int32_t parametric = 0;
    int32_t turbulenceOn = 0;
    RingRect ring;  // the outer ring still to paint, surface coordinates
    WaveTable waveTable{};
    WarpParams warp;
    PatternFunction patternFunction = nullptr;
};

// The pattern function of a type 0..20 (others: type 0).
PatternFunction patternFunctionOf(int32_t patternType);

extern const ModuleEntries kPatternEntries;

}  // namespace vivix
