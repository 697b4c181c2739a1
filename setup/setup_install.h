// The installer's work, apart from its pages: the wizard's state, the main copy and the whole
// installation, with every question, message and started program going through hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/framework.h"
#include "framework/sound_sync_block.h"
#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "store/store.h"
#include "store/video_modes.h"

namespace vivix {

// The product name and the shortcut group.
inline constexpr const char* kProductName = "The Vivixian Screen Saver";
// The saver file in the system folder.
inline constexpr const char* kSaverFileName = "VIVIX.SCR";
// The settings library, copied beside each copy of the program.
inline constexpr const char* kSettingsLibraryName = "libvivix-settings.so";

// The wizard's state, kept across its pages.
struct SetupState {
    std::string installDir;
    std::string peerDir;
    bool installStarter = false;
    bool desktopConfigLink = false;
    bool makeDefaultSaver = false;
    bool installSamples = false;
    bool savedDisplaysLink = false;
    bool defaultVideoMode = false;
    bool installPeer = false;
    bool installPlugIn = false;
    bool peerDefaultCd = false;
    bool peerDefaultMedia = false;
};

// Where the installation meets the user and the system. Null entries do nothing (tests leave
// out what they do not watch).
struct SetupHooks {
    // The progress text and bar.
    std::function<void(const std::string& text, int percent)> progress;
    // A message box with OK: text, caption.
    std::function<void(const std::string& text, const std::string& caption)> message;
    // Starts a program with its arguments; false when it cannot be started.
    std::function<bool(const std::string& path, const std::vector<std::string>& args)> start;
    // Waits (the pause before the last attempt at the saver file).
    std::function<void(uint32_t ms)> sleep;
    // The processor's speed in MHz (0: not measured).
    std::function<uint32_t()> processorMhz;
    // The displays and their modes, for the default video mode.
    VideoModeSource videoModes;
    // Tells the desktop that menus and file types changed.
    std::function<void()> refreshDesktop;
};

// The installer's process-wide record: the registry, a store with every built-in kind (the
// conversion of older displays loads and saves them) and the paths it installs from.
struct SetupEnv {
    Registry registry;
    bool haveRegistry = false;
    Clock clock;
    Framework fw;
    SoundSyncBlock block{};
    PaletteEngine* engine = nullptr;
    Store store;
    std::string sourceFolder;  // the folder the setup program runs from
    std::string programPath;   // the running executable (what is copied as the saver)
    SetupHooks hooks;

    SetupEnv() = default;
    ~SetupEnv();
    SetupEnv(const SetupEnv&) = delete;
    SetupEnv& operator=(const SetupEnv&) = delete;
};

// Readies env over the registry at registryPath ("" the default one): the framework with its
// kinds, the palette engine, the store and its settings key. Main thread.
bool initSetupEnv(SetupEnv& env, const std::string& registryPath = {});

// Fills installDir and peerDir with their defaults when empty: "VivixDir", else the program
// files folder + "/Vivix"; the folder of the peer's registered program, else the program files
// folder + "/SonoDeck".
void fillSetupDefaults(SetupEnv& env, SetupState& state);

// The slogan of a "Slogan.TXT": its first 256 bytes cut at the first byte below 32 or above 122.
std::string sloganFromText(const std::string& bytes);

// The main copy; true when the saver file was copied into the system folder.
bool mainCopy(SetupEnv& env, const SetupState& state);

// The whole installation (the "Install" button); false (with the "Install Problem..." message
// shown) when the main copy failed.
bool runInstallation(SetupEnv& env, const SetupState& state);

// The XScreenSaver programs entry for the installed saver: the label "Vivix", its system-folder
// path (blanks escaped) and "-root".
std::string xscreensaverEntry();

}  // namespace vivix
