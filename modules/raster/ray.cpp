// Ray: each call turns and modulates the perimeter strip, then paints up to three concentric
// rings from it, from the surface's edge (or the first drawn tile's) inward, each ring's edges
// the strip's parts squeezed to the ring's size, and copies them into the other tiles. The
// finished picture stands for Duration seconds; then a new strip starts.
#include "modules/raster/ray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/module_kit.h"
#include "framework/waves/waves.h"
#include "modules/raster/diffusion.h"
#include "modules/raster/inward_rings.h"
#include "modules/raster/tile_copies.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

using namespace ray;

constexpr int32_t kRingsPerCall = 3;
constexpr float kSineScale = 0.00006103888f;  // sineTable sample -> about -1..1

constexpr ControlRow kRows[] = {
    {kSlotFrequency, 0, "Frequency", 1, 200, 1, 200, 50, true},
    {kSlotAmplitude, 1, "Amplitude", 1, 200, 1, 200, 12, true},
    {kSlotDensity, 2, "Density", 1, 500, 1, 500, 1, false},
    {kSlotFolding, 3, "Folding", 0, 20, 0, 20, 2, true},
    {kSlotShiftRate, 4, "Shift Rate", -500, 500, -500, 500, 3, true},
    {kSlotRayType, 5, "Ray Type", 0, 3, 0, 3, 0, false},
    {kDurationSlot, 6, "Duration", 0, 1000, 0, 1000, 20, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSlotDiffuse, 14, "Diffuse", 0, 64, 0, 64, 0, true},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls that may move while a picture is painted, after Frequency (a double, taken as it
// is). A driven Folding folds by its value, not twice it.
constexpr LiveControl<RayState> kLive[] = {
    {kSlotAmplitude, &RayState::amplitude}, {kSlotDensity, &RayState::density},
    {kSlotFolding, &RayState::fold},        {kSlotShiftRate, &RayState::shiftRate},
    {kXTilingSlot, &RayState::xTiles},      {kYTilingSlot, &RayState::yTiles},
    {kSlotDiffuse, &RayState::diffuse},
};

// A triangle wave up and down the palette, density x 0.05 per entry.
void fillStrip(RayState& s) {
    double step = double(s.density) * 0.05, v = 0.0;
    for (int32_t i = 0; i < s.rayLength; ++i) {
        v += step;
        if (truncToInt(v) > kModuleColourCount - 1) {
            v = kModuleColourCount - 1;
            step = -step;
        } else if (v < 0.0) {
            v = 0.0;
            step = -step;
        }
        s.rayStrip[size_t(i)] = uint8_t(std::clamp(truncToInt(v), 0, kModuleColourCount - 1));
    }
}

void startStrip(ModuleInstance& m, RayState& s) {
    Framework& fw = *m.framework;
    startControlValues(m);
    const int32_t* v = m.value;
    s.frequency = double(nextRandom(fw) % 6 + v[kSlotFrequency]);
    s.amplitude = nextRandom(fw) % 6 + v[kSlotAmplitude];
    s.density = nextRandom(fw) % 6 + v[kSlotDensity];
    s.fold = 2 * v[kSlotFolding];
    s.shiftRate = v[kSlotShiftRate];
    s.rayType = v[kSlotRayType];
    s.durationMs = 1000 * v[kDurationSlot];
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    s.diffuse = v[kSlotDiffuse];
    s.ring = {0, 0, s.maxX, s.maxY};
    setStretchBltMode(*m.dc, StretchMode::ColorOnColor);
    fillStrip(s);
}

// The four edges of a plain ring: the strip's parts, each squeezed to the ring's side.
void paintPlainRing(ModuleInstance& m, RayState& s, const RingRect& r) {
    Framework& fw = *m.framework;
    DrawContext& dc = *m.dc;
    const int32_t W = m.width, H = m.height;
    const int32_t n = r.right - r.left + 1, rows = r.bottom - r.top + 1;
    const uint8_t* P = s.rayStrip.get();
    uint8_t* line = s.lines.buffer.get();

    setRowImage(s.lines);
    std::memcpy(line, P, size_t(W));
    diffuseSamples(fw, line, n, 1, s.diffuse);
    paintRowImageScaled(dc, s.lines, r.left, r.bottom, n);
    for (int32_t k = 0; k < W; ++k)
        line[k] = P[2 * W + H - k];
    diffuseSamples(fw, line, n, 1, s.diffuse);
    paintRowImageScaled(dc, s.lines, r.left, r.top, n);

    setColumnImage(s.lines);
    for (int32_t k = 0; k < H; ++k)
        line[4 * k] = P[2 * W + 2 * H - k];  // sample 0 is the spare entry past the strip: 0
    diffuseSamples(fw, line, rows, 4, s.diffuse);
    paintColumnImageScaled(dc, s.lines, r.left, r.top, rows);
    for (int32_t k = 0; k < H; ++k)
        line[4 * k] = P[W + k];
    diffuseSamples(fw, line, rows, 4, s.diffuse);
    paintColumnImageScaled(dc, s.lines, r.right, r.top, rows);
    setRowImage(s.lines);
}

// A folded ring: one run of strip entries along the top and right walks, laid out folded; its
// top and right edges are copies of the bottom row and the left column in place.
void paintFoldedRing(ModuleInstance& m, RayState& s, const RingRect& r) {
    const int32_t n = r.right - r.left + 1;
    const int32_t segW = (r.right - r.left) / s.fold + 1;
    const int32_t segH = (r.bottom - r.top) / s.fold + 1;
    const int32_t len = std::max(segW, segH);
    if (size_t(len) + 10 > s.lines.samplesSize)
        return;
    uint8_t* samples = s.lines.samples.get();
    std::memset(samples, 0, size_t(len) + 10);
    const uint8_t* P = s.rayStrip.get();
    int32_t c = 0;
    for (int32_t x = r.left; x < r.right && c <= len; ++x, ++c)
        samples[c] = P[c];
    for (int32_t y = r.top; y < r.bottom && c <= len; ++y, ++c)
        samples[c] = P[c + n];
    diffuseSamples(*m.framework, samples, len, 1, s.diffuse);
    paintFoldedEdges(*m.dc, r, samples, segW, segH, s.lines, FoldedEdgeCopies{});
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

// The record, its line images and the strip, or no state at all.
int32_t DoPreInitialize(ModuleInstance* m) {
    RayState* s = makeState<RayState>(*m);
    const bool sized = m->width > 0 && m->height > 0;
    if (s && sized) {
        s->maxX = m->width - 1;
        s->maxY = m->height - 1;
        s->rayLength = 2 * (m->width + m->height);
        s->rayStrip = makeArray<uint8_t>(size_t(s->rayLength) + kRayStripSpare);
        s->nextStart = now(*m);
    }
    if (!s || !sized || !s->rayStrip || !initLineImages(s->lines, m->width, m->height)) {
        reportProblem(*m, kNoBuffersText);
        releaseState<RayState>(*m);
    }
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (RayState* s = runState<RayState>(*m))
        startStrip(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    RayState* s = runState<RayState>(*m);
    if (!s || !inDrawWindow(*m) || !tickReached(now(*m), s->nextStart))
        return kFrameDone;
    if (isControlLive(*m, kSlotFrequency))
        s->frequency = evaluateControlFloat(*m, kSlotFrequency);
    followLiveControls(*m, *s, kLive);

    InwardStep step =
        beginInwardStep(s->ring, m->width, m->height, s->xTiles, s->yTiles, s->tileType);
    rotateStrip(*s);
    modulateStrip(*s, s->rayType, s->frequency, s->amplitude);
    s->ring = advanceSurfaceRing(s->ring, kRingsPerCall, s->xTiles, s->yTiles);
    if (!paintInwardRings(*m->dc, step, kRingsPerCall, s->xTiles, s->yTiles, [&](RingRect r) {
            if (s->fold > 0)
                paintFoldedRing(*m, *s, r);
            else
                paintPlainRing(*m, *s, r);
        })) {
        // The picture is complete: hold it, and have the next strip ready.
        s->nextStart = now(*m) + uint32_t(s->durationMs);
        startStrip(*m, *s);
    }
    return 0;
}

}  // namespace

void rotateStrip(RayState& s) {
    if (s.rayLength <= 0 || !s.rayStrip)
        return;
    // A rate beyond the strip's length turns it by the remainder (docs/DEVIATIONS.md, "Ray's
    // strip on small surfaces").
    const int32_t left = wrapIndex(s.shiftRate, s.rayLength);
    uint8_t* p = s.rayStrip.get();
    std::rotate(p, p + left, p + s.rayLength);
}

void modulateStrip(RayState& s, int32_t rayType, double frequency, int32_t amplitude) {
    uint8_t* P = s.rayStrip.get();
    if (!P)
        return;
    const int64_t a = amplitude;
    const double f = frequency;
    const int32_t kStep = truncToInt(f);
    int32_t k = 0;
    for (int32_t i = 0; i < s.rayLength; ++i) {
        int64_t wave;
        switch (rayType) {
            case 1:
                wave = truncToInt(std::sin(double(P[i]) / f) * double(a));
                break;
            case 2:
                wave = (int64_t(sineTable[size_t(k)]) * a) >> 12;
                k = (k + kStep) & kWaveMask;
                break;
            case 3:
                wave = truncToInt(
                    float(sineTable[size_t(truncToInt(double(i) / f * 2048.0) & kWaveMask)]) *
                    kSineScale * float(a));
                break;
            default:
                wave = truncToInt(std::sin(double(i) / f) * double(a));
                break;
        }
        // Taken non-negative: type 2's wave can reach -4a (docs/DEVIATIONS.md, "Wave and Stain
        // palette indices").
        P[i] = colourIndex(int64_t(P[i]) + a + wave + 1);
    }
}

extern const ModuleEntries kRayEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<RayState>,
};

}  // namespace vivix
