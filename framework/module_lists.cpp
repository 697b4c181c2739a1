/*
 * Builds, links, draws and frees the module instances held in the framework's per-kind singly
 * linked lists. addModuleInstance creates a record and appends it, so list order is number order,
 * and removal renumbers to keep it so. The lists own their records, whereas copies belong to
 * whoever asked for them. Freeing a record never touches its `state`, so DoClose has to run first
 * if that state is to be released.
 */
#include "framework/module_lists.h"

#include <cstring>
#include <new>

namespace vivix {

namespace {

bool isBuiltinKind(int32_t kind) {
    return isValidModuleId(kind) && kind != kModulePlugIn && kind != kModuleSequencer;
}

}  // namespace

ModuleInstance* createModuleInstance(Framework& fw, int32_t kind, uint32_t number) {
    if (!isValidModuleId(kind)) {
        return nullptr;
    }
    // A built-in kind whose module is not present cannot be created at all.
    if (isBuiltinKind(kind) && !fw.builtinRegistered[kind]) {
        return nullptr;
    }
    ModuleInstance* instance = new (std::nothrow) ModuleInstance();
    if (instance == nullptr) {
        return nullptr;
    }
    // Framework, surface and name are filled in before the kind's own code runs below, so that
    // DoPreInitializeControls can already use them. The palette is still null at that point.
    instance->framework = &fw;
    instance->dc = fw.surfaceDc;
    instance->width = fw.surfaceWidth;
    instance->height = fw.surfaceHeight;
    instance->next = nullptr;
    instance->kind = static_cast<ModuleId>(kind);
    instance->number = number;
    setInstanceName(*instance);
    if (isBuiltinKind(kind)) {
        // The table is copied by value, so clearing DoAbout here leaves the framework's own entry
        // intact.
        instance->entries = fw.builtinEntries[kind];
        instance->entries.DoAbout = nullptr;
        instance->moduleLists = &fw.moduleLists;
        if (instance->entries.DoPreInitializeControls != nullptr) {
            instance->entries.DoPreInitializeControls(instance);
        }
    }
    instance->palette = fw.palette;
    return instance;
}

ModuleInstance* addModuleInstance(Framework& fw, int32_t kind) {
    if (!isValidModuleId(kind)) {
        return nullptr;
    }
    // Walks to the tail, since the new number comes from the last record: after numbers 0, 1 and 2
    // the next is 3.
    ModuleInstance* last = fw.moduleLists[kind];
    while (last != nullptr && last->next != nullptr) {
        last = last->next;
    }
    uint32_t number = last != nullptr ? last->number + 1 : 0;
    ModuleInstance* instance = createModuleInstance(fw, kind, number);
    if (instance != nullptr) {
        if (last != nullptr) {
            last->next = instance;
        } else {
            fw.moduleLists[kind] = instance;
        }
    }
    fw.kindActive[kind] = 1;
    return instance;
}

ModuleInstance* copyModuleInstance(const ModuleInstance& instance) {
    // The copy is shallow: `state` points to the same memory as in the original. Run DoClose
    // through only one of the two, and do not use the copy's state after that.
    ModuleInstance* copy = new (std::nothrow) ModuleInstance(instance);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->next = nullptr;
    copy->ownsPluginLibrary = 0;
    return copy;
}

void releaseModuleInstance(Framework& fw, ModuleInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    // Once the owner has released the library, the pointer in any copy is stale, so copies must be
    // finished with first.
    if (instance->ownsPluginLibrary != 0 && instance->pluginLibrary != nullptr &&
        fw.releasePluginLibrary != nullptr) {
        fw.releasePluginLibrary(instance->pluginLibrary);
    }
    delete instance;
}

bool removeModuleInstance(Framework& fw, const char* name) {
    if (name == nullptr) {
        return false;
    }
    bool removed = false;
    for (int k = 0; k < kModuleKindCount && !removed; ++k) {
        // `link` is the address of the pointer that leads to the current record, either the list
        // head or a `next` field, so unlinking the first record needs no special case.
        ModuleInstance** link = &fw.moduleLists[k];
        while (*link != nullptr) {
            ModuleInstance* instance = *link;
            if (std::strncmp(instance->name, name, kInstanceNameSize) == 0) {
                *link = instance->next;
                // Its library, if any, stays loaded: only the record goes.
                delete instance;
                removed = true;
                // Leaves before `link` is advanced, because the record it would read has just been
                // deleted.
                break;
            }
            link = &instance->next;
        }
    }
    if (!removed) {
        return false;
    }
    // Names follow the numbers, so they shift: with Bezier, Bezier1 and Bezier2, removing Bezier1
    // turns Bezier2 into Bezier1. Names saved before the call may now mean another instance.
    for (int k = 0; k < kModuleKindCount; ++k) {
        uint32_t number = 0;
        for (ModuleInstance* i = fw.moduleLists[k]; i != nullptr; i = i->next) {
            i->number = number++;
            setInstanceName(*i);
        }
    }
    return true;
}

void freeModuleList(Framework& fw, int32_t kind) {
    if (!isValidModuleId(kind)) {
        return;
    }
    ModuleInstance* instance = fw.moduleLists[kind];
    while (instance != nullptr) {
        // `next` is read before the release, as the record is gone afterwards.
        ModuleInstance* next = instance->next;
        releaseModuleInstance(fw, instance);
        instance = next;
    }
    fw.moduleLists[kind] = nullptr;
    fw.kindActive[kind] = 0;
}

void freeAllModuleLists(Framework& fw) {
    for (int k = 0; k < kModuleKindCount; ++k) {
        freeModuleList(fw, k);
    }
}

bool drawInstanceFrame(ModuleInstance& instance, uint32_t frameNumber) {
    ModuleEntry draw = instance.entries.DoDrawFrame;
    if (draw == nullptr) {
        return false;
    }
    int32_t s = instance.value[kStrengthSlot];
    if (s == 0) {
        draw(&instance);
        return false;
    }
    if (s > 0) {
        // With Strength 3, a kFrameDone from the second call skips the third and returns true;
        // three other results return false.
        for (int32_t i = 0; i < s; ++i) {
            if (draw(&instance) == kFrameDone) {
                return true;
            }
        }
        return false;
    }
    // Negative Strength: every (-s)th frame. -s computed in 64 bits so that INT32_MIN is safe.
    int64_t every = -static_cast<int64_t>(s);
    // Strength -3 gives every = 3, so frames 0, 3, 6 and so on draw, and the others return false
    // without a call.
    if (frameNumber % static_cast<uint64_t>(every) != 0) {
        return false;
    }
    return draw(&instance) == kFrameDone;
}

}  // namespace vivix
