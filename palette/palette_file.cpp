#include "palette/palette_file.h"

#include "platform/files.h"
#include "platform/little_endian.h"

namespace vivix {

namespace {

// The native form: `dataSize` bytes laid over the entries' red, green, blue and flag bytes.
bool parseNative(const uint8_t* data, size_t size, CustomPalette& palette) {
    if (size < kPaletteFileHeaderSize)
        return false;
    // The reader copied as many bytes as the size field said, whatever the file held; a size
    // past the palette or the file's end is taken for a damaged file and loads nothing (see
    // docs/DEVIATIONS.md, "Palette files").
    const uint32_t dataSize = readLe32(data + 4);
    if (dataSize == 0 || dataSize > kPaletteFileDataSize ||
        size - kPaletteFileHeaderSize < dataSize)
        return false;
    CustomPalette read = palette;
    const uint8_t* bytes = data + kPaletteFileHeaderSize;
    for (uint32_t i = 0; i < dataSize; ++i) {
        CustomColor& c = read[i / 4];
        uint8_t* fields[4] = {&c.red, &c.green, &c.blue, &c.flags};
        *fields[i % 4] = bytes[i];
    }
    palette = read;
    return true;
}

bool parsePlain(const uint8_t* data, CustomPalette& palette) {
    // Six-bit components: a byte above 63 would wrap when multiplied by 4, so such a file is not
    // a palette of this form (see docs/DEVIATIONS.md, "Palette files").
    for (size_t i = 0; i < kPlainPaletteFileSize; ++i)
        if (data[i] > 63)
            return false;
    for (int k = 0; k < kPaletteEntryCount; ++k) {
        const uint8_t* t = data + 3 * (256 * k / 237);
        palette[size_t(k)] =
            CustomColor{uint8_t(t[2] * 4), uint8_t(t[0] * 4), uint8_t(t[1] * 4), 1};
    }
    return true;
}

}  // namespace

bool parsePaletteFile(const uint8_t* data, size_t size, CustomPalette& palette) {
    bool read = false;
    if (size >= 4 && readLe32(data) == kPaletteFileMagic)
        read = parseNative(data, size, palette);
    else if (size == kPlainPaletteFileSize)
        read = parsePlain(data, palette);
    if (read)
        for (CustomColor& c : palette)
            c.flags = 1;
    return read;
}

bool readPaletteFile(const std::string& path, CustomPalette& palette) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes))
        return false;
    return parsePaletteFile(bytes.data(), bytes.size(), palette);
}

std::vector<uint8_t> encodePaletteFile(const CustomPalette& palette) {
    std::vector<uint8_t> out(kPaletteFileHeaderSize);
    writeLe32(out.data(), kPaletteFileMagic);
    writeLe32(out.data() + 4, kPaletteFileDataSize);
    out.reserve(kPaletteFileHeaderSize + kPaletteFileDataSize);
    for (const CustomColor& c : palette)
        out.insert(out.end(), {c.red, c.green, c.blue, uint8_t(1)});
    return out;
}

bool writePaletteFile(const std::string& path, const CustomPalette& palette) {
    return writeFileAtomic(path, encodePaletteFile(palette));
}

}  // namespace vivix
