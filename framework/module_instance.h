// The module instance record shared by built-in modules, plug-ins and the settings store, the
// entry-function table behind it, and the call that declares a control slot.
#pragma once

#include <array>
#include <cstdint>

#include "framework/module_kind.h"

namespace vivix {

struct DrawContext;    // platform/surface/draw_context.h: the RenderTarget
struct PaletteEngine;  // palette/palette_engine.h
struct Framework;      // framework/framework.h: the process-wide framework record
struct ModuleInstance;

inline constexpr int kControlSlotCount = 32;
inline constexpr int kControlNameSize = 32;  // 31 characters and the terminating zero
inline constexpr int kInstanceNameSize = 32;
inline constexpr int kModulePathSize = 260;

// The common slots most kinds declare under these names. The framework itself reads Duration,
// Strength and the draw window; the tile and symmetry slots are the kinds' own business, and a
// few kinds use 13..15 for other controls (Vortex: 14 "Sides", 15 "Checker").
inline constexpr int kDurationSlot = 8;    // "Duration", seconds
inline constexpr int kStrengthSlot = 9;    // "Strength": DoDrawFrame calls per frame
inline constexpr int kXTilingSlot = 10;    // "X Tiling"
inline constexpr int kYTilingSlot = 11;    // "Y Tiling"
inline constexpr int kTileTypeSlot = 12;   // "Tile Type" 0..5
inline constexpr int kClipTilesSlot = 13;  // "Clip Tiles" 0..1
inline constexpr int kSymmetrySlot = 14;   // "Symmetry": copies turned about the centre
inline constexpr int kSweepSlot = 15;      // "Sweep": degrees the copies spread over
inline constexpr int kDrawStartSlot = 30;  // "Draw Start", the draw window's start
inline constexpr int kDrawStopSlot = 31;   // "Draw Stop"

// What DoDrawFrame returns to end this instance's calls for the frame (and pause 10 ms).
inline constexpr int32_t kFrameDone = 42;

// One entry function: takes the instance, returns a 32-bit result.
using ModuleEntry = int32_t (*)(ModuleInstance* instance);

// The per-instance table of entry functions. Fill it with designated initialisers:
//   extern const ModuleEntries kBezierEntries = {.DoPreInitializeControls = ..., ...};
struct ModuleEntries {
    ModuleEntry DoPreInitializeControls = nullptr;  // declares the kind's controls; 0
    ModuleEntry DoDrawFrame = nullptr;              // one step; 0 = may be called again, 42 = done
    ModuleEntry DoPreInitialize = nullptr;          // allocates `state`; 0
    ModuleEntry DoInitialize = nullptr;             // (re)starts the figure; 0
    ModuleEntry DoClose = nullptr;                  // releases `state`; 0
    ModuleEntry DoAbout = nullptr;                  // plug-ins only; stored, never called
};

// The list heads of the running display, one per ModuleId, linked through `next`.
using ModuleLists = std::array<ModuleInstance*, kModuleKindCount>;

// One running module. Allocated zero-filled by createModuleInstance; belongs to its list.
struct ModuleInstance {
    int32_t settingsPage = 0;  // configuration program only: last settings page shown
    int32_t width = 0;         // drawing surface size when the instance was created
    int32_t height = 0;
    DrawContext* dc = nullptr;              // the RenderTarget the instance draws on
    PaletteEngine* palette = nullptr;       // set after DoPreInitializeControls has run
    ModuleLists* moduleLists = nullptr;     // the running display's lists (built-in kinds)
    Framework* framework = nullptr;         // the framework record the instance was created in
    char path[kModulePathSize] = {};        // "Path"; emptied by every declareControl
    char pluginPath[kModulePathSize] = {};  // "PluginPath", relative to the plug-in folder
    void* pluginLibrary = nullptr;          // loaded plug-in library (kind 20 only)
    // 1 when this record bound `pluginLibrary` and releases it when freed; copies share the
    // library with 0 here and leave it loaded.
    uint32_t ownsPluginLibrary = 0;

    // The 32 control slots as per-slot arrays (a ControlSlot is one index across them).
    uint32_t declared[kControlSlotCount] = {};
    char controlName[kControlSlotCount][kControlNameSize] = {};
    int32_t storeIndex[kControlSlotCount] = {};  // -1: never stored, loaded with its defaults
    int32_t source[kControlSlotCount] = {};      // ControlSource; stored as "Check"
    int32_t defaultSource[kControlSlotCount] = {};
    int32_t value[kControlSlotCount] = {};  // current value; stored as "Control"
    int32_t defaultValue[kControlSlotCount] = {};
    int32_t rangeLo[kControlSlotCount] = {};  // stored as "RangeLo"
    int32_t rangeHi[kControlSlotCount] = {};  // stored as "RangeHi"
    int32_t defaultRangeLo[kControlSlotCount] = {};
    int32_t defaultRangeHi[kControlSlotCount] = {};
    int32_t minimum[kControlSlotCount] = {};
    int32_t maximum[kControlSlotCount] = {};
    int32_t sense[kControlSlotCount] = {};  // 0..10; stored as "Sense"
    int32_t defaultSense[kControlSlotCount] = {};
    float sourceState[kControlSlotCount] = {};    // oscillator phase or smoothed level
    uint32_t animatable[kControlSlotCount] = {};  // 0: only "Set" and "Random" are offered

    ModuleEntries entries;              // DoPreInitializeControls .. DoClose, DoAbout
    void* state = nullptr;              // the kind's private state, DoPreInitialize..DoClose
    ModuleInstance* next = nullptr;     // next instance of the same kind
    char name[kInstanceNameSize] = {};  // "Bezier", "Bezier1", ...
    ModuleId kind = kModuleBezier;
    uint32_t number = 0;  // instance number within its kind, 0-based
};

// One slot's values, copied out of or into the per-slot arrays (store, settings page, copies).
struct ControlSlot {
    uint32_t declared = 0;
    char name[kControlNameSize] = {};
    int32_t storeIndex = 0;
    int32_t source = 0;
    int32_t defaultSource = 0;
    int32_t value = 0;
    int32_t defaultValue = 0;
    int32_t rangeLo = 0;
    int32_t rangeHi = 0;
    int32_t defaultRangeLo = 0;
    int32_t defaultRangeHi = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t sense = 0;
    int32_t defaultSense = 0;
    float sourceState = 0.0f;
    uint32_t animatable = 0;
};

// True for slot numbers 0..31.
constexpr bool isValidSlot(int slot) {
    return slot >= 0 && slot < kControlSlotCount;
}

// Declares (or re-declares, resetting to the defaults) one control slot: copies the name (at most
// 31 characters), empties `path`, sets every per-slot field and its default, sourceState 0.5.
// Returns 1; 0 and nothing changed for a slot outside 0..31. Drawing or dialog thread.
int32_t declareControl(ModuleInstance& instance, int slot, int32_t storeIndex, const char* name,
                       int32_t minimum, int32_t maximum, int32_t rangeLo, int32_t rangeHi,
                       int32_t defaultValue, int32_t defaultSource, int32_t defaultSense,
                       bool animatable);

// Copies slot `slot` out of the per-slot arrays (a zero ControlSlot for a bad slot).
ControlSlot readControlSlot(const ModuleInstance& instance, int slot);

// Writes every field of `values` into slot `slot` (ignored for a bad slot).
void writeControlSlot(ModuleInstance& instance, int slot, const ControlSlot& values);

// Sets the instance name from kind and number: "Bezier" for 0, else "Bezier1", ...
void setInstanceName(ModuleInstance& instance);

}  // namespace vivix
