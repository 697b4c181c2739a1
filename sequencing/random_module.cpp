// Random: changes what is on the screen by itself. It draws nothing; each choice either
// re-composes the display from the display's own instances ("Actv") or loads another saved
// display ("Svd", "Snd", or the next item of a sequence), and DoDrawFrame only waits for the
// time of the next choice. It is the last kind in drawing order and survives the loads it makes.
#include <algorithm>
#include <atomic>
#include <limits>

#include "framework/controls.h"
#include "framework/module_kit.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "framework/render_target.h"
#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "sequencing/display_choice.h"
#include "sequencing/random_play.h"
#include "sequencing/sequencing_kinds.h"
#include "store/store.h"

namespace vivix {
namespace {

using namespace random_kind;

// The kinds an "Actv" choice sets aside and picks from: Bezier through PlugIn.
constexpr int kPoolKinds = kModulePlugIn + 1;
// The kinds a choice starts: everything below Random.
constexpr int kChosenKinds = kModuleRandom;
constexpr int32_t kShortestHoldMs = 1000;

RandomPlay* playOf(ModuleInstance* m) {
    return m->framework != nullptr ? randomPlayOf(*m->framework) : nullptr;
}

// A hold in milliseconds, kept where a tick comparison across the wrap still holds (see
// docs/DEVIATIONS.md, "Sequence item times").
int32_t clampHoldMs(int64_t ms) {
    return int32_t(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max() / 2));
}

// The window thread flips the Random kind's flag (Tab) while the drawing thread runs.
uint32_t loadKindFlag(Framework& fw, int kind) {
    return std::atomic_ref<uint32_t>(fw.kindActive[size_t(kind)]).load();
}

void forEachChosen(Framework& fw, void (*action)(ModuleInstance&)) {
    for (int k = 0; k < kChosenKinds; ++k) {
        for (ModuleInstance* i = fw.moduleLists[size_t(k)]; i != nullptr; i = i->next) {
            action(*i);
        }
    }
}

void closeInstance(ModuleInstance& i) {
    if (i.entries.DoClose != nullptr) {
        i.entries.DoClose(&i);
    }
}

void freeChosenKinds(Framework& fw) {
    for (int k = 0; k < kChosenKinds; ++k) {
        freeModuleList(fw, k);
    }
}

void saveSettings(RandomPlay& play) {
    if (play.store == nullptr) {
        return;
    }
    const Store& s = *play.store;
    play.savedSettings = {.priorityClass = s.settings.priorityClass,
                          .clearFirst = s.display.clearFirst,
                          .showTrackInfo = s.settings.showTrackInfo,
                          .titleSeconds = s.settings.titleSeconds};
}

void restoreSettings(RandomPlay& play) {
    if (play.store == nullptr) {
        return;
    }
    Store& s = *play.store;
    s.settings.priorityClass = play.savedSettings.priorityClass;
    s.display.clearFirst = play.savedSettings.clearFirst;
    s.settings.showTrackInfo = play.savedSettings.showTrackInfo;
    s.settings.titleSeconds = play.savedSettings.titleSeconds;
}

// When there is nothing to choose from: one Cyclic instance with its default controls.
bool addDefaultInstance(Framework& fw) {
    if (isBuiltinKindAvailable(fw, kModuleCyclic) && addModuleInstance(fw, kModuleCyclic)) {
        return true;
    }
    reportProblem(fw, "Random",
                  "there is no module to choose from and the Cyclic module is not in this build; "
                  "nothing plays until the next choice");
    return false;
}

// "Actv": maxAtOnce copies of instances picked at random (with repetition) from the pool, each
// keeping the settings and the name of the instance it copies.
void composeFromPool(RandomPlay& play) {
    Framework& fw = *play.framework;
    for (int32_t n = 0; n < play.maxAtOnce; ++n) {
        uint32_t count = 0;
        for (int k = 0; k < kChosenKinds; ++k) {
            for (ModuleInstance* i = play.pool[size_t(k)]; i != nullptr; i = i->next) {
                ++count;
            }
        }
        if (count == 0) {
            addDefaultInstance(fw);
            return;
        }
        uint32_t pick = uint32_t(nextRandom(fw)) % count;
        const ModuleInstance* picked = nullptr;
        for (int k = 0; k < kChosenKinds && picked == nullptr; ++k) {
            for (ModuleInstance* i = play.pool[size_t(k)]; i != nullptr; i = i->next) {
                if (pick-- == 0) {
                    picked = i;
                    break;
                }
            }
        }
        ModuleInstance* copy = addModuleInstance(fw, picked->kind);
        if (copy == nullptr) {
            continue;
        }
        const uint32_t number = copy->number;
        *copy = *picked;
        copy->number = number;
        copy->state = nullptr;
        copy->next = nullptr;
        copy->ownsPluginLibrary = 0;  // the library stays with the pool's instance
    }
}

// Svd, Snd, sequence: a saved display in place of the chosen kinds, loaded while the Random list
// is held apart so that the load cannot free it.
void loadChosenDisplay(RandomPlay& play) {
    Framework& fw = *play.framework;
    ModuleInstance* randomList = fw.moduleLists[kModuleRandom];
    fw.moduleLists[kModuleRandom] = nullptr;
    play.lastFallback = ChoiceFallback::none;
    // A choice that finds nothing never leaves the screen empty, as the original did once the
    // lists were freed (see docs/DEVIATIONS.md, "Random play that finds nothing").
    if (!chooseDisplay(play, play.mode) && !play.lastLoadStands) {
        play.lastFallback = playFallbackDisplay(play, play.mode);
        if (play.lastFallback == ChoiceFallback::nothing) {
            freeChosenKinds(fw);
            if (addDefaultInstance(fw)) {
                play.lastFallback = ChoiceFallback::defaultInstance;
            }
        }
    }
    play.playingName =
        play.store != nullptr && play.lastLoadStands ? play.store->display.name : std::string();
    // Random displays are never loaded; a damaged file that still brings one is dropped.
    freeModuleList(fw, kModuleRandom);
    fw.moduleLists[kModuleRandom] = randomList;

    const int32_t durationMod = play.store != nullptr ? play.store->settings.durationMod : 0;
    adjustDurations(fw.moduleLists, durationMod, kChosenKinds);
    play.holdMs = clampHoldMs(
        std::max<int64_t>(kShortestHoldMs, int64_t(play.holdMs) + durationMod * 1000LL));
}

// "Clear Screen": black everywhere but under the shown overlay boxes, through the framework's clip
// protocol, which also leaves the boxes cut out of the clip for the modules drawn next (see
// docs/DEVIATIONS.md, "Random's Clear Screen").
void clearSurface(Framework& fw, ModuleInstance& m) {
    DrawContext* dc = m.dc != nullptr ? m.dc : fw.surfaceDc;
    if (dc == nullptr) {
        return;
    }
    resetClip(fw, *dc);
    excludeOverlays(fw, *dc);
    patternFill(*dc, 0, 0, fw.surfaceWidth, fw.surfaceHeight, PatternOp::Blackness);
}

void startChosen(RandomPlay& play) {
    for (int k = 0; k < kChosenKinds; ++k) {
        for (ModuleInstance* i = play.framework->moduleLists[size_t(k)]; i != nullptr;
             i = i->next) {
            if (play.randomControls != 0) {
                std::fill(std::begin(i->source), std::end(i->source), 1);
            }
            clampControlRanges(*i);
            if (i->entries.DoPreInitialize != nullptr) {
                i->entries.DoPreInitialize(i);
            }
            if (i->entries.DoInitialize != nullptr) {
                i->entries.DoInitialize(i);
            }
        }
    }
}

// One choice: the whole of DoInitialize.
void makeChoice(RandomPlay& play, ModuleInstance& m) {
    Framework& fw = *play.framework;
    // 1.
    randomizeStartValues(m);
    evaluateDrivenControls(m);
    play.mode = m.value[kSlotMode];
    play.maxAtOnce = m.value[kSlotMaxAtOnce];
    play.randomControls = m.value[kSlotRandomControls];
    play.clearScreen = m.value[kSlotClearScreen];
    play.ordered = m.value[kSlotRandomOrder] == 0;
    play.holdMs = clampHoldMs(int64_t(m.value[kDurationSlot]) * 1000);
    // 2.
    forEachChosen(fw, closeInstance);
    // 3.
    if (!play.initialised) {
        for (int k = 0; k < kModuleKindCount; ++k) {
            play.savedKindActive[size_t(k)] = loadKindFlag(fw, k);
        }
        saveSettings(play);
        if (play.mode == kRandomActive) {
            for (int k = 0; k < kPoolKinds; ++k) {
                play.pool[size_t(k)] = fw.moduleLists[size_t(k)];
                fw.moduleLists[size_t(k)] = nullptr;
            }
        }
    }
    // 4.
    freeChosenKinds(fw);
    // 5.
    if (play.mode == kRandomSequence && play.store != nullptr) {
        play.ordered = play.store->display.orderedPlay != 0;
    }
    // 6, 7.
    if (play.mode == kRandomActive) {
        composeFromPool(play);
    } else {
        loadChosenDisplay(play);
    }
    // 8.
    if (play.clearScreen != 0) {
        clearSurface(fw, m);
    }
    // 9.
    startChosen(play);
    // 10. The palette's next events come half a second after the new display starts. (The
    // step-interval rule for version 5 of the NT family never applies: the platform reports 10.)
    if (play.mode != kRandomActive && fw.palette != nullptr) {
        delayPaletteEvents(*fw.palette);
    }
    // 11.
    fw.kindActive[kModuleWipe] = play.savedKindActive[kModuleWipe];
    restoreSettings(play);
    std::atomic_ref<uint32_t>(fw.kindActive[kModuleRandom]).store(1);
    play.nextChoiceTick = now(fw) + uint32_t(play.holdMs);
    play.initialised = true;
    ++play.choices;
}

// The Wipe hand-off: a wipe runs over the change.
void runWipeOverChange(RandomPlay& play) {
    Framework& fw = *play.framework;
    if (play.resetWipeRestartTick != nullptr) {
        play.resetWipeRestartTick(fw);
    }
    for (ModuleInstance* w = fw.moduleLists[kModuleWipe]; w != nullptr; w = w->next) {
        if (w->entries.DoDrawFrame != nullptr) {
            w->entries.DoDrawFrame(w);
        }
    }
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControl(*m, kSlotMode, 0, "Actv/Svd/Snd", 0, 2, 0, 2, kRandomSound, 0, 10, false);
    declareControl(*m, kSlotMaxAtOnce, 1, "Maximum at once", 1, 22, 1, 22, 1, 0, 10, false);
    declareControl(*m, kSlotRandomControls, 3, "Random Controls", 0, 1, 0, 1, 0, 0, 10, false);
    declareControl(*m, kSlotClearScreen, 4, "Clear Screen", 0, 1, 0, 1, 1, 0, 10, false);
    declareControl(*m, kSlotRandomOrder, -1, "Random Order", 0, 1, 0, 1, 1, 0, 10, false);
    declareControl(*m, kDurationSlot, 2, "Duration", 1, 1000, 1, 1000, 16, 0, 10, false);
    declareControl(*m, kStrengthSlot, 9, "Strength", -10, 10, -10, 10, 1, 0, 10, false);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    RandomPlay* play = playOf(m);
    if (play == nullptr) {
        return 0;
    }
    releaseRandomPool(*play);
    // A fresh start of the display sets its pool aside again (see docs/DEVIATIONS.md, "Random
    // play restarts").
    play->initialised = false;
    play->playingName.clear();
    buildDisplayEntries(*play, m->value[kSlotMode]);
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (RandomPlay* play = playOf(m)) {
        makeChoice(*play, *m);
    }
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    RandomPlay* play = playOf(m);
    if (play == nullptr) {
        return 0;
    }
    // Compared across the wrap of the tick count (see docs/DEVIATIONS.md, "Random play timing").
    if (tickAfter(now(*play->framework), play->nextChoiceTick)) {
        runWipeOverChange(*play);
        makeChoice(*play, *m);
    }
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    RandomPlay* play = playOf(m);
    if (play == nullptr) {
        return 0;
    }
    play->entries.clear();
    play->entries.shrink_to_fit();
    // The display's own instances return in place of the last choice's copies. Only a pool that
    // holds something is put back, so a second Random instance (or a mode that changed between
    // choices) neither loses nor leaks it (see docs/DEVIATIONS.md, "Random pool").
    const bool pooled = std::any_of(play->pool.begin(), play->pool.end(),
                                    [](const ModuleInstance* head) { return head != nullptr; });
    if (pooled) {
        Framework& fw = *play->framework;
        freeChosenKinds(fw);
        for (int k = 0; k < kPoolKinds; ++k) {
            fw.moduleLists[size_t(k)] = play->pool[size_t(k)];
            fw.kindActive[size_t(k)] = play->pool[size_t(k)] != nullptr ? 1 : 0;
            play->pool[size_t(k)] = nullptr;
        }
    }
    return 0;
}

}  // namespace

extern const ModuleEntries kRandomEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
