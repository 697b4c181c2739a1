// The configuration program: the start and end sequence around the sheet.
#pragma once

#include <cstdint>

namespace vivix {

struct ConfigState;

// Steps 1-3 of the start: the lists emptied, the settings key, a palette engine, the shared
// block with this program's version (false, nothing shown, when it cannot be opened), the
// version records, then the display start-up as the configuration program. Dialog thread.
bool beginConfiguration(ConfigState& cs);

// Steps 5-6 of the end: the saver settings written after OK, every instance freed, the palette
// engine destroyed and the block closed. Dialog thread.
void endConfiguration(ConfigState& cs, bool accepted);

// runConfiguration: the whole program for "vivix", "/C" and "/C:<parent>" (the parent window is
// not used). The process's exit code. Once per process, main thread.
int runConfiguration(int argc, char** argv, uint64_t parentWindow);

}  // namespace vivix
