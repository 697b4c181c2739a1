// Ray: rays of colour from the centre of the surface. One strip of colours runs once around the
// surface's perimeter; every ring, painted from the outside in, shows the same strip squeezed to
// its size, and between calls the strip turns and is modulated by a wave, so the rays turn and
// shimmer as the rings close in. The slot names and the private state are declared here so that
// tests and benchmarks can use them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/module_instance.h"
#include "modules/raster/line_images.h"
#include "modules/raster/ring_edges.h"

namespace vivix {

namespace ray {
// Ray's own control slots; the common ones are framework/module_instance.h's. Slots 6, 7 and 13
// are not declared, and 14 holds Diffuse.
enum Slot : int {
    kSlotFrequency = 0,
    kSlotAmplitude = 1,
    kSlotDensity = 2,
    kSlotFolding = 3,
    kSlotShiftRate = 4,
    kSlotRayType = 5,
    kSlotDiffuse = 14,
};
}  // namespace ray

inline constexpr int32_t kRayStripSpare = 10;  // zero entries kept past the strip's end

// Made whole by DoPreInitialize (record, line images and strip) or not at all.
struct RayState {
    uint32_t nextStart = 0;  // tick before which DoDrawFrame does nothing
    int32_t durationMs = 0;
    LineImages lines;
    // The perimeter's colours, palette indices: the bottom edge left to right, the right edge
    // bottom to top, the top edge (read backwards) and the left edge (read backwards); then
    // kRayStripSpare entries that stay 0.
    std::unique_ptr<uint8_t[]> rayStrip;
    int32_t rayType = 0;  // 0..3
    int32_t amplitude = 0;
    int32_t density = 0;  // slope of the first strip
    int32_t diffuse = 0;
    int32_t fold = 0;
    int32_t rayLength = 0;  // 2 x (width + height)
    int32_t shiftRate = 0;  // entries the strip turns per call
    int32_t xTiles = 1;
    int32_t yTiles = 1;
    int32_t tileType = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    double frequency = 1.0;  // divisor of the modulating wave
    RingRect ring;           // the outer ring still to paint
};

// Turns the strip's rayLength entries by shiftRate: left for a positive rate (entry i takes entry
// i + s), right for a negative one, by the rate modulo the strip's length. Drawing thread.
void rotateStrip(RayState& s);

// Adds the modulating wave of `rayType` to every entry, modulo 236. Drawing thread.
void modulateStrip(RayState& s, int32_t rayType, double frequency, int32_t amplitude);

extern const ModuleEntries kRayEntries;

}  // namespace vivix
