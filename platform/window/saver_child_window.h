// The saver child window inside a window of the program that started it (the configuration
// program's preview area and preview window): finding it, asking it to close and passing keys on.
// Each call opens its own connection to the X display named by $DISPLAY.
#pragma once

#include <cstdint>

namespace vivix {

// The class a saver child window carries (WM_CLASS), as the original saver window class was
// named, so that its starter can find it among the children of its own window.
inline constexpr const char* kSaverWindowClass = "WindowsScreenSaverClass";

// The X11 key symbol of Esc (the "Frame Rate" command sends it).
inline constexpr uint32_t kKeysymEscape = 0xff1b;

// Whether `parent` (an X11 window id) has a saver child window directly inside it. Any thread.
bool hasSaverChild(uint64_t parent);

// Sends every saver child window directly inside `parent` a close request (WM_DELETE_WINDOW).
// True when one was found. Any thread.
bool closeSaverChild(uint64_t parent);

// Sends the saver child window inside `parent` a key press (down) or release of `keysym`. True
// when there was a child to send it to. Any thread.
bool sendKeyToSaverChild(uint64_t parent, uint32_t keysym, bool down);

}  // namespace vivix
