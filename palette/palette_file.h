// Palette files (".PAL"): the native form this program writes (magic, size, 236 entries of red,
// green, blue and a flag byte) and the plain 768-byte form of 256 six-bit triples it imports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "palette/palette_settings.h"

namespace vivix {

// The native form: little-endian magic, then the data size, then the entries.
inline constexpr uint32_t kPaletteFileMagic = 0x42004200u;
inline constexpr uint32_t kPaletteFileDataSize = kPaletteEntryCount * 4;  // 944
inline constexpr size_t kPaletteFileHeaderSize = 8;
// The plain form: exactly 256 triples of components 0..63.
inline constexpr size_t kPlainPaletteFileSize = 768;

// Reads the bytes of a palette file into `palette`. Native: the size field (1..944, all present
// in the file) gives how many bytes of the entries it replaces. Plain: entry k takes triple
// 256 k / 237 as red = third byte x 4, green = first x 4, blue = second x 4. Anything else
// (damaged, truncated, oversized, a plain component above 63) returns false and leaves `palette`
// as it was. Flags are always 1 afterwards. Any thread.
bool parsePaletteFile(const uint8_t* data, size_t size, CustomPalette& palette);

// readPaletteFile: parsePaletteFile on the whole file; false when it cannot be read either.
bool readPaletteFile(const std::string& path, CustomPalette& palette);

// The native form of `palette`: 952 bytes.
std::vector<uint8_t> encodePaletteFile(const CustomPalette& palette);

// writePaletteFile: creates or replaces the file with the native form, atomically. False when it
// could not be written (an old file then stays).
bool writePaletteFile(const std::string& path, const CustomPalette& palette);

}  // namespace vivix
