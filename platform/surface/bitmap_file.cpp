#include "platform/surface/bitmap_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/little_endian.h"

namespace vivix {
namespace {

constexpr uint32_t kPlain = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestHeader = 4096;  // larger ones are garbage, not a newer layout
constexpr int32_t kLargestSide = 32767;
// Enough for the largest section (2^31 - 1 bytes) behind the largest headers and table.
constexpr size_t kLargestFile = size_t(INT32_MAX) + (size_t(1) << 20);

// Reads the image header at `at` and everything that follows from it. Anything damaged or past
// the limits is refused here (see docs/DEVIATIONS.md, "Bitmap files"). `pixelsAt` is the file
// header's pixel offset, or 0 for a packed image (the pixels follow the colour table).
bool readLayout(const uint8_t* b, size_t size, size_t at, uint32_t pixelsAt, BitmapLayout& L) {
    L = BitmapLayout{};
    if (size < at + 4)
        return false;
    const uint32_t headerSize = readLe32(b + at);
    int64_t width, height;
    uint32_t planes, used = 0;
    if (headerSize == kCoreHeaderSize) {
        if (size < at + kCoreHeaderSize)
            return false;
        width = readLe16(b + at + 4);
        height = readLe16(b + at + 6);
        planes = readLe16(b + at + 8);
        L.bitCount = readLe16(b + at + 10);
        L.entrySize = 3;
    } else if (headerSize >= kInfoHeaderSize && headerSize <= kLargestHeader) {
        if (size < at + headerSize)
            return false;
        width = int32_t(readLe32(b + at + 4));
        height = int32_t(readLe32(b + at + 8));
        planes = readLe16(b + at + 12);
        L.bitCount = readLe16(b + at + 14);
        L.compression = readLe32(b + at + 16);
        used = readLe32(b + at + 32);
    } else {
        return false;
    }
    if (planes != 1 || width <= 0 || width > kLargestSide || height == 0 ||
        height < -kLargestSide || height > kLargestSide)
        return false;
    L.width = int32_t(width);
    L.topDown = height < 0;
    L.height = int32_t(height < 0 ? -height : height);

    const int32_t bits = L.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const uint32_t c = L.compression;
    if (!(c == kPlain || (c == kRle8 && bits == 8) || (c == kRle4 && bits == 4) ||
          (c == kBitFields && (bits == 16 || bits == 32))))
        return false;

    uint64_t tableAt = uint64_t(at) + headerSize;
    if (c == kBitFields) {
        // Newer headers hold the masks; after the 40-byte one they precede the colour table.
        const uint64_t masksAt =
            headerSize >= kInfoHeaderSize + 12 ? at + kInfoHeaderSize : tableAt;
        if (masksAt + 12 > size)
            return false;
        for (int i = 0; i < 3; ++i)
            L.masks[size_t(i)] = readLe32(b + masksAt + 4 * size_t(i));
        if (masksAt == tableAt)
            tableAt += 12;
    }
    L.tableAt = size_t(tableAt);

    // Pixels of 8 bits or fewer index the table (of `used` entries, 0 meaning all of them);
    // deeper pixels ignore a table that may be there.
    const uint64_t full = bits <= 8 ? uint64_t(1) << bits : 0;
    uint64_t entries = bits <= 8 ? (used != 0 ? std::min<uint64_t>(used, full) : full) : 0;
    if (pixelsAt != 0) {
        if (pixelsAt < tableAt)
            return false;
        entries = std::min<uint64_t>(entries, (pixelsAt - tableAt) / uint64_t(L.entrySize));
        L.pixelsAt = pixelsAt;
    } else {
        // Deeper pixels follow the `used` entries of a table they do not index.
        L.pixelsAt = size_t(tableAt + uint64_t(bits <= 8 ? entries : used) * uint64_t(L.entrySize));
    }
    if (tableAt + entries * uint64_t(L.entrySize) > size)
        return false;
    L.tableSize = int32_t(entries);

    L.sectionBytes = imageRowBytes(L.width, std::max(bits, 8)) * L.height;
    if (L.sectionBytes > INT32_MAX)
        return false;
    if (c == kPlain || c == kBitFields) {
        // Every row must be there (the last one may go without its padding).
        const uint64_t rows = uint64_t(imageRowBytes(L.width, bits)) * uint64_t(L.height - 1) +
                              (uint64_t(L.width) * uint64_t(bits) + 7) / 8;
        if (uint64_t(L.pixelsAt) + rows > size)
            return false;
    } else if (L.pixelsAt >= size) {
        return false;
    }
    return true;
}

// Storage row y of the picture (0 = the first row the file stores) in the section, which is
// always bottom-up (see docs/DEVIATIONS.md, "Loaded bitmaps").
uint8_t* sectionRow(ImageSection& s, const BitmapLayout& L, int32_t y) {
    const int32_t row = L.topDown ? L.height - 1 - y : y;
    return s.bits.data() + size_t(row) * size_t(s.stride);
}

void unpackRows(const uint8_t* b, const BitmapLayout& L, ImageSection& s) {
    const size_t srcStride = size_t(imageRowBytes(L.width, L.bitCount));
    const size_t rowBytes = (size_t(L.width) * size_t(L.bitCount) + 7) / 8;
    for (int32_t y = 0; y < L.height; ++y) {
        const uint8_t* src = b + L.pixelsAt + size_t(y) * srcStride;
        uint8_t* dst = sectionRow(s, L, y);
        if (L.bitCount >= 8) {
            std::memcpy(dst, src, std::min(rowBytes, size_t(s.stride)));
        } else if (L.bitCount == 4) {
            for (int32_t x = 0; x < L.width; ++x)
                dst[x] = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
        } else {
            for (int32_t x = 0; x < L.width; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
}

// Run-length coded rows: (count, value) runs; escapes 0 end of line, 1 end of picture, 2 a
// (dx, dy) jump, n >= 3 n literal pixels padded to a 16-bit boundary. Pixels never written stay
// 0. Runs past the right edge or the last row are dropped. False when the data ends before the
// end-of-picture code with rows still to come.
bool unpackRunLength(const uint8_t* b, size_t size, const BitmapLayout& L, ImageSection& s) {
    const bool four = L.compression == kRle4;
    int32_t x = 0, y = 0;                // kept within [0, width] and [0, height]
    uint8_t* row = sectionRow(s, L, 0);  // row y while y < height, else null
    auto moveTo = [&](int32_t nx, int32_t ny) {
        x = std::min(nx, L.width);
        y = std::min(ny, L.height);
        row = y < L.height ? sectionRow(s, L, y) : nullptr;
    };
    size_t p = L.pixelsAt;
    for (;;) {
        if (p + 2 > size)
            return y >= L.height;
        const uint8_t count = b[p], code = b[p + 1];
        p += 2;
        if (count > 0) {
            const int32_t n = std::min<int32_t>(count, L.width - x);
            if (row && !four) {
                std::memset(row + x, code, size_t(n));
            } else if (row) {
                for (int32_t i = 0; i < n; ++i)
                    row[x + i] = (i & 1) ? code & 0x0F : code >> 4;
            }
            x += n;
        } else if (code == 0) {
            moveTo(0, y + 1);
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (p + 2 > size)
                return false;
            moveTo(x + b[p], y + b[p + 1]);
            p += 2;
        } else {
            const size_t bytes = four ? (size_t(code) + 1) / 2 : code;
            if (p + bytes > size)
                return false;
            const int32_t n = std::min<int32_t>(code, L.width - x);
            if (row && !four) {
                std::memcpy(row + x, b + p, size_t(n));
            } else if (row) {
                for (int32_t i = 0; i < n; ++i) {
                    const uint8_t two = b[p + size_t(i / 2)];
                    row[x + i] = (i & 1) ? two & 0x0F : two >> 4;
                }
            }
            x += n;
            p += (bytes + 1) & ~size_t(1);
        }
    }
}

std::unique_ptr<ImageSection> decode(const uint8_t* b, size_t size, const BitmapLayout& L) {
    std::unique_ptr<ImageSection> s;
    if (L.bitCount <= 8) {
        s = createImageSection(L.width, L.height, std::array<Rgb, kSlotCount>{});
        if (!s)
            return nullptr;
        s->header.colorCount = L.tableSize;
        for (int32_t i = 0; i < L.tableSize; ++i) {
            const uint8_t* e = b + L.tableAt + size_t(i) * size_t(L.entrySize);
            s->header.colors[size_t(i)] = rgb(e[2], e[1], e[0]);
        }
    } else {
        s = createTrueColorSection(L.width, L.height, L.bitCount);
        if (!s)
            return nullptr;
        s->header.masks = L.masks;
    }
    if (L.compression == kRle8 || L.compression == kRle4) {
        if (!unpackRunLength(b, size, L, *s))
            return nullptr;
    } else {
        unpackRows(b, L, *s);
    }
    return s;
}

}  // namespace

bool readBitmapFileLayout(const uint8_t* bytes, size_t size, BitmapLayout& out) {
    if (!bytes || size < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t pixelsAt = readLe32(bytes + 10);
    return pixelsAt != 0 && readLayout(bytes, size, kFileHeaderSize, pixelsAt, out);
}

bool readPackedImageLayout(const uint8_t* bytes, size_t size, BitmapLayout& out) {
    return bytes && readLayout(bytes, size, 0, 0, out);
}

std::unique_ptr<ImageSection> decodeBitmapFile(const uint8_t* bytes, size_t size) {
    BitmapLayout L;
    return readBitmapFileLayout(bytes, size, L) ? decode(bytes, size, L) : nullptr;
}

std::unique_ptr<ImageSection> decodePackedImage(const uint8_t* bytes, size_t size) {
    BitmapLayout L;
    return readPackedImageLayout(bytes, size, L) ? decode(bytes, size, L) : nullptr;
}

std::unique_ptr<ImageSection> loadBitmapFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, kLargestFile, bytes))
        return nullptr;
    return decodeBitmapFile(bytes.data(), bytes.size());
}

}  // namespace vivix
