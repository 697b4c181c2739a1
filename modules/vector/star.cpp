// Star: up to 99 stars fly toward the viewer through a box four screens wide, the whole field
// slowly revolving about the world's origin. Each frame every star on screen is drawn as a streak
// from its new screen position back to its previous one, all streaks in one palette colour that
// advances each frame, turned into symmetric copies about the screen's centre and tiled. Nothing
// is erased; a star that passes the viewer is placed again far away.
#include "modules/vector/star.h"

#include <algorithm>
#include <cmath>

#include "framework/module_kit.h"

namespace vivix {
namespace {

using namespace star;

constexpr double kRevolveScale = 0.0004;  // radians per frame per unit of a Revolve control
constexpr float kFullTurn = 6.2832f;
constexpr int32_t kRingStars = 20;

constexpr ControlRow kRows[] = {
    {kSlotStars, 0, "Stars", 0, 99, 0, 99, 20, false},
    {kSlotSpeed, 2, "Speed", 1, 60, 1, 60, 4, true},
    {kSlotXRevolve, 3, "X Revolve", -99, 99, -99, 99, 0, true},
    {kSlotYRevolve, 4, "Y Revolve", -99, 99, -99, 99, 0, true},
    {kSlotZRevolve, 5, "Z Revolve", -99, 99, -99, 99, 0, true},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kSymmetrySlot, 13, "Symmetry", 1, 128, 1, 128, 1, true},
    {kPenTypeSlot, 8, "Type", 0, 17, 0, 17, 0, false},
    {kPenDiameterSlots[0], 1, "Diameter", 1, 320, 1, 320, 1, true},
    {kPenRotationSlots[0], 6, "Rotation", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[0], 7, "Sides", 1, 10, 1, 10, 1, false},
    {kPenDiameterSlots[1], 14, "Diameter (2)", 1, 320, 1, 320, 1, true},
    {kPenRotationSlots[1], 15, "Rotation  (2)", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[1], 16, "Sides (2)", 1, 10, 1, 10, 1, false},
    {kPenDiameterSlots[2], 17, "Diameter (3)", 1, 320, 1, 320, 1, true},
    {kPenRotationSlots[2], 18, "Rotation  (3)", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[2], 19, "Sides (3)", 1, 10, 1, 10, 1, false},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls that may move every frame (the Revolves and the pen follow them).
constexpr LiveControl<StarState> kLive[] = {
    {kSlotSpeed, &StarState::speed},
    {kXTilingSlot, &StarState::xTiles},
    {kYTilingSlot, &StarState::yTiles},
    {kSymmetrySlot, &StarState::symmetry},
};

constexpr int kRevolveSlots[3] = {kSlotXRevolve, kSlotYRevolve, kSlotZRevolve};
constexpr double StarState::*kRevolves[3] = {&StarState::xRevolve, &StarState::yRevolve,
                                             &StarState::zRevolve};

// 6.2832 / symmetry; a Symmetry driven below 1 draws one copy and needs no angle
// (docs/DEVIATIONS.md, "Live tiling and Symmetry below 1").
float symmetryAngleOf(int32_t symmetry) {
    return symmetry >= 1 ? kFullTurn / float(symmetry) : 0.0f;
}

// A star placed afresh (draws from the generator: x, y, z; or in the ring mode angle, z).
void placeStar(Framework& fw, const StarState& s, StarPoint& star) {
    if (s.ringMode) {
        const float a = unitRandom(fw) * 6.28f;
        star.p.x = double(std::sin(a) * 90.0f);
        star.p.y = double(std::cos(a) * 90.0f);
        star.p.z = double(unitRandom(fw) * 150.0f + 200.0f);
        return;
    }
    star.p.x = double(unitRandom(fw) * float(4 * s.screenWidth) - float(4 * s.halfWidth));
    star.p.y = double(unitRandom(fw) * float(4 * s.screenHeight) - float(4 * s.halfHeight));
    star.p.z = double(unitRandom(fw) * float(4 * s.screenWidth));
}

// Projects the star and keeps its screen position; true when it is hidden.
bool projectStar(const StarState& s, StarPoint& star) {
    const Projection p = CameraProject(s.camera, star.p);
    star.screenX = p.screenX;
    star.screenY = p.screenY;
    return p.hidden;
}

void initialise(ModuleInstance& m, StarState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    // Kept to its range: the record holds 100 stars (docs/DEVIATIONS.md, "Counts of the pen
    // kinds").
    s.starCount = std::clamp(v[kSlotStars], 0, kStarMaxStars - 1);
    s.speed = v[kSlotSpeed];
    for (int i = 0; i < 3; ++i)
        s.*kRevolves[i] = double(v[kRevolveSlots[i]]) * kRevolveScale;
    s.xTiles = v[kXTilingSlot];
    s.yTiles = v[kYTilingSlot];
    s.tileType = v[kTileTypeSlot];
    s.symmetry = v[kSymmetrySlot];
    s.penSettings = readPenSettings(m);
    s.symmetryAngle = symmetryAngleOf(s.symmetry);
    s.ringMode = s.starCount == 0 ? 1 : 0;
    if (s.ringMode)
        s.starCount = kRingStars;
    // The stamp spacing follows Speed only here.
    ShapePenInit(*m.framework, *m.dc, s.penSettings, s.speed / 3 + 3, s.pen);
    CameraSetView(s.camera, Rect{0, 0, m.width, m.height});
    s.screenWidth = m.width;
    s.screenHeight = m.height;
    s.halfWidth = m.width >> 1;
    s.halfHeight = m.height >> 1;
    s.colourIndex = 0;
    for (int32_t i = s.starCount - 1; i >= 0; --i) {
        placeStar(*m.framework, s, s.stars[i]);
        projectStar(s, s.stars[i]);
    }
}

void followControls(ModuleInstance& m, StarState& s) {
    followLiveControls(m, s, kLive);
    s.symmetryAngle = symmetryAngleOf(s.symmetry);
    for (int i = 0; i < 3; ++i)
        if (isControlLive(m, kRevolveSlots[i]))
            s.*kRevolves[i] = double(evaluateControlFloat(m, kRevolveSlots[i])) * kRevolveScale;
    followPenControls(m, s.pen, s.penSettings.diameters);
}

// One star's step: forward, the field's turn, the new projection; a star on screen before draws
// its streak back to where it was, one that passed the viewer is placed again.
void moveAndDrawStar(ModuleInstance& m, StarState& s, const TileGrid& grid, StarPoint& star) {
    star.p.z -= s.speed;
    const IntPoint old{star.screenX, star.screenY};
    Rotate3D(star.p, s.xRevolve, s.yRevolve, s.zRevolve);
    if (projectStar(s, star)) {
        placeStar(*m.framework, s, star);
        projectStar(s, star);
        return;
    }
    if (!(old.x > 0 && old.x < s.screenWidth && old.y > 0 && old.y < s.screenHeight))
        return;
    const IntPoint streak[2] = {{star.screenX, star.screenY}, old};
    const SymmetryCopies copies{s.symmetry, s.symmetryAngle, {s.halfWidth, s.halfHeight}};
    IntPoint turned[2];
    forEachSymmetricCopy(copies, streak, turned, [&](std::span<const IntPoint> copy) {
        drawTiledStroke(m, grid, s.pen, copy[0], copy[1]);
    });
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    StarState* s = makeState<StarState>(*m);
    if (!s) {
        reportProblem(*m, kNoBuffersText);
        return 0;
    }
    s->camera = CameraCreate();
    CameraSetView(s->camera, Rect{0, 0, m->width, m->height});
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (StarState* s = runState<StarState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    StarState* s = runState<StarState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    s->colourIndex = s->colourIndex + 1 > 235 ? 0 : s->colourIndex + 1;
    ShapePenSelect(s->pen, paletteIndex(uint32_t(s->colourIndex)));
    followControls(*m, *s);
    const TileGrid grid =
        makeTileGrid(m->width, m->height, s->xTiles, s->yTiles, s->tileType, false);
    for (int32_t i = 0; i < s->starCount; ++i)
        moveAndDrawStar(*m, *s, grid, s->stars[i]);
    ShapePenTurn(s->pen);
    ShapePenRelease(s->pen);
    return 0;
}

}  // namespace

extern const ModuleEntries kStarEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<StarState>,
};

}  // namespace vivix
