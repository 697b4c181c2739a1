#include "modules/raster/cyclic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace cyclic;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// A framework on a virtual clock with one Cyclic instance drawing on a 200 x 150 surface.
struct CyclicRun : test::ModuleEnv {
    CyclicRun() : ModuleEnv(kModuleCyclic, 3) { make(kWidth, kHeight); }
    CyclicState& state() { return *static_cast<CyclicState*>(m->state); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            m->entries.DoDrawFrame(m);
            advanceClock(clock, 10);
        }
    }
    size_t lit() const {
        return size_t(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                    [](uint8_t p) { return p != 0; }));
    }
    // Plain strokes: one level, one side (a wide line), filled in the colour.
    void plainPen(int32_t diameter) {
        m->value[kPenTypeSlot] = 1;
        m->value[kPenSidesSlots[0]] = 1;
        m->value[kPenDiameterSlots[0]] = diameter;
    }
};

TEST(Cyclic, DeclaresItsControls) {
    CyclicRun run;
    ModuleInstance* m = run.m;
    EXPECT_STREQ(m->name, "Cyclic");
    EXPECT_STREQ(m->controlName[kPenRotationSlots[1]], "Rotation  (2)");
    EXPECT_STREQ(m->controlName[kPenRotationSlots[2]], "Rotation  (3)");
    EXPECT_STREQ(m->controlName[kSlotRadiusScale], "Radius Scale");
    for (int slot : {int(kClipTilesSlot), int(kSweepSlot), int(kSlotRadiusScale)})
        EXPECT_EQ(m->storeIndex[slot], -1) << slot;
    EXPECT_EQ(m->storeIndex[kSymmetrySlot], 4);
    EXPECT_EQ(m->storeIndex[kPenTypeSlot], 7);
    EXPECT_EQ(m->minimum[kPenDiameterSlots[0]], 0);
    EXPECT_EQ(m->value[kSlotTrailLength], 100);
    const int live[] = {kSlotSpasticity,      kXTilingSlot,         kYTilingSlot,
                        kSymmetrySlot,        kSweepSlot,           kSlotRadiusScale,
                        kPenDiameterSlots[0], kPenRotationSlots[0], kPenDiameterSlots[1],
                        kPenRotationSlots[1], kPenDiameterSlots[2], kPenRotationSlots[2]};
    for (int slot = 0; slot < kControlSlotCount; ++slot)
        EXPECT_EQ(bool(m->animatable[slot]), std::count(std::begin(live), std::end(live), slot) > 0)
            << slot;
}

TEST(Cyclic, SpasticityDivisor) {
    struct Case {
        int32_t spasticity;
        float divisor;
    };
    for (const Case& c :
         {Case{0, 1}, Case{50, 1}, Case{1, 50}, Case{25, 26}, Case{-1, 16}, Case{-50, 751}})
        EXPECT_EQ(cyclicSpasticityDivisor(c.spasticity), c.divisor) << c.spasticity;
}

// The surfaces after each of `n` frames of a run with the given Trail Length.
std::vector<std::vector<uint8_t>> framePictures(int32_t trail, int n) {
    CyclicRun run;
    run.plainPen(3);
    run.m->value[kSlotObjects] = 3;
    run.m->value[kSlotTrailLength] = trail;
    run.start();
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < n; ++i) {
        run.frames(1);
        pictures.push_back(run.surface.pixels);
    }
    return pictures;
}

// Trail Length 1: every frame's strokes are drawn, and three frames later retraced in black after
// that frame's own strokes. The never-erased run (Trail Length 100) shows which pixels each frame
// covers, since every frame has a colour of its own.
TEST(Cyclic, TrailLengthOneErasesEachStrokeThreeFramesLater) {
    constexpr int kFrames = 40;
    const auto kept = framePictures(100, kFrames);
    const auto trailed = framePictures(1, kFrames);
    std::vector<uint8_t> expected(kept[0].size(), 0);
    std::vector<std::vector<bool>> covered(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        covered[size_t(f)].resize(expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const uint8_t before = f == 0 ? 0 : kept[size_t(f) - 1][i];
            covered[size_t(f)][i] = kept[size_t(f)][i] != before;
        }
    }
    for (int f = 0; f < kFrames; ++f) {
        for (size_t i = 0; i < expected.size(); ++i) {
            if (covered[size_t(f)][i])
                expected[i] = kept[size_t(f)][i];
            if (f >= 3 && covered[size_t(f) - 3][i])
                expected[i] = 0;
        }
        ASSERT_EQ(trailed[size_t(f)], expected) << "frame " << f + 1;
    }
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint8_t p) { return p; }), 0);
}

// The eraser replays every stored frame exactly (moving tiling, symmetry, radius and pen
// included), so the wipe at a Duration's end or at close leaves the surface black.
TEST(Cyclic, WipingTheTrailLeavesNothing) {
    for (bool byClose : {true, false}) {
        SCOPED_TRACE(byClose ? "close" : "duration");
        CyclicRun run;
        ModuleInstance* m = run.m;
        m->value[kSlotTrailLength] = 20;
        m->value[kSlotObjects] = 5;
        m->value[kPenDiameterSlots[0]] = 0;  // the pulse
        m->value[kPenTypeSlot] = 4;
        m->value[kPenSidesSlots[0]] = 3;
        m->value[kSymmetrySlot] = 3;
        m->value[kSweepSlot] = 200;
        m->value[kDurationSlot] = 1;
        m->source[kXTilingSlot] = kSourceOscFast;
        m->rangeLo[kXTilingSlot] = 1;
        m->rangeHi[kXTilingSlot] = 3;
        m->source[kSlotRadiusScale] = kSourceOscillate;
        m->rangeLo[kSlotRadiusScale] = 30;
        m->rangeHi[kSlotRadiusScale] = 100;
        m->source[kSlotSpasticity] = kSourceOscillate;
        run.start();
        run.frames(50);  // 500 ms
        ASSERT_GT(run.lit(), 0u);
        if (byClose) {
            m->entries.DoClose(m);
            m->state = nullptr;
        } else {
            const uint32_t firstRestart = run.state().restartTick;
            while (run.state().restartTick == firstRestart)
                run.frames(1);
            EXPECT_EQ(run.state().trail.framesDrawn, 0) << "a new figure";
        }
        EXPECT_EQ(run.lit(), 0u);
    }
}

// Mouse mode: object j stands (j + 3) / (N + 3) of the way from the centre to the pointer, which
// is taken at most at the surface's width and height.
TEST(Cyclic, MouseModeLinesTheObjectsUpTowardsThePointer) {
    struct Case {
        IntPoint pointer;
        IntPoint target;  // the pointer as taken
    };
    for (const Case& c : {Case{{170, 145}, {170, 145}}, Case{{5000, 20}, {kWidth, 20}}}) {
        CyclicRun run;
        IntPoint pointer = c.pointer;
        run.fw.pointerHook = {[](void* context, int32_t& x, int32_t& y) {
                                  x = static_cast<IntPoint*>(context)->x;
                                  y = static_cast<IntPoint*>(context)->y;
                                  return true;
                              },
                              &pointer};
        run.m->value[kSlotUseMouse] = 1;
        run.m->value[kSlotObjects] = 4;
        run.start();
        run.frames(3);
        for (int j = 0; j < 4; ++j) {
            const CyclicObject& o = run.state().objects.objects[j];
            EXPECT_EQ(o.x, ((4 - j) * 100 + (j + 3) * c.target.x) / 7) << j;
            EXPECT_EQ(o.y, ((4 - j) * 75 + (j + 3) * c.target.y) / 7) << j;
            EXPECT_EQ(o.prevX, o.x);
        }
        EXPECT_GT(run.lit(), 0u);
    }
}

// Symmetry 4 turns each stroke into four copies about the centre, 90 degrees apart over Sweep
// 360; over Sweep 180 they are 45 degrees apart, and the next object's fan goes on from 180.
TEST(Cyclic, SymmetryFansContinueFromObjectToObject) {
    for (int32_t sweep : {360, 180}) {
        SCOPED_TRACE(sweep);
        CyclicRun run;
        run.plainPen(1);
        run.m->value[kSlotObjects] = 2;
        run.m->value[kSymmetrySlot] = 4;
        run.m->value[kSweepSlot] = sweep;
        run.start();
        run.frames(1);

        Surface expected;
        initSurface(expected, kWidth, kHeight);
        DrawContext edc;
        initDrawContext(edc, expected);
        selectObject(edc, createPen(edc, PenStyle::Solid, 1, paletteIndex(1)));
        const IntPoint centre{kWidth / 2, kHeight / 2};
        const float step = symmetryStep(4, sweep);
        float turn = 0.0f;
        for (int j = 1; j >= 0; --j) {
            const CyclicObject& o = run.state().objects.objects[j];
            for (int k = 0; k < 4; ++k) {
                IntPoint a = rotateAbout({o.x, o.y}, centre, turn);
                const IntPoint b = rotateAbout({o.prevX, o.prevY}, centre, turn);
                if (a.x == b.x)
                    ++a.x;
                moveTo(edc, a.x, a.y);
                lineTo(edc, b.x, b.y);
                turn += step;
            }
        }
        EXPECT_EQ(run.surface.pixels, expected.pixels);
    }
}

// Diameter 0: the three levels pulse between 70 and 140, 30 and 60, 10 and 20 pixels; a driven
// Diameter (here one that starts at 0 too) takes level 1 over every frame.
TEST(Cyclic, ZeroDiameterPulses) {
    for (bool driven : {false, true}) {
        CyclicRun run;
        run.m->value[kPenDiameterSlots[0]] = 0;
        if (driven) {
            run.m->source[kPenDiameterSlots[0]] = kSourceOscillate;
            run.m->rangeLo[kPenDiameterSlots[0]] = 0;
            run.m->rangeHi[kPenDiameterSlots[0]] = 0;
        }
        run.start();
        EXPECT_EQ(run.state().autoDiameter, 1);
        EXPECT_GE(run.state().pulseRate, 0.0f);
        EXPECT_LE(run.state().pulseRate, 0.2f);
        run.state().pulseRate = 0.01f;  // a steady pulse, sampled finely
        float lowest[3] = {1e9f, 1e9f, 1e9f}, highest[3] = {0, 0, 0};
        for (int i = 0; i < 700; ++i) {
            run.frames(1);
            for (int k = 0; k < 3; ++k) {
                lowest[k] = std::min(lowest[k], run.state().params.pen.diameter[k]);
                highest[k] = std::max(highest[k], run.state().params.pen.diameter[k]);
            }
        }
        const float low[3] = {70, 30, 10};
        for (int k = 0; k < 3; ++k) {
            if (driven && k == 0) {
                EXPECT_EQ(lowest[0], 0.0f);
                EXPECT_EQ(highest[0], 0.0f);
                continue;
            }
            EXPECT_GE(lowest[k], low[k]);
            EXPECT_LT(lowest[k], low[k] * 1.1f);
            EXPECT_LE(highest[k], 2 * low[k]);
            EXPECT_GT(highest[k], 2 * low[k] * 0.95f);
        }
    }
}

TEST(Cyclic, TinySurfacesDrawWithoutFault) {
    for (int32_t w : {1, 2, 64}) {
        CyclicRun run;
        run.make(w, w == 64 ? 48 : w);
        run.m->value[kXTilingSlot] = 3;
        run.m->value[kSymmetrySlot] = 5;
        run.m->value[kSlotTrailLength] = 2;
        run.start();
        run.frames(30);
    }
}

}  // namespace
}  // namespace vivix
