// The displays' modes through SDL: what each display can show, what it shows now, and switching
// the saver window's display into another mode and back. The depth is never switched: the
// program's surface is always 8-bit and is converted into whatever the display shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vivix {

struct SaverFrame;

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshHz = 0;  // 0: unknown
    bool operator==(const DisplayMode&) const = default;
};

// Holds SDL's video system for a caller without a saver window (the configuration page). False
// with a reason when there is no display. Pair each successful call with releaseDisplayModes.
// Dialog thread.
bool holdDisplayModes(std::string& why);
void releaseDisplayModes();

// The displays, in SDL's order, and their names as the X server gives them. Needs SDL's video
// system (a saver frame or holdDisplayModes). Window or dialog thread.
int displayCount();
std::string displayName(int display);
// Every distinct size and refresh the display offers, largest first.
std::vector<DisplayMode> displayModes(int display);
// The display's mode on the desktop (before any switch).
bool desktopDisplayMode(int display, DisplayMode& out);
// True when some display offers more than one mode; otherwise `why` says what stops a switch
// (a virtual or nested X server offers only its one mode).
bool displayModesSwitchable(std::string& why);

// Puts the full-screen saver window of `f` on `display` in `mode`, exclusively, and takes the new
// client size into f.width and f.height. False (nothing changed) when the frame is not a
// full-screen SDL window or the display does not take the mode. Window thread.
bool switchFrameDisplayMode(SaverFrame& f, int display, const DisplayMode& mode);
// Puts the display back into the desktop's mode and the window back over every display. Done by
// the window thread at its next turn. Any thread.
void restoreFrameDisplayMode(SaverFrame& f);

}  // namespace vivix
