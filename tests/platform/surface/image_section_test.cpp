#include <gtest/gtest.h>

#include <vector>

#include "platform/surface/blit.h"
#include "platform/surface/draw.h"

using namespace vivix;

namespace {

struct ImageDraw : ::testing::Test {
    Surface s;
    DrawContext dc;
    void SetUp() override {
        initSurface(s, 12, 10);
        initDrawContext(dc, s);
    }
    uint8_t at(int x, int y) const { return s.pixels[size_t(y * 12 + x)]; }
};

// A header whose table holds the palette indices 0..n-1, as the raster modules build it.
ImageHeader indexHeader(int32_t w, int32_t h, int n = 236) {
    ImageHeader hd;
    hd.width = w;
    hd.height = h;
    hd.colorUse = ColorUse::PaletteIndices;
    hd.colorCount = n;
    for (int i = 0; i < 256; ++i)
        hd.colors[size_t(i)] = uint32_t(i);
    return hd;
}

}  // namespace

TEST_F(ImageDraw, RowOrderStrideAndSubRectangles) {
    // 5 x 3 image, stride 8. Stored row r holds 10 * r + column.
    std::vector<uint8_t> bits(8 * 3, 0xEE);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            bits[size_t(r * 8 + c)] = uint8_t(10 * r + c);
    for (int32_t height : {3, -3}) {
        SetUp();
        ImageHeader h = indexHeader(5, height);
        ASSERT_TRUE(drawImageBits(dc, 2, 1, 5, 3, 0, 0, h, bits.data(), bits.size()));
        for (int y = 0; y < 3; ++y) {
            // Bottom-up: the first stored row is the bottom of the picture.
            int stored = height > 0 ? 2 - y : y;
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(at(2 + x, 1 + y), 10 + 10 * stored + x) << height << " " << x << "," << y;
        }
        EXPECT_EQ(at(7, 1), 0);  // the padding is never painted
        // A sub-rectangle: picture rows and columns counted from the top left as shown.
        SetUp();
        ASSERT_TRUE(drawImageBits(dc, 0, 0, 2, 1, 3, 1, h, bits.data(), bits.size()));
        EXPECT_EQ(at(0, 0), 10 + 10 * 1 + 3);
        EXPECT_EQ(at(1, 0), 10 + 10 * 1 + 4);
        EXPECT_EQ(at(2, 0), 0);
    }
}

TEST_F(ImageDraw, ColumnImageLandsBottomUp) {
    // The raster modules' column image: 1 pixel wide, 10 high, bottom-up, one pixel per 4-byte
    // line. Painting the last m picture rows at (L, T) puts sample i at (L, T + m - 1 - i).
    const int m = 6, L = 4, T = 2;
    std::vector<uint8_t> line(4 * 10, 0);
    for (int i = 0; i < m; ++i)
        line[size_t(4 * i)] = uint8_t(100 + i);
    ImageHeader h = indexHeader(1, 10);
    ASSERT_TRUE(drawImageBits(dc, L, T, 1, m, 0, 10 - m, h, line.data(), line.size()));
    for (int i = 0; i < m; ++i)
        EXPECT_EQ(at(L, T + m - 1 - i), 10 + 100 + i) << i;
    EXPECT_EQ(at(L, T - 1), 0);
    EXPECT_EQ(at(L, T + m), 0);
}

TEST_F(ImageDraw, PaletteIndexTablesAndStretching) {
    std::vector<uint8_t> bits = {0, 235, 236, 255};  // one row of 4
    ImageHeader h = indexHeader(4, 1, 256);
    ASSERT_TRUE(drawImageBits(dc, 0, 0, 4, 1, 0, 0, h, bits.data(), bits.size()));
    EXPECT_EQ(at(0, 0), 10);
    EXPECT_EQ(at(1, 0), 245);
    EXPECT_EQ(at(2, 0), 10);  // past the logical palette: entry 0
    EXPECT_EQ(at(3, 0), 10);
    // Stretched to 8 x 2 and mirrored left to right.
    setStretchBltMode(dc, StretchMode::ColorOnColor);
    ASSERT_TRUE(stretchImageBits(dc, 7, 2, -8, 2, 0, 0, 4, 1, h, bits.data(), bits.size(),
                                 RasterOp::SourceCopy));
    const uint8_t want[8] = {10, 10, 10, 10, 245, 245, 10, 10};  // x = 0..7, mirrored
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(x, y), want[x]) << x << "," << y;
    // Plain-colour tables paint the nearest colour of the surface's palette.
    ImageHeader rgbH;
    rgbH.width = 2;
    rgbH.height = -1;
    rgbH.colors[0] = rgb(250, 250, 250);
    rgbH.colors[1] = rgb(130, 0, 0);
    std::vector<uint8_t> two = {0, 1, 0, 0};
    ASSERT_TRUE(drawImageBits(dc, 0, 9, 2, 1, 0, 0, rgbH, two.data(), two.size()));
    EXPECT_EQ(at(0, 9), 255);
    EXPECT_EQ(at(1, 9), 1);
}

TEST_F(ImageDraw, SectionCopiesKeepOrMapValues) {
    // Screen colours: animated entries with known greys.
    std::vector<Rgb> anim(kAnimatedCount);
    for (int i = 0; i < kAnimatedCount; ++i)
        anim[size_t(i)] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
    animatePalette(s, 0, kAnimatedCount, anim.data());
    s.pixels[0] = 10 + 100;  // grey 100
    s.pixels[1] = 255;       // white
    s.pixels[2] = 249;       // red

    // Screen -> grey-ramp section: every colour becomes its nearest grey, i.e. a palette index.
    auto mem = createMemorySurface(&dc);
    auto grey = create8BitSection(mem.get(), true, 12, 10);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->stride, 12);
    selectSection(*mem, grey.get());
    ASSERT_TRUE(bitBlt(*mem, 0, 0, 12, 10, dc, 0, 0, RasterOp::SourceCopy));
    PixelView v = sectionView(grey.get());
    EXPECT_EQ(v.row(0)[0], 100);
    EXPECT_EQ(v.row(0)[1], 255);
    EXPECT_EQ(v.row(0)[2], nearestEntry(greyRamp(), Rgb{255, 0, 0}));
    // Bottom-up storage: the picture's top row is the last stored row.
    EXPECT_EQ(grey->bits[size_t(9 * 12)], 100);

    // Section -> section with the same table keeps raw values (even ones the table repeats).
    auto mem2 = createMemorySurface(&dc);
    auto copy = create8BitSection(mem.get(), false, 12, -10);  // copied table, top-down
    ASSERT_NE(copy, nullptr);
    selectSection(*mem2, copy.get());
    grey->bits[size_t(9 * 12 + 5)] = 77;
    ASSERT_TRUE(bitBlt(*mem2, 0, 0, 12, 10, *mem, 0, 0, RasterOp::SourceCopy));
    EXPECT_EQ(copy->bits[0], 100);
    EXPECT_EQ(copy->bits[5], 77);

    // Another table maps each colour to its nearest entry.
    auto mem3 = createMemorySurface(&dc);
    std::array<Rgb, kSlotCount> coarse{};
    coarse.fill(Rgb{0, 0, 0});
    coarse[1] = Rgb{96, 96, 96};
    coarse[2] = Rgb{255, 255, 255};
    auto mapped = createImageSection(12, 10, coarse);
    selectSection(*mem3, mapped.get());
    ASSERT_TRUE(bitBlt(*mem3, 0, 0, 12, 10, *mem, 0, 0, RasterOp::SourceCopy));
    PixelView mv = sectionView(mapped.get());
    EXPECT_EQ(mv.row(0)[0], 1);
    EXPECT_EQ(mv.row(0)[1], 2);
    EXPECT_EQ(mv.row(0)[5], 1);  // 77 is nearer 96 than 0

    // And back to the screen: the nearest hardware slot (grey 100 is animated slot 110).
    ASSERT_TRUE(bitBlt(dc, 5, 5, 2, 1, *mem, 0, 0, RasterOp::SourceCopy));
    EXPECT_EQ(at(5, 5), 110);
    EXPECT_EQ(at(6, 5), 255);
}

TEST_F(ImageDraw, CompatibleImagesKeepSlots) {
    // A memory surface with a compatible image: drawing with palette indices writes the same
    // slots as on the screen, and copying back keeps them.
    auto mem = createMemorySurface(&dc);
    auto img = createCompatibleImage(&dc, 6, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(selectImage(*mem, img.get()), nullptr);
    DrawObject brush = createSolidBrush(mem->dc, paletteIndex(42));
    DrawObject old = selectObject(mem->dc, brush);
    patternFill(mem->dc, 1, 1, 4, 2, PatternOp::PatternCopy);
    selectObject(mem->dc, old);
    deleteObject(mem->dc, brush);
    ASSERT_TRUE(bitBlt(dc, 0, 0, 6, 4, *mem, 0, 0, RasterOp::SourceCopy));
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 1), 52);
    EXPECT_EQ(at(4, 2), 52);
    EXPECT_EQ(at(5, 2), 0);
    EXPECT_EQ(selectImage(*mem, nullptr), img.get());
}

TEST_F(ImageDraw, SectionValuesPastTheColourCountShowEntryZero) {
    // Pixel values 0..7 of a section whose table holds red, green, blue, yellow, then white.
    std::array<Rgb, kSlotCount> table{};
    table.fill(Rgb{255, 255, 255});
    table[0] = Rgb{255, 0, 0};
    table[1] = Rgb{0, 255, 0};
    table[2] = Rgb{0, 0, 255};
    table[3] = Rgb{255, 255, 0};
    constexpr uint8_t R = 249, G = 250, B = 252, Y = 251, W = 255;
    struct Case {
        int32_t colorCount;
        std::array<uint8_t, 8> slots;  // what values 0..7 show on the screen
    };
    const Case cases[] = {
        {4, {R, G, B, Y, R, R, R, R}}, {1, {R, R, R, R, R, R, R, R}},
        {6, {R, G, B, Y, W, W, R, R}}, {256, {R, G, B, Y, W, W, W, W}},
        {0, {R, G, B, Y, W, W, W, W}}, {300, {R, G, B, Y, W, W, W, W}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorCount);
        SetUp();
        auto mem = createMemorySurface(&dc);
        auto section = createImageSection(8, 1, table);
        ASSERT_NE(section, nullptr);
        section->header.colorCount = c.colorCount;
        for (int i = 0; i < 8; ++i)
            section->bits[size_t(i)] = uint8_t(i);
        selectSection(*mem, section.get());
        ASSERT_TRUE(bitBlt(dc, 0, 0, 8, 1, *mem, 0, 0, RasterOp::SourceCopy));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(int(at(i, 0)), int(c.slots[size_t(i)])) << "value " << i;
        // And the colours the memory surface reports for its section.
        const std::array<Rgb, kSlotCount> shown = selectedColors(*mem);
        EXPECT_EQ(shown[7], c.slots[7] == R ? table[0] : table[7]);
    }
}

TEST_F(ImageDraw, StretchedSubRectanglesOfBottomUpImagesCountFromTheBottom) {
    // A 2 x 4 picture whose row r (from the top, as shown) holds 10 * r + column, stored
    // bottom-up or top-down.
    struct Case {
        const char* what;
        int32_t height;  // > 0 bottom-up
        int32_t sy, sh, h;
        std::vector<int> rows;  // the picture row each destination row shows
    };
    const Case cases[] = {
        {"bottom-up, the bottom two rows", 4, 0, 2, 2, {2, 3}},
        {"bottom-up, the top two rows", 4, 2, 2, 2, {0, 1}},
        {"bottom-up, one row up from the bottom", 4, 1, 1, 1, {2}},
        {"bottom-up, the top two rows stretched", 4, 2, 2, 4, {0, 0, 1, 1}},
        {"top-down, the top two rows", -4, 0, 2, 2, {0, 1}},
        {"top-down, the bottom two rows", -4, 2, 2, 2, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::vector<uint8_t> bits(4 * 4, 0);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 2; ++col)
                bits[size_t(4 * (c.height > 0 ? 3 - r : r) + col)] = uint8_t(10 * r + col);
        ImageHeader hd = indexHeader(2, c.height);
        setStretchBltMode(dc, StretchMode::ColorOnColor);
        ASSERT_TRUE(stretchImageBits(dc, 1, 1, 2, c.h, 0, c.sy, 2, c.sh, hd, bits.data(),
                                     bits.size(), RasterOp::SourceCopy));
        for (int i = 0; i < c.h; ++i)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(at(1 + col, 1 + i), kFirstAnimatedSlot + 10 * c.rows[size_t(i)] + col)
                    << "row " << i;
        EXPECT_EQ(at(1, 1 + c.h), 0);
    }
}
