// Cyclic: a group of objects travels closed, slowly changing Lissajous-like paths about the
// centre, and each object's move of the frame is a shape-pen stroke in one sweeping palette
// colour; a second, unseen group replays the motion a trail's length later in black. The slot
// names and the private state are declared here so that tests and benchmarks can use them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "modules/vector/shape_pen.h"
#include "modules/vector/trail_history.h"

namespace vivix {

namespace cyclic {
// Cyclic's own control slots. The common ones (Duration, Strength, X and Y Tiling, Tile Type,
// Clip Tiles, Symmetry, Sweep, Draw Start and Stop) are framework/module_instance.h's, the pen's
// (slots 20..29) modules/vector/shape_pen.h's. Slots 3, 4, 6, 7 and 17..19 are not declared.
enum Slot : int {
    kSlotObjects = 0,
    kSlotSpasticity = 1,
    kSlotTrailLength = 2,  // 100: never erased
    kSlotUseMouse = 5,
    kSlotRadiusScale = 16,
};
}  // namespace cyclic

inline constexpr int kCyclicMaxObjects = 101;     // room in each object array ("Objects" <= 99)
inline constexpr int32_t kCyclicTrailSize = 300;  // snapshots kept; a trail this long is kept

struct CyclicObject {
    int32_t x;  // current position
    int32_t y;
    int32_t prevX;  // position before the last move
    int32_t prevY;
    float angle;  // the object's own parameter along the path
};

// One group of objects and the phases of their paths.
struct CyclicObjects {
    float phase1;     // psi1
    float phase2;     // psi2
    float phase3Sum;  // psi3 = sin(phase3Sum)
    float phase3;
    CyclicObject objects[kCyclicMaxObjects];
};

// What one frame's drawing depends on: copied into the trail every frame, so that the eraser
// replays each frame exactly.
struct CyclicParams {
    ShapePen pen;
    float phaseRate[3];  // advance per frame of phase1, phase2 and phase3Sum
    int32_t symmetry;
    int32_t sweep;  // degrees
    int32_t xTiles;
    int32_t yTiles;
    int32_t tileType;
    float radius;  // path radius, pixels
};

// Made whole by DoPreInitialize (record, object arrays and trail) or not at all.
struct CyclicState {
    int32_t objectCount;  // 1..99
    int32_t centerX;
    int32_t centerY;
    int32_t xPath;  // 1..8: path formula of x and of y
    int32_t yPath;
    int32_t colour;               // palette index 0..235
    int32_t colourStep;           // +1 or -1
    CyclicObjects objects;        // the drawing group
    CyclicObjects eraserObjects;  // the erasing group
    // The last 300 frames; a stroke stays 3 x "Trail Length" frames (3..300), 300: never erased.
    TrailHistory<CyclicParams, kCyclicTrailSize> trail;
    CyclicParams params;   // the current drawing parameters
    uint32_t restartTick;  // a new figure starts after it
    float pulsePhase;      // the automatic diameter pulse
    float pulseRate;
    float spasticityDivisor;
    int32_t autoDiameter;  // 1: "Diameter" was 0 at the start and the pen's sizes pulse
    int32_t useMouse;
    int32_t clipTiles;
};

// The spasticity divisor of a Spasticity value: 51 - s for s >= 1, 15|s| + 1 for s <= 0.
float cyclicSpasticityDivisor(int32_t spasticity);

extern const ModuleEntries kCyclicEntries;

}  // namespace vivix
