// Squiggle: a three-dimensional Lissajous curve turning in space, seen through the perspective
// camera, repeated about the screen's centre and tiled, with a black replay of each frame a
// trail's length later. The slot names and the private state are declared here so that tests and
// benchmarks can use them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/module_instance.h"
#include "framework/render_target.h"
#include "modules/vector/camera.h"
#include "modules/vector/trail_history.h"

namespace vivix {

namespace squiggle {
// Squiggle's own control slots. The common ones (Duration, Strength, X and Y Tiling, Tile Type,
// Symmetry, Sweep, Draw Start and Stop) are framework/module_instance.h's. Slots 13, 16 and
// 19..29 are not declared.
enum Slot : int {
    kSlotPoints = 0,
    kSlotLatheX = 1,  // radians the x sine runs through along the curve
    kSlotLatheY = 2,
    kSlotLatheZ = 3,
    kSlotRadius = 4,  // percent of half the width
    kSlotRotateX = 5,
    kSlotRotateY = 6,
    kSlotRotateZ = 7,
    kSlotWidth = 17,
    kSlotTrailLength = 18,  // in units of three frames; 100: never erased
};
}  // namespace squiggle

inline constexpr int kSquiggleHistorySize = 300;
inline constexpr int32_t kSquiggleMaxPoints = 400;

// What shapes one frame's drawing; the history keeps one per frame for its black replay.
struct SquiggleFrame {
    int32_t symmetry;  // copies turned about the screen's centre
    int32_t sweep;     // degrees the copies spread over
    int32_t xTiles;
    int32_t yTiles;
    int32_t tileType;
    float angleX;  // the curve's turn about each axis, radians
    float angleY;
    float angleZ;
};

struct SquiggleState {
    int32_t pointCount;  // "Points"
    int32_t penWidth;    // "Width", pixels
    int32_t centerX;     // the screen's centre, which the symmetric copies turn about
    int32_t centerY;
    int32_t colourIndex;                  // palette index 0..235 of the current frame
    int32_t colourStep;                   // +1 or -1
    std::unique_ptr<WorldPoint[]> curve;  // pointCount points; null when it could not be had
    uint32_t restartTick;
    // The last 300 frames; a curve stays Trail Length x 3 frames, 300: for good.
    TrailHistory<SquiggleFrame, kSquiggleHistorySize> trail;
    SquiggleFrame currentFrame;
    Camera camera;
    float turnRateX;  // Rotate X, Y, Z x 0.00033333333: radians added to the angles per frame
    float turnRateY;
    float turnRateZ;
    // Working buffers of pointCount points for one drawing, made with the curve.
    std::unique_ptr<IntPoint[]> screen;
    std::unique_ptr<IntPoint[]> turned;
    std::unique_ptr<IntPoint[]> placed;
    std::unique_ptr<bool[]> hidden;
};

extern const ModuleEntries kSquiggleEntries;

}  // namespace vivix
