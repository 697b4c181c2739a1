// Bezier: bouncing cubic Bezier curves with a black-erased trail, turned into symmetric copies
// and tiled. The slot names and the private state are declared here so that tests can use them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "framework/render_target.h"
#include "modules/vector/trail_history.h"

namespace vivix {

namespace bezier {
// Bezier's own control slots. The common ones (Duration, Strength, X and Y Tiling, Tile Type,
// Clip Tiles, Symmetry, Sweep, Draw Start and Stop) are framework/module_instance.h's.
enum Slot : int {
    kSlotBeziers = 0,
    kSlotTrailLength = 2,
    kSlotWidth = 3,
    kSlotSpeed = 4,
    kSlotXCenter = 5,
    kSlotYCenter = 6,
};
}  // namespace bezier

inline constexpr int kBezierMaxPoints = 210;
inline constexpr int kBezierHistorySize = 300;

// The drawing parameters of one frame.
struct BezierParams {
    int32_t symmetry;
    int32_t sweep;  // degrees
    int32_t xTiles;
    int32_t yTiles;
    int32_t penWidth;
    int32_t speed;  // pixels per move per unit velocity
    int32_t tileType;
    int32_t xCenter;  // percent of width
    int32_t yCenter;  // percent of height
};

// A point of the figure, or a velocity (each component -1 or +1).
using BezierPoint = IntPoint;

struct BezierState {
    int32_t curveCount;
    int32_t xMax, xMin, yMax, yMin;
    int32_t pointCount;
    int32_t colour;
    int32_t colourStep;
    int32_t clipTiles;
    BezierPoint points[kBezierMaxPoints];
    BezierPoint eraserPoints[kBezierMaxPoints];
    BezierPoint velocities[kBezierMaxPoints];
    BezierPoint eraserVelocities[kBezierMaxPoints];
    uint32_t endTick;
    // The last 300 frames' parameters; a curve stays Trail Length x 3 frames before its eraser
    // passes, 300: for good.
    TrailHistory<BezierParams, kBezierHistorySize> trail;
    BezierParams current;
};

extern const ModuleEntries kBezierEntries;

}  // namespace vivix
