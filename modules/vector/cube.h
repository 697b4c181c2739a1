// Cube: a block of wire-frame cubes turning in three dimensions, seen through the perspective
// camera with a long lens, repeated about the view axis and tiled, with a black replay of each
// frame a trail's length later. The slot names and the private state are declared here so that
// tests and benchmarks can use them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "modules/vector/camera.h"
#include "modules/vector/trail_history.h"

namespace vivix {

namespace cube {
// Cube's own control slots. The common ones (Duration, Strength, X and Y Tiling, Tile Type,
// Symmetry, Sweep, Draw Start and Stop) are framework/module_instance.h's. Slots 7, 13, 16, 19
// and 24..29 are not declared.
enum Slot : int {
    kSlotXCubes = 0,
    kSlotYCubes = 1,
    kSlotZCubes = 2,
    kSlotCubeXRotate = 3,  // each cube's turn about its own centre
    kSlotCubeYRotate = 4,
    kSlotCubeZRotate = 5,
    kSlotCubeSize = 6,
    kSlotWidth = 17,
    kSlotTrailLength = 18,   // 300: never erased
    kSlotBlockXRotate = 20,  // the whole block's turn about the origin
    kSlotBlockYRotate = 21,
    kSlotBlockZRotate = 22,
    kSlotBlockSize = 23,
};
}  // namespace cube

inline constexpr int kCubeHistorySize = 300;
inline constexpr int32_t kCubeMaxCount = 20;  // cubes along one axis

// Everything that shapes one frame's drawing; the history keeps one per frame for its replay.
struct CubeFrame {
    int32_t symmetry;  // copies of the block about the view axis
    int32_t sweep;     // degrees the copies spread over
    int32_t xTiles;
    int32_t yTiles;
    int32_t tileType;
    int32_t xCubes;  // cubes along each axis
    int32_t yCubes;
    int32_t zCubes;
    float cubeAngleX;  // each cube's turn about its own centre, radians
    float cubeAngleY;
    float cubeAngleZ;
    float blockAngleX;  // the whole block's turn about the origin, radians
    float blockAngleY;
    float blockAngleZ;
    float cubeScale;   // Cube Size x 0.025
    float blockScale;  // Block Size x 0.025
};

struct CubeState {
    int32_t penWidth;     // "Width", pixels
    int32_t colourIndex;  // palette index 0..235 of the current frame
    int32_t colourStep;   // +1 or -1
    uint32_t restartTick;
    TrailHistory<CubeFrame, kCubeHistorySize> trail;  // the last 300 frames; 300: for good
    CubeFrame currentFrame;
    Camera camera;
    float cubeTurnRateX;  // Cube X, Y, Z Rotate x 0.00033333333: radians per frame
    float cubeTurnRateY;
    float cubeTurnRateZ;
    float blockTurnRateX;  // Block X, Y, Z Rotate x 0.00033333333
    float blockTurnRateY;
    float blockTurnRateZ;
};

extern const ModuleEntries kCubeEntries;

}  // namespace vivix
