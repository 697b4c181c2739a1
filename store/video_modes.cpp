/*
 * Stores a preferred video mode per display device under the settings key and picks the real mode
 * to switch to from it. A mode is packed into a fixed-size binary record, and the device name
 * serves as the value name, with a default name standing in for an empty one. Default modes are
 * stored with refresh rate 0, which chooseSwitchMode later takes as leave to pick the highest rate
 * offered. Device and mode lists come through a VideoModeSource, so the selection code does not
 * call the platform itself.
 */
#include "store/video_modes.h"

#include <cstdio>
#include <cstdlib>

#include "platform/little_endian.h"
#include "platform/window/display_modes.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

// Offsets and field bits of the platform's display-mode record.
constexpr size_t kSizeOffset = 36;
// The mask at this offset tells which of the values below are set. encodeModeRecord fills it in;
// decodeModeRecord reads the values without consulting it.
constexpr size_t kFieldsOffset = 40;
constexpr size_t kBitsOffset = 104;
constexpr size_t kWidthOffset = 108;
constexpr size_t kHeightOffset = 112;
constexpr size_t kRefreshOffset = 120;
constexpr uint32_t kFieldBits = 0x00040000;
constexpr uint32_t kFieldWidth = 0x00080000;
constexpr uint32_t kFieldHeight = 0x00100000;
constexpr uint32_t kFieldRefresh = 0x00400000;

// Both 0 and 1 stand for the display's default rate, so they must be treated alike wherever a rate
// is tested.
bool isDefaultRefresh(uint32_t hz) {
    return hz == 0 || hz == 1;
}

bool readRecordValue(Store& store, const std::string& name, VideoMode& out) {
    ModeRecord record{};
    if (!readSettingsValue(store, name, kRegBinary, record.data(), kModeRecordSize))
        return false;
    out = decodeModeRecord(record);
    // A record that sets no size is not a mode (a shorter value reads as zeros).
    return out.width != 0 && out.height != 0;
}

}  // namespace

ModeRecord encodeModeRecord(const VideoMode& mode) {
    ModeRecord r{};
    writeLe16(r.data() + kSizeOffset, kModeRecordSize);
    // Depth and size are marked as set in each record, the rate just when it is a specific one: 0
    // Hz gives the mask 0x001C0000, 75 Hz gives 0x005C0000.
    uint32_t fields = kFieldBits | kFieldWidth | kFieldHeight;
    if (!isDefaultRefresh(mode.refreshHz))
        fields |= kFieldRefresh;
    writeLe32(r.data() + kFieldsOffset, fields);
    writeLe32(r.data() + kBitsOffset, mode.bitsPerPixel);
    writeLe32(r.data() + kWidthOffset, mode.width);
    writeLe32(r.data() + kHeightOffset, mode.height);
    writeLe32(r.data() + kRefreshOffset, mode.refreshHz);
    return r;
}

VideoMode decodeModeRecord(const ModeRecord& r) {
    VideoMode m;
    m.bitsPerPixel = readLe32(r.data() + kBitsOffset);
    m.width = readLe32(r.data() + kWidthOffset);
    m.height = readLe32(r.data() + kHeightOffset);
    m.refreshHz = readLe32(r.data() + kRefreshOffset);
    return m;
}

std::string describeMode(const VideoMode& mode) {
    // Smaller colour counts get more leading blanks to offset their fewer digits: 8 bits gives
    // five blanks and "256", 32 bits one blank and "4294967295". Other depths get none.
    const char* pad = "";
    switch (mode.bitsPerPixel) {
        case 8:
            pad = "     ";
            break;
        case 15:
            pad = "    ";
            break;
        case 16:
            pad = "   ";
            break;
        case 24:
            pad = "  ";
            break;
        case 32:
            pad = " ";
            break;
        default:
            break;
    }
    // 2 to the power of the bits; 32 bits and more stop at the largest 32-bit count.
    const uint32_t colours = mode.bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << mode.bitsPerPixel);
    char text[96];
    if (isDefaultRefresh(mode.refreshHz))
        std::snprintf(text, sizeof text, "%s%lu colors at %dx%d (default refresh)", pad,
                      static_cast<unsigned long>(colours), int(mode.width), int(mode.height));
    else
        std::snprintf(text, sizeof text, "%s%lu colors at %dx%d %dHz", pad,
                      static_cast<unsigned long>(colours), int(mode.width), int(mode.height),
                      int(mode.refreshHz));
    return text;
}

std::string storedModeName(const std::string& device) {
    return device.empty() ? std::string(kDefaultDeviceName) : device;
}

bool readStoredMode(Store& store, const std::string& device, VideoMode& out) {
    if (readRecordValue(store, storedModeName(device), out))
        return true;
    // The legacy value is a fallback for the default device alone; a named device without a usable
    // record yields false.
    return device.empty() && readRecordValue(store, kLegacyModeValue, out);
}

bool writeStoredMode(Store& store, const std::string& device, const VideoMode& mode) {
    const ModeRecord r = encodeModeRecord(mode);
    return writeSettingsValue(store, storedModeName(device), kRegBinary, r.data(), kModeRecordSize);
}

bool clearStoredMode(Store& store, const std::string& device) {
    // Size 0 makes writeSettingsValue delete the value, so the null data is not read, and clearing
    // a mode that was not stored still succeeds.
    return writeSettingsValue(store, storedModeName(device), kRegBinary, nullptr, 0);
}

bool moveLegacyStoredMode(Store& store) {
    ModeRecord record{};
    if (!readSettingsValue(store, kLegacyModeValue, kRegBinary, record.data(), kModeRecordSize))
        return false;
    // The copy is written before the old value is deleted, so a failed write leaves the legacy
    // record in place. The bytes are moved undecoded, which keeps the parts VideoMode has no field
    // for. Any record already under the default name is overwritten.
    if (!writeSettingsValue(store, kDefaultDeviceName, kRegBinary, record.data(), kModeRecordSize))
        return false;
    writeSettingsValue(store, kLegacyModeValue, kRegBinary, nullptr, 0);
    return true;
}

int storeDefaultModes(Store& store, const VideoModeSource& source, uint32_t bits) {
    int stored = 0;
    for (const VideoDevice& device : source.devices()) {
        // A depth of 0 means removing the stored modes; these removals are not counted, so the
        // result is then 0.
        if (bits == 0) {
            clearStoredMode(store, device.name);
            continue;
        }
        VideoMode now;
        if (!source.current(device.name, now))
            continue;
        for (VideoMode m : source.modes(device.name)) {
            if (m.bitsPerPixel == bits && m.width == now.width && m.height == now.height) {
                // m is a copy, so the source's list is not changed. Dropping the rate leaves its
                // choice to the moment of switching.
                m.refreshHz = 0;
                if (writeStoredMode(store, device.name, m))
                    ++stored;
                // Modes that differ just in refresh rate would all produce this same record, so
                // the first match is enough.
                break;
            }
        }
    }
    return stored;
}

// Matches on size, and on rate if the stored one is specific; colour depth is not compared. With
// 640x480 offered at 60 and 75 Hz, a stored rate of 0 picks 75 and a stored 60 picks 60. On equal
// rates the earlier mode stays, and without a match out is left untouched.
bool chooseSwitchMode(const VideoMode& stored, const std::vector<VideoMode>& modes,
                      VideoMode& out) {
    bool found = false;
    for (const VideoMode& m : modes) {
        if (m.width != stored.width || m.height != stored.height)
            continue;
        if (!isDefaultRefresh(stored.refreshHz) && m.refreshHz != stored.refreshHz)
            continue;
        if (!found || m.refreshHz > out.refreshHz)
            out = m;
        found = true;
    }
    return found;
}

// Turns the 1-based number in a device name into a 0-based index, so a name ending in "Display2"
// gives 1. An empty or foreign name, a missing number or one below 1 gives 0, the first display.
// The prefix comparison is case-sensitive.
int displayIndexOf(const std::string& device) {
    const std::string prefix = "\\\\.\\Display";
    if (device.size() <= prefix.size() || device.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const int n = std::atoi(device.c_str() + prefix.size());
    return n >= 1 ? n - 1 : 0;
}

VideoModeSource platformVideoModeSource() {
    VideoModeSource s;
    s.devices = [] {
        std::vector<VideoDevice> out;
        const int n = displayCount();
        if (n < 2) {
            // With fewer than two displays a single device with an empty name is reported, so its
            // mode lands under the default value name.
            out.push_back({"", kDefaultDeviceDescription});
            return out;
        }
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "\\\\.\\Display%d", i + 1);
            out.push_back({name, displayName(i)});
        }
        return out;
    };
    s.modes = [](const std::string& device) {
        std::vector<VideoMode> out;
        for (const DisplayMode& m : displayModes(displayIndexOf(device)))
            out.push_back({8, uint32_t(m.width), uint32_t(m.height), uint32_t(m.refreshHz)});
        return out;
    };
    s.current = [](const std::string& device, VideoMode& out) {
        DisplayMode m;
        if (!desktopDisplayMode(displayIndexOf(device), m))
            return false;
        out = {8, uint32_t(m.width), uint32_t(m.height), uint32_t(m.refreshHz)};
        return true;
    };
    return s;
}

}  // namespace vivix
