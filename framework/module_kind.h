// Module kinds: the 23 ModuleIds and their fixed names.
#pragma once

#include <cstdint>

namespace vivix {

// A module kind. The value is the kind's index in the per-kind lists and its drawing order.
enum ModuleId : int32_t {
    kModuleBezier = 0,
    kModuleCyclic = 1,
    kModulePattern = 2,
    kModulePlasma = 3,
    kModulePolygon = 4,
    kModuleSphere = 5,
    kModuleStain = 6,
    kModuleStar = 7,
    kModuleVortex = 8,
    kModuleRay = 9,
    kModuleWhip = 10,
    kModuleFlow = 11,
    kModuleLine = 12,
    kModuleSquiggle = 13,
    kModuleWave = 14,
    kModuleWander = 15,
    kModuleCube = 16,
    kModuleWipe = 17,
    kModuleEffect = 18,
    kModuleBitmap = 19,
    kModulePlugIn = 20,
    kModuleSequencer = 21,
    kModuleRandom = 22,
};

inline constexpr int kModuleKindCount = 23;

// The kind names, indexed by ModuleId; also the registry key and instance-name base.
inline constexpr const char* kModuleKindNames[kModuleKindCount] = {
    "Bezier", "Cyclic", "Pattern", "Plasma", "Polygon", "Sphere",    "Stain",  "Star",
    "Vortex", "Ray",    "Whip",    "Flow",   "Line",    "Squiggle",  "Wave",   "Wander",
    "Cube",   "Wipe",   "Effect",  "Bitmap", "PlugIn",  "Sequencer", "Random",
};

// True for 0..22.
constexpr bool isValidModuleId(int32_t kind) {
    return kind >= 0 && kind < kModuleKindCount;
}

// Name of a kind; "" for an id outside 0..22. Any thread.
constexpr const char* moduleKindName(int32_t kind) {
    return isValidModuleId(kind) ? kModuleKindNames[kind] : "";
}

// Kind whose name matches exactly, or -1. Any thread.
int32_t moduleIdFromName(const char* name);

}  // namespace vivix
