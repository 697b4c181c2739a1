/*
 * Keeps version numbers in the registry and starts programs whose paths are registered there. The
 * writers return the first failing status, while the readers turn a missing key or value into 0,
 * false or empty text. Empty text never reaches startProgram, so a missing registration simply
 * ends as false.
 */
#include "framework/version_records.h"

#include <string>
#include <vector>

#include "framework/sound_sync_block.h"
#include "platform/process.h"

namespace vivix {

namespace {

constexpr const char* kProgramKey = "Software\\Vivix";
// Read under two roots: the current user's key holds StructVer, the machine-wide one the program
// path.
constexpr const char* kPeerKey = "Software\\SonoDeck";
constexpr const char* kMediaPlayerCommandKey =
    "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command";
constexpr const char* kPlugInKey = "Software\\Quorvane\\Plugins\\WinAMP";

// The default value of a machine-wide key, or "" when the key or value is missing.
std::string machineDefaultValue(Registry& reg, const char* path) {
    RegKey key;
    if (regOpenKey(reg, RegRoot::LocalMachine, path, &key) != kRegOk) {
        return {};
    }
    std::string text;
    if (regGetString(reg, key, "", text) != kRegOk) {
        return {};
    }
    return text;
}

// The process handle stays local, so callers learn only whether the start succeeded.
bool startProgramPath(const std::string& path, const std::vector<std::string>& args) {
    if (path.empty()) {
        return false;
    }
    ProcessHandle process;
    return startProgram(path, args, process);
}

}  // namespace

RegStatus writeVersionRecords(Registry& reg, ProgramVersion version) {
    RegKey key;
    RegStatus status = regCreateKey(reg, RegRoot::CurrentUser, kProgramKey, &key);
    if (status != kRegOk) {
        return status;
    }
    // The major part goes first; if it fails, "Build" is left as it was.
    status = regSetDword(reg, key, "Current Version", version.major);
    if (status != kRegOk) {
        return status;
    }
    return regSetDword(reg, key, "Build", version.minor);
}

RegStatus writeStructVer(Registry& reg) {
    RegKey key;
    RegStatus status = regCreateKey(reg, RegRoot::CurrentUser, kProgramKey, &key);
    if (status != kRegOk) {
        return status;
    }
    // Uses the constant that openSoundSyncNamed checks, so the record and the handshake change
    // together.
    return regSetDword(reg, key, "StructVer", kSoundSyncBlockVersion);
}

uint32_t readPeerStructVer(Registry& reg) {
    RegKey key;
    if (regOpenKey(reg, RegRoot::CurrentUser, kPeerKey, &key) != kRegOk) {
        return 0;
    }
    uint32_t value = 0;
    if (regGetDword(reg, key, "StructVer", value) != kRegOk) {
        return 0;
    }
    // A stored 65549 (0x1000D) reads as 13, and 65536 reads as 0, the same as a missing value.
    return value & 0xFFFFu;
}

bool isMediaPlayerPlugInInstalled(Registry& reg) {
    return regKeyExists(reg, RegRoot::LocalMachine, kMediaPlayerCommandKey) &&
           regKeyExists(reg, RegRoot::CurrentUser, kPlugInKey);
}

// Cuts before trimming, so a closing quote after the program name goes with the arguments:
// "C:\Apps\Play.exe" "%1" first becomes "C:\Apps\Play.exe with its opening quote, then
// C:\Apps\Play.exe. Blanks inside the path are kept.
std::string commandProgramPath(const std::string& command) {
    std::string path = command;
    const std::size_t exe = path.find(".exe");
    if (exe != std::string::npos) {
        path.resize(exe + 4);
    }
    const auto isTrim = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
    while (!path.empty() && isTrim(path.front())) {
        path.erase(path.begin());
    }
    // Matters only when no ".exe" was found, since a cut text already ends in those letters.
    while (!path.empty() && isTrim(path.back())) {
        path.pop_back();
    }
    return path;
}

bool startMediaPlayer(Registry& reg) {
    // The registered command is run as one program path, never through a shell
    // (docs/DEVIATIONS.md, "Registered programs").
    return startProgramPath(commandProgramPath(machineDefaultValue(reg, kMediaPlayerCommandKey)),
                            {});
}

bool startSoundPeer(Registry& reg, int32_t windowBottom, int32_t screenHeight,
                    bool fullScreenOnly) {
    // Unlike the media player's command, this value is used whole, without commandProgramPath.
    const std::string path = machineDefaultValue(reg, kPeerKey);
    if (path.empty()) {
        return false;
    }
    if (fullScreenOnly) {
        // With a screen height of 1080, a window bottom of 1080 starts the peer and 1040 does not.
        if (windowBottom != screenHeight) {
            return false;
        }
        return startProgramPath(path, {"/PPLAY"});
    }
    return startProgramPath(path, {});
}

}  // namespace vivix
