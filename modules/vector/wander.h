// Wander: one point bouncing across the screen in straight lines, each step drawn with the shape
// pen, turned into symmetric copies about the screen's centre and tiled, never erased. The slot
// names and the private state are declared here so that tests and benchmarks can use them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "modules/vector/shape_pen.h"

namespace vivix {

namespace wander {
// Wander's own control slots. The common ones (Strength, X and Y Tiling, Tile Type, Symmetry,
// Sweep, Draw Start and Stop) are framework/module_instance.h's, the pen's (slots 20..29)
// modules/vector/shape_pen.h's. Slots 0, 3..8, 13 and 16..19 are not declared: there is no
// Duration.
enum Slot : int {
    kSlotXSpeed = 1,
    kSlotYSpeed = 2,
};
}  // namespace wander

struct WanderState {
    int32_t prevX;  // the point one step earlier
    int32_t prevY;
    int32_t x;
    int32_t y;
    int32_t dx;  // step per frame: +-X Speed, +-Y Speed
    int32_t dy;
    int32_t colourIndex;  // this frame's palette index, 0..235
    int32_t xTiles;
    int32_t yTiles;
    int32_t tileType;
    int32_t screenWidth;
    int32_t halfWidth;  // the screen's centre, which the symmetric copies turn about
    int32_t screenHeight;
    int32_t halfHeight;
    int32_t symmetry;
    int32_t sweep;            // degrees the copies spread over; fixed at initialisation
    PenSettings penSettings;  // the pen controls at initialisation; live diameters kept here
    ShapePen pen;
};

extern const ModuleEntries kWanderEntries;

}  // namespace vivix
