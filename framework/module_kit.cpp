/*
 * Connects a module instance to the services of its framework record: control declaration, draw
 * window, clock, pause, pointer and problem reports. The functions hold no state of their own.
 * Where the framework or a hook may be absent, they test for null and fall back to a neutral
 * result.
 */
#include "framework/module_kit.h"

#include "platform/clock.h"

namespace vivix {

void declareControls(ModuleInstance& m, std::span<const ControlRow> rows) {
    for (const ControlRow& r : rows) {
        // The row holds animatable before the default source and sense, but declareControl takes
        // it last, so the fields are passed by name.
        declareControl(m, r.slot, r.storeIndex, r.name, r.minimum, r.maximum, r.rangeLo, r.rangeHi,
                       r.defaultValue, r.defaultSource, r.defaultSense, r.animatable);
    }
}

void startControlValues(ModuleInstance& m) {
    randomizeStartValues(m);
    evaluateDrivenControls(m);
}

bool inDrawWindow(ModuleInstance& m) {
    return m.framework != nullptr &&
           isInDrawWindow(*m.framework, m.value[kDrawStartSlot], m.value[kDrawStopSlot]);
}

uint32_t now(const Framework& fw) {
    return fw.clock != nullptr ? tickCount(*fw.clock) : 0;
}

uint32_t now(const ModuleInstance& m) {
    return m.framework != nullptr ? now(*m.framework) : 0;
}

bool pauseDrawing(ModuleInstance& m, uint32_t ms) {
    if (m.framework == nullptr) {
        return false;
    }
    const PauseHook& hook = m.framework->pauseHook;
    if (ms != 0 && hook.pause != nullptr) {
        hook.pause(hook.context, ms);
    }
    return m.framework->running.load();
}

IntPoint pointerPosition(const Framework& fw) {
    IntPoint p{0, 0};
    // A failed read may already have changed p, so a fresh (0, 0) is returned instead.
    if (fw.pointerHook.read == nullptr || !fw.pointerHook.read(fw.pointerHook.context, p.x, p.y))
        return {0, 0};
    return p;
}

void reportProblem(ModuleInstance& m, const char* text) {
    if (m.framework != nullptr) {
        reportProblem(*m.framework, m.name, text);
    }
}

}  // namespace vivix
