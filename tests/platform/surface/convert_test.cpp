/*
 * Checks that the conversion writes the table entry of each source byte, row by row, with pitches
 * wider than the row, and leaves the first entry past each row alone.
 */
#include "platform/surface/convert.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vivix;

TEST(Convert, MatchesTheTableForEveryWidthAndPitch) {
    std::array<uint32_t, 256> lut{};
    for (uint32_t i = 0; i < 256; ++i)
        lut[i] = (i * 0x9E3779B1u) ^ (i << 24);  // every byte of every entry distinct-ish
    for (int w : {1, 3, 63, 64, 65, 130, 257}) {
        // Both pitches are in bytes: at w = 1 they are 6 and 16, so row 1 starts at source byte 6
        // and at destination entry 4.
        const int h = 3, srcPitch = w + 5, dstPitch = (w + 3) * 4;
        std::vector<uint8_t> src(size_t(srcPitch) * h);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = uint8_t(i * 7 + w);
        std::vector<uint32_t> dst(size_t(dstPitch / 4) * h, 0xDEADBEEFu);
        convertSlotsToXrgb(src.data(), w, h, srcPitch, lut, dst.data(), dstPitch);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(dst[size_t(y * (dstPitch / 4) + x)], lut[src[size_t(y * srcPitch + x)]])
                    << w << " " << x << "," << y;
            ASSERT_EQ(dst[size_t(y * (dstPitch / 4) + w)], 0xDEADBEEFu);  // pitch padding kept
        }
    }
    convertSlotsToXrgb(nullptr, 5, 5, 5, lut, nullptr, 20);  // nothing to do, no crash
}
