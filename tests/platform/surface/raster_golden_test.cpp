// Pixel-exact guard for the rasterisers: a fixed set of scenes (random polygons under both fill
// modes, wide polylines of every width in copy and invert mode, wide-pen curves, clipped figures,
// far-off coordinates) is drawn on a patterned surface and each result is compared with the
// hash of the pixels the drawing layer has always produced. Any change to a single pixel fails
// with the scene's name; a deliberate change of the rules must update the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "draw_test_canvas.h"

using namespace vivix;
using vivix::test::Canvas;

namespace {

constexpr int32_t kW = 320, kH = 240;

// A small fixed generator, so that the scenes never depend on the standard library's engines.
struct Rng {
    uint32_t state;
    uint32_t next() {
        // Unsigned arithmetic wraps modulo 2^32, which is defined behaviour, and the non-zero
        // increment lets seed 0 work too: the first state is then 1013904223.
        state = state * 1664525u + 1013904223u;
        // The low bits of a generator with a power-of-two modulus repeat after short periods, the
        // lowest one every two steps, so they are dropped and 24 bits remain.
        return state >> 8;
    }
    // Both ends are included. hi must not be below lo: with hi = lo - 1 the divisor would be 0.
    // in(-40, 360) takes the remainder by 401 and subtracts 40.
    int32_t in(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint32_t(hi - lo + 1)); }
};

// Returns exactly n points, repeats included, so callers can rely on the count. margin lets points
// fall outside the canvas: 40 gives x from -40 to 360. For the first point the repeat test stops
// at the empty check and draws no number; swapping the two conditions would use up one more number
// and shift all the points.
std::vector<Point> randomPoints(Rng& rng, size_t n, int32_t margin) {
    std::vector<Point> pts;
    for (size_t i = 0; i < n; ++i) {
        // Now and then a repeat, so that empty segments and tied vertices are exercised.
        if (!pts.empty() && rng.in(0, 7) == 0)
            pts.push_back(pts.back());
        else
            pts.push_back(Point{rng.in(-margin, kW + margin), rng.in(-margin, kH + margin)});
    }
    return pts;
}

// Hashes the pixels in storage order. Xor and multiplication by an odd number modulo 2^64 can both
// be undone, so two pictures that differ in just one pixel cannot end with the same hash; for
// larger differences a match is merely very unlikely.
uint64_t hashPixels(const Surface& s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint8_t p : s.pixels) {
        h ^= p;
        h *= 1099511628211ull;
    }
    return h;
}

struct Scene {
    std::string name;
    // Holds copies of the loop variables it uses, because it runs after the loops that built it
    // have ended.
    std::function<void(Canvas&)> draw;
};

const char* modeName(MixMode m) {
    return m == MixMode::Not ? "not" : "copy";
}

// Sets up pen, brush and mix mode for a scene. Width 0 picks the null pen, so a polygon then shows
// its fill alone.
void pens(Canvas& cv, int32_t width, MixMode mode) {
    cv.usePen(width == 0 ? PenStyle::Null : PenStyle::Solid, width, paletteIndex(17));
    cv.useBrush(paletteIndex(40));
    setROP2(cv.dc, mode);
}

// A clip of several spans per row (ring minus a block) or one rectangle.
void clipTo(Canvas& cv, bool complex) {
    if (!complex) {
        intersectClipRect(cv.dc, 37, 21, 281, 203);
        return;
    }
    // The smaller ellipse lies wholly inside the larger, so Xor cuts it out and leaves a ring. At
    // row 30 the ring is one span, which the cut at columns 140 to 169 splits in two; at row 120
    // the hole does the splitting.
    Region ring;
    combineRegion(ring, createEllipticRegion(Rect{10, 5, 310, 235}),
                  createEllipticRegion(Rect{90, 60, 230, 180}), RegionOp::Xor);
    // The ring has to be selected first, since the two exclusions cut into whatever clip is
    // current.
    selectClipRegion(cv.dc, &ring);
    excludeClipRect(cv.dc, 140, 0, 170, 240);
    excludeClipRect(cv.dc, 0, 110, 320, 118);
}

// Builds the scenes without drawing them. Their order is tied to kExpected, which is matched by
// position: there are 105 of each, from 32 polygons down to 2 regions, and a scene inserted in the
// middle shifts every comparison after it. New scenes therefore disturb the table least at the
// end.
std::vector<Scene> scenes() {
    std::vector<Scene> out;
    // Inverting a pixel twice restores it, so Not shows where a pixel is painted more than once,
    // which CopyPen hides.
    const MixMode modes[] = {MixMode::CopyPen, MixMode::Not};
    for (FillMode fill : {FillMode::Alternate, FillMode::Winding})
        for (int32_t width : {0, 1, 5, 8})
            for (MixMode mode : modes)
                for (uint32_t seed : {1u, 2u}) {
                    std::string name = std::string("polygon/") +
                                       (fill == FillMode::Alternate ? "alt" : "wind") + "/w" +
                                       std::to_string(width) + "/" + modeName(mode) + "/" +
                                       std::to_string(seed);
                    out.push_back({name, [=](Canvas& cv) {
                                       // The mode is not part of the seed, so copy and not draw
                                       // the same polygon. Fill mode and width are: seed 1 at
                                       // width 5 starts from 7919 + 5 = 7924, or from 8424 with
                                       // winding fill.
                                       Rng rng{seed * 7919u + uint32_t(width) +
                                               (fill == FillMode::Winding ? 500u : 0u)};
                                       auto pts = randomPoints(rng, size_t(rng.in(12, 30)), 40);
                                       pens(cv, width, mode);
                                       setPolyFillMode(cv.dc, fill);
                                       polygon(cv.dc, pts.data(), pts.size());
                                   }});
                }
    for (int32_t width = 2; width <= 20; ++width)
        for (MixMode mode : modes)
            out.push_back(
                {"polyline/w" + std::to_string(width) + "/" + modeName(mode), [=](Canvas& cv) {
                     // One generator serves all three polylines, so each gets its own points;
                     // created inside the loop it would repeat the first one.
                     Rng rng{uint32_t(width) * 104729u};
                     pens(cv, width, mode);
                     for (int i = 0; i < 3; ++i) {
                         auto pts = randomPoints(rng, size_t(rng.in(2, 12)), 30);
                         polyline(cv.dc, pts.data(), pts.size());
                     }
                 }});
    for (int32_t width : {2, 3, 8, 13})
        out.push_back({"lines/w" + std::to_string(width), [=](Canvas& cv) {
                           Rng rng{uint32_t(width) * 31u + 5u};
                           pens(cv, width, MixMode::Not);
                           for (int i = 0; i < 16; ++i) {
                               moveTo(cv.dc, rng.in(-20, kW + 20), rng.in(-20, kH + 20));
                               lineTo(cv.dc, rng.in(-20, kW + 20), rng.in(-20, kH + 20));
                           }
                       }});
    for (MixMode mode : modes)
        for (uint32_t seed : {1u, 2u, 3u})
            out.push_back({std::string("bezier/") + modeName(mode) + "/" + std::to_string(seed),
                           [=](Canvas& cv) {
                               Rng rng{seed * 65537u};
                               pens(cv, 12, mode);
                               // A Bezier chain takes 1 + 3n points: 7 make two curves and 10 make
                               // three. Another count would draw nothing.
                               auto pts = randomPoints(rng, seed == 2 ? 10 : 7, 60);
                               polyBezier(cv.dc, pts.data(), pts.size());
                           }});
    for (bool complex : {false, true})
        for (MixMode mode : modes)
            for (int figure = 0; figure < 4; ++figure)
                out.push_back({std::string("clipped/") + (complex ? "region/" : "rect/") +
                                   modeName(mode) + "/" + std::to_string(figure),
                               [=](Canvas& cv) {
                                   Rng rng{uint32_t(figure) * 17u + (complex ? 3u : 0u)};
                                   clipTo(cv, complex);
                                   // Indexed by figure: 0 is a winding polygon without outline, 1
                                   // an alternate polygon with a pen 7 wide, 2 a polyline and 3 a
                                   // Bezier, for which the 10 points below make three curves.
                                   const int32_t widths[] = {0, 7, 9, 12};
                                   pens(cv, widths[figure], mode);
                                   setPolyFillMode(cv.dc, figure == 0 ? FillMode::Winding
                                                                      : FillMode::Alternate);
                                   auto pts = randomPoints(rng, 10, 50);
                                   if (figure <= 1)
                                       polygon(cv.dc, pts.data(), pts.size());
                                   else if (figure == 2)
                                       polyline(cv.dc, pts.data(), pts.size());
                                   else
                                       polyBezier(cv.dc, pts.data(), pts.size());
                               }});
    for (int32_t width : {1, 4, 9})
        out.push_back({"shapes/w" + std::to_string(width), [=](Canvas& cv) {
                           // The large ellipse and the large rectangle overlap, so what both paint
                           // is inverted twice and shows the pattern again. The last rectangle is
                           // 6 wide, narrower than the widest pen of 9, whose left and right
                           // strokes therefore run into each other.
                           pens(cv, width, MixMode::Not);
                           ellipse(cv.dc, 20, 15, 190, 170);
                           ellipse(cv.dc, 250, 200, 301, 214);
                           rectangle(cv.dc, 60, 40, 280, 220);
                           rectangle(cv.dc, 3, 200, 9, 238);
                       }});
    out.push_back({"path/w6", [](Canvas& cv) {
                       Rng rng{99};
                       pens(cv, 6, MixMode::Not);
                       auto pts = randomPoints(rng, 7, 40);
                       // Between beginPath and endPath the curve is recorded instead of drawn.
                       // closeFigure joins its last point to its first and has to come before
                       // endPath, as the finished path is what strokeAndFillPath then outlines and
                       // fills.
                       beginPath(cv.dc);
                       polyBezier(cv.dc, pts.data(), pts.size());
                       closeFigure(cv.dc);
                       endPath(cv.dc);
                       strokeAndFillPath(cv.dc);
                   }});
    for (int32_t width : {0, 1, 10})
        out.push_back({"far/w" + std::to_string(width), [=](Canvas& cv) {
                           pens(cv, width, MixMode::Not);
                           // The first edge spans 4,000,000,000 in x, beyond the 2,147,483,647
                           // that int32_t can hold, so edge arithmetic needs a wider type.
                           const Point huge[] = {{-2000000000, -1999999999},
                                                 {2000000000, 120},
                                                 {160, 2000000000},
                                                 {-1000003, 119}};
                           polygon(cv.dc, huge, 4);
                           const Point big[] = {{-100000, 50}, {100001, 190}, {150, -70000}};
                           polygon(cv.dc, big, 3);
                           // Both axes move by 6,000,000, so the line keeps y = x + 1000 and
                           // passes clear of the 320 x 240 canvas; it must leave no pixel behind,
                           // even with the pen 10 wide.
                           moveTo(cv.dc, -3000000, -2999000);
                           lineTo(cv.dc, 3000000, 3001000);
                       }});
    for (FillMode fill : {FillMode::Alternate, FillMode::Winding})
        out.push_back({std::string("region/") + (fill == FillMode::Alternate ? "alt" : "wind"),
                       [=](Canvas& cv) {
                           // Both fill modes use the same seed and so the same polygon, which
                           // leaves the fill rule as the one difference between the two scenes.
                           Rng rng{4242};
                           auto pts = randomPoints(rng, 18, 40);
                           Region r = createPolygonRegion(pts.data(), pts.size(), fill);
                           // The region acts as the clip for a fill of the whole canvas, so the
                           // shape in the hash comes from createPolygonRegion and not from
                           // polygon.
                           selectClipRegion(cv.dc, &r);
                           patternFill(cv.dc, 0, 0, kW, kH, PatternOp::DestinationInvert);
                       }});
    return out;
}

// The hashes the drawing layer produced when the scenes were fixed.
struct Expected {
    const char* name;
    uint64_t hash;
};
const Expected kExpected[] = {
    {"polygon/alt/w0/copy/1", 0x9d32efea8b0c2cb0ull},
    {"polygon/alt/w0/copy/2", 0x9dd2732a85f10265ull},
    {"polygon/alt/w0/not/1", 0x7acdf4c03f966821ull},
    {"polygon/alt/w0/not/2", 0xa35b3321af33b44cull},
    {"polygon/alt/w1/copy/1", 0x598333f258fe82a9ull},
    {"polygon/alt/w1/copy/2", 0xe99f07f96fe083a9ull},
    {"polygon/alt/w1/not/1", 0xf8d374ba93f24c4bull},
    {"polygon/alt/w1/not/2", 0x4604586957ed721bull},
    {"polygon/alt/w5/copy/1", 0xc51b3a876bdd6ee7ull},
    {"polygon/alt/w5/copy/2", 0x7ae132ed2ce20ab3ull},
    {"polygon/alt/w5/not/1", 0x9f425bc41bb62c37ull},
    {"polygon/alt/w5/not/2", 0xb3354adb732e4faeull},
    {"polygon/alt/w8/copy/1", 0x0a40538501c70740ull},
    {"polygon/alt/w8/copy/2", 0xe28d9067c8467418ull},
    {"polygon/alt/w8/not/1", 0x7e4204af24dfee33ull},
    {"polygon/alt/w8/not/2", 0xbb83d556ed5f5974ull},
    {"polygon/wind/w0/copy/1", 0x1c3d1fe3b2bd3c04ull},
    {"polygon/wind/w0/copy/2", 0x25c244fa2cf66b6cull},
    {"polygon/wind/w0/not/1", 0x0c1ebc5ba00578d4ull},
    {"polygon/wind/w0/not/2", 0xac394562febb593bull},
    {"polygon/wind/w1/copy/1", 0x6ffa3ecd487b3a96ull},
    {"polygon/wind/w1/copy/2", 0x33ba880bf19446e9ull},
    {"polygon/wind/w1/not/1", 0xf8eaaa4fdfd699daull},
    {"polygon/wind/w1/not/2", 0xeb0f35721b9f92aaull},
    {"polygon/wind/w5/copy/1", 0x850b0472318cc61bull},
    {"polygon/wind/w5/copy/2", 0xda415ecb48e4192full},
    {"polygon/wind/w5/not/1", 0xdcd4f3b2a90f816eull},
    {"polygon/wind/w5/not/2", 0x5e5171238b7c92a8ull},
    {"polygon/wind/w8/copy/1", 0xd3689f5fb705341bull},
    {"polygon/wind/w8/copy/2", 0x08bb4f52c6197f8full},
    {"polygon/wind/w8/not/1", 0xf29a542a8c260492ull},
    {"polygon/wind/w8/not/2", 0x9526ba51e4367f68ull},
    {"polyline/w2/copy", 0x10808bebbed4384dull},
    {"polyline/w2/not", 0xa102da829a75f523ull},
    {"polyline/w3/copy", 0x665d6fcd88403492ull},
    {"polyline/w3/not", 0xffa75dc6dd1067f8ull},
    {"polyline/w4/copy", 0x224653621abd5297ull},
    {"polyline/w4/not", 0xa7d9d1cb18be97cdull},
    {"polyline/w5/copy", 0xc6ff6ecf286aa253ull},
    {"polyline/w5/not", 0x1f496441726a1aa0ull},
    {"polyline/w6/copy", 0x527b2a00032d04a9ull},
    {"polyline/w6/not", 0x8e39f1b7ce6a45caull},
    {"polyline/w7/copy", 0xb48af64194c7ad63ull},
    {"polyline/w7/not", 0xcc7c00f4abc15c2dull},
    {"polyline/w8/copy", 0xe7e42579b76b18a0ull},
    {"polyline/w8/not", 0xe94d9221292538eaull},
    {"polyline/w9/copy", 0xfbca84fa37872406ull},
    {"polyline/w9/not", 0xd139e8f376d342e0ull},
    {"polyline/w10/copy", 0x0caf1e2789f2e561ull},
    {"polyline/w10/not", 0x105e241a8509e924ull},
    {"polyline/w11/copy", 0x2037a4ddd9eab65bull},
    {"polyline/w11/not", 0xdbfc5329ea52a17dull},
    {"polyline/w12/copy", 0x45795410ba258cdcull},
    {"polyline/w12/not", 0x606bcd61063acf06ull},
    {"polyline/w13/copy", 0x159c552974c4ce81ull},
    {"polyline/w13/not", 0xd1822e1075985967ull},
    {"polyline/w14/copy", 0x50ae63cb899164d1ull},
    {"polyline/w14/not", 0x7bad5eba8f5449d6ull},
    {"polyline/w15/copy", 0x7cb503bb3d0bd090ull},
    {"polyline/w15/not", 0x53ff7846ed467c99ull},
    {"polyline/w16/copy", 0x623b49aab8357175ull},
    {"polyline/w16/not", 0xb84245e9d48b06bbull},
    {"polyline/w17/copy", 0x35a76d2223cd94ccull},
    {"polyline/w17/not", 0xb94fac6fb76d5256ull},
    {"polyline/w18/copy", 0x13e16d0021ea1987ull},
    {"polyline/w18/not", 0xb3bcabc149ab1f88ull},
    {"polyline/w19/copy", 0xd2440100d5097141ull},
    {"polyline/w19/not", 0x458bb53cabd2b0c8ull},
    {"polyline/w20/copy", 0x53744ccf47f9d038ull},
    {"polyline/w20/not", 0xfbf12138fd8dbccdull},
    {"lines/w2", 0x0124cc9745ebe2e8ull},
    {"lines/w3", 0x89502f17a8d7bad7ull},
    {"lines/w8", 0xc270563d3b22193full},
    {"lines/w13", 0xc52d2bb75bc293cdull},
    {"bezier/copy/1", 0xdb5f693a7aa196a6ull},
    {"bezier/copy/2", 0x227b6501d9ddb084ull},
    {"bezier/copy/3", 0xce89b08481a8051bull},
    {"bezier/not/1", 0x90a1ebe34c2c14e7ull},
    {"bezier/not/2", 0xc7b83edc3001fcb7ull},
    {"bezier/not/3", 0xd989e79d44ca43efull},
    {"clipped/rect/copy/0", 0xe9d89da4ab6b07a7ull},
    {"clipped/rect/copy/1", 0x205f2512c9f4633aull},
    {"clipped/rect/copy/2", 0xa2e6824606a41aa0ull},
    {"clipped/rect/copy/3", 0x1103753264d3211bull},
    {"clipped/rect/not/0", 0xd01e3e19f8dd4387ull},
    {"clipped/rect/not/1", 0x7f66fd5931a2c98cull},
    {"clipped/rect/not/2", 0x34f3777f27a80708ull},
    {"clipped/rect/not/3", 0x00604b363ef48865ull},
    {"clipped/region/copy/0", 0xaa6fdb667e35cd70ull},
    {"clipped/region/copy/1", 0x65bfb9cd796a25f5ull},
    {"clipped/region/copy/2", 0x18da5ac7abf12d7cull},
    {"clipped/region/copy/3", 0x53c32a60ea8c0457ull},
    {"clipped/region/not/0", 0xec74e9dacea4b544ull},
    {"clipped/region/not/1", 0x3df80f26340f9d87ull},
    {"clipped/region/not/2", 0x5be22618eef58245ull},
    {"clipped/region/not/3", 0x2219eec196af9bd3ull},
    {"shapes/w1", 0x5a9539a82f630781ull},
    {"shapes/w4", 0x6c65550278d8b505ull},
    {"shapes/w9", 0xf33de246e6e4b913ull},
    {"path/w6", 0xa8f664065c243373ull},
    {"far/w0", 0xab4be5fe6f16143cull},
    {"far/w1", 0x1f98636291d6797cull},
    {"far/w10", 0x0dbb8b23efd48e83ull},
    {"region/alt", 0xf9b7656abbd940c1ull},
    {"region/wind", 0xbbc6b94477b0e01bull},
};

}  // namespace

TEST(RasterGolden, ScenesDrawTheSamePixels) {
    std::vector<Scene> all = scenes();
    std::vector<Expected> expected(std::begin(kExpected), std::end(kExpected));
    // Set to print the table anew after a deliberate change of the rules.
    bool print = std::getenv("VIVIX_PRINT_GOLDEN") != nullptr;
    uint64_t background = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // A fresh canvas for each scene keeps the clip, pen, mix mode and pixels of one scene out
        // of the next.
        Canvas cv(kW, kH);
        // The background varies across the canvas, so an inversion or a misplaced copy leaves a
        // trace. The cast keeps the low 8 bits: x = 10, y = 20 gives 70 ^ 260 = 322, stored as 66.
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                cv.surface.pixels[size_t(y) * kW + size_t(x)] = uint8_t((x * 7) ^ (y * 13));
        background = hashPixels(cv.surface);
        all[i].draw(cv);
        uint64_t h = hashPixels(cv.surface);
        // Printing comes before the checks and in the table's own syntax, so the new lines can be
        // pasted even while the old hashes still fail.
        if (print)
            std::printf("    {\"%s\", 0x%016llxull},\n", all[i].name.c_str(),
                        static_cast<unsigned long long>(h));
        SCOPED_TRACE(all[i].name);
        EXPECT_NE(h, background) << "the scene draws nothing";
        // A scene past the end of the table is still drawn, printed on request and checked against
        // the background; the count at the end reports it.
        if (i >= expected.size())
            continue;
        EXPECT_EQ(all[i].name, expected[i].name);
        EXPECT_EQ(h, expected[i].hash);
    }
    EXPECT_EQ(all.size(), expected.size());
}
