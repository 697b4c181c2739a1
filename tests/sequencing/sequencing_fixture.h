// Test helpers for random play: a temporary HOME and XDG folders, a registry of its own, a
// saved-displays folder filled by the test, a framework record on a virtual clock with a small
// surface and a palette engine, fake module kinds in the places of Bezier, Star and Vortex, and
// the Random kind. The saver's drawing start and end are played by hand.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../store/store_fixture.h"
#include "framework/controls.h"
#include "framework/framework.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "framework/sound_sync_block.h"
#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/surface/draw_context.h"
#include "platform/surface/surface.h"
#include "sequencing/random_play.h"
#include "sequencing/sequencing_kinds.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"
#include "store/store.h"

namespace vivix::test {

using namespace random_kind;

// The fake kinds: "Speed" (slot 0) tells copies apart, "Duration" follows DurationMod. Every
// started instance holds a state block that only DoClose releases, so the leak checker sees a
// missing close; liveStates counts them.
inline int liveStates = 0;

inline int32_t fakeControls(ModuleInstance* m) {
    declareControl(*m, 0, 0, "Speed", 0, 100, 0, 100, 50, 0, 5, true);
    declareControl(*m, kDurationSlot, 8, "Duration", 1, 1000, 1, 1000, 20, 0, 5, true);
    declareControl(*m, kStrengthSlot, 9, "Strength", -10, 10, -10, 10, 1, 0, 10, false);
    return 0;
}
inline int32_t fakePreInitialize(ModuleInstance* m) {
    if (m->state == nullptr) {
        m->state = new int(0);
        ++liveStates;
    }
    return 0;
}
inline int32_t fakeClose(ModuleInstance* m) {
    if (m->state != nullptr) {
        delete static_cast<int*>(m->state);
        m->state = nullptr;
        --liveStates;
    }
    return 0;
}
inline int32_t fakeNothing(ModuleInstance*) {
    return 0;
}
inline const ModuleEntries kFakeKindEntries = {
    .DoPreInitializeControls = fakeControls,
    .DoDrawFrame = fakeNothing,
    .DoPreInitialize = fakePreInitialize,
    .DoInitialize = fakeNothing,
    .DoClose = fakeClose,
};

// The store's home with the saver's side of it: sound on for modules and palette, the fake kinds
// and the Random kind, the randoms seeded and the saved-displays folder "saved".
struct SequencingEnv : StoreHome {
    Surface surface;
    DrawContext dc;
    uint32_t frameNumber = 0;
    std::vector<std::string> problems;  // "from: text" of every problem reported

    SequencingEnv() {
        liveStates = 0;
        fw.problemHook = {[](void* context, const char* from, const char* text) {
                              static_cast<SequencingEnv*>(context)->problems.push_back(
                                  std::string(from) + ": " + text);
                          },
                          this};
        initSurface(surface, 32, 24);
        initDrawContext(dc, surface);
        fw.surfaceDc = &dc;
        fw.surfaceWidth = surface.width;
        fw.surfaceHeight = surface.height;
        block.blockSize = kSoundSyncBlockSize;
        block.blockVersion = kSoundSyncBlockVersion;
        block.moduleSoundEnabled = 1;
        block.paletteSoundEnabled = 1;
        for (ModuleId kind : {kModuleBezier, kModuleStar, kModuleVortex}) {
            registerBuiltinKind(fw, kind, kFakeKindEntries);
        }
        registerSequencingKinds(fw, &store);
        seedRandom(fw, 1);
        useFolder("saved");
    }
    // The instances are closed before the home frees the lists.
    ~SequencingEnv() { endDrawing(); }

    RandomPlay& play() { return *randomPlayOf(fw); }

    // Saves a plain display of one instance per kind, "Speed" set to `speed`.
    void saveDisplayOf(const std::string& name, std::initializer_list<ModuleId> kinds,
                       int32_t speed = 50, int32_t clearFirst = 1) {
        freeAllModuleLists(fw);
        for (ModuleId kind : kinds) {
            addModuleInstance(fw, kind)->value[0] = speed;
        }
        store.display.clearFirst = clearFirst;
        ASSERT_TRUE(saveDisplay(store, name)) << name;
    }
    void saveRandomDisplay(const std::string& name) {
        freeAllModuleLists(fw);
        addModuleInstance(fw, kModuleRandom);
        ASSERT_TRUE(saveDisplay(store, name)) << name;
    }
    // Saves a Sequencer display playing `items` (name, seconds, clear first).
    void saveSequence(const std::string& name, const std::vector<SequenceItem>& items,
                      int32_t ordered) {
        freeAllModuleLists(fw);
        addModuleInstance(fw, kModuleSequencer);
        store.display.sequenceItems = items;
        store.display.orderedPlay = ordered;
        ASSERT_TRUE(saveDisplay(store, name)) << name;
        store.display.sequenceItems.clear();
    }

    // A running display holding only a Random instance with the given values.
    ModuleInstance* useRandomDisplay(std::initializer_list<std::pair<int, int32_t>> values) {
        freeAllModuleLists(fw);
        ModuleInstance* r = addModuleInstance(fw, kModuleRandom);
        for (auto [slot, v] : values) {
            r->value[slot] = v;
        }
        return r;
    }

    // The saver's drawing start from the conversion of a sequence on (DurationMod over all 23
    // lists, then every instance's clamp, DoPreInitialize and DoInitialize in drawing order).
    void startDrawing() {
        convertSequencerDisplay(fw);
        adjustDurations(fw.moduleLists, store.settings.durationMod, kModuleKindCount);
        for (int k = 0; k < kModuleKindCount; ++k) {
            for (ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
                clampControlRanges(*m);
                m->entries.DoPreInitialize(m);
                m->entries.DoInitialize(m);
            }
        }
    }
    // The saver's drawing end: DoClose of every instance in drawing order.
    void endDrawing() {
        for (int k = 0; k < kModuleKindCount; ++k) {
            for (ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
                if (m->entries.DoClose != nullptr) {
                    m->entries.DoClose(m);
                }
            }
        }
    }
    // One frame of the Random kind.
    void frame() {
        ++frameNumber;
        for (ModuleInstance* m = fw.moduleLists[kModuleRandom]; m != nullptr; m = m->next) {
            drawInstanceFrame(*m, frameNumber);
        }
    }
    // Moves the clock just past the time of the next choice and draws a frame there.
    void nextChoice() {
        advanceClock(clock, play().nextChoiceTick - tickCount(clock) + 1);
        frame();
    }
    // Milliseconds from now to the next choice.
    int32_t holdLeft() { return int32_t(play().nextChoiceTick - tickCount(clock)); }

    // Instances the choice runs (kinds below Random).
    std::vector<const ModuleInstance*> chosen() const {
        std::vector<const ModuleInstance*> out;
        for (int k = 0; k < kModuleRandom; ++k) {
            for (const ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
                out.push_back(m);
            }
        }
        return out;
    }
};

struct SequencingFixture : ::testing::Test, SequencingEnv {};

}  // namespace vivix::test
