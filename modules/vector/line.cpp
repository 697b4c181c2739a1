// Line: the band between a segment and the same segment one step earlier is filled every frame;
// its four corners bounce off a margin around the screen independently, so the band soon twists
// into any quadrilateral. It is filled in a colour that walks up and down the palette, or cut into
// strips of their own colours. A delayed copy of the corners replays the same moves a trail's
// length later in black; with the longest trail nothing is erased.
#include "modules/vector/line.h"

#include "framework/module_kit.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace line;

constexpr int32_t kMargin = 40;  // corners may leave the screen by this much

constexpr ControlRow kRows[] = {
    {kSlotDeltaX1, 0, "Delta X1", 0, 50, 0, 50, 5, false},
    {kSlotDeltaY1, 1, "Delta Y1", 0, 50, 0, 50, 5, false},
    {kSlotDeltaX2, 2, "Delta X2", 0, 50, 0, 50, 5, false},
    {kSlotDeltaY2, 3, "Delta Y2", 0, 50, 0, 50, 5, false},
    {kSlotX1, 4, "X1", 0, 100, 0, 100, 25, false},
    {kSlotY1, 5, "Y1", 0, 100, 0, 100, 25, true},
    {kSlotX2, 6, "X2", 0, 100, 0, 100, 75, true},
    {kSlotY2, 7, "Y2", 0, 100, 0, 100, 75, true},
    {kDurationSlot, 16, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSymmetrySlot, 14, "Symmetry", 1, 20, 1, 20, 3, true},
    {kSweepSlot, -1, "Sweep", 1, 360, 1, 360, 360, true},
    {kSlotTrailLength, 8, "Trail Length", 1, 100, 1, 100, 100, false},
    {kSlotColors, -1, "Colors", 1, 400, 1, 400, 1, false},
    {kSlotType, -1, "Type", 0, 1, 0, 1, 0, false},
    {kSlotOffset, -1, "Offset", 0, 50, 0, 50, 0, false},
    kDrawStartRow,
    kDrawStopRow,
};

// The figure's controls that may move every frame. The X1..Y2 positions are read only at the
// start; the Delta controls move only on a stored moving source (followDeltas).
constexpr LiveControl<LineFrame> kLive[] = {
    {kXTilingSlot, &LineFrame::xTiles},
    {kYTilingSlot, &LineFrame::yTiles},
    {kSymmetrySlot, &LineFrame::symmetry},
    {kSweepSlot, &LineFrame::sweep},
};

// A live Delta control sets the step of a pair of corners on one axis, keeping the sign the
// first corner of the pair moves with (+ when it stands).
void followDelta(ModuleInstance& m, int slot, IntPoint* velocities, int first, int second,
                 bool yAxis) {
    if (!isControlLive(m, slot))
        return;
    const int32_t v = evaluateControl(m, slot);
    int32_t IntPoint::*axis = yAxis ? &IntPoint::y : &IntPoint::x;
    const int32_t step = velocities[first].*axis < 0 ? saturateToInt32(-int64_t(v)) : v;
    velocities[first].*axis = step;
    velocities[second].*axis = step;
}

void followDeltas(ModuleInstance& m, LineState& s) {
    followDelta(m, kSlotDeltaX1, s.velocities, 0, 3, false);
    followDelta(m, kSlotDeltaY1, s.velocities, 0, 3, true);
    followDelta(m, kSlotDeltaX2, s.velocities, 1, 2, false);
    followDelta(m, kSlotDeltaY2, s.velocities, 1, 2, true);
}

void initialise(ModuleInstance& m, LineState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    const IntPoint delta1{v[kSlotDeltaX1], v[kSlotDeltaY1]};
    const IntPoint delta2{v[kSlotDeltaX2], v[kSlotDeltaY2]};
    s.velocities[0] = s.velocities[3] = delta1;
    s.velocities[1] = s.velocities[2] = delta2;
    // 64 bits: the product of a control value and a surface size.
    const IntPoint a{int32_t(int64_t(v[kSlotX1]) * m.width / 100),
                     int32_t(int64_t(v[kSlotY1]) * m.height / 100)};
    const IntPoint b{int32_t(int64_t(v[kSlotX2]) * m.width / 100),
                     int32_t(int64_t(v[kSlotY2]) * m.height / 100)};
    s.restartTick = now(m) + uint32_t(v[kDurationSlot]) * 1000u;
    s.currentFrame = {v[kSymmetrySlot], v[kSweepSlot],    v[kXTilingSlot],
                      v[kYTilingSlot],  v[kTileTypeSlot], 0};
    restartTrail(s.trail, saturateToInt32(int64_t(v[kSlotTrailLength]) * 3));
    s.stripColours = v[kSlotColors];
    s.stripType = v[kSlotType];
    s.stripOffset = v[kSlotOffset];
    s.stripShift = 0;
    s.stripFlip = 0;
    s.centerX = m.width >> 1;
    s.centerY = m.height >> 1;
    s.maxX = m.width + kMargin;
    s.minX = -kMargin;
    s.maxY = m.height + kMargin;
    s.minY = -kMargin;
    // The band starts between the segment A-B and the same segment one step back.
    s.corners[0] = a;
    s.corners[1] = b;
    s.corners[2] = {b.x - delta2.x, b.y - delta2.y};
    s.corners[3] = {a.x - delta1.x, a.y - delta1.y};
    for (int i = 0; i < kLineCorners; ++i) {
        s.eraserCorners[i] = s.corners[i];
        s.eraserVelocities[i] = s.velocities[i];
    }
    s.colourIndex = 0;
    s.colourStep = 1;
}

// One axis of one corner: the step is taken when it lands inside [lo, hi), else refused and
// reversed.
void bounceAxis(int32_t& coordinate, int32_t& step, int32_t lo, int32_t hi) {
    const int64_t n = int64_t(coordinate) + step;
    if (n >= lo && n < hi)
        coordinate = int32_t(n);
    else
        step = saturateToInt32(-int64_t(step));
}

void moveCorners(const LineState& s, IntPoint* corners, IntPoint* velocities) {
    for (int i = 0; i < kLineCorners; ++i) {
        bounceAxis(corners[i].x, velocities[i].x, s.minX, s.maxX);
        bounceAxis(corners[i].y, velocities[i].y, s.minY, s.maxY);
    }
}

// The point at fraction j / n of the way from `from` to `to`, truncated toward zero.
IntPoint along(IntPoint from, IntPoint to, int32_t j, int32_t n) {
    return {int32_t((int64_t(from.x) * (n - j) + int64_t(to.x) * j) / n),
            int32_t((int64_t(from.y) * (n - j) + int64_t(to.y) * j) / n)};
}

// The palette index of strip k. Type 1 alternates between the shifted run k + stripShift and the
// falling run 235 - k; either may leave 0..235, and the drawing layer shows such an index (passed
// on in 16 bits) as the palette's first entry.
int32_t stripIndex(LineState& s, int32_t k) {
    if (s.stripType != 1)
        return k % kModuleColourCount;
    s.stripFlip = 1 - s.stripFlip;
    if (s.stripFlip == 1)
        return int32_t(uint32_t(k % kModuleColourCount) + uint32_t(s.stripShift));
    return kModuleColourCount - 1 - k;
}

// Fills one placed quadrilateral p0..p3 (p0-p1 and p3-p2 its long sides): whole with the selected
// pen and brush, or as stripColours - 1 strips across the long sides in the strips' own colours.
void fillQuadrilateral(DrawContext& dc, LineState& s, const IntPoint* p) {
    if (s.stripColours == 1) {
        polygon(dc, p, kLineCorners);
        return;
    }
    const int32_t n = s.stripColours - 1;  // below 1 (a damaged Colors) cuts no strip
    for (int32_t k = 0; k < n; ++k) {
        const ColorRef colour = paletteIndex(uint32_t(stripIndex(s, k)));
        const IntPoint strip[kLineCorners] = {along(p[1], p[0], k, n), along(p[2], p[3], k, n),
                                              along(p[2], p[3], k + 1, n),
                                              along(p[1], p[0], k + 1, n)};
        const DrawObject pen = createPen(dc, PenStyle::Solid, 1, colour);
        const DrawObject brush = createSolidBrush(dc, colour);
        const DrawObject oldPen = selectObject(dc, pen);
        const DrawObject oldBrush = selectObject(dc, brush);
        polygon(dc, strip, kLineCorners);
        selectObject(dc, oldPen);
        selectObject(dc, oldBrush);
        deleteObject(dc, pen);
        deleteObject(dc, brush);
    }
}

// The symmetric copies about the surface's middle, each in every drawn tile.
void drawQuadrilateral(ModuleInstance& m, LineState& s, const IntPoint* corners,
                       const LineFrame& f) {
    const TileGrid grid = makeTileGrid(m.width, m.height, f.xTiles, f.yTiles, f.tileType, false);
    const SymmetryCopies copies = makeSymmetry(f.symmetry, f.sweep, {s.centerX, s.centerY});
    IntPoint turned[kLineCorners];
    forEachSymmetricCopy(copies, {corners, kLineCorners}, turned, [&](auto figure) {
        forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
            IntPoint placed[kLineCorners];
            placePoints(grid, figure, column, row, placed);
            fillQuadrilateral(*m.dc, s, placed);
        });
    });
}

// The eraser replays the corners and the frame of a trail's length ago in black (strips keep
// their own colours, so a cut band leaves its trail).
void eraserStep(ModuleInstance& m, LineState& s, const LineFrame& f) {
    moveCorners(s, s.eraserCorners, s.eraserVelocities);
    selectObject(*m.dc, stockObject(StockObject::BlackBrush));
    drawQuadrilateral(m, s, s.eraserCorners, f);
}

void eraseTrail(ModuleInstance& m, LineState& s) {
    while (const LineFrame* f = nextLeftOverFrame(m, s.trail))
        eraserStep(m, s, *f);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    makeTrailState<LineState>(*m);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (LineState* s = runState<LineState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    LineState* s = runState<LineState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    DrawContext& dc = *m->dc;

    s->colourIndex += s->colourStep;
    if (s->colourIndex == kModuleColourCount - 1 || s->colourIndex == 0)
        s->colourStep = -s->colourStep;
    followDeltas(*m, *s);
    followLiveControls(*m, s->currentFrame, kLive);

    storeFrame(s->trail, s->currentFrame);
    moveCorners(*s, s->corners, s->velocities);
    selectObject(dc, stockObject(StockObject::NullPen));
    const DrawObject brush = createSolidBrush(dc, paletteIndex(uint32_t(s->colourIndex)));
    selectObject(dc, brush);
    drawQuadrilateral(*m, *s, s->corners, s->currentFrame);
    selectObject(dc, stockObject(StockObject::BlackBrush));
    deleteObject(dc, brush);

    s->stripFlip = s->trail.framesDrawn % 2;
    s->stripShift = int32_t(uint32_t(s->stripShift) + uint32_t(s->stripOffset));

    if (const LineFrame* old = advanceTrail(s->trail))
        eraserStep(*m, *s, *old);

    // Across the tick count's wrap (docs/DEVIATIONS.md, "Line, Polygon and Wipe timing").
    if (tickAfter(now(*m), s->restartTick)) {
        eraseTrail(*m, *s);
        initialise(*m, *s);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (LineState* s = runState<LineState>(*m))
        eraseTrail(*m, *s);
    releaseState<LineState>(*m);
    return 0;
}

}  // namespace

extern const ModuleEntries kLineEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
