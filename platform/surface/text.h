// Text on a drawing context: fonts by height and face, extents, text out (background mode,
// text colour, clip) and text recorded as glyph outlines into the context's path.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/surface/draw_context.h"
#include "platform/surface/font.h"

namespace vivix {

// A font object of the logical height (negative: character height in pixels, positive: cell
// height, 0: stock size) and face ("Arial" is Liberation Sans; others the stock face), to be
// selected and deleted like pens and brushes.
DrawObject createFontObject(DrawContext& dc, int32_t height, std::string_view faceName);

// Width and height of the text in the selected font, as textOut draws it.
TextSize getTextExtent(DrawContext& dc, std::string_view text);

// Draws the text with its box's top left at (x, y) in the selected font and the text colour;
// in opaque background mode the box is filled with the background colour first. Inside the clip;
// the mix mode plays no part. While a path is recorded, adds the glyph outlines to it instead
// (closed figures), so that selectClipPath and strokePath work on the text.
void textOut(DrawContext& dc, int32_t x, int32_t y, std::string_view text);

// Draws text of one or more lines ('\n' separated) centred horizontally and vertically in rect,
// each line centred on its own, as textOut does.
void drawTextCentered(DrawContext& dc, const Rect& rect, std::string_view text);

}  // namespace vivix
