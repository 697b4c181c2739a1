/*
 * Replays the records of a binary display file into the registry, where loadLegacyDisplay can read
 * them. Each record is a key path, a value name, a type and the data, with a length before each
 * part except the type.
 */
#include "store/old_display_file.h"

#include <cstdio>
#include <vector>

#include "store/legacy_display.h"

namespace vivix {
namespace {

// Closes the file on every return; the null test covers a failed open.
struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

bool readU32(std::FILE* f, uint32_t& out) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) {
        return false;
    }
    // Built byte by byte, so the host's byte order does not matter: 00 42 00 42 gives 0x42004200.
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool readBytes(std::FILE* f, uint32_t count, std::vector<uint8_t>& out) {
    out.resize(count);
    return count == 0 || std::fread(out.data(), 1, count, f) == count;
}

// The text of a zero-terminated field (all of it when the writer left no zero).
std::string zeroTerminated(const std::vector<uint8_t>& bytes) {
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) {
        ++n;
    }
    return std::string(bytes.begin(), bytes.begin() + long(n));
}

}  // namespace

int32_t isOldDisplayFile(const std::string& path) {
    FileCloser f{std::fopen(path.c_str(), "rb")};
    uint32_t magic = 0;
    return f.file != nullptr && readU32(f.file, magic) && magic == kOldDisplayFileMagic ? 1 : 0;
}

int32_t importOldDisplayFile(Store& store, std::string_view displayName, const std::string& path) {
    if (store.registry == nullptr || displayName.empty()) {
        return 0;
    }
    FileCloser f{std::fopen(path.c_str(), "rb")};
    uint32_t magic = 0;
    if (f.file == nullptr || !readU32(f.file, magic) || magic != kOldDisplayFileMagic) {
        return 0;
    }
    Registry& reg = *store.registry;
    // Done only after the magic matched, so another kind of file leaves the existing tree alone,
    // and no old values mix with the new ones.
    deleteLegacyDisplay(store, displayName);
    const std::string base = legacyDisplayPath(store, displayName);
    bool ok = true;
    std::vector<uint8_t> keyPath, valueName, data;
    for (;;) {
        uint32_t length = 0, type = 0;
        if (!readU32(f.file, length)) {
            break;
        }
        // Each length is checked before readBytes sizes its buffer from it. Records already
        // written stay in the registry.
        if (length > kOldRecordMaxName) {
            return 0;
        }
        if (!readBytes(f.file, length, keyPath) || !readU32(f.file, length)) {
            break;
        }
        if (length > kOldRecordMaxName) {
            return 0;
        }
        if (!readBytes(f.file, length, valueName) || !readU32(f.file, type) ||
            !readU32(f.file, length)) {
            break;
        }
        if (length > kOldRecordMaxData) {
            return 0;
        }
        if (!readBytes(f.file, length, data)) {
            break;
        }
        RegKey key;
        if (regCreateKey(reg, RegRoot::CurrentUser, base + "\\" + zeroTerminated(keyPath), &key) !=
            kRegOk) {
            // The remaining records are still written, but the result will be 0.
            ok = false;
            continue;
        }
        regSetValue(reg, key, zeroTerminated(valueName), type, data.data(), uint32_t(data.size()));
    }
    return ok ? 1 : 0;
}

}  // namespace vivix
