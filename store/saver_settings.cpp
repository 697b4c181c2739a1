/*
 * Moves the global saver options between store.settings and the registry. One name-to-member table
 * drives both directions, so reading and writing cover the same raw values, while speed and the
 * grace period are handled apart because they are stored differently. Reading applies defaults
 * first and then lets each value found overwrite its field. Both directions do nothing without a
 * registry connection, and both go through the number helpers of the settings key, which open that
 * key anew for each value.
 */
#include "store/saver_settings.h"

#include <string>

#include "store/settings_key.h"

namespace vivix {
namespace {

// The 4-byte raw values under the settings key and the fields they hold.
struct SettingsValue {
    const char* name;
    int32_t SaverSettings::*field;
};
// Adding a row here makes an option both read and written. The pointer to member lets the loops
// reach the field in whichever SaverSettings they hold.
constexpr SettingsValue kSettingsValues[] = {
    {"Priority", &SaverSettings::priorityClass},    {"Preview", &SaverSettings::quickPreview},
    {"SlowCPU", &SaverSettings::lowerResolution},   {"ShowInfo", &SaverSettings::showTrackInfo},
    {"ShowName", &SaverSettings::titleSeconds},     {"AutoRun", &SaverSettings::autoRunSoundPeer},
    {"AutoGain", &SaverSettings::autoGain},         {"BlankTimeout", &SaverSettings::blankTimeout},
    {"CaptureScale", &SaverSettings::captureScale}, {"CaptureTile", &SaverSettings::captureTile},
    {"HomingRate", &SaverSettings::homingRate},     {"DurationMod", &SaverSettings::durationMod},
    {"DisableMouse", &SaverSettings::disableMouse},
};

constexpr const char* kGracePeriodValue = "ScreenSaverGracePeriod";

// Ordinary decimal parsing: leading blanks, an optional sign, digits; saturates instead of
// overflowing.
int32_t parseDecimal(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    int64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        n = n * 10 + (*text - '0');
        // Clamping after each digit keeps n far from the 64-bit limit however long the text is.
        // The cap is 2147483648, one above INT32_MAX, so that "-2147483648" still comes out
        // exactly; the positive case is cut to 2147483647 at the return.
        if (n > int64_t(INT32_MAX) + 1) {
            n = int64_t(INT32_MAX) + 1;
        }
    }
    n = negative ? -n : n;
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

}  // namespace

const char* winlogonKeyPath(bool ntFamily) {
    return ntFamily ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"
                    : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Winlogon";
}

int32_t speedClassForMhz(uint32_t mhz) {
    if (mhz < 201) {
        return 0;
    }
    if (mhz <= 233) {
        return 3;
    }
    if (mhz <= 300) {
        return 5;
    }
    return 6;
}

void setProcessStartDefaults(SaverSettings& settings) {
    settings = SaverSettings{};
    settings.showTrackInfo = 0;
    settings.titleSeconds = 0;
    settings.autoRunSoundPeer = 0;
    settings.homingRate = 1000;
    settings.lowerResolution = 1;
    settings.autoGain = 1;
    settings.gracePeriod = 7;
    settings.speed = 0;
}

void readSaverSettings(Store& store) {
    SaverSettings& s = store.settings;
    if (store.registry == nullptr) {
        return;
    }
    Registry& reg = *store.registry;
    RegKey key;
    // If the key does not open, the fields keep what they held, for example homingRate 1000 from
    // setProcessStartDefaults; if it opens without "HomingRate", the result is 10.
    if (regOpenKey(reg, RegRoot::CurrentUser, settingsKeyPath(store), &key) == kRegOk) {
        s.showTrackInfo = 0;
        s.autoRunSoundPeer = 0;
        s.titleSeconds = 0;
        s.homingRate = 10;
        s.lowerResolution = 1;
        s.autoGain = 1;
        for (const SettingsValue& v : kSettingsValues) {
            readSettingsNumber(store, v.name, s.*v.field);
        }
    }

    s.gracePeriod = store.ntFamily ? 6 : 0;
    RegKey winlogon;
    if (regOpenKey(reg, RegRoot::LocalMachine, winlogonKeyPath(store.ntFamily), &winlogon) ==
        kRegOk) {
        // The query may fill at most 32 of the 33 zeroed bytes, so parseDecimal finds a
        // terminating zero even when the stored text has none.
        char text[33] = {};
        uint32_t size = 32;
        if (regQueryValue(reg, winlogon, kGracePeriodValue, nullptr, text, &size) == kRegOk) {
            // A value that exists but starts with no digits parses as 0 and replaces the default
            // of 6.
            s.gracePeriod = parseDecimal(text);
        }
    }

    int32_t speed = 0;
    if (readSettingsNumber(store, "Speed", speed)) {
        s.speed = speed;
    } else {
        s.speed = speedClassForMhz(store.hooks.processorMhz ? store.hooks.processorMhz() : 0);
    }
}

void writeSaverSettings(Store& store) {
    if (store.registry == nullptr) {
        return;
    }
    Registry& reg = *store.registry;
    RegKey key;
    // The key is created here because writeSettingsNumber opens an existing key and does not
    // create one. On failure the grace period is not written either.
    if (regCreateKey(reg, RegRoot::CurrentUser, settingsKeyPath(store), &key) != kRegOk) {
        return;
    }
    for (const SettingsValue& v : kSettingsValues) {
        writeSettingsNumber(store, v.name, store.settings.*v.field, kRegBinary);
    }
    RegKey winlogon;
    if (regCreateKey(reg, RegRoot::LocalMachine, winlogonKeyPath(store.ntFamily), &winlogon) ==
        kRegOk) {
        regSetString(reg, winlogon, kGracePeriodValue, std::to_string(store.settings.gracePeriod));
    }
    writeSettingsNumber(store, "Speed", store.settings.speed, kRegDword);
}

}  // namespace vivix
