/*
 * Turns a height and face name into a loaded FreeType face, then measures, rasterises or traces
 * 8-bit text with it. createFont finds a file through findFontFile, picks an em size from the
 * font's scaled line metrics and hands over the face only when both are set. The three text
 * functions walk the bytes the same way, with one rounded advance per loaded glyph, so that box,
 * pixels and outlines line up. They share the face's single glyph slot and therefore hold its lock
 * for the whole string.
 */
#include "platform/surface/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <mutex>

#include "platform/ascii.h"

extern char** environ;

namespace vivix {

struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::mutex lock;  // a font may be measured from more than one place; FreeType is not
    ~FontFace() {
        // The face goes before the library that owns it. The null checks cover a createFont that
        // gave up halfway.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

constexpr int32_t kMaxPixelSize = 4096;  // larger requests are clamped

struct FaceFiles {
    const char* name;  // lower case
    // Tried in this order; the first readable one wins. The entry with the empty name is the stock
    // face.
    std::array<const char*, 4> files;
};

// Where Debian and the other common layouts keep the faces the program asks for.
const std::array<FaceFiles, 2> kFaceTable = {{
    {"arial",
     {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
      "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
      "/usr/share/fonts/TTF/LiberationSans-Regular.ttf"}},
    {"",
     {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf"}},
}};

bool readable(const char* path) {
    return path && ::access(path, R_OK) == 0;
}

// Runs `fc-match -f %{file} pattern` without a shell and returns its output.
std::string fcMatch(const std::string& pattern) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    // The child needs only the write end, which is now its standard output.
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", 0, 0);
    std::string fmt = "%{file}";
    std::string arg = pattern;
    char* argv[] = {const_cast<char*>("fc-match"), const_cast<char*>("-f"), fmt.data(), arg.data(),
                    nullptr};
    pid_t pid = -1;
    // Returns an error number instead of setting errno; on failure there is no child to read from
    // or wait for.
    int rc = posix_spawnp(&pid, "fc-match", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[512];
        ssize_t n;
        // The parent has closed its own write end, so read reports end of file once the child is
        // gone; with it open the loop would not end.
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0 && out.size() < 4096)
            out.append(buf, size_t(n));
        // The wait reaps the child. Its exit status is not looked at: a failed match shows as a
        // path that findFontFile cannot read.
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(fds[0]);
    return out;
}

// Line metrics as the platform reported them for outline fonts: the font's Windows ascent and
// descent scaled to the em size and rounded.
void lineMetrics(FT_Face face, int32_t ppem, int32_t& ascent, int32_t& descent) {
    double upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    double asc = face->ascender, desc = -double(face->descender);
    // The OS/2 values replace the face's own when they are not both zero. usWinDescent counts
    // downward as a positive number, hence the negated descender above.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
    }
    // Each part is rounded by itself. With 1900 and 480 of 2048 units, ppem 11 gives 10.2 and 2.6,
    // so 10 + 3 = 13; ppem 10 gives 9 + 2 = 11, although the total of 11.6 would round to 12.
    ascent = int32_t(std::lround(asc * ppem / upem));
    descent = int32_t(std::lround(desc * ppem / upem));
}

// Works from unscaled font units, so createFont can try many sizes without setting any on the
// face.
int32_t lineHeightAt(FT_Face face, int32_t ppem) {
    int32_t a, d;
    lineMetrics(face, ppem, a, d);
    return a + d;
}

uint32_t glyphIndex(FT_Face face, unsigned char c) {
    return FT_Get_Char_Index(face, FT_ULong(c));  // Latin-1: byte value = code point
}

}  // namespace

std::string findFontFile(std::string_view faceName) {
    std::string key = asciiLowered(faceName);
    for (const auto& entry : kFaceTable) {
        if (key != entry.name)
            continue;
        for (const char* f : entry.files)
            if (readable(f))
                return f;
    }
    // fc-match usually names a substitute even for an unknown face, so the fallback below matters
    // mainly where it cannot run or its file is unreadable.
    std::string matched =
        fcMatch(faceName.empty() ? std::string("DejaVu Sans") : std::string(faceName));
    if (!matched.empty() && readable(matched.c_str()))
        return matched;
    // Recurses once at most, since the key is empty the second time.
    if (!key.empty())  // unknown face: the stock face
        return findFontFile("");
    return {};
}

Font createFont(int32_t height, std::string_view faceName) {
    Font font;
    font.faceName = std::string(faceName);
    font.file = findFontFile(faceName);
    if (font.file.empty())
        return font;
    // Until the move at the end, an early return frees the library and face and leaves font.face
    // null.
    auto ff = std::make_shared<FontFace>();
    if (FT_Init_FreeType(&ff->library) != 0 ||
        FT_New_Face(ff->library, font.file.c_str(), 0, &ff->face) != 0 || !ff->face)
        return font;
    FT_Face face = ff->face;
    int32_t ppem;
    // INT32_MIN has no positive counterpart to negate, so it is treated like 0.
    if (height == 0 || height == INT32_MIN) {
        // The stock size: the smallest em size whose line is 13 pixels (else the closest).
        ppem = 1;
        int32_t bestDiff = INT32_MAX;
        for (int32_t p = 1; p <= 64; ++p) {
            int32_t diff = std::abs(lineHeightAt(face, p) - kStockFontLineHeight);
            // Strictly less, so the smaller size wins a tie: line heights of 12 and 14 are equally
            // far from 13, and the first stays.
            if (diff < bestDiff) {
                bestDiff = diff;
                ppem = p;
            }
        }
    } else if (height < 0) {
        ppem = std::min(-height, kMaxPixelSize);
    } else {
        // Cell height: the largest em size whose line still fits.
        int32_t want = std::min(height, kMaxPixelSize);
        ppem = 1;
        // Later fits overwrite earlier ones. With the 1900 and 480 units of the example above, a
        // height of 13 tries 6 to 13; ppem 11 gives a line of 13 and 12 gives 14, so 11 remains.
        // If nothing in the range fits, ppem stays 1.
        for (int32_t p = std::max(1, want / 2); p <= want; ++p)
            if (lineHeightAt(face, p) <= want)
                ppem = p;
    }
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)) != 0)
        return font;
    font.pixelSize = ppem;
    lineMetrics(face, ppem, font.ascent, font.descent);
    font.face = std::move(ff);
    return font;
}

Font stockVariableFont() {
    return createFont(0, "");
}

TextSize measureText(const Font& f, std::string_view text) {
    TextSize size{0, f.ascent + f.descent};
    if (!f.face)
        return size;
    // Loading a glyph overwrites the face's slot, and copies of a Font share one face.
    std::lock_guard<std::mutex> g(f.face->lock);
    FT_Face face = f.face->face;
    // The sum of the advances, widened where a glyph's ink reaches past it (small sizes), so
    // that the box always holds what text out draws (docs/DEVIATIONS.md, text boxes).
    int64_t penX = 0, right = 0;
    for (unsigned char c : text) {
        if (FT_Load_Glyph(face, glyphIndex(face, c),
                          FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        if (slot->bitmap.width > 0)
            right = std::max<int64_t>(right, penX + slot->bitmap_left + slot->bitmap.width);
        // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 480 (7.5 pixels)
        // becomes 8. A glyph that fails to load adds nothing.
        penX += (slot->advance.x + 32) >> 6;
    }
    size.cx = int32_t(std::min<int64_t>(std::max(penX, right), INT32_MAX));
    return size;
}

void renderTextPixels(const Font& f, std::string_view text, int64_t x0, int64_t y0,
                      const std::function<void(int64_t x, int64_t y)>& plot) {
    if (!f.face)
        return;
    // Held while plot runs, so plot must not measure or draw with the same face: the mutex is not
    // recursive.
    std::lock_guard<std::mutex> g(f.face->lock);
    FT_Face face = f.face->face;
    int64_t penX = x0;
    const int64_t baseline = y0 + f.ascent;
    // Ink above the ascent or below the descent (accents) is cut off: the text box holds it all.
    const int64_t top = y0, bottom = y0 + f.ascent + f.descent;
    for (unsigned char c : text) {
        if (FT_Load_Glyph(face, glyphIndex(face, c),
                          FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.buffer) {
            for (unsigned row = 0; row < bm.rows; ++row) {
                // The cast keeps the product signed, because pitch may be negative and row is
                // unsigned.
                const unsigned char* bits = bm.buffer + ptrdiff_t(row) * bm.pitch;
                for (unsigned col = 0; col < bm.width; ++col) {
                    int64_t x = penX + slot->bitmap_left + col;
                    int64_t y = baseline - slot->bitmap_top + row;
                    // One bit per pixel, leftmost in the top bit: column 10 is mask 0x20 of byte
                    // 1. Ink left of the text box is dropped too.
                    if ((bits[col >> 3] & (0x80 >> (col & 7))) && x >= x0 && y >= top && y < bottom)
                        plot(x, y);
                }
            }
        }
        penX += (slot->advance.x + 32) >> 6;
    }
}

namespace {

// Flattens FreeType's contours: conic and cubic pieces become short line segments.
struct Flattener {
    const OutlineSink* sink;
    double ox, oy;  // pen position of the glyph (pixels), y downward
    // The last point in FreeType's own units (1/64 pixel, y upward), kept unconverted as the start
    // of the next curve.
    double cx = 0, cy = 0;
    void point(double x, double y, bool first) {
        double px = ox + x / 64.0, py = oy - y / 64.0;
        if (first)
            sink->beginFigure(px, py);
        else
            sink->lineTo(px, py);
        cx = x;
        cy = y;
    }
    static int steps(double len64) {
        // A length of 640 units is 10 pixels and gives 5 + 2 = 7 steps.
        return std::clamp(int(len64 / 64.0 / 2.0) + 2, 2, 64);  // about one step per 2 pixels
    }
};

// In these callbacks a return of 0 lets FT_Outline_Decompose go on; another value would stop it.
int ftMove(const FT_Vector* to, void* user) {
    static_cast<Flattener*>(user)->point(to->x, to->y, true);
    return 0;
}
int ftLine(const FT_Vector* to, void* user) {
    static_cast<Flattener*>(user)->point(to->x, to->y, false);
    return 0;
}
int ftConic(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* fl = static_cast<Flattener*>(user);
    // Copied first, because point() moves cx and cy with each step.
    double x0 = fl->cx, y0 = fl->cy;
    int n =
        Flattener::steps(std::hypot(c->x - x0, c->y - y0) + std::hypot(to->x - c->x, to->y - c->y));
    // Starts at 1, as the start point is already in the figure; at i = n the weights are 0 and 1,
    // so the curve ends exactly on its end point.
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        fl->point(u * u * x0 + 2 * u * t * c->x + t * t * to->x,
                  u * u * y0 + 2 * u * t * c->y + t * t * to->y, false);
    }
    return 0;
}
int ftCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* fl = static_cast<Flattener*>(user);
    double x0 = fl->cx, y0 = fl->cy;
    // The control polygon is at least as long as the curve, so the step count errs on the fine
    // side.
    int n = Flattener::steps(std::hypot(c1->x - x0, c1->y - y0) +
                             std::hypot(c2->x - c1->x, c2->y - c1->y) +
                             std::hypot(to->x - c2->x, to->y - c2->y));
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        fl->point(
            u * u * u * x0 + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x,
            u * u * u * y0 + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y,
            false);
    }
    return 0;
}

}  // namespace

void traceTextOutlines(const Font& f, std::string_view text, double x0, double y0,
                       const OutlineSink& sink) {
    if (!f.face || !sink.beginFigure || !sink.lineTo)
        return;
    // The sink is called under this lock, so it must not use the same face. Unlike
    // renderTextPixels, nothing is cut to the text box here.
    std::lock_guard<std::mutex> g(f.face->lock);
    FT_Face face = f.face->face;
    // Zeroed so that shift and delta leave the coordinates as they are.
    FT_Outline_Funcs funcs{};
    funcs.move_to = ftMove;
    funcs.line_to = ftLine;
    funcs.conic_to = ftConic;
    funcs.cubic_to = ftCubic;
    double penX = x0;
    const double baseline = y0 + f.ascent;
    for (unsigned char c : text) {
        // Hinted like the mono bitmaps, so that the outline covers what text out draws.
        if (FT_Load_Glyph(face, glyphIndex(face, c), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            Flattener fl{&sink, penX, baseline};
            FT_Outline_Decompose(&slot->outline, &funcs, &fl);
        }
        // Also reached for a glyph without an outline, which still takes up its width.
        penX += double((slot->advance.x + 32) >> 6);
    }
}

}  // namespace vivix
