/*
 * Saves the running display as a text profile file and loads such files back. A save makes the
 * name safe, writes the sections to a temporary file and renames it into place. A load opens with
 * beginDisplayLoad, checks the file, empties the module lists and then reads instances and palette
 * from one snapshot; a file without a "Magic" number goes through the legacy tree instead. Once
 * beginDisplayLoad has run, each return must first call endDisplayLoad. Writer and reader share
 * one rule: a control at its defaults is not written, so the reader sets the defaults before it
 * scans a line.
 */
#include "store/display_file.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "framework/controls.h"
#include "framework/module_lists.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/fixed_text.h"
#include "platform/profile.h"
#include "store/display_load.h"
#include "store/legacy_display.h"
#include "store/old_display_file.h"
#include "store/saved_displays.h"
#include "store/sequence_store.h"
#include "store/settings_key.h"

namespace vivix {
namespace {

// The slash is left out, so a safe name cannot lead into another folder.
constexpr const char* kSafePunctuation = "$%'-_@ ~`!(){.}^#&+,;=[]";

// The platform's value buffers: control lines are read with 80 characters, paths with 260 (each
// including the terminating zero).
constexpr size_t kControlLineChars = 79;

// The custom palette as 24 struct entries: 23 of 10 colours (30 bytes) and one of 6 (18 bytes).
constexpr int kCustomEntryCount = 24;
// Entry n starts at colour n * 10, the short last one too: entry 23 covers colours 230 to 235.
constexpr int kColorsPerCustomEntry = 10;

// Three bytes per colour. Writer and reader both take the size from here, so that they agree on
// the short last entry.
uint32_t customEntryBytes(int n) {
    return n < kCustomEntryCount - 1 ? 30u : 18u;
}

// The order of the five numbers must match the one in scanControl. Source 2, value -5, range 0 to
// 100 and sense 1 give "2 -5 0 100 1".
std::string controlText(int32_t source, int32_t value, int32_t rangeLo, int32_t rangeHi,
                        int32_t sense) {
    return std::to_string(source) + " " + std::to_string(value) + " " + std::to_string(rangeLo) +
           " " + std::to_string(rangeHi) + " " + std::to_string(sense);
}

// Goes through unsigned, so -1 is written as "4294967295", while controlText keeps the minus sign.
std::string numberText(int32_t value) {
    return std::to_string(uint32_t(value));  // "%lu"
}

// The five numbers of a control line, each keeping its default when it does not scan.
void scanControl(std::string text, int32_t& source, int32_t& value, int32_t& rangeLo,
                 int32_t& rangeHi, int32_t& sense) {
    // Five numbers of at most 11 characters and four spaces make 59, so a line from controlText is
    // never cut. In a longer line a number that crosses the limit scans as its leading digits.
    if (text.size() > kControlLineChars) {
        text.resize(kControlLineChars);
    }
    // scanIntegers writes only the fields it could scan, so the array is loaded with the current
    // values first. "7 20" changes source and value and keeps range and sense; an empty text
    // changes nothing.
    int32_t fields[5] = {source, value, rangeLo, rangeHi, sense};
    scanIntegers(text, fields, 5);
    source = fields[0];
    value = fields[1];
    rangeLo = fields[2];
    rangeHi = fields[3];
    sense = fields[4];
}

// The lines of one instance's section.
std::vector<std::string> instanceEntries(const Store& store, const ModuleInstance& m) {
    // readInstances takes a section as present only when "Used" is not zero, so an instance
    // without this line would be lost on loading.
    std::vector<std::string> lines{"Used=1"};
    // The sequence lives in store.display and not in the instance, and a Sequencer section carries
    // no paths or controls.
    if (m.kind == kModuleSequencer) {
        writeSequence(store.display, lines);
        return lines;
    }
    // An empty path needs no line, because the reader's fallback for a missing key is the empty
    // text.
    if (m.path[0] != 0) {
        lines.push_back("Path=" + fixedText(m.path, sizeof m.path));
    }
    if (m.pluginPath[0] != 0) {
        lines.push_back("PluginPath=" + fixedText(m.pluginPath, sizeof m.pluginPath));
    }
    for (int s = 0; s < kControlSlotCount; ++s) {
        if (m.declared[s] == 0) {
            continue;
        }
        // One differing number is enough to write the whole line, with all five. A control left at
        // its defaults has no line and so takes whatever defaults the module has when the display
        // is loaded.
        if (m.source[s] != m.defaultSource[s] || m.value[s] != m.defaultValue[s] ||
            m.rangeLo[s] != m.defaultRangeLo[s] || m.rangeHi[s] != m.defaultRangeHi[s] ||
            m.sense[s] != m.defaultSense[s]) {
            lines.push_back(
                fixedText(m.controlName[s], kControlNameSize) + "=" +
                controlText(m.source[s], m.value[s], m.rangeLo[s], m.rangeHi[s], m.sense[s]));
        }
    }
    return lines;
}

// The effect lines are written in every case, the control lines only where they differ from the
// table. The channel prefix stands before "Effect" but after a control's stored name, and
// readPalette builds its keys the same way.
std::vector<std::string> paletteEntries(const PaletteSettings& p) {
    std::vector<std::string> lines;
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        lines.push_back(std::string(kPaletteChannelPrefix[c]) +
                        "Effect=" + numberText(p.effect[c]));
    }
    for (int k = 0; k < kPaletteControlCount; ++k) {
        const PaletteControlSpec& row = kPaletteControlSpecs[k];
        for (int c = 0; c < kPaletteChannelCount; ++c) {
            const PaletteControl& pc = p.controls[c][k];
            if (pc.source != row.source || pc.value != row.value || pc.rangeLo != row.rangeLo ||
                pc.rangeHi != row.rangeHi || pc.sense != row.sense) {
                lines.push_back(std::string(row.storedName) + kPaletteChannelPrefix[c] + "=" +
                                controlText(pc.source, pc.value, pc.rangeLo, pc.rangeHi, pc.sense));
            }
        }
    }
    return lines;
}

// Writes every section of the running display into `file`, which does not exist yet.
bool writeSections(Store& store, const std::string& file) {
    // The load only tests this number for being non-zero; without it the file would be taken for
    // the binary format.
    bool ok = writeIniNumber("Header", "Magic", kDisplayFileMagic, file);
    // Without a framework there are no instances to write, but the header and the palette still
    // are.
    if (store.framework != nullptr) {
        for (int k = 0; ok && k < kModuleKindCount; ++k) {
            // Both loops test ok, so the first section that fails to write ends them and the save
            // is given up.
            for (const ModuleInstance* m = store.framework->moduleLists[k]; ok && m != nullptr;
                 m = m->next) {
                // The reader looks for the kind's name, then the same name with 1, 2 and so on. An
                // instance name outside that pattern, or one after a gap, would not be found
                // again.
                const std::string section = fixedText(m->name, sizeof m->name);
                ok = writeProfileSection(section, instanceEntries(store, *m), file);
            }
        }
    }
    const PaletteSettings& p = storePalette(store);
    ok = ok && writeProfileSection("Palette", paletteEntries(p), file);
    // The custom colours are only written when at least one channel uses them.
    bool usesCustom = false;
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        usesCustom = usesCustom || p.effect[c] == kEffectCustom;
    }
    if (ok && usesCustom) {
        // Captured colours, when there are any, are saved in place of the palette's own.
        const CustomColor* colors =
            store.captureColors != nullptr ? store.captureColors : p.custom.data();
        for (int n = 0; n < kCustomEntryCount; ++n) {
            uint8_t bytes[30] = {};
            const uint32_t size = customEntryBytes(n);
            // 30 / 3 gives 10 colours and 18 / 3 gives 6, so the highest index read is 23 * 10 + 5
            // = 235.
            for (uint32_t i = 0; i < size / 3; ++i) {
                const CustomColor& color = colors[n * kColorsPerCustomEntry + int(i)];
                bytes[3 * i] = color.red;
                bytes[3 * i + 1] = color.green;
                bytes[3 * i + 2] = color.blue;
            }
            if (!writeProfileStruct("Palette", "Custom" + std::to_string(n), bytes, size, file)) {
                break;  // as the original did: the entries written so far stay
            }
        }
    }
    return ok && writeIniNumber("Header", "ClearFirst", uint32_t(store.display.clearFirst), file);
}

// The text format's instance sections. False when a PlugIn library could not be bound (the
// load then ends with 0); `found` tells whether any instance section was there.
bool readInstances(Store& store, const ProfileSnapshot& file, bool& found) {
    // The caller has ruled out a null framework and emptied the lists, so what stands in them
    // afterwards comes from this file.
    Framework& fw = *store.framework;
    for (int32_t k = 0; k < kModuleKindCount; ++k) {
        const std::string kindName = moduleKindName(k);
        std::string section = kindName;
        // The first section has the bare kind name and the next ones end in 1, 2 and so on. The
        // first with "Used" missing or 0 ends the kind, so sections after a gap are not read.
        for (uint32_t number = 0; getProfileInt(file, section, "Used", 0) != 0;) {
            ModuleInstance* m = addModuleInstance(fw, k);
            if (m == nullptr) {
                break;  // a kind this build cannot create does not count as found
            }
            found = true;
            if (k == kModuleSequencer) {
                readSequenceFile(store, file);
                // Kinds with a lower index may have been loaded by now and are dropped here; the
                // break after the loop keeps the later ones from being read.
                freeOtherKinds(store, k);
            } else {
                setFixedText(m->path, sizeof m->path, getProfileString(file, section, "Path", ""));
                if (k == kModulePlugIn) {
                    setFixedText(m->pluginPath, sizeof m->pluginPath,
                                 getProfileString(file, section, "PluginPath", ""));
                    // On failure bindPluginLibrary has already taken the instance out of its list,
                    // so m must not be used after this.
                    if (!bindPluginLibrary(store, *m)) {
                        return false;
                    }
                }
                for (int s = 0; s < kControlSlotCount; ++s) {
                    if (m->declared[s] == 0) {
                        continue;
                    }
                    // The defaults go in first because the writer leaves out unchanged controls
                    // and scanControl keeps each number it cannot scan. A line "3 50" gives source
                    // 3 and value 50 with the default range and sense.
                    m->source[s] = m->defaultSource[s];
                    m->value[s] = m->defaultValue[s];
                    m->rangeLo[s] = m->defaultRangeLo[s];
                    m->rangeHi[s] = m->defaultRangeHi[s];
                    m->sense[s] = m->defaultSense[s];
                    const std::string key = fixedText(m->controlName[s], kControlNameSize);
                    scanControl(getProfileString(file, section, key, ""), m->source[s], m->value[s],
                                m->rangeLo[s], m->rangeHi[s], m->sense[s]);
                }
                // Until here the numbers stand as the file gave them, so this has to follow the
                // loop over the slots.
                clampControlRanges(*m);
            }
            ++number;
            section = kindName + std::to_string(number);
        }
        // Set for kinds without a section too, which clears a flag left from the display before.
        fw.kindActive[k] = fw.moduleLists[k] != nullptr ? 1 : 0;
        if (k == kModuleSequencer && fw.moduleLists[k] != nullptr) {
            break;  // a Sequencer display holds the Sequencer alone
        }
    }
    return true;
}

// Works from the general to the particular: reset the palette, apply what holds for the three
// channels, then let each channel's own keys override it.
void readPalette(Store& store, const ProfileSnapshot& file) {
    PaletteSettings& p = storePalette(store);
    resetStorePalette(store);
    // "AllEffect" is only the fallback for the channels' own "Effect" keys, read at the end. With
    // AllEffect=4 and one channel's Effect=7, that channel gets 7 and the other two keep 4. The
    // writer above does not store "AllEffect", so its files take the value from the reset palette.
    const int32_t all = getProfileInt(file, "Palette", "AllEffect", p.effect[0]);
    p.allEffect = all;
    p.effect = {all, all, all};

    // The colours are gathered here and copied only when every entry could be read, so a missing
    // or bad entry never leaves a half-replaced palette.
    std::array<uint8_t, kPaletteEntryCount * 3> scratch{};
    bool complete = true;
    for (int n = 0; complete && n < kCustomEntryCount; ++n) {
        // Entry n starts at byte n * 30. The last one starts at 690 and takes 18 bytes, so scratch
        // must hold at least 708.
        complete =
            getProfileStruct(file, "Palette", "Custom" + std::to_string(n),
                             scratch.data() + n * kColorsPerCustomEntry * 3, customEntryBytes(n));
    }
    if (complete) {
        for (int i = 0; i < kPaletteEntryCount; ++i) {
            p.custom[size_t(i)] = CustomColor{scratch[size_t(3 * i)], scratch[size_t(3 * i + 1)],
                                              scratch[size_t(3 * i + 2)], 1};
        }
    }

    for (int k = 0; k < kPaletteControlCount; ++k) {
        const PaletteControlSpec& row = kPaletteControlSpecs[k];
        for (int c = 0; c < kPaletteChannelCount; ++c) {
            PaletteControl& pc = p.controls[c][k];
            // The table values go in before the scan, as the writer stores only controls that
            // differ from them.
            pc.value = row.value;
            pc.source = row.source;
            pc.rangeLo = row.rangeLo;
            pc.rangeHi = row.rangeHi;
            pc.sense = row.sense;
            const std::string key = std::string(row.storedName) + kPaletteChannelPrefix[c];
            scanControl(getProfileString(file, "Palette", key, ""), pc.source, pc.value, pc.rangeLo,
                        pc.rangeHi, pc.sense);
        }
    }
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        p.effect[c] = getProfileInt(file, "Palette",
                                    std::string(kPaletteChannelPrefix[c]) + "Effect", p.effect[c]);
    }
}

}  // namespace

// Works byte by byte in place, so the length changes only for an empty name, which becomes "_". A
// safe name comes out unchanged, so callers may apply this before writeDisplayFile applies it
// again.
std::string makeSafeDisplayName(std::string_view name) {
    std::string safe(name);
    bool onlyDots = true;
    for (char& ch : safe) {
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool digit = ch >= '0' && ch <= '9';
        // strchr also finds the terminating zero of its string, so without the separate test a
        // zero byte inside the name would count as permitted.
        if (!letter && !digit && (ch == 0 || std::strchr(kSafePunctuation, ch) == nullptr)) {
            ch = '_';
        }
        // Looks at the character after replacement. An empty name leaves onlyDots true, but it
        // would get no underscore from the assign below, hence its own case.
        onlyDots = onlyDots && ch == '.';
    }
    // "", "." and ".." would name the hidden files ".VVX", "..VVX" and "...VVX".
    if (safe.empty()) {
        return "_";
    }
    if (onlyDots) {
        safe.assign(safe.size(), '_');
    }
    return safe;
}

// Like the platform's formatted scan, an overlong number wraps modulo 2^32 (computed unsigned, so
// without undefined behaviour); this is also how the "%lu" the writer uses for negative values
// reads back.
int scanIntegers(std::string_view text, int32_t* out, int count) {
    size_t pos = 0;
    int scanned = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (scanned < count) {
        while (pos < text.size() && isSpace(text[pos])) {
            ++pos;
        }
        bool negative = false;
        // The digit must follow the sign directly, so "- 5" stops the scan.
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negative = text[pos] == '-';
            ++pos;
        }
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') {
            // out[scanned] and the fields after it stay untouched, which is how scanControl keeps
            // its defaults.
            break;
        }
        uint32_t n = 0;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            // Wraps in 32 bits: "4294967295" ends as all bits set, which is -1 once signed, and
            // "4294967301" ends as 5.
            n = n * 10u + uint32_t(text[pos] - '0');
        }
        // Negating the unsigned value also covers "-2147483648", whose positive counterpart does
        // not fit an int32_t. No white space is demanded after the digits, so "12-3" scans as 12
        // and -3.
        out[scanned++] = int32_t(negative ? 0u - n : n);
    }
    return scanned;
}

// The checks that can refuse the save come before anything is written. The caller's name is
// already the safe one even when the save then fails.
Result writeDisplayFile(Store& store, std::string& name, std::string folder) {
    name = makeSafeDisplayName(name);
    // One trailing slash is dropped so that the comparison with the saved-displays folder below
    // can match; "/" alone stays.
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (name.size() > kDisplayNameMaxBytes) {
        return failed(FailureKind::badName, "the display name is too long for a file name (" +
                                                std::to_string(name.size()) + " bytes; at most " +
                                                std::to_string(kDisplayNameMaxBytes) + ")");
    }
    const std::string path = joinPath(folder, name + kDisplayFileExtension);
    const std::string what = "the display file \"" + path + "\" cannot be written";
    if (isFolder(path)) {
        return failed(FailureKind::denied, what + ": a folder of that name is in the way");
    }
    // A rename needs write access to the folder and not to the file it replaces, so a read-only
    // file has to be refused here.
    if (fileExists(path) && isReadOnly(path)) {
        return failed(FailureKind::denied, what + ": it is read-only");
    }
    // The original deleted the old file and wrote the new one key by key, so an interrupted save
    // lost the display. The new file is written beside it and renamed over it once complete
    // (see docs/DEVIATIONS.md, "Display saves").
    const std::string fresh = temporaryPathBeside(path);
    if (!writeSections(store, fresh) || !moveFile(fresh, path, true)) {
        // errno is taken before deleteFile, whose own system calls could overwrite it.
        const int cause = errno;
        deleteFile(fresh);
        return systemFailure(what, cause);
    }
    std::string saved;
    // Reached only after the rename, so a failed save leaves "Active" alone, as does a save into
    // another folder.
    if (readSettingsString(store, "VivixSav", saved)) {
        if (saved.size() > 1 && saved.back() == '/') {
            saved.pop_back();
        }
        if (sameAsciiNoCase(saved, folder)) {
            writeSettingsString(store, "Active", name);
        }
    }
    return succeeded();
}

Result readDisplayFile(Store& store, std::string_view name) {
    if (store.framework == nullptr) {
        return failed(FailureKind::other, "no module framework to load the display into");
    }
    const std::string path = displayFilePath(store, name);
    // This already makes name the current display name, so it stays so even when the file turns
    // out to be missing or unreadable.
    beginDisplayLoad(store, name);
    if (!fileExists(path) || isFolder(path)) {
        endDisplayLoad(store, false);
        return fileExists(path)
                   ? failed(FailureKind::denied, "\"" + path + "\" is a folder, not a display file")
                   : failed(FailureKind::notFound, "no display file \"" + path + "\"");
    }
    // The profile layer reads a file it cannot open as empty; the reason is taken here.
    if (Result readable = checkReadable(path); !readable) {
        endDisplayLoad(store, false);
        return failed(readable.kind, "the display file " + readable.reason);
    }
    // Only now is the old display given up: a missing or unreadable file leaves its modules in
    // place, while a failure further down does not.
    freeAllModuleLists(*store.framework);
    // One version of the file for every key (see docs/DEVIATIONS.md, "Display loads read the file
    // once").
    const ProfileSnapshot file = readProfileSnapshot(path);

    if (getProfileInt(file, "Header", "Magic", 0) != 0) {
        bool found = false;
        if (!readInstances(store, file, found)) {
            // The palette has not been read at this point and keeps its earlier settings;
            // instances added before the failing one stay in the lists.
            endDisplayLoad(store, false);
            return failed(FailureKind::other,
                          "a plug-in library of the display \"" + path + "\" cannot be loaded");
        }
        readPalette(store, file);
        store.display.clearFirst = getProfileInt(file, "Header", "ClearFirst", 1);
        // The load counts as complete even without an instance: palette and clearFirst have been
        // applied, and only the result reports the damage.
        endDisplayLoad(store, true);
        return found ? succeeded()
                     : failed(FailureKind::damaged,
                              "the display file \"" + path + "\" holds no module instance");
    }

    // The binary format: converted through the legacy tree and rewritten as a text file. A file
    // in neither format, or one that converts to nothing, loads nothing and is left as it is
    // (see docs/DEVIATIONS.md, "Display files in neither format").
    std::string active;
    // "Active" is kept here and written back after the conversion, whatever the steps in between
    // set it to.
    readSettingsString(store, "Active", active);
    int32_t result = 0;
    // The converted display stands in the legacy tree under the testing name only for the time of
    // the load and is deleted whether or not that load succeeds.
    if (importOldDisplayFile(store, kTestingDisplayName, path) != 0) {
        result = loadLegacyDisplay(store, kTestingDisplayName);
        deleteLegacyDisplay(store, kTestingDisplayName);
        // The legacy load was given the testing name, so the wanted one is set again before the
        // display is saved under it.
        setDisplayName(store, name);
        if (result != 0) {
            saveDisplay(store, name);
        }
    }
    writeSettingsString(store, "Active", active);
    endDisplayLoad(store, false);
    return result != 0 ? succeeded()
                       : failed(FailureKind::damaged, "the display file \"" + path +
                                                          "\" is in neither display-file format");
}

int32_t displayUsesKind(Store& store, std::string_view name, int32_t kind) {
    // Checked first because the kind is turned into a section name next. The bare kind name is the
    // section of the first instance, so one lookup answers for the kind.
    if (!isValidModuleId(kind)) {
        return 0;
    }
    return getProfileInt(moduleKindName(kind), "Used", 0, displayFilePath(store, name));
}

}  // namespace vivix
