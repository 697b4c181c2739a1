// Plasma: each call subdivides up to 512 rectangles of the cloud, depth first from the top-left
// quarter, and every Update Interval shows the square finished so far stretched over the first
// tile, copied to the others. The finished cloud gets its effect and is held; the next one is
// ready, hidden, and grows over it once the hold is over.
#include "modules/raster/plasma.h"

#include <algorithm>
#include <cstdlib>

#include "framework/module_kit.h"
#include "modules/raster/image_smoothing.h"
#include "modules/raster/tile_copies.h"
#include "platform/surface/blit.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

using namespace plasma;

// The first showing of a new cloud waits this long at least.
constexpr uint32_t kFirstShowMs = 500;

constexpr ControlRow kRows[] = {
    {kSlotRoughness, 0, "Roughness", 1, 100, 1, 100, 10, false},
    {kSlotUpdateInterval, 1, "Update Interval", 1, 30, 1, 30, 5, false},
    {kSlotEffect, 2, "Effect", 0, 20, 0, 20, 0, false, kSourceRandom},
    {kDurationSlot, 3, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 16, 1, 16, 1, false},
    {kYTilingSlot, 11, "Y Tiling", 1, 16, 1, 16, 1, false},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    kDrawStartRow,
    kDrawStopRow,
};

size_t bufferSize(const PlasmaState& s) {
    return size_t(s.rowStride) * size_t(s.tileHeight);
}

void pushRect(PlasmaState& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Tiles up to 2048 pixels need about 34 entries; a tile far larger than that is not
    // supported, and its extra rectangles are dropped rather than written past the stack.
    if (s.stackCount + 1 >= kPlasmaStackSize)
        return;
    ++s.stackCount;
    s.rectStack[size_t(s.stackCount)] = {x1, y1, x2, y2};
}

// Pixel (px, py), when not computed yet, from its neighbours (ax, ay) and (bx, by) displaced by
// a random share of their distance.
void setMidpoint(Framework& fw, PlasmaState& s, int32_t ax, int32_t ay, int32_t px, int32_t py,
                 int32_t bx, int32_t by) {
    uint8_t& p = plasmaPixel(s, px, py);
    if (p != 0)
        return;
    const float d = float(std::abs(ax - bx) + std::abs(ay - by));
    const float r = unitRandom(fw);
    const int32_t mean = (plasmaPixel(s, ax, ay) + plasmaPixel(s, bx, by)) >> 1;
    int32_t v = truncToInt((r - 0.5f) * s.roughness * d + float(mean));
    if (v < 0)
        v = 5;
    else if (v > 235)
        v = 231;
    p = uint8_t(v);
}

// One rectangle off the stack: its four edge midpoints and its centre, then its quarters.
void subdivideOne(Framework& fw, PlasmaState& s) {
    if (s.stackCount <= 0)
        return;
    const PlasmaRect r = s.rectStack[size_t(s.stackCount)];
    --s.stackCount;
    if (r.x2 - r.x1 < 2 && r.y2 - r.y1 < 2)
        return;
    const int32_t mx = (r.x1 + r.x2) >> 1, my = (r.y1 + r.y2) >> 1;
    setMidpoint(fw, s, r.x1, r.y1, mx, r.y1, r.x2, r.y1);
    setMidpoint(fw, s, r.x2, r.y1, r.x2, my, r.x2, r.y2);
    setMidpoint(fw, s, r.x1, r.y2, mx, r.y2, r.x2, r.y2);
    setMidpoint(fw, s, r.x1, r.y1, r.x1, my, r.x1, r.y2);
    plasmaPixel(s, mx, my) = uint8_t((plasmaPixel(s, r.x1, r.y1) + plasmaPixel(s, r.x2, r.y1) +
                                      plasmaPixel(s, r.x2, r.y2) + plasmaPixel(s, r.x1, r.y2)) >>
                                     2);
    // The last pushed is worked first: the quarter at the top left of the screen.
    pushRect(s, mx, r.y1, r.x2, my);
    pushRect(s, r.x1, r.y1, mx, my);
    pushRect(s, mx, my, r.x2, r.y2);
    pushRect(s, r.x1, my, mx, r.y2);
}

// Starts a cloud: controls, buffers, the first rectangle and the four corners.
void startCloud(ModuleInstance& m, PlasmaState& s) {
    Framework& fw = *m.framework;
    startControlValues(m);
    const int32_t* v = m.value;
    int32_t r = v[kSlotRoughness];
    if (r == 100)
        r = nextRandom(fw) % 60 + 20;
    s.roughness = float(r) * 0.05f;
    s.updateMs = 1000 * v[kSlotUpdateInterval];
    s.effect = v[kSlotEffect];
    s.durationMs = 1000 * v[kDurationSlot];
    s.xTiles = std::max(v[kXTilingSlot], 1);
    s.yTiles = std::max(v[kYTilingSlot], 1);
    s.tileType = v[kTileTypeSlot];

    s.tileWidth = m.width / s.xTiles;
    s.tileHeight = m.height / s.yTiles;
    s.maxX = s.tileWidth - 1;
    s.maxY = s.tileHeight - 1;
    s.rowStride = int32_t(imageStride(s.tileWidth));
    s.haveBuffers = false;
    s.plasmaPixels.reset();
    if (s.tileWidth > 0 && s.tileHeight > 0 && s.tileWidth <= kMaxImageSide &&
        s.tileHeight <= kMaxImageSide)
        s.plasmaPixels = makeArray<uint8_t>(bufferSize(s));
    if (!s.plasmaPixels) {
        reportProblem(m, kNoBuffersText);
        return;
    }
    s.tileHeader = ImageHeader{};
    s.tileHeader.width = s.tileWidth;
    s.tileHeader.height = s.tileHeight;
    s.tileHeader.bitCount = 8;
    s.tileHeader.colorUse = ColorUse::PaletteIndices;
    s.tileHeader.colorCount = kModuleColourCount;
    for (int i = 0; i < kModuleColourCount; ++i)
        s.tileHeader.colors[size_t(i)] = uint32_t(i);
    s.haveBuffers = true;

    setStretchBltMode(*m.dc, StretchMode::ColorOnColor);
    s.stackCount = 0;
    pushRect(s, 0, 0, s.maxX, s.maxY);
    s.holding = 0;
    plasmaPixel(s, 0, 0) = uint8_t(nextRandom(fw) % kModuleColourCount);
    plasmaPixel(s, 0, s.maxY) = uint8_t(nextRandom(fw) % kModuleColourCount);
    plasmaPixel(s, s.maxX, 0) = uint8_t(nextRandom(fw) % kModuleColourCount);
    plasmaPixel(s, s.maxX, s.maxY) = uint8_t(nextRandom(fw) % kModuleColourCount);
    s.nextUpdate = now(m) + kFirstShowMs;
}

// Effects 1..3: a flag flips at every row and every column; where it is set, pixel (c, r) of
// rows 0 .. rowEnd - 1 and columns 0 .. columnLast changes places with its partner.
template <typename Partner>
void checkeredSwap(PlasmaState& s, int32_t rowEnd, int32_t columnLast, Partner partner) {
    bool f = false;
    for (int32_t r = 0; r < rowEnd; ++r) {
        f = !f;
        for (int32_t c = 0; c <= columnLast; ++c) {
            f = !f;
            if (f) {
                const auto [pc, pr] = partner(c, r);
                std::swap(plasmaPixel(s, c, r), plasmaPixel(s, pc, pr));
            }
        }
    }
}

// Effects 4..6: every pixel above 127 of rows 0..Y - 1 and columns 0..X - 1 takes the copy's
// pixel at its partner.
template <typename Partner>
void brightMirror(PlasmaState& s, const uint8_t* copy, Partner partner) {
    for (int32_t r = 0; r < s.maxY; ++r)
        for (int32_t c = 0; c < s.maxX; ++c) {
            uint8_t& p = plasmaPixel(s, c, r);
            if (p > 127) {
                const auto [pc, pr] = partner(c, r);
                p = copy[size_t(pr) * size_t(s.rowStride) + size_t(pc)];
            }
        }
}

struct Cell {
    int32_t c, r;
};

void pointSwap(PlasmaState& s) {
    const int32_t X = s.maxX, Y = s.maxY;
    checkeredSwap(s, Y, X >> 1, [=](int32_t c, int32_t r) { return Cell{X - c, Y - r}; });
}

// Copies the paint from one tile onto the others the tile type draws. The tile painted first
// was painted mirrored (Tile Type 1), and is left out.
void copyPlasmaTiles(DrawContext& dc, const PlasmaState& s) {
    int32_t t = s.tileType;
    const bool skipFirst = t == 1;
    int32_t sourceX = 0;
    if (t == 1) {
        if (s.xTiles > 1)
            sourceX = s.tileWidth;
        else
            t = 2;
    }
    const TileGrid grid =
        makeTileGrid(s.tileWidth * s.xTiles, s.tileHeight * s.yTiles, s.xTiles, s.yTiles, t, false);
    bool first = true;
    for (int32_t row = 0; row < s.yTiles; ++row)
        for (int32_t column = 0; column < s.xTiles; ++column) {
            if (!isTileDrawn(column, row, t))
                continue;
            if (first) {
                first = false;
                if (skipFirst)
                    continue;
            }
            const Rect to = tileRect(grid, column, row);
            copyTileBlock(dc, to.left, to.top, sourceX, 0, s.tileWidth, s.tileHeight,
                          mirrorsColumn(grid, column), mirrorsRow(grid, row));
        }
}

// Shows the top-left w x h of the cloud stretched over the first tile.
void showCloud(DrawContext& dc, const PlasmaState& s, int32_t w, int32_t h) {
    const int32_t sy = s.tileHeight - h;  // the top row as shown, counted bottom-up
    if (s.tileType == 1) {
        // Mirrored into the tile column that Tile Type 1 draws first (column 0 on one column).
        const int32_t right = s.tileWidth * std::min(s.xTiles, 2);
        stretchImageBits(dc, right - 1, 0, -s.tileWidth, s.tileHeight, 0, sy, w, h, s.tileHeader,
                         s.plasmaPixels.get(), bufferSize(s), RasterOp::SourceCopy);
    } else {
        stretchImageBits(dc, 0, 0, s.tileWidth, s.tileHeight, 0, sy, w, h, s.tileHeader,
                         s.plasmaPixels.get(), bufferSize(s), RasterOp::SourceCopy);
    }
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    if (!makeState<PlasmaState>(*m))
        reportProblem(*m, kNoBuffersText);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (PlasmaState* s = runState<PlasmaState>(*m))
        startCloud(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    PlasmaState* s = runState<PlasmaState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    if (!s->haveBuffers)
        return kFrameDone;  // no buffers for this cloud: idle
    const uint32_t tick = now(*m);
    if (s->holding) {
        if (int32_t(tick - s->restartTick) > 0)
            s->holding = 0;
        else
            return 0;
    }
    for (int i = 0; i < kPlasmaStepsPerCall; ++i)
        subdivideOne(*m->framework, *s);

    const int32_t p = plasmaProgress(*s);
    const bool complete = s->stackCount <= 0;
    if (!complete && p <= std::min(s->tileWidth, s->tileHeight) / 8 + 2)
        return 0;
    if (int32_t(tick - s->nextUpdate) <= 0)
        return 0;

    int32_t w = std::min(p, s->tileWidth), h = std::min(p, s->tileHeight);
    if (complete) {
        applyPlasmaEffect(*m->framework, *s, s->effect);
        w = s->tileWidth;
        h = s->tileHeight;
    }
    showCloud(*m->dc, *s, w, h);
    if (s->xTiles + s->yTiles > 2)
        copyPlasmaTiles(*m->dc, *s);
    s->lastProgress = p;

    if (!complete) {
        s->nextUpdate = tick + uint32_t(s->updateMs);
        return 0;
    }
    // The next cloud is made now and grows, hidden, once the hold is over.
    startCloud(*m, *s);
    s->holding = 1;
    s->restartTick = now(*m) + uint32_t(s->durationMs);
    return 0;
}

}  // namespace

int32_t plasmaProgress(PlasmaState& s) {
    if (!s.plasmaPixels || plasmaPixel(s, 0, s.maxY) == 0)
        return 0;
    // The diagonal ends at the tile's nearer edge: past maxX it would run into the next row.
    const int32_t last = std::min(s.maxX, s.maxY);
    int32_t k = 0;
    while (k < last && plasmaPixel(s, k + 1, s.maxY - (k + 1)) != 0)
        ++k;
    return k;
}

// Every effect walks the buffer with its own row stride (see docs/DEVIATIONS.md, "Plasma's
// effects").
void applyPlasmaEffect(Framework& fw, PlasmaState& s, int32_t e) {
    if (!s.plasmaPixels)
        return;
    if (e == 0)
        e = nextRandom(fw) % 20;
    const int32_t X = s.maxX, Y = s.maxY;
    if (e > 10) {
        smoothImageRows(s.plasmaPixels.get(), X, Y, s.rowStride);
        e -= 10;
    }
    std::unique_ptr<uint8_t[]> copy;
    if (e >= 4 && e <= 9) {
        copy = makeArray<uint8_t>(bufferSize(s));
        if (!copy)
            return;
        std::copy_n(s.plasmaPixels.get(), bufferSize(s), copy.get());
    }
    switch (e) {
        case 1:
            pointSwap(s);
            break;
        case 2:
            checkeredSwap(s, Y, X >> 1, [=](int32_t c, int32_t r) { return Cell{X - c, r}; });
            break;
        case 3:
            checkeredSwap(s, Y >> 1, X - 2, [=](int32_t c, int32_t r) { return Cell{c, Y - r}; });
            break;
        case 4:
        case 7:
            brightMirror(s, copy.get(), [=](int32_t c, int32_t r) { return Cell{X - c, Y - r}; });
            break;
        case 5:
        case 8:
            brightMirror(s, copy.get(), [=](int32_t c, int32_t r) { return Cell{X - c, r}; });
            break;
        case 6:
        case 9:
            brightMirror(s, copy.get(), [=](int32_t c, int32_t r) { return Cell{c, Y - r}; });
            break;
        case 10:
            smoothImageRows(s.plasmaPixels.get(), X, Y, s.rowStride);
            break;
        default:
            break;
    }
    if (e >= 7 && e <= 9)
        pointSwap(s);
}

extern const ModuleEntries kPlasmaEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<PlasmaState>,
};

}  // namespace vivix
