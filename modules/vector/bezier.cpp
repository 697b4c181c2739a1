// Bezier: a set of points wanders diagonally and bounces off a margin around the screen; each
// frame draws cubic curves through them in a colour that walks up and down the palette. A delayed
// copy of the points replays the same moves a trail's length later in black.
#include "modules/vector/bezier.h"

#include <algorithm>

#include "framework/module_kit.h"
#include "modules/vector/bouncing_points.h"
#include "modules/vector/solid_pen.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace bezier;

constexpr ControlRow kRows[] = {
    {kSlotBeziers, 0, "Beziers", 1, 20, 1, 20, 1, false},
    {kSlotTrailLength, 2, "Trail Length", 1, 100, 1, 100, 100, false},
    {kSlotWidth, 3, "Width", 1, 200, 1, 200, 12, true},
    {kSlotSpeed, 4, "Speed", 1, 320, 1, 320, 4, true},
    {kSlotXCenter, -1, "X Center", 0, 100, 0, 100, 50, true},
    {kSlotYCenter, -1, "Y Center", 0, 100, 0, 100, 50, true},
    {kDurationSlot, 5, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 6, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 7, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 8, "Tile Type", 0, 5, 0, 5, 0, false},
    {kClipTilesSlot, -1, "Clip Tiles", 0, 1, 0, 1, 0, false},
    {kSymmetrySlot, 1, "Symmetry", 1, 32, 1, 32, 10, true},
    {kSweepSlot, -1, "Sweep", 1, 360, 1, 360, 360, true},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls that may move every frame, into the frame's parameters.
constexpr LiveControl<BezierParams> kLive[] = {
    {kSlotWidth, &BezierParams::penWidth},    {kSlotSpeed, &BezierParams::speed},
    {kSlotXCenter, &BezierParams::xCenter},   {kSlotYCenter, &BezierParams::yCenter},
    {kXTilingSlot, &BezierParams::xTiles},    {kYTilingSlot, &BezierParams::yTiles},
    {kSymmetrySlot, &BezierParams::symmetry}, {kSweepSlot, &BezierParams::sweep},
};

void initialise(ModuleInstance& m, BezierState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    s.curveCount = std::clamp(v[kSlotBeziers], 1, 20);
    s.current.penWidth = v[kSlotWidth];
    s.current.speed = v[kSlotSpeed];
    s.current.xCenter = v[kSlotXCenter];
    s.current.yCenter = v[kSlotYCenter];
    s.endTick = now(m) + uint32_t(v[kDurationSlot]) * 1000u;
    s.current.xTiles = v[kXTilingSlot];
    s.current.yTiles = v[kYTilingSlot];
    s.current.tileType = v[kTileTypeSlot];
    s.current.symmetry = v[kSymmetrySlot];
    s.current.sweep = v[kSweepSlot];
    s.clipTiles = v[kClipTilesSlot];
    s.pointCount = 2 * s.curveCount + 4;
    s.xMax = m.width + s.current.penWidth + 40;
    s.xMin = -40 - s.current.penWidth;
    s.yMax = m.height + s.current.penWidth + 40;
    s.yMin = -40 - s.current.penWidth;

    scatterPoints(*m.framework, m.width, m.height, s.points, s.velocities, s.pointCount);
    std::copy(s.points, s.points + s.pointCount, s.eraserPoints);
    std::copy(s.velocities, s.velocities + s.pointCount, s.eraserVelocities);

    restartTrail(s.trail, saturateToInt32(int64_t(v[kSlotTrailLength]) * 3));
    s.colour = 0;
    s.colourStep = 1;
}

void movePoints(const BezierState& s, BezierPoint* pts, BezierPoint* vel, const BezierParams& p) {
    bouncePoints(pts, vel, s.pointCount, p.speed, {s.xMin, s.xMax, s.yMin, s.yMax});
}

// The symmetric-tiled draw of one point set: in each symmetric copy, the curves through points
// 0..3, 2..5, ... in every drawn tile.
void drawPointSet(ModuleInstance& m, const BezierState& s, const BezierParams& p,
                  const BezierPoint* pts) {
    const TileGrid grid =
        makeTileGrid(m.width, m.height, p.xTiles, p.yTiles, p.tileType, s.clipTiles != 0);
    const SymmetryCopies copies =
        makeSymmetry(p.symmetry, p.sweep, symmetryCentre(p.xCenter, p.yCenter, m.width, m.height));
    BezierPoint turned[kBezierMaxPoints];
    forEachSymmetricCopy(copies, {pts, size_t(s.pointCount)}, turned, [&](auto figure) {
        for (int i = 0; i < s.curveCount; i += 2) {
            forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
                IntPoint placed[4];
                placePoints(grid, figure.subspan(size_t(i), 4), column, row, placed);
                polyBezier(*m.dc, placed, 4);
            });
        }
    });
}

// Draws `pts` with a solid pen of the given width and colour, then puts the stock pen back.
void strokePointSet(ModuleInstance& m, const BezierState& s, const BezierParams& p,
                    const BezierPoint* pts, ColorRef colour) {
    drawWithSolidPen(*m.dc, p.penWidth, colour, [&] { drawPointSet(m, s, p, pts); });
}

// The eraser replays the parameters p of a trail's length ago in black.
void eraserStep(ModuleInstance& m, BezierState& s, const BezierParams& p) {
    movePoints(s, s.eraserPoints, s.eraserVelocities, p);
    strokePointSet(m, s, p, s.eraserPoints, rgb(0, 0, 0));
}

void flushTrail(ModuleInstance& m, BezierState& s) {
    while (const BezierParams* p = nextLeftOverFrame(m, s.trail))
        eraserStep(m, s, *p);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

// A failed allocation leaves no state, without a report (Bezier never reported one).
int32_t DoPreInitialize(ModuleInstance* m) {
    if (BezierState* s = makeState<BezierState>(*m)) {
        if (!makeTrail(s->trail))
            releaseState<BezierState>(*m);
    }
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (BezierState* s = runState<BezierState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    BezierState* s = runState<BezierState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;

    s->colour += s->colourStep;
    if (s->colour >= 235 || s->colour <= 0)
        s->colourStep = -s->colourStep;
    followLiveControls(*m, s->current, kLive);

    storeFrame(s->trail, s->current);
    movePoints(*s, s->points, s->velocities, s->current);
    strokePointSet(*m, *s, s->current, s->points, paletteIndex(uint32_t(s->colour)));

    if (const BezierParams* old = advanceTrail(s->trail))
        eraserStep(*m, *s, *old);

    if (tickAfter(now(*m), s->endTick)) {
        flushTrail(*m, *s);
        initialise(*m, *s);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (BezierState* s = runState<BezierState>(*m))
        flushTrail(*m, *s);
    releaseState<BezierState>(*m);
    return 0;
}

}  // namespace

extern const ModuleEntries kBezierEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
