#include "modules/vector/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <vector>

#include "../module_fixture.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace line;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// A framework on a virtual clock with one Line instance drawing on a 200 x 150 surface: one
// copy, one tile, and four different steps, so that the band is a true quadrilateral at once.
struct LineRun : test::ModuleEnv {
    LineRun() : ModuleEnv(kModuleLine, 11) {
        make(kWidth, kHeight);
        m->value[kSymmetrySlot] = 1;
        m->value[kSlotDeltaX1] = 7;
        m->value[kSlotDeltaY1] = 3;
        m->value[kSlotDeltaX2] = 4;
        m->value[kSlotDeltaY2] = 9;
    }
    LineState& state() { return *static_cast<LineState*>(m->state); }
    void frame() {
        m->entries.DoDrawFrame(m);
        advanceClock(clock, 10);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void clear() { std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(0)); }
    std::set<uint8_t> slots() const {
        std::set<uint8_t> s;
        for (uint8_t p : surface.pixels)
            if (p != 0)
                s.insert(p);
        return s;
    }
    bool black() const {
        return std::all_of(surface.pixels.begin(), surface.pixels.end(),
                           [](uint8_t p) { return p == 0; });
    }
};

struct Quad {
    IntPoint p[kLineCorners];
};

// Lit pixels of `s` that none of the quadrilaterals covers, filled as the module fills one.
size_t litOutside(const Surface& s, const std::deque<Quad>& quads) {
    Surface mask;
    initSurface(mask, s.width, s.height);
    DrawContext dc;
    initDrawContext(dc, mask);
    selectObject(dc, stockObject(StockObject::NullPen));
    selectObject(dc, stockObject(StockObject::WhiteBrush));
    for (const Quad& q : quads)
        polygon(dc, q.p, kLineCorners);
    size_t n = 0;
    for (size_t i = 0; i < s.pixels.size(); ++i)
        n += s.pixels[i] != 0 && mask.pixels[i] == 0;
    return n;
}

// Trail Length t keeps exactly the last 3 t frames: every lit pixel lies in one of their
// quadrilaterals, while the last 3 t - 1 alone leave some of the pictures unexplained.
TEST(Line, TheTrailKeepsThreeFramesPerTrailLength) {
    for (int32_t trail : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << "Trail Length " << trail);
        LineRun run;
        run.m->value[kSlotTrailLength] = trail;
        run.start();
        const size_t kept = size_t(3 * trail);
        std::deque<Quad> recent;
        size_t unexplained = 0;  // lit pixels outside the last 3 t - 1 frames, over all frames
        for (int f = 0; f < 60; ++f) {
            run.frame();
            Quad q;
            std::copy(run.state().corners, run.state().corners + kLineCorners, q.p);
            recent.push_back(q);
            if (recent.size() > kept)
                recent.pop_front();
            if (f < 20)
                continue;
            ASSERT_EQ(litOutside(run.surface, recent), 0u) << "frame " << f;
            unexplained += litOutside(run.surface, {recent.begin() + 1, recent.end()});
        }
        EXPECT_GT(unexplained, 0u);
    }
}

// Closing erases what is left of a trail; the longest Trail Length never erases, and strips keep
// their own colours in the black replay, so a cut band is never erased either.
TEST(Line, ClosingErasesTheRestOfTheTrail) {
    struct Case {
        int32_t trail, colors;
        bool black;
    };
    for (const Case& c :
         {Case{1, 1, true}, Case{10, 1, true}, Case{100, 1, false}, Case{1, 3, false}}) {
        SCOPED_TRACE(testing::Message() << "Trail Length " << c.trail << ", Colors " << c.colors);
        LineRun run;
        run.m->value[kSlotTrailLength] = c.trail;
        run.m->value[kSlotColors] = c.colors;
        run.start();
        run.frames(40);
        ASSERT_FALSE(run.black());
        run.close();
        EXPECT_EQ(run.black(), c.black);
    }
}

// The palette slots one frame paints (the surface cleared before each): one strip per Colors
// above 1; Type 0 numbers the strips 0, 1, 2 ...; Type 1 alternates the run shifted by Offset
// every frame with 235 - k, the toggle carried from strip to strip and reset each frame by the
// frame count. An index past 235 shows the palette's first entry (slot 10).
TEST(Line, StripsTakeTheirColoursFromTheStripRule) {
    struct Case {
        int32_t colors, type, offset;
        std::vector<std::set<uint8_t>> frames;
    };
    const Case cases[] = {
        {1, 0, 0, {{11}, {12}, {13}}},  // no strips: the frame colour walking up from 0
        {2, 0, 9, {{10}, {10}, {10}}},
        {5, 0, 0, {{10, 11, 12, 13}}},
        {2, 1, 7, {{10}, {17}, {245}, {31}, {245}, {45}}},
        {2, 1, 50, {{10}, {60}, {245}, {160}, {245}, {10}}},
        {3, 1, 0, {{10, 244}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "Colors " << c.colors << ", Type " << c.type << ", Offset " << c.offset);
        LineRun run;
        run.m->value[kSlotColors] = c.colors;
        run.m->value[kSlotType] = c.type;
        run.m->value[kSlotOffset] = c.offset;
        run.start();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            run.clear();
            run.frame();
            EXPECT_EQ(run.slots(), c.frames[f]) << "frame " << f;
        }
    }
}

// A corner steps while it stays inside 40 pixels around the screen: the step that would reach
// width + 40 (height + 40) is refused and the corner turns back.
TEST(Line, CornersBounceFortyPixelsBeyondTheEdges) {
    struct Case {
        int slot, deltaSlot;
        int32_t delta;
        IntPoint corner, step;  // corner 0 and its step after one frame
    };
    const Case cases[] = {
        {kSlotX1, kSlotDeltaX1, 39, {239, 40}, {39, 3}},
        {kSlotX1, kSlotDeltaX1, 40, {200, 40}, {-40, 3}},
        {kSlotY1, kSlotDeltaY1, 39, {57, 189}, {7, 39}},
        {kSlotY1, kSlotDeltaY1, 40, {57, 150}, {7, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delta " << c.delta << " at slot " << c.slot);
        LineRun run;
        run.m->value[c.slot] = 100;
        run.m->value[c.deltaSlot] = c.delta;
        run.start();
        run.frame();
        EXPECT_EQ(run.state().corners[0], c.corner);
        EXPECT_EQ(run.state().velocities[0], c.step);
    }
}

// With every Delta 0 the band is the segment A-B, its far side the same segment, and it stays.
TEST(Line, WithoutStepsTheBandIsTheStillSegment) {
    LineRun run;
    for (int slot : {kSlotDeltaX1, kSlotDeltaY1, kSlotDeltaX2, kSlotDeltaY2})
        run.m->value[slot] = 0;
    run.start();
    run.frames(30);
    const IntPoint a{50, 37}, b{150, 112};
    const IntPoint expected[kLineCorners] = {a, b, b, a};
    EXPECT_TRUE(std::equal(expected, expected + kLineCorners, run.state().corners));
}

}  // namespace
}  // namespace vivix
