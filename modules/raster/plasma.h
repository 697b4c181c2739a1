// Plasma: a fractal cloud grown by midpoint displacement in a buffer the size of one tile and
// shown while it grows, its finished top-left square stretched over the tile so that the picture
// seems to zoom out. A finished cloud gets an image effect, stands for Duration seconds, and the
// next one grows over it. The slot names and the private state are declared here so that tests
// and benchmarks can use them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/module_instance.h"
#include "platform/surface/dib.h"

namespace vivix {

namespace plasma {
// Plasma's own control slots; the common ones are framework/module_instance.h's.
enum Slot : int {
    kSlotRoughness = 0,
    kSlotUpdateInterval = 1,
    kSlotEffect = 2,
};
}  // namespace plasma

// Rectangles the subdivision can hold: entries 1..48 are used.
inline constexpr int32_t kPlasmaStackSize = 49;
// Rectangles subdivided per call at most.
inline constexpr int32_t kPlasmaStepsPerCall = 512;

struct PlasmaRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The record lives from DoPreInitialize to DoClose; the buffers come with each cloud
// (DoInitialize) and are null after a failed allocation, when drawing idles.
struct PlasmaState {
    std::unique_ptr<uint8_t[]> plasmaPixels;  // rowStride x tileHeight, bottom-up; 0: not computed
    ImageHeader tileHeader;                   // the cloud as an image of palette indices 0..235
    bool haveBuffers = false;
    int32_t effect = 0;
    int32_t maxX = 0;  // tileWidth - 1
    int32_t maxY = 0;
    int32_t tileWidth = 0;  // width / xTiles
    int32_t tileHeight = 0;
    int32_t lastProgress = 0;  // progress shown last
    int32_t xTiles = 1;
    int32_t yTiles = 1;
    int32_t tileType = 0;
    int32_t stackCount = 0;    // rectangles waiting
    uint32_t restartTick = 0;  // end of the hold time of a finished cloud
    int32_t durationMs = 0;
    int32_t rowStride = 0;  // (tileWidth + 3) AND NOT 3
    int32_t updateMs = 0;
    uint32_t nextUpdate = 0;  // tick after which the growing cloud is shown again
    std::array<PlasmaRect, kPlasmaStackSize> rectStack{};
    int32_t holding = 0;  // 1 while a finished cloud is held
    float roughness = 0.0f;
};

// The buffer's pixel (x, y), y = 0 the bottom row as shown. Any thread.
inline uint8_t& plasmaPixel(PlasmaState& s, int32_t x, int32_t y) {
    return s.plasmaPixels[size_t(y) * size_t(s.rowStride) + size_t(x)];
}

// The side of the finished square at the top left of the cloud: 0 while its top-left pixel is
// not computed, else the steps k = 1, 2, ... down the diagonal while pixel (k, maxY - k) is.
int32_t plasmaProgress(PlasmaState& s);

// The image effect e (0: a random one of 0..19; above 10: a smoothing pass first) applied to a
// finished cloud. Drawing thread.
void applyPlasmaEffect(Framework& fw, PlasmaState& s, int32_t effect);

extern const ModuleEntries kPlasmaEntries;

}  // namespace vivix
