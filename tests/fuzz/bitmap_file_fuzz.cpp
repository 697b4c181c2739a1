// Bitmap-file reader: any bytes decode to a well-formed picture of the size the header gives, or
// to nothing; never a crash, a read outside the input or a write outside the picture.
#include <cstddef>
#include <cstdint>

#include "image_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vivix;
    BitmapLayout layout;
    const bool readable = readBitmapFileLayout(data, size, layout);
    if (readable && layout.sectionBytes > fuzz::kLargestFuzzSection)
        return 0;
    auto s = decodeBitmapFile(data, size);
    if (!readable) {
        fuzz::check(s == nullptr);
        return 0;
    }
    if (s)
        fuzz::checkPicture(layout, *s);
    return 0;
}
