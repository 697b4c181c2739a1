// Stored video modes: the mode text, the 156-byte record under the device's name, the older
// single-device value, and the modes setup stores from a fixed device list.
#include <gtest/gtest.h>

#include "platform/little_endian.h"
#include "store/video_modes.h"
#include "store_fixture.h"

namespace vivix::test {
namespace {

TEST(VideoModeText, ColoursArePaddedByDepthAndTheRefreshNamed) {
    const struct {
        VideoMode mode;
        const char* text;
    } cases[] = {
        {{16, 800, 600, 75}, "   65536 colors at 800x600 75Hz"},
        {{8, 640, 480, 0}, "     256 colors at 640x480 (default refresh)"},
        {{8, 640, 480, 1}, "     256 colors at 640x480 (default refresh)"},
        {{15, 1024, 768, 60}, "    32768 colors at 1024x768 60Hz"},
        {{24, 1280, 1024, 85}, "  16777216 colors at 1280x1024 85Hz"},
        {{32, 1920, 1080, 144}, " 4294967295 colors at 1920x1080 144Hz"},
        {{4, 640, 480, 0}, "16 colors at 640x480 (default refresh)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeMode(c.mode), c.text);
}

TEST(VideoModeRecord, HoldsItsSizeAndTheFieldsAtThePlatformsOffsets) {
    const ModeRecord r = encodeModeRecord({8, 640, 480, 72});
    EXPECT_EQ(readLe16(r.data() + 36), 156u);
    EXPECT_EQ(readLe32(r.data() + 104), 8u);
    EXPECT_EQ(readLe32(r.data() + 108), 640u);
    EXPECT_EQ(readLe32(r.data() + 112), 480u);
    EXPECT_EQ(readLe32(r.data() + 120), 72u);
    EXPECT_EQ(decodeModeRecord(r), (VideoMode{8, 640, 480, 72}));
}

using VideoModeStore = StoreFixture;

TEST_F(VideoModeStore, StoresReadsAndClearsPerDevice) {
    VideoMode m;
    EXPECT_FALSE(readStoredMode(store, "", m));
    ASSERT_TRUE(writeStoredMode(store, "", {8, 640, 480, 0}));
    ASSERT_TRUE(writeStoredMode(store, "\\\\.\\Display2", {8, 800, 600, 60}));
    // The nameless device is stored as the first display, as 156 raw bytes.
    uint32_t type = 0, size = 0;
    ASSERT_EQ(regQueryValue(registry, settingsKey(store), "\\\\.\\Display1", &type, nullptr, &size),
              kRegOk);
    EXPECT_EQ(type, kRegBinary);
    EXPECT_EQ(size, 156u);
    ASSERT_TRUE(readStoredMode(store, "\\\\.\\Display1", m));
    EXPECT_EQ(m, (VideoMode{8, 640, 480, 0}));
    ASSERT_TRUE(readStoredMode(store, "\\\\.\\Display2", m));
    EXPECT_EQ(m.width, 800u);
    EXPECT_TRUE(clearStoredMode(store, ""));
    EXPECT_FALSE(readStoredMode(store, "", m));
    EXPECT_TRUE(clearStoredMode(store, ""));  // nothing stored counts as cleared
    EXPECT_TRUE(readStoredMode(store, "\\\\.\\Display2", m));
}

TEST_F(VideoModeStore, TheOlderValueIsReadForTheNamelessDeviceAndMovedBySetup) {
    const ModeRecord old = encodeModeRecord({8, 1024, 768, 0});
    writeSettingsValue(store, "DisplayMode", kRegBinary, old.data(), kModeRecordSize);
    VideoMode m;
    ASSERT_TRUE(readStoredMode(store, "", m));
    EXPECT_EQ(m.width, 1024u);
    EXPECT_FALSE(readStoredMode(store, "\\\\.\\Display2", m));
    EXPECT_TRUE(moveLegacyStoredMode(store));
    ModeRecord raw{};
    EXPECT_FALSE(readSettingsValue(store, "DisplayMode", kRegBinary, raw.data(), kModeRecordSize));
    ASSERT_TRUE(
        readSettingsValue(store, "\\\\.\\Display1", kRegBinary, raw.data(), kModeRecordSize));
    EXPECT_EQ(raw, old);
    EXPECT_FALSE(moveLegacyStoredMode(store));
}

// Two devices: the first at 1024x768 offers an 8-bit mode of that size, the second does not.
VideoModeSource twoDevices() {
    VideoModeSource s;
    s.devices = [] {
        return std::vector<VideoDevice>{{"\\\\.\\Display1", "One"}, {"\\\\.\\Display2", "Two"}};
    };
    s.modes = [](const std::string& d) {
        if (d == "\\\\.\\Display1")
            return std::vector<VideoMode>{
                {32, 1024, 768, 60}, {8, 800, 600, 60}, {8, 1024, 768, 75}};
        return std::vector<VideoMode>{{32, 1280, 1024, 60}, {8, 640, 480, 60}};
    };
    s.current = [](const std::string& d, VideoMode& out) {
        out = d == "\\\\.\\Display1" ? VideoMode{32, 1024, 768, 60} : VideoMode{32, 1280, 1024, 60};
        return true;
    };
    return s;
}

TEST_F(VideoModeStore, DefaultModesAre8BitAtTheCurrentSizeWithDefaultRefresh) {
    writeStoredMode(store, "\\\\.\\Display2", {8, 640, 480, 0});
    EXPECT_EQ(storeDefaultModes(store, twoDevices(), 8), 1);
    VideoMode m;
    ASSERT_TRUE(readStoredMode(store, "\\\\.\\Display1", m));
    EXPECT_EQ(m, (VideoMode{8, 1024, 768, 0}));
    // No matching mode: what was stored for the device stays.
    ASSERT_TRUE(readStoredMode(store, "\\\\.\\Display2", m));
    EXPECT_EQ(m.width, 640u);
    // Bits 0 deletes every device's mode.
    EXPECT_EQ(storeDefaultModes(store, twoDevices(), 0), 0);
    EXPECT_FALSE(readStoredMode(store, "\\\\.\\Display1", m));
    EXPECT_FALSE(readStoredMode(store, "\\\\.\\Display2", m));
}

TEST(VideoModeChoice, MatchesTheSizeAndTheStoredRefreshOrTheFastest) {
    const std::vector<VideoMode> modes = {
        {8, 1024, 768, 60}, {8, 640, 480, 60}, {8, 640, 480, 75}, {8, 640, 480, 72}};
    const struct {
        VideoMode stored;
        bool found;
        uint32_t refresh;
    } cases[] = {
        {{8, 640, 480, 0}, true, 75},  // default refresh: the fastest of that size
        {{8, 640, 480, 1}, true, 75},  {{8, 640, 480, 72}, true, 72},  // a stored rate is kept
        {{8, 640, 480, 85}, false, 0},  // a rate the display does not offer
        {{8, 800, 600, 0}, false, 0},   // a size it does not offer
    };
    for (const auto& c : cases) {
        VideoMode out;
        EXPECT_EQ(chooseSwitchMode(c.stored, modes, out), c.found) << describeMode(c.stored);
        if (c.found) {
            EXPECT_EQ(out.width, c.stored.width);
            EXPECT_EQ(out.refreshHz, c.refresh);
        }
    }
}

}  // namespace
}  // namespace vivix::test
