#include "platform/surface/blit.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/surface/draw.h"
#include "platform/surface/span_fill.h"

namespace vivix {
namespace {

// A resolved end of a copy.
struct End {
    PixelView view;
    const Region* clip = nullptr;           // null: the whole view
    const Surface* surface = nullptr;       // device end: the surface whose slots the pixels are
    const ImageSection* section = nullptr;  // section end
    const DrawContext* dc = nullptr;        // its drawing state (brush, stretch mode)
    bool device() const { return surface != nullptr; }
};

bool resolve(const BlitEnd& e, End& out) {
    const DrawContext* dc = e.dc;
    if (e.memory) {
        dc = &e.memory->dc;
        if (e.memory->section) {
            out.view = sectionView(e.memory->section);
            out.section = e.memory->section;
            out.dc = dc;
            return true;
        }
    }
    if (!dc || !dc->surface)
        return false;
    Surface* s = dc->surface;
    if (s->pixels.size() < size_t(std::max(s->width, 0)) * size_t(std::max(s->height, 0)))
        return false;
    out.view = PixelView{s->pixels.data(), s->width, s->height, ptrdiff_t(s->width)};
    out.clip = &dc->clip;
    out.surface = s;
    out.dc = dc;
    return true;
}

std::array<Rgb, kSlotCount> colorsOf(const End& e) {
    if (e.device())
        return snapshotPalette(*e.surface);
    return tableColors(e.section->header);
}

// The value that shows `c` on the end: the drawing slot on a device, else the nearest entry.
uint8_t valueFor(const End& e, ColorRef c) {
    if (e.device())
        return colorToSlot(*e.surface, c);
    const Surface* img = e.dc ? e.dc->surface : nullptr;
    Rgb want = rgbOf(c);
    if (isPaletteIndexColor(c) && img)
        want = snapshotPalette(*img)[colorToSlot(*img, c)];
    return nearestEntry(colorsOf(e), want);
}

// Source value -> destination value.
struct Translation {
    bool identity = true;
    std::array<uint8_t, 256> lut{};
};

Translation translate(const std::array<Rgb, kSlotCount>& from, const End& to) {
    Translation t;
    auto target = colorsOf(to);
    if (from == target)
        return t;
    t.identity = false;
    for (int v = 0; v < 256; ++v)
        t.lut[v] = nearestEntry(target, from[v]);
    return t;
}

// Which source pixels each visible destination pixel of one axis takes.
struct AxisMap {
    int32_t lo = 0, hi = 0;      // visible destination range [lo, hi)
    std::vector<int32_t> first;  // source coordinate for lo + i, -1 when outside the source
    std::vector<int32_t> count;  // source pixels combined (1 unless shrinking with combining)
    int32_t step = 1;            // direction of the source run
};

bool mapAxis(int32_t d, int32_t dExt, int32_t dLimit, int32_t s, int32_t sExt, int32_t sLimit,
             bool combine, AxisMap& m) {
    int64_t dStart = d, dRun = dExt, sStart = s, sRun = sExt;
    // Both extents negative is no mirror: each end is the plain block [c + e, c).
    if (dRun < 0 && sRun < 0) {
        dStart += dRun;
        dRun = -dRun;
        sStart += sRun;
        sRun = -sRun;
    }
    int64_t lo = dRun > 0 ? dStart : dStart + dRun + 1;
    int64_t hi = dRun > 0 ? dStart + dRun : dStart + 1;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, dLimit);
    if (lo >= hi)
        return false;
    m.lo = int32_t(lo);
    m.hi = int32_t(hi);
    m.step = sRun > 0 ? 1 : -1;
    const int64_t aD = dRun > 0 ? dRun : -dRun;
    const int64_t aS = sRun > 0 ? sRun : -sRun;
    m.first.resize(size_t(hi - lo));
    m.count.assign(size_t(hi - lo), 1);
    // A run shrunk to one pixel takes its first source pixel, combining nothing.
    const bool combines = combine && aS > aD && aD > 1;
    for (int64_t X = lo; X < hi; ++X) {
        int64_t k = dRun > 0 ? X - dStart : dStart - X;
        int64_t j = k * aS / aD;
        int64_t src = sStart + m.step * j;
        m.first[size_t(X - lo)] = (src >= 0 && src < sLimit) ? int32_t(src) : -1;
        if (combines) {
            int64_t n = (k + 1) * aS / aD - j;
            m.count[size_t(X - lo)] = int32_t(std::clamp<int64_t>(n, 1, sLimit));
        }
    }
    return true;
}

// Calls fn(x0, x1) for the clip's spans of row y inside [lo, hi); no clip: the whole of it.
template <typename F>
void forRowSpans(const Region* clip, size_t& band, int32_t y, int32_t lo, int32_t hi, F&& fn) {
    if (!clip) {
        fn(lo, hi);
        return;
    }
    forClipSpans(*clip, band, y, lo, hi, std::forward<F>(fn));
}

inline uint8_t applyOp(RasterOp op, uint8_t d, uint8_t s) {
    switch (op) {
        case RasterOp::SourceCopy:
            return s;
        case RasterOp::SourceInvert:
            return d ^ s;
        case RasterOp::SourceAnd:
            return d & s;
        case RasterOp::SourcePaint:
            return d | s;
        case RasterOp::NotSourceCopy:
            return uint8_t(~s);
        default:
            return d;
    }
}

bool usesSource(RasterOp op) {
    return op != RasterOp::DestinationInvert && op != RasterOp::Blackness &&
           op != RasterOp::Whiteness && op != RasterOp::PatternCopy;
}

// Operations without a source: every clipped pixel of the block.
void fillBlock(const End& dst, int32_t x, int32_t y, int32_t w, int32_t h, RasterOp op) {
    // The block as a copy of the same extents would cover it: negative ones count from the
    // other corner.
    AxisMap cols, rows;
    if (w == 0 || h == 0 || !mapAxis(x, w, dst.view.width, 0, w, 1, false, cols) ||
        !mapAxis(y, h, dst.view.height, 0, h, 1, false, rows))
        return;
    uint8_t value = 0;
    if (op == RasterOp::Blackness)
        value = valueFor(dst, rgb(0, 0, 0));
    if (op == RasterOp::Whiteness)
        value = valueFor(dst, rgb(255, 255, 255));
    if (op == RasterOp::PatternCopy) {
        const Brush& b = selectedBrush(*dst.dc);
        if (b.style == BrushStyle::Null)
            return;
        value = valueFor(dst, b.color);
    }
    size_t band = 0;
    for (int32_t Y = rows.lo; Y < rows.hi; ++Y) {
        uint8_t* row = dst.view.row(Y);
        forRowSpans(dst.clip, band, Y, cols.lo, cols.hi, [&](int32_t a, int32_t b) {
            if (op == RasterOp::DestinationInvert) {
                for (int32_t X = a; X < b; ++X)
                    row[X] ^= 0xFF;
            } else {
                std::memset(row + a, value, size_t(b - a));
            }
        });
    }
}

// The general copy: src block (sx, sy, sw, sh) of `srcView` onto dst block (x, y, w, h).
// `sameBuffer` makes it read through a temporary copy of the source pixels it needs.
void transfer(const End& dst, int32_t x, int32_t y, int32_t w, int32_t h, PixelView srcView,
              int32_t sx, int32_t sy, int32_t sw, int32_t sh, RasterOp op, const Translation& tr,
              bool sameBuffer) {
    if (w == 0 || h == 0 || sw == 0 || sh == 0 || srcView.width <= 0 || srcView.height <= 0)
        return;
    StretchMode mode = dst.dc ? dst.dc->stretchMode : StretchMode::ColorOnColor;
    const bool combine = mode == StretchMode::BlackOnWhite || mode == StretchMode::WhiteOnBlack;
    const bool andMode = mode == StretchMode::BlackOnWhite;
    AxisMap cols, rows;
    if (!mapAxis(x, w, dst.view.width, sx, sw, srcView.width, combine, cols) ||
        !mapAxis(y, h, dst.view.height, sy, sh, srcView.height, combine, rows))
        return;

    // Bounding box of the source pixels used (rows and columns combined included).
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    auto extend = [](const AxisMap& m, int32_t limit, int32_t& lo, int32_t& hi) {
        for (size_t i = 0; i < m.first.size(); ++i) {
            if (m.first[i] < 0)
                continue;
            int32_t last = std::clamp(m.first[i] + m.step * (m.count[i] - 1), 0, limit - 1);
            lo = std::min({lo, m.first[i], last});
            hi = std::max({hi, m.first[i], last});
        }
    };
    extend(cols, srcView.width, minX, maxX);
    extend(rows, srcView.height, minY, maxY);
    // Source pixels outside read as nothing (docs/DEVIATIONS.md, copy sources outside).
    if (minX > maxX || minY > maxY)
        return;  // the whole source lies outside: nothing is read

    // Through a temporary when reading the surface being written.
    std::vector<uint8_t> temp;
    PixelView src = srcView;
    int32_t offX = 0, offY = 0;
    if (sameBuffer) {
        int32_t tw = maxX - minX + 1, th = maxY - minY + 1;
        temp.resize(size_t(tw) * size_t(th));
        for (int32_t r = 0; r < th; ++r)
            std::memcpy(temp.data() + size_t(r) * size_t(tw), srcView.row(minY + r) + minX,
                        size_t(tw));
        src = PixelView{temp.data(), tw, th, ptrdiff_t(tw)};
        offX = minX;
        offY = minY;
    }

    // Straight runs (no stretching along x, no mirror, one source pixel each) copy as memcpy.
    bool straight = true;
    for (size_t i = 0; i < cols.first.size() && straight; ++i)
        straight =
            cols.first[i] >= 0 && cols.count[i] == 1 && cols.first[i] == cols.first[0] + int32_t(i);
    bool rowCombine = false;
    for (int32_t c : rows.count)
        rowCombine = rowCombine || c > 1;
    const bool fast = straight && !rowCombine && op == RasterOp::SourceCopy && tr.identity;
    bool colCombine = false;
    for (int32_t c : cols.count)
        colCombine = colCombine || c > 1;

    std::vector<uint8_t> line;  // one destination row's source values when combining rows
    size_t band = 0;
    for (int32_t Y = rows.lo; Y < rows.hi; ++Y) {
        const int32_t i = Y - rows.lo;
        const int32_t sy0 = rows.first[size_t(i)];
        if (sy0 < 0)
            continue;
        uint8_t* drow = dst.view.row(Y);
        const uint8_t* srow = src.row(sy0 - offY) - offX;
        if (fast) {
            forRowSpans(dst.clip, band, Y, cols.lo, cols.hi, [&](int32_t a, int32_t b) {
                std::memcpy(drow + a, srow + cols.first[size_t(a - cols.lo)], size_t(b - a));
            });
            continue;
        }
        // The source value of one destination column, combined over dropped pixels if asked.
        auto sourceAt = [&](int32_t X) -> int {
            const size_t c = size_t(X - cols.lo);
            const int32_t sx0 = cols.first[c];
            if (sx0 < 0)
                return -1;
            if (!rowCombine && !colCombine)
                return srow[sx0];
            int v = andMode ? 0xFF : 0;
            for (int32_t r = 0; r < rows.count[size_t(i)]; ++r) {
                int32_t yy = sy0 + rows.step * r;
                if (yy < 0 || yy >= srcView.height)
                    break;
                const uint8_t* rr = src.row(yy - offY) - offX;
                for (int32_t k = 0; k < cols.count[c]; ++k) {
                    int32_t xx = sx0 + cols.step * k;
                    if (xx < 0 || xx >= srcView.width)
                        break;
                    v = andMode ? (v & rr[xx]) : (v | rr[xx]);
                }
            }
            return v;
        };
        forRowSpans(dst.clip, band, Y, cols.lo, cols.hi, [&](int32_t a, int32_t b) {
            for (int32_t X = a; X < b; ++X) {
                int v = sourceAt(X);
                if (v < 0)
                    continue;
                uint8_t s = tr.identity ? uint8_t(v) : tr.lut[size_t(v)];
                drow[X] = applyOp(op, drow[X], s);
            }
        });
    }
}

bool blockTransfer(BlitEnd dstEnd, int32_t x, int32_t y, int32_t w, int32_t h, BlitEnd srcEnd,
                   int32_t sx, int32_t sy, int32_t sw, int32_t sh, RasterOp op) {
    End dst;
    if (!resolve(dstEnd, dst))
        return false;
    if (!usesSource(op)) {
        fillBlock(dst, x, y, w, h, op);
        return true;
    }
    End src;
    if (!resolve(srcEnd, src))
        return false;
    Translation tr;
    if (!(src.device() && dst.device()))
        tr = translate(colorsOf(src), dst);
    const bool same = src.view.origin && src.view.origin == dst.view.origin;
    transfer(dst, x, y, w, h, src.view, sx, sy, sw, sh, op, tr, same);
    return true;
}

// Destination values of an image's 256 pixel values.
Translation imageTranslation(const ImageHeader& h, const End& dst) {
    Translation t;
    t.identity = false;
    std::array<Rgb, kSlotCount> target{};
    bool haveTarget = false;
    for (int p = 0; p < 256; ++p) {
        const uint32_t entry = tableEntry(h, p);
        if (h.colorUse == ColorUse::PaletteIndices) {
            t.lut[size_t(p)] = valueFor(dst, paletteIndex(entry & 0xFFFFu));
        } else {
            if (!haveTarget) {
                target = colorsOf(dst);
                haveTarget = true;
            }
            t.lut[size_t(p)] = nearestEntry(target, rgbOf(entry));
        }
    }
    return t;
}

// Image rows onto dst, the source block's rows counted from the top of the picture as shown.
bool imageTransfer(BlitEnd dstEnd, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                   int32_t sy, int32_t sw, int32_t sh, const ImageHeader& header,
                   const uint8_t* bits, size_t bitsSize, RasterOp op) {
    End dst;
    if (!resolve(dstEnd, dst))
        return false;
    PixelView view = imageView(header, bits, bitsSize);
    if (!view.origin)
        return false;
    if (!usesSource(op)) {
        fillBlock(dst, x, y, w, h, op);
        return true;
    }
    transfer(dst, x, y, w, h, view, sx, sy, sw, sh, op, imageTranslation(header, dst), false);
    return true;
}

}  // namespace

bool bitBlt(BlitEnd dst, int32_t x, int32_t y, int32_t w, int32_t h, BlitEnd src, int32_t sx,
            int32_t sy, RasterOp op) {
    // Without stretching the source run has the destination's length and direction.
    return blockTransfer(dst, x, y, w, h, src, sx, sy, w, h, op);
}

bool stretchBlt(BlitEnd dst, int32_t x, int32_t y, int32_t w, int32_t h, BlitEnd src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, RasterOp op) {
    return blockTransfer(dst, x, y, w, h, src, sx, sy, sw, sh, op);
}

bool stretchImageBits(BlitEnd dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, const ImageHeader& header,
                      const uint8_t* bits, size_t bitsSize, RasterOp op) {
    // A bottom-up image's block counts its rows from the bottom row, as on the platform: rows
    // sy .. sy + sh - 1 above the bottom are rows height - sy - sh .. height - sy - 1 from the
    // top. A negative sh takes the same start.
    if (header.height > 0) {
        const int64_t top = int64_t(header.height) - sy - sh;
        sy = int32_t(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX));
    }
    return imageTransfer(dst, x, y, w, h, sx, sy, sw, sh, header, bits, bitsSize, op);
}

bool drawImageBits(BlitEnd dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                   const ImageHeader& header, const uint8_t* bits, size_t bitsSize) {
    return imageTransfer(dst, x, y, w, h, sx, sy, w, h, header, bits, bitsSize,
                         RasterOp::SourceCopy);
}

}  // namespace vivix
