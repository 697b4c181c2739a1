// The settings store's process-wide record: the registry connection, the settings key, the global
// saver options, the running display's own fields and the hooks other subsystems plug in. One
// record per saver or configuration program, passed explicitly, so that two can run side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "palette/palette_settings.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace vivix {

struct Store;

// The program's root word; the settings key is "Control Panel\<root word>" under the current user.
inline constexpr const char* kRootWord = "Screen Saver.Vivix";

// Special display names.
inline constexpr const char* kTestingDisplayName = "Testing Current Settings";
inline constexpr const char* kRandomDisplayName = "[R] Saved Sound Settings";
inline constexpr const char* kDefaultDisplayFormat = "[D] %s";  // with a module kind name
inline constexpr const char* kCaptureDisplayFormat = "Capture #%d";
inline constexpr const char* kScratchDisplayName = "Scratch";
inline constexpr const char* kPreviewDisplayName = "Preview";

// The global saver options, all signed 32-bit. The initialisers are the built-in values.
struct SaverSettings {
    int32_t priorityClass = 0x40;  // "Priority": 0x80 High, 0x20 Normal, 0x40 Low
    int32_t quickPreview = 1;      // "Preview"
    int32_t lowerResolution = 1;   // "SlowCPU"
    int32_t showTrackInfo = 0;     // "ShowInfo"
    int32_t titleSeconds = 0;      // "ShowName": 0..120, 0 = not shown
    int32_t autoRunSoundPeer = 0;  // "AutoRun"
    int32_t autoGain = 1;          // "AutoGain"
    int32_t blankTimeout = 241;    // "BlankTimeout": minutes, 241 = never
    int32_t captureScale = 100;    // "CaptureScale": percent
    int32_t captureTile = 0;       // "CaptureTile"
    int32_t homingRate = 10;       // "HomingRate": 0..1000, 1000 = no homing
    int32_t durationMod = 0;       // "DurationMod": -100..100 seconds
    int32_t disableMouse = 0;      // "DisableMouse"
    int32_t speed = 0;             // "Speed": 0..30, "Fast" to "Slow"
    int32_t gracePeriod = 6;       // the system's "ScreenSaverGracePeriod", 0..900 seconds
};

// One entry of a sequence: a saved display, how long it plays, whether the screen is cleared.
inline constexpr int kSequenceNameSize = 128;  // 127 characters and the terminating zero
struct SequenceItem {
    char displayName[kSequenceNameSize] = {};
    int32_t seconds = 0;
    int32_t clearFirst = 0;
};

// The running display's own fields. Its module instances live in the framework record's lists
// and its palette settings in the palette engine.
struct Display {
    std::string name;        // current display name (up to 255 characters)
    int32_t clearFirst = 1;  // clear the screen before the display starts
    // The sequence of a display whose module is the Sequencer. sequenceCount is
    // sequenceItems.size(); sequencePosition is the next item to play (0 after every load).
    std::vector<SequenceItem> sequenceItems;
    uint32_t sequencePosition = 0;
    int32_t orderedPlay = 0;  // 1: in list order; 0: random order
};

// Hooks the rest of the program plugs into the store. Every one may stay null.
struct StoreHooks {
    // Binds the plug-in library named by instance.pluginPath (the plug-in binding; the saver's is
    // bindPlugInFromFolder, store/plugin_folder.h), given pluginContext. Null, or a false result,
    // makes the display load fail with 0.
    bool (*loadPluginLibrary)(Store& store, ModuleInstance& instance) = nullptr;
    void* pluginContext = nullptr;
    // The processor speed in MHz from setup's speed test; null or 0: not measured (speed class 0).
    uint32_t (*processorMhz)() = nullptr;
    // A short beep (an empty sequence on load), given beepContext.
    void (*beep)(void* context) = nullptr;
    void* beepContext = nullptr;
    // Starts the saver for a test run ("/S") and waits up to 1000 ms for it to become idle. Null:
    // the running executable is started with "/S" and given 1000 ms.
    bool (*startTestSaver)(Store& store) = nullptr;
};

// Threads: one at a time. In the saver, the window thread while no drawing thread runs (at the
// window's creation and destruction) and the drawing thread while it runs (starting and joining
// it orders the two); in the configuration program, its dialog thread. Only the registry
// connection may be shared with other threads (it locks itself), so a value may be written from
// any thread (the breadcrumb's "Exception") once `registry` and `rootWord` are set; the files the
// store reads and writes are not locked against other threads or processes, but every file lands
// whole.
struct Store {
    Registry* registry = nullptr;  // the process's registry connection
    Framework* framework =
        nullptr;  // module lists, palette engine (framework->palette), sound block
    std::string rootWord = kRootWord;
    bool ntFamily = true;  // the grace period lives under the NT family's Winlogon key

    // Whether the settings key existed when initSettingsKey ran; and whether prepareFirstStart
    // has done setup's per-user part because it did not.
    bool settingsKeyExisted = false;
    bool firstStartPrepared = false;

    SaverSettings settings;
    Display display;

    // The test-run protocol: a test run is under way, "Active" as it was before, the saver started.
    bool testRunActive = false;
    std::string testRunKeptActive;
    ProcessHandle testRunProcess;

    // While a capture is being saved: the colours currently shown, written as the custom palette.
    const CustomColor* captureColors = nullptr;

    // Palette settings used when the framework has no palette engine (nothing then plays them).
    PaletteSettings sparePalette;

    StoreHooks hooks;
};

// The palette settings loads write and saves read: the engine's, or the spare set without one.
PaletteSettings& storePalette(Store& store);

}  // namespace vivix
