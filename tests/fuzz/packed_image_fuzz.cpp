// Import of packed images: any block an import filter might deliver as its metafile gives the
// packed image of its first bitmap record, which decodes to a well-formed picture or nothing.
#include <cstddef>
#include <cstdint>

#include "image_fuzz_checks.h"
#include "modules/raster/picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vivix;
    size_t at = 0, bytes = 0;
    if (!findMetafileBitmap(data, size, at, bytes))
        return 0;
    fuzz::check(at < size && bytes <= size - at);
    fuzz::checkDecoding(data + at, bytes, true);
    return 0;
}
