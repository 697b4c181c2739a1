// Stain: each call paints up to four rings around a seed line in the middle of the first drawn
// tile, each one pixel larger than the last, and copies them into the other tiles, until the
// rings reach the tile's edge. The finished stain stands for Duration seconds; then a new one,
// with new nodes, grows over it from the middle out.
#include "modules/raster/stain.h"

#include <algorithm>
#include <cmath>

#include "framework/module_kit.h"
#include "framework/waves/waves.h"
#include "modules/raster/tile_copies.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

using namespace stain;

constexpr int32_t kRingsPerCall = 4;
constexpr int32_t kMaxSpan = 2048;
constexpr int32_t kNodeMargin = 4;   // nodes lie at least this far inside the surface
constexpr int32_t kNodeShades = 59;  // even nodes 177..235, odd ones 0..58

constexpr ControlRow kRows[] = {
    {kSlotNodes, 0, "Nodes", 2, 4, 2, 4, 2, false},
    {kSlotFolding, 1, "Folding", 0, 20, 0, 20, 0, true},
    {kSlotType, 2, "Type", 0, 10, 0, 10, 4, false},
    {kSlotParametric, 8, "Parametric", 0, 1, 0, 1, 0, false},
    {kSlotTurbulence, 6, "Turbulence", 0, 100, 0, 100, 0, false},
    {kSlotTurbulenceType, 7, "Turbulence Type", 0, 5, 0, 5, 1, false},
    {kDurationSlot, 3, "Duration", 1, 1000, 1, 1000, 20, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSlotDiffuse, 14, "Diffuse", 0, 64, 0, 64, 0, true},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls that may move while a stain grows. A driven Folding folds by its value, not twice
// it as at the start.
constexpr LiveControl<StainState> kLive[] = {
    {kSlotFolding, &StainState::fold},
    {kXTilingSlot, &StainState::xTiles},
    {kYTilingSlot, &StainState::yTiles},
    {kSlotDiffuse, &StainState::diffuse},
};

// random mod m as the C remainder, and 0 for a modulus of 0: node positions are drawn modulo
// maxX - 8 and maxY - 8, which are 0 or negative on surfaces under 10 pixels
// (docs/DEVIATIONS.md, "Stain on small surfaces").
int32_t remainderOf(int32_t random, int32_t m) {
    return m == 0 ? 0 : random % m;
}

void startStain(ModuleInstance& m, StainState& s) {
    Framework& fw = *m.framework;
    startControlValues(m);
    const int32_t* v = m.value;
    s.nodeCount = std::clamp(v[kSlotNodes], 2, kStainMaxNodes);
    s.fold = 2 * v[kSlotFolding];
    s.stainType = v[kSlotType];
    s.parametric = v[kSlotParametric];
    const float t = float(v[kSlotTurbulence]) * 0.01f;
    s.turbulenceType = v[kSlotTurbulenceType];
    s.durationMs = 1000 * v[kDurationSlot];
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    s.diffuse = v[kSlotDiffuse];

    if (s.stainType > 9) {
        s.nodeCount = remainderOf(nextRandom(fw), s.nodeCount - 1) + 2;
        s.stainType = nextRandom(fw) % kStainTypeCount;
    }
    s.stainType = std::clamp(s.stainType, 0, kStainTypeCount - 1);
    s.stainFunction = stainFunctionOf(s.stainType);

    s.growth = 0;
    setStretchBltMode(*m.dc, StretchMode::ColorOnColor);
    s.colourRateX = 4.0f * float(s.nodeCount) * 0.02f * unitRandom(fw);
    s.colourRateY = 4.0f * float(s.nodeCount) * 0.02f * unitRandom(fw);
    s.warp.turnX = unitRandom(fw) * 1.9999f - 0.99f;
    s.warp.turnY = unitRandom(fw) * 1.9999f - 0.99f;
    s.warp.spanX = std::min(s.maxX, kMaxSpan);
    s.warp.spanY = std::min(s.maxY, kMaxSpan);
    // A span of 0 (a surface 1 pixel wide or high): the remainder is 0 (docs/DEVIATIONS.md,
    // "Raster remainders").
    s.warp.centreX = wrapIndex(nextRandom(fw), s.warp.spanX);
    s.warp.centreY = wrapIndex(nextRandom(fw), s.warp.spanY);
    s.warp.columnTable = sineTable.data();
    s.warp.rowTable = sineTable.data();
    s.turbulenceOn = startTurbulence(fw, t, s.turbulenceType, s.warp);

    // At least 1: the ring types divide by it (a 1 x 1 surface has a diagonal of 0).
    s.diagonal =
        std::max(truncToInt(std::sqrt(double(s.maxY) * s.maxY + double(s.maxX) * s.maxX)), 1);
    for (int k = 0; k < s.nodeCount; ++k) {
        StainNode& n = s.nodes[k];
        n.x = remainderOf(nextRandom(fw), s.maxX - 2 * kNodeMargin) + kNodeMargin;
        n.y = remainderOf(nextRandom(fw), s.maxY - 2 * kNodeMargin) + kNodeMargin;
        n.colour = k % 2 == 0 ? kModuleColourCount - 1 - nextRandom(fw) % kNodeShades
                              : nextRandom(fw) % kNodeShades;
    }
    for (int32_t y = 0; y < s.rowCount; ++y)
        for (int k = 0; k < s.nodeCount; ++k) {
            const int64_t d = int64_t(y) - s.nodes[k].y;
            s.rowDistance[size_t(y) * kStainDistanceStride + size_t(k)] = int32_t(uint32_t(d * d));
        }
    for (int32_t x = 0; x < s.columnCount; ++x)
        for (int k = 0; k < s.nodeCount; ++k) {
            const int64_t d = int64_t(x) - s.nodes[k].x;
            s.columnDistance[size_t(x) * kStainDistanceStride + size_t(k)] =
                int32_t(uint32_t(d * d));
        }
}

uint8_t stainPixel(void* context, int32_t x, int32_t y) {
    auto& s = *static_cast<StainState*>(context);
    return s.stainFunction(s, x, y);
}

// Stain's folded top edge is the bottom row, one pixel to the left when the row's segments are
// the shorter; its right edge the left column, one pixel to the right when the column's are.
FoldedEdgeCopies stainFoldCopies(int32_t segW, int32_t segH) {
    return {.topSourceDx = segW < segH ? -1 : 0,
            .topTargetDx = 0,
            .rightSourceDx = segH < segW ? 1 : 0,
            .rightSourceDy = 0};
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

// The record, its distance tables and line images, or no state at all.
int32_t DoPreInitialize(ModuleInstance* m) {
    StainState* s = makeState<StainState>(*m);
    const bool sized = m->width > 0 && m->height > 0;
    if (s && sized) {
        s->maxX = m->width - 1;
        s->maxY = m->height - 1;
        s->columnCount = m->width;
        s->rowCount = m->height;
        s->columnDistance = makeArray<int32_t>((size_t(m->width) + 2) * kStainDistanceStride);
        s->rowDistance = makeArray<int32_t>((size_t(m->height) + 2) * kStainDistanceStride);
        s->nextStart = now(*m);
    }
    const size_t lineBytes = s ? size_t(std::max(s->maxX, s->maxY)) * 4 + 16 : 0;
    if (!s || !sized || !s->columnDistance || !s->rowDistance ||
        !initLineImages(s->lines, m->width, m->height, lineBytes)) {
        reportProblem(*m, kNoBuffersText);
        releaseState<StainState>(*m);
    }
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (StainState* s = runState<StainState>(*m))
        startStain(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    StainState* s = runState<StainState>(*m);
    if (!s || !inDrawWindow(*m) || !tickReached(now(*m), s->nextStart))
        return kFrameDone;
    followLiveControls(*m, *s, kLive);

    // The tiles of the maximum coordinates, not of the surface's size; a live tiling below 1
    // counts as 1 (docs/DEVIATIONS.md, "Raster tile counts").
    const TileGrid grid = makeTileGrid(s->maxX, s->maxY, s->xTiles, s->yTiles, s->tileType, false);
    const int32_t tileW = grid.tileWidth, tileH = grid.tileHeight;
    const int32_t g = s->growth;
    RingRect r;
    if (tileH < tileW) {
        const int32_t h = tileH >> 1;
        r = {h - g, h - g, tileW - h + g, h + g};
    } else {
        const int32_t h = tileW >> 1;
        r = {h - g, h - g, h + g, tileH - h + g};
    }
    RingRect tileRing = r;
    if (!isTileDrawn(0, 0, s->tileType)) {
        if (grid.xTiles >= 2) {
            r.left += tileW;
            r.right += tileW;
        } else if (grid.yTiles >= 2) {
            r.top += tileH;
            r.bottom += tileH;
        } else {
            tileRing.left = -1;  // the stain ends at once
        }
    }
    const PixelSource F{stainPixel, s};
    for (int i = 0; i < kRingsPerCall; ++i) {
        if (tileRing.left < 0 || tileRing.top < 0) {
            // The stain has reached the tile's edge: hold it, and have the next one ready.
            s->nextStart = now(*m) + uint32_t(s->durationMs);
            startStain(*m, *s);
            return 0;
        }
        paintRingEdges(*m, r, F, s->fold, s->diffuse, s->lines, stainFoldCopies);
        if (s->xTiles + s->yTiles > 2)
            replicateRing(*m->dc, grid, r, tileRing);
        r = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        tileRing = {tileRing.left - 1, tileRing.top - 1, tileRing.right + 1, tileRing.bottom + 1};
        ++s->growth;
    }
    return 0;
}

}  // namespace

extern const ModuleEntries kStainEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<StainState>,
};

}  // namespace vivix
