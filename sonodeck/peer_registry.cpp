/*
 * Copies the running program to a folder and records it in the registry, stopping at the first
 * step that fails. An install registers last, so the machine-wide path is written only once the
 * copy exists and is executable.
 */
#include "sonodeck/peer_registry.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "framework/sound_sync_block.h"
#include "platform/files.h"
#include "platform/process.h"

namespace vivix {

// Nothing is rolled back: a failure on the machine-wide key leaves the user's StructVer written.
RegStatus registerSoundPeer(Registry& reg, const std::string& programPath) {
    RegKey user;
    RegStatus st = regCreateKey(reg, RegRoot::CurrentUser, kSonoDeckKey, &user);
    if (st != kRegOk) {
        return st;
    }
    st = regSetDword(reg, user, "StructVer", kSoundSyncBlockVersion);
    if (st != kRegOk) {
        return st;
    }
    RegKey machine;
    st = regCreateKey(reg, RegRoot::LocalMachine, kSonoDeckKey, &machine);
    if (st != kRegOk) {
        return st;
    }
    return regSetString(reg, machine, "", programPath);
}

bool installSoundPeer(Registry& reg, const std::string& targetFolder, std::string& error) {
    if (targetFolder.empty()) {
        error = "no target folder given";
        return false;
    }
    const std::string self = selfExecutablePath();
    std::vector<uint8_t> image;
    // The whole image is in memory before anything is created, so an unreadable program file
    // leaves no new folder behind.
    if (self.empty() || !readFile(self, image)) {
        error = "could not read the program file \"" + self + "\"";
        return false;
    }
    if (!makeFolders(targetFolder)) {
        error = "could not create the folder \"" + targetFolder + "\"";
        return false;
    }
    const std::string target = joinPath(targetFolder, "sonodeck");
    // Mode 0755 lets every user run the copy but only its owner change it.
    if (!writeFileAtomic(target, image) || chmod(target.c_str(), 0755) != 0) {
        error = "could not write \"" + target + "\"";
        return false;
    }
    if (registerSoundPeer(reg, target) != kRegOk) {
        error = "could not register \"" + target + "\" in the registry";
        return false;
    }
    return true;
}

}  // namespace vivix
