/*
 * Records which built-in module kinds can be created and forwards problem reports to the hook.
 * Registration copies the entry table into the framework before setting the kind's flag, and the
 * availability query range-checks the kind before using it as an index.
 */
#include "framework/framework.h"

namespace vivix {

void registerBuiltinKind(Framework& fw, ModuleId kind, const ModuleEntries& entries) {
    if (!isValidModuleId(kind) || kind == kModulePlugIn || kind == kModuleSequencer) {
        return;
    }
    ModuleEntries e = entries;
    e.DoAbout = nullptr;  // built-in kinds have no about entry
    fw.builtinEntries[kind] = e;
    fw.builtinRegistered[kind] = true;
}

bool isBuiltinKindAvailable(const Framework& fw, int32_t kind) {
    return isValidModuleId(kind) && fw.builtinRegistered[kind];
}

void reportProblem(Framework& fw, const char* from, const char* text) {
    if (fw.problemHook.report != nullptr) {
        fw.problemHook.report(fw.problemHook.context, from != nullptr ? from : "",
                              text != nullptr ? text : "");
    }
}

}  // namespace vivix
