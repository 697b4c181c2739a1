// The program's settings key "Control Panel\<root word>" under the current user and the small
// helpers through which every part of the program reads and writes values there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "store/store.h"

namespace vivix {

// The values directly under the settings key, with the type the program writes them as and their
// size (0: as long as the text). Readers accept any type and read at most that size.
struct SettingsValueSpec {
    const char* name;
    uint32_t type;
    uint32_t size;
};
inline constexpr SettingsValueSpec kSettingsValueSpecs[] = {
    {"Priority", kRegBinary, 4},     {"Preview", kRegBinary, 4},
    {"SlowCPU", kRegBinary, 4},      {"ShowInfo", kRegBinary, 4},
    {"ShowName", kRegBinary, 4},     {"AutoRun", kRegBinary, 4},
    {"AutoGain", kRegBinary, 4},     {"BlankTimeout", kRegBinary, 4},
    {"CaptureScale", kRegBinary, 4}, {"CaptureTile", kRegBinary, 4},
    {"HomingRate", kRegBinary, 4},   {"DurationMod", kRegBinary, 4},
    {"DisableMouse", kRegBinary, 4}, {"Speed", kRegDword, 4},
    {"Active", kRegString, 0},       {"VivixSav", kRegString, 260},
    {"VivixDir", kRegString, 260},   {"PlugInDir", kRegString, 260},
    {"PreviewPos", kRegBinary, 44},  {"Slogan", kRegString, 0},
    {"FPS", kRegDword, 4},           {"Capture", kRegString, 0},
    {"DisplayMode", kRegBinary, 0},  {"\\.\\Display1", kRegBinary, 156},
    {"Exception", kRegString, 0},
};
// The legacy tree of saved displays below the settings key.
inline constexpr const char* kLegacySavedSubkey = "Saved";

// "Control Panel\" + the store's root word.
std::string settingsKeyPath(const Store& store);
// The settings key itself (no database access).
RegKey settingsKey(const Store& store);

// Sets the root word "Screen Saver.Vivix", records settingsKeyExisted and creates the key. Once
// at process start.
void initSettingsKey(Store& store);

// Zero-fills size bytes of buffer, then reads value `name` of any type into it. False when the key
// or the value is missing or the value is longer than size (the buffer then stays zero). `type`
// names the type the caller expects and is not checked. Any thread.
bool readSettingsValue(Store& store, std::string_view name, uint32_t type, void* buffer,
                       uint32_t size);
// Sets value `name` to size bytes of `type`; size 0 deletes it (a missing value counts as
// deleted). False only when the key cannot be opened. Any thread.
bool writeSettingsValue(Store& store, std::string_view name, uint32_t type, const void* data,
                        uint32_t size);

// A string value of any length (the bytes up to the first zero); false when missing.
bool readSettingsString(Store& store, std::string_view name, std::string& out);
// A string value: the text and its terminating zero.
bool writeSettingsString(Store& store, std::string_view name, std::string_view text);
// A 4-byte value of any type as a little-endian number; false (out untouched) when missing.
bool readSettingsNumber(Store& store, std::string_view name, int32_t& out);
// A 4-byte value of type `type` (raw or 32-bit number).
bool writeSettingsNumber(Store& store, std::string_view name, int32_t value,
                         uint32_t type = kRegBinary);

// Deletes `path` below `parent` with all its subkeys, depth first. An empty path is refused with
// kRegBadKey; a missing key gives kRegFileNotFound.
RegStatus deleteKeyTree(Registry& reg, const RegKey& parent, std::string_view path);
// Creates, or tests for, a key under the current user.
bool createUserKey(Registry& reg, std::string_view path);
bool userKeyExists(Registry& reg, std::string_view path);

// Writes `number` in decimal ("%lu") as key `key` of section `section` of a settings file.
bool writeIniNumber(std::string_view section, std::string_view key, uint32_t number,
                    const std::string& file);

// Helpers with an explicit root key, for keys outside the settings key (setup). The writers
// create the key; strings are written with their terminating zero.
bool writeKeyString(Registry& reg, RegRoot root, std::string_view path, std::string_view name,
                    std::string_view text);
bool readKeyString(Registry& reg, RegRoot root, std::string_view path, std::string_view name,
                   std::string& out);
bool writeKeyNumber(Registry& reg, RegRoot root, std::string_view path, std::string_view name,
                    uint32_t value, uint32_t type = kRegDword);
bool readKeyNumber(Registry& reg, RegRoot root, std::string_view path, std::string_view name,
                   uint32_t& out);

}  // namespace vivix
