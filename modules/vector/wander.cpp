// Wander: a single point travels in straight lines at a fixed speed per axis and bounces off the
// screen's edges; every frame draws its latest step, from the new position back to the previous
// one, with the shape pen, Symmetry times about the screen's centre and in every tile. The colour
// advances by one palette index per frame. Nothing is erased and nothing restarts: the picture is
// a growing web of shaped strokes.
#include "modules/vector/wander.h"

#include "framework/module_kit.h"

namespace vivix {
namespace {

using namespace wander;

constexpr ControlRow kRows[] = {
    {kSlotXSpeed, 1, "X Speed", 1, 60, 1, 60, 5, false},
    {kSlotYSpeed, 2, "Y Speed", 1, 60, 1, 60, 5, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 2, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 2, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSymmetrySlot, 14, "Symmetry", 1, 128, 1, 128, 8, true},
    {kSweepSlot, 15, "Sweep", 1, 360, 1, 360, 360, true},
    {kPenTypeSlot, 20, "Type", 0, 17, 0, 17, 6, false},
    {kPenDiameterSlots[0], 21, "Diameter", 1, 320, 1, 320, 80, true},
    {kPenRotationSlots[0], 22, "Rotation", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[0], 23, "Sides", 1, 10, 1, 10, 4, false},
    {kPenDiameterSlots[1], 24, "Diameter (2)", 1, 320, 1, 320, 1, true},
    {kPenRotationSlots[1], 25, "Rotation  (2)", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[1], 26, "Sides (2)", 1, 10, 1, 10, 1, false},
    {kPenDiameterSlots[2], 27, "Diameter (3)", 1, 320, 1, 320, 1, true},
    {kPenRotationSlots[2], 28, "Rotation  (3)", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[2], 29, "Sides (3)", 1, 10, 1, 10, 1, false},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls that may move every frame, the pen's after them. Sweep is animatable but taken at
// initialisation only.
constexpr LiveControl<WanderState> kLive[] = {
    {kXTilingSlot, &WanderState::xTiles},
    {kYTilingSlot, &WanderState::yTiles},
    {kSymmetrySlot, &WanderState::symmetry},
};

// One sixth to one third of the screen: r mod (half / 3) + half / 3. A surface under 6 pixels
// makes half / 3 zero; the remainder is then 0 (docs/DEVIATIONS.md, "Wander's start").
int32_t startCoordinate(Framework& fw, int32_t half) {
    return wrapIndex(nextRandom(fw), half / 3) + half / 3;
}

void initialise(ModuleInstance& m, WanderState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    s.dx = v[kSlotXSpeed];
    s.dy = v[kSlotYSpeed];
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    s.symmetry = v[kSymmetrySlot];
    s.sweep = v[kSweepSlot];
    s.penSettings = readPenSettings(m);
    ShapePenInit(*m.framework, *m.dc, s.penSettings, (s.dy + s.dx) / 3 + 3, s.pen);
    s.screenWidth = m.width;
    s.screenHeight = m.height;
    s.halfWidth = m.width >> 1;
    s.halfHeight = m.height >> 1;
    s.colourIndex = 0;
    s.x = startCoordinate(*m.framework, s.halfWidth);
    s.y = startCoordinate(*m.framework, s.halfHeight);
    s.prevX = s.x;
    s.prevY = s.y;
}

// One step; a coordinate past an edge is put on the edge and its direction reversed.
void step(WanderState& s) {
    s.prevX = s.x;
    s.prevY = s.y;
    s.x += s.dx;
    s.y += s.dy;
    if (s.x > s.screenWidth) {
        s.dx = -s.dx;
        s.x = s.screenWidth;
    }
    if (s.y > s.screenHeight) {
        s.dy = -s.dy;
        s.y = s.screenHeight;
    }
    if (s.x < 0) {
        s.x = 0;
        s.dx = -s.dx;
    }
    if (s.y < 0) {
        s.y = 0;
        s.dy = -s.dy;
    }
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    if (!makeState<WanderState>(*m))
        reportProblem(*m, kNoBuffersText);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (WanderState* s = runState<WanderState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    WanderState* s = runState<WanderState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    s->colourIndex = s->colourIndex + 1 > 235 ? 0 : s->colourIndex + 1;
    ShapePenSelect(s->pen, paletteIndex(uint32_t(s->colourIndex)));
    followLiveControls(*m, *s, kLive);
    followPenControls(*m, s->pen, s->penSettings.diameters);
    step(*s);

    // A Symmetry or tile count driven below 1 counts as 1 (docs/DEVIATIONS.md, "Live tiling and
    // Symmetry below 1").
    const TileGrid grid =
        makeTileGrid(m->width, m->height, s->xTiles, s->yTiles, s->tileType, false);
    const SymmetryCopies copies =
        makeSymmetry(s->symmetry, s->sweep, IntPoint{s->halfWidth, s->halfHeight});
    const IntPoint stroke[2] = {{s->x, s->y}, {s->prevX, s->prevY}};
    IntPoint turned[2];
    forEachSymmetricCopy(copies, stroke, turned, [&](std::span<const IntPoint> copy) {
        drawTiledStroke(*m, grid, s->pen, copy[0], copy[1]);
    });
    ShapePenTurn(s->pen);
    ShapePenRelease(s->pen);
    return 0;
}

}  // namespace

extern const ModuleEntries kWanderEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<WanderState>,
};

}  // namespace vivix
