// X11 key symbols and the platform's virtual-key codes: the saver child inside a foreign window
// turns the keys the program that started it passes on into key messages.
#pragma once

#include <cstdint>

namespace vivix {

// Virtual-key code of an X11 key symbol; `sideVk` gets the left/right code for Shift, Ctrl and
// Alt and the plain code otherwise. Keys without a code give 0. Any thread.
int32_t x11KeysymToVk(uint32_t keysym, int32_t* sideVk = nullptr);

}  // namespace vivix
