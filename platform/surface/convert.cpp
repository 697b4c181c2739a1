#include "platform/surface/convert.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vivix {
namespace {

void convertRowPlain(const uint8_t* s, const uint32_t* table, uint32_t* d, int w) {
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        d[x] = table[s[x]];
        d[x + 1] = table[s[x + 1]];
        d[x + 2] = table[s[x + 2]];
        d[x + 3] = table[s[x + 3]];
    }
    for (; x < w; ++x)
        d[x] = table[s[x]];
}

// Row y of a picture whose rows are `pitch` bytes apart.
template <class Pixel>
Pixel* rowOf(Pixel* picture, int y, int pitch) {
    using Byte = std::conditional_t<std::is_const_v<Pixel>, const uint8_t, uint8_t>;
    return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(picture) + ptrdiff_t(y) * pitch);
}

// Every row through `convertRow`.
template <class RowFn>
void convertRows(const uint8_t* src, int w, int h, int srcPitch, const uint32_t* table,
                 uint32_t* dst, int dstPitch, RowFn convertRow) {
    for (int y = 0; y < h; ++y)
        convertRow(rowOf(src, y, srcPitch), table, rowOf(dst, y, dstPitch), w);
}

#if defined(__x86_64__)
// The picture is far larger than the caches and goes to the X server, not back to us: streaming
// stores write it without first reading every line into the cache, which halves the memory
// traffic of a large conversion.
void convertRowStreaming(const uint8_t* s, const uint32_t* table, uint32_t* d, int w) {
    int x = 0;
    while (x < w && (reinterpret_cast<uintptr_t>(d + x) & 15) != 0) {
        d[x] = table[s[x]];
        ++x;
    }
    for (; x + 8 <= w; x += 8) {
        uint64_t q;
        std::memcpy(&q, s + x, 8);
        const __m128i lo = _mm_setr_epi32(int(table[q & 255]), int(table[(q >> 8) & 255]),
                                          int(table[(q >> 16) & 255]), int(table[(q >> 24) & 255]));
        const __m128i hi = _mm_setr_epi32(int(table[(q >> 32) & 255]), int(table[(q >> 40) & 255]),
                                          int(table[(q >> 48) & 255]), int(table[q >> 56]));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + x), lo);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + x + 4), hi);
    }
    convertRowPlain(s + x, table, d + x, w - x);
}

#endif

#if defined(__x86_64__) && defined(__GNUC__)
// GCC 12 warns inside its own shuffle intrinsic (an "undefined" placeholder operand).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define VIVIX_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The table split into four byte planes of 256 bytes (four registers each); 64 slots are looked
// up per plane with two two-register byte permutes and a blend on the index's top bit, then the
// planes are interleaved back into 32-bit pixels.
struct Planes {
    __m512i p[4][4];
};

VIVIX_VBMI inline __m512i lookup(const __m512i (&p)[4], __m512i idx, __mmask64 high) {
    __m512i lo = _mm512_permutex2var_epi8(p[0], idx, p[1]);
    __m512i hi = _mm512_permutex2var_epi8(p[2], idx, p[3]);
    return _mm512_mask_blend_epi8(high, lo, hi);
}

VIVIX_VBMI void convertVbmi(const uint8_t* src, int w, int h, int srcPitch, const uint32_t* table,
                            uint32_t* dst, int dstPitch) {
    alignas(64) uint8_t planes[4][256];
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < 4; ++b)
            planes[b][i] = uint8_t(table[i] >> (8 * b));
    Planes P;
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 4; ++k)
            P.p[b][k] = _mm512_load_si512(planes[b] + 64 * k);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = rowOf(src, y, srcPitch);
        uint32_t* d = rowOf(dst, y, dstPitch);
        // Plain lookups up to a 64-byte boundary of the destination, so that no store splits
        // a cache line.
        int x = 0;
        while (x < w && (reinterpret_cast<uintptr_t>(d + x) & 63) != 0) {
            d[x] = table[s[x]];
            ++x;
        }
        for (; x + 64 <= w; x += 64) {
            __m512i idx = _mm512_loadu_si512(s + x);
            __mmask64 high = _mm512_movepi8_mask(idx);
            __m512i c0 = lookup(P.p[0], idx, high);  // blue
            __m512i c1 = lookup(P.p[1], idx, high);  // green
            __m512i c2 = lookup(P.p[2], idx, high);  // red
            __m512i c3 = lookup(P.p[3], idx, high);  // top byte
            // Interleave within 128-bit lanes: q_k holds, per lane L, pixels 16L + 4k .. + 3.
            __m512i a0 = _mm512_unpacklo_epi8(c0, c1), a1 = _mm512_unpackhi_epi8(c0, c1);
            __m512i b0 = _mm512_unpacklo_epi8(c2, c3), b1 = _mm512_unpackhi_epi8(c2, c3);
            __m512i q0 = _mm512_unpacklo_epi16(a0, b0), q1 = _mm512_unpackhi_epi16(a0, b0);
            __m512i q2 = _mm512_unpacklo_epi16(a1, b1), q3 = _mm512_unpackhi_epi16(a1, b1);
            // Gather lane L of q0..q3 into output vector L.
            __m512i t0 = _mm512_shuffle_i32x4(q0, q1, 0x44),
                    t1 = _mm512_shuffle_i32x4(q2, q3, 0x44);
            __m512i t2 = _mm512_shuffle_i32x4(q0, q1, 0xEE),
                    t3 = _mm512_shuffle_i32x4(q2, q3, 0xEE);
            _mm512_storeu_si512(d + x, _mm512_shuffle_i32x4(t0, t1, 0x88));
            _mm512_storeu_si512(d + x + 16, _mm512_shuffle_i32x4(t0, t1, 0xDD));
            _mm512_storeu_si512(d + x + 32, _mm512_shuffle_i32x4(t2, t3, 0x88));
            _mm512_storeu_si512(d + x + 48, _mm512_shuffle_i32x4(t2, t3, 0xDD));
        }
        convertRowPlain(s + x, table, d + x, w - x);
    }
}

#pragma GCC diagnostic pop

bool haveVbmi() {
    static const bool have = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
    return have;
}
#endif

void relookupRowPlain(uint32_t* d, const uint32_t* table, int w) {
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const uint32_t a = d[x], b = d[x + 1], c = d[x + 2], e = d[x + 3];
        d[x] = table[a >> 24];
        d[x + 1] = table[b >> 24];
        d[x + 2] = table[c >> 24];
        d[x + 3] = table[e >> 24];
    }
    for (; x < w; ++x)
        d[x] = table[d[x] >> 24];
}

}  // namespace

std::array<uint32_t, 256> buildXrgbLut(const std::array<Rgb, kSlotCount>& slots) {
    std::array<uint32_t, 256> lut{};
    for (int i = 0; i < kSlotCount; ++i)
        lut[size_t(i)] = (uint32_t(i) << 24) | (uint32_t(slots[size_t(i)].r) << 16) |
                         (uint32_t(slots[size_t(i)].g) << 8) | uint32_t(slots[size_t(i)].b);
    return lut;
}

void relookupXrgb(uint32_t* dst, int w, int h, int dstPitch, const std::array<uint32_t, 256>& lut) {
    if (!dst || w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y)
        relookupRowPlain(rowOf(dst, y, dstPitch), lut.data(), w);
}

void convertSlotsToXrgb(const uint8_t* src, int w, int h, int srcPitch,
                        const std::array<uint32_t, 256>& lut, uint32_t* dst, int dstPitch) {
    if (!src || !dst || w <= 0 || h <= 0)
        return;
#if defined(__x86_64__) && defined(__GNUC__)
    if (w >= 64 && haveVbmi()) {
        convertVbmi(src, w, h, srcPitch, lut.data(), dst, dstPitch);
        return;
    }
#endif
#if defined(__x86_64__)
    convertRows(src, w, h, srcPitch, lut.data(), dst, dstPitch, convertRowStreaming);
    _mm_sfence();  // the streamed pixels are visible to whoever takes the buffer next
#else
    convertRows(src, w, h, srcPitch, lut.data(), dst, dstPitch, convertRowPlain);
#endif
}

}  // namespace vivix
