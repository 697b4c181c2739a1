// What the display chooser (and the editor) tells about the edited display and the screen: the
// sound status and the colour-depth text.
#pragma once

#include <cstdint>
#include <string>

namespace vivix {

struct ConfigState;

// True when the edited display follows sound: a declared control of an active instance or a
// palette control on a sound source, or an active Random instance whose slot 0 is 2.
bool displayFollowsSound(ConfigState& cs);

// "Sound synchronized" or "Not sound synchronized".
const char* soundStatusText(bool synchronized);

// The bits per pixel the saver plays in: the saved video mode's ("\\.\Display1") when one is
// stored, else the screen's (the hook, or 8: the saver's palette surface).
int32_t colourDepthBits(ConfigState& cs);

// The status text for a depth: all features at 8 bits, else the video-mode advice with 2^bits
// colours (4294967295 for 32 bits and more).
std::string colourDepthText(int32_t bits);

}  // namespace vivix
