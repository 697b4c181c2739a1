// Importing pictures of other formats through the platform's graphics import filters: the
// filter registered for the file's extension (or the built-in fall-backs for ".jpg" and ".pcx")
// turns the file into a metafile, and the first device-independent bitmap record in it is the
// packed image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace vivix {

// A packed image (image header, colour table, pixels) inside the metafile block a filter
// delivered. Releasing the record releases the metafile.
struct ImportedPicture {
    std::vector<uint8_t> block;
    size_t imageAt = 0;    // the packed image's first byte in `block`
    size_t imageSize = 0;  // bytes from there to the end of its record
};

// The packed image of `fileName` through the import filter registered in `reg` for its
// extension (null `reg`: the fall-backs only); nothing when there is no filter, it lacks an
// import entry, it fails, or it delivers no bitmap. Writes the filter's "ShowProgressDialog"
// option around the import. Registry failures are ignored. Loader thread (any thread).
std::optional<ImportedPicture> importPicture(Registry* reg, const std::string& fileName);

// Where the first bitmap-carrying record (stretched or plain bitmap copies, bitmap to device)
// of a memory metafile puts its packed image: true with `at` and `size` (to the record's end).
// The records are walked within the header's total size and the block; false when none is
// found. Any thread.
bool findMetafileBitmap(const uint8_t* block, size_t blockSize, size_t& at, size_t& size);

}  // namespace vivix
