// Outline fonts over FreeType, rendered without anti-aliasing: the stock variable-pitch font
// (DejaVu Sans with a 13-pixel line) and fonts chosen by height and face name ("Arial" is
// Liberation Sans). Text is 8-bit, each byte taken as a Latin-1 character.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vivix {

struct FontFace;  // a FreeType library and face of its own (FreeType objects are per thread)

struct Font {
    std::shared_ptr<FontFace> face;  // null: the font could not be loaded and draws nothing
    std::string faceName;            // as asked for
    std::string file;                // the font file used
    int32_t pixelSize = 0;           // em size in pixels
    int32_t ascent = 0;              // pixels above the baseline
    int32_t descent = 0;             // pixels below it; a line is ascent + descent high
};

constexpr int32_t kStockFontLineHeight = 13;

// Font of the given logical height (negative: character height = em size in pixels; positive:
// cell height = line height; 0: the stock size) and face name (empty or unknown: the stock
// face). Returns a font whose `face` is null when no font file could be opened. Any thread; a
// font is used by one thread at a time.
Font createFont(int32_t height, std::string_view faceName);

// The stock variable-pitch font, DejaVu Sans at the size whose line is 13 pixels. Any thread.
Font stockVariableFont();

// Width (sum of glyph advances) and height (one line) of text in the font.
struct TextSize {
    int32_t cx = 0;
    int32_t cy = 0;
};
TextSize measureText(const Font& f, std::string_view text);

// Calls plot(x, y) for every pixel of the text's mono-rendered glyphs, with the top left of the
// text box at (x0, y0) and the baseline at y0 + ascent. Coordinates are 64-bit so that far-off
// origins do not overflow.
void renderTextPixels(const Font& f, std::string_view text, int64_t x0, int64_t y0,
                      const std::function<void(int64_t x, int64_t y)>& plot);

// Outlines of the text's glyphs (same placement as renderTextPixels), flattened into closed
// polygons: beginFigure(x, y) starts a contour, lineTo(x, y) continues it, each contour is
// closed implicitly. Coordinates in pixels.
struct OutlineSink {
    std::function<void(double x, double y)> beginFigure;
    std::function<void(double x, double y)> lineTo;
};
void traceTextOutlines(const Font& f, std::string_view text, double x0, double y0,
                       const OutlineSink& sink);

// The font file for a face name, looked up in a table of known places and then with fc-match
// (started without a shell); empty when none exists.
std::string findFontFile(std::string_view faceName);

}  // namespace vivix
