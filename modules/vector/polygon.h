// Polygon: a polygon through bouncing vertices filled every frame, optionally outlined, turned
// into symmetric copies and tiled; nothing is erased, so the polygons pile up. The slot names and
// the private state are declared here so that tests and benchmarks can use them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "framework/render_target.h"

namespace vivix {

// (Not namespace "polygon": that is the drawing layer's fill call.)
namespace polygon_kind {
// Polygon's own control slots; the common ones are framework/module_instance.h's. Polygon has
// no Clip Tiles: slots 1, 4..7, 13 and 16..29 are not declared.
enum Slot : int {
    kSlotVertices = 0,
    kSlotSpeed = 2,
    kSlotOutline = 3,
};
}  // namespace polygon_kind

inline constexpr int kPolygonMaxVertices = 20;

struct PolygonState {
    int32_t centerX, centerY;       // the symmetry centre: the middle of the surface
    int32_t tileWidth, tileHeight;  // width / xTiles, height / yTiles
    int32_t colourStep;             // +1 or -1
    int32_t vertexCount;            // "Vertices", 2..20
    int32_t speed;                  // pixels per frame a vertex moves on each axis
    int32_t symmetry;               // rotated copies
    int32_t sweep;                  // degrees the copies spread over
    int32_t colourIndex;            // palette index of the fill, 0..235
    int32_t xTiles, yTiles, tileType;
    IntPoint vertices[kPolygonMaxVertices];    // the first vertexCount are used
    IntPoint velocities[kPolygonMaxVertices];  // per-vertex direction, each component +1 or -1
    uint32_t restartTick;                      // tick after which the vertices scatter again
    int32_t outline;                           // "Outline"; always 1 for two vertices
};

extern const ModuleEntries kPolygonEntries;

}  // namespace vivix
