#include "config/plugin_list.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "store/settings_key.h"

namespace vivix {

std::string plugInFolder(Store& store) {
    std::string folder;
    if (store.registry != nullptr && readSettingsString(store, "PlugInDir", folder) &&
        !folder.empty())
        return folder;
    return joinPath(joinPath(dataHome(), "vivix"), "PlugIns");
}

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
