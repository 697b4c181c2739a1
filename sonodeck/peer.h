// The peer's three commands: running (capture, analysis, track information, the block), listing
// the sound sources, and installing itself.
#pragma once

#include <csignal>
#include <cstdio>

#include "sonodeck/peer_options.h"

namespace vivix {

// Attaches to the block, registers the peer, captures and analyses until the block's
// peerQuitRequest (cleared here) or *stopFlag becomes set; returns the exit status: 0 after a
// requested end, 1 after a failure reported on err (no server, a source that vanished, a block of
// another layout). The block is left with soundRunning 0. Main thread.
int runSoundPeer(const PeerOptions& options, const volatile std::sig_atomic_t* stopFlag,
                 std::FILE* err);

// Prints the server's sources, one "NAME<TAB>DESCRIPTION" line each, the default output's
// monitor marked. 0, or 1 with a message when no server answers.
int listSoundSourcesCommand(std::FILE* out, std::FILE* err);

// /install: copies the program into options.targetFolder and registers it. 0 or 1.
int installSoundPeerCommand(const PeerOptions& options, std::FILE* out, std::FILE* err);

}  // namespace vivix
