// Wave: each call paints up to two concentric rings of a noise texture, from the surface's edge
// (or the first drawn tile's) inward, and copies them into the other tiles. The finished picture
// stands for Duration seconds; then a new texture, with new noise tables, paints over it.
#include "modules/raster/wave.h"

#include <algorithm>

#include "framework/module_kit.h"
#include "framework/waves/waves.h"
#include "modules/raster/inward_rings.h"
#include "modules/raster/tile_copies.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

using namespace wave;

constexpr int32_t kRingsPerCall = 2;
constexpr int32_t kMaxSpan = 2048;

constexpr ControlRow kRows[] = {
    {kSlotTypeI, 0, "Type I", 0, 13, 0, 13, 9, false, kSourceRandom},
    {kSlotTypeII, 1, "Type II", 0, 13, 0, 13, 7, false, kSourceRandom},
    {kSlotTextureType, 2, "Texture Type", 0, 1, 0, 1, 0, false},
    {kSlotXDensity, 3, "X Density", 0, 100, 0, 100, 50, false},
    {kSlotYDensity, 4, "Y Density", 0, 100, 0, 100, 50, false},
    {kSlotTurbulence, 5, "Turbulence", 0, 100, 0, 100, 0, false},
    {kSlotTurbulenceType, 6, "Turbulence Type", 0, 5, 0, 5, 1, false},
    {kSlotParametric, 8, "Parametric", 0, 1, 0, 1, 0, false},
    {kDurationSlot, 7, "Duration", 0, 1000, 0, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSlotFolding, 14, "Symmetry", 0, 20, 0, 20, 1, true},
    {kSlotDiffuse, 15, "Diffuse", 0, 64, 0, 64, 0, true},
    {kSlotBanding, 16, "Banding", 0, 1000, 0, 1000, 1000, false},
    {kSlotPolarPixel, 17, "Polar Pixel", 0, 1, 0, 1, 0, false},
    {kSlotPelWidth, 18, "X PEL Size", 1, 100, 1, 100, 1, false},
    {kSlotPelHeight, 19, "Y PEL Size", 1, 100, 1, 100, 1, false},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls that may move while a picture is painted, in the order they are read; the
// driven "Symmetry" between them folds by twice its value, as at the start.
constexpr LiveControl<WaveState> kLiveTiling[] = {
    {kXTilingSlot, &WaveState::xTiles},
    {kYTilingSlot, &WaveState::yTiles},
};
constexpr LiveControl<WaveState> kLiveDiffuse[] = {
    {kSlotDiffuse, &WaveState::diffuse},
};

// The noise tables of a start: k = 0 sine, 1 sine squared, 2 ramp with linear frequencies,
// 3 alternating, 4 sawtooth with stepped frequencies, 5..13 random.
void chooseNoiseTables(Framework& fw, WaveNoise& noise, int32_t k) {
    struct Choice {
        NoiseKind table, frequencies;
    };
    static constexpr Choice kChoices[5] = {
        {NoiseKind::sine, NoiseKind::sine},        {NoiseKind::sineSquared, NoiseKind::sineSquared},
        {NoiseKind::ramp, NoiseKind::linear},      {NoiseKind::alternating, NoiseKind::alternating},
        {NoiseKind::sawtooth, NoiseKind::stepped},
    };
    const Choice c = k >= 0 && k < 5 ? kChoices[k] : Choice{NoiseKind::random, NoiseKind::random};
    fillNoiseTable(fw, noise, c.table);
    fillNoiseFrequencies(fw, noise, c.frequencies);
}

void startTexture(ModuleInstance& m, WaveState& s) {
    Framework& fw = *m.framework;
    startControlValues(m);
    const int32_t* v = m.value;
    s.typeI = v[kSlotTypeI];
    s.typeII = v[kSlotTypeII];
    s.textureType = v[kSlotTextureType];
    s.splineScaleX = 8 * v[kSlotXDensity] + 8;
    s.splineScaleY = 8 * v[kSlotYDensity] + 8;
    s.cosineScaleX = (s.splineScaleX >> 5) + 1;
    s.cosineScaleY = (s.splineScaleY >> 5) + 1;
    const float t = float(v[kSlotTurbulence]) * 0.01f;
    s.turbulenceType = v[kSlotTurbulenceType];
    s.parametric = v[kSlotParametric];
    s.durationMs = 1000 * v[kDurationSlot];
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    s.fold = 2 * v[kSlotFolding];
    s.diffuse = v[kSlotDiffuse];
    // At least 1: the banded types divide by it.
    s.band = std::max(v[kSlotBanding] / 16 + 1, 1);
    s.polarPixel = v[kSlotPolarPixel];
    s.pelWidth = v[kSlotPelWidth];
    s.pelHeight = v[kSlotPelHeight];
    s.functionI = waveTextureOf(s.typeI);
    s.functionII = waveTextureOf(s.typeII);

    s.ring = {0, 0, s.maxX, s.maxY};
    setStretchBltMode(*m.dc, StretchMode::ColorOnColor);

    setOctaveCount(*s.noise, nextRandom(fw) % 4 + 2);
    chooseNoiseTables(fw, *s.noise, nextRandom(fw) % 14);

    s.colourRateX = unitRandom(fw) + 0.05f;
    s.colourRateY = unitRandom(fw) + 0.05f;
    s.warp.turnX = unitRandom(fw) * 1.9999f - 0.99f;
    s.warp.turnY = unitRandom(fw) * 1.9999f - 0.99f;
    s.warp.spanX = std::min(s.maxX, kMaxSpan);
    s.warp.spanY = std::min(s.maxY, kMaxSpan);
    // A surface 1 pixel wide or high has a span of 0: the remainder is then 0 instead of a
    // division by zero (docs/DEVIATIONS.md, "Raster remainders").
    s.warp.centreX = wrapIndex(nextRandom(fw), s.warp.spanX);
    s.warp.centreY = wrapIndex(nextRandom(fw), s.warp.spanY);
    s.warp.columnTable = sineTable.data();
    s.warp.rowTable = sineTable.data();
    s.turbulenceOn = startTurbulence(fw, t, s.turbulenceType, s.warp);

    s.pixelWarp = s.warp;
    if (nextRandom(fw) % 3 == 0) {
        s.pixelWarp.centreX = wrapIndex(nextRandom(fw), s.maxX);
        s.pixelWarp.centreY = wrapIndex(nextRandom(fw), s.maxY);
    }
    s.colourDivisor = nextRandom(fw) % 12 + 1;
}

uint8_t wavePixelOf(void* context, int32_t x, int32_t y) {
    return wavePixel(*static_cast<WaveState*>(context), x, y);
}

// Wave's folded top edge is the bottom row one pixel to the left; its right edge the left column
// one pixel down.
FoldedEdgeCopies waveFoldCopies(int32_t, int32_t) {
    return {.topSourceDx = 0, .topTargetDx = -1, .rightSourceDx = 0, .rightSourceDy = 1};
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

// The record, its line images and the shared noise library, or no state at all.
int32_t DoPreInitialize(ModuleInstance* m) {
    WaveState* s = makeState<WaveState>(*m);
    const bool sized = m->width > 0 && m->height > 0;
    if (s && sized) {
        s->maxX = m->width - 1;
        s->maxY = m->height - 1;
        s->halfWidth = m->width >> 1;
        s->halfHeight = m->height >> 1;
        s->noise = m->framework != nullptr ? waveNoiseOf(*m->framework) : nullptr;
        s->nextStart = now(*m);
    }
    if (!s || !sized || !s->noise || !initLineImages(s->lines, m->width, m->height)) {
        reportProblem(*m, kNoBuffersText);
        releaseState<WaveState>(*m);
    }
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (WaveState* s = runState<WaveState>(*m))
        startTexture(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    WaveState* s = runState<WaveState>(*m);
    if (!s || !inDrawWindow(*m) || !tickReached(now(*m), s->nextStart))
        return kFrameDone;
    followLiveControls(*m, *s, kLiveTiling);
    if (isControlLive(*m, kSlotFolding))
        s->fold = 2 * evaluateControl(*m, kSlotFolding);
    followLiveControls(*m, *s, kLiveDiffuse);

    InwardStep step =
        beginInwardStep(s->ring, m->width, m->height, s->xTiles, s->yTiles, s->tileType);
    s->ring = advanceSurfaceRing(s->ring, kRingsPerCall, s->xTiles, s->yTiles);
    const PixelSource F{wavePixelOf, s};
    if (!paintInwardRings(*m->dc, step, kRingsPerCall, s->xTiles, s->yTiles, [&](RingRect r) {
            paintRingEdges(*m, r, F, s->fold, s->diffuse, s->lines, waveFoldCopies);
        })) {
        // The picture is complete: hold it, and have the next texture ready to paint.
        s->nextStart = now(*m) + uint32_t(s->durationMs);
        startTexture(*m, *s);
    }
    return 0;
}

}  // namespace

extern const ModuleEntries kWaveEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<WaveState>,
};

}  // namespace vivix
