#include "modules/builtin_kinds.h"

namespace vivix {

// The table of built-in kinds: one line per kind whose module is present, in the form
//     X(kModuleBezier, kBezierEntries)
// with a line-continuing backslash, above the end marker, where the module's own file (e.g.
// modules/vector/bezier.cpp) ends with its entry table in namespace vivix:
//     extern const ModuleEntries kBezierEntries = {.DoPreInitializeControls = ..., ...};
// Adding a kind is that file plus one line here; a kind without a line cannot be created.
// clang-format off
#define VIVIX_BUILTIN_KINDS(X) \
    X(kModuleBezier, kBezierEntries) \
    X(kModulePattern, kPatternEntries) \
    X(kModuleStar, kStarEntries) \
    X(kModuleVortex, kVortexEntries) \
    X(kModuleWhip, kWhipEntries) \
    X(kModuleWander, kWanderEntries) \
    X(kModuleLine, kLineEntries) \
    X(kModulePolygon, kPolygonEntries) \
    X(kModuleWipe, kWipeEntries) \
    X(kModuleSquiggle, kSquiggleEntries) \
    X(kModuleCube, kCubeEntries) \
    X(kModuleFlow, kFlowEntries) \
    X(kModuleSphere, kSphereEntries) \
    X(kModuleEffect, kEffectEntries) \
    X(kModuleCyclic, kCyclicEntries) \
    X(kModuleWave, kWaveEntries) \
    X(kModuleRay, kRayEntries) \
    X(kModuleStain, kStainEntries) \
    X(kModulePlasma, kPlasmaEntries) \
    X(kModuleBitmap, kBitmapEntries) \
    /* end of the table */
// clang-format on

#define VIVIX_DECLARE_ENTRIES(kind, entries) extern const ModuleEntries entries;
VIVIX_BUILTIN_KINDS(VIVIX_DECLARE_ENTRIES)
#undef VIVIX_DECLARE_ENTRIES

void registerBuiltinKinds([[maybe_unused]] Framework& fw) {
#define VIVIX_REGISTER_KIND(kind, entries) registerBuiltinKind(fw, kind, entries);
    VIVIX_BUILTIN_KINDS(VIVIX_REGISTER_KIND)
#undef VIVIX_REGISTER_KIND
}

}  // namespace vivix
