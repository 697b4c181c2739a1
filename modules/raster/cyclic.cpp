// Cyclic: up to 99 objects move along closed paths about the surface's centre whose shape drifts
// with three slowly turning phases; each frame every object draws its move as a shape-pen stroke,
// all in one palette colour that sweeps up and down the palette. The eraser objects start like the
// drawing ones and replay every frame's stored parameters a trail's length later in black, so
// each stroke vanishes again. In mouse mode the objects stand on the line from the centre to the
// pointer. Every Duration seconds the trail is wiped and a new figure starts.
#include "modules/raster/cyclic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/module_kit.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace cyclic;

constexpr float kTurnPerFrame = 0.01f;       // objects' parameters move by this x sin(psi1 + psi2)
constexpr float kRadiusPercent = 0.01f;      // "Radius Scale" is a percentage of the half width
constexpr float kAutoDiameterStart = 80.0f;  // the first diameter when the pen pulses by itself

constexpr ControlRow kRows[] = {
    {kSlotObjects, 0, "Objects", 1, 99, 1, 99, 4, false},
    {kSlotSpasticity, 1, "Spasticity", -50, 50, -50, 50, 25, true},
    {kSlotTrailLength, 2, "Trail Length", 1, 100, 1, 100, 100, false},
    {kSlotUseMouse, 5, "Use Mouse", 0, 1, 0, 1, 0, false},
    {kDurationSlot, 8, "Duration", 1, 1000, 1, 1000, 30, false},
    kStrengthRow,
    {kXTilingSlot, 10, "X Tiling", 1, 20, 1, 20, 1, true},
    {kYTilingSlot, 11, "Y Tiling", 1, 20, 1, 20, 1, true},
    {kTileTypeSlot, 12, "Tile Type", 0, 5, 0, 5, 0, false},
    {kClipTilesSlot, -1, "Clip Tiles", 0, 1, 0, 1, 0, false},
    {kSymmetrySlot, 4, "Symmetry", 1, 32, 1, 32, 1, true},
    {kSweepSlot, -1, "Sweep", 1, 360, 1, 360, 360, true},
    {kSlotRadiusScale, -1, "Radius Scale", 1, 100, 1, 100, 100, true},
    {kPenTypeSlot, 7, "Type", 0, 17, 0, 17, 0, false},
    {kPenDiameterSlots[0], 3, "Diameter", 0, 320, 0, 320, 100, true},
    {kPenRotationSlots[0], 5, "Rotation", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[0], 6, "Sides", 1, 10, 1, 10, 1, false},
    {kPenDiameterSlots[1], 14, "Diameter (2)", 0, 320, 0, 320, 100, true},
    {kPenRotationSlots[1], 15, "Rotation  (2)", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[1], 16, "Sides (2)", 1, 10, 1, 10, 1, false},
    {kPenDiameterSlots[2], 17, "Diameter (3)", 0, 320, 0, 320, 100, true},
    {kPenRotationSlots[2], 18, "Rotation  (3)", -100, 100, -100, 100, 10, true},
    {kPenSidesSlots[2], 19, "Sides (3)", 1, 10, 1, 10, 1, false},
    kDrawStartRow,
    kDrawStopRow,
};

// The controls of the snapshot that may move every frame; Spasticity, Radius Scale and the pen
// are followed around them in the order the frame reads them.
constexpr LiveControl<CyclicParams> kLiveTiling[] = {
    {kXTilingSlot, &CyclicParams::xTiles},
    {kYTilingSlot, &CyclicParams::yTiles},
    {kSymmetrySlot, &CyclicParams::symmetry},
    {kSweepSlot, &CyclicParams::sweep},
};

// Three fresh phase rates for the divisor: 3, 5 and 4 times it below (u + 0.05).
void drawPhaseRates(Framework& fw, CyclicState& s) {
    const float d = s.spasticityDivisor;
    s.params.phaseRate[0] = (unitRandom(fw) + 0.05f) / (d * 3.0f);
    s.params.phaseRate[1] = (unitRandom(fw) + 0.05f) / (d * 5.0f);
    s.params.phaseRate[2] = (unitRandom(fw) + 0.05f) / (d * 4.0f);
}

// The amplitude angle P and frequency factor Q of path formula 1..8.
void pathTerms(int32_t path, const CyclicObjects& a, double& P, double& Q) {
    const double p1 = a.phase1, p2 = a.phase2, p3 = a.phase3;
    switch (path) {
        case 1:
            P = p1, Q = std::cos(p2);
            break;
        case 2:
            P = p1, Q = std::sin(p1 + p2);
            break;
        case 3:
            P = p1 + p2, Q = std::sin(p2);
            break;
        case 4:
            P = p3 + p1, Q = std::sin(p3 + p2);
            break;
        case 5:
            P = p1, Q = std::sin(std::cos(p2) + p3);
            break;
        case 6:
            P = std::cos(p1) + p3, Q = std::sin(p1);
            break;
        case 7:
            P = p3, Q = std::sin(std::sin(p3) + p3);
            break;
        default:
            P = p3 + p2, Q = std::sin(p3);
            break;
    }
}

void moveCyclicObjects(Framework& fw, const ModuleInstance& m, CyclicState& s, CyclicObjects& a,
                       const CyclicParams& p) {
    const int32_t n = s.objectCount;
    if (s.useMouse == 1) {
        // In 64 bits: a pointer far off a large surface cannot overflow the products.
        const IntPoint pointer = pointerPosition(fw);
        const int64_t mx = std::min(pointer.x, m.width), my = std::min(pointer.y, m.height);
        for (int32_t j = n - 1; j >= 0; --j) {
            CyclicObject& o = a.objects[j];
            o.prevX = o.x;
            o.prevY = o.y;
            o.x = saturateToInt32((int64_t(n - j) * s.centerX + int64_t(j + 3) * mx) / (n + 3));
            o.y = saturateToInt32((int64_t(n - j) * s.centerY + int64_t(j + 3) * my) / (n + 3));
        }
        return;
    }
    double P = 0.0, Q = 0.0;
    pathTerms(s.xPath, a, P, Q);
    float amplitude = float(std::sin(P) * p.radius);
    for (int32_t j = n - 1; j >= 0; --j) {
        CyclicObject& o = a.objects[j];
        o.prevX = o.x;
        o.x = s.centerX + truncToInt(std::sin(Q * o.angle) * amplitude);
    }
    pathTerms(s.yPath, a, P, Q);
    amplitude = float(std::sin(P) * p.radius);
    for (int32_t j = n - 1; j >= 0; --j) {
        CyclicObject& o = a.objects[j];
        o.prevY = o.y;
        o.y = s.centerY + truncToInt(std::cos(Q * o.angle) * amplitude);
    }
    a.phase1 += p.phaseRate[0];
    a.phase2 += p.phaseRate[1];
    a.phase3Sum += p.phaseRate[2];
    a.phase3 = std::sin(a.phase3Sum);
    const float turn = kTurnPerFrame * std::sin(a.phase1 + a.phase2);
    for (int32_t j = 0; j < n; ++j)
        a.objects[j].angle += turn;
}

// Every object's move as a stroke in every drawn tile; with Symmetry the stroke is turned about
// the centre, one fan of copies after the other (the turn goes on from object to object, so with
// a sweep below 360 each object's fan continues where the previous one ended). The pen turns
// once at the end.
void drawCyclicSegments(ModuleInstance& m, CyclicState& s, const CyclicObjects& a,
                        CyclicParams& p) {
    const TileGrid grid =
        makeTileGrid(m.width, m.height, p.xTiles, p.yTiles, p.tileType, s.clipTiles != 0);
    const IntPoint centre{s.centerX, s.centerY};
    const float step = symmetryStep(p.symmetry, p.sweep);
    float turn = 0.0f;
    for (int32_t j = s.objectCount - 1; j >= 0; --j) {
        const CyclicObject& o = a.objects[j];
        const IntPoint from{o.x, o.y}, to{o.prevX, o.prevY};
        if (p.symmetry < 2) {
            drawTiledStroke(m, grid, p.pen, from, to);
            continue;
        }
        for (int32_t k = 0; k < p.symmetry; ++k) {
            drawTiledStroke(m, grid, p.pen, rotateAbout(from, centre, turn),
                            rotateAbout(to, centre, turn));
            turn += step;
        }
    }
    ShapePenTurn(p.pen);
}

// Replays the stored frame p in black with the eraser objects.
void eraseFrame(ModuleInstance& m, CyclicState& s, CyclicParams& p) {
    ShapePenSelect(p.pen, rgb(0, 0, 0));
    moveCyclicObjects(*m.framework, m, s, s.eraserObjects, p);
    drawCyclicSegments(m, s, s.eraserObjects, p);
    ShapePenRelease(p.pen);
}

// Erases what is left of the trail (at a restart and at close).
void eraseTrail(ModuleInstance& m, CyclicState& s) {
    while (CyclicParams* p = nextLeftOverFrame(m, s.trail))
        eraseFrame(m, s, *p);
}

void placeObjects(CyclicState& s, CyclicObjects& a) {
    a.phase1 = a.phase2 = a.phase3Sum = a.phase3 = 0.0f;
    const float step = 6.283184f / float(s.objectCount);
    float angle = 0.0f;
    for (int32_t j = s.objectCount - 1; j >= 0; --j) {
        a.objects[j] = {s.centerX, s.centerY, 0, 0, angle};
        angle += step;
    }
}

void startFigure(ModuleInstance& m, CyclicState& s) {
    Framework& fw = *m.framework;
    startControlValues(m);
    const int32_t* v = m.value;
    CyclicParams& p = s.params;
    // Kept to the range the object arrays hold (the framework already keeps values inside their
    // limits) and the trail's size.
    s.objectCount = std::clamp(v[kSlotObjects], 1, kCyclicMaxObjects - 2);
    s.spasticityDivisor = cyclicSpasticityDivisor(v[kSlotSpasticity]);
    restartTrail(s.trail, std::clamp(3 * v[kSlotTrailLength], 3, kCyclicTrailSize));
    s.useMouse = v[kSlotUseMouse];
    s.restartTick = now(m) + 1000u * uint32_t(std::max(v[kDurationSlot], 0));
    p.xTiles = v[kXTilingSlot];
    p.yTiles = v[kYTilingSlot];
    p.tileType = v[kTileTypeSlot];
    s.clipTiles = v[kClipTilesSlot];
    p.symmetry = v[kSymmetrySlot];
    p.sweep = v[kSweepSlot];

    s.pulsePhase = 0.0f;
    const float u = unitRandom(fw);
    s.pulseRate = u / float(nextRandom(fw) % 5 + 5);

    PenSettings pen = readPenSettings(m);
    s.autoDiameter = v[kPenDiameterSlots[0]] == 0 ? 1 : 0;
    if (s.autoDiameter)
        pen.diameters[0] = int32_t(kAutoDiameterStart);
    ShapePenInit(fw, *m.dc, pen, (v[kSlotSpasticity] + 51) / 10 + 1, p.pen);
    drawPhaseRates(fw, s);

    s.centerX = m.width / 2;
    s.centerY = m.height / 2;
    s.xPath = nextRandom(fw) % 8 + 1;
    s.yPath = nextRandom(fw) % 8 + 1;
    p.radius = float(v[kSlotRadiusScale]) * float(s.centerX) * kRadiusPercent;

    placeObjects(s, s.objects);
    placeObjects(s, s.eraserObjects);
    moveCyclicObjects(fw, m, s, s.eraserObjects, p);
    moveCyclicObjects(fw, m, s, s.objects, p);

    s.colour = 0;
    s.colourStep = 1;
}

// The frame's live controls, in the order they are read: Spasticity (new rates every frame it
// moves), the tiling and symmetry, Radius Scale, then the pen's.
void followControls(ModuleInstance& m, CyclicState& s) {
    if (isControlLive(m, kSlotSpasticity)) {
        s.spasticityDivisor = cyclicSpasticityDivisor(evaluateControl(m, kSlotSpasticity));
        drawPhaseRates(*m.framework, s);
    }
    followLiveControls(m, s.params, kLiveTiling);
    if (isControlLive(m, kSlotRadiusScale))
        s.params.radius =
            evaluateControlFloat(m, kSlotRadiusScale) * float(s.centerX) * kRadiusPercent;
    followPenControls(m, s.params.pen, nullptr);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    makeTrailState<CyclicState>(*m);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (CyclicState* s = runState<CyclicState>(*m))
        startFigure(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    CyclicState* s = runState<CyclicState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    CyclicParams& p = s->params;
    if (s->autoDiameter) {
        s->pulsePhase += s->pulseRate;
        p.pen.diameter[0] = std::fabs(std::sin(s->pulsePhase) * 70.0f) + 70.0f;
        p.pen.diameter[1] = std::fabs(std::sin(2.0f * s->pulsePhase) * 30.0f) + 30.0f;
        p.pen.diameter[2] = std::fabs(std::sin(3.0f * s->pulsePhase) * 10.0f) + 10.0f;
    }
    followControls(*m, *s);

    s->colour += s->colourStep;
    if (s->colour >= kModuleColourCount - 1 || s->colour <= 0)
        s->colourStep = -s->colourStep;

    storeFrame(s->trail, p);
    ShapePenSelect(p.pen, paletteIndex(uint32_t(colourIndex(s->colour))));
    moveCyclicObjects(*m->framework, *m, *s, s->objects, p);
    drawCyclicSegments(*m, *s, s->objects, p);
    ShapePenRelease(p.pen);

    if (CyclicParams* old = advanceTrail(s->trail))
        eraseFrame(*m, *s, *old);

    if (tickAfter(now(*m), s->restartTick)) {
        eraseTrail(*m, *s);
        startFigure(*m, *s);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (CyclicState* s = runState<CyclicState>(*m))
        eraseTrail(*m, *s);
    releaseState<CyclicState>(*m);
    return 0;
}

}  // namespace

float cyclicSpasticityDivisor(int32_t spasticity) {
    return spasticity >= 1 ? float(51 - int64_t(spasticity))
                           : float(15 * std::abs(int64_t(spasticity)) + 1);
}

extern const ModuleEntries kCyclicEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
