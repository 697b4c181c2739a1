// Whip: bouncing control points, groups of four of which are cubic curves drawn with the shape
// pen, a colour ramp along each curve and a black replay of each frame a trail's length later.
// The slot names and the private state are declared here so that tests and benchmarks can use
// them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "framework/render_target.h"
#include "modules/vector/shape_pen.h"
#include "modules/vector/trail_history.h"

namespace vivix {

namespace whip {
// Whip's own control slots. The common ones (Duration, Strength, X and Y Tiling, Tile Type,
// Symmetry, Sweep, Draw Start and Stop) are framework/module_instance.h's, the pen's (slots
// 20..29) modules/vector/shape_pen.h's. Slots 1, 3, 5..7 and 13 are not declared.
enum Slot : int {
    kSlotWhips = 0,
    kSlotTrailLength = 2,  // 100: never erased
    kSlotSpeed = 4,
    kSlotAngularity = 16,  // steps per curve
    kSlotDensity = 17,     // the pen's stamp spacing
    kSlotFrequency = 18,   // phase difference of the three levels' size pulses
    kSlotOffset = 19,      // phase advance of the size pulse per step
};
}  // namespace whip

inline constexpr int kWhipMaxPoints = 210;
inline constexpr int kWhipHistorySize = 100;
inline constexpr int32_t kWhipKeepsTrail = 100;  // the Trail Length that never erases

// Everything that shapes one frame's drawing; the history keeps one per frame for its replay.
struct WhipFrame {
    ShapePen pen;
    int32_t symmetry;  // rotated copies of the whole set of whips
    int32_t sweep;     // degrees the copies spread over
    int32_t xTiles;
    int32_t yTiles;
    int32_t speed;  // pixels a control point moves per frame on each axis
    int32_t tileType;
    float levelPhaseStep;  // Frequency / 30: radians between the three levels' pulses
    float phaseStep;       // Offset / 300: radians of pulse per step along a whip
    float phase;           // the size pulse's phase; -10000 after initialisation
};

struct WhipState {
    int32_t whips;
    int32_t maxX;  // the bounce box: 70 pixels past every edge
    int32_t minX;
    int32_t maxY;
    int32_t minY;
    int32_t angularity;  // a whip is drawn as angularity + 1 points
    int32_t density;     // the pen's stamp spacing
    int32_t centerX;     // the screen's centre, which the symmetric copies turn about
    int32_t centerY;
    int32_t pointCount;   // whips x 2 + 4
    int32_t colourIndex;  // palette index 0..235 this frame's whips start at
    int32_t colourStep;   // +1 or -1
    IntPoint points[kWhipMaxPoints];
    IntPoint eraserPoints[kWhipMaxPoints];  // follow `points` a trail's length behind
    IntPoint velocities[kWhipMaxPoints];    // each component -1 or +1
    IntPoint eraserVelocities[kWhipMaxPoints];
    uint32_t restartTick;
    TrailHistory<WhipFrame, kWhipHistorySize> trail;  // the last 100 frames; 100: for good
    WhipFrame currentFrame;
    float angleSum[kPenLevels];  // running sums of the pen's spin: its angles each frame
};

extern const ModuleEntries kWhipEntries;

}  // namespace vivix
