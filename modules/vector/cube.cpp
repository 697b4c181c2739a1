// Cube: X Cubes x Y Cubes x Z Cubes wire-frame cubes on a regular grid. Every cube turns about
// its own centre and the whole block about the origin; the block is seen through the perspective
// camera with a long lens (eye at z -3000, focal distance 3000), so it looks almost flat, and
// Symmetry repeats it about the view axis. Each frame's edges are drawn in one palette colour
// that ramps up and down from frame to frame; Trail Length frames later the same frame is drawn
// again in black, so the cubes leave trails of fixed length. Every Duration seconds the rest of
// the trail is wiped and the figure starts over, the block's orientation carried over.
#include "modules/vector/cube.h"

#include <algorithm>

#include "framework/module_kit.h"
#include "modules/vector/projected_lines.h"
#include "modules/vector/solid_pen.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace cube;

constexpr float kTurnScale = 0.00033333333f;  // radians per frame per unit of a Rotate control
constexpr float kSizeScale = 0.025f;  // Cube Size and Block Size to a share of half the width
constexpr double kEyeZ = -3000.0;
constexpr double kFocal = 3000.0;
constexpr int32_t kKeepsTrail = 300;  // the Trail Length that never erases

// clang-format off
constexpr ControlRow kRows[] = {
    {kSlotXCubes, 0, "X Cubes", 1, 20, 1, 20, 2, true},
    {kSlotYCubes, 1, "Y Cubes", 1, 20, 1, 20, 2, true},
    {kSlotZCubes, 2, "Z Cubes", 1, 20, 1, 20, 2, true},
    {kSlotCubeXRotate, 3, "Cube X Rotate", 0, 100, 10, 20, 9, true, kSourceRandom},
    {kSlotCubeYRotate, 4, "Cube Y Rotate", 0, 100, 10, 20, 14, true, kSourceRandom},
    {kSlotCubeZRotate, 5, "Cube Z Rotate", 0, 100, 10, 20, 11, true, kSourceRandom},
    {kSlotCubeSize, 6, "Cube Size", 0, 100, 0, 100, 90, true},
    {kDurationSlot, 16, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSymmetrySlot, 14, "Symmetry", 1, 20, 1, 20, 3, true},
    {kSweepSlot, -1, "Sweep", 1, 360, 1, 360, 360, true},
    {kSlotWidth, 15, "Width", 1, 50, 1, 50, 1, false},
    {kSlotTrailLength, 8, "Trail Length", 1, 300, 1, 300, 2, false},
    {kSlotBlockXRotate, 20, "Block X Rotate", 0, 100, 10, 20, 9, true, kSourceRandom},
    {kSlotBlockYRotate, 21, "Block Y Rotate", 0, 100, 10, 20, 14, true, kSourceRandom},
    {kSlotBlockZRotate, 22, "Block Z Rotate", 0, 100, 10, 20, 11, true, kSourceRandom},
    {kSlotBlockSize, 23, "Block Size", 0, 100, 0, 100, 30, true},
    kDrawStartRow,
    kDrawStopRow,
};
// clang-format on

float turnRateOf(Framework&, float v) {
    return v * kTurnScale;
}
float scaleOf(Framework&, float v) {
    return v * kSizeScale;
}

// The controls that may move every frame: the counts, sizes, tiling and copies into the current
// frame, the turn rates into the state.
constexpr LiveControl<CubeFrame> kLiveFrame[] = {
    {kSlotXCubes, &CubeFrame::xCubes},
    {kSlotYCubes, &CubeFrame::yCubes},
    {kSlotZCubes, &CubeFrame::zCubes},
    {kSlotCubeSize, &CubeFrame::cubeScale, scaleOf},
    {kXTilingSlot, &CubeFrame::xTiles},
    {kYTilingSlot, &CubeFrame::yTiles},
    {kSymmetrySlot, &CubeFrame::symmetry},
    {kSweepSlot, &CubeFrame::sweep},
    {kSlotBlockSize, &CubeFrame::blockScale, scaleOf},
};
constexpr LiveControl<CubeState> kLiveRates[] = {
    {kSlotCubeXRotate, &CubeState::cubeTurnRateX, turnRateOf},
    {kSlotCubeYRotate, &CubeState::cubeTurnRateY, turnRateOf},
    {kSlotCubeZRotate, &CubeState::cubeTurnRateZ, turnRateOf},
    {kSlotBlockXRotate, &CubeState::blockTurnRateX, turnRateOf},
    {kSlotBlockYRotate, &CubeState::blockTurnRateY, turnRateOf},
    {kSlotBlockZRotate, &CubeState::blockTurnRateZ, turnRateOf},
};

void initialise(ModuleInstance& m, CubeState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    CubeFrame& f = s.currentFrame;
    f.xCubes = v[kSlotXCubes];
    f.yCubes = v[kSlotYCubes];
    f.zCubes = v[kSlotZCubes];
    f.cubeScale = float(v[kSlotCubeSize]) * kSizeScale;
    f.blockScale = float(v[kSlotBlockSize]) * kSizeScale;
    f.xTiles = v[kXTilingSlot];
    f.yTiles = v[kYTilingSlot];
    f.tileType = v[kTileTypeSlot];
    f.symmetry = v[kSymmetrySlot];
    f.sweep = v[kSweepSlot];
    // The block's angles carry over a restart: its orientation goes on where it was.
    f.cubeAngleX = f.cubeAngleY = f.cubeAngleZ = 0.0f;
    s.cubeTurnRateX = float(v[kSlotCubeXRotate]) * kTurnScale;
    s.cubeTurnRateY = float(v[kSlotCubeYRotate]) * kTurnScale;
    s.cubeTurnRateZ = float(v[kSlotCubeZRotate]) * kTurnScale;
    s.blockTurnRateX = float(v[kSlotBlockXRotate]) * kTurnScale;
    s.blockTurnRateY = float(v[kSlotBlockYRotate]) * kTurnScale;
    s.blockTurnRateZ = float(v[kSlotBlockZRotate]) * kTurnScale;
    s.restartTick = now(m) + uint32_t(v[kDurationSlot]) * 1000u;
    s.penWidth = v[kSlotWidth];
    // Kept to its range: the history is indexed by it (docs/DEVIATIONS.md, "Counts of the
    // three-dimensional kinds").
    restartTrail(s.trail, std::clamp(v[kSlotTrailLength], 1, kKeepsTrail));
    s.camera.eyeZ = kEyeZ;
    s.camera.focal = kFocal;
    s.colourIndex = 0;
    s.colourStep = 1;
}

// One cube's edges from its eight screen points, in every drawn tile: a polyline through corners
// 0..7, then the segments 0-3, 7-4, 6-1, 7-0 and 5-2. Edges with a hidden end are left out
// (docs/DEVIATIONS.md, "Hidden points of the wire-frame kinds").
void drawCubeEdges(ModuleInstance& m, const TileGrid& grid, const IntPoint* corners,
                   const bool* hidden) {
    forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
        IntPoint placed[8];
        placePoints(grid, {corners, 8}, column, row, placed);
        DrawContext& dc = *m.dc;
        polylineOfVisible(dc, placed, hidden, 8);
        segmentOfVisible(dc, placed, hidden, 0, 3);
        segmentOfVisible(dc, placed, hidden, 7, 4);
        segmentOfVisible(dc, placed, hidden, 6, 1);
        segmentOfVisible(dc, placed, hidden, 7, 0);
        segmentOfVisible(dc, placed, hidden, 5, 2);
    });
}

// The block of frame f with the pen selected by the caller: for each copy about the view axis
// and each cube of the grid (x, then y, then z), its corners turned about its own centre, moved
// to its place, turned with the block and the copy, and projected.
void drawBlock(ModuleInstance& m, const CubeState& s, const CubeFrame& f) {
    // Counts driven past their range are kept to it: each divides the sizes and multiplies the
    // work (docs/DEVIATIONS.md, "Counts of the three-dimensional kinds").
    const int32_t nx = std::clamp(f.xCubes, 1, kCubeMaxCount);
    const int32_t ny = std::clamp(f.yCubes, 1, kCubeMaxCount);
    const int32_t nz = std::clamp(f.zCubes, 1, kCubeMaxCount);
    const float h = float(m.width >> 1);
    const float cx = h * f.cubeScale / float(nx), cy = h * f.cubeScale / float(ny),
                cz = h * f.cubeScale / float(nz);
    const float gx = h * f.blockScale / float(nx), gy = h * f.blockScale / float(ny),
                gz = h * f.blockScale / float(nz);
    const WorldPoint corner[8] = {{-cx, -cy, -cz}, {cx, -cy, -cz}, {cx, cy, -cz}, {-cx, cy, -cz},
                                  {-cx, cy, cz},   {cx, cy, cz},   {cx, -cy, cz}, {-cx, -cy, cz}};
    const TileGrid grid = makeTileGrid(m.width, m.height, f.xTiles, f.yTiles, f.tileType, true);
    // A Symmetry driven below 1 draws the block once, as Symmetry 1 does (docs/DEVIATIONS.md,
    // "Live tiling and Symmetry below 1").
    const int32_t copies = std::max(f.symmetry, 1);
    const float step = symmetryStep(copies, f.sweep);
    for (int32_t copy = 0; copy < copies; ++copy) {
        const double turn = double(float(copy) * step);
        for (int32_t ix = 0; ix < nx; ++ix)
            for (int32_t iy = 0; iy < ny; ++iy)
                for (int32_t iz = 0; iz < nz; ++iz) {
                    const float px = (float(ix) - float(nx) * 0.5f) * gx + gx * 0.5f;
                    const float py = (float(iy) - float(ny) * 0.5f) * gy + gy * 0.5f;
                    const float pz = (float(iz) - float(nz) * 0.5f) * gz;
                    IntPoint screen[8];
                    bool hidden[8];
                    for (int k = 0; k < 8; ++k) {
                        WorldPoint p = corner[k];
                        Rotate3D(p, f.cubeAngleX, f.cubeAngleY, f.cubeAngleZ);
                        p.x += px;
                        p.y += py;
                        p.z += pz;
                        Rotate3D(p, f.blockAngleX, f.blockAngleY, f.blockAngleZ);
                        RotateZ(p, turn);
                        const Projection at = CameraProject(s.camera, p);
                        screen[k] = {at.screenX, at.screenY};
                        hidden[k] = at.hidden;
                    }
                    drawCubeEdges(m, grid, screen, hidden);
                }
    }
}

// Draws the block of frame f with a solid pen of the state's width, then puts the stock pen back.
void strokeBlock(ModuleInstance& m, const CubeState& s, const CubeFrame& f, ColorRef colour) {
    drawWithSolidPen(*m.dc, s.penWidth, colour, [&] { drawBlock(m, s, f); });
}

// Erases what is left of the trail (at a restart and at close).
void eraseTrail(ModuleInstance& m, CubeState& s) {
    while (const CubeFrame* f = nextLeftOverFrame(m, s.trail))
        strokeBlock(m, s, *f, rgb(0, 0, 0));
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    CubeState* s = makeTrailState<CubeState>(*m);
    if (!s)
        return 0;
    s->camera = CameraCreate();
    CameraSetView(s->camera, Rect{0, 0, m->width, m->height});
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (CubeState* s = runState<CubeState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    CubeState* s = runState<CubeState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;

    s->colourIndex += s->colourStep;
    if (s->colourIndex == 235 || s->colourIndex == 0)
        s->colourStep = -s->colourStep;
    CubeFrame& f = s->currentFrame;
    followLiveControls(*m, f, kLiveFrame);
    followLiveControls(*m, *s, kLiveRates);
    f.cubeAngleX += s->cubeTurnRateX;
    f.cubeAngleY += s->cubeTurnRateY;
    f.cubeAngleZ += s->cubeTurnRateZ;
    f.blockAngleX += s->blockTurnRateX;
    f.blockAngleY += s->blockTurnRateY;
    f.blockAngleZ += s->blockTurnRateZ;

    storeFrame(s->trail, f);
    strokeBlock(*m, *s, f, paletteIndex(uint32_t(s->colourIndex)));
    // The black replay comes after the new frame: where old and new edges cross, the black wins.
    if (const CubeFrame* old = advanceTrail(s->trail))
        strokeBlock(*m, *s, *old, rgb(0, 0, 0));

    // Compared across the tick count's wrap (docs/DEVIATIONS.md, "Whip restart").
    if (tickAfter(now(*m), s->restartTick)) {
        eraseTrail(*m, *s);
        initialise(*m, *s);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (CubeState* s = runState<CubeState>(*m))
        eraseTrail(*m, *s);
    releaseState<CubeState>(*m);
    return 0;
}

}  // namespace

extern const ModuleEntries kCubeEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
