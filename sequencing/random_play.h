// The Random module's play state: the candidate displays, the pool of an "Actv" display, the
// values of the current choice and what a choice restores. One record per framework record
// (Framework::randomPlay), kept across drawing threads, so two savers can play side by side.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/framework.h"

namespace vivix {

struct Store;  // store/store.h

// The Random module's choice modes (slot 0 "Actv/Svd/Snd"); the saver sets 3 itself.
enum RandomMode : int32_t {
    kRandomActive = 0,    // "Actv": re-compose the display from its own instances
    kRandomSaved = 1,     // "Svd": any saved display
    kRandomSound = 2,     // "Snd": saved displays that follow the sound
    kRandomSequence = 3,  // the sequence list of a Sequencer display
};

inline constexpr int kDisplayEntryNameSize = 260;
// Attempts one choice makes before it gives up.
inline constexpr int kChoiceAttempts = 50;

// One candidate display.
struct DisplayEntry {
    char displayName[kDisplayEntryNameSize] = {};  // the saved display's name
    int32_t seconds = 16;                          // play time: 16, or the sequence item's time
    int32_t tried = 0;                             // 1 once the entry has been loaded or rejected
    int32_t soundOk = 0;     // 1: after its load it followed the sound, or no sound ran
    int32_t loadable = 0;    // 1: it loaded as a plain display; 0: Random, Sequencer or missing
    int32_t clearFirst = 1;  // 1, or the sequence item's clear flag
};

// The saver settings a display load may change, put back after every choice.
struct SavedChoiceSettings {
    int32_t priorityClass = 0;
    int32_t clearFirst = 1;
    int32_t showTrackInfo = 0;
    int32_t titleSeconds = 0;
};

// What a display choice that found no acceptable display played instead (see
// docs/DEVIATIONS.md, "Random play that finds nothing").
enum class ChoiceFallback : uint8_t {
    none,             // the choice found a display, or an attempt's load still stands
    kept,             // the display that was playing is played again
    anySaved,         // the first saved display that loads
    defaultInstance,  // no saved display loads: one Cyclic instance with its default controls
    nothing,          // not even that (Cyclic is not in this build)
};

struct RandomPlay {
    Framework* framework = nullptr;
    Store* store = nullptr;  // the saved displays and settings (null: only "Actv" can choose)

    std::vector<DisplayEntry> entries;  // built by DoPreInitialize
    uint32_t orderIndex = 0;            // next entry in ordered play

    // The current choice's values, read from the controls by each DoInitialize.
    int32_t mode = kRandomActive;
    int32_t maxAtOnce = 1;
    int32_t randomControls = 0;
    int32_t clearScreen = 1;
    bool ordered = false;
    int32_t holdMs = 16000;
    uint32_t nextChoiceTick = 0;
    bool initialised = false;  // the first choice of this start has been made

    // "Actv": the display's own instances, set aside by the first choice (kinds 0..20).
    ModuleLists pool{};
    std::array<uint32_t, kModuleKindCount> savedKindActive{};
    SavedChoiceSettings savedSettings;

    // The Wipe hand-off before a timed change: resets the Wipe module's restart tick so that a
    // wipe runs over the change. Null until the Wipe module exists (its instances are still
    // drawn once).
    void (*resetWipeRestartTick)(Framework& fw) = nullptr;

    // The saved display the latest choice left playing ("" when none, or in "Actv").
    std::string playingName;

    // What the latest choice did (diagnostics and tests).
    int32_t lastAttempts = 0;     // attempts the display choice made
    int32_t lastLoads = 0;        // displays it loaded
    bool lastLoadStands = false;  // the latest load succeeded: its display is in the lists
    ChoiceFallback lastFallback = ChoiceFallback::none;
    int32_t choices = 0;  // choices made since the record was made
};

// The play state of `fw`, or null when registerSequencingKinds has not made one.
RandomPlay* randomPlayOf(Framework& fw);

// Empties the pool, releasing its records (at the record's end; the saver returns the pool
// through DoClose first). Drawing thread.
void releaseRandomPool(RandomPlay& play);

}  // namespace vivix
