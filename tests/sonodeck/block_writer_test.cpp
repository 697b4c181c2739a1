/*
 * Writes sound frames, track lines and the peer version into a zeroed buffer of the shared block's
 * size, then checks which bytes changed. The first test compares raw bytes at fixed offsets, so a
 * shifted field shows up even though the writer and the struct would still agree with each other.
 * The others read through the struct's fields to see what a stop leaves in place, and check how
 * text is converted and cut before it enters the block.
 */
#include "sonodeck/block_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vivix {
namespace {

template <typename T>
T at(const std::vector<unsigned char>& bytes, size_t offset) {
    // The copy avoids reading through a misaligned pointer: offset 770, used below, is not a
    // multiple of four.
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

struct RawBlock {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(kSoundSyncBlockSize, 0);
    SoundSyncBlock& block() { return *reinterpret_cast<SoundSyncBlock*>(bytes.data()); }
};

// Every byte outside [from, to) ranges is still zero.
void expectZeroOutside(const std::vector<unsigned char>& bytes,
                       std::vector<std::pair<size_t, size_t>> written) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        bool inside = false;
        for (auto [from, to] : written) {
            inside = inside || (i >= from && i < to);
        }
        // A failed ASSERT leaves only this helper, so the calling test carries on with its next
        // check.
        if (!inside) {
            ASSERT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
}

TEST(SonoDeckBlockWriter, FieldsLandAtTheirOffsetsAndNothingElseIsTouched) {
    RawBlock raw;
    SoundFrame f;
    f.leftLevel = 1234.5f;
    f.rightLevel = 678.25f;
    f.volumeScale = 3932160.0f;
    f.levelCount = 480;
    f.bandScale = 1.0f;
    // Each band gets its own value, and the two arrays use separate ranges, so a shifted index or
    // swapped arrays cannot pass unnoticed.
    for (int b = 0; b < kSoundBandCount; ++b) {
        f.bandsA[b] = 0.01f * float(b + 1);
        f.bandsB[b] = 0.5f + 0.01f * float(b);
    }
    publishSoundFrame(raw.block(), f);
    writePeerVersion(raw.block());
    writeTrackLines(raw.block(), TrackLines{"Title", "Artist", "Album", 7});

    const auto& b = raw.bytes;
    EXPECT_EQ(at<float>(b, 12), 1234.5f);
    EXPECT_EQ(at<float>(b, 16), 678.25f);
    EXPECT_EQ(at<float>(b, 20), 3932160.0f);
    EXPECT_EQ(at<uint32_t>(b, 24), 480u);
    EXPECT_EQ(at<float>(b, 32), 1.0f);
    for (int i = 0; i < kSoundBandCount; ++i) {
        EXPECT_EQ(at<float>(b, 100 + 4 * size_t(i)), f.bandsA[i]);
        EXPECT_EQ(at<float>(b, 164 + 4 * size_t(i)), f.bandsB[i]);
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 304), "Title");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 240), "Artist");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 368), "Album");
    EXPECT_EQ(at<uint32_t>(b, 432), 7u);
    EXPECT_EQ(at<uint16_t>(b, 444), kSonoDeckVersionMajor);
    EXPECT_EQ(at<uint16_t>(b, 446), kSonoDeckVersionMinor);
    EXPECT_EQ(at<uint32_t>(b, 770), 1u);
    // The program's fields (adjustLevel at 28 among them) and the unnamed stretches stay zero.
    expectZeroOutside(b, {{12, 28}, {32, 36}, {100, 228}, {240, 436}, {444, 448}, {770, 774}});

    detachPeer(raw.block());
    // After the detach only the scales at 20 and 32 and the count at 24 may still hold data;
    // levels, bands, text lines, track number and version must be zero again.
    expectZeroOutside(b, {{20, 28}, {32, 36}});
    EXPECT_EQ(at<uint32_t>(b, 770), 0u);
}

TEST(SonoDeckBlockWriter, StopKeepsTheProgramsFields) {
    RawBlock raw;
    raw.block().blockSize = kSoundSyncBlockSize;
    raw.block().blockVersion = kSoundSyncBlockVersion;
    raw.block().adjustLevel = 5;
    raw.block().clientCount = 2;
    SoundFrame f;
    f.leftLevel = 1.0f;
    f.bandsA[3] = 0.5f;
    publishSoundFrame(raw.block(), f);
    stopSoundFrames(raw.block());
    EXPECT_EQ(raw.block().soundRunning.get(), 0u);
    EXPECT_EQ(raw.block().leftLevel.get(), 0.0f);
    EXPECT_EQ(raw.block().bandsA[3].get(), 0.0f);
    EXPECT_EQ(raw.block().adjustLevel.get(), 5u);
    EXPECT_EQ(raw.block().clientCount.get(), 2u);
    EXPECT_EQ(raw.block().blockVersion.get(), kSoundSyncBlockVersion);
}

TEST(SonoDeckBlockWriter, LinesAreLatin1CutToSizeWithControlsBlanked) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    // The limit counts output bytes, not input bytes: "ab" plus é is four bytes of UTF-8 but fits
    // a limit of 3, because é shrinks to one byte.
    const Case cases[] = {
        {"plain", 63, "plain"},
        {"tab\there\nnew", 63, "tab here new"},
        {std::string(70, 'x'), 63, std::string(63, 'x')},
        {"Caf\xC3\xA9 Ol\xC3\xA9", 63, "Caf\xE9 Ol\xE9"},  // é is one Latin-1 byte
        {"ab\xC3\xA9", 3, "ab\xE9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "??"},  // the euro sign has no Latin-1 byte
        {"cut\xE2\x82", 63, "cut??"},           // a broken tail, byte by byte
        {"\xC2\x85x", 63, " x"},                // a C1 control character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blockLineText(c.in, c.max), c.out) << c.in;
    }
    RawBlock raw;
    writeTrackLines(raw.block(), TrackLines{std::string(100, 'T'), "", "", 1});
    // 63 characters plus the terminator fill the 64 bytes from 304 to 367; the next line starts at
    // 368.
    EXPECT_EQ(std::strlen(raw.block().infoLine1), 63u);
    EXPECT_EQ(raw.bytes[304 + 63], 0);
}

}  // namespace
}  // namespace vivix
