#include "runtime/settings_library.h"

#include <cstdio>

#include "config/settings_library.h"
#include "platform/loadable_library.h"
#include "platform/process.h"

namespace vivix {

std::vector<std::string> settingsLibraryCandidates(const std::string& executablePath) {
    std::string folder = ".";
    size_t slash = executablePath.rfind('/');
    if (slash != std::string::npos)
        folder = executablePath.substr(0, slash == 0 ? 1 : slash);
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string prefix = folder == "/" ? "" : folder;
    return {prefix + "/" VIVIX_SETTINGS_LIBRARY, prefix + "/../lib/vivix/" VIVIX_SETTINGS_LIBRARY};
}

int runSettingsLibrary(int argc, char** argv, uint64_t parentWindow) {
    std::string reasons;
    for (const std::string& path : settingsLibraryCandidates(selfExecutablePath())) {
        std::string error;
        void* library = openLoadableLibrary(path, error);
        if (library == nullptr) {
            reasons += "\n  " + error;
            continue;
        }
        auto entry =
            reinterpret_cast<SettingsEntry>(findLoadableSymbol(library, VIVIX_SETTINGS_ENTRY_NAME));
        if (entry == nullptr) {
            reasons += "\n  " + path + ": not a settings library of this version";
            closeLoadableLibrary(library);
            continue;
        }
        // Qt keeps threads and handlers of the library until the process ends: never closed.
        return entry(argc, argv, parentWindow);
    }
    std::fprintf(stderr, "vivix: the settings cannot be opened:%s\n", reasons.c_str());
    return 1;
}

}  // namespace vivix
