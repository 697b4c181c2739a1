// Help: the program's own HTML pages, one per topic, installed in the Windows folder's help
// folder and shown in a help window with links between the pages.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace vivix {

struct ConfigState;

// The help topics of the pages.
inline constexpr uint32_t kHelpSound = 0x200;
inline constexpr uint32_t kHelpChooseDisplay = 0x201;
inline constexpr uint32_t kHelpStandardPalette = 0x202;
inline constexpr uint32_t kHelpVideoMode = 0x203;
inline constexpr uint32_t kHelpCustomPalette = 0x204;
inline constexpr uint32_t kHelpAuxiliary = 0x205;
inline constexpr uint32_t kHelpEditDisplays = 0x206;
inline constexpr uint32_t kHelpModules = 0x207;
inline constexpr uint32_t kHelpCreateDisplay = 0x209;
inline constexpr uint32_t kHelpSequencer = 0x20A;

// The page of a topic inside the help folder ("/Vivix/Configuration Dialog/Sound.htm"); any
// other topic gives the start page "/QuorvaneHelp.htm".
std::string helpTopicPath(uint32_t topic);

// The help folder: "help" in the Windows folder.
std::string helpFolder();

// Writes the pages built into the program into `folder` where they are missing. True when every
// page is there afterwards. Dialog thread.
bool installHelpPages(const std::string& folder);

// Shows the topic's page in the help window (made once, then raised). When the page is missing
// and cannot be installed, asks "HTML Help not installed!" and, on Yes, opens the help folder in
// the desktop's file manager. Dialog thread.
void showHelp(ConfigState& cs, QWidget* parent, uint32_t topic);

// The help window while one is open (tests look at its page), else null.
QWidget* helpWindow(ConfigState& cs);

}  // namespace vivix
