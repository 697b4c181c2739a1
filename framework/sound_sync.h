// Attaching to the shared sound-sync block: the size and version handshake, and the presence
// counters each saver window and configuration program keep in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/program_version.h"
#include "framework/sound_sync_block.h"
#include "platform/shm.h"

namespace vivix {

// One attachment to the block. Move-only through its members; detaches when destroyed.
struct SoundSync {
    SoundSyncBlock* block = nullptr;  // null while not attached
    SharedMapping mapping;
    SharedEvent event;
};

// Why an attachment failed.
enum class SoundSyncError : uint8_t {
    none,
    foreign,  // a block of another size or version is there (an incompatible peer)
    system,   // the block or its event could not be opened; the reason says why
};

// Creates or attaches to the block under kSoundSyncMappingName. A block made here is zero-filled
// with blockSize 5202 and blockVersion 13; an existing block is accepted only with that size and
// version (both written again). Opens the new-frame event. False (nothing attached) for a block
// of another size or version, or when the mapping fails; *why and *reason (when not null) say
// which and, for a system failure, the system's reason. Any thread, once per user.
bool openSoundSync(SoundSync& out, SoundSyncError* why = nullptr, std::string* reason = nullptr);

// The same under another mapping and event name (tests keep their blocks apart).
bool openSoundSyncNamed(SoundSync& out, const char* mappingName, const char* eventName,
                        SoundSyncError* why = nullptr, std::string* reason = nullptr);

// A failed attachment in words for the user: the foreign layout ("... foreign size or version (is
// an incompatible sound peer running?)") or the system's reason.
std::string describeSoundSyncError(const char* mappingName, SoundSyncError why,
                                   const std::string& reason);

// Closes the event and detaches from the block. Safe on a detached record.
void closeSoundSync(SoundSync& sync);

// Writes this program's version into the block (after every successful open).
void writeProgramVersion(SoundSyncBlock& block, ProgramVersion version);

// A saver window's creation: saverCount and clientCount up, the three capture requests cleared.
void attachSaverWindow(SoundSyncBlock& block);
// A saver window's destruction: both counters down (never below 0), paletteUsesSound and
// displayUsesSound cleared.
void detachSaverWindow(SoundSyncBlock& block);
// The configuration program's start and end: clientCount up and down (never below 0).
void attachClient(SoundSyncBlock& block);
void detachClient(SoundSyncBlock& block);

// A text field of the block as a string, stopping at its terminating zero or at the field's end
// when the writer left none (peer lines, display name). Any thread.
std::string blockText(const char* field, std::size_t size);

// Writes text into a text field, cut to size - 1 characters and terminated.
void setBlockText(char* field, std::size_t size, const std::string& text);

}  // namespace vivix
