// Binding a PlugIn instance to its plug-in library: the library's exports become the instance's
// entry functions, the host hands the library its eleven callbacks, and the library declares its
// controls beside the host's "Strength".
#pragma once

#include <string>

#include "framework/framework.h"

namespace vivix {

// The exports a binding resolves, in the order it resolves them.
inline constexpr const char* kPlugInDrawFrameExport = "DoDrawFrame";
inline constexpr const char* kPlugInRegisterExport = "RegisterCallbacks";
inline constexpr const char* kPlugInControlsExport = "DoPreInitializeControls";
// Optional: the kit version a plug-in was built with (an int32_t).
inline constexpr const char* kPlugInKitVersionExport = "VivixPlugInKitVersion";
inline constexpr int32_t kPlugInKitVersion = 1;

struct PlugInBinding {
    bool bound = false;
    // The required export the library lacks (null when that was not the failure).
    const char* missingExport = nullptr;
    // Why the binding failed, for the user ("" when bound).
    std::string error;
};

// True for a library name the plug-in folder can hold: a plain file name, never a path of its
// own ("../x.so", "/usr/lib/x.so", "sub/x.so") that could reach outside the folder.
bool isPlugInFileName(const std::string& name);

// Binds `instance` (a PlugIn instance) to the library `instance.pluginPath` in `folder`: loads it,
// resolves DoDrawFrame, DoPreInitialize, DoInitialize and DoClose (required, in this order) and
// DoAbout (optional), sets moduleLists, calls RegisterCallbacks with the eleven callbacks and
// DoPreInitializeControls with every slot cleared first, and declares slot 9 "Strength". The
// instance then owns the library (released when its list is freed). Every call into the library
// runs under the fault guard: a fault or exception there fails the binding. On failure nothing is
// left loaded and the instance has no entry functions. Drawing or dialog thread.
PlugInBinding bindPlugIn(Framework& fw, ModuleInstance& instance, const std::string& folder);

}  // namespace vivix
