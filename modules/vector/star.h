// Star: a star field flying toward the viewer, each star's step drawn as a streak of spinning
// shapes with the shape pen, never erased. The slot names and the private state are declared
// here so that tests and benchmarks can use them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "modules/vector/camera.h"
#include "modules/vector/shape_pen.h"

namespace vivix {

namespace star {
// Star's own control slots. The common ones (Strength, X and Y Tiling, Tile Type, Symmetry, Draw
// Start and Stop) are framework/module_instance.h's, the pen's (Type, Diameter, Rotation, Sides
// of the three levels, slots 20..29) modules/vector/shape_pen.h's. Slots 1, 6..8, 13 and 15..19
// are not declared.
enum Slot : int {
    kSlotStars = 0,  // 0: the ring mode, 20 stars on a circle about the view axis
    kSlotSpeed = 2,
    kSlotXRevolve = 3,
    kSlotYRevolve = 4,
    kSlotZRevolve = 5,
};
}  // namespace star

inline constexpr int kStarMaxStars = 100;

// One star: its place in world space and where it was last projected.
struct StarPoint {
    WorldPoint p;
    int32_t screenX;
    int32_t screenY;
};

struct StarState {
    StarPoint stars[kStarMaxStars];  // the first starCount are used
    double xRevolve;                 // turn of the field per frame about each axis, radians
    double yRevolve;
    double zRevolve;
    int32_t starCount;    // "Stars", or 20 in the ring mode
    int32_t speed;        // world units the stars advance per frame
    int32_t colourIndex;  // this frame's palette index, 0..235
    int32_t xTiles;
    int32_t yTiles;
    int32_t tileType;
    int32_t screenWidth;
    int32_t halfWidth;  // the screen's centre, which the symmetric copies turn about
    int32_t screenHeight;
    int32_t halfHeight;
    int32_t symmetry;         // rotated copies of each streak
    PenSettings penSettings;  // the pen controls at initialisation; live diameters kept here
    float symmetryAngle;      // 6.2832 / symmetry
    int32_t ringMode;         // 1 when "Stars" is 0
    ShapePen pen;
    Camera camera;
};

extern const ModuleEntries kStarEntries;

}  // namespace vivix
