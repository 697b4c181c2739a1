/*
 * Measures and draws text in the context's selected font, either as pixels or as outlines. textOut
 * is the centre: while a path is being recorded it traces the glyphs into the path, otherwise it
 * fills the background if asked, renders the glyphs into a temporary mask and copies that through
 * the clip. drawTextCentered splits its text into lines, measures each one and passes it to
 * textOut, so it follows the same two routes.
 */
#include "platform/surface/text.h"

#include <algorithm>
#include <vector>

#include "platform/surface/path.h"
#include "platform/surface/span_fill.h"

namespace vivix {

DrawObject createFontObject(DrawContext& dc, int32_t height, std::string_view faceName) {
    return createFontObject(dc, createFont(height, faceName));
}

TextSize getTextExtent(DrawContext& dc, std::string_view text) {
    return measureText(selectedFont(dc), text);
}

void textOut(DrawContext& dc, int32_t x, int32_t y, std::string_view text) {
    const Font& font = selectedFont(dc);
    if (dc.path.state == PathState::Recording) {
        // The first callback starts a figure and the second extends it. Starting one closes the
        // figure before it, so the last one has to be closed after the trace.
        OutlineSink sink{[&](double px, double py) {
                             pathCloseFigure(dc.path);
                             pathMoveTo(dc.path, PointF{float(px), float(py)});
                         },
                         [&](double px, double py) {
                             pathLineTo(dc.path, PointF{float(px), float(py)});
                         }};
        // Glyph outlines have pixel edges at whole numbers, while fills take pixel (x, y) by the
        // point (x, y): moved half a pixel up and left, the filled outline covers the pixels
        // text out draws.
        traceTextOutlines(font, text, x - 0.5, y - 0.5, sink);
        pathCloseFigure(dc.path);
        return;
    }
    Surface* s = dc.surface;
    if (!s || s->width <= 0 || s->height <= 0)
        return;
    const TextSize size = measureText(font, text);
    // The sums are 64-bit because x or y near the int32 limit plus the text size would overflow 32
    // bits.
    const int64_t right = int64_t(x) + size.cx, bottom = int64_t(y) + size.cy;
    if (dc.bkMode == BkMode::Opaque)
        fillClipped(dc, x, y, right, bottom, colorToSlot(*s, dc.bkColor));
    // The glyph pixels inside the surface, as a mask of the visible part of the box.
    const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
    const int64_t r = std::min<int64_t>(right, s->width), b = std::min<int64_t>(bottom, s->height);
    if (l >= r || t >= b)
        return;
    const int32_t mw = int32_t(r - l), mh = int32_t(b - t);
    // The mask covers just the visible part of the box, so its size is bounded by the surface
    // however long the text is. For x = -5 and a text 20 wide on a large surface, l is 0, r is 15
    // and mw is 15.
    std::vector<uint8_t> mask(size_t(mw) * size_t(mh), 0);
    renderTextPixels(font, text, x, y, [&](int64_t px, int64_t py) {
        if (px >= l && px < r && py >= t && py < b)
            mask[size_t(py - t) * size_t(mw) + size_t(px - l)] = 1;
    });
    const uint8_t slot = colorToSlot(*s, dc.textColor);
    // Declared outside the loop so that its value carries from one row to the next; the rows are
    // visited in rising order.
    size_t band = 0;
    for (int32_t row = 0; row < mh; ++row) {
        const int32_t py = int32_t(t) + row;
        uint8_t* dst = s->pixels.data() + size_t(py) * size_t(s->width);
        const uint8_t* m = mask.data() + size_t(row) * size_t(mw);
        forClipSpans(dc.clip, band, py, int32_t(l), int32_t(r), [&](int32_t a, int32_t e) {
            for (int32_t px = a; px < e; ++px)
                if (m[px - l])
                    dst[px] = slot;
        });
    }
}

void drawTextCentered(DrawContext& dc, const Rect& rect, std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Yields one line more than there are newlines, so empty text is one empty line, and a
    // trailing newline adds an empty line that counts in the height.
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    const int32_t lineH = getTextExtent(dc, "").cy;
    const int64_t total = int64_t(lineH) * int64_t(lines.size());
    int64_t y = (int64_t(rect.top) + rect.bottom) / 2 - total / 2;
    for (std::string_view line : lines) {
        TextSize size = getTextExtent(dc, line);
        int64_t x = (int64_t(rect.left) + rect.right) / 2 - size.cx / 2;
        // textOut takes 32-bit positions, so the 64-bit results are limited to that range instead
        // of wrapping round.
        textOut(dc, int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)), line);
        y += lineH;
    }
}

}  // namespace vivix
