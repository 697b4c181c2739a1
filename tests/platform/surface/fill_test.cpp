/*
 * Pins down which pixels rectangles, ellipses, polygons, paths and pattern fills cover, and what
 * each mix mode writes there. The coverage tests draw with a pen and a brush in different slots,
 * then compare the painted pixels with a set worked out separately: by hand, by symmetry, or by
 * insideByRule, which applies the polygon rule point by point in integers. The invert tests use
 * the surface itself as witness, since inverting a pixel twice restores it. Right and bottom
 * coordinates lie outside a rectangle or ellipse, and the null pen takes off one more column and
 * row.
 */
#include <gtest/gtest.h>

#include <climits>

#include "draw_test_canvas.h"

using namespace vivix;
using vivix::test::box;
using vivix::test::Canvas;
using vivix::test::PixelSet;

namespace {

// Pen and brush need slots that differ from each other and from 0, because painted() takes slot 0
// as untouched.
constexpr uint8_t kPen = kFirstAnimatedSlot + 1;    // paletteIndex(1)
constexpr uint8_t kBrush = kFirstAnimatedSlot + 2;  // paletteIndex(2)

// The brush is selected in both cases; with the null pen whatever shows up on the canvas was
// painted by the fill.
void penAndBrush(Canvas& cv, bool nullPen) {
    cv.usePen(nullPen ? PenStyle::Null : PenStyle::Solid, 1, paletteIndex(1));
    cv.useBrush(paletteIndex(2));
}

}  // namespace

TEST(Fill, RectangleRules) {
    // Corners go to rectangle() as they stand; pen and brush are the exact pixel sets expected in
    // each slot.
    struct Case {
        const char* what;
        int32_t l, t, r, b;
        bool nullPen;
        PixelSet pen, brush;
    };
    // The outline is the full 5 by 6 block less its 3 by 4 inside, 30 - 12 = 18 pixels.
    PixelSet outline = box(2, 3, 6, 8);
    for (auto p : box(3, 4, 5, 7))
        outline.erase(p);
    // In the first case r = 7 and b = 9 are exclusive, so the pen covers the border of x 2..6, y
    // 3..8 and the brush x 3..5, y 4..7. The null pen doesn't hand the border to the brush in
    // full: the fill runs over x 2..5, y 3..7, ending at r - 2 and b - 2. That is why a single
    // pixel comes out empty.
    const Case cases[] = {
        {"pen", 2, 3, 7, 9, false, outline, box(3, 4, 5, 7)},
        {"inverted corners", 7, 9, 2, 3, false, outline, box(3, 4, 5, 7)},
        {"null pen", 2, 3, 7, 9, true, {}, box(2, 3, 5, 7)},
        {"one pixel wide", 4, 2, 5, 6, false, box(4, 2, 4, 5), {}},
        {"one pixel high", 2, 5, 7, 6, false, box(2, 5, 6, 5), {}},
        {"one pixel: the outline's sides are all empty", 4, 4, 5, 5, false, {}, {}},
        {"one pixel null pen", 4, 4, 5, 5, true, {}, {}},
        {"two by two: outline only", 4, 4, 6, 6, false, box(4, 4, 5, 5), {}},
        {"zero width", 4, 2, 4, 9, false, {}, {}},
        {"zero height", 1, 5, 9, 5, false, {}, {}},
        {"zero height null pen", 1, 5, 9, 5, true, {}, {}},
        {"null pen two high", 1, 1, 9, 3, true, {}, box(1, 1, 7, 1)},
        {"partly off the surface", -5, -5, 3, 4, false,
         [] {
             // The left and top sides fall off the surface. What remains of the outline is the
             // bottom row y = 3 and the right column x = 2, which share the pixel (2, 3); the set
             // keeps it once.
             PixelSet s = box(0, 3, 2, 3);
             for (auto p : box(2, 0, 2, 3))
                 s.insert(p);
             return s;
         }(),
         box(0, 0, 1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas cv(12, 12);
        penAndBrush(cv, c.nullPen);
        rectangle(cv.dc, c.l, c.t, c.r, c.b);
        EXPECT_EQ(cv.with(kPen), c.pen);
        EXPECT_EQ(cv.with(kBrush), c.brush);
        // The pen and brush sets are disjoint, so equal totals mean that no pixel ended up in a
        // third slot.
        EXPECT_EQ(cv.painted().size(), c.pen.size() + c.brush.size());
    }
}

TEST(Fill, PolygonLeavesOutRightAndBottomEdges) {
    const Point square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    Canvas fillOnly(12, 12);
    penAndBrush(fillOnly, true);
    polygon(fillOnly.dc, square, 4);
    EXPECT_EQ(fillOnly.with(kBrush), box(2, 2, 7, 7));

    // With a pen the outline adds the right column and bottom row.
    Canvas outlined(12, 12);
    penAndBrush(outlined, false);
    polygon(outlined.dc, square, 4);
    EXPECT_EQ(outlined.painted(), box(2, 2, 8, 8));
    // The outline also covers the fill's left column and top row at 2, so the brush keeps only
    // 3..7 of its 2..7.
    EXPECT_EQ(outlined.with(kBrush), box(3, 3, 7, 7));
}

namespace {

using Poly = std::vector<std::array<int64_t, 2>>;

// The fill rule at one point, worked out on its own: the edges active on row py (ymin <= py <
// ymax) whose crossing lies at or left of px, counted (alternate) or wound (winding).
bool insideByRule(const Poly& pts, int64_t px, int64_t py, FillMode mode) {
    // Both tallies are kept in one pass over the edges, and the mode picks one at the end.
    int count = 0, winding = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The index wraps around, so the last point joins the first and the polygon is closed
        // without repeating a point.
        auto a = pts[i], b = pts[(i + 1) % pts.size()];
        int dir = 1;
        // Turns the edge to run downwards, which makes dy positive below; dir remembers the
        // original direction for the winding sum.
        if (a[1] > b[1]) {
            std::swap(a, b);
            dir = -1;
        }
        // Taking the top end in and the bottom end out counts a corner shared by two downward
        // edges once. Horizontal edges have no crossing and would make dy zero.
        if (a[1] == b[1] || py < a[1] || py >= b[1])
            continue;
        // Multiplying by dy avoids a division and its rounding, and 128 bits leave ample room for
        // far-off corners. For the edge (10, 0)-(0, 10) on row 7 the left side is 100 - 70 = 30:
        // px = 3 gives 30 <= 30 and counts, px = 2 gives 30 <= 20 and doesn't. With the edge x = 0
        // also counted, pixel 2 is in and pixel 3 is out.
        const __int128 dy = b[1] - a[1];
        if (__int128(a[0]) * dy + __int128(py - a[1]) * (b[0] - a[0]) <= __int128(px) * dy) {
            ++count;
            winding += dir;
        }
    }
    return mode == FillMode::Alternate ? (count & 1) != 0 : winding != 0;
}

// The scale lets the polygon be given in fractions of a pixel while the rule stays in integers.
// With scale 2 a corner at 3.5 is stored as 7, and pixels 3 and 4 are tested at 6 and 8.
PixelSet byRule(const Poly& pts, int32_t w, int32_t h, FillMode mode, int64_t scale = 1) {
    PixelSet out;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (insideByRule(pts, x * scale, y * scale, mode))
                out.insert({x, y});
    return out;
}

// Expands a region into pixels. A band covers rows top up to but not including bottom, and its xs
// are read as pairs of start and exclusive end: rows 2 to 4 with xs 1, 3, 6, 7 give x = 1, 2 and 6
// on rows 2 and 3. A region without bands gives the empty set.
PixelSet regionPixels(const Region& r) {
    PixelSet out;
    for (const RegionBand& b : r.bands)
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (size_t i = 0; i + 1 < b.xs.size(); i += 2)
                for (int32_t x = b.xs[i]; x < b.xs[i + 1]; ++x)
                    out.insert({x, y});
    return out;
}

}  // namespace

TEST(Fill, PolygonPixelsAreTheIntegerPointsInside) {
    // Pixel (x, y) is in when the point (x, y) is; on a left or top edge in, on a right or
    // bottom edge out.
    PixelSet triangle, diamond, sliver;
    // The slanted side x + y = 10 is a right edge, so its own points stay out and row y ends at x
    // = 9 - y.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10 - y; ++x)
            triangle.insert({x, y});
    // Row 0 would run from 5 up to but not including 5 and is empty; row 1 holds x = 4 and 5, and
    // row 5 the widest span, 0..9.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = std::abs(5 - y); x < 10 - std::abs(5 - y); ++x)
            diamond.insert({x, y});
    // Edges of slope 1/3 through the points (k, 3k) and (k + 2, 3k): the left edge's points
    // are in, the right edge's out.
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (3 * x >= y && 3 * (x - 2) < y)
                sliver.insert({x, y});
    // One expected set serves both the painted polygon and the region built from the same points.
    struct Case {
        const char* what;
        std::vector<Point> points;
        PixelSet pixels;
    };
    // In the sliver, row 3 has its edges exactly on x = 1 and x = 3, so 1 and 2 are in. Row 4 has
    // them at 4/3 and 10/3, so 2 and 3 are in.
    const Case cases[] = {
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, triangle},
        {"diamond: the apex has no pixel", {{5, 0}, {10, 5}, {5, 10}, {0, 5}}, diamond},
        {"sliver", {{0, 0}, {2, 0}, {5, 9}, {3, 9}}, sliver},
        {"square", {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, box(2, 2, 7, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas cv(12, 12);
        // The null pen keeps the outline off the canvas; it would add edge pixels that the point
        // rule leaves out.
        penAndBrush(cv, true);
        polygon(cv.dc, c.points.data(), c.points.size());
        EXPECT_EQ(cv.painted(), c.pixels);
        EXPECT_EQ(regionPixels(
                      createPolygonRegion(c.points.data(), c.points.size(), FillMode::Alternate)),
                  c.pixels);
    }
}

TEST(Fill, PolygonFillModes) {
    // A pentagram: alternate leaves the centre empty, winding fills it.
    const Point star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        Canvas cv(21, 21);
        penAndBrush(cv, true);
        setPolyFillMode(cv.dc, mode);
        polygon(cv.dc, star, 5);
        // On row 11 two edges cross left of x = 10, at about 5.3 and 6.5, and both run upwards.
        // The count of 2 is even, so alternate leaves the pixel out, while the winding sum of -2
        // is not zero, so winding fills it.
        EXPECT_EQ(cv.at(10, 11) == kBrush, mode == FillMode::Winding);
        // This pixel in the top arm and the next one in the left arm have a single crossing to
        // their left, so they are filled in both modes.
        EXPECT_EQ(cv.at(10, 3), kBrush);
        EXPECT_EQ(cv.at(3, 8), kBrush);
    }
}

TEST(Fill, EllipseRules) {
    for (auto [w, h] : {std::pair{10, 10},
                        {9, 6},
                        {1, 5},
                        {2, 2},
                        {15, 4},
                        {2, 8},
                        {8, 2},
                        {3, 9},
                        {9, 3},
                        {2, 17},
                        {4, 16},
                        {17, 3}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // The same ellipse is drawn with a pen on one canvas and with the null pen on the other,
        // so the two figures can be compared.
        Canvas pen(20, 20), bare(20, 20);
        penAndBrush(pen, false);
        penAndBrush(bare, true);
        ellipse(pen.dc, 2, 3, 2 + w, 3 + h);
        ellipse(bare.dc, 2 + w, 3 + h, 2, 3);  // corners normalised
        PixelSet all = pen.painted();
        // The figure touches every side of [l, r-1] x [t, b-1] and is mirror-symmetric.
        int32_t minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (auto [x, y] : all) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            // A pixel and its mirror image add up to l + r - 1: with w = 10, column 2 pairs with
            // 11.
            EXPECT_TRUE(all.count({2 + 2 + w - 1 - x, y}));
            EXPECT_TRUE(all.count({x, 3 + 3 + h - 1 - y}));
            // Brush pixels have all four neighbours in the figure; pen pixels do not.
            bool inner = all.count({x - 1, y}) && all.count({x + 1, y}) && all.count({x, y - 1}) &&
                         all.count({x, y + 1});
            EXPECT_EQ(pen.at(x, y), inner ? kBrush : kPen) << x << "," << y;
        }
        EXPECT_EQ(minX, 2);
        EXPECT_EQ(maxX, 2 + w - 1);
        EXPECT_EQ(minY, 3);
        EXPECT_EQ(maxY, 3 + h - 1);
        // The null pen leaves out the right column and bottom row: the figure one smaller,
        // touching every side of [l, r-2] x [t, b-2].
        Canvas smaller(20, 20);
        // Ending one column and row earlier with a pen must cover the same pixels as the null pen
        // does with the full corners. At w = 1 both are empty.
        penAndBrush(smaller, false);
        ellipse(smaller.dc, 2, 3, 1 + w, 2 + h);
        EXPECT_EQ(bare.with(kBrush), smaller.painted());
        // With a side of 1 the null pen paints nothing, so there would be no side middles to look
        // for.
        if (w > 1 && h > 1) {
            PixelSet fill = bare.with(kBrush);
            // The middles of the left, right, top and bottom sides in turn. When a side has an
            // even number of pixels there are two middles, and the roundings pick different ones:
            // h = 9 leaves rows 3..10, and the left side is checked at 6, the right at 7.
            EXPECT_TRUE(fill.count({2, 3 + (h - 2) / 2}));
            EXPECT_TRUE(fill.count({2 + w - 2, 3 + (h - 1) / 2}));
            EXPECT_TRUE(fill.count({2 + (w - 2) / 2, 3}));
            EXPECT_TRUE(fill.count({2 + (w - 1) / 2, 3 + h - 2}));
        }
        // A region has no pen, so it has to be empty in just the cases where the null-pen ellipse
        // is.
        EXPECT_EQ(createEllipticRegion(Rect{2, 3, 2 + w, 3 + h}).bands.size() > 0,
                  !bare.painted().empty());
    }
    // Thin figures whose ends fall between pixel centres keep their end rows and columns.
    struct Thin {
        int32_t l, t, r, b;
        bool nullPen;
        PixelSet figure;
    };
    // Each of these comes out as a full rectangle. With the pen, 2, 1, 4, 9 covers x 2..3, y 1..8;
    // the null pen needs the corners 2, 1, 5, 10 for the same pixels.
    const Thin thin[] = {
        {2, 1, 4, 9, false, box(2, 1, 3, 8)},   {1, 2, 9, 4, false, box(1, 2, 8, 3)},
        {2, 1, 4, 19, false, box(2, 1, 3, 18)}, {2, 1, 5, 10, true, box(2, 1, 3, 8)},
        {1, 2, 10, 5, true, box(1, 2, 8, 3)},
    };
    for (const Thin& c : thin) {
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
        Canvas cv(20, 20);
        penAndBrush(cv, c.nullPen);
        ellipse(cv.dc, c.l, c.t, c.r, c.b);
        EXPECT_EQ(cv.painted(), c.figure);
        // A figure two pixels thin has no pixel with four neighbours inside it, so with a pen it
        // is all pen and no brush.
        EXPECT_EQ(cv.with(c.nullPen ? kBrush : kPen), c.figure);
        Region r = createEllipticRegion(Rect{c.l, c.t, c.r, c.b});
        if (c.nullPen) {
            // The region matches the null-pen fill: corners 2, 1, 5, 10 give the box 2, 1, 4, 9,
            // whose exclusive ends stand for columns 2..3 and rows 1..8.
            EXPECT_EQ(regionBox(r), (Rect{c.l, c.t, c.r - 1, c.b - 1}));
        }
    }
    Canvas cv(8, 8);
    penAndBrush(cv, false);
    // Zero width or zero height draws nothing, not even an outline.
    ellipse(cv.dc, 2, 2, 2, 7);
    ellipse(cv.dc, 2, 2, 7, 2);
    EXPECT_TRUE(cv.painted().empty());
}

TEST(Fill, InvertTwiceRestores) {
    Canvas cv(40, 30);
    // A scene with many different slots.
    for (size_t i = 0; i < cv.surface.pixels.size(); ++i)
        cv.surface.pixels[i] = uint8_t(i * 7);
    const std::vector<uint8_t> before = cv.surface.pixels;
    const Point pts[] = {{3, 3}, {35, 8}, {10, 25}, {30, 28}, {2, 12}};
    const Point bez[] = {{1, 1}, {40, 0}, {0, 30}, {38, 27}};
    for (int32_t width : {1, 6}) {
        cv.usePen(PenStyle::Solid, width, paletteIndex(9));
        cv.useBrush(rgb(255, 0, 0));
        setROP2(cv.dc, MixMode::Not);
        // A pixel that one pass touches k times is flipped 2k times over both, so overlaps within
        // a pass don't matter as long as the second pass hits the same pixels.
        for (int pass = 0; pass < 2; ++pass) {
            // lineTo moves the current position, so each pass has to start from the same point to
            // retrace the line.
            moveTo(cv.dc, -5, 4);
            lineTo(cv.dc, 50, 20);
            polyline(cv.dc, pts, 5);
            polyBezier(cv.dc, bez, 4);
            polygon(cv.dc, pts, 5);
            rectangle(cv.dc, 4, 4, 30, 20);
            ellipse(cv.dc, 0, 0, 40, 30);
            // The negative height extends the area upwards from y = 5, over rows 1 to 4.
            patternFill(cv.dc, 5, 5, 10, -4, PatternOp::DestinationInvert);
            if (pass == 0) {
                // Without this check the test would also pass if nothing had been drawn.
                EXPECT_NE(cv.surface.pixels, before);
            }
        }
        EXPECT_EQ(cv.surface.pixels, before) << "width " << width;
    }
    // The drawing calls, patternFill with its own operation included, must leave the context's mix
    // mode as it was set.
    EXPECT_EQ(getROP2(cv.dc), MixMode::Not);
}

TEST(Fill, WidePenInvertsEachPixelOnce) {
    // Each figure inverted on black must light exactly the pixels it covers in copy mode: a
    // pixel touched twice would come back to black.
    const Point zig[] = {{5, 5}, {45, 25}, {5, 25}, {45, 5}, {25, 45}, {25, 2}};
    const Point curve[] = {{5, 40}, {60, 60}, {-10, 10}, {44, 44}};
    const Point tri[] = {{2, 45}, {25, 35}, {40, 48}, {30, 20}};
    using Draw = void (*)(DrawContext&, const Point*, const Point*, const Point*);
    // The lambdas capture nothing so that they convert to plain function pointers; that is why the
    // point arrays are passed in, and a figure ignores those it doesn't use.
    const std::pair<const char*, Draw> figures[] = {
        {"polyline",
         [](DrawContext& dc, const Point* z, const Point*, const Point*) { polyline(dc, z, 6); }},
        {"bezier",
         [](DrawContext& dc, const Point*, const Point* c, const Point*) { polyBezier(dc, c, 4); }},
        {"rectangle", [](DrawContext& dc, const Point*, const Point*,
                         const Point*) { rectangle(dc, 5, 5, 30, 30); }},
        {"ellipse", [](DrawContext& dc, const Point*, const Point*,
                       const Point*) { ellipse(dc, 20, 20, 48, 40); }},
        {"polygon",
         [](DrawContext& dc, const Point*, const Point*, const Point* t) { polygon(dc, t, 4); }},
        {"line",
         [](DrawContext& dc, const Point*, const Point*, const Point*) {
             moveTo(dc, 40, 45);
             lineTo(dc, 3, 3);
         }},
    };
    for (int32_t width : {1, 2, 7}) {
        for (const auto& [name, draw] : figures) {
            SCOPED_TRACE(testing::Message() << name << " width " << width);
            Canvas copy(50, 50), inverted(50, 50);
            // Pen and brush are both white, so on the copy canvas the white pixels are the whole
            // figure, outline and inside together.
            for (Canvas* cv : {&copy, &inverted}) {
                cv->usePen(PenStyle::Solid, width, rgb(255, 255, 255));
                cv->useBrush(rgb(255, 255, 255));
            }
            setROP2(inverted.dc, MixMode::Not);
            draw(copy.dc, zig, curve, tri);
            draw(inverted.dc, zig, curve, tri);
            // Two empty canvases would compare equal, so the figure has to have left something.
            EXPECT_FALSE(copy.painted().empty());
            if (width == 1 && std::string(name) != "rectangle" && std::string(name) != "ellipse")
                continue;  // thin lines cross themselves as on the platform
            EXPECT_EQ(inverted.with(kWhiteSlot), copy.with(kWhiteSlot));
        }
    }
}

TEST(Fill, PatternFillOperations) {
    Canvas cv(10, 10);
    for (auto& p : cv.surface.pixels)
        p = 20;
    cv.useBrush(paletteIndex(5));
    patternFill(cv.dc, 0, 0, 2, 10, PatternOp::Blackness);
    // Starting at y = 10 and going up 10 rows covers rows 0..9 of columns 4 and 5.
    patternFill(cv.dc, 4, 10, 2, -10, PatternOp::DestinationInvert);  // negative height
    patternFill(cv.dc, 8, 0, 2, 5, PatternOp::PatternCopy);
    patternFill(cv.dc, 8, 5, 2, 5, PatternOp::Whiteness);
    for (int32_t y = 0; y < 10; ++y) {
        EXPECT_EQ(cv.at(1, y), 0);
        // Column 3 lies between two fills and shows that neither spilled over.
        EXPECT_EQ(cv.at(3, y), 20);
        EXPECT_EQ(cv.at(4, y), 20 ^ 0xFF);
        // Rows 0..4 hold the brush, entry 5 in slot 15; rows 5..9 were whitened.
        EXPECT_EQ(cv.at(9, y), y < 5 ? 15 : 255);
    }
    // A pattern copy with the null brush has nothing to copy and must leave the surface alone.
    selectObject(cv.dc, stockObject(StockObject::NullBrush));
    patternFill(cv.dc, 0, 0, 10, 10, PatternOp::PatternCopy);
    EXPECT_EQ(cv.at(3, 3), 20);
}

TEST(Fill, SixteenMixModesAndPatternOperations) {
    // Each mode and the pattern operation of the same form, and what it makes of slot d under
    // pen or brush slot p.
    using Mix = uint8_t (*)(uint8_t d, uint8_t p);
    struct Case {
        MixMode mode;
        PatternOp op;
        Mix result;
    };
    // The operators promote to int, so each result is cast back to a byte: with d = 0 and p =
    // 0x33, ~(d | p) is negative as an int and 0xCC as a byte.
    const Case cases[] = {
        {MixMode::Black, PatternOp::Blackness, [](uint8_t, uint8_t) { return uint8_t(0); }},
        {MixMode::NotMergePen, PatternOp::NotMergePattern,
         [](uint8_t d, uint8_t p) { return uint8_t(~(d | p)); }},
        {MixMode::MaskNotPen, PatternOp::MaskNotPattern,
         [](uint8_t d, uint8_t p) { return uint8_t(d & ~p); }},
        {MixMode::NotCopyPen, PatternOp::NotPatternCopy,
         [](uint8_t, uint8_t p) { return uint8_t(~p); }},
        {MixMode::MaskPenNot, PatternOp::MaskPatternNot,
         [](uint8_t d, uint8_t p) { return uint8_t(p & ~d); }},
        {MixMode::Not, PatternOp::DestinationInvert,
         [](uint8_t d, uint8_t) { return uint8_t(~d); }},
        {MixMode::XorPen, PatternOp::PatternInvert,
         [](uint8_t d, uint8_t p) { return uint8_t(d ^ p); }},
        {MixMode::NotMaskPen, PatternOp::NotMaskPattern,
         [](uint8_t d, uint8_t p) { return uint8_t(~(d & p)); }},
        {MixMode::MaskPen, PatternOp::MaskPattern,
         [](uint8_t d, uint8_t p) { return uint8_t(d & p); }},
        {MixMode::NotXorPen, PatternOp::NotXorPattern,
         [](uint8_t d, uint8_t p) { return uint8_t(~(d ^ p)); }},
        {MixMode::Nop, PatternOp::Destination, [](uint8_t d, uint8_t) { return d; }},
        {MixMode::MergeNotPen, PatternOp::MergeNotPattern,
         [](uint8_t d, uint8_t p) { return uint8_t(d | ~p); }},
        {MixMode::CopyPen, PatternOp::PatternCopy, [](uint8_t, uint8_t p) { return p; }},
        {MixMode::MergePenNot, PatternOp::MergePatternNot,
         [](uint8_t d, uint8_t p) { return uint8_t(p | ~d); }},
        {MixMode::MergePen, PatternOp::MergePattern,
         [](uint8_t d, uint8_t p) { return uint8_t(d | p); }},
        {MixMode::White, PatternOp::Whiteness, [](uint8_t, uint8_t) { return uint8_t(255); }},
    };
    // Destinations with every pair of bits against the pen slot 0x33.
    const uint8_t dest[] = {0x00, 0xFF, 0x0F, 0xF0, 0x55, 0xAA, 0x3C, 0x96, 0x33, 0xCC};
    constexpr int32_t n = int32_t(std::size(dest));
    constexpr uint8_t p = 0x33;
    // Modes combine slot numbers, not colours, so the colour is chosen backwards from the slot:
    // this entry lands in slot 0x33.
    const ColorRef colour = paletteIndex(p - kFirstAnimatedSlot);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        // Row 0: a pen line; row 1: a brush fill; row 2: single pixels; row 3: a pattern fill.
        Canvas cv(n, 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < n; ++x)
                cv.surface.pixels[size_t(y * n + x)] = dest[x];
        cv.usePen(PenStyle::Solid, 1, colour);
        cv.useBrush(colour);
        setROP2(cv.dc, c.mode);
        moveTo(cv.dc, 0, 0);
        // The end x = n is one past the last column, so row 0 is covered in full whether or not a
        // line draws its end point.
        lineTo(cv.dc, n, 0);
        selectObject(cv.dc, stockObject(StockObject::NullPen));
        // With the null pen the fill stops at r - 2 and b - 2, here x = n - 1 and y = 1. Row 2
        // must stay untouched, since setPixel mixes into it next.
        rectangle(cv.dc, 0, 1, n + 1, 3);
        for (int32_t x = 0; x < n; ++x) {
            // setPixel goes through the mix mode as well and returns the colour that results, not
            // the one passed in.
            const ColorRef shown = setPixel(cv.dc, x, 2, colour);
            EXPECT_EQ(shown, getPixelColor(cv.dc, x, 2));
        }
        // Back to plain copying, so that row 3 can get its result only from the pattern operation.
        setROP2(cv.dc, MixMode::CopyPen);
        patternFill(cv.dc, 0, 3, n, 1, c.op);
        // The rows started out alike, so one expected value serves a whole column. For MaskNotPen
        // on 0xF0 it is 0xF0 & 0xCC = 0xC0.
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < n; ++x)
                EXPECT_EQ(int(cv.at(x, y)), int(c.result(dest[x], p)))
                    << "row " << y << " on " << int(dest[x]);
    }
}

TEST(Fill, FillsMatchThePointRuleEverywhere) {
    // Random polygons under both fill modes, as polygons, polygon regions and path fills, against
    // the rule worked out point by point; then paths with half-pixel points and polygons whose
    // far-off corners the fill takes in fixed point.
    uint32_t seed = 77;
    // Gives a number from lo to hi, both included. The fixed seed makes each run draw the same
    // polygons, and the shift drops the low bits, which repeat soonest in this kind of generator.
    auto next = [&](int32_t lo, int32_t hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
    };
    constexpr int32_t W = 40, H = 30;
    for (int round = 0; round < 40; ++round) {
        // The mode follows the parity of the round and kind its remainder by 4, so the two are
        // tied: half points run with alternate and far-off corners with winding, ten rounds each.
        const FillMode mode = round % 2 ? FillMode::Winding : FillMode::Alternate;
        const int kind = round % 4;  // 0, 1: whole points; 2: half points in a path; 3: far off
        std::vector<Point> pts;
        Poly poly;
        const size_t n = size_t(next(3, 9));
        for (size_t i = 0; i < n; ++i) {
            // Drawn in half pixels: x from -6 to 86 becomes -3 to 43 once halved, so corners fall
            // a little outside the surface on each side.
            int32_t x = next(-6, 2 * W + 6), y = next(-6, 2 * H + 6);
            if (kind != 2) {
                x /= 2, y /= 2;
                // Just the first corner goes far off, to 2^30 or -1.5 * 2^30, both within 32 bits.
                // Its two edges then cross the surface at a shallow slope.
                if (kind == 3 && i == 0)
                    x = next(0, 1) ? (1 << 30) : -3 * (1 << 29);
            }
            pts.push_back(Point{x, y});
            poly.push_back({x, y});
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        Canvas cv(W, H);
        penAndBrush(cv, true);
        setPolyFillMode(cv.dc, mode);
        if (kind == 2) {
            beginPath(cv.dc);
            // Halves of small integers are exact in float, so the path has the very corners that
            // byRule checks in doubled units.
            pathMoveTo(cv.dc.path, PointF{pts[0].x / 2.0f, pts[0].y / 2.0f});
            for (size_t i = 1; i < n; ++i)
                pathLineTo(cv.dc.path, PointF{pts[i].x / 2.0f, pts[i].y / 2.0f});
            pathCloseFigure(cv.dc.path);
            endPath(cv.dc);
            ASSERT_TRUE(fillPath(cv.dc));
            EXPECT_EQ(cv.painted(), byRule(poly, W, H, mode, 2));
            // The polygon and region calls below take whole points and can't express this figure.
            continue;
        }
        const PixelSet want = byRule(poly, W, H, mode);
        polygon(cv.dc, pts.data(), n);
        EXPECT_EQ(cv.painted(), want);
        Region r = createPolygonRegion(pts.data(), n, mode);
        Region surface = createRectRegion(Rect{0, 0, W, H});
        // The region isn't bounded by the surface, so it is cut down before it is expanded; a
        // far-off corner would otherwise mean listing an enormous number of pixels.
        combineRegion(r, r, surface, RegionOp::And);
        EXPECT_EQ(regionPixels(r), want);
        Canvas path(W, H);
        penAndBrush(path, true);
        setPolyFillMode(path.dc, mode);
        beginPath(path.dc);
        // Inside the path bracket this call records the polygon, and fillPath does the painting,
        // which must match the direct call.
        polygon(path.dc, pts.data(), n);
        endPath(path.dc);
        ASSERT_TRUE(fillPath(path.dc));
        EXPECT_EQ(path.painted(), want);
    }
}
