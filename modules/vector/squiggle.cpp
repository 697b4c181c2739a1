// Squiggle: at each start a curve of Points points is built whose x, y and z are sines running
// through Lathe X, Lathe Y and Lathe Z radians from random phases, a three-dimensional Lissajous
// figure. Every frame the curve is turned a little further about the three axes, seen through
// the perspective camera, drawn as a polyline in one palette colour that ramps up and down from
// frame to frame, repeated about the screen's centre and tiled. Three times Trail Length frames
// later each frame is replayed exactly in black, so the curve leaves a trail of fixed length;
// every Duration seconds the rest of the trail is wiped and a new curve is built.
#include "modules/vector/squiggle.h"

#include <algorithm>
#include <cmath>

#include "framework/module_kit.h"
#include "modules/vector/projected_lines.h"
#include "modules/vector/solid_pen.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace squiggle;

constexpr float kTurnScale = 0.00033333333f;  // radians per frame per unit of a Rotate control
constexpr float kPhaseTurn = 6.28f;           // the random starting phases' range
constexpr double kEyeZ = -3000.0;
constexpr double kFocal = 3000.0;

constexpr ControlRow kRows[] = {
    {kSlotPoints, 0, "Points", 2, 400, 2, 400, 40, false},
    {kSlotLatheX, 1, "Lathe X", 2, 100, 2, 100, 9, false},
    {kSlotLatheY, 2, "Lathe Y", 2, 100, 2, 100, 25, false},
    {kSlotLatheZ, 3, "Lathe Z", 2, 100, 2, 100, 22, false},
    {kSlotRadius, 4, "Radius", 0, 100, 0, 100, 90, false},
    {kSlotRotateX, 5, "Rotate X", 0, 500, 0, 500, 32, true},
    {kSlotRotateY, 6, "Rotate Y", 0, 500, 0, 500, 27, true},
    {kSlotRotateZ, 7, "Rotate Z", 0, 500, 0, 500, 16, true},
    {kDurationSlot, 16, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSymmetrySlot, 14, "Symmetry", 1, 20, 1, 20, 3, true},
    {kSweepSlot, -1, "Sweep", 1, 360, 1, 360, 360, true},
    {kSlotWidth, 15, "Width", 1, 50, 1, 50, 1, false},
    {kSlotTrailLength, 8, "Trail Length", 1, 100, 1, 100, 100, false},
    kDrawStartRow,
    kDrawStopRow,
};

float turnRateOf(Framework&, float v) {
    return v * kTurnScale;
}

// The controls that may move every frame: the turn rates into the state, the tiling and the
// symmetric copies into the current frame.
constexpr LiveControl<SquiggleState> kLiveRates[] = {
    {kSlotRotateX, &SquiggleState::turnRateX, turnRateOf},
    {kSlotRotateY, &SquiggleState::turnRateY, turnRateOf},
    {kSlotRotateZ, &SquiggleState::turnRateZ, turnRateOf},
};
constexpr LiveControl<SquiggleFrame> kLiveFrame[] = {
    {kXTilingSlot, &SquiggleFrame::xTiles},
    {kYTilingSlot, &SquiggleFrame::yTiles},
    {kSymmetrySlot, &SquiggleFrame::symmetry},
    {kSweepSlot, &SquiggleFrame::sweep},
};

// Builds the curve of pointCount points with spans lathe[3] and amplitude `a` (draws three
// random phases, x first). Without memory the module has no curve and draws nothing.
void buildCurve(ModuleInstance& m, SquiggleState& s, const int32_t* lathe, double a) {
    float phase[3];
    for (float& p : phase)
        p = unitRandom(*m.framework) * kPhaseTurn;
    const size_t n = size_t(s.pointCount);
    s.curve = makeArray<WorldPoint>(n);
    s.screen = makeArray<IntPoint>(n);
    s.turned = makeArray<IntPoint>(n);
    s.placed = makeArray<IntPoint>(n);
    s.hidden = makeArray<bool>(n);
    if (!s.curve || !s.screen || !s.turned || !s.placed || !s.hidden) {
        s.curve.reset();
        return;
    }
    float advance[3];
    for (int axis = 0; axis < 3; ++axis)
        advance[axis] = float(lathe[axis]) / float(s.pointCount);
    for (size_t k = 0; k < n; ++k) {
        s.curve[k] = {double(truncToInt(std::sin(double(phase[0])) * a)),
                      double(truncToInt(std::sin(double(phase[1])) * a)),
                      double(truncToInt(std::sin(double(phase[2])) * a))};
        for (int axis = 0; axis < 3; ++axis)
            phase[axis] += advance[axis];
    }
}

void initialise(ModuleInstance& m, SquiggleState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    SquiggleFrame& f = s.currentFrame;
    // Kept to their ranges: the curve, its buffers and the history are sized by them, and the
    // curve's amplitude by Radius (docs/DEVIATIONS.md, "Counts of the three-dimensional kinds").
    s.pointCount = std::clamp(v[kSlotPoints], 2, kSquiggleMaxPoints);
    s.turnRateX = float(v[kSlotRotateX]) * kTurnScale;
    s.turnRateY = float(v[kSlotRotateY]) * kTurnScale;
    s.turnRateZ = float(v[kSlotRotateZ]) * kTurnScale;
    s.restartTick = now(m) + uint32_t(v[kDurationSlot]) * 1000u;
    f.xTiles = v[kXTilingSlot];
    f.yTiles = v[kYTilingSlot];
    f.tileType = v[kTileTypeSlot];
    f.symmetry = v[kSymmetrySlot];
    f.sweep = v[kSweepSlot];
    s.penWidth = v[kSlotWidth];
    restartTrail(s.trail, std::clamp(v[kSlotTrailLength], 1, 100) * 3);
    s.centerX = m.width >> 1;
    s.centerY = m.height >> 1;
    const int32_t lathe[3] = {v[kSlotLatheX], v[kSlotLatheY], v[kSlotLatheZ]};
    const int32_t radius = std::clamp(v[kSlotRadius], 0, 100);
    buildCurve(m, s, lathe, double(int64_t(s.centerX) * radius) * 0.01);
    s.camera.eyeZ = kEyeZ;
    s.camera.focal = kFocal;
    f.angleX = f.angleY = f.angleZ = 0.0f;
    s.colourIndex = 0;
    s.colourStep = 1;
}

// The curve turned by frame f's angles and projected, in symmetric copies about the screen's
// centre and tiled, with the pen selected by the caller. Segments with an end the camera hides
// are left out (docs/DEVIATIONS.md, "Hidden points of the wire-frame kinds").
void drawCurve(ModuleInstance& m, SquiggleState& s, const SquiggleFrame& f) {
    if (!s.curve)
        return;
    const size_t n = size_t(s.pointCount);
    for (size_t k = 0; k < n; ++k) {
        WorldPoint p = s.curve[k];
        Rotate3D(p, f.angleX, f.angleY, f.angleZ);
        const Projection screen = CameraProject(s.camera, p);
        s.screen[k] = {screen.screenX, screen.screenY};
        s.hidden[k] = screen.hidden;
    }
    const TileGrid grid = makeTileGrid(m.width, m.height, f.xTiles, f.yTiles, f.tileType, true);
    const SymmetryCopies copies = makeSymmetry(f.symmetry, f.sweep, {s.centerX, s.centerY});
    forEachSymmetricCopy(copies, {s.screen.get(), n}, s.turned.get(),
                         [&](std::span<const IntPoint> copy) {
                             forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
                                 placePoints(grid, copy, column, row, s.placed.get());
                                 polylineOfVisible(*m.dc, s.placed.get(), s.hidden.get(), n);
                             });
                         });
}

// Draws the curve with frame f in a solid pen of the state's width, then puts the stock pen back.
void strokeCurve(ModuleInstance& m, SquiggleState& s, const SquiggleFrame& f, ColorRef colour) {
    drawWithSolidPen(*m.dc, s.penWidth, colour, [&] { drawCurve(m, s, f); });
}

// Erases what is left of the trail with the curve held now, so before a new one is built (at a
// restart and at close).
void eraseTrail(ModuleInstance& m, SquiggleState& s) {
    while (const SquiggleFrame* f = nextLeftOverFrame(m, s.trail))
        strokeCurve(m, s, *f, rgb(0, 0, 0));
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    SquiggleState* s = makeTrailState<SquiggleState>(*m);
    if (!s)
        return 0;
    s->camera = CameraCreate();
    CameraSetView(s->camera, Rect{0, 0, m->width, m->height});
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (SquiggleState* s = runState<SquiggleState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    SquiggleState* s = runState<SquiggleState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;

    s->colourIndex += s->colourStep;
    if (s->colourIndex == 235 || s->colourIndex == 0)
        s->colourStep = -s->colourStep;
    SquiggleFrame& f = s->currentFrame;
    followLiveControls(*m, *s, kLiveRates);
    followLiveControls(*m, f, kLiveFrame);
    f.angleX += s->turnRateX;
    f.angleY += s->turnRateY;
    f.angleZ += s->turnRateZ;

    storeFrame(s->trail, f);
    strokeCurve(*m, *s, f, paletteIndex(uint32_t(s->colourIndex)));
    // The black replay comes after the new frame: where an old curve crosses the new one, the
    // black wins.
    if (const SquiggleFrame* old = advanceTrail(s->trail))
        strokeCurve(*m, *s, *old, rgb(0, 0, 0));

    // Compared across the tick count's wrap (docs/DEVIATIONS.md, "Whip restart").
    if (tickAfter(now(*m), s->restartTick)) {
        eraseTrail(*m, *s);
        initialise(*m, *s);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (SquiggleState* s = runState<SquiggleState>(*m))
        eraseTrail(*m, *s);
    releaseState<SquiggleState>(*m);
    return 0;
}

}  // namespace

extern const ModuleEntries kSquiggleEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
