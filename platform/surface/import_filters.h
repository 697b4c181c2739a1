// The platform's graphics import filters: filter libraries with an information entry
// ("GetFilterInfo") and an import entry ("ImportGr") that turn a picture file into a memory
// metafile holding one device-independent bitmap, and their registration under the local
// machine's "SOFTWARE\Microsoft\Shared Tools\Graphics Filters\Import" key. The filters are built
// in, one per picture format SDL2_image reads, and deliver packed 8-bit images (with the
// file's palette) or packed 24-bit images. Every function here runs on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace vivix {

inline constexpr const char* kImportFiltersKey =
    "SOFTWARE\\Microsoft\\Shared Tools\\Graphics Filters\\Import";

// The file an import entry reads.
struct FilterFileSpec {
    uint32_t flags = 0;
    uint32_t type = 0;
    std::string path;  // the platform's short path name; here the path as it is
};

// What an import entry delivers: a memory metafile of 16-bit words (an 18-byte header whose
// second word is its size in words and whose double word at byte 6 is the whole size in words,
// then records of a double-word size in words and a function word), empty on failure.
struct FilterPicture {
    std::vector<uint8_t> metafile;
};

// The preferences an information entry hands out for the import entry.
struct FilterPreferences {
    int32_t version = 0;
};

inline constexpr int16_t kFilterVersion = 2;
inline constexpr uint32_t kFilterInfoFlags = 0x20000;
inline constexpr int32_t kFilterOk = 0;
inline constexpr int32_t kFilterFailed = 1;

// The information entry: answers the interface version it speaks (2) and fills `preferences`.
using FilterInfoEntry = int32_t (*)(int16_t version, const char* settings,
                                    FilterPreferences* preferences, uint32_t flags);
// The import entry: kFilterOk and the picture, or an error code and an empty picture.
using FilterImportEntry = int32_t (*)(void* dc, const FilterFileSpec* file, FilterPicture* picture,
                                      const FilterPreferences* preferences);

// A loaded filter library (built in: never unloaded, so the handle stays valid).
struct FilterLibrary;

// True when `path` names a filter library: its file name is a built-in filter's (without
// regard to case, wherever the folder), or it is an existing file.
bool filterLibraryExists(std::string_view path);
// Loads the filter library `path` names; null when it is not a filter this platform can load
// (only the built-in filters are).
const FilterLibrary* loadFilterLibrary(std::string_view path);
// Nothing to do for built-in filters; here for the call order.
void unloadFilterLibrary(const FilterLibrary* library);
// The library's exports of that name; null when it has none.
FilterInfoEntry findFilterInfoEntry(const FilterLibrary* library, std::string_view name);
FilterImportEntry findFilterImportEntry(const FilterLibrary* library, std::string_view name);

// Registers every built-in filter: one subkey of kImportFiltersKey per file extension (named
// after it, as "JPG"), with the values "Name" (the format), "Extensions" (the extension without
// its dot, upper case) and "Path" (the filter library's name, as "JPEGIM32.FLT"). A subkey
// already there is left as it is. Failures are ignored.
void registerImportFilters(Registry& reg);

}  // namespace vivix
