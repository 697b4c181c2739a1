// Stain: a picture computed from the distances of every pixel to two to four random nodes (rings
// of colour, interference patterns, soft blends around the nodes) that grows ring by ring from a
// seed line in the middle of the first tile until it reaches the tile's edge, is held for
// Duration seconds, and is painted over by the next stain from the middle out. The slot names and
// the private state are declared here so that tests and benchmarks can use them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/module_instance.h"
#include "modules/raster/coordinate_warp.h"
#include "modules/raster/line_images.h"
#include "modules/raster/ring_edges.h"

namespace vivix {

namespace stain {
// Stain's own control slots; the common ones are framework/module_instance.h's. Slots 4, 5, 13
// and 15 are not declared, and 14 holds Diffuse.
enum Slot : int {
    kSlotNodes = 0,
    kSlotFolding = 1,
    kSlotType = 2,
    kSlotParametric = 3,
    kSlotTurbulence = 6,
    kSlotTurbulenceType = 7,
    kSlotDiffuse = 14,
};
}  // namespace stain

inline constexpr int kStainTypeCount = 10;  // stain functions 0..9; "Type" 10 is random
inline constexpr int kStainMaxNodes = 4;
inline constexpr int kStainDistanceStride = 5;  // entries per column or row in the distance tables

struct StainNode {
    int32_t x;
    int32_t y;
    int32_t colour;  // a palette index, the node's weight
};

struct StainState;

// A stain function: the palette index 0..235 of surface pixel (x, y).
using StainFunction = uint8_t (*)(StainState& s, int32_t x, int32_t y);

// Made whole by DoPreInitialize (record, distance tables and line images) or not at all.
struct StainState {
    int32_t maxX = 0;  // width - 1
    int32_t maxY = 0;
    int32_t fold = 0;
    int32_t growth = 0;  // rings painted so far in this stain
    StainNode nodes[kStainMaxNodes] = {};
    int32_t stainType = 0;  // 0..9
    int32_t nodeCount = 2;  // 2..4
    int32_t xTiles = 1;
    int32_t yTiles = 1;
    int32_t tileType = 0;
    int32_t diffuse = 0;
    int32_t diagonal = 1;  // trunc(sqrt(maxX^2 + maxY^2)), at least 1
    float colourRateX = 0.0f;
    float colourRateY = 0.0f;
    uint32_t nextStart = 0;  // tick before which DoDrawFrame does nothing
    int32_t durationMs = 0;
    int32_t turbulenceType = 0;
    int32_t parametric = 0;
    int32_t turbulenceOn = 0;
    WarpParams warp;  // both tables are sineTable
    // Entry (x, k) at x * 5 + k: (x - node k's x)^2, for x = 0..width - 1 (room for width + 2).
    std::unique_ptr<int32_t[]> columnDistance;
    std::unique_ptr<int32_t[]> rowDistance;  // the same for rows
    int32_t columnCount = 0;                 // the filled entries: width
    int32_t rowCount = 0;                    // height
    LineImages lines;
    StainFunction stainFunction = nullptr;
};

// The stain function of a type 0..9 (others: type 0).
StainFunction stainFunctionOf(int32_t stainType);

extern const ModuleEntries kStainEntries;

}  // namespace vivix
