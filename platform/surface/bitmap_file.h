// Reading bitmap files (".bmp", ".dib", ".rle") and packed images (an image header, its colour
// table and its pixels in one block, as the import filters deliver them) into image sections.
// 1-, 4- and 8-bit pixels (plain or run-length coded) become an 8-bit section with the file's
// colour table; 16-, 24- and 32-bit pixels keep their depth (and their masks). Sections are
// always stored bottom-up. Headers of 12 bytes (the older layout) and of 40 bytes or more are
// read. Anything else, cut short, larger than 32767 pixels a side or than 2^31 - 1 bytes of
// pixels gives null. Every function here runs on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/surface/dib.h"

namespace vivix {

// What a header describes, before any pixel is read.
struct BitmapLayout {
    int32_t width = 0;
    int32_t height = 0;  // rows, always > 0
    bool topDown = false;
    int32_t bitCount = 0;      // as stored: 1, 4, 8, 16, 24 or 32
    uint32_t compression = 0;  // 0 plain, 1 run-length 8-bit, 2 run-length 4-bit, 3 bit fields
    std::array<uint32_t, 3> masks{};
    size_t tableAt = 0;        // the colour table's first byte
    int32_t tableSize = 0;     // entries read
    int32_t entrySize = 4;     // 3 in the older layout
    size_t pixelsAt = 0;       // the first pixel byte
    int64_t sectionBytes = 0;  // bytes of the section the pixels become
};

// The layout of a bitmap file ("BM", the file header, then the image header); false when the
// bytes are not a bitmap this reader takes.
bool readBitmapFileLayout(const uint8_t* bytes, size_t size, BitmapLayout& out);
// The layout of a packed image (image header first; pixels right after the colour table).
bool readPackedImageLayout(const uint8_t* bytes, size_t size, BitmapLayout& out);

// The picture of a bitmap file's bytes, or null.
std::unique_ptr<ImageSection> decodeBitmapFile(const uint8_t* bytes, size_t size);
// The picture of a packed image, or null.
std::unique_ptr<ImageSection> decodePackedImage(const uint8_t* bytes, size_t size);

// Reads the regular file at `path` (at most a little over 2 GiB of it) and decodes it as a
// bitmap file; null when it cannot be read or decoded.
std::unique_ptr<ImageSection> loadBitmapFile(const std::string& path);

}  // namespace vivix
