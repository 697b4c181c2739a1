// Polygon: the vertices start scattered in the top-left tile and bounce around the whole screen;
// every frame the polygon through them is filled in a colour that walks up and down the palette,
// outlined in its mirror colour when Outline is set. Nothing is ever erased: the polygons pile up
// and the palette keeps them moving. Every Duration seconds the vertices scatter afresh.
#include "modules/vector/polygon.h"

#include <algorithm>

#include "framework/module_kit.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace polygon_kind;

constexpr int32_t kStartSpeedLimit = 100;  // a Speed above this is cut at the start only

constexpr ControlRow kRows[] = {
    {kSlotVertices, 0, "Vertices", 2, 20, 2, 20, 3, false},
    {kSlotSpeed, 2, "Speed", 1, 320, 1, 320, 4, true},
    {kSlotOutline, 3, "Outline", 0, 1, 0, 1, 0, false},
    {kDurationSlot, 8, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 4, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 5, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 6, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSymmetrySlot, 1, "Symmetry", 1, 50, 1, 50, 10, true},
    {kSweepSlot, -1, "Sweep", 1, 360, 1, 360, 360, true},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls that move while the polygons pile up, in this order. A moving Speed is not cut.
constexpr LiveControl<PolygonState> kLive[] = {
    {kSlotSpeed, &PolygonState::speed},    {kXTilingSlot, &PolygonState::xTiles},
    {kYTilingSlot, &PolygonState::yTiles}, {kSymmetrySlot, &PolygonState::symmetry},
    {kSweepSlot, &PolygonState::sweep},
};

// The tiling of the current controls; tile counts below 1 (a live tiling driven past its range)
// count as 1.
TileGrid tiling(const ModuleInstance& m, const PolygonState& s) {
    return makeTileGrid(m.width, m.height, s.xTiles, s.yTiles, s.tileType, false);
}

void initialise(ModuleInstance& m, PolygonState& s) {
    startControlValues(m);
    Framework& fw = *m.framework;
    const int32_t* v = m.value;
    // Kept to the 20 vertices of the record (docs/DEVIATIONS.md, "Counts of the filled kinds").
    s.vertexCount = std::clamp(v[kSlotVertices], 2, kPolygonMaxVertices);
    s.speed = std::min(v[kSlotSpeed], kStartSpeedLimit);
    s.outline = v[kSlotOutline];
    s.xTiles = std::max(v[kXTilingSlot], 1);
    s.yTiles = std::max(v[kYTilingSlot], 1);
    s.tileType = v[kTileTypeSlot];
    s.symmetry = v[kSymmetrySlot];
    s.sweep = v[kSweepSlot];
    s.colourStep = 1;
    s.colourIndex = 1;
    if (s.vertexCount == 2)
        s.outline = 1;  // two vertices show only as their outline
    const TileGrid grid = tiling(m, s);
    s.tileWidth = grid.tileWidth;
    s.tileHeight = grid.tileHeight;
    s.centerX = m.width >> 1;
    s.centerY = m.height >> 1;
    // Scattered inside the top-left tile, last vertex first; a tile narrower than a pixel puts
    // every vertex at 0 (the draws are still taken).
    for (int32_t i = s.vertexCount - 1; i >= 0; --i) {
        const int32_t rx = nextRandom(fw), ry = nextRandom(fw);
        const int32_t rdx = nextRandom(fw), rdy = nextRandom(fw);
        s.vertices[i] = {wrapIndex(rx, s.tileWidth), wrapIndex(ry, s.tileHeight)};
        s.velocities[i] = {(rdx & 1) ? -1 : 1, (rdy & 1) ? -1 : 1};
    }
    s.restartTick = now(m) + uint32_t(v[kDurationSlot]) * 1000u;
}

// One axis of one vertex: it moves speed x d unless that lands beyond 0..limit, in which case
// it stays and turns.
void bounceAxis(int32_t& coordinate, int32_t& d, int32_t speed, int32_t limit) {
    const int64_t n = int64_t(speed) * d + coordinate;
    if (n < 0 || n > limit)
        d = -d;
    else
        coordinate = int32_t(n);
}

void moveVertices(const ModuleInstance& m, PolygonState& s) {
    for (int32_t i = 0; i < s.vertexCount; ++i) {
        bounceAxis(s.vertices[i].x, s.velocities[i].x, s.speed, m.width);
        bounceAxis(s.vertices[i].y, s.velocities[i].y, s.speed, m.height);
    }
}

// The symmetric copies about the surface's middle, each filled in every drawn tile.
void drawPolygon(ModuleInstance& m, const PolygonState& s) {
    const TileGrid grid = tiling(m, s);
    const SymmetryCopies copies = makeSymmetry(s.symmetry, s.sweep, {s.centerX, s.centerY});
    const std::span<const IntPoint> figure(s.vertices, size_t(s.vertexCount));
    IntPoint turned[kPolygonMaxVertices];
    forEachSymmetricCopy(copies, figure, turned, [&](std::span<const IntPoint> copy) {
        forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
            IntPoint placed[kPolygonMaxVertices];
            placePoints(grid, copy, column, row, placed);
            polygon(*m.dc, placed, copy.size());
        });
    });
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    makeState<PolygonState>(*m);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (PolygonState* s = runState<PolygonState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    PolygonState* s = runState<PolygonState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    DrawContext& dc = *m->dc;

    followLiveControls(*m, *s, kLive);
    const TileGrid grid = tiling(*m, *s);
    s->tileWidth = grid.tileWidth;
    s->tileHeight = grid.tileHeight;

    s->colourIndex += s->colourStep;
    if (s->colourIndex == kModuleColourCount - 1 || s->colourIndex == 0)
        s->colourStep = -s->colourStep;

    // The outline takes the fill's mirror in the palette; 236, past the animated entries, shows
    // as the first entry.
    DrawObject pen = stockObject(StockObject::NullPen);
    if (s->outline != 0)
        pen = createPen(dc, PenStyle::Solid, 1,
                        paletteIndex(uint32_t(kModuleColourCount - s->colourIndex)));
    selectObject(dc, pen);
    const DrawObject brush = createSolidBrush(dc, paletteIndex(uint32_t(s->colourIndex)));
    selectObject(dc, brush);
    drawPolygon(*m, *s);
    selectObject(dc, stockObject(StockObject::BlackBrush));
    deleteObject(dc, brush);
    if (s->outline != 0) {
        selectObject(dc, stockObject(StockObject::NullPen));
        deleteObject(dc, pen);
    }

    moveVertices(*m, *s);
    // Across the tick count's wrap (docs/DEVIATIONS.md, "Line, Polygon and Wipe timing").
    if (tickAfter(now(*m), s->restartTick))
        initialise(*m, *s);  // the vertices scatter again; the picture stays
    return 0;
}

}  // namespace

extern const ModuleEntries kPolygonEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<PolygonState>,
};

}  // namespace vivix
