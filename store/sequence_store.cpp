/*
 * Converts a display's sequence to lines of a display file and loads it back from such a file or
 * from a legacy registry key. Both readers check the item count first and leave the display alone,
 * with a beep, when it is zero. Otherwise they replace the whole item list, reset the play
 * position and fill the items by their decimal index. The claimed count is limited by what the
 * source really holds before anything is allocated.
 */
#include "store/sequence_store.h"

#include <string>

#include "platform/ascii.h"
#include "platform/fixed_text.h"
#include "store/display_file.h"
#include "store/display_load.h"

namespace vivix {
namespace {

void beep(Store& store) {
    if (store.hooks.beep != nullptr) {
        store.hooks.beep(store.hooks.beepContext);
    }
}

// The section of the running display's first Sequencer instance.
std::string sequencerSection(const Store& store) {
    // Without a framework or a Sequencer instance the section name falls back to "Sequencer".
    const ModuleInstance* first =
        store.framework != nullptr ? store.framework->moduleLists[kModuleSequencer] : nullptr;
    return first != nullptr ? std::string(first->name) : std::string("Sequencer");
}

// A damaged store may claim more items than it holds; items past what the section (or key) can
// hold would only be empty names, so the count is cut there instead of allocating them (see
// docs/DEVIATIONS.md, "Sequence counts").
size_t cappedCount(int32_t claimed, size_t held) {
    // The unsigned cast turns a negative claim into a huge one, so it is cut as well: -1 becomes
    // 4294967295, and with 5 entries held the result is 5.
    const uint32_t count = uint32_t(claimed);
    return count < held ? count : held;
}

}  // namespace

void writeSequence(const Display& display, std::vector<std::string>& entries) {
    if (display.sequenceItems.empty()) {
        return;
    }
    entries.push_back("SeqItems=" + std::to_string(display.sequenceItems.size()));
    entries.push_back("OrderedPlay=" + std::to_string(uint32_t(display.orderedPlay)));
    for (size_t n = 0; n < display.sequenceItems.size(); ++n) {
        const SequenceItem& item = display.sequenceItems[n];
        const std::string number = std::to_string(n);
        entries.push_back(number + "=" + std::string(item.displayName));
        // Item 0 named "Waves" with 16 seconds and clearing on gives the lines "0=Waves" and
        // "0A=16 1".
        entries.push_back(number + "A=" + std::to_string(uint32_t(item.seconds)) + " " +
                          std::to_string(uint32_t(item.clearFirst)));
    }
}

int32_t readSequenceFile(Store& store, const ProfileSnapshot& file) {
    const std::string section = sequencerSection(store);
    const int32_t claimed = getProfileInt(file, section, "SeqItems", 0);
    if (claimed == 0) {
        beep(store);
        return 0;
    }
    size_t held = 0;
    for (const ProfileSnapshot::Section& sec : file.sections) {
        if (sameAsciiNoCase(sec.name, section)) {
            // This counts every entry of the section, including "SeqItems" and the timing lines,
            // so it is an upper bound and not the number of items. Two complete items make six
            // entries, and the claimed 2 then stands.
            held = sec.entries.size();
            break;
        }
    }
    Display& d = store.display;
    d.orderedPlay = getProfileInt(file, section, "OrderedPlay", 0);
    d.sequenceItems.assign(cappedCount(claimed, held), SequenceItem{});
    d.sequencePosition = 0;
    for (size_t n = 0; n < d.sequenceItems.size(); ++n) {
        SequenceItem& item = d.sequenceItems[n];
        const std::string number = std::to_string(n);
        setFixedText(item.displayName, sizeof item.displayName,
                     getProfileString(file, section, number, ""));
        // These defaults are copied into fields before the scan, so a number that scanIntegers
        // does not set stays at 16 seconds or clearing on.
        item.seconds = 16;
        item.clearFirst = 1;
        std::string timing = getProfileString(file, section, number + "A", "");
        // Taking the smaller size means the text is cut at 259 characters but not padded when
        // shorter.
        timing.resize(std::min<size_t>(timing.size(), 259));
        int32_t fields[2] = {item.seconds, item.clearFirst};
        scanIntegers(timing, fields, 2);
        item.seconds = fields[0];
        item.clearFirst = fields[1];
    }
    return 1;
}

int32_t readSequenceLegacy(Store& store, const RegKey& key) {
    // The caller must have set store.registry; it is used here without a null test.
    Registry& reg = *store.registry;
    uint32_t claimed = 0;
    regGetDword(reg, key, "SeqItems", claimed);
    if (claimed == 0) {
        beep(store);
        return 0;
    }
    size_t held = 0;
    std::string ignored;
    // held serves as both the index and the count: enumeration runs from 0 until a call fails, and
    // the number of successes remains.
    while (regEnumValue(reg, key, uint32_t(held), ignored) == kRegOk) {
        ++held;
    }
    Display& d = store.display;
    // Seeded with the current setting, whereas the file reader falls back to 0.
    uint32_t ordered = uint32_t(d.orderedPlay);
    regGetDword(reg, key, "OrderedPlay", ordered);
    d.orderedPlay = int32_t(ordered);
    d.sequenceItems.assign(cappedCount(int32_t(claimed), held), SequenceItem{});
    d.sequencePosition = 0;
    for (size_t n = 0; n < d.sequenceItems.size(); ++n) {
        SequenceItem& item = d.sequenceItems[n];
        const std::string number = std::to_string(n);
        // The extra byte stays zero, so a name that fills all 260 bytes is still terminated.
        char name[261] = {};
        uint32_t size = 260;
        if (regQueryValue(reg, key, number, nullptr, name, &size) == kRegOk) {
            setFixedText(item.displayName, sizeof item.displayName, name);
        }
        // Timing starts from 0 here, not from the 16 seconds and clearing on of the file format.
        uint32_t seconds = 0, clear = 0;
        regGetDword(reg, key, "T" + number, seconds);
        regGetDword(reg, key, "C" + number, clear);
        item.seconds = int32_t(seconds);
        item.clearFirst = int32_t(clear);
    }
    return 1;
}

}  // namespace vivix
