#include "modules/vector/vortex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../module_fixture.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace vortex;

// A framework on a virtual clock with one Vortex instance drawing on a small surface; the ring's
// centre is (80, 60) and its starting radius 100.
struct VortexTest : ::testing::Test, test::ModuleEnv {
    VortexTest() : ModuleEnv(kModuleVortex, 7) {}
    void SetUp() override { make(160, 120); }
    // One frame as the frame loop runs it: the call, then the 10 ms pause.
    int32_t frame() {
        const int32_t r = m->entries.DoDrawFrame(m);
        advanceClock(clock, 10);
        return r;
    }
    VortexState& state() const { return *static_cast<VortexState*>(m->state); }
    double distance(const VortexVertex& v) const {
        return std::hypot(double(v.x - state().centerX), double(v.y - state().centerY));
    }
};

TEST_F(VortexTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Vortex");
    EXPECT_STREQ(m->controlName[kSlotSides], "Sides");
    EXPECT_STREQ(m->controlName[kSlotChecker], "Checker");
    EXPECT_STREQ(m->controlName[kDurationSlot], "Duration");
    EXPECT_EQ(m->storeIndex[kDurationSlot], 3);
    EXPECT_EQ(m->storeIndex[kSlotReverses], -1);
    EXPECT_EQ(m->value[kSlotVertices], 60);
    EXPECT_EQ(m->value[kClipTilesSlot], 1);
    EXPECT_EQ(m->minimum[kDurationSlot], 0);
    EXPECT_EQ(m->rangeHi[kSlotFluxAmplitude], 400);
    EXPECT_FALSE(m->declared[16]);
    EXPECT_FALSE(m->declared[19]);
    EXPECT_FALSE(m->animatable[kSlotReverses]);
    EXPECT_TRUE(m->animatable[kSlotYCenter]);
}

// The ring is built from the last vertex (angle 0, straight down) to vertex 0, with colours by
// type taken modulo 236.
TEST_F(VortexTest, BuildsTheRingWithEveryColourType) {
    struct Case {
        int32_t type, vertices, index, colour;
    };
    const Case kCases[] = {
        {0, 60, 7, 7},   {0, 500, 300, 64}, {1, 60, 7, 53}, {1, 60, 8, 8},    {2, 60, 7, 27},
        {3, 60, 17, 53}, {3, 500, 499, 21}, {4, 60, 7, 3},  {5, 60, 59, 118}, {5, 500, 201, 166},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " vertex " << c.index);
        m->value[kSlotType] = c.type;
        m->value[kSlotVertices] = c.vertices;
        start();
        const VortexState& s = state();
        ASSERT_EQ(s.vertexCount, c.vertices);
        EXPECT_EQ(s.vertices[c.index].colour, c.colour);
        // The first step turned every vertex by the same amount.
        EXPECT_NEAR(s.vertices[0].angle - s.vertices[c.vertices - 1].angle,
                    6.283184 * (c.vertices - 1) / c.vertices, 1e-4);
        // The first step placed the last vertex (angle 0 before the turn) straight below the
        // centre, at the corner distance.
        EXPECT_EQ(s.vertices[c.vertices - 1].x, 80);
        EXPECT_NEAR(s.vertices[c.vertices - 1].y, 160, 1);
        EXPECT_EQ(s.frame, 1);
        EXPECT_EQ(s.alive, 1);
        m->entries.DoClose(m);
    }
}

TEST_F(VortexTest, NegativeRadiusSitsAtTheCentreAndOnlyAllOfThemEndTheRing) {
    start();
    VortexState& s = state();
    s.fluxAmplitude = 100.0f;
    s.fluxFrequency = 0.3f;
    s.radius = -30.0f;
    const float ripple = s.fluxAmplitude, freq = s.fluxFrequency, base = s.radius;
    EXPECT_EQ(frame(), kFrameDone);
    EXPECT_EQ(s.alive, 1);
    int atCentre = 0, outside = 0;
    for (int32_t i = 0; i < s.vertexCount; ++i) {
        const float r = std::sin(float(i) * freq) * ripple + base;
        if (r < -2.0f) {
            ++atCentre;
            EXPECT_EQ(s.vertices[i].x, 80) << i;
            EXPECT_EQ(s.vertices[i].y, 60) << i;
        } else if (r > 2.0f) {
            ++outside;
            EXPECT_NEAR(distance(s.vertices[i]), r, 1.5) << i;
        }
    }
    EXPECT_GT(atCentre, 0);
    EXPECT_GT(outside, 0);

    s.radius = -200.0f;
    s.pauseMs = 1000;
    EXPECT_EQ(frame(), kFrameDone);
    EXPECT_EQ(s.alive, 0);
    for (int32_t i = 0; i < s.vertexCount; ++i) {
        EXPECT_EQ(s.vertices[i].x, 80);
        EXPECT_EQ(s.vertices[i].y, 60);
    }
    const int32_t paintedFrames = s.frame;
    EXPECT_EQ(frame(), kFrameDone);  // collapsed: nothing moves or paints during the pause
    EXPECT_EQ(s.frame, paintedFrames);
}

TEST_F(VortexTest, ReversesFlipTheColourDirection) {
    struct Case {
        int32_t reverses;
        std::vector<int32_t> reversedAfterFrame;
    };
    const Case kCases[] = {
        {100, {0, 0, 0, 0, 0, 0, 0}},
        {1, {0, 1, 0, 1, 0, 1, 0}},
        {3, {0, 0, 0, 1, 1, 1, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.reverses);
        m->value[kSlotReverses] = c.reverses;
        start();
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.reversedAfterFrame.size(); ++i) {
            ASSERT_EQ(frame(), kFrameDone);
            seen.push_back(state().colourReversed);
        }
        EXPECT_EQ(seen, c.reversedAfterFrame);
        m->entries.DoClose(m);
    }
}

// Sides 1, or more sides than vertices, keep the ring round; otherwise each run of len =
// vertices / sides vertices lies on the straight line between its ends, and vertices past
// sides x len stay on the circle.
TEST_F(VortexTest, SidesStraightenTheRing) {
    struct Case {
        int32_t sides, vertices;
    };
    const Case kCases[] = {{1, 60}, {21, 20}, {4, 60}, {7, 60}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.sides << " sides of " << c.vertices);
        m->value[kSlotSides] = c.sides;
        m->value[kSlotVertices] = c.vertices;
        m->value[kSlotFluxAmplitude] = 0;  // no ripple (at most the random fraction of a pixel)
        start();
        ASSERT_EQ(frame(), kFrameDone);
        const VortexState& s = state();
        const double r = s.radius + s.collapseRate;  // the radius the step placed them at
        const int32_t len = c.sides > 1 ? c.vertices / c.sides : 0;
        const int32_t straight = len > 0 ? std::min(c.sides * len, c.vertices - 1) : 0;
        for (int32_t side = 0; len > 0 && side < c.sides; ++side) {
            const int32_t from = len * side, to = std::min(from + len, c.vertices - 1);
            const VortexVertex &a = s.vertices[from], &b = s.vertices[to];
            for (int32_t k = 0; k < to - from; ++k) {
                const int64_t span = to - from;
                EXPECT_EQ(s.vertices[from + k].x, (int64_t(a.x) * (span - k) + b.x * k) / span);
                EXPECT_EQ(s.vertices[from + k].y, (int64_t(a.y) * (span - k) + b.y * k) / span);
            }
            EXPECT_LT(distance(s.vertices[from + len / 2]), r - 5);
        }
        for (int32_t i = straight; i < c.vertices; ++i)
            EXPECT_NEAR(distance(s.vertices[i]), r, 2.5) << i;
        m->entries.DoClose(m);
    }
}

// Live controls driven far out of their ranges by a runaway sound level: no tile count below 1,
// no NaN angle from a zero divisor, no undefined conversion of an infinite ripple.
TEST_F(VortexTest, RunawayControlValuesStayDefined) {
    m->value[kSlotSides] = 4;
    start();
    VortexState& s = state();
    s.xTiles = 0;
    s.yTiles = -3;
    s.spasticityDivisor = 0.0f;
    s.fluxAmplitude = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(frame(), kFrameDone);
    EXPECT_EQ(s.alive, 1);
    for (int32_t i = 0; i < s.vertexCount; ++i)
        EXPECT_TRUE(std::isfinite(s.vertices[i].angle)) << i;
    EXPECT_EQ(s.vertices[0].x, 80);  // sin(0) x infinity is NaN: that vertex sits at the centre
    EXPECT_GT(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                            [](uint8_t p) { return p != 0; }),
              0);
}

// Returns 42 on every painted frame and during the pause after the collapse, 0 on the one frame
// that restarts the ring, also when the tick count wraps during the pause.
TEST_F(VortexTest, ReturnSequenceRestartsAfterThePause) {
    struct Case {
        int32_t duration;
        uint32_t startTick;
    };
    const Case kCases[] = {{0, 1000}, {1, 1000}, {1, 0xFFFFFFFFu - 400}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << " tick " << c.startTick);
        initVirtualClock(clock, c.startTick);
        m->value[kDurationSlot] = c.duration;
        start();
        int painted = 0, paused = 0;
        int32_t r = kFrameDone;
        while (painted + paused < 1000) {
            const bool alive = state().alive != 0;
            const int32_t frameBefore = state().frame;
            r = frame();
            if (r == 0)
                break;
            ASSERT_EQ(r, kFrameDone);
            if (alive) {
                ++painted;
                EXPECT_EQ(state().frame, frameBefore + 1);
            } else {
                ++paused;
                EXPECT_EQ(state().frame, frameBefore);
            }
        }
        ASSERT_EQ(r, 0);
        EXPECT_GT(painted, 10);
        // The restart comes on the first frame whose tick is past the last paint plus the pause.
        EXPECT_EQ(paused, c.duration * 100);
        EXPECT_EQ(state().frame, 1);
        EXPECT_EQ(state().alive, 1);
        EXPECT_EQ(frame(), kFrameDone);
        EXPECT_EQ(state().frame, 2);
        m->entries.DoClose(m);
    }
}

// One frame on a single tile is exactly the quadrilaterals between each vertex pair's previous
// and current positions, in the cycling colours, with the checker's half of them.
TEST_F(VortexTest, PaintsTheBandsBetweenOldAndNewRing) {
    struct Case {
        int32_t checker, reverseCounter, reversed, frame;
    };
    const Case kCases[] = {
        {0, 0, 0, 1}, {0, 0, 1, 5}, {0, 0, 0, 100300}, {1, 0, 0, 1}, {1, 3, 0, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "checker " << c.checker << " counter "
                                        << c.reverseCounter << " frame " << c.frame);
        initSurface(surface, 160, 120);
        m->value[kSlotVertices] = 12;
        m->value[kSlotChecker] = c.checker;
        m->value[kSlotCollapseRate] = 20;
        start();
        VortexState& s = state();
        s.reverseCounter = c.reverseCounter;
        s.colourReversed = c.reversed;
        s.frame = c.frame;
        ASSERT_EQ(frame(), kFrameDone);
        EXPECT_EQ(s.frame, c.frame + 1);

        Surface expected;
        initSurface(expected, 160, 120);
        DrawContext edc;
        initDrawContext(edc, expected);
        selectObject(edc, stockObject(StockObject::NullPen));
        for (int32_t k = 0; k < s.vertexCount; ++k) {
            if (c.checker && (c.reverseCounter & 1) == (k & 1))
                continue;
            const VortexVertex &a = s.vertices[k], &b = s.vertices[(k + 1) % s.vertexCount];
            const int64_t v = c.reversed ? a.colour + 100000 + int64_t(c.frame)
                                         : 100000 - a.colour - int64_t(c.frame);
            const uint32_t index = uint32_t(((v % 236) + 236) % 236);
            DrawObject brush = createSolidBrush(edc, paletteIndex(index));
            selectObject(edc, brush);
            const Point quad[4] = {{a.x, a.y}, {b.x, b.y}, {b.prevX, b.prevY}, {a.prevX, a.prevY}};
            polygon(edc, quad, 4);
            selectObject(edc, stockObject(StockObject::NullBrush));
            deleteObject(edc, brush);
        }
        EXPECT_GT(std::count_if(expected.pixels.begin(), expected.pixels.end(),
                                [](uint8_t p) { return p != 0; }),
                  500);
        EXPECT_EQ(surface.pixels, expected.pixels);
        m->entries.DoClose(m);
    }
}

}  // namespace
}  // namespace vivix
