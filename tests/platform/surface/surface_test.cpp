#include "platform/surface/surface.h"

#include <gtest/gtest.h>

using namespace vivix;

TEST(Surface, ColoursMapToSlots) {
    Surface s;
    initSurface(s, 4, 3);
    EXPECT_EQ(s.pixels.size(), 12u);
    EXPECT_EQ(colorToSlot(s, paletteIndex(0)), 10);
    EXPECT_EQ(colorToSlot(s, paletteIndex(235)), 245);
    EXPECT_EQ(colorToSlot(s, paletteIndex(236)), 10);  // past the logical palette: entry 0
    EXPECT_EQ(colorToSlot(s, rgb(0, 0, 0)), 0);
    EXPECT_EQ(colorToSlot(s, rgb(255, 255, 255)), 255);
    EXPECT_EQ(colorToSlot(s, rgb(192, 192, 192)), 7);
    EXPECT_EQ(uint8_t(colorToSlot(s, paletteIndex(5)) ^ 0xFF), 240);  // invert stays animated
}

TEST(Surface, AnimatingWritesOnlyAnimatedSlots) {
    Surface s;
    initSurface(s, 1, 1);
    std::vector<Rgb> e(300, Rgb{1, 2, 3});
    uint32_t v = s.palette.version;
    animatePalette(s, 230, 300, e.data());
    auto p = snapshotPalette(s);
    EXPECT_EQ(p[239], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[240], (Rgb{1, 2, 3}));
    EXPECT_EQ(p[245], (Rgb{1, 2, 3}));
    EXPECT_EQ(p[246], (Rgb{255, 251, 240}));
    EXPECT_GT(s.palette.version, v);
}
