// Sphere: Symmetry wedges share the full turn (or the Sweep) about a centre in every tile; each
// wedge holds a ball at the orbit radius, neighbouring wedges at mirror-image angles, and with
// Reflect a second ball mirrored within the wedge. Each ball is a disc cut from one of ten balls
// drawn in advance, copied through an elliptic clip (and, with Clip, the wedge's triangle), so the
// kaleidoscope costs a few block copies per wedge. Every Duration seconds the balls are drawn
// again with the new controls.
#include "modules/vector/sphere.h"

#include <algorithm>
#include <cmath>

#include "framework/module_kit.h"
#include "modules/vector/ball.h"
#include "platform/clock.h"
#include "platform/surface/blit.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

using namespace sphere;

// clang-format off
constexpr ControlRow kRows[] = {
    {kSlotSize, 0, "Size", 15, 250, 15, 250, 100, true},
    {kSlotClip, 1, "Clip", 0, 1, 0, 1, 1, false, kSourceRandom},
    {kSlotReflect, 2, "Reflect", 0, 1, 0, 1, 0, false, kSourceRandom},
    {kSlotRandomSize, 3, "Random Size", 0, 1, 0, 1, 0, false},
    {kSlotClipTiles, 4, "Clip Tiles", 0, 1, 0, 1, 0, false},
    {kSlotType, 5, "Type", 0, 3, 0, 3, 0, false, kSourceRandom},
    {kSlotRadius, 7, "Radius", 0, 100, 0, 100, 100, true, kSourceRandom},
    {kDurationSlot, 3, "Duration", 1, 1000, 1, 1000, 20, false},
    kStrengthRow,
    {kXTilingSlot, 4, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 5, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 6, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSymmetrySlot, 1, "Symmetry", 1, 128, 1, 128, 8, true},
    {kSweepSlot, -1, "Sweep", 1, 360, 1, 360, 360, true},
    {kSlotXCenter, -1, "X Center", 0, 100, 0, 100, 50, true},
    {kSlotYCenter, -1, "Y Center", 0, 100, 0, 100, 50, true},
    kDrawStartRow,
    kDrawStopRow,
};
// clang-format on

// The controls that may move while the balls are copied, after Size and Radius.
constexpr LiveControl<SphereState> kLive[] = {
    {kXTilingSlot, &SphereState::xTiles},         {kYTilingSlot, &SphereState::yTiles},
    {kSymmetrySlot, &SphereState::symmetry},      {kSweepSlot, &SphereState::sweep},
    {kSlotXCenter, &SphereState::xCenterPercent}, {kSlotYCenter, &SphereState::yCenterPercent},
};

// Sums of surface coordinates and figure offsets, kept to int32 so that a runaway control cannot
// overflow them.
int32_t offset(int64_t a, int64_t b) {
    return saturateToInt32(a + b);
}

void releaseBallImages(SphereState& s) {
    if (s.ballSurface)
        selectImage(*s.ballSurface, nullptr);
    for (std::unique_ptr<Surface>& image : s.ballImages)
        image.reset();
}

// The ten balls, colour starts 0, 20, .. 180, each ballImageSize + 2 pixels square. When one
// cannot be had none is kept, and nothing is copied until the next initialisation.
void drawBallImages(ModuleInstance& m, SphereState& s) {
    releaseBallImages(s);
    if (!s.ballSurface)
        return;
    const int32_t side = offset(s.ballImageSize, 2);
    const int32_t centre = s.ballImageSize >> 1;
    for (int k = 0; k < kSphereBallImages; ++k) {
        s.ballImages[k] = createCompatibleImage(m.dc, side, side);
        if (!s.ballImages[k]) {
            releaseBallImages(s);
            reportProblem(m, kNoBuffersText);
            return;
        }
        selectImage(*s.ballSurface, s.ballImages[k].get());
        DrawBall(s.ballSurface->dc, centre, centre, k * 20, side, s.ballType);
    }
}

void initialise(ModuleInstance& m, SphereState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    // A driven Size is drawn at the top of its range, so its balls are never cut from smaller ones.
    s.size = m.source[kSlotSize] < 2 ? v[kSlotSize]
                                     : std::max(m.rangeLo[kSlotSize], m.rangeHi[kSlotSize]);
    s.ballImageSize = s.size;
    s.clip = v[kSlotClip];
    s.reflect = v[kSlotReflect];
    s.randomSize = v[kSlotRandomSize];
    s.clipTiles = v[kSlotClipTiles];
    s.ballType = v[kSlotType];
    s.radiusPercent = v[kSlotRadius];
    s.restartTick = now(m) + uint32_t(saturateToInt32(int64_t(v[kDurationSlot]) * 1000));
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    s.symmetry = v[kSymmetrySlot];
    s.sweep = v[kSweepSlot];
    s.xCenterPercent = v[kSlotXCenter];
    s.yCenterPercent = v[kSlotYCenter];
    s.colourMultiplier = nextRandom(*m.framework) % 8;
    const double halfHeight = m.height >> 1, halfWidth = m.width >> 1;
    s.halfDiagonal = float(std::sqrt(halfHeight * halfHeight + halfWidth * halfWidth));
    if (s.symmetry < 3)
        s.clip = 0;
    drawBallImages(m, s);
}

// The orbit radius control this frame: driven, drawn afresh every frame for "Random", else the
// value of the last initialisation.
float radiusControl(ModuleInstance& m, const SphereState& s) {
    if (isControlLive(m, kSlotRadius))
        return evaluateControlFloat(m, kSlotRadius);
    if (m.source[kSlotRadius] == kSourceRandom)
        return randomInRange(m, kSlotRadius);
    return float(s.radiusPercent);
}

// The size of this frame's balls: shrunk with the tiling, or random below Size; at least 10
// pixels, at most Size.
int32_t ballSize(Framework& fw, const SphereState& s, const TileGrid& grid) {
    const int64_t tiles = int64_t(grid.xTiles) + grid.yTiles;
    int64_t d = s.randomSize == 0 ? int64_t(s.size) * 2 / tiles : wrapIndex(nextRandom(fw), s.size);
    d = std::max<int64_t>(d, 10);
    return int32_t(std::min<int64_t>(d, s.size));
}

// One frame's placement of the balls.
struct Wedges {
    TileGrid grid;
    float step;     // the wedge angle, radians
    double reach;   // D: the tile's half-diagonal, the wedge triangle's side
    double orbit;   // R: the balls' distance from the centre
    int32_t ball;   // s: the balls' size
    int32_t image;  // the ball image copied
    int32_t ox;     // the centre's offset within a tile
    int32_t oy;
};

// Copies one ball at angle `a` about the tile centre (x0, y0) through its elliptic clip, cut to
// the wedge when one is given.
void copyBall(ModuleInstance& m, SphereState& s, const Wedges& w, int32_t column, int32_t row,
              int32_t x0, int32_t y0, float a, const Region* wedge) {
    const int32_t bx = truncToInt(std::sin(double(a)) * w.orbit);
    const int32_t by = truncToInt(std::cos(double(a)) * w.orbit);
    const int32_t half = w.ball >> 1;
    Region clip =
        createEllipticRegion(Rect{offset(int64_t(bx) - half, x0), offset(int64_t(by) - half, y0),
                                  offset(int64_t(bx) + half, x0), offset(int64_t(by) + half, y0)});
    if (wedge != nullptr)
        combineRegion(clip, clip, *wedge, RegionOp::And);
    selectClipRegion(*m.dc, &clip);
    beginTile(m, w.grid, column, row);
    if (Surface* image = s.ballImages[w.image].get()) {
        selectImage(*s.ballSurface, image);
        const int32_t from = (s.ballImageSize >> 1) - half;
        bitBlt(*m.dc, offset(int64_t(bx) + x0, -half), offset(int64_t(by) + y0, -half), w.ball,
               w.ball, *s.ballSurface, from, from, RasterOp::SourceCopy);
    }
    endTile(m);
}

// Starts the frame's wedge triangles afresh unless they are the same as the last frame's.
void keepWedges(SphereState& s, const Wedges& w) {
    SphereWedgeCache& c = s.wedges;
    const bool same = c.symmetry == s.symmetry && c.step == w.step && c.reach == w.reach &&
                      c.xTiles == w.grid.xTiles && c.yTiles == w.grid.yTiles &&
                      c.tileWidth == w.grid.tileWidth && c.tileHeight == w.grid.tileHeight &&
                      c.tileType == w.grid.tileType && c.ox == w.ox && c.oy == w.oy;
    if (same)
        return;
    c.symmetry = s.symmetry;
    c.step = w.step;
    c.reach = w.reach;
    c.xTiles = w.grid.xTiles;
    c.yTiles = w.grid.yTiles;
    c.tileWidth = w.grid.tileWidth;
    c.tileHeight = w.grid.tileHeight;
    c.tileType = w.grid.tileType;
    c.ox = w.ox;
    c.oy = w.oy;
    c.regions.clear();
    c.made.clear();
    c.bands = 0;
}

// The wedge triangle (X0, Y0), p1, p2 of wedge `wedge` in tile (column, row), made once while the
// wedges stay as they are. Past the cache's limits (many small tiles and wedges) it is made into
// `scratch` for this use only.
const Region& wedgeTriangle(SphereState& s, const Wedges& w, int32_t wedge, int32_t column,
                            int32_t row, int32_t x0, int32_t y0, Region& scratch) {
    SphereWedgeCache& c = s.wedges;
    const size_t tiles = size_t(w.grid.xTiles) * size_t(w.grid.yTiles);
    const size_t at = size_t(wedge) * tiles + size_t(column) * size_t(w.grid.yTiles) + size_t(row);
    if (at < c.made.size() && c.made[at])
        return c.regions[at];
    const float a1 = float(wedge) * w.step, a2 = float(wedge + 1) * w.step;
    const IntPoint corners[3] = {
        {x0, y0},
        {offset(truncToInt(std::sin(double(a1)) * w.reach), x0),
         offset(truncToInt(std::cos(double(a1)) * w.reach), y0)},
        {offset(truncToInt(std::sin(double(a2)) * w.reach), x0),
         offset(truncToInt(std::cos(double(a2)) * w.reach), y0)},
    };
    scratch = createPolygonRegion(corners, 3, FillMode::Winding);
    if (at >= kSphereCachedWedges || c.bands + scratch.bands.size() > kSphereCachedBands)
        return scratch;
    if (c.made.size() <= at) {
        c.regions.resize(at + 1);
        c.made.resize(at + 1);
    }
    c.bands += scratch.bands.size();
    c.regions[at] = std::move(scratch);
    c.made[at] = 1;
    return c.regions[at];
}

// Wedge `wedge`'s ball (and its reflection) in tile (column, row).
void drawWedge(ModuleInstance& m, SphereState& s, const Wedges& w, int32_t wedge, float jitter,
               int32_t column, int32_t row) {
    const int32_t x0 = placeInTile(w.ox, column, w.grid.tileWidth, mirrorsColumn(w.grid, column));
    const int32_t y0 = placeInTile(w.oy, row, w.grid.tileHeight, mirrorsRow(w.grid, row));
    const float a1 = float(wedge) * w.step;
    Region scratch;
    const Region* wedgeClip =
        s.clip ? &wedgeTriangle(s, w, wedge, column, row, x0, y0, scratch) : nullptr;
    copyBall(m, s, w, column, row, x0, y0, a1 + jitter, wedgeClip);
    if (s.reflect)
        copyBall(m, s, w, column, row, x0, y0, a1 + (w.step - jitter), wedgeClip);
}

void drawFrame(ModuleInstance& m, SphereState& s) {
    Framework& fw = *m.framework;
    // The tile's half-diagonal by the tiling before this frame's controls move it.
    const TileGrid before = makeTileGrid(m.width, m.height, s.xTiles, s.yTiles, s.tileType, false);
    const double reach =
        double(s.halfDiagonal) / double((int64_t(before.xTiles) + before.yTiles) >> 1);
    if (isControlLive(m, kSlotSize))
        s.size = evaluateControl(m, kSlotSize);
    const double orbit = double(radiusControl(m, s)) * 0.01 * reach;
    const int32_t phase =
        saturateToInt32(int64_t(truncToInt(orbit / reach * 236.0)) * s.colourMultiplier);
    followLiveControls(m, s, kLive);
    if (s.symmetry < 3)
        s.clip = 0;  // until the next initialisation
    Wedges w;
    w.grid = makeTileGrid(m.width, m.height, s.xTiles, s.yTiles, s.tileType, s.clipTiles != 0);
    w.step = symmetryStep(s.symmetry, s.sweep);
    float jitter = unitRandom(fw) * w.step;
    w.reach = reach;
    w.orbit = orbit;
    w.ball = ballSize(fw, s, w.grid);
    w.image = wrapIndex(phase / 20, kSphereBallImages);
    w.ox = saturateToInt32(int64_t(m.width) * s.xCenterPercent / (int64_t(w.grid.xTiles) * 100));
    w.oy = saturateToInt32(int64_t(s.yCenterPercent) * m.height / (int64_t(w.grid.yTiles) * 100));
    // A Size driven below 1 leaves no ball to copy (docs/DEVIATIONS.md, "Sphere conversions").
    if (w.ball < 1)
        return;
    if (s.clip)
        keepWedges(s, w);
    for (int32_t wedge = 0; wedge < s.symmetry; ++wedge) {
        jitter = w.step - jitter;  // neighbouring wedges hold mirror-image positions
        for (int32_t column = 0; column < w.grid.xTiles; ++column)
            for (int32_t row = 0; row < w.grid.yTiles; ++row)
                if (isTileDrawn(column, row, w.grid.tileType))
                    drawWedge(m, s, w, wedge, jitter, column, row);
    }
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    SphereState* s = makeState<SphereState>(*m);
    if (!s) {
        reportProblem(*m, kNoBuffersText);
        return 0;
    }
    s->ballSurface = createMemorySurface(m->dc);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (SphereState* s = runState<SphereState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    SphereState* s = runState<SphereState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    drawFrame(*m, *s);
    if (tickAfter(now(*m), s->restartTick))
        initialise(*m, *s);  // draws the balls afresh
    excludeOverlays(*m);
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (SphereState* s = stateOf<SphereState>(*m)) {
        releaseBallImages(*s);
        s->ballSurface.reset();
    }
    releaseState<SphereState>(*m);
    return 0;
}

}  // namespace

extern const ModuleEntries kSphereEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
