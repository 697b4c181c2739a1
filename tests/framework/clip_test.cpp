#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/module_lists.h"
#include "framework/render_target.h"
#include "framework_fixture.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

// A 40 x 30 surface with two overlay boxes, one shown and one hidden.
struct ClipTest : test::FrameworkFixture {
    Surface surface;
    DrawContext dc;
    ModuleInstance instance;

    ClipTest() {
        initSurface(surface, 40, 30);
        initDrawContext(dc, surface);
        fw.surfaceWidth = 40;
        fw.surfaceHeight = 30;
        fw.overlays[0] = OverlayBox{5, 5, 15, 10, true};
        fw.overlays[2] = OverlayBox{20, 20, 30, 25, false};
        instance.framework = &fw;
        instance.dc = &dc;
    }

    // Paints every pixel the clip lets through with slot 255; counts them.
    int paintAll() {
        patternFill(dc, 0, 0, 40, 30, PatternOp::Whiteness);
        int painted = 0;
        for (uint8_t slot : surface.pixels) {
            painted += slot == kWhiteSlot;
        }
        return painted;
    }
    bool painted(int x, int y) const { return surface.pixels[size_t(y) * 40 + x] == kWhiteSlot; }
};

TEST_F(ClipTest, ShownOverlayBoxesStayFree) {
    resetClip(instance);
    excludeOverlays(instance);
    EXPECT_EQ(paintAll(), 40 * 30 - 10 * 5);
    EXPECT_FALSE(painted(5, 5));
    EXPECT_FALSE(painted(14, 9));
    EXPECT_TRUE(painted(15, 9));  // right and bottom edges are outside the box
    EXPECT_TRUE(painted(14, 10));
    EXPECT_TRUE(painted(25, 22));  // hidden box: drawn over
}

TEST_F(ClipTest, ATileIsClippedAndTheClipRestoredAfterIt) {
    const TileGrid grid = makeTileGrid(40, 30, 2, 1, 0, true);
    beginTile(instance, grid, 1, 0);
    EXPECT_EQ(paintAll(), 20 * 30);
    EXPECT_FALSE(painted(19, 0));
    EXPECT_TRUE(painted(20, 0));
    endTile(instance);
    EXPECT_EQ(paintAll(), 40 * 30 - 10 * 5);
    // Without Clip Tiles only the overlays are cut out.
    initSurface(surface, 40, 30);
    selectClipRegion(dc, nullptr);
    beginTile(instance, makeTileGrid(40, 30, 2, 1, 0, false), 1, 0);
    EXPECT_EQ(paintAll(), 40 * 30 - 10 * 5);
}

// The tile loop visits the drawn tiles column by column, each inside its own clip.
TEST_F(ClipTest, TheTileLoopVisitsTheDrawnTilesEachClipped) {
    struct Case {
        int32_t tileType;
        std::vector<std::pair<int32_t, int32_t>> visited;
    };
    const Case kCases[] = {
        {0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {1, {{0, 1}, {1, 0}}},
        {2, {{0, 0}, {1, 1}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tileType);
        const TileGrid grid = makeTileGrid(40, 30, 2, 2, c.tileType, true);
        std::vector<std::pair<int32_t, int32_t>> visited;
        forEachDrawnTile(instance, grid, [&](int32_t column, int32_t row) {
            visited.emplace_back(column, row);
            initSurface(surface, 40, 30);
            EXPECT_EQ(paintAll(), column == 0 && row == 0 ? 20 * 15 - 10 * 5 : 20 * 15);
        });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(paintAll(), 40 * 30 - 10 * 5);  // the whole surface again, boxes kept free
    }
}

}  // namespace
}  // namespace vivix
