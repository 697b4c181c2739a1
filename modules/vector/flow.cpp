// Flow: Depth rings, each a regular polygon of Sides corners, whose centres swing sideways along
// two sine waves and whose corners turn by an amount that varies from ring to ring. With all
// three rotations 0 at a start the rings grow from the centre outward like a funnel; otherwise
// they are equal slices of a tube that turns in space, seen through the perspective camera. Every
// frame the phases advance, so the tunnel writhes. A frame's outlines stay for Trail Length
// frames and are then drawn over in black; each ring keeps its palette colour from frame to
// frame, so the palette animation runs the colours along the tunnel.
#include "modules/vector/flow.h"

#include <algorithm>
#include <cmath>

#include "framework/module_kit.h"
#include "modules/vector/solid_pen.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace flow;

constexpr float kRateScale = 0.005f;         // X Rate, Y Rate: radians per ring and per frame
constexpr float kTurnScale = 0.0033333334f;  // Rotate Rate / 300
constexpr double kSpanScale = 0.01;          // X Span, Y Span: percent of the width, height
constexpr float kFluxOffset = 3.0f;
constexpr float kRotationScale = 0.001f;  // X, Y, Z Rotation: radians per frame
constexpr int32_t kSpacingScale = 20;
constexpr float kFullTurn = 6.2831855f;
constexpr float kTubeRadius = 0.33333334f;  // the tube's rings: a third of the base radius
constexpr double kEyeZ = -500.0;
constexpr double kFocal = 400.0;
constexpr int32_t kFarthest = 8192;  // a tube ring with a corner beyond this is not drawn

constexpr ControlRow kRows[] = {
    {kSlotSides, 0, "Sides", 3, 20, 3, 20, 5, true},
    {kSlotThickness, 1, "Thickness", 1, 50, 1, 50, 1, true},
    {kSlotXRate, 2, "X Rate", -100, 100, -100, 100, 15, true},
    {kSlotYRate, 3, "Y Rate", -100, 100, -100, 100, 11, true},
    {kSlotRotateRate, 4, "Rotate Rate", -100, 100, -100, 100, 1, true},
    {kSlotDepth, 8, "Depth", 1, 198, 1, 198, 32, true},
    {kSlotXSpan, 6, "X Span", 1, 50, 1, 50, 20, true},
    {kSlotYSpan, 7, "Y Span", 1, 50, 1, 50, 20, true},
    {kDurationSlot, 5, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kClipTilesSlot, -1, "Clip Tiles", 0, 1, 0, 1, 1, false},
    {kSlotFlux, 14, "Flux", 1, 50, 1, 50, 25, true},
    {kSlotTrailLength, 15, "Trail Length", 1, 30, 1, 30, 1, false},
    {kSlotXRotation, 16, "X Rotation", -100, 100, -100, 100, 0, true},
    {kSlotYRotation, 17, "Y Rotation", -100, 100, -100, 100, 0, true},
    {kSlotZRotation, 18, "Z Rotation", -100, 100, -100, 100, 0, true},
    {kSlotSpacing, 19, "Spacing", 0, 100, 0, 100, 25, true},
    kDrawStartRow,
    kDrawStopRow,
};

float rateOf(Framework&, float v) {
    return v * kRateScale;
}
float turnRateOf(Framework&, float v) {
    return v * kTurnScale;
}
float fluxOf(Framework&, float v) {
    return v + kFluxOffset;
}
float rotationOf(Framework&, float v) {
    return v * kRotationScale;
}

// The controls that may move every frame, into the current frame (the spans and the spacing
// follow them) and the state; the base radius stays as the start made it.
constexpr LiveControl<FlowFrame> kLiveFrame[] = {
    {kSlotSides, &FlowFrame::sides},
    {kSlotThickness, &FlowFrame::thickness},
    {kSlotXRate, &FlowFrame::xRate, rateOf},
    {kSlotYRate, &FlowFrame::yRate, rateOf},
    {kSlotRotateRate, &FlowFrame::turnRate, turnRateOf},
    {kSlotDepth, &FlowFrame::depth},
};
constexpr LiveControl<FlowFrame> kLiveTiles[] = {
    {kXTilingSlot, &FlowFrame::xTiles},
    {kYTilingSlot, &FlowFrame::yTiles},
    {kSlotFlux, &FlowFrame::flux, fluxOf},
};
constexpr LiveControl<FlowState> kLiveRotations[] = {
    {kSlotXRotation, &FlowState::xTurnRate, rotationOf},
    {kSlotYRotation, &FlowState::yTurnRate, rotationOf},
    {kSlotZRotation, &FlowState::zTurnRate, rotationOf},
};

// A swing amplitude in pixels: a percentage of the screen's extent (in double precision, so
// that X Span 20 of 200 pixels is 40, not 39.999998).
float spanOf(float v, int32_t extent) {
    return float(double(v) * kSpanScale * double(extent));
}

int32_t spacingOf(float v) {
    return saturateToInt32(int64_t(truncToInt(v)) * kSpacingScale);
}

void initialise(ModuleInstance& m, FlowState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    std::fill(s.history.get(), s.history.get() + kFlowHistorySize, FlowFrame{});
    FlowFrame& f = s.history[0];
    f.sides = v[kSlotSides];
    f.thickness = v[kSlotThickness];
    f.xRate = float(v[kSlotXRate]) * kRateScale;
    f.yRate = float(v[kSlotYRate]) * kRateScale;
    f.turnRate = float(v[kSlotRotateRate]) * kTurnScale;
    f.depth = v[kSlotDepth];
    f.xSpan = spanOf(float(v[kSlotXSpan]), m.width);
    f.ySpan = spanOf(float(v[kSlotYSpan]), m.height);
    f.xTiles = v[kXTilingSlot];
    f.yTiles = v[kYTilingSlot];
    f.tileType = v[kTileTypeSlot];
    f.flux = float(v[kSlotFlux]) + kFluxOffset;
    f.spacing = spacingOf(float(v[kSlotSpacing]));
    s.restartTick = now(m) + uint32_t(v[kDurationSlot]) * 1000u;
    s.clipTiles = v[kClipTilesSlot];
    // Kept to its range: the history holds 30 old frames (docs/DEVIATIONS.md, "Counts of the
    // three-dimensional kinds").
    s.trailLength = std::clamp(v[kSlotTrailLength], 1, kFlowHistorySize - 1);
    s.xTurnRate = float(v[kSlotXRotation]) * kRotationScale;
    s.yTurnRate = float(v[kSlotYRotation]) * kRotationScale;
    s.zTurnRate = float(v[kSlotZRotation]) * kRotationScale;
    // Decided here only: rotations that move later do not switch the mode.
    s.solid = std::abs(s.xTurnRate) > 0.0001f || std::abs(s.yTurnRate) > 0.0001f ||
              std::abs(s.zTurnRate) > 0.0001f;
    s.centerX = m.width >> 1;
    s.centerY = m.height >> 1;
    s.screenWidth = m.width;
    s.screenHeight = m.height;
    CameraSetView(s.camera, Rect{0, 0, m.width, m.height});
    s.camera.eyeZ = kEyeZ;
    s.camera.focal = kFocal;
    s.ringRadius = float(
        std::max(int64_t(truncToInt(f.ySpan)) + m.height, int64_t(truncToInt(f.xSpan)) + m.width));
    s.colourIndex = 0;
    s.colourStep = 1;
}

void followControls(ModuleInstance& m, FlowState& s) {
    FlowFrame& f = s.history[0];
    followLiveControls(m, f, kLiveFrame);
    if (isControlLive(m, kSlotXSpan))
        f.xSpan = spanOf(evaluateControlFloat(m, kSlotXSpan), m.width);
    if (isControlLive(m, kSlotYSpan))
        f.ySpan = spanOf(evaluateControlFloat(m, kSlotYSpan), m.height);
    followLiveControls(m, f, kLiveTiles);
    followLiveControls(m, s, kLiveRotations);
    if (isControlLive(m, kSlotSpacing))
        f.spacing = spacingOf(evaluateControlFloat(m, kSlotSpacing));
}

// A frame's ring count, kept to 0..198 (0: a cleared frame, which has no rings): a live Depth
// past its range multiplies the work and a negative one counts no ring (docs/DEVIATIONS.md,
// "Counts of the three-dimensional kinds").
int32_t ringsOf(const FlowFrame& f) {
    return std::clamp(f.depth, 0, kFlowMaxDepth);
}

// The corners of ring i of frame f (n: the rings of this drawing); false when the ring is not
// drawn (a tube ring with a corner hidden by the camera, exactly at (0, 0), or far off).
bool ringCorners(const FlowState& s, const FlowFrame& f, int32_t i, int32_t n, IntPoint* corners,
                 int32_t& count) {
    // At most the 20 corners the buffer holds (docs/DEVIATIONS.md, "Counts of the
    // three-dimensional kinds").
    count = std::clamp(f.sides, 3, kFlowMaxSides);
    const float fi = float(i);
    const int32_t centreX = saturateToInt32(
        int64_t(s.centerX) + truncToInt(std::sin(double(fi * f.xRate + f.xPhase)) * f.xSpan));
    const int32_t centreY = saturateToInt32(
        int64_t(s.centerY) + truncToInt(std::sin(double(fi * f.yRate + f.yPhase)) * f.ySpan));
    const double turn =
        double(fi * f.turnRate) + std::sin(double(fi / f.flux)) + double(f.turnPhase);
    const float r = s.solid ? s.ringRadius * kTubeRadius : fi * s.ringRadius / float(f.depth);
    const float step = kFullTurn / float(count);
    float a = 0.0f;
    for (int32_t j = 0; j < count; ++j, a += step) {
        corners[j] = {
            saturateToInt32(int64_t(truncToInt(std::sin(double(a) + turn) * r)) + centreX),
            saturateToInt32(int64_t(truncToInt(std::cos(double(a) + turn) * r)) + centreY)};
    }
    if (!s.solid)
        return true;
    const int64_t z = int64_t(i) * f.spacing - int64_t(n) * f.spacing / 2;
    for (int32_t j = 0; j < count; ++j) {
        WorldPoint p{double(int64_t(corners[j].x) - s.centerX),
                     double(int64_t(corners[j].y) - s.centerY), double(z)};
        Rotate3D(p, f.xAngle, f.yAngle, f.zAngle);
        const Projection at = CameraProject(s.camera, p);
        if (at.hidden || (at.screenX == 0 && at.screenY == 0) ||
            absSaturated(at.screenX) > kFarthest || absSaturated(at.screenY) > kFarthest)
            return false;
        corners[j] = {at.screenX, at.screenY};
    }
    return true;
}

// Ring i of frame f as an outline (the null brush is selected), in one piece without tiles,
// else in every drawn tile.
void drawRing(ModuleInstance& m, const FlowState& s, const FlowFrame& f, int32_t i, int32_t n) {
    IntPoint corners[kFlowMaxSides];
    int32_t count = 0;
    if (!ringCorners(s, f, i, n, corners, count))
        return;
    if (f.xTiles == 1 && f.yTiles == 1) {
        polygon(*m.dc, corners, size_t(count));
        return;
    }
    const TileGrid grid = makeTileGrid(s.screenWidth, s.screenHeight, f.xTiles, f.yTiles,
                                       f.tileType, s.clipTiles != 0);
    forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
        IntPoint placed[kFlowMaxSides];
        placePoints(grid, {corners, size_t(count)}, column, row, placed);
        polygon(*m.dc, placed, size_t(count));
    });
}

// Ring i of frame f with a solid pen of f's thickness, then the stock pen back.
void strokeRing(ModuleInstance& m, const FlowState& s, const FlowFrame& f, int32_t i, int32_t n,
                ColorRef colour) {
    drawWithSolidPen(*m.dc, f.thickness, colour, [&] { drawRing(m, s, f, i, n); });
}

// Ring by ring, the old frame's ring drawn over in black and (when `drawCurrent`) the current
// frame's drawn in its colour: ring i takes the ramp's i + 1-th step from the state's start, so
// every frame gives each ring the same colour.
void drawTunnel(ModuleInstance& m, const FlowState& s, const FlowFrame& current,
                const FlowFrame& old, bool drawCurrent) {
    const int32_t currentRings = ringsOf(current), oldRings = ringsOf(old);
    const int32_t n = std::max(currentRings, oldRings);
    int32_t c = s.colourIndex, e = s.colourStep;
    for (int32_t i = 0; i < n; ++i) {
        c += e;
        if (c >= 235) {
            c = 235;
            e = -e;
        }
        if (c <= 0) {
            c = 0;
            e = -e;
        }
        if (i < oldRings)
            strokeRing(m, s, old, i, n, rgb(0, 0, 0));
        if (drawCurrent && i < currentRings)
            strokeRing(m, s, current, i, n, paletteIndex(uint32_t(c)));
    }
}

// The frame due to be erased next drawn over in black (at a restart and at close).
void eraseDueFrame(ModuleInstance& m, const FlowState& s) {
    drawTunnel(m, s, s.history[0], s.history[s.trailLength], false);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    FlowState* s = makeState<FlowState>(*m);
    if (s)
        s->history = makeArray<FlowFrame>(kFlowHistorySize);
    if (!s || !s->history) {
        reportProblem(*m, kNoBuffersText);
        releaseState<FlowState>(*m);
        return 0;
    }
    s->camera = CameraCreate();
    CameraSetView(s->camera, Rect{0, 0, m->width, m->height});
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (FlowState* s = runState<FlowState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    FlowState* s = runState<FlowState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    followControls(*m, *s);
    selectObject(*m->dc, stockObject(StockObject::NullBrush));
    drawTunnel(*m, *s, s->history[0], s->history[s->trailLength], true);

    std::copy_backward(s->history.get(), s->history.get() + kFlowHistorySize - 1,
                       s->history.get() + kFlowHistorySize);
    FlowFrame& f = s->history[0];
    f.xPhase += f.xRate;
    f.yPhase += f.yRate;
    f.turnPhase += f.turnRate;
    f.xAngle += s->xTurnRate;
    f.yAngle += s->yTurnRate;
    f.zAngle += s->zTurnRate;

    // Compared across the tick count's wrap (docs/DEVIATIONS.md, "Whip restart"). Only the frame
    // due next is erased: older trail frames stay on the screen.
    if (tickAfter(now(*m), s->restartTick)) {
        eraseDueFrame(*m, *s);
        initialise(*m, *s);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (FlowState* s = runState<FlowState>(*m); s && m->framework->running.load())
        eraseDueFrame(*m, *s);
    releaseState<FlowState>(*m);
    return 0;
}

}  // namespace

extern const ModuleEntries kFlowEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
