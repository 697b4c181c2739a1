// The 8-bit surface against general-purpose libraries doing the same work: presenting a frame
// (palette conversion to XRGB8888) and filling and stroking shapes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#if VIVIX_BENCH_CAIRO
#include <cairo.h>
#endif

#include "platform/surface/convert.h"
#include "platform/surface/draw.h"
#include "platform/surface/surface.h"

namespace {

using namespace vivix;

// Both sizes of every case, so that one run shows them side by side.
void sizes(benchmark::internal::Benchmark* b) {
    // The width becomes range(0) and the height range(1), the order in which every benchmark body
    // here reads them.
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

// Noise from a linear congruential generator with a fixed seed, so every converter gets the same
// picture at a given size. The seed wraps modulo 2^32; bits 16 to 23 are taken because the lowest
// bits of such a generator repeat after very short periods.
std::vector<uint8_t> testPicture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    uint32_t seed = 12345;
    for (auto& p : px) {
        seed = seed * 214013u + 2531011u;
        p = uint8_t(seed >> 16);
    }
    return px;
}

// Red is the slot number, green three times it and blue its complement, each cut to a byte. Slot
// 100 becomes (100, 44, 155), since 300 wraps to 44.
std::array<Rgb, kSlotCount> testPalette() {
    std::array<Rgb, kSlotCount> pal{};
    for (int i = 0; i < kSlotCount; ++i)
        pal[i] = Rgb{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)};
    return pal;
}

// Counts the 32-bit output only, 8,294,400 bytes a pass at 1920 x 1080, so the rates of all
// converters and of the memcpy compare directly. The cast comes first so that the whole product is
// computed in 64 bits.
void setBytes(benchmark::State& st, int w, int h) {
    st.SetBytesProcessed(int64_t(st.iterations()) * w * h * 4);
}

void BM_ConvertVivix(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    auto src = testPicture(w, h);
    // The lookup table is built before the loop, so the timing holds the pixel conversion alone.
    auto lut = buildXrgbLut(testPalette());
    std::vector<uint32_t> dst(size_t(w) * size_t(h));
    for (auto _ : st) {
        convertSlotsToXrgb(src.data(), w, h, w, lut, dst.data(), w * 4);
        // Together with the clobber below, this makes the compiler treat the output as read, so it
        // cannot drop the stores or merge passes.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setBytes(st, w, h);
}
BENCHMARK(BM_ConvertVivix)->Apply(sizes);

// A palette step shown without a new frame: the converted picture re-coloured in place.
void BM_RelookupVivix(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    auto src = testPicture(w, h);
    auto lut = buildXrgbLut(testPalette());
    std::vector<uint32_t> dst(size_t(w) * size_t(h));
    // relookupXrgb is given no slot picture, only the converted pixels and a table, so dst must
    // hold a real conversion before the first timed pass.
    convertSlotsToXrgb(src.data(), w, h, w, lut, dst.data(), w * 4);
    for (auto _ : st) {
        relookupXrgb(dst.data(), w, h, w * 4, lut);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setBytes(st, w, h);
}
BENCHMARK(BM_RelookupVivix)->Apply(sizes);

void BM_ConvertSdlBlit(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    auto src = testPicture(w, h);
    auto pal = testPalette();
    // SDL does not copy these pixels: the surface points into src, which must outlive it and which
    // SDL_FreeSurface leaves alone.
    SDL_Surface* in =
        SDL_CreateRGBSurfaceWithFormatFrom(src.data(), w, h, 8, w, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!in || !out) {
        st.SkipWithError("SDL surfaces could not be created");
        return;
    }
    SDL_Color colors[kSlotCount];
    for (int i = 0; i < kSlotCount; ++i)
        colors[i] = SDL_Color{pal[i].r, pal[i].g, pal[i].b, 255};
    SDL_SetPaletteColors(in->format->palette, colors, 0, kSlotCount);
    // A plain copy through the palette with no alpha arithmetic, to match the work of the
    // surface's own converter.
    SDL_SetSurfaceBlendMode(in, SDL_BLENDMODE_NONE);
    for (auto _ : st) {
        SDL_BlitSurface(in, nullptr, out, nullptr);
        benchmark::DoNotOptimize(out->pixels);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(out);
    SDL_FreeSurface(in);
    setBytes(st, w, h);
}
BENCHMARK(BM_ConvertSdlBlit)->Apply(sizes);

// The floor: moving the 32-bit result once.
void BM_ConvertMemcpyFloor(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    // Both buffers are filled here, so their memory has already been touched when timing begins.
    std::vector<uint32_t> a(size_t(w) * size_t(h), 0x123456u), b(a.size());
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    setBytes(st, w, h);
}
BENCHMARK(BM_ConvertMemcpyFloor)->Apply(sizes);

// ---- shapes: the draw core against cairo without anti-aliasing, on 8-bit pixels ----

// A 20-vertex star spanning most of the surface.
std::vector<Point> starPolygon(int w, int h) {
    std::vector<Point> pts;
    for (int i = 0; i < 20; ++i) {
        // Vertices lie 18 degrees apart, even ones on the inner radius and odd ones on the outer.
        // Below, x is stretched by w / h to suit a wide surface. At 1920 x 1080 vertex 0 has r =
        // 270 and lands at (1440, 540); vertex 5 has r = 486 and lands at (960, 1026).
        double a = i * 2 * M_PI / 20, r = (i % 2 ? 0.45 : 0.25) * std::min(w, h);
        pts.push_back(
            Point{int32_t(w / 2 + r * std::cos(a) * w / h), int32_t(h / 2 + r * std::sin(a))});
    }
    return pts;
}

// 64 lines crossing the surface in every direction.
std::vector<std::array<Point, 2>> lineSet(int w, int h) {
    std::vector<std::array<Point, 2>> lines;
    for (int i = 0; i < 64; ++i) {
        double a = i * M_PI / 64;
        double dx = std::cos(a) * w * 0.45, dy = std::sin(a) * h * 0.45;
        lines.push_back({Point{int32_t(w / 2 - dx), int32_t(h / 2 - dy)},
                         Point{int32_t(w / 2 + dx), int32_t(h / 2 + dy)}});
    }
    return lines;
}

// 32 cubic curves (start, two controls, end) swinging across the surface.
std::vector<std::array<Point, 4>> curveSet(int w, int h) {
    std::vector<std::array<Point, 4>> curves;
    for (int i = 0; i < 32; ++i) {
        // 32 steps of pi / 16 take the starting point once round the centre.
        double a = i * M_PI / 16;
        auto at = [&](double ang, double r) {
            return Point{int32_t(w / 2 + std::cos(ang) * r * w),
                         int32_t(h / 2 + std::sin(ang) * r * h)};
        };
        // The other three points trail the start by fixed angles in radians, with radii as
        // fractions of the width and height. No radius exceeds 0.45, so all points, and thus the
        // curves between them, stay inside the surface.
        curves.push_back({at(a, 0.45), at(a + 2.0, 0.3), at(a + 2.8, 0.45), at(a + 3.6, 0.2)});
    }
    return curves;
}

// The first two shapes are only filled and the others only stroked. Both draw functions derive the
// stroke width from the value: 1, 8 or 12.
enum Shape { kPolygon, kEllipse, kLine1, kLine8, kBezier12 };

// Surface, brush, pen and point lists are prepared once outside the timing. Nothing clears the
// surface between passes, so each pass paints the same shapes over the last.
void drawVivix(benchmark::State& st, Shape shape) {
    const int w = int(st.range(0)), h = int(st.range(1));
    Surface s;
    initSurface(s, w, h);
    DrawContext dc;
    initDrawContext(dc, s);
    DrawObject brush = createSolidBrush(dc, paletteIndex(5));
    selectObject(dc, brush);
    int32_t width = shape == kLine8 ? 8 : shape == kBezier12 ? 12 : 1;
    DrawObject pen = createPen(dc, PenStyle::Solid, width, paletteIndex(9));
    bool stroked = shape == kLine1 || shape == kLine8 || shape == kBezier12;
    // Polygon and ellipse get the null pen, so that only their interior is timed, as with
    // cairo_fill in drawCairo.
    selectObject(dc, stroked ? pen : stockObject(StockObject::NullPen));
    auto star = starPolygon(w, h);
    auto lines = lineSet(w, h);
    auto curves = curveSet(w, h);
    for (auto _ : st) {
        switch (shape) {
            case kPolygon:
                polygon(dc, star.data(), star.size());
                break;
            case kEllipse:
                // A tenth is left free on each side: at 1920 x 1080 the box is 192 to 1728 by 108
                // to 972.
                ellipse(dc, w / 10, h / 10, w - w / 10, h - h / 10);
                break;
            case kLine1:
            case kLine8:
                for (const auto& l : lines) {
                    moveTo(dc, l[0].x, l[0].y);
                    lineTo(dc, l[1].x, l[1].y);
                }
                break;
            case kBezier12:
                for (const auto& c : curves)
                    polyBezier(dc, c.data(), c.size());
                break;
        }
        benchmark::DoNotOptimize(s.pixels.data());
        benchmark::ClobberMemory();
    }
}

#if VIVIX_BENCH_CAIRO
// The counterpart of drawVivix, with the same shapes and sizes on a surface of one byte per pixel.
// State that does not change is set before the loop, while paths are rebuilt in every pass because
// cairo_fill and cairo_stroke consume them.
void drawCairo(benchmark::State& st, Shape shape) {
    const int w = int(st.range(0)), h = int(st.range(1));
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surf);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // SOURCE replaces the pixels under the shape rather than blending with what they held.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The same widths as the pen in drawVivix; polygon and ellipse ignore them, being filled only.
    cairo_set_line_width(cr, shape == kLine8 ? 8 : shape == kBezier12 ? 12 : 1);
    auto star = starPolygon(w, h);
    auto lines = lineSet(w, h);
    auto curves = curveSet(w, h);
    for (auto _ : st) {
        switch (shape) {
            case kPolygon:
                cairo_move_to(cr, star[0].x, star[0].y);
                for (size_t i = 1; i < star.size(); ++i)
                    cairo_line_to(cr, star[i].x, star[i].y);
                cairo_close_path(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_fill(cr);
                break;
            case kEllipse:
                // A unit circle under a scaled matrix gives the ellipse, with radii 768 and 432 at
                // 1920 x 1080, the same box as in drawVivix. Points are transformed as they join
                // the path, and the path is not part of the saved state, so the ellipse survives
                // the restore before the fill.
                cairo_save(cr);
                cairo_translate(cr, w / 2.0, h / 2.0);
                cairo_scale(cr, (w - 2 * (w / 10)) / 2.0, (h - 2 * (h / 10)) / 2.0);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                cairo_fill(cr);
                break;
            case kLine1:
            case kLine8:
                for (const auto& l : lines) {
                    // Pixel centres, as one-pixel lines on the surface run through them.
                    cairo_move_to(cr, l[0].x + 0.5, l[0].y + 0.5);
                    cairo_line_to(cr, l[1].x + 0.5, l[1].y + 0.5);
                    cairo_stroke(cr);
                }
                break;
            case kBezier12:
                for (const auto& c : curves) {
                    cairo_move_to(cr, c[0].x + 0.5, c[0].y + 0.5);
                    cairo_curve_to(cr, c[1].x + 0.5, c[1].y + 0.5, c[2].x + 0.5, c[2].y + 0.5,
                                   c[3].x + 0.5, c[3].y + 0.5);
                    cairo_stroke(cr);
                }
                break;
        }
        // Cairo requires a flush before the pixels are accessed directly, and it also brings any
        // pending drawing into the timed pass.
        cairo_surface_flush(surf);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surf));
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
}
#endif

// Every shape on the draw core and, when built with it, on cairo, side by side.
struct ShapeCase {
    // The middle of the registered name: "Ellipse" gives BM_EllipseVivix and BM_EllipseCairo.
    const char* name;
    Shape shape;
};
// A new shape needs an entry here and a case in the switch of both draw functions; without the
// case the loop would time no drawing.
constexpr ShapeCase kShapeCases[] = {
    {"Polygon", kPolygon}, {"Ellipse", kEllipse},   {"Line1", kLine1},
    {"Line8", kLine8},     {"Bezier12", kBezier12},
};

// The lambda runs while globals are initialised, which registers the cases before main starts; the
// bool exists only to give it something to initialise.
const bool kShapesRegistered = [] {
    for (const ShapeCase& c : kShapeCases) {
        const std::string name = std::string("BM_") + c.name;
        // The shape is passed on as the second argument of the draw function at each run.
        benchmark::RegisterBenchmark((name + "Vivix").c_str(), drawVivix, c.shape)->Apply(sizes);
#if VIVIX_BENCH_CAIRO
        benchmark::RegisterBenchmark((name + "Cairo").c_str(), drawCairo, c.shape)->Apply(sizes);
#endif
    }
    return true;
}();

}  // namespace
