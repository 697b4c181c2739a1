// The version records under the current user's "Software\Vivix", the peer's records, and
// starting the sound peer or the media player they name.
#pragma once

#include <cstdint>

#include "framework/program_version.h"
#include "platform/registry.h"

namespace vivix {

// Writes "Current Version" and "Build" under "Software\Vivix" (at every saver window creation
// and configuration program start). kRegOk or the failing status.
RegStatus writeVersionRecords(Registry& reg, ProgramVersion version);

// Writes "StructVer" = 13 under "Software\Vivix" (setup, once the saver file is in place).
RegStatus writeStructVer(Registry& reg);

// The low 16 bits of "StructVer" under the current user's "Software\SonoDeck": 0 missing (no
// peer installed), 13 a peer speaking this block, anything else an incompatible peer.
uint32_t readPeerStructVer(Registry& reg);

// Both the media player's open command (machine-wide) and the current user's
// "Software\Quorvane\Plugins\WinAMP" exist.
bool isMediaPlayerPlugInInstalled(Registry& reg);

// The program part of a registered command: the text up to and including the first ".exe"
// (exact case), or the whole text without one; surrounding quotes and blanks removed.
std::string commandProgramPath(const std::string& command);

// Starts the registered media player (its open command, arguments dropped). False when the key
// or value is missing or the program cannot be started.
bool startMediaPlayer(Registry& reg);

// Starts the peer named by the default value of the machine-wide "Software\SonoDeck": with
// fullScreenOnly, with the argument "/PPLAY" and only when windowBottom equals screenHeight;
// without, plainly. False when nothing was started.
bool startSoundPeer(Registry& reg, int32_t windowBottom, int32_t screenHeight, bool fullScreenOnly);

}  // namespace vivix
