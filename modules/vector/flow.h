// Flow: a tunnel of polygon outlines whose centres swing along two sine waves and whose corners
// turn from ring to ring, flat and funnel-shaped or, with any rotation, a turning tube seen
// through the perspective camera; each frame's rings are drawn over in black a trail's length
// later. The slot names and the private state are declared here so that tests and benchmarks can
// use them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/module_instance.h"
#include "modules/vector/camera.h"

namespace vivix {

namespace flow {
// Flow's own control slots. The common ones (Duration, Strength, X and Y Tiling, Tile Type, Clip
// Tiles, Draw Start and Stop) are framework/module_instance.h's. Flow has no symmetric copies:
// slot 14 is "Flux" and 15 "Trail Length". Slots 20..29 are not declared.
enum Slot : int {
    kSlotSides = 0,
    kSlotThickness = 1,
    kSlotXRate = 2,  // the sideways swing's phase step per ring and per frame
    kSlotYRate = 3,
    kSlotRotateRate = 4,  // the ring turn's phase step
    kSlotDepth = 5,       // rings
    kSlotXSpan = 6,       // the swing's amplitude, percent of the width
    kSlotYSpan = 7,
    kSlotFlux = 14,
    kSlotTrailLength = 15,
    kSlotXRotation = 16,  // any of the three non-zero at a start: the three-dimensional tube
    kSlotYRotation = 17,
    kSlotZRotation = 18,
    kSlotSpacing = 19,  // world distance between the tube's rings, in units of 20
};
}  // namespace flow

inline constexpr int kFlowHistorySize = 31;  // the current frame and the last 30
inline constexpr int32_t kFlowMaxSides = 20;
inline constexpr int32_t kFlowMaxDepth = 198;

// Everything that shapes one frame's tunnel.
struct FlowFrame {
    int32_t xTiles;
    int32_t yTiles;
    int32_t thickness;  // pen width, pixels
    int32_t tileType;
    int32_t sides;  // corners per ring
    int32_t depth;  // rings
    float xPhase;   // phases of the sideways swing, radians
    float yPhase;
    float xRate;  // X Rate x 0.005: phase step per ring and per frame
    float yRate;
    float turnPhase;  // phase of the ring turn, radians
    float turnRate;   // Rotate Rate / 300
    float flux;       // Flux + 3
    float xSpan;      // swing amplitudes, pixels: X Span x 0.01 x width, Y Span x 0.01 x height
    float ySpan;
    float xAngle;  // the tube's turn about the three axes, radians
    float yAngle;
    float zAngle;
    int32_t spacing;  // Spacing x 20: world distance between rings of the tube
};

struct FlowState {
    int32_t colourIndex;  // where each frame's colour ramp starts: 0
    int32_t colourStep;   // and its direction: +1
    int32_t trailLength;  // frames a tunnel stays, 1..30
    int32_t centerX;      // the screen's centre
    int32_t centerY;
    int32_t screenWidth;
    int32_t screenHeight;
    uint32_t restartTick;
    int32_t solid;  // 1: the three-dimensional tube; 0: the flat funnel
    int32_t clipTiles;
    Camera camera;
    std::unique_ptr<FlowFrame[]> history;  // [0] the current frame, [k] the frame k frames ago
    float ringRadius;                      // base radius of the rings, pixels
    float xTurnRate;                       // X, Y, Z Rotation x 0.001: radians per frame
    float yTurnRate;
    float zTurnRate;
};

extern const ModuleEntries kFlowEntries;

}  // namespace vivix
