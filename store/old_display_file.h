// The binary display format of older installations: a magic number and a list of registry
// records below the display's legacy key. Read only, to convert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/store.h"

namespace vivix {

// The first four bytes of a binary display file, little-endian: 0x42004200.
inline constexpr uint32_t kOldDisplayFileMagic = 0x42004200u;
// Key paths and value names are at most this long, data at most kOldRecordMaxData bytes.
inline constexpr uint32_t kOldRecordMaxName = 260;
inline constexpr uint32_t kOldRecordMaxData = 1024;

// 1 when the file opens, has at least four bytes and they are the binary magic.
int32_t isOldDisplayFile(const std::string& path);

// Converts a binary file into the legacy tree of displayName (deleted first). 1 on success; 0
// when the file cannot be opened, lacks the magic, a record exceeds the limits or a key cannot
// be created. A record cut short by the end of the file ends the list.
int32_t importOldDisplayFile(Store& store, std::string_view displayName, const std::string& path);

}  // namespace vivix
