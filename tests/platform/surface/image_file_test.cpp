/*
 * Checks the BMP and PNG writers by reading their output back: BMP bytes are picked apart at fixed
 * offsets and the PNG file is decoded with libpng. Pictures reach the writers as raw pixel views
 * with a colour table, as a Surface or as an image section, and the tests tie these together by
 * comparing file contents with the surface's pixels and palette. Files go into a TempFolder made
 * by the test that writes them.
 */
#include "platform/surface/image_file.h"

#include "platform/surface/blit.h"
#include "platform/surface/draw.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/platform/temp_folder.h"

using namespace vivix;

namespace {

// Each char goes through uint8_t first because char may be signed: byte 0x80 would otherwise widen
// to 0xFFFFFF80 and spill into the higher bytes. The caller must make sure that at + 3 is inside
// the string.
uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

std::array<Rgb, kSlotCount> testColors() {
    std::array<Rgb, kSlotCount> c{};
    for (int i = 0; i < kSlotCount; ++i)
        c[i] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    return c;
}

}  // namespace

TEST(ImageFile, BmpLayoutIsBottomUpWithColourTable) {
    // 5 x 3 picture: stride 8, pixel value = 10 * row + column.
    std::vector<uint8_t> px(15);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            px[y * 5 + x] = uint8_t(10 * y + x);
    auto colors = testColors();
    std::string b = encodeBmp8({px.data(), 5, 3, 5}, colors);
    // 1078 is 14 bytes of file header, 40 of info header and 256 * 4 of colour table. Each 5-pixel
    // row is padded to 8 bytes, so the file has 1078 + 24 = 1102 bytes.
    ASSERT_EQ(b.size(), 1078u + 8 * 3);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), 1078u);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), 5u);
    EXPECT_EQ(le32(b, 22), 3u);
    EXPECT_EQ(le32(b, 26), 1u | (8u << 16));  // planes, bits per pixel
    EXPECT_EQ(le32(b, 34), 24u);
    EXPECT_EQ(le32(b, 46), 256u);
    // Colour table in blue, green, red, 0 order.
    EXPECT_EQ(uint8_t(b[54 + 4 * 3 + 0]), colors[3].b);
    EXPECT_EQ(uint8_t(b[54 + 4 * 3 + 1]), colors[3].g);
    EXPECT_EQ(uint8_t(b[54 + 4 * 3 + 2]), colors[3].r);
    EXPECT_EQ(uint8_t(b[54 + 4 * 3 + 3]), 0);
    // First stored row is the bottom row; padding bytes are zero.
    EXPECT_EQ(uint8_t(b[1078 + 0]), 20);
    EXPECT_EQ(uint8_t(b[1078 + 4]), 24);
    EXPECT_EQ(uint8_t(b[1078 + 5]), 0);
    EXPECT_EQ(uint8_t(b[1078 + 16]), 0);
    // Offset 20 is byte 4 of the third stored row (2 * 8 + 4), which is the picture's top row, so
    // the value is 10 * 0 + 4.
    EXPECT_EQ(uint8_t(b[1078 + 20]), 4);
}

TEST(ImageFile, EmptyPicturesAreRefused) {
    auto colors = testColors();
    uint8_t one = 0;
    EXPECT_TRUE(encodeBmp8({nullptr, 4, 4, 4}, colors).empty());
    EXPECT_TRUE(encodeBmp8({&one, 0, 1, 1}, colors).empty());
    EXPECT_TRUE(encodeBmp8({&one, 1, -1, 1}, colors).empty());
    test::TempFolder dir;
    EXPECT_FALSE(writePng8(dir.path + "/x.png", {&one, 0, 0, 0}, colors));
    EXPECT_FALSE(writeBmp8(dir.path + "/no/such/dir.bmp", {&one, 1, 1, 1}, colors));
    // A refused or failed write must leave nothing behind, neither an empty file nor a newly made
    // directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(ImageFile, PngRoundTripKeepsIndicesAndPalette) {
    Surface s;
    initSurface(s, 7, 4);
    for (size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = uint8_t(i * 9);
    std::vector<Rgb> anim(kAnimatedCount);
    for (int i = 0; i < kAnimatedCount; ++i)
        anim[i] = Rgb{uint8_t(i), 3, uint8_t(255 - i)};
    // The palette is changed before saving, so the file has to carry the current colours and not
    // the ones the surface started with.
    animatePalette(s, 0, kAnimatedCount, anim.data());
    test::TempFolder dir;
    std::string path = dir.path + "/frame.PNG";
    ASSERT_TRUE(writeSurfaceFile(path, s));

    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp with a non-zero value, so it has to be
    // set before the first read; a damaged file then fails the assertion.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, f);
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), 7u);
    EXPECT_EQ(png_get_image_height(png, info), 4u);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    png_colorp pal = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &pal, &n);
    ASSERT_EQ(n, 256);
    auto colors = snapshotPalette(s);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ((Rgb{pal[i].red, pal[i].green, pal[i].blue}), colors[i]) << i;
    std::vector<uint8_t> row(7);
    for (int y = 0; y < 4; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(row[x], s.pixels[y * 7 + x]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);

    // The same surface as BMP: its bytes match the encoder's.
    std::string bmp = dir.path + "/frame.bmp";
    ASSERT_TRUE(writeSurfaceFile(bmp, s));
    std::ifstream in(bmp, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, encodeBmp8({s.pixels.data(), 7, 4, 7}, colors));
}

TEST(ImageFile, HalfScaleTiledCaptureOfTheSurface) {
    // The capture path: the surface shrunk to half into an 8-bit section with the screen's
    // colours, mirrored into four quarters, written as BMP.
    Surface s;
    initSurface(s, 80, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            s.pixels[size_t(y * 80 + x)] = uint8_t((x * 3 + y * 7) % 256);
    DrawContext dc;
    initDrawContext(dc, s);
    auto mem = createMemorySurface(&dc);
    const int w = 40, h = 30;
    auto section = create8BitSection(mem.get(), false, 2 * w, 2 * h);
    ASSERT_NE(section, nullptr);
    selectSection(*mem, section.get());
    setStretchBltMode(mem->dc, StretchMode::ColorOnColor);
    ASSERT_TRUE(stretchBlt(*mem, 0, 0, w, h, dc, 0, 0, 80, 60, RasterOp::SourceCopy));
    // A negative width mirrors: starting at column 79 with width -40 fills columns 79 down to 40
    // from source columns 0 to 39.
    ASSERT_TRUE(stretchBlt(*mem, 2 * w - 1, 0, -w, h, *mem, 0, 0, w, h, RasterOp::SourceCopy));
    // This copy takes the full-width top half, so it has to follow the left-to-right mirror. Rows
    // 59 down to 30 receive rows 0 to 29.
    ASSERT_TRUE(
        stretchBlt(*mem, 0, 2 * h - 1, 2 * w, -h, *mem, 0, 0, 2 * w, h, RasterOp::SourceCopy));
    test::TempFolder dir;
    std::string path = dir.path + "/VVX-0001.BMP";
    ASSERT_TRUE(writeSectionFile(path, section.get()));
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(b.size(), 1078u + 80 * 60);
    EXPECT_EQ(le32(b, 18), 80u);
    EXPECT_EQ(le32(b, 22), 60u);
    auto colors = snapshotPalette(s);
    EXPECT_EQ(uint8_t(b[54 + 4 * 249 + 2]), colors[249].r);
    auto px = [&](int x, int y) { return uint8_t(b[1078 + size_t(59 - y) * 80 + size_t(x)]); };
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // Folds a pixel back into the top left quarter: x = 79 gives qx = 0, and x = 40 gives
            // qx = 39, which was sampled from surface column 78.
            int qx = x < w ? x : 2 * w - 1 - x, qy = y < h ? y : 2 * h - 1 - y;
            ASSERT_EQ(px(x, y), s.pixels[size_t(2 * qy * 80 + 2 * qx)]) << x << "," << y;
        }
    EXPECT_FALSE(writeSectionFile(path, nullptr));
}
