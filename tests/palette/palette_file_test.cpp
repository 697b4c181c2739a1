// Palette files: the native form written and read back, the plain 768-byte form, and files that
// are damaged, truncated or of neither form, which load nothing.
#include "palette/palette_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/temp_folder.h"
#include "platform/files.h"

namespace vivix {
namespace {

// Checks reading and writing of palette files in memory and through a temporary folder. A palette
// whose entries all differ shows misplaced bytes, while a uniform grey one is handed to the reader
// beforehand, so whatever the reader leaves alone can be recognised. Accepted input must replace
// exactly the entries it covers, and rejected input must leave the caller's palette as it was.
CustomPalette rainbow() {
    CustomPalette p;
    for (int i = 0; i < kPaletteEntryCount; ++i)
        p[size_t(i)] = CustomColor{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 1};
    return p;
}

// The flag is 1 because comparisons include it and the reader sets it to 1 on the entries it
// fills.
CustomPalette grey(uint8_t v) {
    CustomPalette p;
    p.fill(CustomColor{v, v, v, 1});
    return p;
}

TEST(PaletteFile, ExportThenImportGivesTheSame236Colours) {
    test::TempFolder temp;
    const std::string path = temp.path + "/Scratch.PAL";
    const CustomPalette written = rainbow();
    ASSERT_TRUE(writePaletteFile(path, written));

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFile(path, bytes));
    // Eight header bytes plus 236 entries of four bytes: 8 + 944 = 952. The header's last four
    // bytes hold 944, or 0x03B0, lowest byte first.
    ASSERT_EQ(bytes.size(), 952u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x00, 0x42, 0x00, 0x42, 0xB0, 0x03, 0x00, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8 + 4 * 3, bytes.begin() + 8 + 4 * 4),
              (std::vector<uint8_t>{3, 252, 21, 1}));

    CustomPalette read = grey(9);
    ASSERT_TRUE(readPaletteFile(path, read));
    EXPECT_EQ(read, written);
}

TEST(PaletteFile, PlainFormTakesSixBitTriplesSpreadOverTheEntries) {
    std::vector<uint8_t> plain(kPlainPaletteFileSize, 0);
    plain[0] = 63;  // the first triple (63, 0, 0): green 252
    for (int t = 1; t < 256; ++t) {
        // The three components follow different patterns, so a swapped channel order shows. A file
        // triple holds green, blue, red, not the order of CustomColor.
        plain[size_t(3 * t)] = uint8_t(t % 64);
        plain[size_t(3 * t + 1)] = uint8_t((t / 4) % 64);
        plain[size_t(3 * t + 2)] = uint8_t(63 - t % 64);
    }
    CustomPalette p = grey(9);
    ASSERT_TRUE(parsePaletteFile(plain.data(), plain.size(), p));
    EXPECT_EQ(p[0], (CustomColor{0, 252, 0, 1}));
    // Entry k takes triple 256 k / 237: entry 235 takes 253, entry 118 takes 127.
    for (int k : {118, 235}) {
        // Entry 118 gives 30208 / 237 = 127. That triple is (63, 31, 0), so the colour is red 0,
        // green 252, blue 124.
        const int t = 256 * k / 237;
        EXPECT_EQ(p[size_t(k)], (CustomColor{uint8_t(4 * (63 - t % 64)), uint8_t(4 * (t % 64)),
                                             uint8_t(4 * ((t / 4) % 64)), 1}))
            << k;
    }
}

TEST(PaletteFile, DamagedTruncatedOrForeignFilesLoadNothing) {
    const std::vector<uint8_t> good = encodePaletteFile(rainbow());
    // Builds a native file with any stated size and any real length; resize cuts the data or pads
    // it with zeros, so the two can disagree.
    auto native = [&](uint32_t size, size_t keep) {
        std::vector<uint8_t> b = good;
        b[4] = uint8_t(size);
        b[5] = uint8_t(size >> 8);
        b[6] = uint8_t(size >> 16);
        b[7] = uint8_t(size >> 24);
        b.resize(keep);
        return b;
    };
    std::vector<uint8_t> plainTooBright(kPlainPaletteFileSize, 10);
    plainTooBright[400] = 64;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic only", std::vector<uint8_t>(good.begin(), good.begin() + 4)},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"cut inside the entries", native(944, 500)},
        {"size past the palette", native(945, 953)},
        {"huge size", native(0xFFFFFFFFu, 952)},
        {"zero size", native(0, 952)},
        {"767 plain bytes", std::vector<uint8_t>(767, 1)},
        {"769 plain bytes", std::vector<uint8_t>(769, 1)},
        {"plain component above 63", plainTooBright},
    };
    for (const auto& c : cases) {
        CustomPalette p = grey(9);
        EXPECT_FALSE(parsePaletteFile(c.bytes.data(), c.bytes.size(), p)) << c.what;
        // Compares the whole palette, so a reader that fills some entries before finding the
        // damage fails too.
        EXPECT_EQ(p, grey(9)) << c.what;
    }
    CustomPalette p = grey(9);
    EXPECT_FALSE(readPaletteFile("/nonexistent/x.PAL", p));
    EXPECT_EQ(p, grey(9));
}

// A stated size below 944 is accepted if that many bytes follow the header, even when it ends
// inside an entry.
TEST(PaletteFile, ShortNativeDataReplacesThePartItCovers) {
    // Five bytes: entry 0 whole (its flag byte forced back to 1) and entry 1's red.
    std::vector<uint8_t> b = {0x00, 0x42, 0x00, 0x42, 5, 0, 0, 0, 10, 20, 30, 0, 40};
    CustomPalette p = grey(9);
    ASSERT_TRUE(parsePaletteFile(b.data(), b.size(), p));
    EXPECT_EQ(p[0], (CustomColor{10, 20, 30, 1}));
    EXPECT_EQ(p[1], (CustomColor{40, 9, 9, 1}));
    EXPECT_EQ(p[2], (CustomColor{9, 9, 9, 1}));
}

}  // namespace
}  // namespace vivix
