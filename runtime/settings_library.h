// Opening the settings, which live in a library of their own so that the saver never maps Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vivix {

// Where the settings library is looked for: beside the executable (a build folder), then in
// ../lib/vivix from it (an installed program).
std::vector<std::string> settingsLibraryCandidates(const std::string& executablePath);

// Loads the settings library and runs the settings in it; the process's exit code, or 1 with a
// line on stderr when no library could be loaded. Main thread.
int runSettingsLibrary(int argc, char** argv, uint64_t parentWindow);

// True when the program's own path, in lower case, contains "setup.exe": it is the installer.
bool isSetupProgramName(const std::string& path);

// The installer's wizard from the same library; the process's exit code (1 with a line on
// stderr when no library could be loaded). Main thread.
int runSetupLibrary(int argc, char** argv);

}  // namespace vivix
