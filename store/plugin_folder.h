// The plug-in folder and the saver's binding of a PlugIn instance to a library in it.
#pragma once

#include <string>

#include "framework/plugin_binding.h"
#include "store/store.h"

namespace vivix {

// The folder named by "PlugInDir", or $XDG_DATA_HOME/vivix/PlugIns when the value is missing or
// empty. Any thread that owns the store.
std::string plugInFolder(Store& store);

// Binds the instance to its library in the plug-in folder (bindPlugIn); a failure is reported
// through the framework's problem hook, so the saver says why the display did not load.
// Drawing or dialog thread.
PlugInBinding bindPlugInInFolder(Store& store, ModuleInstance& instance);

// The saver's hooks.loadPluginLibrary: bindPlugInInFolder's success.
bool bindPlugInFromFolder(Store& store, ModuleInstance& instance);

}  // namespace vivix
