// Vortex: a closed ring of vertices starts at the screen's edge and collapses toward a centre,
// turning back and forth as it shrinks. Each frame fills the band every vertex pair swept since
// the previous frame, in colours that cycle through the palette; nothing is ever erased, so the
// bands tile the screen from the edges inward. Once every vertex has reached the centre the
// picture stands for Duration seconds and a new ring starts.
#include "modules/vector/vortex.h"

#include <algorithm>
#include <cmath>

#include "framework/module_kit.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace vortex;

constexpr float kFullTurn = 6.283184f;  // the original's constant, slightly under 2 pi
constexpr float kFluxScale = 0.031836994f;
constexpr int32_t kNeverReverse = 100;

constexpr ControlRow kRows[] = {
    {kSlotVertices, 0, "Vertices", 2, 500, 2, 500, 60, false},
    {kSlotSpasticity, 1, "Spasticity", 1, 300, 1, 300, 300, true},
    {kSlotAmplitude, 2, "Amplitude", 1, 200, 1, 200, 20, true},
    {kSlotReverses, -1, "Reverses", 1, 100, 1, 100, 100, false},
    {kSlotType, 4, "Type", 0, 5, 0, 5, 1, false},
    {kSlotCollapseRate, 5, "Collapse Rate", 1, 50, 1, 50, 5, true},
    {kSlotRadiusFlux, 6, "Radius Flux", 0, 100, 0, 100, 34, true},
    {kSlotFluxAmplitude, 7, "Flux Amplitude", 0, 400, 0, 400, 0, true},
    {kDurationSlot, 3, "Duration", 0, 1000, 0, 1000, 20, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kClipTilesSlot, -1, "Clip Tiles", 0, 1, 0, 1, 1, false},
    {kSlotSides, -1, "Sides", 1, 20, 1, 20, 1, true},
    {kSlotChecker, -1, "Checker", 0, 1, 0, 1, 0, false},
    {kSlotXCenter, -1, "X Center", 0, 100, 0, 100, 50, true},
    {kSlotYCenter, -1, "Y Center", 0, 100, 0, 100, 50, true},
    kDrawStartRow,
    kDrawStopRow,
};

// The record's factors from a control value v (u is a fresh unitRandom draw).
float spasticityDivisorOf(Framework& fw, float v) {  // (3 + u) x (301 - v)
    return float((3.0 + unitRandom(fw)) * (301.0 - v));
}
float amplitudeFactorOf(Framework&, float v) {  // v / 300
    return float(v * (1.0 / 300));
}
float fluxFrequencyOf(Framework&, float v) {
    return v * kFluxScale;
}
float fluxAmplitudeOf(Framework& fw, float v) {  // u + v
    return unitRandom(fw) + v;
}

// The controls that move while the ring runs, evaluated in this order. A driven Collapse Rate
// gets no random fraction, unlike the one taken at the start.
constexpr LiveControl<VortexState> kLive[] = {
    {kSlotSpasticity, &VortexState::spasticityDivisor, spasticityDivisorOf},
    {kSlotAmplitude, &VortexState::amplitudeFactor, amplitudeFactorOf},
    {kSlotCollapseRate, &VortexState::collapseRate},
    {kSlotRadiusFlux, &VortexState::fluxFrequency, fluxFrequencyOf},
    {kSlotFluxAmplitude, &VortexState::fluxAmplitude, fluxAmplitudeOf},
    {kXTilingSlot, &VortexState::xTiles},
    {kYTilingSlot, &VortexState::yTiles},
    {kSlotSides, &VortexState::sides},
    {kSlotXCenter, &VortexState::xCenterPercent},
    {kSlotYCenter, &VortexState::yCenterPercent},
};

// The counters run for as long as the saver does; they wrap on unsigned arithmetic instead of
// overflowing (parity, which the checker reads, survives the wrap).
int32_t increment(int32_t v) {
    return int32_t(uint32_t(v) + 1u);
}

void placeCentre(const ModuleInstance& m, VortexState& s) {
    s.centerX = truncToInt(float(m.width) * s.xCenterPercent * 0.01f);
    s.centerY = truncToInt(float(m.height) * s.yCenterPercent * 0.01f);
}

// The largest distance from the centre to a corner of the screen.
float cornerRadius(const ModuleInstance& m, const VortexState& s) {
    const double corners[4][2] = {
        {0, 0}, {double(m.width), 0}, {0, double(m.height)}, {double(m.width), double(m.height)}};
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
    VortexVertex* v = s.vertices.get();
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

void initialise(ModuleInstance& m, VortexState& s) {
    startControlValues(m);
    Framework& fw = *m.framework;
    const int32_t* v = m.value;
    // The three random draws come in this order: spasticity, collapse rate, flux amplitude.
    s.vertexCount = v[kSlotVertices];
    s.spasticityDivisor = spasticityDivisorOf(fw, float(v[kSlotSpasticity]));
    s.amplitudeFactor = amplitudeFactorOf(fw, float(v[kSlotAmplitude]));
    s.reverses = v[kSlotReverses];
    s.colourType = v[kSlotType];
    s.collapseRate = unitRandom(fw) + float(v[kSlotCollapseRate]);
    s.fluxFrequency = fluxFrequencyOf(fw, float(v[kSlotRadiusFlux]));
    s.fluxAmplitude = fluxAmplitudeOf(fw, float(v[kSlotFluxAmplitude]));
    // Saturated: see docs/DEVIATIONS.md, "Vortex conversions".
    s.pauseMs = saturateToInt32(int64_t(v[kDurationSlot]) * 1000);
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    s.clipTiles = v[kClipTilesSlot];
    s.sides = v[kSlotSides];
    s.checker = v[kSlotChecker];
    s.xCenterPercent = float(v[kSlotXCenter]);
    s.yCenterPercent = float(v[kSlotYCenter]);
    placeCentre(m, s);
    s.radius = cornerRadius(m, s);

    s.vertices.reset();
    s.vertices = makeArray<VortexVertex>(size_t(std::max(s.vertexCount, 0)));
    if (!s.vertices)
        reportProblem(m, kNoBuffersText);  // the ring then paints nothing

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

// Fills the band between the ring's previous and current positions in every drawn tile.
void paintFrame(ModuleInstance& m, VortexState& s) {
    DrawContext& dc = *m.dc;
    // The ranges keep the tilings at 1 or more, but a sound level beyond its scale on a reversed
    // range can drive them to 0; the grid counts them as 1 (see docs/DEVIATIONS.md, "Vortex
    // conversions").
    const TileGrid grid =
        makeTileGrid(m.width, m.height, s.xTiles, s.yTiles, s.tileType, s.clipTiles != 0);
    selectObject(dc, stockObject(StockObject::NullPen));
    const int32_t n = s.vertices ? s.vertexCount : 0;
    forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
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
            const DrawObject brush = createSolidBrush(dc, paletteIndex(uint32_t(colourIndex(c))));
            selectObject(dc, brush);
            const IntPoint band[4] = {
                {a.x, a.y}, {b.x, b.y}, {b.prevX, b.prevY}, {a.prevX, a.prevY}};
            IntPoint placed[4];
            placePoints(grid, band, column, row, placed);
            polygon(dc, placed, 4);
            selectObject(dc, stockObject(StockObject::NullBrush));
            deleteObject(dc, brush);
        }
    });
    s.reverseCounter = increment(s.reverseCounter);
    s.frame = increment(s.frame);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    makeState<VortexState>(*m);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (VortexState* s = runState<VortexState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    VortexState* s = runState<VortexState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    followLiveControls(*m, *s, kLive);
    placeCentre(*m, *s);  // a moving centre drags the ring along

    if (s->alive) {
        ringStep(*s);
        paintFrame(*m, *s);
        s->restartTick = now(*m) + uint32_t(s->pauseMs);
    }
    // Compared across the tick count's wrap (see docs/DEVIATIONS.md, "Vortex restart").
    if (tickAfter(now(*m), s->restartTick)) {
        initialise(*m, *s);
        return 0;
    }
    return kFrameDone;
}

}  // namespace

extern const ModuleEntries kVortexEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<VortexState>,
};

}  // namespace vivix
