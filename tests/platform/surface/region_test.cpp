/*
 * Checks region arithmetic, clipping and paths by turning shapes into sets of pixels and comparing
 * the sets. pixelsOf reads a region through regionContainsPoint, while Canvas shows what drawing
 * touched, so a region can be compared with plain set logic or with a real fill. expectWellFormed
 * looks at the band list itself, which pixel sets can't judge. In the clip and path tests order
 * matters: clip calls build on the clip left by the one before, and a path is begun, recorded,
 * ended and then used up.
 */
#include <gtest/gtest.h>

#include <climits>

#include "draw_test_canvas.h"

using namespace vivix;
using vivix::test::box;
using vivix::test::Canvas;
using vivix::test::PixelSet;

namespace {

// Samples a margin of two pixels around w by h, so a region that spills over by one or two shows
// up as extra members instead of passing unseen. For 24 by 20 that is x from -2 to 25 and y from
// -2 to 21.
PixelSet pixelsOf(const Region& r, int32_t w, int32_t h) {
    PixelSet out;
    for (int32_t y = -2; y < h + 2; ++y)
        for (int32_t x = -2; x < w + 2; ++x)
            if (regionContainsPoint(r, x, y))
                out.insert({x, y});
    return out;
}

// Bands sorted and disjoint, spans sorted, non-empty and not touching.
void expectWellFormed(const Region& r) {
    // Together these rules leave one possible band list for a set of pixels, so two regions built
    // in different ways can be compared by their bands.
    for (size_t i = 0; i < r.bands.size(); ++i) {
        const RegionBand& b = r.bands[i];
        EXPECT_LT(b.top, b.bottom);
        ASSERT_FALSE(b.xs.empty());
        ASSERT_EQ(b.xs.size() % 2, 0u);
        // One strict comparison tests two rules: equal neighbours mean either an empty span or two
        // spans that touch. {2, 5, 5, 9} fails at 5, 5 because it should read {2, 9}.
        for (size_t k = 0; k + 1 < b.xs.size(); ++k)
            EXPECT_LT(b.xs[k], b.xs[k + 1]);
        if (i > 0) {
            EXPECT_LE(r.bands[i - 1].bottom, b.top);
            if (r.bands[i - 1].bottom == b.top) {
                EXPECT_NE(r.bands[i - 1].xs, b.xs) << "touching equal bands not merged";
            }
        }
    }
}

}  // namespace

TEST(Region, CombineMatchesThePixelLogic) {
    const Region ell = createEllipticRegion(Rect{2, 1, 20, 15});
    // The vertex {14, 6} cuts a notch, which gives rows with two spans: at y = 7 the edges cross
    // at x = 1.5, 7, about 13.5 and 19.
    const Point poly[] = {{0, 8}, {12, 0}, {22, 10}, {9, 17}, {14, 6}};
    const Region pol = createPolygonRegion(poly, 5, FillMode::Alternate);
    PixelSet e = pixelsOf(ell, 24, 20), p = pixelsOf(pol, 24, 20);
    // With an empty source several of the comparisons below would hold without proving anything.
    ASSERT_FALSE(e.empty());
    ASSERT_FALSE(p.empty());
    struct Case {
        RegionOp op;
        // The truth table of the operation for one pixel: is it in the first source, is it in the
        // second. Copy ignores the second, so its result is the first source.
        bool (*keep)(bool, bool);
    };
    const Case cases[] = {
        {RegionOp::And, [](bool a, bool b) { return a && b; }},
        {RegionOp::Or, [](bool a, bool b) { return a || b; }},
        {RegionOp::Xor, [](bool a, bool b) { return a != b; }},
        {RegionOp::Diff, [](bool a, bool b) { return a && !b; }},
        {RegionOp::Copy, [](bool a, bool) { return a; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        Region out;
        combineRegion(out, ell, pol, c.op);
        expectWellFormed(out);
        PixelSet want;
        // The bounds must equal those pixelsOf(out, 24, 20) uses, or the sets would differ at the
        // margin.
        for (int32_t y = -2; y < 22; ++y)
            for (int32_t x = -2; x < 26; ++x)
                if (c.keep(e.count({x, y}) > 0, p.count({x, y}) > 0))
                    want.insert({x, y});
        EXPECT_EQ(pixelsOf(out, 24, 20), want);
        // In place, as the platform allows dst to be a source.
        Region inPlace = ell;
        combineRegion(inPlace, inPlace, pol, c.op);
        EXPECT_TRUE(regionsEqual(inPlace, out));
    }
    // An intersection with a region that shares only some of its rows, or none.
    for (int32_t dy : {-12, 9, 40}) {
        SCOPED_TRACE(dy);
        Region moved = ell;
        offsetRegion(moved, 0, dy);
        Region out;
        combineRegion(out, moved, pol, RegionOp::And);
        expectWellFormed(out);
        PixelSet want;
        // Height 60 takes in the ellipse moved down by 40. Rows above -2 are not sampled, which
        // loses nothing because the polygon has no pixels there.
        for (const auto& px : pixelsOf(moved, 24, 60))
            if (p.count(px) > 0)
                want.insert(px);
        EXPECT_EQ(pixelsOf(out, 24, 60), want);
        EXPECT_EQ(isRegionEmpty(out), dy == 40);
    }
    // The polygon region holds the pixels the polygon fills with the null pen.
    Canvas cv(24, 20);
    selectObject(cv.dc, stockObject(StockObject::NullPen));
    selectObject(cv.dc, stockObject(StockObject::WhiteBrush));
    polygon(cv.dc, poly, 5);
    EXPECT_EQ(cv.painted(), p);
}

TEST(Region, KindsBoxesOffsetsAndEmptyInput) {
    Region r = createRectRegion(Rect{8, 9, 3, 2});  // corners normalised
    EXPECT_EQ(regionKind(r), RegionKind::Simple);
    EXPECT_EQ(regionBox(r), (Rect{3, 2, 8, 9}));
    Region hole;
    // The result has three bands: rows 2 to 3 with {3, 8}, rows 4 to 5 with {3, 4, 6, 8} and rows
    // 6 to 8 with {3, 8}. The outer box stays the same.
    EXPECT_EQ(combineRegion(hole, r, createRectRegion(Rect{4, 4, 6, 6}), RegionOp::Diff),
              RegionKind::Complex);
    EXPECT_EQ(regionBox(hole), (Rect{3, 2, 8, 9}));
    EXPECT_FALSE(regionContainsPoint(hole, 5, 5));
    EXPECT_TRUE(regionContainsPoint(hole, 3, 5));
    // Cutting the hole back in gives the rectangle again, as one band.
    Region back;
    // In rows 4 to 5 the spans 3-4, 4-6 and 6-8 touch and must join to {3, 8}; only then do the
    // three bands match and merge into one.
    combineRegion(back, hole, createRectRegion(Rect{4, 4, 6, 6}), RegionOp::Or);
    EXPECT_TRUE(regionsEqual(back, r));

    offsetRegion(hole, -10, 100);
    EXPECT_EQ(regionBox(hole), (Rect{-7, 102, -2, 109}));
    // The hole moves with the region: its point (5, 5) is now (-5, 105).
    EXPECT_FALSE(regionContainsPoint(hole, -5, 105));
    Region far = createRectRegion(Rect{0, 0, 10, 10});
    offsetRegion(far, INT32_MAX, INT32_MAX);  // saturates to nothing, never wraps
    EXPECT_TRUE(isRegionEmpty(far));

    const Point two[] = {{0, 0}, {5, 5}};
    // Zero width, zero size, too few points to enclose an area, and a null array with a non-zero
    // count must all give the same empty region.
    for (const Region& empty :
         {createRectRegion(Rect{3, 3, 3, 9}), createEllipticRegion(Rect{0, 0, 0, 0}),
          createPolygonRegion(two, 2, FillMode::Winding),
          createPolygonRegion(nullptr, 9, FillMode::Winding)}) {
        EXPECT_TRUE(isRegionEmpty(empty));
        EXPECT_EQ(regionKind(empty), RegionKind::Null);
        EXPECT_EQ(regionBox(empty), Rect{});
    }
    // Huge shapes are rasterised only inside the limit.
    Region huge = createEllipticRegion(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_TRUE(regionContainsPoint(huge, 0, 0));
    EXPECT_LE(huge.bands.size(), size_t(2 * kRegionLimit));
}

TEST(Region, ClipProtocol) {
    Canvas cv(20, 20);
    EXPECT_EQ(getClipBox(cv.dc), (Rect{0, 0, 20, 20}));
    // Intersect with a tile, exclude an overlay box, draw, reset.
    EXPECT_EQ(intersectClipRect(cv.dc, 5, 5, 15, 15), RegionKind::Simple);
    // Removes columns 8 to 9 down to row 11. The columns beside the notch still reach row 5, so
    // the clip box doesn't shrink.
    EXPECT_EQ(excludeClipRect(cv.dc, 8, 0, 10, 12), RegionKind::Complex);
    EXPECT_EQ(getClipBox(cv.dc), (Rect{5, 5, 15, 15}));
    patternFill(cv.dc, -100, -100, 300, 300, PatternOp::Whiteness);
    // box takes inclusive corners, unlike Rect: 5 to 14 here is the clip 5 to 15 above.
    PixelSet want = box(5, 5, 14, 14);
    for (auto p : box(8, 5, 9, 11))
        want.erase(p);
    EXPECT_EQ(cv.painted(), want);
    EXPECT_FALSE(getPixel(cv.dc, 8, 8).valid) << "read-back outside the clip";
    resetClip(cv.dc);
    EXPECT_EQ(getClipBox(cv.dc), (Rect{0, 0, 20, 20}));

    // A selected region is copied and cut to the surface; null selects the whole surface.
    Region ell = createEllipticRegion(Rect{-10, -10, 10, 10});
    selectClipRegion(cv.dc, &ell);
    ell = Region{};
    // The right and bottom edges are exclusive, so the ellipse ends at column and row 8, one short
    // of the last ones in its own rectangle.
    EXPECT_EQ(getClipBox(cv.dc), (Rect{0, 0, 9, 9}));
    // Null means the whole surface for selectClipRegion but is an error here. The box after the
    // next combine still starts at 0, which shows that the failed call kept the old clip.
    EXPECT_EQ(combineClipRegion(cv.dc, nullptr, RegionOp::And), RegionKind::Error);
    Region r = createRectRegion(Rect{15, 15, 30, 30});
    // The rectangle runs to 30 but is cut to the surface, so the joined box ends at 20.
    combineClipRegion(cv.dc, &r, RegionOp::Or);
    EXPECT_EQ(getClipBox(cv.dc), (Rect{0, 0, 20, 20}));
    selectClipRegion(cv.dc, nullptr);
    EXPECT_EQ(regionKind(cv.dc.clip), RegionKind::Simple);
    // An empty clip stops all drawing.
    intersectClipRect(cv.dc, 4, 4, 4, 9);
    EXPECT_EQ(getClipBox(cv.dc), Rect{});
    patternFill(cv.dc, 0, 0, 20, 20, PatternOp::Blackness);
    cv.usePen(PenStyle::Solid, 9, paletteIndex(4));
    ellipse(cv.dc, 0, 0, 20, 20);
    EXPECT_EQ(cv.painted(), want);
}

TEST(Region, PathsStrokeFillAndClip) {
    const Point tri[] = {{2, 2}, {18, 4}, {6, 17}};
    const Region triRegion = createPolygonRegion(tri, 3, FillMode::Alternate);

    // Clip to a path: later drawing lands exactly in the path's fill.
    Canvas clip(20, 20);
    beginPath(clip.dc);
    polygon(clip.dc, tri, 3);
    EXPECT_TRUE(clip.painted().empty()) << "recording draws nothing";
    endPath(clip.dc);
    // Converting to a region leaves the path in place, since selectClipPath can still use it
    // afterwards.
    EXPECT_TRUE(regionsEqual(pathToRegion(clip.dc), triRegion));
    EXPECT_TRUE(selectClipPath(clip.dc, RegionOp::And));
    EXPECT_FALSE(selectClipPath(clip.dc, RegionOp::And)) << "the path is used up";
    // The fill spans the whole surface, so the shape that appears comes from the clip alone.
    patternFill(clip.dc, 0, 0, 20, 20, PatternOp::Whiteness);
    EXPECT_EQ(clip.painted(), pixelsOf(triRegion, 20, 20));

    // A path of lines strokes as the same lines drawn directly; a fill matches polygon().
    Canvas direct(20, 20), viaPath(20, 20);
    for (Canvas* cv : {&direct, &viaPath})
        cv->usePen(PenStyle::Solid, 1, paletteIndex(1));
    moveTo(direct.dc, 1, 1);
    lineTo(direct.dc, 15, 6);
    lineTo(direct.dc, 3, 18);
    beginPath(viaPath.dc);
    moveTo(viaPath.dc, 1, 1);
    lineTo(viaPath.dc, 15, 6);
    lineTo(viaPath.dc, 3, 18);
    endPath(viaPath.dc);
    EXPECT_TRUE(strokePath(viaPath.dc));
    // Stroking used up the path, so a second stroke has nothing to draw and reports failure.
    EXPECT_FALSE(strokePath(viaPath.dc));
    EXPECT_EQ(viaPath.surface.pixels, direct.surface.pixels);

    Canvas filled(20, 20), poly(20, 20);
    for (Canvas* cv : {&filled, &poly}) {
        // Without an outline polygon() leaves just its fill, which is what fillPath draws.
        selectObject(cv->dc, stockObject(StockObject::NullPen));
        cv->useBrush(paletteIndex(2));
    }
    polygon(poly.dc, tri, 3);
    beginPath(filled.dc);
    moveTo(filled.dc, tri[0].x, tri[0].y);
    lineTo(filled.dc, tri[1].x, tri[1].y);
    lineTo(filled.dc, tri[2].x, tri[2].y);  // left open: filling closes it
    endPath(filled.dc);
    EXPECT_TRUE(fillPath(filled.dc));
    EXPECT_EQ(filled.surface.pixels, poly.surface.pixels);

    // Glyph-like figures added straight into the record, filled and stroked with a wide pen:
    // in invert mode every covered pixel is inverted once (outline and fill never overlap).
    Canvas copy(20, 20), text(20, 20);
    for (Canvas* cv : {&copy, &text}) {
        cv->usePen(PenStyle::Solid, 3, rgb(255, 255, 255));
        cv->useBrush(rgb(255, 255, 255));
        beginPath(cv->dc);
        pathMoveTo(cv->dc.path, PointF{4.5f, 4.5f});
        pathLineTo(cv->dc.path, PointF{15.5f, 4.5f});
        pathLineTo(cv->dc.path, PointF{15.5f, 15.5f});
        pathCloseFigure(cv->dc.path);
        endPath(cv->dc);
    }
    // Only one canvas inverts; the other keeps its mix mode and shows which pixels outline and
    // fill reach together.
    setROP2(text.dc, MixMode::Not);
    EXPECT_TRUE(strokeAndFillPath(copy.dc));
    EXPECT_TRUE(strokeAndFillPath(text.dc));
    EXPECT_GT(copy.painted().size(), 40u);
    // A pixel hit by both outline and fill would be inverted twice, return to its old value and
    // drop out of this set.
    EXPECT_EQ(text.with(kWhiteSlot), copy.painted());
    EXPECT_FALSE(fillPath(text.dc));
}
