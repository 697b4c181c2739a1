/*
 * Checks the conversion of 16-, 24- and 32-bit sections to 8-bit grey, where the level is the
 * whole-number mean of the three colour components. One test fills tiny sections with a single
 * colour and compares each pixel with a worked level. The other gives each pixel its own level to
 * show which cells are written, and that unsupported depths on either side change nothing.
 */
#include "modules/raster/grey_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vivix;

namespace {

// A 2 x 2 true-colour section whose every pixel holds `px` (the low bytes for 16 and 24 bits).
std::unique_ptr<ImageSection> filled(int32_t bits, uint32_t px, std::array<uint32_t, 3> masks) {
    auto s = createTrueColorSection(2, 2, bits);
    // Set before any conversion, since the masks decide how 16- and 32-bit pixels are split into
    // components.
    s->header.masks = masks;
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t x = 0; x < 2; ++x)
            std::memcpy(s->bits.data() + r * s->stride + x * (bits / 8), &px, size_t(bits / 8));
    return s;
}

}  // namespace

TEST(GreyConversion, EachDepthAndMaskGivesItsGreyLevel) {
    // With all three masks zero the default layout applies: 5-5-5 at 16 bits, one byte a component
    // at 32.
    const std::array<uint32_t, 3> none{};
    struct Case {
        const char* what;
        int32_t bits;
        uint32_t px;
        std::array<uint32_t, 3> masks;
        int grey;
    };
    // Components narrower than 8 bits are shifted up and not stretched, so full 5-bit white gives
    // 31 * 8 = 248 and a 2-bit 3 gives 0xC0. The mean rounds down: 248 / 3 is 82.
    const Case cases[] = {
        {"24-bit white", 24, 0xFFFFFF, none, 255},
        {"24-bit blue, green, red bytes", 24, 0x300C03, none, (0x03 + 0x0C + 0x30) / 3},
        {"32-bit white", 32, 0xFFFFFFFF, none, 255},
        {"32-bit default masks", 32, 0x00306090, none, (0x30 + 0x60 + 0x90) / 3},
        {"16-bit white, default 5-5-5", 16, 0x7FFF, none, 248},
        {"16-bit 5-5-5 red only", 16, 0x7C00, none, 248 / 3},
        {"16-bit 5-6-5 green only", 16, 0x07E0, {0xF800, 0x07E0, 0x001F}, 252 / 3},
        // 10 bits a component: each cut to its highest 8 bits.
        {"32-bit 10-10-10 white", 32, 0x3FFFFFFF, {0x3FF00000, 0x000FFC00, 0x000003FF}, 255},
        {"32-bit 10-10-10 low bits only", 32, 0x00300C03, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0},
        {"32-bit 10-10-10 levels",
         32,
         (0x200u << 20) | (0x100u << 10) | 0x3FCu,
         {0x3FF00000, 0x000FFC00, 0x000003FF},
         (0x80 + 0x40 + 0xFF) / 3},
        {"16-bit 12-bit red", 16, 0xFFFF, {0xFFF0, 0x000C, 0x0003}, (0xFF + 0xC0 + 0xC0) / 3},
        {"a zero mask reads 0", 32, 0xFFFFFFFF, {0xFF0000, 0, 0xFF}, (255 + 255) / 3},
    };
    for (const Case& c : cases) {
        auto src = filled(c.bits, c.px, c.masks);
        auto grey = createImageSection(2, 2, greyRamp());
        convertToGrey(*src, *grey);
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t x = 0; x < 2; ++x)
                ASSERT_EQ(grey->bits[size_t(r * grey->stride + x)], c.grey) << c.what;
    }
}

TEST(GreyConversion, BufferRowsMapToBufferRowsAndOtherDepthsStayUntouched) {
    // 3 x 2 at 24 bits, stride 12: buffer row r, column x holds grey 10 * r + x.
    auto src = createTrueColorSection(3, 2, 24);
    // All three bytes of a pixel are equal, so the mean is that same value.
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t x = 0; x < 3; ++x)
            std::memset(src->bits.data() + r * src->stride + 3 * x, 10 * r + x, 3);
    auto grey = createImageSection(4, 3, greyRamp());  // larger: only the common part is written
    // The source levels stop at 12, so a 99 marks a pixel that was not written.
    std::fill(grey->bits.begin(), grey->bits.end(), 99);
    convertToGrey(*src, *grey);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(grey->bits[size_t(r * grey->stride + x)], r < 2 && x < 3 ? 10 * r + x : 99)
                << x << "," << r;

    auto eight = createImageSection(3, 2, greyRamp());
    std::fill(grey->bits.begin(), grey->bits.end(), 7);
    convertToGrey(*eight, *grey);
    EXPECT_EQ(grey->bits[0], 7);
    // The reverse case: a valid source but a 24-bit destination, whose bytes must stay at their
    // initial zeros.
    auto notGrey = createTrueColorSection(3, 2, 24);
    convertToGrey(*src, *notGrey);
    EXPECT_EQ(notGrey->bits, std::vector<uint8_t>(notGrey->bits.size(), 0));
}
