/*
 * Encodes 8-bit palette pictures as BMP or PNG and writes them to disk. The two entry points for a
 * surface and for an image section reduce their source to a PictureRows view plus 256 colours, and
 * the path's extension then picks the encoder. Both encoders build the complete file in memory
 * before writeFileAtomic is called, so a failed encoding never touches the path. The pixels are
 * borrowed and must stay valid and unchanged until the call returns.
 */
#include "platform/surface/image_file.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/files.h"

namespace vivix {
namespace {

// Low byte first, as BMP fields need on any host: put32(b, 10, 1078) stores 36 04 00 00 in
// hexadecimal. The caller guarantees that the bytes exist.
void put16(std::string& b, size_t at, uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

bool validRows(const PictureRows& r) {
    return r.origin && r.width > 0 && r.height > 0;
}

// Lives in writePng8's frame, outside the setjmp function, so its string is still destroyed
// normally after a libpng error.
struct PngSink {
    std::string bytes;
};
void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    static_cast<PngSink*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<char*>(data), n);
}
// Memory needs no flushing, but a null callback could make libpng use its default flush, which
// treats the io pointer as a FILE.
void pngFlush(png_structp) {}

// PNG bytes of the picture, empty on failure. libpng reports errors through longjmp, so this
// function keeps no object with a destructor alive across the setjmp.
bool encodePng8(const PictureRows& rows, const std::array<Rgb, kSlotCount>& colors, PngSink& sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A later libpng error lands here with a nonzero value; the sink may then hold a partial file,
    // which writePng8 drops.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color pal[kSlotCount];
    for (int i = 0; i < kSlotCount; ++i)
        pal[i] = png_color{colors[i].r, colors[i].g, colors[i].b};
    png_set_PLTE(png, info, pal, kSlotCount);
    png_write_info(png, info);
    for (int32_t y = 0; y < rows.height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows.origin + ptrdiff_t(y) * rows.pitch));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string encodeBmp8(const PictureRows& rows, const std::array<Rgb, kSlotCount>& colors) {
    if (!validRows(rows))
        return {};
    // Rows are padded to 4 bytes, so width 5 gives stride 8; 64-bit arithmetic keeps the size
    // check below from wrapping.
    const uint64_t stride = (uint64_t(rows.width) + 3) & ~uint64_t(3);
    const uint64_t image = stride * uint64_t(rows.height);
    constexpr uint32_t kPixelOffset = 14 + 40 + 4 * kSlotCount;  // 1078
    if (image + kPixelOffset > 0xFFFFFFFFull || image > 0x7FFFFFFFull)
        return {};
    // The zero fill supplies the reserved header fields, each colour entry's fourth byte and the
    // row padding.
    std::string b(kPixelOffset + image, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(kPixelOffset + image));
    put32(b, 10, kPixelOffset);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(rows.width));
    put32(b, 22, uint32_t(rows.height));  // positive: bottom-up rows
    put16(b, 26, 1);
    put16(b, 28, 8);
    put32(b, 30, 0);  // no compression
    put32(b, 34, uint32_t(image));
    put32(b, 38, 3780);  // 96 pixels per inch
    put32(b, 42, 3780);
    put32(b, 46, kSlotCount);
    put32(b, 50, kSlotCount);
    for (int i = 0; i < kSlotCount; ++i) {
        size_t at = 54 + 4 * size_t(i);
        b[at] = char(colors[i].b);
        b[at + 1] = char(colors[i].g);
        b[at + 2] = char(colors[i].r);
    }
    // File row 0 is the picture's bottom row: with height 3, y = 0 copies row 2. Copying width
    // bytes leaves out any padding in the source pitch.
    for (int32_t y = 0; y < rows.height; ++y) {
        const uint8_t* src = rows.origin + ptrdiff_t(rows.height - 1 - y) * rows.pitch;
        std::memcpy(b.data() + kPixelOffset + uint64_t(y) * stride, src, size_t(rows.width));
    }
    return b;
}

bool writeBmp8(const std::string& path, const PictureRows& rows,
               const std::array<Rgb, kSlotCount>& colors) {
    std::string bytes = encodeBmp8(rows, colors);
    return !bytes.empty() && writeFileAtomic(path, bytes);
}

bool writePng8(const std::string& path, const PictureRows& rows,
               const std::array<Rgb, kSlotCount>& colors) {
    if (!validRows(rows))
        return false;
    PngSink sink;
    return encodePng8(rows, colors, sink) && writeFileAtomic(path, sink.bytes);
}

namespace {

bool writeByExtension(const std::string& path, const PictureRows& rows,
                      const std::array<Rgb, kSlotCount>& colors) {
    return endsWithAsciiNoCase(path, ".png") ? writePng8(path, rows, colors)
                                             : writeBmp8(path, rows, colors);
}

}  // namespace

bool writeSurfaceFile(const std::string& path, const Surface& s) {
    // Surface pixels are top-down with no gap between rows, so the pitch equals the width.
    PictureRows rows{s.pixels.data(), s.width, s.height, ptrdiff_t(s.width)};
    return writeByExtension(path, rows, snapshotPalette(s));
}

bool writeSectionFile(const std::string& path, const ImageSection* section) {
    if (!section)
        return false;
    PixelView v = imageView(section->header, section->bits.data(), section->bits.size());
    if (!v.origin)
        return false;
    return writeByExtension(path, PictureRows{v.origin, v.width, v.height, v.pitch},
                            tableColors(section->header));
}

}  // namespace vivix
