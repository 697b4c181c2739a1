// The command modes the saver frame understands: the classic screen-saver switches, the
// XScreenSaver conventions and our own tools. Parsing is pure; acting on the result is the
// caller's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vivix {

enum class CommandMode : uint8_t {
    Configure,       // no arguments, or /C[:parent]
    Run,             // /S [display file [extra word]]
    Preview,         // /P id, /P<id>, /P:id, /L id: draw inside the parent window `windowId`
    ChangePassword,  // /A [parent]
    Root,            // -root: into $XSCREENSAVER_WINDOW when set, else full screen
    WindowId,        // -window-id ID: inside the foreign window `windowId`
    Window,          // -window: an ordinary window, for trying things out
    Render,          // --render ...: headless renderer, arguments in `passThrough`
    Registry,        // --registry ...: registry tool, arguments in `passThrough`
    ListKinds,       // --list-kinds: the kinds --render --kind plays
    ListControls,    // --list-controls KIND: that kind's controls; the kind in `passThrough`
    Version,         // --version
    Help,            // --help, -h, /?
    Error,           // unknown or malformed switch; `error` says what
};

struct CommandLine {
    CommandMode mode = CommandMode::Configure;
    uint64_t windowId = 0;     // Preview, WindowId; Configure and ChangePassword parent or 0
    bool windowIdHex = false;  // the id was given in hexadecimal (and is reported so)
    std::string displayFile;   // Run: the word after the switch, if any
    std::string extraWord;     // Run: the word after that, if any
    std::vector<std::string> passThrough;  // Render, Registry: everything after the switch
    std::string error;                     // Error: one line for the user
};

// Parses the arguments after the program name. Switches ignore case and may start with '/', '-'
// or "--". Any thread.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Reads a window id: decimal, or hexadecimal with 0x; 0 and malformed text give false. `hex`
// (may be null) tells which it was.
bool parseWindowId(const std::string& text, uint64_t& id, bool* hex = nullptr);

// The window -root draws into: $XSCREENSAVER_WINDOW's id when it holds one, else 0 (full screen);
// `hex` (may be null) tells whether it was written in hexadecimal.
uint64_t rootTargetWindow(const char* xscreensaverWindow, bool* hex = nullptr);

// The --help text listing every mode and flag.
std::string usageText();

}  // namespace vivix
