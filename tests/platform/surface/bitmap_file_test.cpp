#include "platform/surface/bitmap_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/little_endian.h"
#include "tests/platform/temp_folder.h"

using namespace vivix;

namespace {

const std::string kSuite = std::string(VIVIX_SOURCE_DIR) + "/tests/data/bmp/";

// One component of a 16- or 32-bit pixel in 8 bits: its highest 8 bits, repeated downwards to
// fill 8 (so 5-bit 31 is 255), the usual way of widening a component.
uint8_t component(uint32_t px, uint32_t mask) {
    if (mask == 0)
        return 0;
    uint32_t v = (px & mask) >> std::countr_zero(mask);
    int n = std::popcount(mask);
    if (n > 8) {
        v >>= n - 8;
        n = 8;
    }
    uint32_t out = 0;
    for (int shift = 8 - n; shift > -n; shift -= n)
        out |= shift >= 0 ? v << shift : v >> -shift;
    return uint8_t(out);
}

// The colour the section shows at (x, y), y counted from the top.
Rgb colourAt(const ImageSection& s, int32_t x, int32_t y) {
    const uint8_t* row = s.bits.data() + size_t(s.header.height - 1 - y) * size_t(s.stride);
    const int32_t bits = s.header.bitCount;
    if (bits == 8)
        return rgbOf(s.header.colors[row[x]]);
    if (bits == 24)
        return Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    uint32_t px = 0;
    std::memcpy(&px, row + x * (bits / 8), size_t(bits / 8));
    auto m = s.header.masks;
    if (m == std::array<uint32_t, 3>{})
        m = bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                       : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    return Rgb{component(px, m[0]), component(px, m[1]), component(px, m[2])};
}

// FNV-1a of the picture's red, green, blue bytes, top row first.
uint64_t pictureHash(const ImageSection& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int32_t y = 0; y < s.header.height; ++y)
        for (int32_t x = 0; x < s.header.width; ++x) {
            Rgb c = colourAt(s, x, y);
            for (uint8_t b : {c.r, c.g, c.b})
                h = (h ^ b) * 0x100000001b3ull;
        }
    return h;
}

std::vector<uint8_t> readSuite(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(readFile(kSuite + name, bytes)) << name;
    return bytes;
}

// A bitmap file with a 40-byte header and a table of `colours` grey entries (i * 16).
std::vector<uint8_t> bitmapFile(int32_t w, int32_t h, int bits, uint32_t compression,
                                const std::vector<uint8_t>& pixels, int colours = 16) {
    const size_t pixelsAt = 14 + 40 + 4 * size_t(colours);
    std::vector<uint8_t> b(pixelsAt);
    b[0] = 'B';
    b[1] = 'M';
    writeLe32(b.data() + 2, uint32_t(pixelsAt + pixels.size()));
    writeLe32(b.data() + 10, uint32_t(pixelsAt));
    writeLe32(b.data() + 14, 40);
    writeLe32(b.data() + 18, uint32_t(w));
    writeLe32(b.data() + 22, uint32_t(h));
    writeLe16(b.data() + 26, 1);
    writeLe16(b.data() + 28, uint32_t(bits));
    writeLe32(b.data() + 30, compression);
    writeLe32(b.data() + 46, uint32_t(colours));
    for (int i = 0; i < colours; ++i)
        for (int k = 0; k < 3; ++k)
            b[54 + 4 * size_t(i) + size_t(k)] = uint8_t(i * 16);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// The section's 8-bit pixel values, top row first.
std::vector<std::vector<int>> indexRows(const ImageSection& s) {
    std::vector<std::vector<int>> rows;
    for (int32_t y = 0; y < s.header.height; ++y) {
        const uint8_t* row = s.bits.data() + size_t(s.header.height - 1 - y) * size_t(s.stride);
        rows.emplace_back(row, row + s.header.width);
    }
    return rows;
}

}  // namespace

// Reference pixels: each file as ImageMagick 6.9 decodes it (red, green, blue bytes, top row
// first; components of 16-bit pixels widened by repeating their bits), hashed with FNV-1a.
// Files that show the same picture share a hash.
TEST(BitmapFile, EverySuiteFileDecodesToItsReferencePixels) {
    struct Case {
        const char* file;
        int32_t width, height, bitCount;
        uint64_t hash;
    };
    const Case cases[] = {
        {"pal1.bmp", 127, 64, 8, 0x93cb10c47d28db4dull},
        {"pal1bg.bmp", 127, 64, 8, 0xb7b540345a58dd65ull},
        {"pal1wb.bmp", 127, 64, 8, 0x93cb10c47d28db4dull},
        {"pal4.bmp", 127, 64, 8, 0x7442826ad2154b09ull},
        {"pal4gs.bmp", 127, 64, 8, 0x84584472fec80434ull},
        {"pal4rle.bmp", 127, 64, 8, 0x7442826ad2154b09ull},
        {"pal8-0.bmp", 127, 64, 8, 0x4598e7515a0f7954ull},
        {"pal8.bmp", 127, 64, 8, 0x4598e7515a0f7954ull},
        {"pal8gs.bmp", 127, 64, 8, 0x13c463af6d9a108full},
        {"pal8nonsquare.bmp", 127, 32, 8, 0xb937ea06db3c196cull},
        {"pal8os2.bmp", 127, 64, 8, 0x4598e7515a0f7954ull},
        {"pal8rle.bmp", 127, 64, 8, 0x4598e7515a0f7954ull},
        {"pal8topdown.bmp", 127, 64, 8, 0x4598e7515a0f7954ull},
        {"pal8v4.bmp", 127, 64, 8, 0x4598e7515a0f7954ull},
        {"pal8v5.bmp", 127, 64, 8, 0x4598e7515a0f7954ull},
        {"pal8w124.bmp", 124, 61, 8, 0xb48c84d29e14ad3dull},
        {"pal8w125.bmp", 125, 62, 8, 0xdc7be9a5fc79ab93ull},
        {"pal8w126.bmp", 126, 63, 8, 0x06c840bab970062dull},
        {"rgb16-565.bmp", 127, 64, 16, 0x51d0a8852d09c342ull},
        {"rgb16-565pal.bmp", 127, 64, 16, 0x51d0a8852d09c342ull},
        {"rgb16.bmp", 127, 64, 16, 0x77b89128c335923cull},
        {"rgb16bfdef.bmp", 127, 64, 16, 0x77b89128c335923cull},
        {"rgb24.bmp", 127, 64, 24, 0x7cd8f819ae69b2afull},
        {"rgb24pal.bmp", 127, 64, 24, 0x7cd8f819ae69b2afull},
        {"rgb32.bmp", 127, 64, 32, 0x7cd8f819ae69b2afull},
        {"rgb32bf.bmp", 127, 64, 32, 0x7cd8f819ae69b2afull},
        {"rgb32bfdef.bmp", 127, 64, 32, 0x7cd8f819ae69b2afull},
    };
    for (const Case& c : cases) {
        auto s = loadBitmapFile(kSuite + c.file);
        ASSERT_NE(s, nullptr) << c.file;
        EXPECT_EQ(s->header.width, c.width) << c.file;
        EXPECT_EQ(s->header.height, c.height) << c.file;  // always stored bottom-up
        EXPECT_EQ(s->header.bitCount, c.bitCount) << c.file;
        EXPECT_EQ(s->stride, imageRowBytes(c.width, c.bitCount)) << c.file;
        EXPECT_EQ(pictureHash(*s), c.hash) << c.file;
    }
    // Small tables keep their size; the older layout's table of 3-byte entries is read whole.
    EXPECT_EQ(loadBitmapFile(kSuite + "pal4.bmp")->header.colorCount, 12);
    EXPECT_EQ(loadBitmapFile(kSuite + "pal8os2.bmp")->header.colorCount, 256);
    // Bit fields keep their masks for the grey conversion.
    EXPECT_EQ(loadBitmapFile(kSuite + "rgb16-565.bmp")->header.masks,
              (std::array<uint32_t, 3>{0xF800, 0x07E0, 0x001F}));
    EXPECT_EQ(loadBitmapFile(kSuite + "rgb32.bmp")->header.masks, (std::array<uint32_t, 3>{}));
}

TEST(BitmapFile, RunLengthCodesJumpEndRowsAndEndThePicture) {
    // 6 x 4 at 8 bits, rows stored bottom-up. Row 0 (bottom): a run of 3 x 5, a literal run of 3
    // (padded to a 16-bit boundary), a run past the right edge that is cut, end of line; a jump
    // (2, 1) from row 1 column 0 to row 2 column 2, a run of 2 x 7, and the end of the picture,
    // leaving the rest unwritten.
    const std::vector<uint8_t> rle8 = {3, 5, 0, 3, 1, 2, 3, 0, 4, 9, 0, 0, 0, 2, 2, 1, 2, 7, 0, 1};
    auto f = bitmapFile(6, 4, 8, 1, rle8);
    auto s = decodeBitmapFile(f.data(), f.size());
    ASSERT_NE(s, nullptr);
    using Rows = std::vector<std::vector<int>>;
    EXPECT_EQ(
        indexRows(*s),
        (Rows{{0, 0, 0, 0, 0, 0}, {0, 0, 7, 7, 0, 0}, {0, 0, 0, 0, 0, 0}, {5, 5, 5, 1, 2, 3}}));

    // The same at 4 bits: runs alternate the two nibbles, literal nibbles pad to 16 bits.
    const std::vector<uint8_t> rle4 = {3, 0x5A, 0, 3, 0x12, 0x30, 0, 0, 0, 2, 1, 0, 5, 0x6B, 0, 1};
    f = bitmapFile(6, 3, 4, 2, rle4);
    s = decodeBitmapFile(f.data(), f.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->header.bitCount, 8);
    EXPECT_EQ(indexRows(*s), (Rows{{0, 0, 0, 0, 0, 0}, {0, 6, 11, 6, 11, 6}, {5, 10, 5, 1, 2, 3}}));

    // Data that ends before the end-of-picture code with rows to come is a cut-off file; after
    // the last row it is complete.
    const std::vector<uint8_t> cut = {3, 5, 0, 0};
    f = bitmapFile(3, 2, 8, 1, cut);
    EXPECT_EQ(decodeBitmapFile(f.data(), f.size()), nullptr);
    const std::vector<uint8_t> noEnd = {3, 5, 0, 0, 3, 6, 0, 0};
    f = bitmapFile(3, 2, 8, 1, noEnd);
    EXPECT_NE(decodeBitmapFile(f.data(), f.size()), nullptr);
    // Top-down run-length pictures count their rows from the top.
    const std::vector<uint8_t> topDown = {2, 4, 0, 1};
    f = bitmapFile(2, -2, 8, 1, topDown);
    s = decodeBitmapFile(f.data(), f.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(indexRows(*s), (Rows{{4, 4}, {0, 0}}));
}

TEST(BitmapFile, BadInputLoadsAsNothing) {
    // Every suite file cut short anywhere in its headers, table or pixels.
    for (const char* name : {"pal1.bmp", "pal4rle.bmp", "pal8os2.bmp", "pal8rle.bmp", "pal8v5.bmp",
                             "rgb16-565.bmp", "rgb24.bmp", "rgb32bf.bmp"}) {
        std::vector<uint8_t> b = readSuite(name);
        for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(14), size_t(17), size_t(30),
                         size_t(54), size_t(60), b.size() / 2, b.size() - 4})
            EXPECT_EQ(decodeBitmapFile(b.data(), n), nullptr) << name << " cut to " << n;
    }
    auto header = [](int32_t w, int32_t h, int bits, uint32_t compression) {
        std::vector<uint8_t> b = bitmapFile(w, h, bits, compression, {}, 0);
        b.resize(b.size() + 64, 0);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> planes = header(2, 2, 24, 0);
    writeLe16(planes.data() + 26, 2);
    std::vector<uint8_t> giantHeader = header(2, 2, 24, 0);
    writeLe32(giantHeader.data() + 14, 0x7FFFFFF0);
    std::vector<uint8_t> noOffset = header(2, 2, 24, 0);
    writeLe32(noOffset.data() + 10, 0);
    std::vector<uint8_t> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 2654435761u >> 13);
    garbage[0] = 'B';
    garbage[1] = 'M';
    const Case cases[] = {
        {"zero width", header(0, 2, 24, 0)},
        {"zero height", header(2, 0, 24, 0)},
        {"negative width", header(-2, 2, 24, 0)},
        {"width past 32767", header(32768, 1, 8, 1)},
        {"height past 32767", header(1, -32768, 8, 1)},
        {"most negative height", header(1, INT32_MIN, 8, 1)},
        {"pixels past 2^31 bytes", header(32767, 32767, 32, 0)},
        {"2 bits per pixel", header(2, 2, 2, 0)},
        {"run-length 8 at 4 bits", header(2, 2, 4, 1)},
        {"bit fields at 24 bits", header(2, 2, 24, 3)},
        {"embedded other format", header(2, 2, 24, 4)},
        {"two planes", planes},
        {"header larger than the file", giantHeader},
        {"no pixel offset", noOffset},
        {"garbage behind BM", garbage},
        {"not BM", std::vector<uint8_t>(100, 'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeBitmapFile(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    EXPECT_EQ(decodeBitmapFile(nullptr, 100), nullptr);

    // Files that are not regular files, or missing, load as nothing (and never block).
    test::TempFolder t;
    const std::string fifo = t.path + "/pipe.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadBitmapFile(fifo), nullptr);
    EXPECT_EQ(loadBitmapFile(t.path), nullptr);
    EXPECT_EQ(loadBitmapFile(t.path + "/missing.bmp"), nullptr);
}

TEST(BitmapFile, PackedImagesHaveTheirPixelsBehindTheTable) {
    // The suite's 8-bit and 24-bit-with-table files without their file header.
    for (const char* name : {"pal8.bmp", "rgb24pal.bmp", "pal4.bmp"}) {
        std::vector<uint8_t> b = readSuite(name);
        auto fromFile = decodeBitmapFile(b.data(), b.size());
        auto packed = decodePackedImage(b.data() + 14, b.size() - 14);
        ASSERT_NE(packed, nullptr) << name;
        EXPECT_EQ(packed->bits, fromFile->bits) << name;
        EXPECT_EQ(packed->header.colors, fromFile->header.colors) << name;
        EXPECT_EQ(decodePackedImage(b.data() + 14, b.size() - 18), nullptr) << name;
    }
}
