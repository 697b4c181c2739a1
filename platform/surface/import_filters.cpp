/*
 * Turns a picture file into a memory metafile that holds one uncompressed bitmap, with SDL2_image
 * doing the decoding. A caller finds a library by file name, looks up its entries by export name
 * and calls the import entry, which reads the file, decodes it under the codec lock, packs the
 * pixels and wraps them in a metafile. A library handle is a pointer into the constant filter
 * table, and its position there selects the matching import entry. Registration writes the same
 * library names to the registry, so a registered path leads back to that table.
 */
#include "platform/surface/import_filters.h"

#include <SDL.h>
#include <SDL_image.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/little_endian.h"
#include "platform/surface/image_codec_lock.h"

namespace vivix {

// Defined outside the unnamed namespace because the header declares this type for its handles.
struct FilterLibrary {
    const char* name;  // the library's file name
    SDL_Surface* (*load)(SDL_RWops* source);
};

namespace {

// One built-in filter per format; each reads its own format only (see docs/DEVIATIONS.md,
// "Graphics import filters").
const FilterLibrary kBuiltInFilters[] = {
    {"JPEGIM32.FLT", IMG_LoadJPG_RW},  {"PNGIMP32.FLT", IMG_LoadPNG_RW},
    {"GIFIMP32.FLT", IMG_LoadGIF_RW},  {"PCXIMP32.FLT", IMG_LoadPCX_RW},
    {"TGAIMP32.FLT", IMG_LoadTGA_RW},  {"TIFFIM32.FLT", IMG_LoadTIF_RW},
    {"WEBPIM32.FLT", IMG_LoadWEBP_RW}, {"LBMIMP32.FLT", IMG_LoadLBM_RW},
    {"PNMIMP32.FLT", IMG_LoadPNM_RW},  {"QOIIMP32.FLT", IMG_LoadQOI_RW},
    {"XPMIMP32.FLT", IMG_LoadXPM_RW},  {"XCFIMP32.FLT", IMG_LoadXCF_RW},
};

// The registrations: the extension (also the subkey's name), the format and its filter.
struct Registration {
    const char* extension;
    const char* format;
    // Must equal a name in kBuiltInFilters, or loadFilterLibrary returns null for the registered
    // path.
    const char* library;
};
const Registration kRegistrations[] = {
    {"JPG", "JPEG File Interchange Format", "JPEGIM32.FLT"},
    {"JPEG", "JPEG File Interchange Format", "JPEGIM32.FLT"},
    {"JPE", "JPEG File Interchange Format", "JPEGIM32.FLT"},
    {"PNG", "Portable Network Graphics", "PNGIMP32.FLT"},
    {"GIF", "CompuServe GIF", "GIFIMP32.FLT"},
    {"PCX", "PC Paintbrush", "PCXIMP32.FLT"},
    {"TGA", "Truevision Targa", "TGAIMP32.FLT"},
    {"TIF", "Tagged Image File Format", "TIFFIM32.FLT"},
    {"TIFF", "Tagged Image File Format", "TIFFIM32.FLT"},
    {"WEBP", "WebP", "WEBPIM32.FLT"},
    {"LBM", "Interleaved Bitmap", "LBMIMP32.FLT"},
    {"IFF", "Interleaved Bitmap", "LBMIMP32.FLT"},
    {"PNM", "Portable Anymap", "PNMIMP32.FLT"},
    {"PPM", "Portable Anymap", "PNMIMP32.FLT"},
    {"PGM", "Portable Anymap", "PNMIMP32.FLT"},
    {"PBM", "Portable Anymap", "PNMIMP32.FLT"},
    {"QOI", "Quite OK Image", "QOIIMP32.FLT"},
    {"XPM", "X PixMap", "XPMIMP32.FLT"},
    {"XCF", "GIMP Image", "XCFIMP32.FLT"},
};

// The metafile record stores width and height in 16-bit fields; this is the largest signed value
// they hold.
constexpr int32_t kLargestSide = 32767;
constexpr size_t kLargestPictureFile = size_t(1) << 30;
constexpr uint16_t kStretchDibRecord = 0x0F43;
// 6 bytes of record size and function, then 22 bytes of parameters, come before the bitmap.
constexpr size_t kStretchDibBitmapAt = 28;
constexpr size_t kMetafileHeaderSize = 18;

// Accepts both separators; a path that ends in one gives an empty name, which matches no filter.
std::string_view fileNameOf(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

const FilterLibrary* builtInFilter(std::string_view path) {
    const std::string_view name = fileNameOf(path);
    for (const FilterLibrary& f : kBuiltInFilters)
        if (sameAsciiNoCase(name, f.name))
            return &f;
    return nullptr;
}

// The 8-bit value of pixel x of an indexed row.
uint8_t indexAt(const uint8_t* row, int32_t x, uint32_t format) {
    switch (format) {
        case SDL_PIXELFORMAT_INDEX1MSB:
            // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case SDL_PIXELFORMAT_INDEX1LSB:
            return (row[x >> 3] >> (x & 7)) & 1;
        case SDL_PIXELFORMAT_INDEX4MSB:
            return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        case SDL_PIXELFORMAT_INDEX4LSB:
            return (x & 1) ? row[x >> 1] >> 4 : row[x >> 1] & 0x0F;
        default:
            return row[x];
    }
}

// A packed image (40-byte header, colour table, bottom-up rows) of the decoded surface: 8 bits
// with its palette for an indexed surface, else 24 bits. Empty when it is too large.
std::vector<uint8_t> packSurface(SDL_Surface* decoded) {
    const int32_t w = decoded->w, h = decoded->h;
    if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide)
        return {};
    SDL_Palette* palette = decoded->format->palette;
    // An indexed format without a palette has no colours to copy, so it takes the 24-bit path too.
    const bool indexed = SDL_ISPIXELFORMAT_INDEXED(decoded->format->format) && palette;
    SDL_Surface* source = decoded;
    if (!indexed) {
        // BGR24 has the byte order of a 24-bit bitmap, so rows can be copied whole.
        source = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_BGR24, 0);
        if (!source)
            return {};
    }
    const int32_t bits = indexed ? 8 : 24;
    const int32_t colours = indexed ? std::clamp(palette->ncolors, 0, 256) : 0;
    const size_t stride = (size_t(w) * size_t(bits) / 8 + 3) & ~size_t(3);
    const size_t pixelsAt = 40 + 4 * size_t(colours);
    std::vector<uint8_t> b;
    // A picture over the limit skips this block rather than returning, so that the converted copy
    // is still freed below; b stays empty.
    if (stride * size_t(h) <= size_t(INT32_MAX)) {
        b.assign(pixelsAt + stride * size_t(h), 0);
        writeLe32(b.data() + 0, 40);
        writeLe32(b.data() + 4, uint32_t(w));
        writeLe32(b.data() + 8, uint32_t(h));
        writeLe16(b.data() + 12, 1);
        writeLe16(b.data() + 14, uint32_t(bits));
        writeLe32(b.data() + 20, uint32_t(stride * size_t(h)));
        writeLe32(b.data() + 32, uint32_t(colours));
        for (int32_t i = 0; i < colours; ++i) {
            const SDL_Color c = palette->colors[i];
            b[40 + 4 * size_t(i)] = c.b;
            b[41 + 4 * size_t(i)] = c.g;
            b[42 + 4 * size_t(i)] = c.r;
        }
        // SDL requires the lock before pixels are read from a surface that needs locking, such as
        // an RLE one.
        SDL_LockSurface(source);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row =
                static_cast<const uint8_t*>(source->pixels) + size_t(y) * size_t(source->pitch);
            // Bottom-up order: with h = 3, source row 0 goes to stored row 2.
            uint8_t* dst = b.data() + pixelsAt + size_t(h - 1 - y) * stride;
            if (indexed) {
                for (int32_t x = 0; x < w; ++x)
                    dst[x] = indexAt(row, x, source->format->format);
            } else {
                std::memcpy(dst, row, size_t(w) * 3);
            }
        }
        SDL_UnlockSurface(source);
    }
    if (source != decoded)
        SDL_FreeSurface(source);
    return b;
}

// A memory metafile that stretches the packed image over its own size: the header, one
// stretched-bitmap record and the end record.
std::vector<uint8_t> metafileOf(const std::vector<uint8_t>& packed, int32_t w, int32_t h) {
    // Metafile sizes count 16-bit words, so the record length must be even. A 1068-byte image
    // gives 1096 bytes, written as 548 words.
    const size_t recordBytes = (kStretchDibBitmapAt + packed.size() + 1) & ~size_t(1);
    const size_t total = kMetafileHeaderSize + recordBytes + 6;
    std::vector<uint8_t> m(total, 0);
    writeLe16(m.data() + 0, 1);      // in memory
    writeLe16(m.data() + 2, 9);      // header words
    writeLe16(m.data() + 4, 0x300);  // version
    writeLe32(m.data() + 6, uint32_t(total / 2));
    // Size of the largest record; the end record is only 3 words.
    writeLe32(m.data() + 12, uint32_t(recordBytes / 2));
    size_t r = kMetafileHeaderSize;
    writeLe32(m.data() + r, uint32_t(recordBytes / 2));
    writeLe16(m.data() + r + 4, kStretchDibRecord);
    writeLe32(m.data() + r + 6, 0x00CC0020);    // source copy
    writeLe16(m.data() + r + 10, 0);            // colours as red, green, blue
    // Height comes before width in this record; the origins stay zero from the fill.
    writeLe16(m.data() + r + 12, uint32_t(h));  // source extent, origin
    writeLe16(m.data() + r + 14, uint32_t(w));
    writeLe16(m.data() + r + 20, uint32_t(h));  // destination extent, origin
    writeLe16(m.data() + r + 22, uint32_t(w));
    std::memcpy(m.data() + r + kStretchDibBitmapAt, packed.data(), packed.size());
    writeLe32(m.data() + r + recordBytes, 3);  // the end record: 3 words, function 0
    return m;
}

int32_t builtInFilterInfo(int16_t version, const char*, FilterPreferences* preferences, uint32_t) {
    if (preferences)
        preferences->version = version;
    return kFilterVersion;
}

// The import entry of built-in filter I.
template <size_t I>
int32_t builtInImport(void*, const FilterFileSpec* file, FilterPicture* picture,
                      const FilterPreferences*) {
    if (!file || !picture)
        return kFilterFailed;
    // Cleared first, so each later failure leaves an empty picture, even if the caller reuses one.
    picture->metafile.clear();
    std::vector<uint8_t> bytes;
    if (!readRegularFile(file->path, kLargestPictureFile, bytes) || bytes.empty() ||
        bytes.size() > size_t(INT_MAX))
        return kFilterFailed;
    std::lock_guard<std::mutex> g(imageCodecLock());
    // The stream reads straight from bytes without a copy, so bytes must outlive it. Its size is
    // an int, hence the INT_MAX check above.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!source)
        return kFilterFailed;
    SDL_Surface* decoded = kBuiltInFilters[I].load(source);
    SDL_RWclose(source);
    if (!decoded)
        return kFilterFailed;
    std::vector<uint8_t> packed = packSurface(decoded);
    // Read before the surface is freed; metafileOf needs them.
    const int32_t w = decoded->w, h = decoded->h;
    SDL_FreeSurface(decoded);
    if (packed.empty())
        return kFilterFailed;
    picture->metafile = metafileOf(packed, w, h);
    return kFilterOk;
}

// Each built-in library's import entry, in the order of kBuiltInFilters.
template <size_t... I>
constexpr std::array<FilterImportEntry, sizeof...(I)> importEntries(std::index_sequence<I...>) {
    return {builtInImport<I>...};
}
// One instantiation per table row, so a filter added to kBuiltInFilters gets its import entry
// without a change here.
constexpr auto kImportEntries =
    importEntries(std::make_index_sequence<std::size(kBuiltInFilters)>());

}  // namespace

std::mutex& imageCodecLock() {
    // Initialised once even when threads race to the first call; writeJpegFile takes the same
    // lock.
    static std::mutex lock;
    return lock;
}

bool filterLibraryExists(std::string_view path) {
    // True for an existing file too, though loadFilterLibrary returns null unless the name is
    // built in.
    return builtInFilter(path) != nullptr || (!path.empty() && fileExists(std::string(path)));
}

const FilterLibrary* loadFilterLibrary(std::string_view path) {
    return builtInFilter(path);
}

void unloadFilterLibrary(const FilterLibrary*) {}

FilterInfoEntry findFilterInfoEntry(const FilterLibrary* library, std::string_view name) {
    // Export names must match exactly, case included, unlike library file names.
    return library && name == "GetFilterInfo" ? builtInFilterInfo : nullptr;
}

FilterImportEntry findFilterImportEntry(const FilterLibrary* library, std::string_view name) {
    if (!library || name != "ImportGr")
        return nullptr;
    // The index is the handle's offset in the table, so library must come from loadFilterLibrary;
    // another pointer would give a meaningless index.
    return kImportEntries[size_t(library - kBuiltInFilters)];
}

void registerImportFilters(Registry& reg) {
    for (const Registration& r : kRegistrations) {
        RegKey key;
        bool existed = false;
        if (regCreateKey(reg, RegRoot::LocalMachine,
                         std::string(kImportFiltersKey) + "\\" + r.extension, &key,
                         &existed) != kRegOk ||
            existed)
            continue;
        regSetString(reg, key, "Name", r.format);
        regSetString(reg, key, "Extensions", r.extension);
        regSetString(reg, key, "Path", r.library);
    }
}

}  // namespace vivix
