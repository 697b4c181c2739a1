// Writing 8-bit palette pictures as files: the bitmap file layout of the captures (BMP with a
// 256-entry colour table) and paletted PNG.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/surface/dib.h"
#include "platform/surface/surface.h"

namespace vivix {

// Rows of 8-bit pixels to write: row y (0 = top of the picture) starts at origin + y * pitch.
struct PictureRows {
    const uint8_t* origin = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t pitch = 0;
};

// Bytes of an 8-bit BMP file for the picture: 14 + 40 header bytes, 256 colour-table entries
// (blue, green, red, 0), pixels at offset 1078 in bottom-up rows padded to 4 bytes. Empty when
// the picture has no pixels or is too large for the format. Any thread.
std::string encodeBmp8(const PictureRows& rows, const std::array<Rgb, kSlotCount>& colors);

// Writes encodeBmp8's bytes to path atomically (temp file, fsync, rename); false on any failure
// (nothing is left behind). Any thread.
bool writeBmp8(const std::string& path, const PictureRows& rows,
               const std::array<Rgb, kSlotCount>& colors);

// Writes the picture as an 8-bit paletted PNG with all 256 colours, atomically; false on any
// failure. Any thread.
bool writePng8(const std::string& path, const PictureRows& rows,
               const std::array<Rgb, kSlotCount>& colors);

// The whole surface with a snapshot of its hardware palette, as BMP or PNG by the path's
// extension (".png" in any case: PNG, else BMP). Drawing thread.
bool writeSurfaceFile(const std::string& path, const Surface& s);

// An image section with the colours its pixel values show (its own table, entry 0 past the
// header's colour count), as BMP or PNG by the path's extension (as writeSurfaceFile). False for
// a null or empty section. Any thread.
bool writeSectionFile(const std::string& path, const ImageSection* section);

}  // namespace vivix
