// The image utilities' file side: choosing an image file from a wildcard pattern, loading a
// bitmap file or the next picture of a numbered sequence, and importing other formats.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/waves/waves.h"
#include "platform/registry.h"
#include "platform/surface/dib.h"

namespace vivix {

// The process-wide image-loading state. Loader threads share it without a lock, as the
// program did; each field is whole on every access, and the built-in filters are registered
// once, before any loader looks them up.
struct ImageLoading {
    Registry* registry = nullptr;  // where the import filters are registered (null: fall-backs)
    RandomDraw random;             // the program's generator, for random picks
    std::atomic<int32_t> lastFileIndex{0};  // the index of the latest sequential pick
    std::once_flag filtersRegistered;
};

// The number of entries matching the wildcard pattern (its last part; the folder before the
// last '/' is searched, the current one without). 0 when none match. Any thread.
int32_t countMatchingFiles(const std::string& pattern);
// True and `out` = the pattern's folder part followed by the name of the n-th match (0-based, in
// the order the search returns them: sorted without case); false and "" when there is none.
bool nthMatchingFile(const std::string& pattern, std::string& out, int32_t n);
// Picks a match: index (random ? the next random number : last file index + 1) mod the number of
// matches, which becomes the last file index. False and "" when nothing matches. Loader thread.
bool pickMatchingFile(ImageLoading& loading, const std::string& pattern, std::string& out,
                      bool random);

// The picture of a file picked from `pattern`: a name ending in ".1" (any case) is a numbered
// sequence, whose next picture (name.sequenceNumber) is loaded as a bitmap file and which turns
// back at its ends (1, 2, ..., N, N, N - 1, ..., 1, 1, 2, ...); ".bmp", ".dib" and ".rle" load
// as bitmap files; anything else is imported through the import filters (registered on first
// use). Null when nothing matches or loads. Loader thread.
std::unique_ptr<ImageSection> loadImageFile(ImageLoading& loading, const std::string& pattern,
                                            bool randomOrder, int32_t& sequenceNumber,
                                            int32_t& sequenceStep);

}  // namespace vivix
