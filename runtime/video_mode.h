// Switching the video mode for the saver: the entry points the saver calls. Changing modes comes
// with a later stage; until then the mode is never changed (`modeChanged` stays 0).
#pragma once

namespace vivix {

struct SaverRuntime;

// Before the drawing thread starts: switch to the chosen mode, setting modeChanged when it did.
// Window thread.
void applyVideoMode(SaverRuntime& rt);

// At blanking and drawing end when modeChanged: go back to the desktop's mode. Drawing thread.
void restoreVideoMode(SaverRuntime& rt);

}  // namespace vivix
