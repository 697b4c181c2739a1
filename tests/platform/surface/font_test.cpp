/*
 * Checks that text measuring, pixel drawing and outline tracing agree with one another for fonts
 * made by createFont and stockVariableFont. A font is made first; measureText then gives a box,
 * and the pixels from renderTextPixels or the points from traceTextOutlines must stay within it
 * once it is moved to the drawing origin. The expectations need DejaVu Sans and Liberation Sans to
 * be available.
 */
#include "platform/surface/font.h"

#include <gtest/gtest.h>

#include <climits>

using namespace vivix;

TEST(Font, StockFontHasThirteenPixelLine) {
    Font f = stockVariableFont();
    ASSERT_NE(f.face, nullptr) << "DejaVu Sans is missing";
    EXPECT_NE(f.file.find("DejaVuSans"), std::string::npos);
    EXPECT_EQ(f.ascent + f.descent, kStockFontLineHeight);
    EXPECT_EQ(measureText(f, "").cy, 13);
    EXPECT_EQ(measureText(f, "").cx, 0);
}

TEST(Font, FacesAndHeights) {
    Font arial = createFont(-48, "ARIAL");
    ASSERT_NE(arial.face, nullptr);
    EXPECT_NE(arial.file.find("LiberationSans"), std::string::npos);
    // A negative height asks for the em size itself, so -48 gives 48 pixels; the positive 30 below
    // is a cell height, which ascent plus descent must fit into.
    EXPECT_EQ(arial.pixelSize, 48);
    // A cell height gives a line no taller than asked.
    Font cell = createFont(30, "Arial");
    EXPECT_LE(cell.ascent + cell.descent, 30);
    EXPECT_GE(cell.ascent + cell.descent, 27);
    // Unknown faces fall back to the stock face; absurd heights are clamped, not trusted.
    EXPECT_NE(createFont(-12, "No Such Face 123").face, nullptr);
    // INT_MIN has no positive counterpart in int, so plain negation of the height would overflow.
    EXPECT_NE(createFont(INT_MIN, "Arial").face, nullptr);
    EXPECT_LE(createFont(INT_MAX, "").pixelSize, 4096);
}

TEST(Font, DrawnPixelsFitTheExtent) {
    for (Font f : {stockVariableFont(), createFont(-40, "Arial"), createFont(-7, "")}) {
        for (const char* text : {"Vivix 12:30 PM", "Hello, World", "0123456789 FPS"}) {
            TextSize size = measureText(f, text);
            int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
            int64_t count = 0;
            renderTextPixels(f, text, 100, 50, [&](int64_t x, int64_t y) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                ++count;
            });
            ASSERT_GT(count, 0) << text;
            EXPECT_GE(minX, 100) << text;
            EXPECT_LT(maxX, 100 + size.cx) << text;
            EXPECT_GE(minY, 50) << text;
            EXPECT_LT(maxY, 50 + size.cy) << text;
            // The ink spans most of the box: the extent is not just large enough.
            EXPECT_GT(maxX - minX, size.cx * 3 / 4) << text;
        }
    }
}

TEST(Font, OutlinesCoverTheGlyphs) {
    Font f = createFont(-40, "Arial");
    int figures = 0;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    auto note = [&](double x, double y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    };
    // The first callback starts a contour and the second adds to it, so counting calls of the
    // first counts contours, while both widen the box.
    traceTextOutlines(f, "O8", 10, 20, {[&](double x, double y) { ++figures, note(x, y); }, note});
    EXPECT_EQ(figures, 2 + 3);  // O: outer and inner contour; 8: outer and two holes
    TextSize size = measureText(f, "O8");
    EXPECT_GE(minX, 10);
    // Outline coordinates are edges rather than pixel indices, so a point may lie exactly on the
    // far side.
    EXPECT_LE(maxX, 10 + size.cx);
    EXPECT_GE(minY, 20);
    EXPECT_LE(maxY, 20 + size.cy);
}
