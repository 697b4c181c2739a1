// Bezier: a set of points wanders diagonally and bounces off a margin around the screen; each
// frame draws cubic curves through them in a colour that walks up and down the palette. A delayed
// copy of the points replays the same moves a trail's length later in black.
#include "modules/vector/bezier.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "framework/control_source.h"
#include "framework/controls.h"
#include "framework/random.h"
#include "framework/render_target.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

enum BezierSlot {
    kSlotBeziers = 0,
    kSlotTrailLength = 2,
    kSlotWidth = 3,
    kSlotSpeed = 4,
    kSlotXCenter = 5,
    kSlotYCenter = 6,
    kSlotDuration = 8,
    kSlotStrength = 9,
    kSlotXTiling = 10,
    kSlotYTiling = 11,
    kSlotTileType = 12,
    kSlotClipTiles = 13,
    kSlotSymmetry = 14,
    kSlotSweep = 15,
    kSlotDrawStart = 30,
    kSlotDrawStop = 31,
};

BezierState* stateOf(ModuleInstance* m) {
    return static_cast<BezierState*>(m->state);
}

uint32_t now(const ModuleInstance* m) {
    return m->framework && m->framework->clock ? tickCount(*m->framework->clock) : 0;
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    struct Row {
        int slot, store;
        const char* name;
        int32_t min, max, lo, hi, def;
        bool animatable;
    };
    static const Row kRows[] = {
        {kSlotBeziers, 0, "Beziers", 1, 20, 1, 20, 1, false},
        {kSlotTrailLength, 2, "Trail Length", 1, 100, 1, 100, 100, false},
        {kSlotWidth, 3, "Width", 1, 200, 1, 200, 12, true},
        {kSlotSpeed, 4, "Speed", 1, 320, 1, 320, 4, true},
        {kSlotXCenter, -1, "X Center", 0, 100, 0, 100, 50, true},
        {kSlotYCenter, -1, "Y Center", 0, 100, 0, 100, 50, true},
        {kSlotDuration, 5, "Duration", 1, 1000, 1, 1000, 30, false},
        {kSlotStrength, 9, "Strength", -10, 10, -10, 10, 1, false},
        {kSlotXTiling, 6, "X Tiling", 1, 20, 1, 20, 1, true},
        {kSlotYTiling, 7, "Y Tiling", 1, 20, 1, 20, 1, true},
        {kSlotTileType, 8, "Tile Type", 0, 5, 0, 5, 0, false},
        {kSlotClipTiles, -1, "Clip Tiles", 0, 1, 0, 1, 0, false},
        {kSlotSymmetry, 1, "Symmetry", 1, 32, 1, 32, 10, true},
        {kSlotSweep, -1, "Sweep", 1, 360, 1, 360, 360, true},
        {kSlotDrawStart, -1, "Draw Start", 0, 100, 0, 100, 0, false},
        {kSlotDrawStop, -1, "Draw Stop", 0, 100, 0, 100, 100, false},
    };
    for (const Row& r : kRows)
        declareControl(*m, r.slot, r.store, r.name, r.min, r.max, r.lo, r.hi, r.def, kSourceSet, 10,
                       r.animatable);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    auto* s = new (std::nothrow) BezierState{};
    if (s) {
        s->history = new (std::nothrow) BezierParams[kBezierHistorySize]{};
        if (!s->history) {
            delete s;
            s = nullptr;
        }
    }
    m->state = s;
    return 0;
}

// One pseudo-random coordinate inside the screen with a 5-pixel border.
int32_t randomCoordinate(Framework& fw, int32_t extent) {
    return 5 + nextRandom(fw) % (std::abs(extent - 10) + 1);
}

void initialise(ModuleInstance* m, BezierState* s) {
    randomizeStartValues(*m);
    evaluateDrivenControls(*m);
    const int32_t* v = m->value;
    s->curveCount = std::clamp(v[kSlotBeziers], 1, 20);
    s->trailFrames = 3 * v[kSlotTrailLength];
    s->current.penWidth = v[kSlotWidth];
    s->current.speed = v[kSlotSpeed];
    s->current.xCenter = v[kSlotXCenter];
    s->current.yCenter = v[kSlotYCenter];
    s->endTick = now(m) + uint32_t(v[kSlotDuration]) * 1000u;
    s->current.xTiles = v[kSlotXTiling];
    s->current.yTiles = v[kSlotYTiling];
    s->current.tileType = v[kSlotTileType];
    s->current.symmetry = v[kSlotSymmetry];
    s->current.sweep = v[kSlotSweep];
    s->clipTiles = v[kSlotClipTiles];
    s->filledFrames = 0;
    s->pointCount = 2 * s->curveCount + 4;
    s->xMax = m->width + s->current.penWidth + 40;
    s->xMin = -40 - s->current.penWidth;
    s->yMax = m->height + s->current.penWidth + 40;
    s->yMin = -40 - s->current.penWidth;

    Framework& fw = *m->framework;
    for (int i = 0; i < s->pointCount; ++i) {
        s->points[i].x = randomCoordinate(fw, m->width);
        s->points[i].y = randomCoordinate(fw, m->height);
        s->velocities[i].x = (nextRandom(fw) & 1) ? -1 : 1;
        s->velocities[i].y = (nextRandom(fw) & 1) ? -1 : 1;
    }
    std::copy(s->points, s->points + s->pointCount, s->eraserPoints);
    std::copy(s->velocities, s->velocities + s->pointCount, s->eraserVelocities);

    s->writeIndex = s->eraseIndex = s->trailFrames < kBezierHistorySize ? s->trailFrames : 0;
    s->colour = 0;
    s->colourStep = 1;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (BezierState* s = stateOf(m))
        initialise(m, s);
    return 0;
}

void movePoints(const BezierState& s, BezierPoint* pts, BezierPoint* vel, const BezierParams& p) {
    for (int i = 0; i < s.pointCount; ++i) {
        int64_t x = int64_t(pts[i].x) + int64_t(p.speed) * vel[i].x;
        if (x >= s.xMin && x < s.xMax)
            pts[i].x = int32_t(x);
        else
            vel[i].x = -vel[i].x;
        int64_t y = int64_t(pts[i].y) + int64_t(p.speed) * vel[i].y;
        if (y >= s.yMin && y < s.yMax)
            pts[i].y = int32_t(y);
        else
            vel[i].y = -vel[i].y;
    }
}

// Draws one four-point curve in every drawn tile.
void drawTiledCurve(ModuleInstance* m, const BezierState& s, const BezierParams& p,
                    const BezierPoint* curve) {
    Framework& fw = *m->framework;
    DrawContext& dc = *m->dc;
    // The ranges keep the tilings at 1 or more; a damaged value must not divide by zero.
    const int32_t xTiles = std::max(p.xTiles, 1), yTiles = std::max(p.yTiles, 1);
    const int32_t tileW = m->width / xTiles, tileH = m->height / yTiles;
    const bool mirrorX = isAxisMirrored(1, p.tileType), mirrorY = isAxisMirrored(0, p.tileType);
    BezierPoint scaled[4];
    for (int j = 0; j < 4; ++j)
        scaled[j] = {curve[j].x / xTiles, curve[j].y / yTiles};
    for (int32_t c = 0; c < xTiles; ++c) {
        for (int32_t r = 0; r < yTiles; ++r) {
            if (!isTileDrawn(c, r, p.tileType))
                continue;
            if (s.clipTiles)
                intersectClipRect(dc, c * tileW, r * tileH, (c + 1) * tileW, (r + 1) * tileH);
            excludeOverlays(fw, dc);
            Point placed[4];
            for (int j = 0; j < 4; ++j) {
                placed[j].x = placeInTile(scaled[j].x, c, tileW, (c & 1) && mirrorX);
                placed[j].y = placeInTile(scaled[j].y, r, tileH, (r & 1) && mirrorY);
            }
            polyBezier(dc, placed, 4);
            resetClip(fw, dc);
            excludeOverlays(fw, dc);
        }
    }
}

void drawCurves(ModuleInstance* m, const BezierState& s, const BezierParams& p,
                const BezierPoint* pts) {
    for (int i = 0; i < s.curveCount; i += 2)
        drawTiledCurve(m, s, p, pts + i);
}

// The symmetric-tiled draw of one point set.
void drawPointSet(ModuleInstance* m, const BezierState& s, const BezierParams& p,
                  const BezierPoint* pts) {
    if (p.symmetry <= 1) {
        drawCurves(m, s, p, pts);
        return;
    }
    const float step = symmetryStep(p.symmetry, p.sweep);
    const int32_t cx = int32_t(int64_t(p.xCenter) * m->width / 100);
    const int32_t cy = int32_t(int64_t(p.yCenter) * m->height / 100);
    BezierPoint turned[kBezierMaxPoints];
    for (int32_t k = 0; k < p.symmetry; ++k) {
        const float angle = float(k) * step;
        for (int i = 0; i < s.pointCount; ++i) {
            IntPoint q = rotatePoint({pts[i].x - cx, pts[i].y - cy}, angle);
            turned[i] = {q.x + cx, q.y + cy};
        }
        drawCurves(m, s, p, turned);
    }
}

// Draws `pts` with a solid pen of the given width and colour, then puts the stock pen back.
void strokePointSet(ModuleInstance* m, const BezierState& s, const BezierParams& p,
                    const BezierPoint* pts, ColorRef colour) {
    DrawContext& dc = *m->dc;
    DrawObject pen = createPen(dc, PenStyle::Solid, p.penWidth, colour);
    selectObject(dc, pen);
    drawPointSet(m, s, p, pts);
    selectObject(dc, stockObject(StockObject::BlackPen));
    deleteObject(dc, pen);
}

// The eraser replays the parameters of `trailFrames` frames ago in black.
void eraserStep(ModuleInstance* m, BezierState& s) {
    const BezierParams& p = s.history[s.eraseIndex];
    movePoints(s, s.eraserPoints, s.eraserVelocities, p);
    strokePointSet(m, s, p, s.eraserPoints, rgb(0, 0, 0));
}

void flushTrail(ModuleInstance* m, BezierState& s) {
    if (s.trailFrames >= kBezierHistorySize)
        return;
    // When the saver is shutting down the trail stays on screen.
    while (s.eraseIndex != s.writeIndex && m->framework->running.load()) {
        eraserStep(m, s);
        s.eraseIndex = (s.eraseIndex + 1) % kBezierHistorySize;
    }
}

int32_t DoDrawFrame(ModuleInstance* m) {
    BezierState* s = stateOf(m);
    if (!s || !m->dc || !m->framework)
        return kFrameDone;
    if (!isInDrawWindow(*m->framework, m->value[kSlotDrawStart], m->value[kSlotDrawStop]))
        return kFrameDone;

    s->colour += s->colourStep;
    if (s->colour >= 235 || s->colour <= 0)
        s->colourStep = -s->colourStep;

    struct Live {
        int slot;
        int32_t BezierParams::*field;
    };
    static const Live kLive[] = {
        {kSlotWidth, &BezierParams::penWidth},    {kSlotSpeed, &BezierParams::speed},
        {kSlotXCenter, &BezierParams::xCenter},   {kSlotYCenter, &BezierParams::yCenter},
        {kSlotXTiling, &BezierParams::xTiles},    {kSlotYTiling, &BezierParams::yTiles},
        {kSlotSymmetry, &BezierParams::symmetry}, {kSlotSweep, &BezierParams::sweep},
    };
    for (const Live& l : kLive)
        if (isControlLive(*m, l.slot))
            s->current.*l.field = evaluateControl(*m, l.slot);

    s->history[s->writeIndex] = s->current;
    movePoints(*s, s->points, s->velocities, s->current);
    strokePointSet(m, *s, s->history[s->writeIndex], s->points, paletteIndex(uint32_t(s->colour)));

    if (s->trailFrames < kBezierHistorySize && s->filledFrames >= s->trailFrames) {
        eraserStep(m, *s);
        s->eraseIndex = (s->eraseIndex + 1) % kBezierHistorySize;
    } else {
        ++s->filledFrames;
    }
    s->writeIndex = (s->writeIndex + 1) % kBezierHistorySize;

    if (int32_t(now(m) - s->endTick) > 0) {
        flushTrail(m, *s);
        initialise(m, s);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (BezierState* s = stateOf(m)) {
        flushTrail(m, *s);
        delete[] s->history;
        delete s;
    }
    m->state = nullptr;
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
