// Checks shared by the image fuzz targets: what a decoded picture must look like, and the
// conversions the loader runs on it next (grey levels, smoothing), which must stay inside it.
#pragma once

#include <cstdint>

#include "modules/raster/grey_conversion.h"
#include "modules/raster/image_smoothing.h"
#include "platform/surface/bitmap_file.h"
#include "platform/surface/memory_surface.h"

namespace vivix::fuzz {

// Inputs whose picture would need more than this are skipped: the reader takes them, but
// zero-filling a gigabyte per input would only slow the search down. The conversions run on
// pictures up to the second size, enough for every path through them.
inline constexpr int64_t kLargestFuzzSection = int64_t(1) << 22;
inline constexpr int64_t kLargestConvertedSection = int64_t(1) << 16;

inline void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

inline void checkPicture(const BitmapLayout& layout, const ImageSection& s) {
    const ImageHeader& h = s.header;
    check(h.width == layout.width && h.height == layout.height);
    check(h.bitCount == (layout.bitCount < 8 ? 8 : layout.bitCount));
    check(s.stride == imageRowBytes(h.width, h.bitCount));
    check(int64_t(s.bits.size()) == s.stride * h.height);
    check(h.colorCount >= 0 && h.colorCount <= 256);
    // What the loader does with it next.
    if (s.stride * h.height > kLargestConvertedSection)
        return;
    auto grey = create8BitSection(nullptr, true, h.width, h.height);
    check(grey != nullptr);
    if (h.bitCount > 8) {
        convertToGrey(s, *grey);
    } else {
        grey->bits = s.bits;
    }
    smoothImage(grey->bits.data(), h.width, h.height);
}

// Decodes `size` bytes as a bitmap file or a packed image: a header the layout reader refuses
// must give no picture, one it takes a well-formed picture or none.
inline void checkDecoding(const uint8_t* data, size_t size, bool packed) {
    BitmapLayout layout;
    const bool readable = packed ? readPackedImageLayout(data, size, layout)
                                 : readBitmapFileLayout(data, size, layout);
    if (readable && layout.sectionBytes > kLargestFuzzSection)
        return;
    auto s = packed ? decodePackedImage(data, size) : decodeBitmapFile(data, size);
    if (!readable) {
        check(s == nullptr);
    } else if (s) {
        checkPicture(layout, *s);
    }
}

}  // namespace vivix::fuzz
