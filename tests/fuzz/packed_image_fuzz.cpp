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
    const uint8_t* packed = data + at;
    BitmapLayout layout;
    const bool readable = readPackedImageLayout(packed, bytes, layout);
    if (readable && layout.sectionBytes > fuzz::kLargestFuzzSection)
        return 0;
    auto s = decodePackedImage(packed, bytes);
    if (!readable) {
        fuzz::check(s == nullptr);
        return 0;
    }
    if (s)
        fuzz::checkPicture(layout, *s);
    return 0;
}
