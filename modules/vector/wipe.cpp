// Wipe: draws nothing for Duration seconds; then, within one call, blacks out the area a little
// larger than the screen in black quadrilaterals, one step at a time with short pauses so that
// the wipe is seen, and ends by filling the whole surface black. Its use is to clear what the
// other modules of a display have piled up. Every Wipe instance waits for the same tick.
#include "modules/vector/wipe.h"

#include <algorithm>
#include <utility>

#include "framework/module_kit.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace wipe;

constexpr int32_t kAreaMargin = 6;
constexpr int32_t kSmallestBlock = 15;  // random blocks narrower than 16 pixels become 15

constexpr ControlRow kRows[] = {
    {kSlotType, 0, "Type", 0, 3, 0, 3, 0, false, kSourceRandom},
    {kSlotXStep, 1, "X Step", 1, 100, 1, 10, 8, false, kSourceRandom},
    {kSlotYStep, 2, "Y Step", 1, 100, 1, 10, 8, false, kSourceRandom},
    {kSlotSpeed, 3, "Speed", 1, 64, 1, 64, 6, false},
    {kDurationSlot, 8, "Duration", 0, 1000, 0, 1000, 20, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 3, 8, 4, false, kSourceRandom},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 3, 8, 4, false, kSourceRandom},
    {kTileTypeSlot, 12, "Tile Type", 0, 3, 0, 3, 0, false},
    kDrawStartRow,
    kDrawStopRow,
};

void initialise(ModuleInstance& m, WipeState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    s.wipeType = v[kSlotType];
    // A step below 1 would never get across the area: it counts as 1 (docs/DEVIATIONS.md,
    // "Counts of the filled kinds").
    s.xStep = std::max(v[kSlotXStep], 1);
    s.yStep = std::max(v[kSlotYStep], 1);
    s.speed = v[kSlotSpeed];
    m.framework->wipeRestartTick = now(m) + uint32_t(v[kDurationSlot]) * 1000u;
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    // Image stretches on the shared surface drop rows and columns from now on.
    setStretchBltMode(*m.dc, StretchMode::ColorOnColor);
}

// The pause after every step: Speed 32 and above sleeps Speed x 10 - 300 ms each step, a lower
// Speed sleeps 10 ms on Speed steps in 32. False when the saver stops.
bool pauseAfterStep(ModuleInstance& m, WipeState& s) {
    uint32_t ms = 0;
    if (s.speed != 0) {
        if (s.speed >= 32)
            ms = uint32_t(std::min<int64_t>(int64_t(s.speed) * 10 - 300, UINT32_MAX));
        else if (int64_t(uint32_t(s.pauseCounter) % 32u) < s.speed)
            ms = 10;
        s.pauseCounter = int32_t(uint32_t(s.pauseCounter) + 1u);
    }
    return pauseDrawing(m, ms);
}

// One black quadrilateral of the wipe pattern, shrunk into every drawn tile of the area (mirrored
// where the Tile Type says), then the pause.
bool wipeStep(ModuleInstance& m, WipeState& s, const IntPoint (&q)[4]) {
    DrawContext& dc = *m.dc;
    selectObject(dc, stockObject(StockObject::BlackBrush));
    selectObject(dc, stockObject(StockObject::BlackPen));
    const TileGrid grid =
        makeTileGrid(s.areaWidth, s.areaHeight, s.xTiles, s.yTiles, s.tileType, false);
    forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
        IntPoint placed[4];
        placePoints(grid, q, column, row, placed);
        polygon(dc, placed, 4);
    });
    return pauseAfterStep(m, s);
}

bool bar(ModuleInstance& m, WipeState& s, int32_t x) {
    const IntPoint q[4] = {
        {x, 0}, {x + s.xStep, 0}, {x + s.xStep, s.areaHeight}, {x, s.areaHeight}};
    return wipeStep(m, s, q);
}

void fromTheLeft(ModuleInstance& m, WipeState& s) {
    for (int32_t x = 0; x < s.areaWidth; x += s.xStep)
        if (!bar(m, s, x))
            return;
}

void fromTheRight(ModuleInstance& m, WipeState& s) {
    for (int32_t x = s.areaWidth; x >= 1; x -= s.xStep)
        if (!bar(m, s, x))
            return;
}

// A band from the top-left corner to the bottom-right: a and b run along the top edge and then
// down the right, c and d down the left edge and then along the bottom; a and d trail a step.
void diagonalBand(ModuleInstance& m, WipeState& s) {
    IntPoint a{0, 0}, b{s.xStep, 0}, c{0, s.yStep}, d{0, 0};
    const auto alongTop = [&s](IntPoint& p) {
        if (p.x < s.areaWidth)
            p.x += s.xStep;
        else
            p.y += s.yStep;
    };
    const auto downLeft = [&s](IntPoint& p) {
        if (p.y < s.areaHeight)
            p.y += s.yStep;
        else
            p.x += s.xStep;
    };
    do {
        if (!wipeStep(m, s, {a, b, c, d}))
            return;
        alongTop(a);
        alongTop(b);
        downLeft(c);
        downLeft(d);
    } while (b.y < s.areaHeight && d.x < s.areaWidth);
}

// Blocks of at least 15 pixels in a shuffled order. A stop skips the rest of its column only:
// every later column still draws its first block before it sees the stop.
void randomBlocks(ModuleInstance& m, WipeState& s) {
    if (s.xStep < kSmallestBlock + 1)
        s.xStep = kSmallestBlock;
    if (s.yStep < kSmallestBlock + 1)
        s.yStep = kSmallestBlock;
    const int32_t cols = std::min(s.areaWidth / s.xStep, kWipeMaxColumns);
    const int32_t rows = std::min(s.areaHeight / s.yStep, kWipeMaxRows);
    if (cols <= 0 || rows <= 0 || !s.cells)
        return;  // the final fill covers it all
    IntPoint* cells = s.cells.get();
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            cells[c * rows + r] = {c, r};
    Framework& fw = *m.framework;
    for (int32_t i = 0; i < cols * rows; ++i) {
        const int32_t c = nextRandom(fw) % cols;
        const int32_t r = nextRandom(fw) % rows;
        std::swap(cells[i], cells[c * rows + r]);
    }
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            const IntPoint cell = cells[c * rows + r];
            const int32_t left = cell.x * s.xStep, top = cell.y * s.yStep;
            const int32_t right = left + s.xStep, bottom = top + s.yStep;
            if (!wipeStep(m, s, {{left, top}, {right, top}, {right, bottom}, {left, bottom}}))
                break;
        }
}

void runWipe(ModuleInstance& m, WipeState& s) {
    switch (s.wipeType) {
        case 0:
            fromTheLeft(m, s);
            break;
        case 1:
            fromTheRight(m, s);
            break;
        case 2:
            diagonalBand(m, s);
            break;
        case 3:
            randomBlocks(m, s);
            break;
        default:
            break;
    }
    // Also after a wipe cut short: whatever the pattern left is black now.
    patternFill(*m.dc, 0, 0, m.width, m.height, PatternOp::Blackness);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    if (WipeState* s = makeState<WipeState>(*m)) {
        s->areaWidth = m->width + kAreaMargin;
        s->areaHeight = m->height + kAreaMargin;
        s->cells = makeArray<IntPoint>(size_t(kWipeMaxColumns) * kWipeMaxRows);
        if (!s->cells) {
            reportProblem(*m, kNoBuffersText);
            releaseState<WipeState>(*m);
        }
    }
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (WipeState* s = runState<WipeState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    WipeState* s = runState<WipeState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    // Across the tick count's wrap (docs/DEVIATIONS.md, "Line, Polygon and Wipe timing").
    if (!tickReached(now(*m), m->framework->wipeRestartTick))
        return 0;
    runWipe(*m, *s);
    initialise(*m, *s);
    return 0;
}

}  // namespace

// Now, rather than 0: the wrap-aware comparison reads it as due (docs/DEVIATIONS.md, "Line,
// Polygon and Wipe timing").
void resetWipeRestartTick(Framework& fw) {
    fw.wipeRestartTick = now(fw);
}

extern const ModuleEntries kWipeEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<WipeState>,
};

}  // namespace vivix
