/*
 * Loads a plug-in library and wires it to a module instance in both directions. bindPlugIn loads
 * the library, resolves its exports, hands it the callbacks and lets it declare its controls; a
 * failing step goes through failed(), which empties the instance and unloads the library. Once
 * bound, the instance's entry table holds thunks that find the library through pluginLibrary and
 * pass the instance on as an opaque handle. The callbacks turn that handle back into the instance
 * and forward to the framework's control functions. Because the plug-in can call back while it is
 * being bound, the shared running pointer and the instance's library pointer are set before the
 * calls that may need them.
 */
#include "framework/plugin_binding.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "framework/control_source.h"
#include "framework/controls.h"
#include "platform/fault_guard.h"
#include "platform/files.h"
#include "platform/fixed_text.h"
#include "platform/loadable_library.h"
#define VIVIX_PLUGIN_HOST 1
#include "sdk/include/vivix_plugin.h"

namespace vivix {

namespace {

using PlugInEntry = int32_t (*)(VivixInstance*);
using PlugInAbout = void (*)();
using PlugInRegister = int32_t (*)(VivixIsRunning, VivixDeclareControl, VivixIsControlLive,
                                   VivixEvaluateControl, VivixEvaluateControlFloat,
                                   VivixStartControls, VivixGetControlValue, VivixGetSurface,
                                   VivixGetWidth, VivixGetHeight, VivixPaletteColour);

// What an instance's pluginLibrary points to: the loaded library and its entry functions, which
// the instance's entry table reaches through the thunks below. Copies of the instance share it.
struct PlugInLibrary {
    void* handle = nullptr;
    PlugInEntry drawFrame = nullptr;
    PlugInEntry preInitialize = nullptr;
    PlugInEntry initialize = nullptr;
    PlugInEntry close = nullptr;
    PlugInEntry preInitializeControls = nullptr;
    // The one entry that may stay null in a bound library; bindPlugIn refuses a library lacking
    // one of the others.
    PlugInAbout about = nullptr;
};

// isRunning takes no instance: it answers for the framework of the latest binding (one saver per
// process binds plug-ins).
struct PlugInHost {
    // Borrowed from the Framework passed to bindPlugIn, so that Framework must outlive later
    // isRunning calls. Null until a binding reaches its callback step.
    std::atomic<const std::atomic<bool>*> running{nullptr};
};

PlugInHost& plugInHost() {
    static PlugInHost host;
    return host;
}

// The plug-in sees only an opaque handle, which is the ModuleInstance address itself; handleOf is
// the inverse. No lookup happens, so a handle is valid only as long as its instance.
ModuleInstance* instanceOf(VivixInstance* handle) {
    return reinterpret_cast<ModuleInstance*>(handle);
}

VivixInstance* handleOf(ModuleInstance* instance) {
    return reinterpret_cast<VivixInstance*>(instance);
}

// The cast relies on pluginLibrary holding what bindPlugIn stored there, since a void pointer
// carries no type to check.
PlugInLibrary* libraryOf(ModuleInstance* instance) {
    return instance != nullptr ? static_cast<PlugInLibrary*>(instance->pluginLibrary) : nullptr;
}

// ---- the entry table of a bound instance ----

int32_t callPlugIn(ModuleInstance* m, PlugInEntry PlugInLibrary::*entry, int32_t otherwise) {
    // The member pointer picks which entry to call, so the thunks below differ only in the entry
    // and in the result used when there is none. No guard is set up here: the caller supplies it,
    // as bindPlugIn does for the controls call.
    PlugInLibrary* library = libraryOf(m);
    if (library == nullptr || library->*entry == nullptr)
        return otherwise;
    return (library->*entry)(handleOf(m));
}

// A missing library or entry reports kFrameDone; the other thunks fall back to 0.
int32_t plugInDrawFrame(ModuleInstance* m) {
    return callPlugIn(m, &PlugInLibrary::drawFrame, kFrameDone);
}
int32_t plugInPreInitialize(ModuleInstance* m) {
    return callPlugIn(m, &PlugInLibrary::preInitialize, 0);
}
int32_t plugInInitialize(ModuleInstance* m) {
    return callPlugIn(m, &PlugInLibrary::initialize, 0);
}
int32_t plugInClose(ModuleInstance* m) {
    return callPlugIn(m, &PlugInLibrary::close, 0);
}
int32_t plugInPreInitializeControls(ModuleInstance* m) {
    return callPlugIn(m, &PlugInLibrary::preInitializeControls, 0);
}
// Kept as the instance's DoAbout; nothing calls it.
int32_t plugInAbout(ModuleInstance* m) {
    if (PlugInLibrary* library = libraryOf(m); library != nullptr && library->about != nullptr)
        library->about();
    return 0;
}

// ---- the eleven callbacks ----

int32_t cbIsRunning() {
    // Two loads: first which framework's flag to read, then the flag itself. Before a binding has
    // stored a pointer the answer is 0.
    const std::atomic<bool>* running = plugInHost().running.load();
    return running != nullptr && running->load() ? 1 : 0;
}

// Refuses the host's own slot and slots outside the valid range with 0, so a plug-in cannot
// replace Strength. A null name becomes empty text, and a nonzero animatable counts as true.
int32_t cbDeclareControl(VivixInstance* handle, int32_t slot, const char* name, int32_t minimum,
                         int32_t maximum, int32_t rangeLo, int32_t rangeHi, int32_t defaultValue,
                         int32_t defaultSource, int32_t defaultSense, int32_t animatable) {
    ModuleInstance* m = instanceOf(handle);
    // Slot 9 is the host's Strength.
    if (m == nullptr || slot == kStrengthSlot || !isValidSlot(slot))
        return 0;
    return declareControl(*m, slot, slot, name != nullptr ? name : "", minimum, maximum, rangeLo,
                          rangeHi, defaultValue, defaultSource, defaultSense, animatable != 0);
}

int32_t cbIsControlLive(VivixInstance* handle, int32_t slot) {
    ModuleInstance* m = instanceOf(handle);
    return m != nullptr && isControlLive(*m, slot) ? 1 : 0;
}

int32_t cbEvaluateControl(VivixInstance* handle, int32_t slot) {
    ModuleInstance* m = instanceOf(handle);
    return m != nullptr ? evaluateControl(*m, slot) : 0;
}

float cbEvaluateControlFloat(VivixInstance* handle, int32_t slot) {
    ModuleInstance* m = instanceOf(handle);
    return m != nullptr ? evaluateControlFloat(*m, slot) : 0.0f;
}

// The start values are randomised first, so the driven controls are evaluated with them already in
// place.
void cbStartControls(VivixInstance* handle) {
    if (ModuleInstance* m = instanceOf(handle)) {
        randomizeStartValues(*m);
        evaluateDrivenControls(*m);
    }
}

// The slot indexes the value array directly, so it is checked first; an invalid slot reads as 0.
int32_t cbGetControlValue(VivixInstance* handle, int32_t slot) {
    ModuleInstance* m = instanceOf(handle);
    return m != nullptr && isValidSlot(slot) ? m->value[slot] : 0;
}

// Hands out the instance's drawing context under an opaque type; the kit's drawing functions cast
// it back to a DrawContext.
VivixSurface* cbGetSurface(VivixInstance* handle) {
    ModuleInstance* m = instanceOf(handle);
    return m != nullptr ? reinterpret_cast<VivixSurface*>(m->dc) : nullptr;
}

int32_t cbGetWidth(VivixInstance* handle) {
    ModuleInstance* m = instanceOf(handle);
    return m != nullptr ? m->width : 0;
}

int32_t cbGetHeight(VivixInstance* handle) {
    ModuleInstance* m = instanceOf(handle);
    return m != nullptr ? m->height : 0;
}

// Tags a palette index as a colour by setting the high byte to 1 and keeping the index in the low
// 16 bits: index 235 gives 0x010000EB.
uint32_t cbPaletteColour(uint16_t index) {
    return 0x01000000u | index;
}

// ---- binding ----

void releasePlugInLibrary(void* library) {
    // Takes a void pointer to fit the framework's releasePluginLibrary hook. The handle is closed
    // before the struct that holds it is deleted; afterwards copies of the instance that still
    // point here are dangling. After a failed load the handle is null and is passed on as such.
    auto* l = static_cast<PlugInLibrary*>(library);
    if (l == nullptr)
        return;
    closeLoadableLibrary(l->handle);
    delete l;
}

// T must match the export's real type, because the lookup yields a bare address and nothing checks
// the cast.
template <class T>
T symbolOf(void* handle, const char* name) {
    return reinterpret_cast<T>(findLoadableSymbol(handle, name));
}

// Runs one call into the plug-in under the guard; false (and `error` says which) when it faulted.
template <class F>
bool guardedCall(const char* what, std::string& error, F&& call) {
    // On a fault the message replaces whatever error held; when the call returns normally error is
    // left as the call set it.
    FaultInfo fault;
    if (runGuarded(fault, call))
        return true;
    error = std::string(what) + " failed inside the plug-in (" + fault.what + ")";
    return false;
}

// Common exit for failures. The instance forgets the library before it is unloaded, so no thunk
// can reach freed code. The error text is already a finished string by then, even when it quotes a
// value read from the library. A null library, as for a refused name, skips the release.
PlugInBinding failed(ModuleInstance& m, PlugInLibrary* library, std::string error,
                     const char* missing = nullptr) {
    m.entries = {};
    m.pluginLibrary = nullptr;
    m.ownsPluginLibrary = 0;
    releasePlugInLibrary(library);
    PlugInBinding result;
    result.error = std::move(error);
    result.missingExport = missing;
    return result;
}

}  // namespace

// The name ".." holds no separator, so it needs its own comparison. Both slash kinds are refused,
// while dots inside a longer name are accepted.
bool isPlugInFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

PlugInBinding bindPlugIn(Framework& fw, ModuleInstance& m, const std::string& folder) {
    const std::string name = fixedText(m.pluginPath, sizeof m.pluginPath);
    m.entries = {};
    // A display file names a library in the plug-in folder, never one elsewhere (see
    // docs/DEVIATIONS.md, "Plug-in libraries outside the plug-in folder").
    if (!isPlugInFileName(name))
        return failed(m, nullptr, "the plug-in \"" + name + "\" is not in the plug-in folder");

    // 1. The library, loaded under the guard (its initialisers run now).
    const std::string path = joinPath(folder, name);
    // Owned by this function until the binding succeeds: each failure below must pass it to
    // failed(), which deletes it.
    auto* library = new PlugInLibrary;
    std::string error;
    void* handle = nullptr;
    // Loading fails in two ways: a fault in the initialisers makes guardedCall return false, while
    // an ordinary refusal leaves handle null with the reason in error.
    if (!guardedCall("loading", error, [&] { handle = openLoadableLibrary(path, error); }))
        return failed(m, library, "the plug-in \"" + name + "\": " + error);
    if (handle == nullptr)
        return failed(m, library, "the plug-in \"" + name + "\" cannot be loaded: " + error);
    // Stored before further checks so that failed() can close the library.
    library->handle = handle;
    // The version export is optional: a library without it goes on, and one with a different
    // number is refused before its entry functions are looked up.
    if (const auto* version = symbolOf<const int32_t*>(handle, kPlugInKitVersionExport);
        version != nullptr && *version != kPlugInKitVersion)
        return failed(m, library,
                      "the plug-in \"" + name + "\" was built for plug-in kit version " +
                          std::to_string(*version) + ", not " + std::to_string(kPlugInKitVersion));

    // 2, 3. The entry functions, in this order; DoAbout may be missing.
    struct Required {
        const char* name;
        PlugInEntry PlugInLibrary::*field;
    };
    static constexpr Required kRequired[] = {
        {kPlugInDrawFrameExport, &PlugInLibrary::drawFrame},
        {"DoPreInitialize", &PlugInLibrary::preInitialize},
        {"DoInitialize", &PlugInLibrary::initialize},
        {"DoClose", &PlugInLibrary::close},
    };
    // The order decides which missing export is reported: a library lacking both DoInitialize and
    // DoClose is reported for DoInitialize.
    for (const Required& r : kRequired) {
        library->*r.field = symbolOf<PlugInEntry>(handle, r.name);
        if (library->*r.field == nullptr)
            return failed(m, library,
                          "the plug-in \"" + name + "\" does not export \"" + r.name + "\"",
                          r.name);
    }
    library->about = symbolOf<PlugInAbout>(handle, "DoAbout");

    // 4. The running display's lists.
    m.moduleLists = &fw.moduleLists;

    // 5. The callbacks.
    const auto registerCallbacks = symbolOf<PlugInRegister>(handle, kPlugInRegisterExport);
    if (registerCallbacks == nullptr)
        return failed(
            m, library,
            "the plug-in \"" + name + "\" does not export \"" + kPlugInRegisterExport + "\"",
            kPlugInRegisterExport);
    // Set before RegisterCallbacks runs, so a plug-in that asks isRunning from inside it gets this
    // framework's answer.
    plugInHost().running.store(&fw.running);
    // The registration's return value is ignored; only a fault inside it fails the binding.
    if (!guardedCall(kPlugInRegisterExport, error, [&] {
            registerCallbacks(cbIsRunning, cbDeclareControl, cbIsControlLive, cbEvaluateControl,
                              cbEvaluateControlFloat, cbStartControls, cbGetControlValue,
                              cbGetSurface, cbGetWidth, cbGetHeight, cbPaletteColour);
        }))
        return failed(m, library, "the plug-in \"" + name + "\": " + error);

    // 6. The plug-in's controls, on cleared slots.
    library->preInitializeControls = symbolOf<PlugInEntry>(handle, kPlugInControlsExport);
    if (library->preInitializeControls == nullptr)
        return failed(
            m, library,
            "the plug-in \"" + name + "\" does not export \"" + kPlugInControlsExport + "\"",
            kPlugInControlsExport);
    // Must precede the controls call below, whose thunk finds the library through this field;
    // without it the thunk would return 0 and declare nothing.
    m.pluginLibrary = library;
    m.entries = {.DoPreInitializeControls = plugInPreInitializeControls,
                 .DoDrawFrame = plugInDrawFrame,
                 .DoPreInitialize = plugInPreInitialize,
                 .DoInitialize = plugInInitialize,
                 .DoClose = plugInClose,
                 .DoAbout = library->about != nullptr ? plugInAbout : nullptr};
    // Clears declarations left from earlier, so only slots this plug-in declares, plus Strength,
    // count as declared.
    std::memset(m.declared, 0, sizeof m.declared);
    if (!guardedCall(kPlugInControlsExport, error, [&] { plugInPreInitializeControls(&m); }))
        return failed(m, library, "the plug-in \"" + name + "\": " + error);

    // 7. The host's Strength.
    declareControl(m, kStrengthSlot, kStrengthSlot, "Strength", -10, 10, -10, 10, 1, 0, 10, true);
    // Ownership passes only now that no failure can follow; earlier exits release the library
    // themselves. The hook lets the framework free it without knowing PlugInLibrary.
    m.ownsPluginLibrary = 1;
    fw.releasePluginLibrary = releasePlugInLibrary;
    PlugInBinding result;
    result.bound = true;
    return result;
}

}  // namespace vivix
