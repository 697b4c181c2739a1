// The peer's registry records, through which the saver's AutoRun and the configuration
// program's sound page find it.
#pragma once

#include <string>

#include "platform/registry.h"

namespace vivix {

// The peer's key, under the current user and machine-wide.
inline constexpr const char* kSonoDeckKey = "Software\\SonoDeck";

// Writes "StructVer" = 13 under the current user's "Software\SonoDeck" and programPath as the
// default value of the machine-wide "Software\SonoDeck". kRegOk or the failing status.
RegStatus registerSoundPeer(Registry& reg, const std::string& programPath);

// Copies the running executable to targetFolder/"sonodeck" (folders made as needed, the file
// written atomically and made executable) and registers that copy. False with a message in error.
bool installSoundPeer(Registry& reg, const std::string& targetFolder, std::string& error);

}  // namespace vivix
