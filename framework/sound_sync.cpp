/*
 * Attaches a process to the shared sound block and keeps its header and presence counters. An open
 * fills the SoundSync only after the mapping, the header check and the event have all succeeded,
 * so a failed one leaves it detached. The attach, detach and version functions take the mapped
 * block itself, so they belong between a successful open and closeSoundSync.
 */
#include "framework/sound_sync.h"

#include <cstring>

#include "platform/fixed_text.h"

namespace vivix {

bool openSoundSyncNamed(SoundSync& out, const char* mappingName, const char* eventName,
                        SoundSyncError* why, std::string* reason) {
    // Lets go of an earlier attachment first, so a failed reopen cannot leave the old block in
    // place.
    closeSoundSync(out);
    SoundSyncError ignoredWhy;
    std::string ignoredReason;
    SoundSyncError& failure = why != nullptr ? *why : ignoredWhy;
    std::string& text = reason != nullptr ? *reason : ignoredReason;
    // Preset for the mapping and event failures below; only a layout mismatch and success replace
    // it.
    failure = SoundSyncError::system;
    text.clear();
    SharedMapping mapping;
    bool created = false;
    if (!openSharedMapping(mappingName, kSoundSyncBlockSize, mapping, &created, &text) ||
        mapping.data == nullptr) {
        return false;
    }
    auto* block = static_cast<SoundSyncBlock*>(mapping.data);
    // Only a new block is zeroed, since an existing one holds counters of other users. Its mapped
    // size is tested before its header fields, so a mapping too short for the block is rejected
    // without reading them.
    if (created) {
        std::memset(block, 0, sizeof(SoundSyncBlock));
    } else if (mapping.size < sizeof(SoundSyncBlock) || block->blockSize != kSoundSyncBlockSize ||
               block->blockVersion != kSoundSyncBlockVersion) {
        // Another layout (an incompatible peer): leave it alone.
        closeSharedMapping(mapping);
        failure = SoundSyncError::foreign;
        return false;
    }
    // Turns a zeroed block into one that later openers accept; an accepted block gets the same
    // values again.
    block->blockSize = kSoundSyncBlockSize;
    block->blockVersion = kSoundSyncBlockVersion;
    SharedEvent event;
    if (!openSharedEvent(eventName, event, &text)) {
        closeSharedMapping(mapping);
        return false;
    }
    out.mapping = std::move(mapping);
    out.event = std::move(event);
    out.block = block;
    failure = SoundSyncError::none;
    return true;
}

bool openSoundSync(SoundSync& out, SoundSyncError* why, std::string* reason) {
    return openSoundSyncNamed(out, kSoundSyncMappingName, kSoundSyncEventName, why, reason);
}

std::string describeSoundSyncError(const char* mappingName, SoundSyncError why,
                                   const std::string& reason) {
    const std::string block = std::string("the shared sound block \"") + mappingName + "\"";
    if (why == SoundSyncError::foreign) {
        return block + " has a foreign size or version (is an incompatible sound peer running?)";
    }
    // The reason is empty when the mapping opened without data and gave no text.
    return block + " could not be opened: " + (reason.empty() ? "unknown reason" : reason);
}

void closeSoundSync(SoundSync& sync) {
    closeSharedEvent(sync.event);
    closeSharedMapping(sync.mapping);
    sync.block = nullptr;
}

namespace {
// Takes a plain integer, which a BlockField cannot bind to, so callers work on a local copy and
// store it back.
void decrement(uint32_t& counter) {
    // A counter another party left at 0 stays there instead of wrapping to 4294967295
    // (docs/DEVIATIONS.md, "Presence counters").
    if (counter > 0) {
        counter = counter - 1;
    }
}
}  // namespace

void writeProgramVersion(SoundSyncBlock& block, ProgramVersion version) {
    block.programVersionMajor = version.major;
    block.programVersionMinor = version.minor;
}

// A saver window counts in both counters: one window plus one configuration program gives
// saverCount 1 and clientCount 2.
void attachSaverWindow(SoundSyncBlock& block) {
    block.saverCount = block.saverCount + 1;
    block.clientCount = block.clientCount + 1;
    block.screenShotRequest = 0;
    block.wallpaperRequest = 0;
    block.screenShotOnce = 0;
}

// Each counter stops at 0 on its own: saverCount 0 and clientCount 2 become 0 and 1.
void detachSaverWindow(SoundSyncBlock& block) {
    uint32_t savers = block.saverCount;
    uint32_t clients = block.clientCount;
    decrement(savers);
    decrement(clients);
    block.saverCount = savers;
    block.clientCount = clients;
    block.paletteUsesSound = 0;
    block.displayUsesSound = 0;
}

void attachClient(SoundSyncBlock& block) {
    block.clientCount = block.clientCount + 1;
}

void detachClient(SoundSyncBlock& block) {
    uint32_t clients = block.clientCount;
    decrement(clients);
    block.clientCount = clients;
}

std::string blockText(const char* field, std::size_t size) {
    return fixedText(field, size);
}

void setBlockText(char* field, std::size_t size, const std::string& text) {
    setFixedText(field, size, text);
}

}  // namespace vivix
