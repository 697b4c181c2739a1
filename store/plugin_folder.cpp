/*
 * Finds the plug-in folder and binds instances to libraries in it. bindPlugInFromFolder reduces
 * the result of bindPlugInInFolder to a bool, and plugInFolder is asked again for each bind.
 */
#include "store/plugin_folder.h"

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

PlugInBinding bindPlugInInFolder(Store& store, ModuleInstance& instance) {
    PlugInBinding result;
    // The problem hook belongs to the framework, so without one the error travels only in the
    // result.
    if (store.framework == nullptr) {
        result.error = "no framework to bind the plug-in in";
        return result;
    }
    result = bindPlugIn(*store.framework, instance, plugInFolder(store));
    if (!result.bound)
        reportProblem(*store.framework, instance.name, result.error.c_str());
    return result;
}

bool bindPlugInFromFolder(Store& store, ModuleInstance& instance) {
    return bindPlugInInFolder(store, instance).bound;
}

}  // namespace vivix
