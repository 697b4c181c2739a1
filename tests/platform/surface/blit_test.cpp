/*
 * Checks copying of 8-bit pixel blocks by `bitBlt` and `stretchBlt`: mirroring, shrinking,
 * overlap, clipping, raster operations and refused input. Most tests copy within one small surface
 * whose pixels all differ, so a result can be traced back to the pixel it came from. The fixture
 * fills that surface and binds a draw context to it; table-driven tests call `SetUp()` again
 * before a case and then choose the stretch mode, because the context has just been initialised
 * anew. Tests that need a clean source or target build further surfaces of their own.
 */
#include "platform/surface/blit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/surface/draw.h"

using namespace vivix;

namespace {

// A small screen whose pixel (x, y) holds 16 * y + x + 1, so that every copied pixel tells
// where it came from.
struct Screen : ::testing::Test {
    Surface s;
    DrawContext dc;
    void SetUp() override {
        initSurface(s, 16, 12);
        // The values run from 1 at (0, 0) to 16 * 11 + 15 + 1 = 192 at (15, 11). They fit in a
        // byte, do not repeat and are never 0, so a 0 found later cannot be one of the starting
        // pixels. A larger screen would break this.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                s.pixels[size_t(y * 16 + x)] = uint8_t(16 * y + x + 1);
        initDrawContext(dc, s);
    }
    uint8_t at(int x, int y) const { return s.pixels[size_t(y * 16 + x)]; }
    // Computed from the formula and not read from the surface, so it still gives the starting
    // value after a copy has overwritten that pixel.
    static uint8_t orig(int x, int y) { return uint8_t(16 * y + x + 1); }
    // Covers columns x0 up to but not including x1. Each number is followed by a space, the last
    // one too, which is why the expected strings end in a space.
    std::string row(int y, int x0, int x1) const {
        std::string r;
        for (int x = x0; x < x1; ++x)
            r += std::to_string(at(x, y)) + " ";
        return r;
    }
};

using ScreenBlit = Screen;

}  // namespace

// When the signs of the two extents differ, the start pixel itself belongs to the block: x = 10
// with w = -4 writes columns 10, 9, 8, 7 from source columns 0, 1, 2, 3. When both are negative
// the start is left out: x = 4 with w = -2 and sx = 2 with sw = -2 copy columns 0..1 to 2..3 in
// their normal order.
TEST_F(ScreenBlit, NegativeExtentsMirror) {
    struct Case {
        const char* what;
        int x, y, w, h, sx, sy, sw, sh;
        // expected: pixel (ex, ey) takes source pixel (fx, fy)
        std::vector<std::array<int, 4>> expect;
        // Neighbours just past the ends of the block, which catch a block that is shifted or one
        // pixel too long.
        std::vector<std::array<int, 2>> untouched;
    };
    const std::vector<Case> cases = {
        {"one row, destination mirrored: x, x-1, ... x+w+1",
         10,
         8,
         -4,
         1,
         0,
         0,
         4,
         1,
         {{10, 8, 0, 0}, {9, 8, 1, 0}, {8, 8, 2, 0}, {7, 8, 3, 0}},
         {{6, 8}, {11, 8}}},
        {"one column, destination mirrored",
         3,
         9,
         1,
         -3,
         0,
         0,
         1,
         3,
         {{3, 9, 0, 0}, {3, 8, 0, 1}, {3, 7, 0, 2}},
         {{3, 6}, {3, 10}}},
        {"source mirrored instead",
         0,
         11,
         3,
         1,
         5,
         0,
         -3,
         1,
         {{0, 11, 5, 0}, {1, 11, 4, 0}, {2, 11, 3, 0}},
         {{3, 11}}},
        {"both negative: the plain blocks [c + e, c), no mirror",
         4,
         10,
         -2,
         -2,
         2,
         2,
         -2,
         -2,
         {{3, 9, 1, 1}, {2, 9, 0, 1}, {3, 8, 1, 0}, {2, 8, 0, 0}},
         {{4, 10}, {4, 9}, {3, 10}, {1, 9}, {2, 7}}},
        {"a single pixel", 15, 11, -1, -1, 2, 3, 1, 1, {{15, 11, 2, 3}}, {{14, 11}, {15, 10}}},
        {"mirrored and stretched 2 -> 4",
         12,
         5,
         -4,
         1,
         0,
         0,
         2,
         1,
         {{12, 5, 0, 0}, {11, 5, 0, 0}, {10, 5, 1, 0}, {9, 5, 1, 0}},
         {{8, 5}, {13, 5}}},
    };
    for (const Case& c : cases) {
        // Restores the pixels the previous case overwrote; without it the comparisons with `orig`
        // would fail for reasons of their own.
        SetUp();
        setStretchBltMode(dc, StretchMode::ColorOnColor);
        ASSERT_TRUE(
            stretchBlt(dc, c.x, c.y, c.w, c.h, dc, c.sx, c.sy, c.sw, c.sh, RasterOp::SourceCopy))
            << c.what;
        for (auto [ex, ey, fx, fy] : c.expect)
            EXPECT_EQ(at(ex, ey), orig(fx, fy)) << c.what << " at " << ex << "," << ey;
        for (auto [ux, uy] : c.untouched)
            EXPECT_EQ(at(ux, uy), orig(ux, uy)) << c.what << " at " << ux << "," << uy;
    }
}

TEST_F(ScreenBlit, CaptureTileGivesFourMirroredQuarters) {
    // The capture's tiling: a 4 x 3 block mirrored into the right half, then the top half into
    // the bottom half.
    setStretchBltMode(dc, StretchMode::ColorOnColor);
    // Starts at column 7, the last of the right half, and runs left: columns 7, 6, 5, 4 take 0, 1,
    // 2, 3.
    ASSERT_TRUE(stretchBlt(dc, 2 * 4 - 1, 0, -4, 3, dc, 0, 0, 4, 3, RasterOp::SourceCopy));
    // Must follow the copy above, since it reads all 8 columns of the top half. Rows 5, 4, 3 take
    // rows 0, 1, 2.
    ASSERT_TRUE(stretchBlt(dc, 0, 2 * 3 - 1, 8, -3, dc, 0, 0, 8, 3, RasterOp::SourceCopy));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Folds a position back into the top left quarter: column 4 maps to 3 and column 7 to
            // 0, row 3 to 2 and row 5 to 0.
            int fx = x < 4 ? x : 7 - x, fy = y < 3 ? y : 5 - y;
            ASSERT_EQ(at(x, y), orig(fx, fy)) << x << "," << y;
        }
}

TEST_F(ScreenBlit, ShrinkingDropsRowsAndColumnsNeverBlends) {
    setStretchBltMode(dc, StretchMode::ColorOnColor);
    // 8 x 4 at (0, 0) shrunk to 4 x 2 at (8, 8): every other row and column.
    ASSERT_TRUE(stretchBlt(dc, 8, 8, 4, 2, dc, 0, 0, 8, 4, RasterOp::SourceCopy));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(8 + x, 8 + y), orig(2 * x, 2 * y)) << x << "," << y;
    // 3 -> 2: pixel k takes floor(k * 3 / 2).
    SetUp();
    setStretchBltMode(dc, StretchMode::ColorOnColor);
    ASSERT_TRUE(stretchBlt(dc, 0, 11, 2, 1, dc, 0, 0, 3, 1, RasterOp::SourceCopy));
    // Pixel 0 takes source 0 and pixel 1 takes floor(3 / 2) = 1. The third number, 16 * 11 + 2 + 1
    // = 179, is the untouched pixel next to the block.
    EXPECT_EQ(row(11, 0, 3), "1 2 179 ");
}

TEST_F(ScreenBlit, ShrinkingUnderEachStretchMode) {
    // Each case shrinks the block at (0, 0) onto (8, 6); expect(x, y) is destination pixel
    // (8 + x, 6 + y).
    using Expect = int (*)(int x, int y);
    struct Case {
        const char* what;
        StretchMode mode;
        int w, h, sw, sh;
        // A plain function pointer, so the lambdas in the table must capture nothing and return
        // exactly int. That is why those returning a single `orig` value cast it.
        Expect expect;
    };
    const Case cases[] = {
        {"black-on-white ANDs the columns it drops", StretchMode::BlackOnWhite, 2, 1, 4, 1,
         [](int x, int) { return orig(2 * x, 0) & orig(2 * x + 1, 0); }},
        {"white-on-black ORs the rows, also where nothing shrinks across",
         StretchMode::WhiteOnBlack, 4, 2, 4, 4,
         [](int x, int y) { return orig(x, 2 * y) | orig(x, 2 * y + 1); }},
        {"white-on-black ORs them", StretchMode::WhiteOnBlack, 2, 2, 4, 4,
         [](int x, int y) {
             // For the first pixel this is 1 | 2 | 17 | 18 = 19, a value that no single one of the
             // four source pixels has.
             return orig(2 * x, 2 * y) | orig(2 * x + 1, 2 * y) | orig(2 * x, 2 * y + 1) |
                    orig(2 * x + 1, 2 * y + 1);
         }},
        {"a run shrunk to one pixel takes its first", StretchMode::BlackOnWhite, 1, 1, 3, 1,
         [](int, int) { return int(orig(0, 0)); }},
        {"one pixel across, rows still ANDed", StretchMode::BlackOnWhite, 1, 2, 4, 4,
         [](int, int y) { return orig(0, 2 * y) & orig(0, 2 * y + 1); }},
        {"colour-on-colour drops", StretchMode::ColorOnColor, 2, 2, 4, 4,
         [](int x, int y) { return int(orig(2 * x, 2 * y)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        setStretchBltMode(dc, c.mode);
        ASSERT_TRUE(stretchBlt(dc, 8, 6, c.w, c.h, dc, 0, 0, c.sw, c.sh, RasterOp::SourceCopy));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(int(at(8 + x, 6 + y)), c.expect(x, y)) << x << "," << y;
        // The pixels just right of and just below the shrunk block must be unchanged.
        EXPECT_EQ(at(8 + c.w, 6), orig(8 + c.w, 6));
        EXPECT_EQ(at(8, 6 + c.h), orig(8, 6 + c.h));
    }
}

TEST_F(ScreenBlit, NegativeExtentsOnBothEndsCopyThePlainBlock) {
    // A 2 x 2 source "ABCD" (A B over C D) copied onto a black 2 x 2 corner; the result is read
    // the same way, "0" for a pixel left black.
    Surface src;
    initSurface(src, 2, 2);
    // Four non-zero letters, so that a 0 in the target can only mean a pixel that was not painted.
    src.pixels = {'A', 'B', 'C', 'D'};
    DrawContext sdc;
    initDrawContext(sdc, src);
    struct Case {
        const char* what;
        int x, y, w, h, sx, sy, sw, sh;
        const char* result;
    };
    const Case cases[] = {
        {"all four negative", 2, 2, -2, -2, 2, 2, -2, -2, "ABCD"},
        {"both widths negative", 2, 0, -2, 2, 2, 0, -2, 2, "ABCD"},
        {"both heights negative", 0, 2, 2, -2, 0, 2, 2, -2, "ABCD"},
        {"the destination's width alone mirrors", 1, 0, -2, 2, 0, 0, 2, 2, "BADC"},
        {"the source's height alone mirrors", 0, 0, 2, 2, 0, 1, 2, -2, "CDAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface dst;
        initSurface(dst, 4, 4);
        DrawContext ddc;
        initDrawContext(ddc, dst);
        setStretchBltMode(ddc, StretchMode::ColorOnColor);
        ASSERT_TRUE(
            stretchBlt(ddc, c.x, c.y, c.w, c.h, sdc, c.sx, c.sy, c.sw, c.sh, RasterOp::SourceCopy));
        std::string got;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                got += dst.pixels[size_t(y * 4 + x)] ? char(dst.pixels[size_t(y * 4 + x)]) : '0';
        // For example, x = 1 with w = -2 writes columns 1 and 0 from 0 and 1, turning each row
        // round: "ABCD" becomes "BADC".
        EXPECT_EQ(got, c.result);
        int painted = 0;
        for (uint8_t p : dst.pixels)
            painted += p != 0;
        // The string covers only the 2 x 2 corner; counting over the whole 4 x 4 target shows that
        // nothing was painted outside it.
        EXPECT_EQ(painted, 4);
        // The same copy as a plain block transfer.
        if (c.w == c.sw && c.h == c.sh) {
            // `bitBlt` takes one size for both ends, so only cases with equal extents can be
            // repeated with it. The target is made black again first, or the letters left by
            // `stretchBlt` would satisfy the checks.
            initSurface(dst, 4, 4);
            ASSERT_TRUE(bitBlt(ddc, c.x, c.y, c.w, c.h, sdc, c.sx, c.sy, RasterOp::SourceCopy));
            EXPECT_EQ(dst.pixels[0], 'A');
            EXPECT_EQ(dst.pixels[5], 'D');
        }
    }
}

TEST_F(ScreenBlit, OverlappingCopiesActAsThroughATemporary) {
    // Copying pixel by pixel from the left would smear the first value along the row and give 1 1
    // 1 1 1 1.
    ASSERT_TRUE(bitBlt(dc, 1, 0, 5, 1, dc, 0, 0, RasterOp::SourceCopy));  // right by one
    EXPECT_EQ(row(0, 0, 7), "1 1 2 3 4 5 7 ");
    // The opposite direction: here a copy running from the right would smear 22. The steps of this
    // test use separate rows, so each one starts from original values.
    ASSERT_TRUE(bitBlt(dc, 0, 1, 5, 1, dc, 1, 1, RasterOp::SourceCopy));  // left by one
    EXPECT_EQ(row(1, 0, 6), "18 19 20 21 22 22 ");
    ASSERT_TRUE(bitBlt(dc, 0, 3, 2, 3, dc, 0, 2, RasterOp::SourceCopy));  // down by one
    EXPECT_EQ(at(0, 3), orig(0, 2));
    EXPECT_EQ(at(1, 5), orig(1, 4));
    EXPECT_EQ(at(0, 6), orig(0, 6));
    setStretchBltMode(dc, StretchMode::ColorOnColor);  // mirror a row onto itself
    // No single copying direction is enough here, because both halves of the row are read and
    // written. Without a temporary the second half would be read after it changed, giving 113 114
    // 114 113.
    ASSERT_TRUE(stretchBlt(dc, 3, 7, -4, 1, dc, 0, 7, 4, 1, RasterOp::SourceCopy));
    EXPECT_EQ(row(7, 0, 5), "116 115 114 113 117 ");
}

TEST_F(ScreenBlit, SourcesOutsideReadAsNothingAndClipHolds) {
    // Half the source lies left of the surface: those destination pixels keep their values.
    ASSERT_TRUE(bitBlt(dc, 4, 0, 4, 1, dc, -2, 5, RasterOp::SourceCopy));
    // Destination columns 4 and 5 would read source columns -2 and -1 and keep 5 and 6; columns 6
    // and 7 take 81 and 82 from the start of row 5.
    EXPECT_EQ(row(0, 4, 8), "5 6 81 82 ");
    // Wholly outside: nothing changes.
    std::vector<uint8_t> before = s.pixels;
    ASSERT_TRUE(bitBlt(dc, 0, 0, 16, 12, dc, 100, 100, RasterOp::SourceCopy));
    EXPECT_EQ(s.pixels, before);
    // The destination clip: an excluded rectangle stays as it was.
    excludeClipRect(dc, 2, 2, 4, 4);
    Surface other;
    initSurface(other, 16, 12);  // all black
    DrawContext odc;
    initDrawContext(odc, other);
    ASSERT_TRUE(bitBlt(dc, 0, 0, 16, 12, odc, 0, 0, RasterOp::SourceCopy));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // The excluded rectangle is given by its edges, with right and bottom not included, so
            // it covers columns and rows 2 and 3.
            bool kept = x >= 2 && x < 4 && y >= 2 && y < 4;
            ASSERT_EQ(at(x, y), kept ? orig(x, y) : 0) << x << "," << y;
        }
}

TEST_F(ScreenBlit, RasterOperations) {
    struct Case {
        RasterOp op;
        uint8_t expect;  // on destination 0x5A with source 0x0F
    };
    // The two operands are chosen so that the eight operations give eight different results;
    // mixing up two of them cannot pass.
    for (Case c : {Case{RasterOp::SourceCopy, 0x0F},
                   {RasterOp::SourceInvert, 0x55},
                   {RasterOp::SourceAnd, 0x0A},
                   {RasterOp::SourcePaint, 0x5F},
                   {RasterOp::NotSourceCopy, 0xF0},
                   {RasterOp::DestinationInvert, 0xA5},
                   {RasterOp::Blackness, 0},
                   {RasterOp::Whiteness, 255}}) {
        // Both pixels are set on each round because the operation before has overwritten the
        // destination.
        s.pixels[0] = 0x5A;
        s.pixels[1] = 0x0F;
        ASSERT_TRUE(bitBlt(dc, 0, 0, 1, 1, dc, 1, 0, c.op));
        EXPECT_EQ(s.pixels[0], c.expect) << int(c.op);
    }
}

TEST_F(ScreenBlit, BadInputIsHarmless) {
    std::vector<uint8_t> before = s.pixels;
    // Extremes whose sums and negations do not fit in 32 bits: INT32_MAX + 1 overflows, and
    // INT32_MIN has no positive counterpart. The loops below ignore the return values and only
    // require that the calls come back.
    const int32_t big[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    setStretchBltMode(dc, StretchMode::ColorOnColor);
    for (int32_t a : big)
        for (int32_t b : big) {
            bitBlt(dc, a, b, b, a, dc, b, a, RasterOp::SourceCopy);
            stretchBlt(dc, 0, 0, a, 1, dc, b, 0, b, 1, RasterOp::SourceCopy);
            stretchBlt(dc, a, 0, 4, 4, dc, 0, 0, a, b, RasterOp::SourceCopy);
        }
    // A null memory surface and a missing end are refused.
    EXPECT_FALSE(
        bitBlt(dc, 0, 0, 4, 4, static_cast<MemorySurface*>(nullptr), 0, 0, RasterOp::SourceCopy));
    EXPECT_FALSE(bitBlt(BlitEnd{}, 0, 0, 4, 4, dc, 0, 0, RasterOp::SourceCopy));
    EXPECT_FALSE(drawImageBits(static_cast<DrawContext*>(nullptr), 0, 0, 1, 1, 0, 0, ImageHeader{},
                               nullptr, 0));
    // Zero-size surfaces on either end.
    Surface empty;
    initSurface(empty, 0, 0);
    DrawContext edc;
    initDrawContext(edc, empty);
    // Having nothing to copy counts as success, unlike the missing ends above, which return false.
    EXPECT_TRUE(bitBlt(edc, 0, 0, 5, 5, dc, 0, 0, RasterOp::SourceCopy));
    EXPECT_TRUE(stretchBlt(dc, 0, 0, 5, 5, edc, 0, 0, 3, 3, RasterOp::SourceCopy));
    // Bits shorter than their header claims are not read.
    ImageHeader h;
    h.width = 8;
    h.height = 8;
    // One byte short of the 8 x 8 = 64 that one byte per pixel needs.
    std::vector<uint8_t> few(63);
    EXPECT_FALSE(drawImageBits(dc, 0, 0, 8, 8, 0, 0, h, few.data(), few.size()));
    // A height that cannot be negated in 32 bits, so its row count cannot be had by flipping the
    // sign.
    h.height = INT32_MIN;
    EXPECT_FALSE(drawImageBits(dc, 0, 0, 8, 8, 0, 0, h, few.data(), few.size()));
    EXPECT_EQ(createImageSection(0, 5, greyRamp()), nullptr);
    EXPECT_EQ(createImageSection(5, INT32_MIN, greyRamp()), nullptr);
    EXPECT_EQ(createCompatibleImage(&dc, -1, 5), nullptr);
}
