#include "sequencing/display_choice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "framework/random.h"
#include "framework/sound_sync_block.h"
#include "platform/collate.h"
#include "platform/fixed_text.h"
#include "store/display_file.h"
#include "store/saved_displays.h"
#include "store/store.h"

namespace vivix {
namespace {

constexpr int32_t kSavedDisplaySeconds = 16;

void setEntryName(DisplayEntry& entry, const std::string& name) {
    std::snprintf(entry.displayName, sizeof entry.displayName, "%s", name.c_str());
}

// "[S]" anywhere in the name, without regard to case.
bool followsSoundByName(const char* name) {
    for (const char* p = name; p[0] != 0 && p[1] != 0 && p[2] != 0; ++p) {
        if (p[0] == '[' && (p[1] == 'S' || p[1] == 's') && p[2] == ']') {
            return true;
        }
    }
    return false;
}

// After a load: the display or its palette follows the sound, or no sound runs at all.
int32_t soundOkAfterLoad(const Framework& fw) {
    const SoundSyncBlock* b = fw.soundBlock;
    if (b == nullptr || b->soundRunning == 0) {
        return 1;
    }
    return b->displayUsesSound != 0 || b->paletteUsesSound != 0 ? 1 : 0;
}

// Seconds x 1000 for a hold, saturated: a damaged sequence item may hold any 32-bit number (see
// docs/DEVIATIONS.md, "Sequence item times").
int32_t secondsToMs(int32_t seconds) {
    const int64_t ms = int64_t(seconds) * 1000;
    return int32_t(std::clamp<int64_t>(ms, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Loads an entry's display. The store frees the running lists on the way (the caller has
// detached the Random list).
bool loadEntry(RandomPlay& play, const DisplayEntry& entry) {
    ++play.lastLoads;
    play.lastLoadStands = loadDisplay(*play.store, entry.displayName) != 0;
    return play.lastLoadStands;
}

void takeSequenceTimes(RandomPlay& play, const DisplayEntry& entry, int32_t mode) {
    if (mode == kRandomSequence) {
        play.holdMs = secondsToMs(entry.seconds);
        play.clearScreen = entry.clearFirst;
    }
}

}  // namespace

void sortDisplayNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return compareLocaleText(a.c_str(), b.c_str()) < 0;
    });
}

bool isSequencingDisplay(Store& store, const std::string& name) {
    return displayUsesKind(store, name, kModuleRandom) != 0 ||
           displayUsesKind(store, name, kModuleSequencer) != 0;
}

void buildDisplayEntries(RandomPlay& play, int32_t mode) {
    play.entries.clear();
    play.orderIndex = 0;
    if (mode == kRandomActive || play.store == nullptr) {
        return;
    }
    Store& store = *play.store;
    if (mode == kRandomSequence) {
        for (const SequenceItem& item : store.display.sequenceItems) {
            const std::string name = fixedText(item.displayName, kSequenceNameSize);
            if (isSequencingDisplay(store, name)) {
                continue;  // a sequence never plays a sequence or a Random display
            }
            DisplayEntry entry;
            setEntryName(entry, name);
            entry.seconds = item.seconds;
            entry.clearFirst = item.clearFirst;
            play.entries.push_back(entry);
        }
        return;
    }
    std::vector<std::string> names = listDisplayNames(store);
    sortDisplayNames(names);
    play.entries.reserve(names.size());
    for (const std::string& name : names) {
        DisplayEntry entry;
        setEntryName(entry, name);
        entry.seconds = kSavedDisplaySeconds;
        entry.clearFirst = 1;
        play.entries.push_back(entry);
    }
}

int32_t pickEntryIndex(RandomPlay& play, int32_t mode) {
    const uint32_t count = uint32_t(play.entries.size());
    if (count == 0) {
        return -1;
    }
    if (!play.ordered) {
        return int32_t(uint32_t(nextRandom(*play.framework)) % count);
    }
    play.orderIndex %= count;
    if (mode == kRandomSound) {
        // At most once round the list, to the first name from here that holds "[S]".
        for (uint32_t step = 0; step < count; ++step) {
            const uint32_t i = (play.orderIndex + step) % count;
            if (followsSoundByName(play.entries[i].displayName)) {
                play.orderIndex = i;
                break;
            }
        }
    }
    const uint32_t picked = play.orderIndex;
    play.orderIndex = picked + 1 >= count ? 0 : picked + 1;
    return int32_t(picked);
}

bool chooseDisplay(RandomPlay& play, int32_t mode) {
    play.lastAttempts = 0;
    play.lastLoads = 0;
    play.lastLoadStands = false;
    if (play.entries.empty() || play.store == nullptr) {
        return false;
    }
    const bool acceptAll = mode == kRandomSaved || mode == kRandomSequence;
    for (int attempt = 0; attempt < kChoiceAttempts; ++attempt) {
        ++play.lastAttempts;
        DisplayEntry& entry = play.entries[size_t(pickEntryIndex(play, mode))];
        if (entry.tried != 0) {
            if (entry.loadable == 0 || !(acceptAll || entry.soundOk != 0)) {
                continue;
            }
            if (!loadEntry(play, entry)) {
                entry.loadable = 0;  // its file went away since
                continue;
            }
            takeSequenceTimes(play, entry, mode);
            return true;
        }
        entry.tried = 1;
        if (isSequencingDisplay(*play.store, entry.displayName)) {
            entry.loadable = 0;
            continue;
        }
        // A display that does not load (its file is missing or damaged) is remembered like a
        // Random display and skipped from then on (see docs/DEVIATIONS.md, "Random play of missing
        // displays").
        if (!loadEntry(play, entry)) {
            entry.loadable = 0;
            continue;
        }
        entry.loadable = 1;
        entry.soundOk = soundOkAfterLoad(*play.framework);
        takeSequenceTimes(play, entry, mode);
        if (acceptAll || entry.soundOk != 0) {
            return true;
        }
    }
    return false;
}

ChoiceFallback playFallbackDisplay(RandomPlay& play, int32_t mode) {
    if (play.store == nullptr) {
        return ChoiceFallback::nothing;
    }
    Store& store = *play.store;
    if (!play.playingName.empty() && loadDisplay(store, play.playingName) != 0) {
        play.lastLoadStands = true;
        return ChoiceFallback::kept;
    }
    for (DisplayEntry& entry : play.entries) {
        if (entry.tried != 0 && entry.loadable == 0) {
            continue;
        }
        if (entry.tried == 0 && isSequencingDisplay(store, entry.displayName)) {
            entry.tried = 1;
            entry.loadable = 0;
            continue;
        }
        entry.tried = 1;
        entry.loadable = loadEntry(play, entry) ? 1 : 0;
        if (entry.loadable != 0) {
            entry.soundOk = soundOkAfterLoad(*play.framework);
            takeSequenceTimes(play, entry, mode);
            return ChoiceFallback::anySaved;
        }
    }
    return ChoiceFallback::nothing;
}

}  // namespace vivix
