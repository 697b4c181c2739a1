#include "modules/vector/sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "modules/vector/ball.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace sphere;

// A framework on a virtual clock with one Sphere instance on a 200 x 160 surface (centre
// (100, 80), half-diagonal 128).
struct SphereTest : ::testing::Test, test::ModuleEnv {
    SphereTest() : ModuleEnv(kModuleSphere, 11) {}
    void SetUp() override { make(200, 160); }
    SphereState& state() const { return *static_cast<SphereState*>(m->state); }
    // Sets a control and makes "Set" its source.
    void fix(int slot, int32_t value) {
        m->value[slot] = value;
        m->source[slot] = kSourceSet;
    }
    int32_t frame() {
        const int32_t r = m->entries.DoDrawFrame(m);
        advanceClock(clock, 10);
        return r;
    }
    void clear() { std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(0)); }
    // The bounding box of every painted pixel.
    Rect litBox() const {
        Rect box{surface.width, surface.height, 0, 0};
        for (int32_t y = 0; y < surface.height; ++y)
            for (int32_t x = 0; x < surface.width; ++x)
                if (surface.pixels[size_t(y * surface.width + x)] != 0) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
    std::set<int> litColours() const {
        std::set<int> colours;
        for (uint8_t p : surface.pixels)
            if (p != 0)
                colours.insert(p - kFirstAnimatedSlot);
        return colours;
    }
};

TEST_F(SphereTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Sphere");
    EXPECT_STREQ(m->controlName[kSlotClipTiles], "Clip Tiles");
    EXPECT_STREQ(m->controlName[kSlotRadius], "Radius");
    for (int slot : {6, 13, 16, 19, 29})
        EXPECT_FALSE(m->declared[slot]) << slot;
    // The store indices shared by two controls each.
    EXPECT_EQ(m->storeIndex[kSlotClip], 1);
    EXPECT_EQ(m->storeIndex[kSymmetrySlot], 1);
    EXPECT_EQ(m->storeIndex[kDurationSlot], 3);
    EXPECT_EQ(m->storeIndex[kYTilingSlot], 5);
    for (int slot : {kSlotClip, kSlotReflect, kSlotType, kSlotRadius})
        EXPECT_EQ(m->source[slot], kSourceRandom) << slot;
    EXPECT_EQ(m->source[kSlotSize], kSourceSet);
    EXPECT_EQ(m->minimum[kDurationSlot], 1);
    EXPECT_TRUE(m->animatable[kSlotRadius]);
    EXPECT_FALSE(m->animatable[kSlotClip]);
}

// The ball routine on a plain surface: the rings run inwards (or, for the bars, rightwards and
// downwards) through the palette from the colour start, wrapping at 236, and it leaves the null
// pen and the white brush selected.
TEST(SphereBall, RingsRunThroughThePaletteFromTheColourStart) {
    struct Case {
        int32_t type, start;
        bool alongRow;  // the colours rise along the middle row (else the middle column)
    };
    const Case kCases[] = {{0, 5, true}, {1, 230, true}, {2, 100, true}, {3, 0, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        Surface surface;
        initSurface(surface, 80, 80);
        DrawContext dc;
        initDrawContext(dc, surface);
        const DrawObject pen = createPen(dc, PenStyle::Solid, 3, paletteIndex(1));
        selectObject(dc, pen);
        DrawBall(dc, 40, 40, c.start, 30, c.type);  // h = 15: 17 rings
        EXPECT_EQ(dc.pen, stockObject(StockObject::NullPen));
        EXPECT_EQ(dc.brush, stockObject(StockObject::WhiteBrush));
        EXPECT_EQ(objectKind(dc, pen), ObjectKind::None);
        // Ring j's colour is (start + j) mod 236: the step from one colour to the next along the
        // middle line is never more than one ring.
        std::vector<int> line;
        for (int32_t i = 0; i < 80; ++i) {
            const uint8_t p = c.alongRow ? surface.pixels[size_t(40 * 80 + i)]
                                         : surface.pixels[size_t(i * 80 + 40)];
            if (p != 0)
                line.push_back((p - kFirstAnimatedSlot - c.start + 236) % 236);
        }
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.front(), 0);
        const int last = c.type < 2 ? int(line.size() / 2) : int(line.size()) - 1;
        // The two innermost rings of discs and squares are too small to fill a pixel.
        const int innermost = c.type < 2 ? 14 : 16;
        EXPECT_EQ(*std::max_element(line.begin(), line.end()), innermost);
        for (int i = 1; i <= last; ++i)
            EXPECT_TRUE(line[i] == line[i - 1] || line[i] == line[i - 1] + 1) << i;
        if (c.type < 2) {  // discs and squares are symmetric about the centre
            EXPECT_EQ(line[size_t(last)], innermost);
        }
    }
}

// Radius 0 puts every ball on the centre: whatever the wedges and reflections, one disc of the
// frame's ball size s at (100, 80), 2 (s / 2) - 1 pixels across as its elliptic clip fills. The
// size follows the tiling and Random Size, is at least 10 and at most Size.
TEST_F(SphereTest, BallsOnTheCentreAreAsLargeAsTheRulesSay) {
    struct Case {
        int32_t size, tiles, randomSize;
        int32_t lo, hi;  // the disc's diameter range
    };
    const Case kCases[] = {
        {100, 1, 0, 100, 100}, {100, 2, 0, 50, 50}, {15, 3, 0, 10, 10},
        {40, 1, 1, 10, 39},    {12, 1, 0, 12, 12},  // Size below 10 (e.g. from a converted display)
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " tiles " << c.tiles);
        fix(kSlotRadius, 0);
        fix(kSlotType, 0);
        fix(kSlotReflect, 1);
        m->value[kSlotSize] = c.size;
        m->value[kXTilingSlot] = m->value[kYTilingSlot] = c.tiles;
        m->value[kSlotRandomSize] = c.randomSize;
        start();
        clear();
        ASSERT_EQ(frame(), 0);
        if (c.tiles == 1) {
            const Rect box = litBox();
            const int32_t d = box.right - box.left;
            EXPECT_GE(d, (c.lo & ~1) - 1);
            EXPECT_LE(d, (c.hi & ~1) - 1);
            EXPECT_EQ(box.bottom - box.top, d);
            EXPECT_LE(std::abs((box.left + box.right) / 2 - 100), 1);
            EXPECT_LE(std::abs((box.top + box.bottom) / 2 - 80), 1);
        } else {
            // Each tile holds its own disc about its own centre: the top left one's box.
            Rect box{1000, 1000, 0, 0};
            const int32_t tw = 200 / c.tiles, th = 160 / c.tiles;
            for (int32_t y = 0; y < th; ++y)
                for (int32_t x = 0; x < tw; ++x)
                    if (surface.pixels[size_t(y * 200 + x)] != 0) {
                        box.left = std::min(box.left, x);
                        box.right = std::max(box.right, x + 1);
                    }
            EXPECT_EQ(box.right - box.left, (c.lo & ~1) - 1);
        }
        m->entries.DoClose(m);
    }
}

// The ball image copied is (P / 20) mod 10, P = trunc(Radius% x 236) x the colour multiplier;
// a multiplier of 0 always copies image 0. Balls of Size 15 are 17 pixels: their ten images have
// disjoint colours k x 20 .. k x 20 + 9. With 128 wedges some of the balls on the orbit (the
// half-diagonal at Radius 100) reach into the surface near its corners.
TEST_F(SphereTest, TheRadiusAndMultiplierChooseTheBallImage) {
    struct Case {
        int32_t radius, multiplier, image;
    };
    const Case kCases[] = {{100, 0, 0}, {100, 1, 1}, {50, 3, 7}, {0, 5, 0}, {25, 7, 0}, {75, 2, 7}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " x" << c.multiplier);
        fix(kSlotRadius, c.radius);
        fix(kSlotType, 0);
        fix(kSlotClip, 0);
        m->value[kSlotSize] = 15;
        m->value[kSymmetrySlot] = 128;
        start();
        state().colourMultiplier = c.multiplier;
        clear();
        ASSERT_EQ(frame(), 0);
        const std::set<int> colours = litColours();
        ASSERT_FALSE(colours.empty());
        EXPECT_GE(*colours.begin(), c.image * 20);
        EXPECT_LE(*colours.rbegin(), c.image * 20 + 9);
        m->entries.DoClose(m);
    }
}

// Neighbouring wedges hold mirror-image positions: with four wedges over the full turn the balls
// lie at a and at pi - a, pi + a, 2 pi - a about the centre, so the figure is its own top-bottom
// and left-right mirror image.
TEST_F(SphereTest, NeighbouringWedgesAreMirrorImages) {
    fix(kSlotRadius, 40);  // the balls lie wholly inside the surface
    fix(kSlotType, 0);
    fix(kSlotClip, 0);
    fix(kSlotReflect, 0);
    m->value[kSymmetrySlot] = 4;
    m->value[kSlotSize] = 30;
    start();
    for (int i = 0; i < 3; ++i) {
        clear();
        ASSERT_EQ(frame(), 0);
        // Whether a pixel near (x, y) is painted: a disc's clip leaves out its box's right column
        // and bottom row, which mirroring moves to the other side, so two pixels either way.
        const auto paintedNear = [&](int32_t x, int32_t y) {
            for (int32_t dy = -2; dy <= 2; ++dy)
                for (int32_t dx = -2; dx <= 2; ++dx)
                    if (surface.pixels[size_t((y + dy) * 200 + x + dx)] != 0)
                        return true;
            return false;
        };
        size_t lit = 0, unmatched = 0;
        for (int32_t y = 3; y < 158; ++y)
            for (int32_t x = 3; x < 198; ++x) {
                if (surface.pixels[size_t(y * 200 + x)] == 0)
                    continue;
                ++lit;
                unmatched += !paintedNear(x, 160 - y) || !paintedNear(200 - x, y);
            }
        EXPECT_GT(lit, 1000u);
        EXPECT_LT(unmatched, lit / 100) << "frame " << i;
    }
}

// Clip cuts each ball to its wedge: with Symmetry 4 and Radius 0 the four quarter discs still
// make the whole disc, but Symmetry 2 never clips, and a driven Symmetry that drops below 3 turns
// clipping off until the next initialisation, which the Duration brings.
TEST_F(SphereTest, SymmetryBelowThreeNeverClips) {
    struct Case {
        int32_t symmetry;
        int32_t clip;
    };
    const Case kCases[] = {{1, 0}, {2, 0}, {3, 1}, {8, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.symmetry);
        fix(kSlotClip, 1);
        m->value[kSymmetrySlot] = c.symmetry;
        start();
        EXPECT_EQ(state().clip, c.clip);
        m->entries.DoClose(m);
    }

    fix(kSlotClip, 1);
    fix(kDurationSlot, 1);
    m->source[kSymmetrySlot] = kSourceOscillate;
    m->rangeLo[kSymmetrySlot] = m->rangeHi[kSymmetrySlot] = 6;
    start();
    EXPECT_EQ(state().clip, 1);
    m->rangeLo[kSymmetrySlot] = m->rangeHi[kSymmetrySlot] = 2;
    const uint32_t restart = state().restartTick;
    EXPECT_EQ(restart, tickCount(clock) + 1000);
    ASSERT_EQ(frame(), 0);
    EXPECT_EQ(state().symmetry, 2);
    EXPECT_EQ(state().clip, 0);
    m->rangeLo[kSymmetrySlot] = m->rangeHi[kSymmetrySlot] = 6;
    while (int32_t(tickCount(clock) - restart) <= 0) {
        ASSERT_EQ(frame(), 0);
        EXPECT_EQ(state().clip, 0);
    }
    ASSERT_EQ(frame(), 0);  // past the restart tick: initialised again
    EXPECT_EQ(state().clip, 1);
    EXPECT_GT(int32_t(state().restartTick - restart), 0);
}

// A driven Size draws the images at the top of its range, so no ball is cut from a smaller image:
// every copy shows a whole disc of the frame's size.
TEST_F(SphereTest, ADrivenSizeDrawsTheImagesAtTheTopOfItsRange) {
    fix(kSlotRadius, 0);
    fix(kSlotType, 0);
    m->source[kSlotSize] = kSourceOscillate;
    m->rangeLo[kSlotSize] = 90;
    m->rangeHi[kSlotSize] = 30;
    start();
    EXPECT_EQ(state().ballImageSize, 90);
    for (int i = 0; i < 40; ++i) {
        clear();
        ASSERT_EQ(frame(), 0);
        EXPECT_LE(state().size, 90);
        const Rect box = litBox();
        // The disc fills the clip's box: the ball was cut from the middle of a larger image.
        EXPECT_GE(box.right - box.left, (std::max(state().size, 10) & ~1) - 1) << i;
        EXPECT_EQ(surface.pixels[size_t(80 * 200 + box.left + 1)] != 0, true);
    }
}

// The wedge triangles kept from frame to frame stay within the cache's limits at the largest
// Symmetry and tiling, and a frame drawn through kept triangles is the one drawn through fresh
// ones.
TEST_F(SphereTest, KeptWedgesStayBoundedAndDrawAsFreshOnes) {
    fix(kSlotClip, 1);
    fix(kSlotRadius, 60);
    m->value[kSymmetrySlot] = 128;
    m->value[kXTilingSlot] = m->value[kYTilingSlot] = 20;
    start();
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(frame(), 0);
    EXPECT_LE(state().wedges.bands, kSphereCachedBands);
    EXPECT_LE(state().wedges.made.size(), kSphereCachedWedges);
    m->entries.DoClose(m);

    m->value[kSymmetrySlot] = 6;
    m->value[kXTilingSlot] = m->value[kYTilingSlot] = 1;
    start();
    ASSERT_EQ(frame(), 0);  // keeps the six triangles
    ASSERT_EQ(state().wedges.made.size(), 6u);
    // The same frame twice, from the same generator state: through the kept triangles, then with
    // the cache emptied.
    const auto frameFrom = [&](bool emptied) {
        if (emptied)
            state().wedges.symmetry = 0;
        seedRandom(fw, 5);
        clear();
        frame();
        return surface.pixels;
    };
    const std::vector<uint8_t> kept = frameFrom(false);
    EXPECT_EQ(kept, frameFrom(true));
    EXPECT_NE(std::count(kept.begin(), kept.end(), uint8_t(0)), std::ptrdiff_t(kept.size()));
}

// Controls driven far out of their ranges by a runaway sound level: no tile count below 1, no
// division by a zero half-diagonal, no conversion of an out-of-range angle or offset is undefined
// (the sanitizer build checks), and a Size below 1 copies nothing.
TEST_F(SphereTest, RunawayControlValuesStayDefined) {
    struct Case {
        int32_t xTiles, yTiles, size, symmetry, xCenter, radius;
        bool draws;
    };
    const Case kCases[] = {
        {0, -3, 100, 8, 50, 100, true},
        {1, 1, -5, 8, 50, 100, false},
        {2, 2, 250, 0, 50, 0, false},
        {1, 1, 80, 3, INT32_MAX, INT32_MAX, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "tiles " << c.xTiles << "x" << c.yTiles << " size "
                                        << c.size << " symmetry " << c.symmetry);
        fix(kSlotRadius, c.radius);
        fix(kSlotClip, 1);
        start();
        SphereState& st = state();
        st.xTiles = c.xTiles;
        st.yTiles = c.yTiles;
        st.size = c.size;
        st.symmetry = c.symmetry;
        st.xCenterPercent = c.xCenter;
        clear();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(frame(), 0);
        EXPECT_EQ(!litColours().empty(), c.draws);
        m->entries.DoClose(m);
    }
}

}  // namespace
}  // namespace vivix
