// Whip: a set of control points bounces around a box reaching 70 pixels past the screen's edges;
// consecutive groups of four points are cubic curves, the whips, drawn every frame with the shape
// pen, so each whip is a braid of spinning polygons whose size pulses along the curve and whose
// colour ramps up and down the palette along its length. The module keeps a history of its last
// frames and, Trail Length frames later, replays each one exactly in black, so every whip leaves a
// trail of fixed length. Every Duration seconds the rest of the trail is wiped and new points
// start.
#include "modules/vector/whip.h"

#include <algorithm>
#include <cmath>

#include "framework/module_kit.h"
#include "modules/vector/bouncing_points.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace whip;

constexpr float kLevelPhaseScale = 0.033333335f;  // Frequency / 30
constexpr float kPhaseScale = 0.0033333334f;      // Offset / 300
constexpr float kStartPhase = -10000.0f;
constexpr int32_t kBoxMargin = 70;

constexpr ControlRow kRows[] = {
    {kSlotWhips, 0, "Whips", 1, 20, 1, 20, 1, false},
    {kSlotTrailLength, 2, "Trail Length", 1, 100, 1, 100, 2, false},
    {kSlotSpeed, 4, "Speed", 1, 320, 1, 320, 6, true},
    {kDurationSlot, 5, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSymmetrySlot, 1, "Symmetry", 1, 32, 1, 32, 1, true},
    {kSweepSlot, -1, "Sweep", 1, 360, 1, 360, 360, true},
    {kSlotAngularity, 14, "Angularity", 1, 100, 1, 100, 60, false},
    {kSlotDensity, 15, "Density", 1, 1000, 1, 1000, 100, false},
    {kSlotFrequency, 16, "Frequency", 1, 30, 1, 30, 8, true},
    {kSlotOffset, 17, "Offset", 1, 30, 1, 30, 2, true},
    {kPenTypeSlot, 8, "Type", 0, 17, 0, 17, 2, false},
    {kPenDiameterSlots[0], 3, "Diameter", 1, 200, 1, 200, 60, true},
    {kPenRotationSlots[0], 6, "Rotation", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[0], 7, "Sides", 1, 10, 1, 10, 4, false},
    {kPenDiameterSlots[1], 20, "Diameter (2)", 1, 200, 1, 200, 60, true},
    {kPenRotationSlots[1], 21, "Rotation  (2)", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[1], 22, "Sides (2)", 1, 10, 1, 10, 4, false},
    {kPenDiameterSlots[2], 23, "Diameter (3)", 1, 200, 1, 200, 60, true},
    {kPenRotationSlots[2], 24, "Rotation  (3)", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[2], 25, "Sides (3)", 1, 10, 1, 10, 4, false},
    kDrawStartRow,
    kDrawStopRow,
};

// The phase steps from a (truncated) control value.
float levelPhaseStepOf(Framework&, float v) {
    return float(truncToInt(v)) * kLevelPhaseScale;
}
float phaseStepOf(Framework&, float v) {
    return float(truncToInt(v)) * kPhaseScale;
}

// The controls that may move every frame, into the frame record; the pen's follow them.
constexpr LiveControl<WhipFrame> kLive[] = {
    {kSlotSpeed, &WhipFrame::speed},
    {kXTilingSlot, &WhipFrame::xTiles},
    {kYTilingSlot, &WhipFrame::yTiles},
    {kSymmetrySlot, &WhipFrame::symmetry},
    {kSweepSlot, &WhipFrame::sweep},
    {kSlotFrequency, &WhipFrame::levelPhaseStep, levelPhaseStepOf},
    {kSlotOffset, &WhipFrame::phaseStep, phaseStepOf},
};

BounceBox bounceBox(const WhipState& s) {
    return {s.minX, s.maxX, s.minY, s.maxY};
}

void initialise(ModuleInstance& m, WhipState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    WhipFrame& f = s.currentFrame;
    // Kept to their ranges: the point arrays and the history are sized by them
    // (docs/DEVIATIONS.md, "Counts of the pen kinds").
    s.whips = std::clamp(v[kSlotWhips], 1, 20);
    restartTrail(s.trail, std::clamp(v[kSlotTrailLength], 1, kWhipKeepsTrail));
    f.speed = v[kSlotSpeed];
    s.restartTick = now(m) + uint32_t(v[kDurationSlot]) * 1000u;
    f.xTiles = v[kXTilingSlot];
    f.yTiles = v[kYTilingSlot];
    f.tileType = v[kTileTypeSlot];
    f.symmetry = v[kSymmetrySlot];
    f.sweep = v[kSweepSlot];
    // At least 1: each curve step divides by it (docs/DEVIATIONS.md, "Counts of the pen kinds").
    s.angularity = std::max(v[kSlotAngularity], 1);
    s.density = v[kSlotDensity];
    f.levelPhaseStep = float(v[kSlotFrequency]) * kLevelPhaseScale;
    f.phaseStep = float(v[kSlotOffset]) * kPhaseScale;
    ShapePenInit(*m.framework, *m.dc, readPenSettings(m), s.density, f.pen);
    f.phase = kStartPhase;
    s.pointCount = s.whips * 2 + 4;
    s.centerX = m.width >> 1;
    s.centerY = m.height >> 1;
    s.maxX = m.width + kBoxMargin;
    s.minX = -kBoxMargin;
    s.maxY = m.height + kBoxMargin;
    s.minY = -kBoxMargin;
    scatterPoints(*m.framework, m.width, m.height, s.points, s.velocities, s.pointCount);
    std::copy(s.points, s.points + s.pointCount, s.eraserPoints);
    std::copy(s.velocities, s.velocities + s.pointCount, s.eraserVelocities);
    s.colourIndex = 0;
    s.colourStep = 1;
}

// One curve through q[0..3] in angularity steps, each a pen stroke back to the step before; the
// pen's sizes pulse, its figures turn and (unless erasing) the colour walks one index per step.
// `g` is a working copy of the frame record; `spin` the frame record's own pen spins.
void drawCurve(const WhipState& s, const IntPoint* q, WhipFrame& g, const float* spin, int32_t c,
               int32_t e, bool black) {
    float d[kPenLevels];
    std::copy(g.pen.diameter, g.pen.diameter + kPenLevels, d);
    const int32_t a = s.angularity;
    const float af = float(a);
    IntPoint previous = q[0];
    for (int32_t t = 0; t <= a; ++t) {
        const float tf = float(t), rest = float(a - t);
        float x[4], y[4];
        for (int j = 0; j < 4; ++j) {
            x[j] = float(q[j].x);
            y[j] = float(q[j].y);
        }
        for (int n = 3; n >= 1; --n) {
            for (int j = 0; j < n; ++j) {
                x[j] = (rest * x[j] + tf * x[j + 1]) / af;
                y[j] = (rest * y[j] + tf * y[j + 1]) / af;
            }
        }
        for (int i = 0; i < kPenLevels; ++i)
            g.pen.diameter[i] =
                d[i] * 0.66f + d[i] * 0.33f * std::sin(float(i) * g.levelPhaseStep + g.phase);
        ColorRef colour = rgb(0, 0, 0);
        if (!black) {
            c += e;
            if (c >= 235) {
                c = 235;
                e = -e;
            }
            if (c <= 0) {
                c = 0;
                e = -e;
            }
            colour = paletteIndex(uint32_t(c));
        }
        const IntPoint point{truncToInt(x[0]), truncToInt(y[0])};
        ShapePenSelect(g.pen, colour);
        ShapePenLine(point.x, point.y, previous.x, previous.y, g.pen);
        ShapePenRelease(g.pen);
        previous = point;
        for (int i = 0; i < kPenLevels; ++i)
            g.pen.angle[i] += spin[i];
        g.phase += g.phaseStep;
    }
}

// All whips of a point set with the frame record `f` (the state's currentFrame: each whip's size
// pulse starts where the one before left it): in each symmetric copy, the curves through points
// 0..3, 2..5, ... in every drawn tile, each tile from a fresh copy of the record. A Symmetry or
// tile count driven below 1 counts as 1 (docs/DEVIATIONS.md, "Live tiling and Symmetry below 1").
void drawWhips(ModuleInstance& m, WhipState& s, const IntPoint* points, int32_t c, int32_t e,
               bool black) {
    WhipFrame& f = s.currentFrame;
    const TileGrid grid = makeTileGrid(m.width, m.height, f.xTiles, f.yTiles, f.tileType, false);
    const SymmetryCopies copies = makeSymmetry(f.symmetry, f.sweep, {s.centerX, s.centerY});
    IntPoint turned[kWhipMaxPoints];
    forEachSymmetricCopy(
        copies, {points, size_t(s.pointCount)}, turned, [&](std::span<const IntPoint> figure) {
            for (int32_t k = 0; k < s.whips; k += 2) {
                forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
                    IntPoint placed[4];
                    placePoints(grid, figure.subspan(size_t(k), 4), column, row, placed);
                    WhipFrame g = f;
                    drawCurve(s, placed, g, f.pen.spin, c, e, black);
                });
                f.phase += f.phaseStep;
            }
        });
}

// Replays the stored frame f in black with the eraser points; currentFrame is left holding f.
void eraseFrame(ModuleInstance& m, WhipState& s, const WhipFrame& f) {
    s.currentFrame = f;
    bouncePoints(s.eraserPoints, s.eraserVelocities, s.pointCount, s.currentFrame.speed,
                 bounceBox(s));
    drawWhips(m, s, s.eraserPoints, 0, 0, true);
}

// Erases what is left of the trail (before a restart and at close).
void eraseTrail(ModuleInstance& m, WhipState& s) {
    while (const WhipFrame* f = nextLeftOverFrame(m, s.trail))
        eraseFrame(m, s, *f);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    makeTrailState<WhipState>(*m);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (WhipState* s = runState<WhipState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    WhipState* s = runState<WhipState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;

    s->colourIndex += s->colourStep;
    if (s->colourIndex > 234) {
        s->colourIndex = 235;
        s->colourStep = -s->colourStep;
    }
    if (s->colourIndex < 1) {
        s->colourIndex = 0;
        s->colourStep = -s->colourStep;
    }
    WhipFrame& f = s->currentFrame;
    followLiveControls(*m, f, kLive);
    followPenControls(*m, f.pen, nullptr);
    for (int i = 0; i < kPenLevels; ++i) {
        s->angleSum[i] += f.pen.spin[i];
        f.pen.angle[i] = s->angleSum[i];
    }

    storeFrame(s->trail, f);
    bouncePoints(s->points, s->velocities, s->pointCount, f.speed, bounceBox(*s));
    drawWhips(*m, *s, s->points, s->colourIndex, s->colourStep, false);

    // The black replay comes after the new frame: where an old stroke crosses a new one, the
    // black covers the new one. The frame drawn stays the current one.
    if (const WhipFrame* old = advanceTrail(s->trail)) {
        const WhipFrame kept = f;
        eraseFrame(*m, *s, *old);
        s->currentFrame = kept;
    }

    // Compared across the tick count's wrap (docs/DEVIATIONS.md, "Whip restart").
    if (tickAfter(now(*m), s->restartTick)) {
        eraseTrail(*m, *s);
        initialise(*m, *s);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (WhipState* s = runState<WhipState>(*m))
        eraseTrail(*m, *s);
    releaseState<WhipState>(*m);
    return 0;
}

}  // namespace

extern const ModuleEntries kWhipEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
