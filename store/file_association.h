// The ".VVX" file association setup writes under the classes root.
#pragma once

#include <string>

#include "platform/registry.h"

namespace vivix {

inline constexpr const char* kDisplayFileExtensionKey = ".VVX";
inline constexpr const char* kDisplayFileType = "Vivix";
inline constexpr const char* kDisplayFileContentType = "application/vivix";
inline constexpr const char* kDisplayFileOpenCommand = "Vivix.SCR /S %1";

// Writes ".VVX" (default value "Vivix", "Content Type" "application/vivix"),
// "Vivix\shell\open\command" (default value "Vivix.SCR /S %1") and "Vivix\DefaultIcon" (the
// program's path followed by ",1"; an empty programPath means the running executable). True when
// every value was written. Telling the desktop that associations changed is the caller's.
bool writeFileAssociation(Registry& reg, const std::string& programPath = {});

}  // namespace vivix
