// The user's XScreenSaver settings file (~/.xscreensaver): adding a program to its list of
// hacks and selecting it, and taking it out again. Every other line of the file stays as it was;
// the file is replaced atomically.
#pragma once

#include <string>
#include <vector>

namespace vivix {

// ~/.xscreensaver.
std::string xscreensaverFilePath();

// What the file chose before a program was selected: its "mode:" and "selected:" values, and
// whether the file existed at all.
struct XScreenSaverChoice {
    bool fileExisted = false;
    std::string mode;         // "" when the file had none
    int selected = -1;        // -1 when the file had none
    bool entryAdded = false;  // the entry was not in the list before
};

// The choice as one line of text ("1 1 3 one": existed, added, selected, mode) and back; a text
// that does not parse gives a choice of a file that existed with nothing added.
std::string encodeXScreenSaverChoice(const XScreenSaverChoice& c);
XScreenSaverChoice decodeXScreenSaverChoice(const std::string& text);

// The entries of the "programs:" list, trimmed, in order.
std::vector<std::string> xscreensaverPrograms(const std::string& fileText);

// Adds `entry` (e.g. "vivix -root") to the programs list unless it is there, and selects it in
// mode "one". `previous` receives the choice it replaced. False when the file cannot be written.
bool addXScreenSaverProgram(const std::string& file, const std::string& entry,
                            XScreenSaverChoice* previous);

// Removes every entry equal to `entry` (enabled or disabled) when `previous` says it was added;
// a selection of it goes back to `previous`, a selection after it moves up. A file that `previous`
// says did not exist is deleted again when nothing else was added to its list. True when the entry
// is gone (or the file is missing).
bool removeXScreenSaverProgram(const std::string& file, const std::string& entry,
                               const XScreenSaverChoice& previous);

}  // namespace vivix
