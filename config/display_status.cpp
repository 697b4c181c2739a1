#include "config/display_status.h"

#include <cstring>

#include "config/config_state.h"
#include "framework/control_source.h"
#include "palette/palette_settings.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

// The video mode record of the first display device, and where its bits per pixel sit.
constexpr const char* kDisplayModeValue = "\\.\\Display1";  // as the settings table names it
constexpr uint32_t kDisplayModeSize = 156;
constexpr size_t kDisplayModeBitsOffset = 104;

constexpr int32_t kSaverSurfaceBits = 8;

}  // namespace

bool displayFollowsSound(ConfigState& cs) {
    // From the display itself, not the block's flags, which every saver's load rewrites (see
    // docs/DEVIATIONS.md, "Sound status in the configuration program").
    const Framework& fw = cs.fw;
    for (int k = 0; k < kModuleKindCount; ++k) {
        if (fw.kindActive[size_t(k)] == 0)
            continue;
        for (const ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
            if (k == kModuleRandom && m->declared[0] != 0 && m->value[0] == 2)
                return true;
            for (int slot = 0; slot < kControlSlotCount; ++slot)
                if (m->declared[slot] != 0 && isSoundSource(m->source[slot]))
                    return true;
        }
    }
    for (int32_t* source : paletteSources(storePalette(cs.store)))
        if (source != nullptr && isSoundSource(*source))
            return true;
    return false;
}

const char* soundStatusText(bool synchronized) {
    return synchronized ? "Sound synchronized" : "Not sound synchronized";
}

int32_t colourDepthBits(ConfigState& cs) {
    if (cs.store.registry != nullptr) {
        uint8_t mode[kDisplayModeSize];
        if (readSettingsValue(cs.store, kDisplayModeValue, kRegBinary, mode, sizeof mode)) {
            uint32_t bits = 0;
            std::memcpy(&bits, mode + kDisplayModeBitsOffset, sizeof bits);
            if (bits != 0)
                return int32_t(bits > 64 ? 64 : bits);
        }
    }
    // The saver plays on its 8-bit palette surface (see docs/DEVIATIONS.md, "Colour depth").
    return cs.hooks.screenBits != nullptr ? cs.hooks.screenBits(cs.hooks.context)
                                          : kSaverSurfaceBits;
}

std::string colourDepthText(int32_t bits) {
    if (bits == 8)
        return "Vivix is configured to take advantage of all video mode dependent features.";
    // 2^bits, where 32 bits (and more) show the largest 32-bit count.
    const uint64_t colours = bits <= 0    ? 1
                             : bits >= 32 ? 4294967295u
                                          : (uint64_t(1) << uint32_t(bits));
    return "Vivix is set to run in a " + std::to_string(colours) +
           " color video mode.  Many animation features are only available in 256 color "
           "video modes.  To change the video mode that the screen saver uses, see the 'Video "
           "Mode' panel.  For more information about video modes, please consult the "
           "documentation.";
}

}  // namespace vivix
