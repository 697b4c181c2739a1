#include "runtime/frame_requests.h"

#include "framework/module_lists.h"
#include "runtime/display_link.h"
#include "runtime/draw_thread.h"
#include "runtime/saver_runtime.h"
#include "sequencing/sequencing_kinds.h"

namespace vivix {

void closeAllInstances(SaverRuntime& rt, const char* prefix) {
    for (int k = 0; k < kModuleKindCount; ++k)
        for (ModuleInstance* m = rt.fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
            setStage(rt, prefix, m->name);
            if (m->entries.DoClose != nullptr)
                m->entries.DoClose(m);
        }
}

void initAllInstances(SaverRuntime& rt) {
    for (int k = 0; k < kModuleKindCount; ++k)
        for (ModuleInstance* m = rt.fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
            if (m->entries.DoPreInitialize != nullptr)
                m->entries.DoPreInitialize(m);
            if (m->entries.DoInitialize != nullptr)
                m->entries.DoInitialize(m);
        }
}

void takeSnapshot(SaverRuntime& rt) {
    Framework& fw = rt.fw;
    const ModuleLists running = fw.moduleLists;
    const auto runningActive = fw.kindActive;
    fw.moduleLists = {};
    fw.kindActive = {};
    for (int k = 0; k < kModuleKindCount; ++k) {
        if (k == kModuleRandom)
            continue;
        ModuleInstance** tail = &fw.moduleLists[size_t(k)];
        for (const ModuleInstance* m = running[size_t(k)]; m != nullptr; m = m->next) {
            ModuleInstance* copy = copyModuleInstance(*m);
            if (copy == nullptr)
                continue;
            copy->next = nullptr;
            for (int slot = 0; slot < kControlSlotCount; ++slot)
                copy->source[slot] = 0;  // "Set": the copy holds every control as it stands
            *tail = copy;
            tail = &copy->next;
            fw.kindActive[size_t(k)] = 1;
        }
    }
    if (!saveCaptureDisplay(rt, rt.snapshotStoresPalette.load()).empty())
        rt.snapshotCount.fetch_add(1);
    // The copies share the running instances' state and plug-in libraries: only the records go.
    for (int k = 0; k < kModuleKindCount; ++k) {
        ModuleInstance* m = fw.moduleLists[size_t(k)];
        while (m != nullptr) {
            ModuleInstance* next = m->next;
            releaseModuleInstance(fw, m);
            m = next;
        }
    }
    rt.block->snapshotRequest = 0;
    rt.snapshotStoresPalette.store(false);
    fw.moduleLists = running;
    fw.kindActive = runningActive;
}

void restartInstances(SaverRuntime& rt) {
    Framework& fw = rt.fw;
    for (int k = 0; k < kModuleKindCount; ++k)
        for (ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
            if (k != kModuleRandom) {
                setStage(rt, "Next1");
                if (m->entries.DoClose != nullptr)
                    m->entries.DoClose(m);
                setStage(rt, "Next2");
                if (m->entries.DoPreInitialize != nullptr)
                    m->entries.DoPreInitialize(m);
            }
            setStage(rt, "Next3");
            if (m->entries.DoInitialize != nullptr)
                m->entries.DoInitialize(m);
        }
    rt.block->restartRequest = 0;
}

void switchDisplay(SaverRuntime& rt, const std::string& name) {
    closeAllInstances(rt, "Close.");
    readRuntimeSettings(rt);
    // A display that cannot be loaded leaves the old instances in place; they are started
    // again below so that drawing goes on with them.
    if (loadNamedDisplay(rt, name) && rt.store.display.clearFirst != 0)
        fillClientBlack(rt);
    // A sequence is played by a Random instance, as at drawing start; the Sequencer marker
    // itself draws nothing (see docs/DEVIATIONS.md, "Previews of a sequence").
    convertSequencerDisplay(rt.fw);
    initAllInstances(rt);
}

}  // namespace vivix
