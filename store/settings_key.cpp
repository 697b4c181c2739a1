/*
 * Reads and writes registry values, mostly under the program's own settings key, whose path is
 * built from store.rootWord. initSettingsKey has to run first, since it sets that word and creates
 * the key that the value writers merely open. The typed settings helpers for numbers and text
 * writing sit on readSettingsValue and writeSettingsValue, which open the key for each call and
 * keep no handle in the store. The remaining helpers take an explicit path or root and do not
 * depend on the store.
 */
#include "store/settings_key.h"

#include <cstring>

#include "platform/profile.h"

namespace vivix {

std::string settingsKeyPath(const Store& store) {
    return "Control Panel\\" + store.rootWord;
}

RegKey settingsKey(const Store& store) {
    return regSubKey(RegKey(RegRoot::CurrentUser), settingsKeyPath(store));
}

void initSettingsKey(Store& store) {
    // The root word must be set before settingsKeyPath is called below, as the path is derived
    // from it.
    store.rootWord = kRootWord;
    store.settingsKeyExisted = false;
    if (store.registry == nullptr) {
        return;
    }
    bool existed = false;
    RegKey key;
    if (regCreateKey(*store.registry, RegRoot::CurrentUser, settingsKeyPath(store), &key,
                     &existed) == kRegOk) {
        // Creating the key would hide whether it was there before, so the answer is taken from the
        // same call. It stays false if there is no registry or the creation fails.
        store.settingsKeyExisted = existed;
    }
}

bool readSettingsValue(Store& store, std::string_view name, uint32_t /*type*/, void* buffer,
                       uint32_t size) {
    // Clearing comes before the other checks so that the caller sees zeros on each failure path,
    // even without a registry.
    if (buffer != nullptr && size > 0) {
        std::memset(buffer, 0, size);
    }
    if (store.registry == nullptr || buffer == nullptr) {
        return false;
    }
    RegKey key;
    if (regOpenKey(*store.registry, RegRoot::CurrentUser, settingsKeyPath(store), &key) != kRegOk) {
        return false;
    }
    // Passes the capacity in. A shorter value still succeeds and leaves the remaining bytes zero:
    // two stored bytes 10 and 0 read into four give the number 10.
    uint32_t got = size;
    if (regQueryValue(*store.registry, key, name, nullptr, buffer, &got) != kRegOk) {
        // Cleared again so that nothing a failed query may have left in the buffer reaches the
        // caller.
        std::memset(buffer, 0, size);
        return false;
    }
    return true;
}

bool writeSettingsValue(Store& store, std::string_view name, uint32_t type, const void* data,
                        uint32_t size) {
    if (store.registry == nullptr) {
        return false;
    }
    RegKey key;
    if (regOpenKey(*store.registry, RegRoot::CurrentUser, settingsKeyPath(store), &key) != kRegOk) {
        return false;
    }
    if (size == 0) {
        regDeleteValue(*store.registry, key, name);
        return true;
    }
    // A failed write also returns false, not just a key that does not open.
    return regSetValue(*store.registry, key, name, type, data, size) == kRegOk;
}

bool readSettingsString(Store& store, std::string_view name, std::string& out) {
    out.clear();
    if (store.registry == nullptr) {
        return false;
    }
    return regGetString(*store.registry, settingsKey(store), name, out) == kRegOk;
}

bool writeSettingsString(Store& store, std::string_view name, std::string_view text) {
    std::string data(text);
    // The copy supplies a terminating zero that a string_view need not have. Counting it makes the
    // size at least 1, so empty text is stored as an empty string and does not trigger the
    // deletion that size 0 means.
    return writeSettingsValue(store, name, kRegString, data.c_str(), uint32_t(data.size() + 1));
}

bool readSettingsNumber(Store& store, std::string_view name, int32_t& out) {
    uint8_t bytes[4];
    if (!readSettingsValue(store, name, kRegBinary, bytes, sizeof bytes)) {
        return false;
    }
    // Assembled byte by byte, so the result does not depend on the machine's byte order: E8 03 00
    // 00 gives 1000. The unsigned casts keep the shift of the top byte out of the sign bit of an
    // int.
    out = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                  uint32_t(bytes[3]) << 24);
    return true;
}

bool writeSettingsNumber(Store& store, std::string_view name, int32_t value, uint32_t type) {
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return writeSettingsValue(store, name, type, bytes, sizeof bytes);
}

RegStatus deleteKeyTree(Registry& reg, const RegKey& parent, std::string_view path) {
    // An empty path names no subkey below parent, so it is turned away before the recursive
    // delete.
    if (path.empty()) {
        return kRegBadKey;
    }
    return regDeleteTree(reg, parent, path);
}

bool createUserKey(Registry& reg, std::string_view path) {
    RegKey key;
    return regCreateKey(reg, RegRoot::CurrentUser, path, &key) == kRegOk;
}

bool userKeyExists(Registry& reg, std::string_view path) {
    return regKeyExists(reg, RegRoot::CurrentUser, path);
}

bool writeIniNumber(std::string_view section, std::string_view key, uint32_t number,
                    const std::string& file) {
    return writeProfileString(section, key, std::to_string(number), file);
}

bool writeKeyString(Registry& reg, RegRoot root, std::string_view path, std::string_view name,
                    std::string_view text) {
    RegKey key;
    return regCreateKey(reg, root, path, &key) == kRegOk &&
           regSetString(reg, key, name, text) == kRegOk;
}

bool readKeyString(Registry& reg, RegRoot root, std::string_view path, std::string_view name,
                   std::string& out) {
    RegKey key;
    // Cleared before the key is opened, so a missing key leaves empty text and not the caller's
    // old content.
    out.clear();
    return regOpenKey(reg, root, path, &key) == kRegOk &&
           regGetString(reg, key, name, out) == kRegOk;
}

bool writeKeyNumber(Registry& reg, RegRoot root, std::string_view path, std::string_view name,
                    uint32_t value, uint32_t type) {
    RegKey key;
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return regCreateKey(reg, root, path, &key) == kRegOk &&
           regSetValue(reg, key, name, type, bytes, sizeof bytes) == kRegOk;
}

bool readKeyNumber(Registry& reg, RegRoot root, std::string_view path, std::string_view name,
                   uint32_t& out) {
    RegKey key;
    return regOpenKey(reg, root, path, &key) == kRegOk &&
           regGetDword(reg, key, name, out) == kRegOk;
}

}  // namespace vivix
