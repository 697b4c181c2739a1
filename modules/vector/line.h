// Line: a quadrilateral whose four corners bounce independently, filled every frame in one
// palette colour or cut into coloured strips, turned into symmetric copies and tiled, with an
// optional black-erased trail. The slot names and the private state are declared here so that
// tests and benchmarks can use them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "framework/render_target.h"
#include "modules/vector/trail_history.h"

namespace vivix {

namespace line {
// Line's own control slots; the common ones are framework/module_instance.h's. Line has no Clip
// Tiles: slots 13, 16, 17, 19 and 23..29 are not declared.
enum Slot : int {
    kSlotDeltaX1 = 0,
    kSlotDeltaY1 = 1,
    kSlotDeltaX2 = 2,
    kSlotDeltaY2 = 3,
    kSlotX1 = 4,
    kSlotY1 = 5,
    kSlotX2 = 6,
    kSlotY2 = 7,
    kSlotTrailLength = 18,
    kSlotColors = 20,
    kSlotType = 21,
    kSlotOffset = 22,
};
}  // namespace line

inline constexpr int kLineHistorySize = 300;
inline constexpr int kLineCorners = 4;

// What shapes one frame's drawing; the eraser replays these a trail's length later.
struct LineFrame {
    int32_t symmetry;
    int32_t sweep;  // degrees
    int32_t xTiles;
    int32_t yTiles;
    int32_t tileType;
    int32_t spare;  // always 0
};

struct LineState {
    int32_t maxX, minX, maxY, minY;        // bounce limits: 40 pixels beyond every edge
    int32_t centerX, centerY;              // the symmetry centre: the middle of the surface
    int32_t colourIndex;                   // palette index of the current frame, 0..235
    int32_t colourStep;                    // +1 or -1
    IntPoint corners[kLineCorners];        // the quadrilateral being drawn
    IntPoint eraserCorners[kLineCorners];  // the same, a trail's length behind
    IntPoint velocities[kLineCorners];     // per-corner step
    IntPoint eraserVelocities[kLineCorners];
    uint32_t restartTick;  // tick after which the module starts again
    // The last 300 frames; a figure stays Trail Length x 3 frames, 300 or more: never erased.
    TrailHistory<LineFrame, kLineHistorySize> trail;
    LineFrame currentFrame;
    int32_t stripColours;  // "Colors": 1 fills the figure whole, n > 1 cuts n - 1 strips
    int32_t stripType;     // "Type": 0 strips 0, 1, 2 ...; 1 alternates two colour runs
    int32_t stripOffset;   // "Offset": what stripShift grows by every frame
    int32_t stripShift;
    int32_t stripFlip;  // 0 or 1, toggled per strip when stripType is 1
};

extern const ModuleEntries kLineEntries;

}  // namespace vivix
