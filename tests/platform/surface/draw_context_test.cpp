/*
 * Exercises the drawing context on small canvases: its defaults and mode setters, the life of pen
 * and brush handles, single pixels and colour lookup, and extreme or degenerate input. Objects are
 * created through a context and selected into it by handle. Colours end up as slot numbers in the
 * surface's bytes, which the tests read back directly or, through getPixel, as colours. Much of
 * the extreme-input test has no expectation of its own and passes by returning.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "draw_test_canvas.h"

using namespace vivix;
using vivix::test::Canvas;

TEST(DrawContext, DefaultsAndModes) {
    Canvas cv(4, 4);
    EXPECT_EQ(cv.dc.pen, stockObject(StockObject::BlackPen));
    EXPECT_EQ(cv.dc.brush, stockObject(StockObject::WhiteBrush));
    EXPECT_EQ(objectKind(cv.dc, cv.dc.font), ObjectKind::Font);
    // Each setter returns the mode it replaces, so one call checks the default and changes it; a
    // second call would return the first call's value.
    EXPECT_EQ(setROP2(cv.dc, MixMode::Not), MixMode::CopyPen);
    EXPECT_EQ(setBkMode(cv.dc, BkMode::Transparent), BkMode::Opaque);
    EXPECT_EQ(setPolyFillMode(cv.dc, FillMode::Winding), FillMode::Alternate);
    EXPECT_EQ(setStretchBltMode(cv.dc, StretchMode::ColorOnColor), StretchMode::BlackOnWhite);
    EXPECT_EQ(bitsPerPixel(cv.dc), 8);
    EXPECT_EQ(pixelsPerInch(cv.dc), 96);
}

TEST(DrawContext, ObjectsAreHandlesThatDetectDeletion) {
    Canvas cv(8, 8);
    DrawObject pen = createPen(cv.dc, PenStyle::Solid, 3, paletteIndex(4));
    DrawObject brush = createSolidBrush(cv.dc, paletteIndex(5));
    EXPECT_EQ(objectKind(cv.dc, pen), ObjectKind::Pen);
    EXPECT_EQ(objectKind(cv.dc, brush), ObjectKind::Brush);
    // selectObject hands back the object it displaces, here the two defaults, so a caller can
    // restore it later.
    EXPECT_EQ(selectObject(cv.dc, pen), stockObject(StockObject::BlackPen));
    EXPECT_EQ(selectObject(cv.dc, brush), stockObject(StockObject::WhiteBrush));
    EXPECT_EQ(selectedPen(cv.dc).width, 3);

    // Deleting the selected pen is harmless: it keeps drawing until deselected, then goes.
    EXPECT_TRUE(deleteObject(cv.dc, pen));
    rectangle(cv.dc, 0, 0, 8, 8);
    EXPECT_EQ(cv.at(0, 3), kFirstAnimatedSlot + 4);
    selectObject(cv.dc, stockObject(StockObject::NullPen));
    EXPECT_EQ(objectKind(cv.dc, pen), ObjectKind::None);
    EXPECT_EQ(selectObject(cv.dc, pen), DrawObject{}) << "a deleted handle selects nothing";
    EXPECT_EQ(cv.dc.pen, stockObject(StockObject::NullPen));
    EXPECT_FALSE(deleteObject(cv.dc, pen)) << "deleting twice";

    // The freed entry is reused under a new handle; the old one stays dead.
    DrawObject again = createPen(cv.dc, PenStyle::Solid, 1, 0);
    EXPECT_NE(again, pen);
    EXPECT_EQ(objectKind(cv.dc, pen), ObjectKind::None);
    EXPECT_EQ(penOf(cv.dc, again)->width, 1);

    // Stock objects are immortal.
    for (StockObject s : {StockObject::WhiteBrush, StockObject::BlackBrush, StockObject::NullBrush,
                          StockObject::WhitePen, StockObject::BlackPen, StockObject::NullPen,
                          StockObject::VariableFont}) {
        EXPECT_FALSE(deleteObject(cv.dc, stockObject(s)));
        EXPECT_NE(objectKind(cv.dc, stockObject(s)), ObjectKind::None);
    }
    EXPECT_EQ(penOf(cv.dc, stockObject(StockObject::WhitePen))->color, 0xFFFFFFu);
    EXPECT_EQ(brushOf(cv.dc, stockObject(StockObject::NullBrush))->style, BrushStyle::Null);
    // A failed select answers with the empty handle, not with the object that stays selected. That
    // holds for the empty handle itself and for ids that were not created here.
    EXPECT_EQ(selectObject(cv.dc, DrawObject{}), DrawObject{});
    EXPECT_EQ(selectObject(cv.dc, DrawObject{0x12345u}), DrawObject{});
    EXPECT_EQ(selectObject(cv.dc, DrawObject{0x8000FFFFu}), DrawObject{});
    // A negative width still yields a pen; a non-zero id is the sign that creation succeeded.
    EXPECT_EQ(createPen(cv.dc, PenStyle::Solid, -4, 0).id != 0, true);
}

TEST(DrawContext, PixelsAndColours) {
    Canvas cv(6, 6);
    Rgb entries[3] = {{10, 20, 30}, {200, 100, 50}, {255, 255, 254}};
    // Loads entries 40, 41 and 42, which the lookups below expect to find.
    animatePalette(cv.surface, 40, 3, entries);
    EXPECT_EQ(setPixel(cv.dc, 2, 3, paletteIndex(41)), rgb(200, 100, 50));
    PixelRead p = getPixel(cv.dc, 2, 3);
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.slot, kFirstAnimatedSlot + 41);
    EXPECT_EQ(p.rgb, (Rgb{200, 100, 50}));
    EXPECT_EQ(getPixelColor(cv.dc, 2, 3), rgb(200, 100, 50));
    // White goes to the white slot although entry 42 is just one unit of blue away.
    // nearestPaletteIndex, further down, answers with a palette entry and so gives 42 for the same
    // colour.
    setPixel(cv.dc, 0, 0, rgb(255, 255, 255));
    EXPECT_EQ(getPixel(cv.dc, 0, 0).slot, kWhiteSlot);
    setPixel(cv.dc, 1, 0, paletteIndex(999));  // past the palette: entry 0
    EXPECT_EQ(getPixel(cv.dc, 1, 0).slot, kFirstAnimatedSlot);
    // The surface is 6 by 6, so 5 is the last valid coordinate and 6 the first one outside on
    // either axis.
    for (auto [x, y] : {std::pair{-1, 0}, {6, 0}, {0, 6}, {INT32_MIN, INT32_MAX}}) {
        EXPECT_EQ(setPixel(cv.dc, x, y, 0), kInvalidColor);
        EXPECT_FALSE(getPixel(cv.dc, x, y).valid);
        EXPECT_EQ(getPixelColor(cv.dc, x, y), kInvalidColor);
    }
    // Neither of the first two colours is in the palette exactly: (198, 101, 52) differs from
    // entry 41 by 2, 1 and 2, and (12, 18, 33) from entry 40 by 2, 2 and 3.
    EXPECT_EQ(nearestPaletteIndex(cv.dc, rgb(198, 101, 52)), 41);
    EXPECT_EQ(nearestPaletteIndex(cv.dc, rgb(12, 18, 33)), 40);
    EXPECT_EQ(nearestPaletteIndex(cv.dc, rgb(255, 255, 255)), 42);
    // A reference that names an entry gives back that index; 300 lies past the palette and falls
    // to entry 0, as setPixel does with 999.
    EXPECT_EQ(nearestPaletteIndex(cv.dc, paletteIndex(7)), 7);
    EXPECT_EQ(nearestPaletteIndex(cv.dc, paletteIndex(300)), 0);
    EXPECT_EQ(nearestPaletteIndex(cv.dc, 0x03000007u), 7);
}

TEST(DrawContext, AnyInputIsSafe) {
    // Extreme and degenerate input on small and empty surfaces: nothing crashes and nothing is
    // written outside the surface (the sanitizer build checks the writes).
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    // Three of the sizes have no pixels at all because a side is zero, so there any write would be
    // outside.
    for (auto [w, h] : {std::pair{16, 16}, {0, 0}, {1, 0}, {0, 7}, {1, 1}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Canvas cv(w, h);
        for (int32_t width : {1, 4}) {
            cv.usePen(PenStyle::Solid, width, paletteIndex(3));
            cv.useBrush(paletteIndex(8));
            for (MixMode mode : {MixMode::CopyPen, MixMode::Not}) {
                setROP2(cv.dc, mode);
                moveTo(cv.dc, lo, lo);
                lineTo(cv.dc, hi, hi);
                lineTo(cv.dc, lo, hi);
                lineTo(cv.dc, hi, lo + 1);
                const Point huge[] = {{lo, lo}, {hi, 0}, {0, hi}, {lo, hi}, {hi, lo}};
                polyline(cv.dc, huge, 5);
                // A valid array with count 0, then a null array with count 5: both calls have to
                // return without reading a point.
                polyline(cv.dc, huge, 0);
                polyline(cv.dc, nullptr, 5);
                polygon(cv.dc, huge, 5);
                polygon(cv.dc, huge, 1);
                polyBezier(cv.dc, huge, 4);
                rectangle(cv.dc, lo, lo, hi, hi);
                rectangle(cv.dc, hi, hi, lo, lo);
                ellipse(cv.dc, lo, lo, hi, hi);
                ellipse(cv.dc, lo, 3, hi, 4);
                patternFill(cv.dc, lo, lo, hi, hi, PatternOp::DestinationInvert);
                patternFill(cv.dc, hi, hi, lo, lo, PatternOp::PatternCopy);
                // Figures between beginPath and endPath are collected instead of drawn, so the
                // same corners also go through the path's stroke, fill and clip steps.
                beginPath(cv.dc);
                polygon(cv.dc, huge, 5);
                ellipse(cv.dc, lo, lo, hi, hi);
                endPath(cv.dc);
                strokeAndFillPath(cv.dc);
                beginPath(cv.dc);
                rectangle(cv.dc, lo, lo, hi, hi);
                endPath(cv.dc);
                selectClipPath(cv.dc, RegionOp::And);
                intersectClipRect(cv.dc, lo, lo, hi, hi);
                excludeClipRect(cv.dc, hi, hi, lo, lo);
                // Without the reset, the clip built by the three calls above would stay in force
                // for the next round and for the pixel count after the loops.
                resetClip(cv.dc);
            }
        }
        if (w == 16) {
            // The null pen's fill stops one short of the right and bottom, far off the surface.
            setROP2(cv.dc, MixMode::CopyPen);
            selectObject(cv.dc, stockObject(StockObject::NullPen));
            selectObject(cv.dc, stockObject(StockObject::BlackBrush));
            // Clears what the loops left behind, so that the 16 * 16 = 256 white pixels counted
            // below can come from the rectangle alone.
            patternFill(cv.dc, 0, 0, 16, 16, PatternOp::Blackness);
            selectObject(cv.dc, stockObject(StockObject::WhiteBrush));
            rectangle(cv.dc, lo, lo, hi, hi);
            EXPECT_EQ(cv.with(kWhiteSlot).size(), 256u);
        }
    }
    // Path points the text layer might hand over: far off, infinite, not a number.
    Canvas paths(16, 16);
    for (int32_t width : {1, 5}) {
        paths.usePen(PenStyle::Solid, width, paletteIndex(3));
        beginPath(paths.dc);
        pathMoveTo(paths.dc.path, PointF{1e30f, -1e30f});
        pathLineTo(paths.dc.path, PointF{INFINITY, 3});
        pathLineTo(paths.dc.path, PointF{NAN, NAN});
        pathLineTo(paths.dc.path, PointF{4, 1e-30f});
        // As a float 4.0000001 rounds to exactly 4, so this segment from the previous point is
        // vertical.
        pathLineTo(paths.dc.path, PointF{4.0000001f, 9});
        pathCloseFigure(paths.dc.path);
        endPath(paths.dc);
        // The call must report success even though some of the points can't be placed on a
        // surface.
        EXPECT_TRUE(strokeAndFillPath(paths.dc));
    }
    // A context on no surface.
    DrawContext none;
    // This context was not passed to initDrawContext, so drawing has nowhere to go and must simply
    // return, while reads come back invalid and the clip box empty.
    lineTo(none, 5, 5);
    rectangle(none, 0, 0, 9, 9);
    EXPECT_FALSE(getPixel(none, 0, 0).valid);
    EXPECT_EQ(getClipBox(none), Rect{});
}
