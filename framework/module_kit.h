// The module kit: the one way a module kind declares its controls, keeps its state, reads the
// clock and the generator, follows its live controls, reports a problem and draws its tiled and
// symmetric copies (the tile and symmetry loops are in framework/render_target.h, which this
// includes). A kind's file uses this header and the drawing operations of platform/surface;
// docs/writing-a-module-kind.md shows the shape every kind follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "framework/control_source.h"
#include "framework/controls.h"
#include "framework/framework.h"
#include "framework/module_instance.h"
#include "framework/numeric.h"
#include "framework/random.h"
#include "framework/render_target.h"

namespace vivix {

// ---- Controls -------------------------------------------------------------------------------

// One row of a kind's control table, declareControl's arguments in the columns of the kinds'
// tables: slot, store index (-1: not stored), name, minimum, maximum, the range random and
// driven sources move in, default value, animatable; then default source and sense.
struct ControlRow {
    int slot;
    int32_t storeIndex;
    const char* name;
    int32_t minimum;
    int32_t maximum;
    int32_t rangeLo;
    int32_t rangeHi;
    int32_t defaultValue;
    bool animatable;
    int32_t defaultSource = kSourceSet;
    int32_t defaultSense = 10;
};

// The rows most kinds declare as they stand.
// clang-format off
inline constexpr ControlRow kStrengthRow{kStrengthSlot, 9, "Strength", -10, 10, -10, 10, 1, false};
inline constexpr ControlRow kDrawStartRow{kDrawStartSlot, -1, "Draw Start", 0, 100, 0, 100, 0,
                                          false};
inline constexpr ControlRow kDrawStopRow{kDrawStopSlot, -1, "Draw Stop", 0, 100, 0, 100, 100,
                                         false};
// clang-format on

// Declares every row, in table order: the whole of a kind's DoPreInitializeControls. Drawing or
// dialog thread.
void declareControls(ModuleInstance& m, std::span<const ControlRow> rows);

// The first two steps of every DoInitialize: randomizeStartValues, then evaluateDrivenControls.
void startControlValues(ModuleInstance& m);

// Advances the shared draw window and tells whether the instance draws now (its Draw Start and
// Draw Stop). Every DoDrawFrame returns kFrameDone at once when this is false. Drawing thread.
bool inDrawWindow(ModuleInstance& m);

// One control a kind follows while it draws: when the slot's source is live, the evaluated value
// goes into a field of the kind's record. An int32 field takes it truncated toward zero; a float
// field takes it as it is, or `convert(fw, v)` when the field is derived from it.
template <typename Record>
struct LiveControl {
    using Convert = float (*)(Framework& fw, float v);
    constexpr LiveControl(int slot, int32_t Record::*field) : slot(slot), intField(field) {}
    constexpr LiveControl(int slot, float Record::*field, Convert convert = nullptr)
        : slot(slot), floatField(field), convert(convert) {}
    int slot;
    int32_t Record::*intField = nullptr;
    float Record::*floatField = nullptr;
    Convert convert = nullptr;
};

// Each frame: every control of the table whose source is live, in table order, into `record`.
// Drawing thread.
template <typename Record, size_t N>
void followLiveControls(ModuleInstance& m, Record& record, const LiveControl<Record> (&table)[N]) {
    for (const LiveControl<Record>& c : table) {
        if (!isControlLive(m, c.slot)) {
            continue;
        }
        if (c.intField != nullptr) {
            record.*c.intField = evaluateControl(m, c.slot);
        } else {
            const float v = evaluateControlFloat(m, c.slot);
            record.*c.floatField = c.convert != nullptr ? c.convert(*m.framework, v) : v;
        }
    }
}

// ---- State and memory -----------------------------------------------------------------------

// The memory rule. DoPreInitialize makes the state record with makeState; its arrays are owning
// handles (std::unique_ptr<T[]>) from makeArray, never raw new[]. When any of it cannot be had,
// the kind releases the state, leaving `state` null so that nothing is drawn, and reports
// kNoBuffersText (Bezier alone stays silent, as it always did). DoClose releases the state with
// releaseState, or is closeState (nothing happens for a null state).

// The message of a module that cannot get memory; it then draws nothing.
inline constexpr const char* kNoBuffersText = "Could not allocate buffers";

// The kind's private state record (null before DoPreInitialize or after a failed one).
template <typename State>
State* stateOf(ModuleInstance& m) {
    return static_cast<State*>(m.state);
}

// A zero-filled state record in `state` (null when memory runs out). DoPreInitialize.
template <typename State>
State* makeState(ModuleInstance& m) {
    State* s = new (std::nothrow) State{};
    m.state = s;
    return s;
}

// Releases the state record and empties `state`. DoClose, or DoPreInitialize after a failure.
template <typename State>
void releaseState(ModuleInstance& m) {
    delete stateOf<State>(m);
    m.state = nullptr;
}

// The DoClose of a kind whose state owns everything it holds: releases it; 0.
template <typename State>
int32_t closeState(ModuleInstance* m) {
    releaseState<State>(*m);
    return 0;
}

// `count` zero-filled elements, or null when memory runs out (or count is 0).
template <typename T>
std::unique_ptr<T[]> makeArray(size_t count) {
    if (count == 0) {
        return nullptr;
    }
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// The null-guard rule: DoInitialize and DoDrawFrame begin with runState and do nothing (DoDrawFrame
// returns kFrameDone) without it. It gives the state only when DoPreInitialize made it and the
// instance has its framework record and surface.
template <typename State>
State* runState(ModuleInstance& m) {
    return m.state != nullptr && m.framework != nullptr && m.dc != nullptr ? stateOf<State>(m)
                                                                           : nullptr;
}

// ---- Clock, generator, problems -------------------------------------------------------------

// The framework clock's millisecond tick count (0 without a clock). Drawing thread.
uint32_t now(const Framework& fw);
uint32_t now(const ModuleInstance& m);

// Pauses `ms` between two visible steps of one long drawing call through the framework's pause
// hook (nothing for 0 ms or without a hook), then tells whether the saver still runs: false asks
// the caller to stop its steps. Drawing thread.
bool pauseDrawing(ModuleInstance& m, uint32_t ms);

// The pointer's position in screen coordinates through the framework's pointer hook; (0, 0)
// without one. Drawing thread.
IntPoint pointerPosition(const Framework& fw);

// Passes a problem the instance works around to the framework's problem hook, naming the
// instance ("Pattern: Could not allocate buffers"). Drawing thread.
void reportProblem(ModuleInstance& m, const char* text);

}  // namespace vivix
