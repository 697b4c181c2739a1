#include "modules/raster/image_smoothing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vivix;

TEST(ImageSmoothing, OnlyInnerPixelsAwayFromTheLastTwoRowsAndColumnsAreAveraged) {
    // 4 x 4 (stride 4): only pixel (1, 1) is inside c = 1 .. w - 3, r = 1 .. h - 3.
    std::vector<uint8_t> px = {10, 20,  30,  40,  //
                               50, 60,  70,  80,  //
                               90, 100, 110, 120, 130, 140, 150, 160};
    std::vector<uint8_t> want = px;
    want[5] = (10 + 20 + 30 + 50 + 60 + 70 + 90 + 100 + 110) / 9;
    smoothImage(px.data(), 4, 4);
    EXPECT_EQ(px, want);

    // 3 x 3 (stride 4) and 4 x 3: narrower or lower than 4, untouched.
    for (auto [w, h] : {std::pair{3, 3}, std::pair{4, 3}, std::pair{3, 4}}) {
        std::vector<uint8_t> small(size_t(4 * h));
        for (size_t i = 0; i < small.size(); ++i)
            small[i] = uint8_t(i * 37);
        const std::vector<uint8_t> before = small;
        smoothImage(small.data(), w, h);
        EXPECT_EQ(small, before) << w << "x" << h;
    }
}

TEST(ImageSmoothing, WorksInPlaceColumnByColumn) {
    // 5 x 5 (stride 8): a single 90 at (1, 1); pixels (1..2, 1..2) are smoothed, column 1 first
    // and top to bottom, each seeing the values already written before it.
    std::vector<uint8_t> px(8 * 5, 0);
    px[1 * 8 + 1] = 90;
    smoothImage(px.data(), 5, 5);
    const int a = 90 / 9;           // (1, 1)
    const int b = a / 9;            // (1, 2) sees the new (1, 1)
    const int c = (a + b) / 9;      // (2, 1) sees (1, 1) and (1, 2)
    const int d = (a + b + c) / 9;  // (2, 2)
    EXPECT_EQ(px[1 * 8 + 1], a);
    EXPECT_EQ(px[2 * 8 + 1], b);
    EXPECT_EQ(px[1 * 8 + 2], c);
    EXPECT_EQ(px[2 * 8 + 2], d);
    EXPECT_EQ(px[3 * 8 + 1], 0);  // row h - 2 is never written
    EXPECT_EQ(px[1 * 8 + 3], 0);  // nor column w - 2
}
