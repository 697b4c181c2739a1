/*
 * Pins how colours map to palette slots and which slots palette animation may change. Logical
 * entries 0 to 235 live in slots 10 to 245, so entry i is slot i + 10, and both tests probe the
 * ends of that range.
 */
#include "platform/surface/surface.h"

#include <gtest/gtest.h>

using namespace vivix;

TEST(Surface, ColoursMapToSlots) {
    Surface s;
    initSurface(s, 4, 3);
    EXPECT_EQ(s.pixels.size(), 12u);
    struct Case {
        ColorRef color;
        uint8_t slot;
    };
    const Case cases[] = {
        {paletteIndex(0), 10},
        {paletteIndex(235), 245},
        {paletteIndex(236), 10},  // past the logical palette: entry 0
        {rgb(0, 0, 0), 0},
        {rgb(255, 255, 255), 255},
        {rgb(192, 192, 192), 7},
        // Every odd top byte names a palette entry, every even one a plain colour.
        {0x03000000u, 10},
        {0x05000007u, 17},
        {0xFF0000EBu, 245},
        {0x02FFFFFFu, 255},
        {0x0200FF00u, 250},
        {0xFE000080u, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(colorToSlot(s, c.color)), int(c.slot)) << std::hex << c.color;
    // Entry 5 is slot 15, and 15 ^ 0xFF = 240 still lies within 10 to 245.
    EXPECT_EQ(uint8_t(colorToSlot(s, paletteIndex(5)) ^ 0xFF), 240);  // invert stays animated
}

TEST(Surface, AnimatingWritesOnlyAnimatedSlots) {
    Surface s;
    initSurface(s, 1, 1);
    std::vector<Rgb> e(300, Rgb{1, 2, 3});
    uint32_t v = s.palette.version;
    // Entry 230 starts at slot 240. The 300 colours would run far past the end, so writing must
    // stop after slot 245.
    animatePalette(s, 230, 300, e.data());
    auto p = snapshotPalette(s);
    EXPECT_EQ(p[239], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[240], (Rgb{1, 2, 3}));
    EXPECT_EQ(p[245], (Rgb{1, 2, 3}));
    EXPECT_EQ(p[246], (Rgb{255, 251, 240}));
    EXPECT_GT(s.palette.version, v);
}
