/*
 * Checks text output, text recorded as a path, and edge drawing by reading slots back from a small
 * surface. The fixture fills the surface with a known background, and the tests count and box the
 * pixels that hold an expected slot. Several tests call SetUp again midway to get a clean surface
 * and a fresh context, after which fonts and modes must be chosen anew.
 */
#include "platform/surface/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/surface/draw.h"
#include "platform/surface/edges.h"

using namespace vivix;

namespace {

// Differs from the slots the tests look for, so untouched pixels can be told from drawn ones, also
// after inversion (3 ^ 0xFF = 252).
constexpr uint8_t kBackground = 3;

struct TextSurface : ::testing::Test {
    Surface s;
    DrawContext dc;
    // The fill must follow initSurface, which gives the pixel buffer its size.
    void SetUp() override {
        initSurface(s, 200, 80);
        std::fill(s.pixels.begin(), s.pixels.end(), kBackground);
        initDrawContext(dc, s);
    }
    uint8_t at(int x, int y) const { return s.pixels[size_t(y * s.width + x)]; }
    // Bounding box of the pixels holding `slot`.
    Rect boxOf(uint8_t slot, int* count = nullptr) const {
        // Starts inside out so that the first match sets all four sides. With no match it stays
        // inside out, so check the count before trusting the box.
        Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        int n = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (at(x, y) == slot) {
                    r = Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                             std::max(r.bottom, y + 1)};
                    ++n;
                }
        if (count)
            *count = n;
        return r;
    }
};

using Text = TextSurface;

}  // namespace

TEST_F(Text, ExtentHoldsWhatTextOutDraws) {
    // Empty text has no width to speak of but still reports the height of a line.
    EXPECT_EQ(getTextExtent(dc, "").cy, 13);  // the stock font's line
    for (int32_t height : {0, -30, 24}) {
        SetUp();
        DrawObject f = createFontObject(dc, height, "Arial");
        DrawObject old = selectObject(dc, f);
        setBkMode(dc, BkMode::Transparent);
        setTextColor(dc, paletteIndex(90));
        TextSize size = getTextExtent(dc, "Vivix 12:30 PM");
        textOut(dc, 7, 5, "Vivix 12:30 PM");
        int count = 0;
        // The text colour is palette entry 90, which is slot 100.
        Rect ink = boxOf(100, &count);
        ASSERT_GT(count, 20) << height;
        EXPECT_GE(ink.left, 7);
        EXPECT_GE(ink.top, 5);
        EXPECT_LE(ink.right, 7 + size.cx);
        EXPECT_LE(ink.bottom, 5 + size.cy);
        // The other checks would also pass for an extent that is far too large; this one ties its
        // width to the ink.
        EXPECT_GT(ink.right - ink.left, size.cx * 3 / 4);
        // The font is taken out of the context before it is deleted.
        selectObject(dc, old);
        EXPECT_TRUE(deleteObject(dc, f));
    }
}

TEST_F(Text, BackgroundModeAndClip) {
    // Opaque: the whole box takes the background colour, then the glyphs the text colour.
    setBkColor(dc, rgb(255, 255, 255));
    setTextColor(dc, rgb(0, 0, 0));
    TextSize size = getTextExtent(dc, "Hello");
    textOut(dc, 10, 20, "Hello");
    int white = 0, black = 0;
    Rect box = boxOf(255, &white);
    boxOf(0, &black);
    EXPECT_EQ(box, (Rect{10, 20, 10 + size.cx, 20 + size.cy}));
    // White and black together fill the box exactly, so no pixel in it has a blended or leftover
    // colour.
    EXPECT_EQ(white + black, size.cx * size.cy);
    EXPECT_GT(black, 10);
    // Transparent: only glyph pixels change. Clipped: nothing right of x = 15 changes.
    SetUp();
    setBkMode(dc, BkMode::Transparent);
    // The text starts at x = 10, so just columns 10 to 14 can change.
    intersectClipRect(dc, 0, 0, 15, 80);
    textOut(dc, 10, 20, "Hello");
    int changed = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (at(x, y) != kBackground) {
                ++changed;
                ASSERT_LT(x, 15);
                // SetUp dropped the colours set above, so slot 0 here is the default text colour
                // of a new context.
                ASSERT_EQ(at(x, y), 0);
            }
    EXPECT_GT(changed, 0);
    // Far-off positions and an empty surface draw nothing and do not fail.
    for (int32_t x : {INT32_MIN, INT32_MAX, -1000000})
        textOut(dc, x, x, "Far away");
    Surface empty;
    initSurface(empty, 0, 0);
    DrawContext edc;
    initDrawContext(edc, empty);
    textOut(edc, 0, 0, "x");
    drawTextCentered(edc, Rect{0, 0, 10, 10}, "x\ny");
}

TEST_F(Text, TextAsPathClipsAndStrokes) {
    DrawObject f = createFontObject(dc, -60, "Arial");
    selectObject(dc, f);
    setBkMode(dc, BkMode::Transparent);
    setTextColor(dc, rgb(255, 255, 255));
    textOut(dc, 20, 5, "80");
    int drawn = 0;
    boxOf(255, &drawn);
    ASSERT_GT(drawn, 200);
    // A copy is needed because SetUp overwrites the surface's pixels.
    std::vector<uint8_t> glyphs = s.pixels;

    // The glyph interiors as the clip: inverting the text box inverts (about) the glyphs only.
    SetUp();  // a fresh context: the font is made again
    f = createFontObject(dc, -60, "Arial");
    selectObject(dc, f);
    setBkMode(dc, BkMode::Transparent);
    beginPath(dc);
    textOut(dc, 20, 5, "80");
    endPath(dc);
    ASSERT_TRUE(selectClipPath(dc, RegionOp::And));
    TextSize size = getTextExtent(dc, "80");
    // The fill takes in the whole text box, so the glyph shapes can come only from the clip.
    patternFill(dc, 20, 5, size.cx, size.cy, PatternOp::DestinationInvert);
    int inverted = 0, agree = 0;
    for (size_t i = 0; i < s.pixels.size(); ++i) {
        bool inv = s.pixels[i] == uint8_t(kBackground ^ 0xFF);
        inverted += inv;
        agree += inv && glyphs[i] == 255;
    }
    // The two limits work as a pair: the first bounds glyph pixels that were missed, the second
    // bounds extra ones. For drawn = 1000, agree must be above 950 and inverted below 1050. The
    // slack allows for small differences along the glyph edges.
    EXPECT_GT(agree, drawn * 95 / 100);
    EXPECT_LT(inverted, drawn * 105 / 100);

    // Stroking the recorded text draws its outlines with the pen.
    SetUp();
    selectObject(dc, createFontObject(dc, -60, "Arial"));
    DrawObject pen = createPen(dc, PenStyle::Solid, 1, paletteIndex(1));
    selectObject(dc, pen);
    beginPath(dc);
    textOut(dc, 20, 5, "80");
    endPath(dc);
    ASSERT_TRUE(strokePath(dc));
    int outline = 0;
    // The pen's palette entry 1 is slot 11.
    Rect ink = boxOf(11, &outline);
    EXPECT_GT(outline, 100);
    // The text box runs from 20 to 20 + size.cx; the outline may go one pixel past it on either
    // side.
    EXPECT_GE(ink.left, 19);
    EXPECT_LE(ink.right, 21 + size.cx);
}

TEST_F(Text, EdgesUseTheStaticColours) {
    struct Case {
        EdgeKind kind;
        uint8_t outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    // The four numbers are slots, outer pair first. Sunken and Raised use different slots on all
    // four sides, while Etched repeats one pair with a one-pixel shift.
    for (Case c : {Case{EdgeKind::Sunken, 248, 255, 0, 7}, Case{EdgeKind::Raised, 7, 0, 255, 248},
                   Case{EdgeKind::Etched, 248, 255, 255, 248}}) {
        SetUp();
        // The right and bottom edges are exclusive: the outer lines lie in column 10 and row 8,
        // and (11, 9) must stay untouched.
        Rect r{1, 1, 11, 9};
        ASSERT_TRUE(drawEdge(dc, r, c.kind, kEdgeRect | kEdgeMiddle | kEdgeAdjust));
        EXPECT_EQ(at(1, 1), c.outerTopLeft);
        EXPECT_EQ(at(5, 1), c.outerTopLeft);
        EXPECT_EQ(at(1, 5), c.outerTopLeft);
        EXPECT_EQ(at(10, 8), c.outerBottomRight);
        EXPECT_EQ(at(10, 1), c.outerBottomRight);  // the right line runs the full height
        EXPECT_EQ(at(2, 2), c.innerTopLeft);
        EXPECT_EQ(at(9, 7), c.innerBottomRight);
        EXPECT_EQ(at(5, 5), kButtonFaceSlot);
        EXPECT_EQ(at(0, 0), kBackground);
        EXPECT_EQ(at(11, 9), kBackground);
        // kEdgeAdjust shrinks the caller's rectangle by the two drawn lines on each side, leaving
        // the inner area.
        EXPECT_EQ(r, (Rect{3, 3, 9, 7}));
    }
    Rect empty{5, 5, 5, 9};
    EXPECT_FALSE(drawEdge(dc, empty, EdgeKind::Sunken, kEdgeRect));
    // The width overflows int32_t, yet the middle must still reach the visible surface.
    Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_TRUE(drawEdge(dc, huge, EdgeKind::Etched, kEdgeRect | kEdgeMiddle));
    EXPECT_EQ(at(100, 40), kButtonFaceSlot);
}
