/*
 * Finds the settings library at run time and calls one of its two entry points, the settings or
 * the setup wizard. Both runners go through findSettingsEntry, which tries the candidate paths in
 * order and leaves the chosen library loaded. Failure becomes exit code 1.
 */
#include "runtime/settings_library.h"

#include <cctype>
#include <cstdio>

#include "config/settings_library.h"
#include "platform/loadable_library.h"
#include "platform/process.h"

namespace vivix {

std::vector<std::string> settingsLibraryCandidates(const std::string& executablePath) {
    std::string folder = ".";
    size_t slash = executablePath.rfind('/');
    // A path without a slash keeps "."; "/vivix" gives "/", where a plain cut would leave nothing.
    if (slash != std::string::npos)
        folder = executablePath.substr(0, slash == 0 ? 1 : slash);
    // A doubled slash leaves one behind: "/a//vivix" is cut to "/a/", then to "/a".
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // The root becomes an empty prefix, or the paths would begin with "//".
    std::string prefix = folder == "/" ? "" : folder;
    return {prefix + "/" VIVIX_SETTINGS_LIBRARY, prefix + "/../lib/vivix/" VIVIX_SETTINGS_LIBRARY};
}

namespace {

// The entry `name` of the first settings library that loads and has it; null (the reasons on
// stderr) when none does. The library stays loaded: Qt keeps threads and handlers of it until
// the process ends.
void* findSettingsEntry(const char* name) {
    // Printed only when every candidate fails, so a miss on the first path stays silent if the
    // second works.
    std::string reasons;
    for (const std::string& path : settingsLibraryCandidates(selfExecutablePath())) {
        std::string error;
        void* library = openLoadableLibrary(path, error);
        if (library == nullptr) {
            reasons += "\n  " + error;
            continue;
        }
        if (void* entry = findLoadableSymbol(library, name))
            return entry;
        reasons += "\n  " + path + ": not a settings library of this version";
        closeLoadableLibrary(library);
    }
    std::fprintf(stderr, "vivix: the settings cannot be opened:%s\n", reasons.c_str());
    return nullptr;
}

}  // namespace

int runSettingsLibrary(int argc, char** argv, uint64_t parentWindow) {
    // The cast is unchecked: the library's function must match SettingsEntry exactly.
    auto entry = reinterpret_cast<SettingsEntry>(findSettingsEntry(VIVIX_SETTINGS_ENTRY_NAME));
    return entry != nullptr ? entry(argc, argv, parentWindow) : 1;
}

bool isSetupProgramName(const std::string& path) {
    std::string lower = path;
    // std::tolower is undefined for negative values other than EOF, which bytes above 127 can be
    // where char is signed.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("setup.exe") != std::string::npos;
}

int runSetupLibrary(int argc, char** argv) {
    auto entry = reinterpret_cast<SetupEntry>(findSettingsEntry(VIVIX_SETUP_ENTRY_NAME));
    return entry != nullptr ? entry(argc, argv) : 1;
}

}  // namespace vivix
