// The peer's command line.
#pragma once

#include <string>
#include <vector>

#include "framework/sound_sync_block.h"

namespace vivix {

enum class PeerCommand { run, listSources, install, help, version };

struct PeerOptions {
    PeerCommand command = PeerCommand::run;
    bool playNow = false;         // /PPLAY: analyse at once instead of when a client attaches
    std::string source;           // --source NAME; empty: the default sink's monitor
    std::string targetFolder;     // /target "DIR" of /install
    bool noDefaultMedia = false;  // /nodefmed
    bool noDefaultCd = false;     // /nodefcd
    bool registerPeer = true;     // --no-register leaves the registry alone
    uint32_t fragmentMs = 0;      // --fragment-ms N (2 .. 100): the capture fragment; 0 default
    // The shared objects (other names keep test runs apart from a real saver's block).
    std::string mappingName = kSoundSyncMappingName;
    std::string eventName = kSoundSyncEventName;
};

// Parses the arguments after the program name. Switches of the form "/X" are read without
// case, as the original peer read them. False with a message in error for an unknown argument
// or a missing value.
bool parsePeerOptions(const std::vector<std::string>& args, PeerOptions& out, std::string& error);

// The text --help prints.
const char* peerUsage();

}  // namespace vivix
