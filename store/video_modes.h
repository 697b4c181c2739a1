// Video modes per display device: the stored 156-byte mode record under the settings key, the
// text the chooser shows for a mode, and the modes setup stores by default. The devices and
// their modes come from a VideoModeSource (the platform's displays, or a fixed list in tests).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/store.h"

namespace vivix {

// The platform's display-mode record: 156 bytes, of which the program uses the size field, the
// bits per pixel, the width, the height and the refresh rate.
inline constexpr uint32_t kModeRecordSize = 156;
using ModeRecord = std::array<uint8_t, kModeRecordSize>;

// The fields the program reads and writes.
struct VideoMode {
    uint32_t bitsPerPixel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshHz = 0;  // 0 or 1: the device's default refresh
    bool operator==(const VideoMode&) const = default;
};

// The device name a nameless device is stored under, and its description.
inline constexpr const char* kDefaultDeviceName = "\\\\.\\Display1";
inline constexpr const char* kDefaultDeviceDescription = "Default Display";
// The older single-device value.
inline constexpr const char* kLegacyModeValue = "DisplayMode";

struct VideoDevice {
    std::string name;  // "\\.\DisplayN"; empty for the one nameless device
    std::string description;
};

// Where devices and modes come from. Every entry may be called from the thread that owns the
// source (the window thread or the dialog thread).
struct VideoModeSource {
    std::function<std::vector<VideoDevice>()> devices;
    // The modes of the device with this name ("" or kDefaultDeviceName for the first).
    std::function<std::vector<VideoMode>(const std::string& device)> modes;
    // The device's current mode; false when it cannot be told.
    std::function<bool(const std::string& device, VideoMode& out)> current;
};

// A record holding mode: its size field 156, the fields set for bits, size and (when neither 0
// nor 1) refresh.
ModeRecord encodeModeRecord(const VideoMode& mode);
VideoMode decodeModeRecord(const ModeRecord& record);

// "%*s colors at %dx%d" then " %dHz", or " (default refresh)" for a refresh of 0 or 1.
std::string describeMode(const VideoMode& mode);

// The value name a device's mode is stored under: its name, kDefaultDeviceName when it has none.
std::string storedModeName(const std::string& device);

// The stored mode of the device; a nameless device falls back to the older "DisplayMode" value.
// False when none is stored (or the value is not a mode record). Any thread.
bool readStoredMode(Store& store, const std::string& device, VideoMode& out);
bool writeStoredMode(Store& store, const std::string& device, const VideoMode& mode);
// Deletes the device's stored mode; true when none is stored afterwards.
bool clearStoredMode(Store& store, const std::string& device);

// Setup: an older "DisplayMode" value moves to kDefaultDeviceName. True when one was moved.
bool moveLegacyStoredMode(Store& store);

// Setup: for every device, with bits 0 delete its stored mode; otherwise look for a mode of
// `bits` bits per pixel at the device's current width and height and store it with the default
// refresh. Returns how many devices got a mode.
int storeDefaultModes(Store& store, const VideoModeSource& source, uint32_t bits);

// The displays of SDL's video system (a saver window's, or one held with holdDisplayModes): one
// nameless "Default Display" with fewer than two displays, else "\\.\Display1" ..
// "\\.\DisplayN" with the X server's names. Every mode is listed at 8 bits, the depth of the
// program's surface. The thread that holds SDL's video system.
VideoModeSource platformVideoModeSource();
// The SDL display a device name stands for: "\\.\DisplayN" is display N - 1, any other the first.
int displayIndexOf(const std::string& device);

// The mode of `modes` a stored mode switches to: same size, then the stored refresh (any when it
// is the default), the highest refresh among equals. False when the list has no mode of that size.
bool chooseSwitchMode(const VideoMode& stored, const std::vector<VideoMode>& modes, VideoMode& out);

}  // namespace vivix
