#include "modules/vector/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace polygon_kind;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// A framework on a virtual clock with one Polygon instance drawing on a 200 x 150 surface, as
// one copy.
struct PolygonRun : test::ModuleEnv {
    PolygonRun() : ModuleEnv(kModulePolygon, 5) {
        make(kWidth, kHeight);
        m->value[kSymmetrySlot] = 1;
    }
    PolygonState& state() { return *static_cast<PolygonState*>(m->state); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            m->entries.DoDrawFrame(m);
            advanceClock(clock, 10);
        }
    }
    void clear() { std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(0)); }
    std::set<uint8_t> slots() const {
        std::set<uint8_t> s;
        for (uint8_t p : surface.pixels)
            if (p != 0)
                s.insert(p);
        return s;
    }
};

// The slots one frame paints: the first frame fills with index 2 (slot 12), outlined in its
// mirror 236 - 2 (slot 244); two vertices are always outlined, so they show as a line; when the
// fill comes down to index 0 the outline's 236 lies past the palette and shows its first entry.
TEST(Polygon, FillAndOutlineColours) {
    struct Case {
        int32_t vertices, outline;
        int before;  // frames drawn before the one looked at
        std::set<uint8_t> slots;
    };
    const Case cases[] = {
        {3, 0, 0, {12}},        {3, 1, 0, {12, 244}},
        {2, 0, 0, {244}},        // the fill of a line is empty: only the outline shows
        {5, 1, 234, {244, 12}},  // on the way back down: fill 234, outline 2
        {4, 1, 468, {10}},       // fill 0 and outline 236 both show slot 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, outline " << c.outline
                                        << ", after " << c.before << " frames");
        PolygonRun run;
        run.m->value[kSlotVertices] = c.vertices;
        run.m->value[kSlotOutline] = c.outline;
        run.m->value[kSlotSpeed] = 9;
        run.start();
        run.frames(c.before);
        run.clear();
        run.frames(1);
        EXPECT_EQ(run.slots(), c.slots);
    }
}

// Vertices bounce inside the whole screen, edges included: a step past an edge is refused and
// turns the vertex, one onto the edge is taken, and a vertex on the edge moves inward next.
TEST(Polygon, VerticesBounceOnTheScreenEdges) {
    struct Case {
        IntPoint start, direction;
        IntPoint first, second;  // positions after one and two frames
    };
    const Case cases[] = {
        {{200, 10}, {1, 1}, {200, 14}, {196, 18}},
        {{196, 10}, {1, 1}, {200, 14}, {200, 18}},
        {{10, 2}, {-1, -1}, {6, 2}, {2, 6}},
        {{10, 150}, {-1, 1}, {6, 150}, {2, 146}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start.x << "," << c.start.y);
        PolygonRun run;
        run.start();  // Speed 4
        run.state().vertices[0] = c.start;
        run.state().velocities[0] = c.direction;
        run.frames(1);
        EXPECT_EQ(run.state().vertices[0], c.first);
        run.frames(1);
        EXPECT_EQ(run.state().vertices[0], c.second);
    }
}

// Speed is cut to 100 when it is read at the start, not when a moving source drives it.
TEST(Polygon, OnlyTheStartingSpeedIsCut) {
    PolygonRun set;
    set.m->value[kSlotSpeed] = 320;
    set.start();
    set.frames(1);
    EXPECT_EQ(set.state().speed, 100);

    PolygonRun driven;
    driven.m->value[kSlotSpeed] = 320;
    driven.m->source[kSlotSpeed] = kSourceOscillate;
    driven.m->rangeLo[kSlotSpeed] = driven.m->rangeHi[kSlotSpeed] = 320;
    driven.start();
    driven.frames(1);
    EXPECT_EQ(driven.state().speed, 320);
}

// The vertices start inside the top-left tile, and every Duration they scatter there again
// while the picture stays.
TEST(Polygon, VerticesScatterInTheTopLeftTileEveryDuration) {
    PolygonRun run;
    run.m->value[kSlotVertices] = 20;
    run.m->value[kXTilingSlot] = 4;
    run.m->value[kYTilingSlot] = 3;
    run.m->value[kDurationSlot] = 1;
    run.start();
    const auto inTopLeftTile = [&run] {
        const PolygonState& s = run.state();
        return std::all_of(s.vertices, s.vertices + s.vertexCount, [](IntPoint p) {
            return p.x >= 0 && p.x < kWidth / 4 && p.y >= 0 && p.y < kHeight / 3;
        });
    };
    EXPECT_TRUE(inTopLeftTile());
    run.frames(60);
    EXPECT_FALSE(inTopLeftTile());
    const std::vector<uint8_t> before = run.surface.pixels;
    // The clock passes the second after the start during frame 101, which ends by scattering.
    run.frames(41);
    EXPECT_NE(run.state().colourIndex, 1);
    run.frames(1);
    EXPECT_EQ(run.state().colourIndex, 1);
    EXPECT_TRUE(inTopLeftTile());
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_TRUE(before[i] == 0 || run.surface.pixels[i] != 0) << "the picture stays";
}

}  // namespace
}  // namespace vivix
