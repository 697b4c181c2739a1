/*
 * Turns a wildcard pattern into a decoded image. The pattern is split into folder and name, the
 * folder is searched, one match is picked by index, and the ending of its name selects the
 * numbered sequence, the bitmap loader or the import filters. Sequential picks continue from the
 * index kept in ImageLoading, while the caller keeps a sequence's number and step between calls.
 */
#include "modules/raster/image_loading.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "modules/raster/picture_import.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/surface/bitmap_file.h"
#include "platform/surface/import_filters.h"

namespace vivix {
namespace {

struct Matches {
    std::string folderPart;  // the pattern up to and including its last '/'
    std::vector<std::string> names;
};

Matches findMatches(const std::string& pattern) {
    Matches m;
    const size_t cut = pattern.rfind('/');
    m.folderPart = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    // A pattern ending in '/' names no file, so it matches nothing.
    if (name.empty())
        return m;
    m.names = findFiles(m.folderPart.empty() ? std::string(".") : m.folderPart, name);
    return m;
}

std::string sequenceName(const std::string& stem, int32_t number) {
    // The number prints as unsigned: -1 gives 4294967295.
    return stem + "." + std::to_string(uint32_t(number));  // "%lu" of a 32-bit number
}

int32_t advance(int32_t number, int32_t step) {
    // Unsigned addition makes a step past either end of the range wrap instead of being undefined
    // signed overflow.
    return int32_t(uint32_t(number) + uint32_t(step));
}

// The packed image's rows are read at their real size, also at 1 and 4 bits (see
// docs/DEVIATIONS.md, "Packed images of 1 or 4 bits").
std::unique_ptr<ImageSection> importedSection(ImageLoading& loading, const std::string& name) {
    // Concurrent loader threads wait here until the registration has finished, so no lookup sees a
    // half-filled registry.
    if (loading.registry)
        std::call_once(loading.filtersRegistered,
                       [&loading] { registerImportFilters(*loading.registry); });
    std::optional<ImportedPicture> picture = importPicture(loading.registry, name);
    if (!picture)
        return nullptr;
    return decodePackedImage(picture->block.data() + picture->imageAt, picture->imageSize);
}

}  // namespace

int32_t countMatchingFiles(const std::string& pattern) {
    return int32_t(std::min<size_t>(findMatches(pattern).names.size(), INT32_MAX));
}

bool nthMatchingFile(const std::string& pattern, std::string& out, int32_t n) {
    Matches m = findMatches(pattern);
    out.clear();
    if (n < 0 || size_t(n) >= m.names.size())
        return false;
    out = m.folderPart + m.names[size_t(n)];
    return true;
}

bool pickMatchingFile(ImageLoading& loading, const std::string& pattern, std::string& out,
                      bool random) {
    const int32_t count = countMatchingFiles(pattern);
    if (count == 0) {
        out.clear();
        return false;
    }
    // Widened to 64 bits so that adding 1 to the largest index cannot overflow.
    const int64_t from = random ? int64_t(loading.random()) : int64_t(loading.lastFileIndex) + 1;
    // The second modulo keeps a negative draw in range: -3 with 5 matches gives -3, then 2.
    const int32_t index = int32_t(((from % count) + count) % count);
    loading.lastFileIndex = index;
    // This searches the folder again, so if matches vanished since the count it can still return
    // false with an empty name.
    return nthMatchingFile(pattern, out, index);
}

std::unique_ptr<ImageSection> loadImageFile(ImageLoading& loading, const std::string& pattern,
                                            bool randomOrder, int32_t& sequenceNumber,
                                            int32_t& sequenceStep) {
    std::string name;
    if (!pickMatchingFile(loading, pattern, name, randomOrder))
        return nullptr;
    if (endsWithAsciiNoCase(name, ".1")) {
        // The picked file only supplies the stem; the picture loaded is the one with the caller's
        // number.
        const std::string stem = name.substr(0, name.size() - 2);
        std::unique_ptr<ImageSection> picture = loadBitmapFile(sequenceName(stem, sequenceNumber));
        if (!picture)
            sequenceStep = int32_t(0u - uint32_t(sequenceStep));
        // A failed load has already reversed the step, so this moves back to the last good number.
        // With files 1 to 3, number 4 and step 1, the load fails, the step becomes -1, picture 3
        // loads again and the number is left at 2.
        sequenceNumber = advance(sequenceNumber, sequenceStep);
        if (picture)
            return picture;
        picture = loadBitmapFile(sequenceName(stem, sequenceNumber));
        sequenceNumber = advance(sequenceNumber, sequenceStep);
        return picture;
    }
    // Only the extension test goes without case: the file keeps its name, which on a
    // case-sensitive file system is the only one that opens it (see docs/DEVIATIONS.md).
    if (endsWithAsciiNoCase(name, ".bmp") || endsWithAsciiNoCase(name, ".dib") ||
        endsWithAsciiNoCase(name, ".rle"))
        return loadBitmapFile(name);
    return importedSection(loading, name);
}

}  // namespace vivix
