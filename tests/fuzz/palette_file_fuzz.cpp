// Palette-file reader: any bytes either load as a palette (every flag 1, plain components
// multiples of 4, a whole native file read back to the same bytes) or load nothing and leave the
// palette exactly as it was; it never reads past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "palette/palette_file.h"

namespace {

void trap(bool ok) {
    if (!ok)
        std::abort();
}

vivix::CustomPalette startPalette() {
    vivix::CustomPalette p;
    for (int i = 0; i < vivix::kPaletteEntryCount; ++i)
        p[size_t(i)] = vivix::CustomColor{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 1};
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vivix;
    // A copy of exactly the input's size, so that the sanitizer sees any read past it.
    std::vector<uint8_t> bytes(data, data + size);
    const CustomPalette before = startPalette();
    CustomPalette palette = before;
    const bool read = parsePaletteFile(bytes.data(), bytes.size(), palette);
    if (!read) {
        trap(palette == before);
        return 0;
    }
    for (const CustomColor& c : palette)
        trap(c.flags == 1);
    const bool native = size >= 4 && std::memcmp(data, "\x00\x42\x00\x42", 4) == 0;
    trap(native || size == kPlainPaletteFileSize);
    if (!native) {
        for (const CustomColor& c : palette)
            trap(c.red % 4 == 0 && c.green % 4 == 0 && c.blue % 4 == 0);
        return 0;
    }
    // A native file with the whole palette reads back to itself (its flag bytes as 1).
    if (size >= kPaletteFileHeaderSize + kPaletteFileDataSize && data[4] == 0xB0 &&
        data[5] == 0x03 && data[6] == 0 && data[7] == 0) {
        std::vector<uint8_t> expected(data, data + kPaletteFileHeaderSize + kPaletteFileDataSize);
        for (size_t i = kPaletteFileHeaderSize + 3; i < expected.size(); i += 4)
            expected[i] = 1;
        trap(encodePaletteFile(palette) == expected);
    }
    return 0;
}
