// Pattern: each call paints up to three concentric rings of a texture computed from the column,
// row and wave tables, from the surface's edge (or the first drawn tile's) inward, and copies
// them into the other tiles. The finished picture stands for Duration seconds; then a new
// pattern with fresh random parameters paints over it from the outside in.
#include "modules/raster/pattern.h"

#include <algorithm>
#include <cstdlib>

#include "framework/module_kit.h"
#include "modules/raster/inward_rings.h"
#include "modules/raster/tile_copies.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

using namespace pattern;

constexpr int32_t kRingsPerCall = 3;

constexpr ControlRow kRows[] = {
    {kSlotWaves, 0, "Waves", 2, 30, 2, 30, 2, false},
    {kSlotTurbulence, 1, "Turbulence", 0, 100, 0, 100, 0, false},
    {kSlotType, 2, "Type", 0, 21, 0, 21, 21, false},
    {kSlotParametric, 8, "Parametric", 0, 1, 0, 1, 0, false},
    {kSlotTurbulenceType, 4, "Turbulence Type", 0, 5, 0, 5, 1, false},
    {kSlotDensity, 5, "Pattern Density", 0, 100, 0, 100, 50, false},
    {kSlotWaveType, 6, "Wave Type", 0, 6, 0, 6, 0, false},
    {kSlotFolding, 7, "Folding", 0, 20, 0, 20, 0, true},
    {kDurationSlot, 3, "Duration", 0, 1000, 0, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSlotDiffuse, 14, "Diffuse", 0, 64, 0, 64, 0, true},
    {kSlotBanding, 15, "Banding", 0, 1000, 0, 1000, 0, false},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls that may move while a picture is painted. A driven Folding is taken as it comes,
// not doubled as at the start.
constexpr LiveControl<PatternState> kLive[] = {
    {kXTilingSlot, &PatternState::xTiles},
    {kYTilingSlot, &PatternState::yTiles},
    {kSlotFolding, &PatternState::fold},
    {kSlotDiffuse, &PatternState::diffuse},
};

// One table entry: the mean over the wave components of g(W[trunc((offset + i) / scale[k]) mod
// 2048]), g the absolute value unless the pattern type uses signed tables (3..8).
int32_t tableEntry(const PatternState& s, int32_t offset, int32_t i, const float* scales,
                   bool signedTable) {
    int32_t sum = 0;
    for (int k = 0; k < s.waves; ++k) {
        const int32_t w =
            s.waveTable[size_t(truncToInt(float(offset + i) / scales[k]) & kWaveMask)];
        sum += signedTable ? w : std::abs(w);
    }
    return sum / s.waves;
}

void startPattern(ModuleInstance& m, PatternState& s) {
    Framework& fw = *m.framework;
    startControlValues(m);
    const int32_t* v = m.value;
    // The framework keeps values inside their declared limits; the clamps below only keep a
    // damaged value from indexing past the tables.
    s.waves = std::clamp(v[kSlotWaves], 1, kPatternScaleCount);
    float t = float(v[kSlotTurbulence]) * 0.01f;
    s.patternType = v[kSlotType];
    s.parametric = v[kSlotParametric];
    s.turbulenceType = v[kSlotTurbulenceType];
    s.density = v[kSlotDensity];
    s.waveType = v[kSlotWaveType];
    s.fold = 2 * v[kSlotFolding];
    s.durationMs = 1000 * v[kDurationSlot];
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    s.diffuse = v[kSlotDiffuse];
    s.band = 20 * v[kSlotBanding];

    if (s.patternType > 20) {
        s.waves = nextRandom(fw) % s.waves + 1;
        s.patternType = nextRandom(fw) % kPatternTypeCount;
    }
    s.patternType = std::clamp(s.patternType, 0, kPatternTypeCount - 1);
    s.patternFunction = patternFunctionOf(s.patternType);

    s.ring = {0, 0, s.maxX, s.maxY};
    setStretchBltMode(*m.dc, StretchMode::ColorOnColor);

    const int32_t columnOffset = nextRandom(fw) % kModuleColourCount;
    const int32_t rowOffset = nextRandom(fw) % kModuleColourCount;
    s.colourRateX = unitRandom(fw) + 0.05f;
    s.colourRateY = unitRandom(fw) + 0.05f;
    s.warp.turnX = unitRandom(fw) * 1.9999f - 0.99f;
    s.warp.turnY = unitRandom(fw) * 1.9999f - 0.99f;
    // A surface 1 pixel wide or high has maxX or maxY 0: the remainder is then 0 instead of a
    // division by zero (docs/DEVIATIONS.md, "Raster remainders").
    s.warp.centreX = wrapIndex(nextRandom(fw), s.maxX);
    s.warp.centreY = wrapIndex(nextRandom(fw), s.maxY);
    s.warp.spanX = s.maxX;
    s.warp.spanY = s.maxY;
    s.warp.columnTable = s.columnTable.get();
    s.warp.rowTable = s.rowTable.get();

    s.turbulenceOn = startTurbulence(fw, t, s.turbulenceType, s.warp);

    if (s.band <= 0)
        s.band = nextRandom(fw) % 20000 + 1;
    s.colourDivisor = nextRandom(fw) % 12 + 1;
    s.band += 2048;
    s.shift = uint8_t(6 + nextRandom(fw) % 2);

    int32_t w = s.waveType;
    if (w <= 0 || w > 6)
        w = nextRandom(fw) % 6 + 1;
    float base = 0.02f;
    if (w == 1 || w == 4) {
        fillStandardTriangle(s.waveTable);
    } else if (w == 2 || w == 5) {
        copySine(s.waveTable);
    } else {
        fillRough(s.waveTable, randomDraw(fw));
        base = 0.2f;
    }
    if (w > 3) {
        addSpikes(s.waveTable, randomDraw(fw));
        base += 0.2f;
    }

    // "Pattern Density" is read again for every component: a density on "Random" differs from
    // one component to the next.
    for (int k = 0; k < kPatternScaleCount; ++k) {
        randomizeStartValues(m);
        s.columnScale[k] = unitRandom(fw) * 0.1f + float(v[kSlotDensity]) * 0.01f + base;
        randomizeStartValues(m);
        s.rowScale[k] = unitRandom(fw) * 0.8f + float(v[kSlotDensity]) * 0.01f * 0.8f + base;
    }

    const bool signedTables = s.patternType >= 3 && s.patternType <= 8;
    for (int32_t y = 0; y <= s.maxY; ++y)
        s.rowTable[y] = tableEntry(s, rowOffset, y, s.rowScale, signedTables);
    for (int32_t x = 0; x <= s.maxX; ++x)
        s.columnTable[x] = tableEntry(s, columnOffset, x, s.columnScale, signedTables);
}

uint8_t patternPixel(void* context, int32_t x, int32_t y) {
    auto& s = *static_cast<PatternState*>(context);
    return s.patternFunction(s, x, y);
}

// Pattern's folded top edge is the bottom row one pixel to the right; its right edge the left
// column one pixel down.
FoldedEdgeCopies patternFoldCopies(int32_t, int32_t) {
    return {.topSourceDx = 1, .topTargetDx = 0, .rightSourceDx = 0, .rightSourceDy = 1};
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

// The record and all its buffers, or no state at all.
int32_t DoPreInitialize(ModuleInstance* m) {
    PatternState* s = makeState<PatternState>(*m);
    const bool sized = m->width > 0 && m->height > 0;
    if (s && sized) {
        s->maxX = m->width - 1;
        s->maxY = m->height - 1;
        s->columnTable = makeArray<int32_t>(size_t(m->width) + 1);
        s->rowTable = makeArray<int32_t>(size_t(m->height) + 1);
        s->nextStart = now(*m);
    }
    if (!s || !sized || !s->columnTable || !s->rowTable ||
        !initLineImages(s->lines, m->width, m->height)) {
        reportProblem(*m, kNoBuffersText);
        releaseState<PatternState>(*m);
    }
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (PatternState* s = runState<PatternState>(*m))
        startPattern(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    PatternState* s = runState<PatternState>(*m);
    if (!s || !inDrawWindow(*m) || !tickReached(now(*m), s->nextStart))
        return kFrameDone;
    followLiveControls(*m, *s, kLive);

    InwardStep step =
        beginInwardStep(s->ring, m->width, m->height, s->xTiles, s->yTiles, s->tileType);
    s->ring = advanceSurfaceRing(s->ring, kRingsPerCall, s->xTiles, s->yTiles);
    const PixelSource F{patternPixel, s};
    if (!paintInwardRings(*m->dc, step, kRingsPerCall, s->xTiles, s->yTiles, [&](RingRect r) {
            paintRingEdges(*m, r, F, s->fold, s->diffuse, s->lines, patternFoldCopies);
        })) {
        // The picture is complete: hold it, and have the next pattern ready to paint.
        s->nextStart = now(*m) + uint32_t(s->durationMs);
        startPattern(*m, *s);
    }
    return 0;
}

}  // namespace

extern const ModuleEntries kPatternEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<PatternState>,
};

}  // namespace vivix
