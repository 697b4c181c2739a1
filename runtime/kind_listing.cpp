/*
 * Answers the two listing commands by asking the renderer's own name lookup which kinds it
 * accepts, and by making a throwaway instance in a local framework to read its declared controls.
 */
#include "runtime/kind_listing.h"

#include "framework/control_source.h"
#include "framework/framework.h"
#include "framework/module_lists.h"
#include "modules/builtin_kinds.h"
#include "runtime/headless_render.h"

namespace vivix {

int listKindsCommand(FILE* out) {
    // A kind is listed only if its name leads back to its own index, so names that the lookup
    // answers with -1 or with another kind's index are left out.
    for (int32_t k = 0; k < kModuleKindCount; ++k)
        if (renderableKind(moduleKindName(k)) == k)
            std::fprintf(out, "%s\n", moduleKindName(k));
    return 0;
}

int listControlsCommand(const std::string& kind, FILE* out, FILE* err) {
    const int32_t k = renderableKind(kind);
    if (k < 0) {
        std::fprintf(err,
                     "vivix --list-controls: unknown module kind \"%s\" (vivix --list-kinds "
                     "lists them)\n",
                     kind.c_str());
        return 2;
    }
    // The kind declares its controls when an instance is made.
    Framework fw;
    // Kinds must be registered in this fresh framework before an instance of one can be added.
    registerBuiltinKinds(fw);
    const ModuleInstance* m = addModuleInstance(fw, k);
    if (m == nullptr) {
        std::fprintf(err, "vivix --list-controls: cannot make a %s instance\n", moduleKindName(k));
        return 1;
    }
    std::fprintf(out, "%s controls (--set \"Name=value\"):\n", moduleKindName(k));
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        // Slots the kind did not declare are skipped.
        if (m->declared[slot] == 0)
            continue;
        std::fprintf(out, "  %-24s %d..%d, default %d", m->controlName[slot], m->minimum[slot],
                     m->maximum[slot], m->defaultValue[slot]);
        if (m->defaultSource[slot] != kSourceSet)
            std::fprintf(out, ", driven by %s", controlSourceName(m->defaultSource[slot]));
        std::fputc('\n', out);
    }
    // The loop reads the instance's tables through m, so the lists are freed only after it.
    freeAllModuleLists(fw);
    return 0;
}

}  // namespace vivix
