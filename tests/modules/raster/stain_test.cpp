#include "modules/raster/stain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace stain;

// A framework on a virtual clock with one Stain instance on a surface of the asked size.
struct StainTest : ::testing::Test, test::ModuleEnv {
    StainTest() : ModuleEnv(kModuleStain, 21) {}
    void SetUp() override { make(80, 60); }
    StainState& state() { return *static_cast<StainState*>(m->state); }
    int32_t draw() { return m->entries.DoDrawFrame(m); }
    // Paints until the stain is complete and held (the Duration is never over here).
    void paintStain() {
        for (int calls = 0; calls < 2000; ++calls)
            if (draw() == kFrameDone)
                return;
        ADD_FAILURE() << "the stain never finished";
    }
    // The painted pixels' bounding box (left, top, right, bottom); all -1 when none.
    RingRect paintedBox() const {
        RingRect box{-1, -1, -1, -1};
        for (int32_t y = 0; y < surface.height; ++y)
            for (int32_t x = 0; x < surface.width; ++x) {
                if (surface.pixels[size_t(y * surface.width + x)] == 0)
                    continue;
                if (box.left < 0)
                    box = {x, y, x, y};
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        return box;
    }
    bool paletteOnly() const {
        return std::all_of(surface.pixels.begin(), surface.pixels.end(),
                           [](uint8_t p) { return p == 0 || (p >= 10 && p <= 245); });
    }
};

TEST_F(StainTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Stain");
    EXPECT_STREQ(m->controlName[kSlotTurbulenceType], "Turbulence Type");
    EXPECT_EQ(m->value[kSlotType], 4);
    EXPECT_EQ(m->storeIndex[kDurationSlot], 3);
    EXPECT_EQ(m->storeIndex[kSlotParametric], 8);
    EXPECT_EQ(m->minimum[kDurationSlot], 1);
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        const bool live = slot == kSlotFolding || slot == kXTilingSlot || slot == kYTilingSlot ||
                          slot == kSlotDiffuse;
        EXPECT_EQ(bool(m->animatable[slot]), live) << slot;
    }
}

// 640 x 480 with one tile: the seed is the line (239, 239)-(400, 239); four rings a call, and
// the stain reaches row 0 after 240 rings, 60 calls; the next call holds it and prepares the next.
TEST_F(StainTest, GrowsFromTheSeedLineToTheTilesEdge) {
    make(640, 480);
    m->value[kDurationSlot] = 3;
    start();
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(paintedBox(), (RingRect{236, 236, 403, 242}));
    for (int i = 1; i < 60; ++i)
        ASSERT_EQ(draw(), 0);
    EXPECT_EQ(state().growth, 240);
    EXPECT_EQ(paintedBox(), (RingRect{0, 0, 639, 478}));
    EXPECT_TRUE(paletteOnly());
    const std::vector<uint8_t> done = surface.pixels;
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(state().growth, 0);
    EXPECT_EQ(state().nextStart, tickCount(clock) + 3000);
    EXPECT_EQ(draw(), kFrameDone);
    EXPECT_EQ(surface.pixels, done);
}

// One tile whose rule hides tile (0, 0): nothing is painted, and a new stain is prepared every
// Duration seconds.
TEST_F(StainTest, HiddenSingleTilePaintsNothing) {
    m->value[kTileTypeSlot] = 1;
    m->value[kDurationSlot] = 2;
    start();
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(state().nextStart, tickCount(clock) + 2000);
    advanceClock(clock, 1999);
    EXPECT_EQ(draw(), kFrameDone);
    advanceClock(clock, 1);
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(state().nextStart, tickCount(clock) + 2000);
    EXPECT_EQ(paintedBox().left, -1);
}

// "Type" 10 picks a type 0..9 and a node count 2..Nodes for every stain; nodes lie inside the
// surface, even ones bright and odd ones dark.
TEST_F(StainTest, TypeTenChoosesTypeAndNodesAtRandom) {
    m->value[kSlotType] = 10;
    m->value[kSlotNodes] = 4;
    start();
    std::set<int32_t> types, counts;
    for (int i = 0; i < 300; ++i) {
        m->entries.DoInitialize(m);
        types.insert(state().stainType);
        counts.insert(state().nodeCount);
        for (int k = 0; k < state().nodeCount; ++k) {
            const StainNode& n = state().nodes[k];
            ASSERT_GE(n.x, 4);
            ASSERT_LT(n.x, 79 - 4);
            ASSERT_GE(n.y, 4);
            ASSERT_LT(n.y, 59 - 4);
            if (k % 2 == 0)
                ASSERT_GE(n.colour, 177);
            else
                ASSERT_LE(n.colour, 58);
        }
    }
    EXPECT_EQ(types.size(), 10u);
    EXPECT_EQ(counts, (std::set<int32_t>{2, 3, 4}));
}

// Folding doubles at the start; a driven Folding folds by its value.
TEST_F(StainTest, FoldingDoubledAtStartButNotWhenDriven) {
    m->value[kSlotFolding] = 5;
    start();
    EXPECT_EQ(state().fold, 10);
    m->source[kSlotFolding] = kSourceOscillate;
    m->rangeLo[kSlotFolding] = 3;
    m->rangeHi[kSlotFolding] = 3;
    m->entries.DoInitialize(m);
    EXPECT_EQ(state().fold, 6);
    draw();
    EXPECT_EQ(state().fold, 3);
}

// On a node itself type 5 gives index 0: the sums start over where a distance is 0.
TEST_F(StainTest, FieldTypeIsZeroOnANode) {
    m->value[kSlotType] = 5;
    m->value[kSlotNodes] = 3;
    start();
    const StainFunction f = stainFunctionOf(5);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(f(state(), state().nodes[k].x, state().nodes[k].y), 0) << k;
    int nonZero = 0;
    for (int32_t x = 0; x < 80; ++x)
        nonZero += f(state(), x, 30) != 0;
    EXPECT_GT(nonZero, 0);
}

// Every type, with the warps on or off and folded or plain rings, paints only the animated
// entries; on a large surface the distance sums of types 1 and 5 wrap (as 32-bit sums always
// did) and their pixels still do.
TEST_F(StainTest, EveryTypeYieldsPaletteIndices) {
    for (int32_t type = 0; type < kStainTypeCount; ++type) {
        for (int32_t warped : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " warp " << warped);
            make(48, 36);
            m->value[kSlotType] = type;
            m->value[kSlotNodes] = 4;
            m->value[kSlotParametric] = warped;
            m->value[kSlotTurbulence] = warped ? 70 : 0;
            m->value[kSlotTurbulenceType] = 5;
            m->value[kSlotFolding] = warped;
            m->value[kSlotDiffuse] = warped * 30;
            start();
            paintStain();
            ASSERT_TRUE(paletteOnly());
        }
    }
    make(4000, 3000);
    m->value[kSlotNodes] = 4;
    start();
    for (int32_t type : {1, 5, 7, 9}) {
        SCOPED_TRACE(type);
        const StainFunction f = stainFunctionOf(type);
        for (int32_t x = 0; x < 4000; x += 37)
            for (int32_t y : {0, 1500, 2999})
                ASSERT_LE(f(state(), x, y), 235) << x << "," << y;
    }
}

TEST_F(StainTest, TinySurfacesPaintWithoutFault) {
    struct Size {
        int32_t w, h;
    };
    for (const Size& sz :
         {Size{1, 1}, Size{1, 5}, Size{7, 1}, Size{2, 2}, Size{9, 9}, Size{64, 48}}) {
        for (int32_t type : {1, 5, 10}) {
            SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " type " << type);
            make(sz.w, sz.h);
            m->value[kSlotType] = type;
            m->value[kSlotFolding] = 1;
            m->value[kXTilingSlot] = 2;
            m->value[kSlotParametric] = 1;
            m->value[kSlotTurbulence] = 100;
            start();
            paintStain();
            EXPECT_TRUE(paletteOnly());
        }
    }
}

}  // namespace
}  // namespace vivix
