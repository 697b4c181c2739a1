// Vortex: a closed ring of vertices starts at the screen's edge and collapses toward a centre,
// turning back and forth as it shrinks. Each frame fills the band every vertex pair swept since
// the previous frame, in colours that cycle through the palette; nothing is ever erased, so the
// bands tile the screen from the edges inward. Once every vertex has reached the centre the
// picture stands for Duration seconds and a new ring starts.
#include "modules/vector/vortex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

enum VortexSlot {
    kSlotVertices = 0,
    kSlotSpasticity = 1,
    kSlotAmplitude = 2,
    kSlotReverses = 3,
    kSlotType = 4,
    kSlotCollapseRate = 5,
    kSlotRadiusFlux = 6,
    kSlotFluxAmplitude = 7,
    kSlotDuration = 8,
    kSlotStrength = 9,
    kSlotXTiling = 10,
    kSlotYTiling = 11,
    kSlotTileType = 12,
    kSlotClipTiles = 13,
    kSlotSides = 14,
    kSlotChecker = 15,
    kSlotXCenter = 17,
    kSlotYCenter = 18,
    kSlotDrawStart = 30,
    kSlotDrawStop = 31,
};

constexpr float kFullTurn = 6.283184f;  // the original's constant, slightly under 2 pi
constexpr float kFluxScale = 0.031836994f;
constexpr int32_t kNeverReverse = 100;

VortexState* stateOf(ModuleInstance* m) {
    return static_cast<VortexState*>(m->state);
}

uint32_t now(const ModuleInstance* m) {
    return m->framework && m->framework->clock ? tickCount(*m->framework->clock) : 0;
}

// u: the next pseudo-random value scaled to 0..1.
float unitRandom(Framework& fw) {
    return float(nextRandom(fw)) / float(kRandomMax);
}

// The counters run for as long as the saver does; they wrap on unsigned arithmetic instead of
// overflowing (parity, which the checker reads, survives the wrap).
int32_t increment(int32_t v) {
    return int32_t(uint32_t(v) + 1u);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    struct Row {
        int slot, store;
        const char* name;
        int32_t min, max, def;
        bool animatable;
    };
    static const Row kRows[] = {
        {kSlotVertices, 0, "Vertices", 2, 500, 60, false},
        {kSlotSpasticity, 1, "Spasticity", 1, 300, 300, true},
        {kSlotAmplitude, 2, "Amplitude", 1, 200, 20, true},
        {kSlotReverses, -1, "Reverses", 1, 100, 100, false},
        {kSlotType, 4, "Type", 0, 5, 1, false},
        {kSlotCollapseRate, 5, "Collapse Rate", 1, 50, 5, true},
        {kSlotRadiusFlux, 6, "Radius Flux", 0, 100, 34, true},
        {kSlotFluxAmplitude, 7, "Flux Amplitude", 0, 400, 0, true},
        {kSlotDuration, 3, "Duration", 0, 1000, 20, false},
        {kSlotStrength, 9, "Strength", -10, 10, 1, false},
        {kSlotXTiling, 10, "X Tiling", 1, 20, 1, true},
        {kSlotYTiling, 11, "Y Tiling", 1, 20, 1, true},
        {kSlotTileType, 12, "Tile Type", 0, 5, 0, false},
        {kSlotClipTiles, -1, "Clip Tiles", 0, 1, 1, false},
        {kSlotSides, -1, "Sides", 1, 20, 1, true},
        {kSlotChecker, -1, "Checker", 0, 1, 0, false},
        {kSlotXCenter, -1, "X Center", 0, 100, 50, true},
        {kSlotYCenter, -1, "Y Center", 0, 100, 50, true},
        {kSlotDrawStart, -1, "Draw Start", 0, 100, 0, false},
        {kSlotDrawStop, -1, "Draw Stop", 0, 100, 100, false},
    };
    for (const Row& r : kRows)
        declareControl(*m, r.slot, r.store, r.name, r.min, r.max, r.min, r.max, r.def, kSourceSet,
                       10, r.animatable);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    m->state = new (std::nothrow) VortexState{};
    return 0;
}

void placeCentre(ModuleInstance* m, VortexState& s) {
    s.centerX = truncToInt(float(m->width) * s.xCenterPercent * 0.01f);
    s.centerY = truncToInt(float(m->height) * s.yCenterPercent * 0.01f);
}

// The largest distance from the centre to a corner of the screen.
float cornerRadius(const ModuleInstance* m, const VortexState& s) {
    const double corners[4][2] = {{0, 0},
                                  {double(m->width), 0},
                                  {0, double(m->height)},
                                  {double(m->width), double(m->height)}};
    double best = 0;
    for (const auto& c : corners) {
        const double dx = double(s.centerX) - c[0], dy = double(s.centerY) - c[1];
        best = std::max(best, std::sqrt(dx * dx + dy * dy));
    }
    return float(best);
}

// Colour offset of vertex i for colour type `type`, before the remainder.
int64_t vertexColour(int64_t i, int32_t type, int32_t vertexCount) {
    if ((i & 1) == 0)
        return i;
    switch (type) {
        case 1:
            return vertexCount - i;
        case 2:
            return i + 20;
        case 3:
            return i * i;
        case 4:
            return i / 2;
        case 5:
            return 2 * i;
        default:
            return i;
    }
}

// Straightens the ring into `sides` straight sides between vertices len apart.
void straightenSides(VortexState& s) {
    if (s.sides == 1 || s.sides <= 0)
        return;
    const int32_t n = s.vertexCount, len = n / s.sides;
    if (len == 0)
        return;
    VortexVertex* v = s.vertices;
    for (int32_t side = 0; side < s.sides; ++side) {
        const int32_t start = len * side;
        const int32_t end = std::min(start + len, n - 1);
        const int64_t span = end - start;
        for (int32_t k = 0; k < span; ++k) {
            // 64 bits: a coordinate pushed far off screen times a side length passes 32 bits.
            v[start + k].x =
                int32_t((int64_t(v[start].x) * (span - k) + int64_t(v[end].x) * k) / span);
            v[start + k].y =
                int32_t((int64_t(v[start].y) * (span - k) + int64_t(v[end].y) * k) / span);
        }
    }
}

// Moves the ring one frame inward and turns it.
void ringStep(VortexState& s) {
    s.alive = 0;
    if (!s.vertices)
        return;
    for (int32_t i = s.vertexCount - 1; i >= 0; --i) {
        VortexVertex& v = s.vertices[i];
        v.prevX = v.x;
        v.prevY = v.y;
        float r = std::sin(float(i) * s.fluxFrequency) * s.fluxAmplitude + s.radius;
        if (r >= 0)
            s.alive = 1;
        else
            r = 0;  // also a NaN from a runaway flux: the vertex sits at the centre
        // Saturating conversions: a sound level far past its scale can drive the ripple to
        // infinity or the turn to NaN (see docs/DEVIATIONS.md, "Vortex conversions").
        v.x = saturateToInt32(int64_t(truncToInt(std::sin(v.angle) * r)) + s.centerX);
        v.y = saturateToInt32(int64_t(truncToInt(std::cos(v.angle) * r)) + s.centerY);
    }
    s.radius -= s.collapseRate;
    // A divisor driven to exactly 0 would turn every angle into NaN for good; it turns nothing
    // instead (see docs/DEVIATIONS.md, "Vortex conversions").
    const float turn = s.spasticityDivisor != 0.0f
                           ? std::sin(s.radius / s.spasticityDivisor) * s.amplitudeFactor
                           : 0.0f;
    for (int32_t i = 0; i < s.vertexCount; ++i)
        s.vertices[i].angle += turn;
    straightenSides(s);
}

void initialise(ModuleInstance* m, VortexState& s) {
    randomizeStartValues(*m);
    evaluateDrivenControls(*m);
    Framework& fw = *m->framework;
    const int32_t* v = m->value;
    s.vertexCount = v[kSlotVertices];
    s.spasticityDivisor = float((3.0 + unitRandom(fw)) * (301 - int64_t(v[kSlotSpasticity])));
    s.amplitudeFactor = float(v[kSlotAmplitude] * (1.0 / 300));
    s.reverses = v[kSlotReverses];
    s.colourType = v[kSlotType];
    s.collapseRate = unitRandom(fw) + float(v[kSlotCollapseRate]);
    s.fluxFrequency = float(v[kSlotRadiusFlux]) * kFluxScale;
    s.fluxAmplitude = unitRandom(fw) + float(v[kSlotFluxAmplitude]);
    // Saturated: see docs/DEVIATIONS.md, "Vortex conversions".
    s.pauseMs = saturateToInt32(int64_t(v[kSlotDuration]) * 1000);
    s.xTiles = v[kSlotXTiling];
    s.yTiles = v[kSlotYTiling];
    s.tileType = v[kSlotTileType];
    s.clipTiles = v[kSlotClipTiles];
    s.sides = v[kSlotSides];
    s.checker = v[kSlotChecker];
    s.xCenterPercent = float(v[kSlotXCenter]);
    s.yCenterPercent = float(v[kSlotYCenter]);
    placeCentre(m, s);
    s.radius = cornerRadius(m, s);

    delete[] s.vertices;
    s.vertices = s.vertexCount > 0 ? new (std::nothrow) VortexVertex[s.vertexCount]{} : nullptr;
    if (!s.vertices)
        std::fputs("Could not allocate buffers\n", stderr);  // the ring then paints nothing

    if (s.vertices) {
        const float step = kFullTurn / float(s.vertexCount);
        float angle = 0.0f;
        for (int32_t i = s.vertexCount - 1; i >= 0; --i) {
            VortexVertex& vx = s.vertices[i];
            vx.x = s.centerX;
            vx.y = s.centerY;
            vx.angle = angle;
            vx.colour = colourIndex(vertexColour(i, s.colourType, s.vertexCount));
            angle += step;
        }
    }
    s.reverseCounter = 0;
    s.colourReversed = 0;
    ringStep(s);  // out from the centre to the starting radius
    s.frame = 1;
    s.alive = 1;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (VortexState* s = stateOf(m); s && m->framework)
        initialise(m, *s);
    return 0;
}

// Fills the band between the ring's previous and current positions in every drawn tile.
void paintFrame(ModuleInstance* m, VortexState& s) {
    Framework& fw = *m->framework;
    DrawContext& dc = *m->dc;
    // The ranges keep the tilings at 1 or more, but a sound level beyond its scale on a reversed
    // range can drive them to 0 (see docs/DEVIATIONS.md, "Vortex conversions").
    const int32_t xTiles = std::max(s.xTiles, 1), yTiles = std::max(s.yTiles, 1);
    const int32_t tileW = m->width / xTiles, tileH = m->height / yTiles;
    const bool mirrorX = isAxisMirrored(1, s.tileType), mirrorY = isAxisMirrored(0, s.tileType);
    selectObject(dc, stockObject(StockObject::NullPen));
    const int32_t n = s.vertices ? s.vertexCount : 0;
    for (int32_t tx = 0; tx < xTiles; ++tx) {
        for (int32_t ty = 0; ty < yTiles; ++ty) {
            if (!isTileDrawn(tx, ty, s.tileType))
                continue;
            if (s.clipTiles)
                intersectClipRect(dc, tx * tileW, ty * tileH, (tx + 1) * tileW, (ty + 1) * tileH);
            excludeOverlays(fw, dc);
            for (int32_t k = 0; k < n; ++k) {
                if (s.reverseCounter == s.reverses && s.reverses < kNeverReverse) {
                    s.reverseCounter = 0;
                    s.colourReversed = 1 - s.colourReversed;
                }
                // Checker: an even counter paints the odd bands, an odd one the even bands.
                if (s.checker && ((s.reverseCounter ^ k) & 1) == 0)
                    continue;
                const VortexVertex& a = s.vertices[k];
                const VortexVertex& b = s.vertices[(k + 1) % n];
                const int64_t c = s.colourReversed == 0 ? 100000 - int64_t(a.colour) - s.frame
                                                        : int64_t(a.colour) + 100000 + s.frame;
                const DrawObject brush =
                    createSolidBrush(dc, paletteIndex(uint32_t(colourIndex(c))));
                selectObject(dc, brush);
                const Point full[4] = {
                    {a.x, a.y}, {b.x, b.y}, {b.prevX, b.prevY}, {a.prevX, a.prevY}};
                Point placed[4];
                for (int j = 0; j < 4; ++j) {
                    placed[j].x = placeInTile(full[j].x / xTiles, tx, tileW, mirrorX);
                    placed[j].y = placeInTile(full[j].y / yTiles, ty, tileH, mirrorY);
                }
                polygon(dc, placed, 4);
                selectObject(dc, stockObject(StockObject::NullBrush));
                deleteObject(dc, brush);
            }
            resetClip(fw, dc);
        }
    }
    s.reverseCounter = increment(s.reverseCounter);
    excludeOverlays(fw, dc);
    s.frame = increment(s.frame);
}

int32_t DoDrawFrame(ModuleInstance* m) {
    VortexState* s = stateOf(m);
    if (!s || !m->dc || !m->framework)
        return kFrameDone;
    Framework& fw = *m->framework;
    if (!isInDrawWindow(fw, m->value[kSlotDrawStart], m->value[kSlotDrawStop]))
        return kFrameDone;

    if (isControlLive(*m, kSlotSpasticity)) {
        const float v = evaluateControlFloat(*m, kSlotSpasticity);
        s->spasticityDivisor = float((3.0 + unitRandom(fw)) * (301.0 - v));
    }
    if (isControlLive(*m, kSlotAmplitude))
        s->amplitudeFactor = float(evaluateControlFloat(*m, kSlotAmplitude) * (1.0 / 300));
    if (isControlLive(*m, kSlotCollapseRate))
        s->collapseRate = evaluateControlFloat(*m, kSlotCollapseRate);
    if (isControlLive(*m, kSlotRadiusFlux))
        s->fluxFrequency = evaluateControlFloat(*m, kSlotRadiusFlux) * kFluxScale;
    if (isControlLive(*m, kSlotFluxAmplitude)) {
        const float v = evaluateControlFloat(*m, kSlotFluxAmplitude);
        s->fluxAmplitude = unitRandom(fw) + v;
    }
    if (isControlLive(*m, kSlotXTiling))
        s->xTiles = evaluateControl(*m, kSlotXTiling);
    if (isControlLive(*m, kSlotYTiling))
        s->yTiles = evaluateControl(*m, kSlotYTiling);
    if (isControlLive(*m, kSlotSides))
        s->sides = evaluateControl(*m, kSlotSides);
    if (isControlLive(*m, kSlotXCenter))
        s->xCenterPercent = evaluateControlFloat(*m, kSlotXCenter);
    if (isControlLive(*m, kSlotYCenter))
        s->yCenterPercent = evaluateControlFloat(*m, kSlotYCenter);
    placeCentre(m, *s);

    if (s->alive) {
        ringStep(*s);
        paintFrame(m, *s);
        s->restartTick = now(m) + uint32_t(s->pauseMs);
    }
    // Compared across the tick count's wrap (see docs/DEVIATIONS.md, "Vortex restart").
    if (int32_t(now(m) - s->restartTick) > 0) {
        initialise(m, *s);
        return 0;
    }
    return kFrameDone;
}

int32_t DoClose(ModuleInstance* m) {
    if (VortexState* s = stateOf(m)) {
        delete[] s->vertices;
        delete s;
    }
    m->state = nullptr;
    return 0;
}

}  // namespace

extern const ModuleEntries kVortexEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
