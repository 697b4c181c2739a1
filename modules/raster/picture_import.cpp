#include "modules/raster/picture_import.h"

#include <strings.h>

#include <cstring>

#include "platform/ascii.h"
#include "platform/fixed_text.h"
#include "platform/little_endian.h"
#include "platform/surface/import_filters.h"

namespace vivix {
namespace {

constexpr uint32_t kExtensionsSize = 40;
constexpr uint32_t kPathSize = 128;

// The file's extension with its dot: from the last '.' that is not followed by a blank or a
// folder separator; empty without one.
std::string extensionOf(const std::string& fileName) {
    for (size_t i = fileName.size(); i-- > 0;) {
        if (fileName[i] != '.')
            continue;
        const char next = i + 1 < fileName.size() ? fileName[i + 1] : '\0';
        if (next != ' ' && next != '/' && next != '\\')
            return fileName.substr(i);
    }
    return {};
}

// A string value read into a buffer of `size` bytes: empty when it is missing or longer.
std::string readLimited(Registry& reg, const RegKey& key, const char* name, uint32_t size) {
    std::vector<char> buffer(size + 1, '\0');
    uint32_t got = size;
    if (regQueryValue(reg, key, name, nullptr, buffer.data(), &got) != kRegOk)
        return {};
    return fixedText(buffer.data(), size);
}

struct FilterChoice {
    std::string library;  // the library to load; empty: none
    std::string keyName;  // the subkey enumerated last
};

// The key name is the import's own, not process-wide, so that two loaders cannot mix theirs up
// (see docs/DEVIATIONS.md, "Image loaders side by side").
FilterChoice chooseFilter(Registry* reg, const std::string& extension) {
    FilterChoice choice;
    std::string path;
    bool found = false;
    if (reg && extension.size() > 1) {
        const RegKey filters = regSubKey(RegRoot::LocalMachine, kImportFiltersKey);
        std::string name;
        for (uint32_t i = 0; !found && regEnumKey(*reg, filters, i, name) == kRegOk; ++i) {
            choice.keyName = name;
            const RegKey key = regSubKey(filters, name);
            const std::string extensions = readLimited(*reg, key, "Extensions", kExtensionsSize);
            path = readLimited(*reg, key, "Path", kPathSize);
            found = sameAsciiNoCase(extensions, std::string_view(extension).substr(1));
        }
    }
    if (found && !path.empty() && filterLibraryExists(path))
        choice.library = path;
    else if (sameAsciiNoCase(extension, ".jpg"))
        choice.library = "JPEGIM32.FLT";
    else if (sameAsciiNoCase(extension, ".pcx"))
        choice.library = "PCXIMP32.FLT";
    return choice;
}

// The filter's "ShowProgressDialog" option: read from the current user's key, and written to
// the local machine's key of the same path.
struct ProgressOption {
    Registry* reg = nullptr;
    std::string keyPath;
    std::string saved = "Yes";

    ProgressOption(Registry* r, const std::string& keyName)
        : reg(r), keyPath(std::string(kImportFiltersKey) + "\\" + keyName + "\\Options") {
        if (!reg)
            return;
        RegKey user = regSubKey(RegRoot::CurrentUser, keyPath);
        std::string value;
        if (regGetString(*reg, user, "ShowProgressDialog", value) == kRegOk)
            saved = value;
        write("No");
    }
    void write(const std::string& value) {
        RegKey machine;
        if (reg && regCreateKey(*reg, RegRoot::LocalMachine, keyPath, &machine) == kRegOk)
            regSetString(*reg, machine, "ShowProgressDialog", value);
    }
    void restore() { write(saved); }
};

// Where a bitmap-carrying record's packed image starts, by its function number; 0 for others.
size_t bitmapOffset(uint16_t function) {
    switch (function) {
        case 0x0940:
            return 22;
        case 0x0B41:
            return 26;
        case 0x0D33:
            return 24;
        case 0x0F43:
            return 28;
        default:
            return 0;
    }
}

}  // namespace

bool findMetafileBitmap(const uint8_t* block, size_t blockSize, size_t& at, size_t& size) {
    if (!block || blockSize < 10)
        return false;
    const uint64_t end = std::min<uint64_t>(blockSize, uint64_t(readLe32(block + 6)) * 2);
    uint64_t p = uint64_t(readLe16(block + 2)) * 2;
    while (p + 6 <= end) {
        const uint64_t recordBytes = uint64_t(readLe32(block + p)) * 2;
        const uint16_t function = readLe16(block + p + 4);
        // The end record (function 0), a record too small to be one, or one past the end.
        if (function == 0 || recordBytes < 6 || p + recordBytes > end)
            return false;
        const size_t offset = bitmapOffset(function);
        if (offset != 0 && offset < recordBytes) {
            at = size_t(p + offset);
            size = size_t(recordBytes - offset);
            return true;
        }
        p += recordBytes;
    }
    return false;
}

std::optional<ImportedPicture> importPicture(Registry* reg, const std::string& fileName) {
    const FilterChoice choice = chooseFilter(reg, extensionOf(fileName));
    if (choice.library.empty())
        return std::nullopt;
    const FilterLibrary* library = loadFilterLibrary(choice.library);
    if (!library)
        return std::nullopt;
    FilterInfoEntry info = findFilterInfoEntry(library, "GetFilterInfo");
    if (!info)
        info = findFilterInfoEntry(library, "GetFilterInfo@16");
    FilterImportEntry import = findFilterImportEntry(library, "ImportGr");
    if (!import)
        import = findFilterImportEntry(library, "ImportGr@16");
    if (!import) {
        unloadFilterLibrary(library);
        return std::nullopt;
    }

    ProgressOption progress(reg, choice.keyName);
    FilterPreferences preferences;
    if (info && info(kFilterVersion, "", &preferences, kFilterInfoFlags) != kFilterVersion) {
        progress.restore();
        unloadFilterLibrary(library);
        return std::nullopt;
    }
    FilterFileSpec file{.flags = 0, .type = 0, .path = fileName};
    FilterPicture picture;
    const int32_t status = import(nullptr, &file, &picture, &preferences);
    progress.restore();

    std::optional<ImportedPicture> result;
    size_t at = 0, size = 0;
    if (status == kFilterOk &&
        findMetafileBitmap(picture.metafile.data(), picture.metafile.size(), at, size))
        result = ImportedPicture{std::move(picture.metafile), at, size};
    unloadFilterLibrary(library);
    return result;
}

}  // namespace vivix
