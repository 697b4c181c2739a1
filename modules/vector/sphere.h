// Sphere: a kaleidoscope of shaded balls, one per wedge about a centre, copied each frame from ten
// balls drawn in advance into memory surfaces, each through an elliptic (and optionally a wedge)
// clip. Nothing is erased. The slot names and the private state are declared here so that tests
// and benchmarks can use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/module_instance.h"
#include "platform/surface/memory_surface.h"
#include "platform/surface/region.h"
#include "platform/surface/surface.h"

namespace vivix {

namespace sphere {
// Sphere's own control slots; the common ones (Duration, Strength, the tiling, Symmetry, Sweep,
// Draw Start and Stop) are framework/module_instance.h's. "Clip Tiles" is slot 4 here, not 13.
// Slots 6, 13, 16 and 19..29 are not declared.
enum Slot : int {
    kSlotSize = 0,
    kSlotClip = 1,  // clip each ball to its wedge
    kSlotReflect = 2,
    kSlotRandomSize = 3,
    kSlotClipTiles = 4,
    kSlotType = 5,  // the ball's BallType
    kSlotRadius = 7,
    kSlotXCenter = 17,
    kSlotYCenter = 18,
};
}  // namespace sphere

inline constexpr int kSphereBallImages = 10;

// The wedge triangles of the last frames, one per wedge and drawn tile, kept while the wedges and
// the tiling stay as they are (rasterising a triangle as large as the tile costs more than all
// the copies through it). At most kSphereCachedWedges triangles of kSphereCachedBands bands in
// all (a few megabytes) are kept; the others are made for each use.
inline constexpr size_t kSphereCachedWedges = 4096;
inline constexpr size_t kSphereCachedBands = 65536;
struct SphereWedgeCache {
    int32_t symmetry = 0;
    float step = 0.0f;
    double reach = 0.0;
    int32_t xTiles = 0;
    int32_t yTiles = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t tileType = 0;
    int32_t ox = 0;
    int32_t oy = 0;
    std::vector<Region> regions;  // wedge-major, then column, then row; empty until made
    std::vector<uint8_t> made;
    size_t bands = 0;  // in the kept triangles
};

struct SphereState {
    int32_t xCenterPercent;
    int32_t yCenterPercent;
    int32_t size;           // current ball size, pixels
    int32_t ballImageSize;  // the size the ball images were drawn at
    int32_t xTiles;
    int32_t yTiles;
    int32_t tileType;
    int32_t symmetry;          // number of wedges
    int32_t radiusPercent;     // ball distance from the centre, percent of the tile's half-diagonal
    int32_t colourMultiplier;  // 0..7, fixed per initialisation
    int32_t sweep;             // degrees covered by the wedges
    int32_t ballType;
    uint32_t restartTick;  // tick after which the module initialises again
    float halfDiagonal;    // of the whole surface
    int32_t clip;          // 0 whenever Symmetry is below 3
    int32_t reflect;
    int32_t randomSize;
    int32_t clipTiles;
    // The ten balls, ballImageSize + 2 pixels square, colour starts 0, 20, .. 180; each is
    // selected into ballSurface to be copied. Null while released or when one could not be made.
    std::unique_ptr<Surface> ballImages[kSphereBallImages];
    // The memory surface the balls are drawn on and copied from. Palette index i paints slot
    // i + 10 on it, as on the screen, so the balls need no palette of their own.
    std::unique_ptr<MemorySurface> ballSurface;
    SphereWedgeCache wedges;
};

extern const ModuleEntries kSphereEntries;

}  // namespace vivix
