// The plug-in folder and the plug-in libraries in it, as the display editor's menu lists them.
#pragma once

#include <string>
#include <vector>

#include "store/plugin_folder.h"  // plugInFolder

namespace vivix {

// At most this many plug-ins are offered.
inline constexpr size_t kMaxListedPlugIns = 30;

// The file names of the plug-in libraries in `folder` ("*.so" and "*.DLL", without case), in the
// order the folder search gives them (sorted without case), at most 30. Any thread.
std::vector<std::string> listPlugInFiles(const std::string& folder);

}  // namespace vivix
