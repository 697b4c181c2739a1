#include "modules/vector/wipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "framework/module_lists.h"
#include "framework/render_target.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace wipe;

// A framework on a virtual clock with one Wipe instance on a surface painted white, every control
// set (none random) so that a wipe comes at once. Every pause of the wipe is recorded, and
// `onPause` may look at the surface or stop the saver then.
struct WipeRun : test::ModuleEnv {
    std::vector<uint32_t> pauses;
    std::function<void(WipeRun&)> onPause;

    WipeRun(int32_t width, int32_t height, int32_t type) : ModuleEnv(kModuleWipe, 3) {
        make(width, height);
        for (int slot :
             {int(kSlotType), int(kSlotXStep), int(kSlotYStep), kXTilingSlot, kYTilingSlot})
            m->source[slot] = kSourceSet;
        m->value[kSlotType] = type;
        m->value[kSlotXStep] = 4;
        m->value[kSlotYStep] = 4;
        m->value[kSlotSpeed] = 32;  // a pause after every step
        m->value[kDurationSlot] = 0;
        m->value[kXTilingSlot] = 1;
        m->value[kYTilingSlot] = 1;
        fw.pauseHook = {[](void* context, uint32_t ms) {
                            auto& run = *static_cast<WipeRun*>(context);
                            run.pauses.push_back(ms);
                            advanceClock(run.clock, ms);
                            if (run.onPause)
                                run.onPause(run);
                        },
                        this};
        paint(kWhiteSlot);
    }
    void paint(uint8_t slot) { std::fill(surface.pixels.begin(), surface.pixels.end(), slot); }
    uint8_t at(int32_t x, int32_t y) const { return surface.pixels[size_t(y * surface.width + x)]; }
    size_t count(uint8_t slot) const {
        return size_t(std::count(surface.pixels.begin(), surface.pixels.end(), slot));
    }
    void frame() { m->entries.DoDrawFrame(m); }
};

// Every type, tiled or not, leaves the whole surface black by the end of its wipe, drawn in
// steps (one pause after each).
TEST(Wipe, EveryTypeBlacksOutTheWholeSurface) {
    for (int32_t type = 0; type < 4; ++type)
        for (int32_t tiles : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << tiles << " tiles");
            WipeRun run(90, 70, type);
            run.m->value[kXTilingSlot] = run.m->value[kYTilingSlot] = tiles;
            run.start();
            run.frame();
            EXPECT_EQ(run.count(0), run.surface.pixels.size());
            EXPECT_GT(run.pauses.size(), 3u);
        }
}

// The number of steps of each pattern on a 94 x 74 area (a 88 x 68 surface): bars of X Step,
// the diagonal band until it leaves the bottom-right corner, and random blocks of at least 15
// pixels, at most 159 columns by 139 rows of them.
TEST(Wipe, EachPatternTakesItsSteps) {
    struct Case {
        int32_t type, xStep, yStep, width, height;
        size_t steps;
    };
    const Case cases[] = {
        {0, 4, 4, 88, 68, 24},           // x = 0, 4, ..., 92
        {0, 10, 4, 88, 68, 10},          // x = 0, 10, ..., 90
        {1, 4, 4, 88, 68, 24},           // x = 94, 90, ..., 2
        {1, 47, 4, 88, 68, 2},           // x = 94, 47
        {2, 4, 4, 88, 68, 42},           // b passes the right edge in 23 steps, then 19 down
        {3, 8, 8, 88, 68, 6 * 4},        // blocks of 15: 94 / 15 = 6 columns, 74 / 15 = 4 rows
        {3, 20, 16, 88, 68, 4 * 4},      // steps of 16 and more stay
        {3, 15, 15, 40, 2100, 3 * 139},  // 2106 / 15 = 140 rows, cut to 139
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", steps " << c.xStep << " x "
                                        << c.yStep << " on " << c.width << " x " << c.height);
        WipeRun run(c.width, c.height, c.type);
        run.m->value[kSlotXStep] = c.xStep;
        run.m->value[kSlotYStep] = c.yStep;
        run.start();
        run.frame();
        EXPECT_EQ(run.pauses.size(), c.steps);
    }
}

// Speed is a delay: below 32 it pauses 10 ms on Speed steps in 32, from 32 on it pauses
// Speed x 10 - 300 ms every step. 64 bars of one pixel across a 58-pixel surface.
TEST(Wipe, SpeedSetsThePauses) {
    struct Case {
        int32_t speed;
        size_t pauses;
        uint32_t ms;  // each
    };
    for (const Case& c :
         {Case{1, 2, 10}, Case{6, 12, 10}, Case{31, 62, 10}, Case{32, 64, 20}, Case{64, 64, 340}}) {
        SCOPED_TRACE(testing::Message() << "Speed " << c.speed);
        WipeRun run(58, 20, 0);
        run.m->value[kSlotXStep] = 1;
        run.m->value[kSlotSpeed] = c.speed;
        run.start();
        run.frame();
        ASSERT_EQ(run.pauses.size(), c.pauses);
        EXPECT_TRUE(std::all_of(run.pauses.begin(), run.pauses.end(),
                                [&c](uint32_t ms) { return ms == c.ms; }));
    }
}

// A saver that stops during a wipe ends it after that step, and the surface is still filled black.
// The random blocks skip only the rest of the column: each later column draws its first block.
TEST(Wipe, AStopEndsTheWipeAndStillBlacksOut) {
    struct Case {
        int32_t type;
        size_t steps;  // with the stop seen at the fifth
    };
    for (const Case& c : {Case{0, 5}, Case{1, 5}, Case{2, 5}, Case{3, 5 + 4}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        WipeRun run(88, 68, c.type);  // random blocks: 6 columns of 4
        run.onPause = [](WipeRun& r) {
            if (r.pauses.size() == 5)
                r.fw.running = false;
        };
        run.start();
        run.frame();
        EXPECT_EQ(run.pauses.size(), c.steps);
        EXPECT_EQ(run.count(0), run.surface.pixels.size());
    }
}

// Halfway through a bar wipe from the left on 2 x 2 tiles, every drawn tile shows it at its own
// scale, from its left edge, or from its right edge where the Tile Type mirrors the column; the
// tiles it does not draw wait for the final fill.
TEST(Wipe, TilesShowTheWipeMirroredAsTheTileTypeSays) {
    struct Case {
        int32_t tileType;
        bool drawnOdd, drawnEven, mirrorColumns;
    };
    const Case cases[] = {
        {0, true, true, true},
        {1, true, false, true},
        {2, false, true, true},
        {3, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile type " << c.tileType);
        WipeRun run(94, 74, 0);  // a 100 x 80 area: tiles of 50 x 40
        run.m->value[kXTilingSlot] = run.m->value[kYTilingSlot] = 2;
        run.m->value[kTileTypeSlot] = c.tileType;
        run.m->value[kSlotXStep] = 10;
        bool looked = false;
        run.onPause = [&](WipeRun& r) {
            if (r.pauses.size() != 5)  // bars 0..50 of the area: the left half of each tile
                return;
            looked = true;
            for (int32_t row = 0; row < 2; ++row)
                for (int32_t column = 0; column < 2; ++column) {
                    SCOPED_TRACE(testing::Message() << "tile " << column << "," << row);
                    const bool drawn = (column + row) % 2 ? c.drawnOdd : c.drawnEven;
                    const bool mirrored = c.mirrorColumns && column == 1;
                    const int32_t left = column * 50, top = row * 40 + 20;
                    const bool leftWiped = r.at(left + 5, top) == 0;
                    const bool rightWiped = r.at(left + 40, top) == 0;
                    EXPECT_EQ(leftWiped, drawn && !mirrored);
                    EXPECT_EQ(rightWiped, drawn && mirrored);
                }
        };
        run.start();
        run.frame();
        EXPECT_TRUE(looked);
    }
}

// A shown overlay box stays as it was through the wipe and the final fill.
TEST(Wipe, ShownOverlayBoxesAreNeverWipedOver) {
    for (int32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        WipeRun run(90, 70, type);
        run.m->value[kXTilingSlot] = run.m->value[kYTilingSlot] = 2;
        const OverlayBox box{30, 20, 60, 50, true};
        run.fw.overlays[0] = box;
        excludeOverlays(run.fw, run.dc);
        run.start();
        run.frame();
        EXPECT_EQ(run.count(kWhiteSlot), size_t(30 * 30));
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x)
                ASSERT_EQ(run.at(x, y), kWhiteSlot) << x << "," << y;
    }
}

// All Wipe instances wait for one tick, set by whichever initialises last; Duration 0 wipes
// every drawn frame; the Random module's hand-off makes the next frame wipe.
TEST(Wipe, InstancesShareOneRestartTick) {
    WipeRun run(40, 30, 0);
    run.m->value[kDurationSlot] = 1;
    run.start();
    ModuleInstance* second = addModuleInstance(run.fw, kModuleWipe);
    ASSERT_NE(second, nullptr);
    second->value[kDurationSlot] = 60;
    second->entries.DoPreInitialize(second);
    second->entries.DoInitialize(second);

    advanceClock(run.clock, 5000);
    run.frame();
    EXPECT_EQ(run.count(kWhiteSlot), run.surface.pixels.size()) << "the second instance's tick";
    resetWipeRestartTick(run.fw);
    run.frame();
    EXPECT_EQ(run.count(0), run.surface.pixels.size());

    // The wipe initialised the first instance again: its Duration 1 now holds for both.
    run.paint(kWhiteSlot);
    second->entries.DoDrawFrame(second);
    EXPECT_EQ(run.count(kWhiteSlot), run.surface.pixels.size());
    advanceClock(run.clock, 1000);
    second->entries.DoDrawFrame(second);
    EXPECT_EQ(run.count(0), run.surface.pixels.size());
    second->entries.DoClose(second);

    run.m->value[kDurationSlot] = 0;
    run.m->entries.DoInitialize(run.m);
    for (int i = 0; i < 3; ++i) {
        run.paint(kWhiteSlot);
        run.frame();
        EXPECT_EQ(run.count(0), run.surface.pixels.size()) << "frame " << i;
    }
}

// By default Type, the steps and the tiling are drawn afresh within their ranges at every
// initialisation.
TEST(Wipe, RandomControlsAreDrawnAtEveryStart) {
    test::ModuleEnv env(kModuleWipe, 9);
    env.make(64, 48);
    env.start();
    std::vector<int32_t> tilings;
    for (int i = 0; i < 20; ++i) {
        const WipeState& s = *static_cast<WipeState*>(env.m->state);
        EXPECT_GE(s.xStep, 1);
        EXPECT_LE(s.xStep, 10);
        EXPECT_GE(s.xTiles, 3);
        EXPECT_LE(s.xTiles, 8);
        tilings.push_back(s.xTiles);
        env.m->entries.DoInitialize(env.m);
    }
    EXPECT_GT(std::set<int32_t>(tilings.begin(), tilings.end()).size(), 1u);
}

}  // namespace
}  // namespace vivix
