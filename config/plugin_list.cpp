#include "config/plugin_list.h"

#include "platform/files.h"

namespace vivix {

std::vector<std::string> listPlugInFiles(const std::string& folder) {
    std::vector<std::string> found;
    // The platform's libraries were "*.DLL"; here they are shared objects as well.
    for (const std::string& name : findFiles(folder, "*", FindKind::files))
        if (wildcardMatch("*.so", name) || wildcardMatch("*.DLL", name))
            found.push_back(name);
    if (found.size() > kMaxListedPlugIns)
        found.resize(kMaxListedPlugIns);
    return found;
}

}  // namespace vivix
