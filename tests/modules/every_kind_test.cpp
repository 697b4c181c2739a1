// The drawing contract every built-in kind meets by being registered: over the module table, each
// kind with tiling controls mirrors its tiles as the tile rules say, keeps a clipped tile's
// drawing inside it, never paints over a shown overlay box and follows a live X Tiling. A new kind
// is checked here as soon as its line is in modules/builtin_kinds.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/control_source.h"
#include "framework/render_target.h"
#include "module_fixture.h"

namespace vivix {
namespace {

constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 90;  // 2 x 2 tiles of 60 x 45
constexpr int kFrames = 15;

// What the tile rules promise for a Tile Type on 2 x 2 tiles: which tiles are drawn, and whether
// odd columns are mirrored left-right and odd rows top-bottom.
struct TileRule {
    int32_t tileType;
    bool drawnOdd, drawnEven;  // tiles whose column + row is odd, even
    bool mirrorColumns, mirrorRows;
};
constexpr TileRule kTileRules[] = {
    {0, true, true, true, true},   {1, true, false, true, true}, {2, false, true, true, true},
    {3, true, true, false, false}, {4, true, true, false, true}, {5, true, true, true, false},
};

// One tile's pixels, row by row.
struct Tile {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int32_t x, int32_t y) const { return pixels[size_t(y * width + x)]; }
    size_t lit() const {
        return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p; }));
    }
};

Tile tileOf(const Surface& s, int32_t column, int32_t row, int32_t tileWidth, int32_t tileHeight) {
    Tile t{tileWidth, tileHeight, {}};
    for (int32_t y = 0; y < tileHeight; ++y)
        for (int32_t x = 0; x < tileWidth; ++x)
            t.pixels.push_back(
                s.pixels[size_t((row * tileHeight + y) * s.width + column * tileWidth + x)]);
    return t;
}

// The tile without a band of `border` pixels along its edges.
Tile inset(const Tile& t, int32_t border) {
    Tile in{t.width - 2 * border, t.height - 2 * border, {}};
    for (int32_t y = border; y < t.height - border; ++y)
        for (int32_t x = border; x < t.width - border; ++x)
            in.pixels.push_back(t.at(x, y));
    return in;
}

Tile flipped(const Tile& t, bool leftRight, bool topBottom) {
    Tile f = t;
    for (int32_t y = 0; y < t.height; ++y)
        for (int32_t x = 0; x < t.width; ++x)
            f.pixels[size_t(y * t.width + x)] =
                t.at(leftRight ? t.width - 1 - x : x, topBottom ? t.height - 1 - y : y);
    return f;
}

// Share of the pixels of `a` that have no pixel of the same slot within `reach` pixels at the
// same place in `b`, or the other way round. A vector figure placed mirrored is rasterised a
// pixel aside here and there; a tile that is not the mirror image at all misses widely.
double mismatch(const Tile& a, const Tile& b, int32_t reach = 1) {
    const auto missing = [reach](const Tile& from, const Tile& in) {
        size_t n = 0;
        for (int32_t y = 0; y < from.height; ++y)
            for (int32_t x = 0; x < from.width; ++x) {
                bool found = false;
                for (int32_t dy = -reach; dy <= reach && !found; ++dy)
                    for (int32_t dx = -reach; dx <= reach && !found; ++dx) {
                        const int32_t u = x + dx, v = y + dy;
                        found = u >= 0 && v >= 0 && u < in.width && v < in.height &&
                                in.at(u, v) == from.at(x, y);
                    }
                n += !found;
            }
        return n;
    };
    return double(missing(a, b) + missing(b, a)) / double(2 * a.pixels.size());
}

// One instance of a registered kind on a 120 x 90 surface, set by control names.
struct KindRun : test::ModuleEnv {
    explicit KindRun(int32_t kind) : ModuleEnv(kind, 5) { make(kWidth, kHeight); }
    int slotOf(const char* name) const {
        for (int i = 0; i < kControlSlotCount; ++i)
            if (m->declared[i] && std::string(m->controlName[i]) == name)
                return i;
        return -1;
    }
    bool has(const char* name) const { return slotOf(name) >= 0; }
    // Sets a control the kind declares (nothing for one it lacks).
    void set(const char* name, int32_t value) {
        if (const int slot = slotOf(name); slot >= 0)
            m->value[slot] = value;
    }
    // Sets a control and makes "Set" its source (nothing for one the kind lacks).
    void fix(const char* name, int32_t value) {
        if (const int slot = slotOf(name); slot >= 0) {
            m->value[slot] = value;
            m->source[slot] = kSourceSet;
        }
    }
    // A figure that is not its own mirror image: one copy, away from the middle.
    void asymmetric() {
        set("Symmetry", 1);
        set("X Center", 30);
        set("Y Center", 40);
        // Sphere places only its centre by the tile rules: a ball's offset from it points the
        // same way in every tile, as do the rings of its bar types. Its discs on the centre
        // (Radius 0, Type 0) are mirrored with the tile.
        if (kind == kModuleSphere) {
            fix("Radius", 0);
            fix("Type", 0);
        }
    }
    // A kind without Clip Tiles (the shape-pen kinds) draws each tile's figure unclipped, so a
    // stroke near a tile's edge runs on into the next tile. Here it draws plain one-pixel lines
    // that move slowly and stay, so that its strokes reach at most a few pixels past their tile,
    // and its tiles are compared without the band along their edges that such strokes reach.
    bool unclipped() const { return !has("Clip Tiles"); }
    void contained() {
        if (!unclipped())
            return;
        set("Type", 0);
        set("Sides", 1);
        set("Diameter", 4);
        set("Speed", 1);
        set("Stars", 99);
        set("Trail Length", 100);
        // A turning wire frame (Squiggle) paints each frame one pixel beside the one before,
        // each in its own colour: turned slowly, its frames cover each other.
        set("Rotate X", 1);
        set("Rotate Y", 1);
        set("Rotate Z", 1);
    }
    Tile compared(const Tile& t) const { return unclipped() ? inset(t, kSpill) : t; }
    // Stain lays its tiles over the largest coordinates (maxX / xTiles by maxY / yTiles), one
    // pixel short of the surface's width / xTiles that the other kinds tile.
    int32_t tileWidth(int32_t tiles) const {
        return (kind == kModuleStain ? kWidth - 1 : kWidth) / tiles;
    }
    int32_t tileHeight(int32_t tiles) const {
        return (kind == kModuleStain ? kHeight - 1 : kHeight) / tiles;
    }
    static constexpr int32_t kSpill = 6;
    // The shape pen (the kinds with a "Rotation  (2)") nudges every vertical stroke one pixel to
    // the right in every tile, mirrored or not, so its mirrored tiles match within two pixels.
    // Stain's rings are centred half a pixel off its tiles' middle, so its mirrored tiles lie a
    // pixel aside along both axes, and its outermost ring reaches into the next tiles.
    int32_t reach() const { return has("Rotation  (2)") || kind == kModuleStain ? 2 : 1; }
    // Virtual milliseconds per frame: 10, the frame loop's pause after a kind's drawing. Plasma
    // first shows its cloud half a second after it starts, so its frames are made longer.
    uint32_t frameMs() const { return m->kind == kModulePlasma ? 60 : 10; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            m->entries.DoDrawFrame(m);
            advanceClock(clock, frameMs());
        }
    }
};

// The built-in kinds of the module table that declare the tiling controls. Wipe paints nothing
// but black and ends every wipe by filling the whole surface black, so none of these pictures can
// show its tiles; tests/modules/vector/wipe_test.cpp looks at them halfway through a wipe.
std::vector<int32_t> tilingKinds() {
    std::vector<int32_t> kinds;
    for (int32_t kind = 0; kind < kModuleKindCount; ++kind) {
        Framework fw;
        registerBuiltinKinds(fw);
        if (!isBuiltinKindAvailable(fw, kind) || kind == kModuleWipe)
            continue;
        KindRun run(kind);
        if (run.has("X Tiling") && run.has("Y Tiling") && run.has("Tile Type"))
            kinds.push_back(kind);
    }
    return kinds;
}

// Threshold of `mismatch` for a tile that is the promised image of another.
constexpr double kSameTile = 0.03;

// X and Y Tiling 2, each Tile Type: the hidden tiles stay black and every drawn tile is the
// first drawn tile mirrored as the rule says (Clip Tiles on, where the kind has it, so that the
// tiles do not spill into each other).
TEST(EveryKind, TilesAreTheMirrorMapsOfTheTileRules) {
    const std::vector<int32_t> kinds = tilingKinds();
    ASSERT_FALSE(kinds.empty());
    for (int32_t kind : kinds) {
        for (const TileRule& rule : kTileRules) {
            SCOPED_TRACE(testing::Message()
                         << moduleKindName(kind) << " tile type " << rule.tileType);
            KindRun run(kind);
            run.asymmetric();
            run.contained();
            run.set("X Tiling", 2);
            run.set("Y Tiling", 2);
            run.set("Tile Type", rule.tileType);
            run.set("Clip Tiles", 1);
            run.start();
            run.frames(kFrames);

            const Tile* first = nullptr;
            bool firstColumnOdd = false, firstRowOdd = false;
            Tile tiles[2][2];
            for (int32_t row = 0; row < 2; ++row)
                for (int32_t column = 0; column < 2; ++column) {
                    SCOPED_TRACE(testing::Message() << "tile " << column << "," << row);
                    Tile& t = tiles[row][column];
                    t = run.compared(
                        tileOf(run.surface, column, row, run.tileWidth(2), run.tileHeight(2)));
                    const bool odd = ((column + row) & 1) != 0;
                    if (!(odd ? rule.drawnOdd : rule.drawnEven)) {
                        EXPECT_EQ(t.lit(), 0u) << "a hidden tile was painted";
                        continue;
                    }
                    if (first == nullptr) {
                        first = &t;
                        firstColumnOdd = column == 1;
                        firstRowOdd = row == 1;
                        EXPECT_GT(t.lit(), t.pixels.size() / 20) << "hardly anything was drawn";
                        continue;
                    }
                    // Where a vector kind places every tile's figure by its own tile's mirror
                    // flags, a raster kind paints its base unmirrored in the first drawn tile
                    // and copies it by the other tile's flags; the two differ only when the first
                    // drawn tile is itself odd (Tile Type 1).
                    const bool columnMirrored = rule.mirrorColumns && column == 1;
                    const bool rowMirrored = rule.mirrorRows && row == 1;
                    const bool firstColumnMirrored = rule.mirrorColumns && firstColumnOdd;
                    const bool firstRowMirrored = rule.mirrorRows && firstRowOdd;
                    const double vector =
                        mismatch(flipped(*first, columnMirrored != firstColumnMirrored,
                                         rowMirrored != firstRowMirrored),
                                 t, run.reach());
                    const double raster =
                        mismatch(flipped(*first, columnMirrored, rowMirrored), t, run.reach());
                    EXPECT_LT(std::min(vector, raster), kSameTile);
                }
        }
    }
}

// Tile Type 1 draws only the two odd tiles: with Clip Tiles on nothing reaches the even ones.
TEST(EveryKind, ClippedTilesKeepTheirDrawingInside) {
    for (int32_t kind : tilingKinds()) {
        SCOPED_TRACE(moduleKindName(kind));
        KindRun run(kind);
        if (!run.has("Clip Tiles"))
            continue;
        run.set("X Tiling", 2);
        run.set("Y Tiling", 2);
        run.set("Tile Type", 1);
        run.set("Clip Tiles", 1);
        run.start();
        run.frames(kFrames);
        EXPECT_EQ(tileOf(run.surface, 0, 0, kWidth / 2, kHeight / 2).lit(), 0u);
        EXPECT_EQ(tileOf(run.surface, 1, 1, kWidth / 2, kHeight / 2).lit(), 0u);
        EXPECT_GT(tileOf(run.surface, 1, 0, kWidth / 2, kHeight / 2).lit(), 0u);
    }
}

// A shown overlay box, kept out of the clip as the overlays leave it, stays as it was whatever
// the tiling.
TEST(EveryKind, ShownOverlayBoxesAreNeverPaintedOver) {
    struct Tiling {
        int32_t tiles, tileType, clip;
    };
    const Tiling kTilings[] = {{1, 0, 0}, {2, 0, 1}, {2, 3, 0}};
    for (int32_t kind : tilingKinds()) {
        for (const Tiling& tiling : kTilings) {
            SCOPED_TRACE(testing::Message()
                         << moduleKindName(kind) << " " << tiling.tiles << "x" << tiling.tiles
                         << " type " << tiling.tileType << " clip " << tiling.clip);
            KindRun run(kind);
            const OverlayBox box{40, 30, 80, 60, true};
            run.fw.overlays[1] = box;
            for (int32_t y = box.top; y < box.bottom; ++y)
                for (int32_t x = box.left; x < box.right; ++x)
                    run.surface.pixels[size_t(y * kWidth + x)] = kWhiteSlot;
            excludeOverlays(run.fw, run.dc);
            run.contained();
            run.set("X Tiling", tiling.tiles);
            run.set("Y Tiling", tiling.tiles);
            run.set("Tile Type", tiling.tileType);
            run.set("Clip Tiles", tiling.clip);
            run.start();
            run.frames(kFrames);
            size_t painted = 0, outside = 0;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    const bool inBox =
                        x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                    const uint8_t p = run.surface.pixels[size_t(y * kWidth + x)];
                    painted += inBox && p != kWhiteSlot;
                    outside += !inBox && p != 0;
                }
            EXPECT_EQ(painted, 0u) << "pixels of the box were painted over";
            EXPECT_GT(outside, 0u) << "nothing was drawn";
        }
    }
}

// X Tiling driven by an oscillator over 1..1 starts as one tile; once its range is 2..2 the
// kind re-reads it while drawing, and what it draws from then on is two mirrored tiles.
TEST(EveryKind, ALiveXTilingIsFollowed) {
    for (int32_t kind : tilingKinds()) {
        SCOPED_TRACE(moduleKindName(kind));
        KindRun run(kind);
        const int slot = run.slotOf("X Tiling");
        if (!run.m->animatable[slot])
            continue;
        run.asymmetric();
        run.contained();
        run.set("Y Tiling", 1);
        run.set("Tile Type", 0);
        run.set("Clip Tiles", 1);
        run.m->source[slot] = kSourceOscillate;
        run.m->rangeLo[slot] = run.m->rangeHi[slot] = 1;
        run.start();
        run.frames(1);
        run.m->rangeLo[slot] = run.m->rangeHi[slot] = 2;
        std::fill(run.surface.pixels.begin(), run.surface.pixels.end(), uint8_t(0));
        run.frames(kFrames);
        const Tile left =
            run.compared(tileOf(run.surface, 0, 0, run.tileWidth(2), run.tileHeight(1)));
        const Tile right =
            run.compared(tileOf(run.surface, 1, 0, run.tileWidth(2), run.tileHeight(1)));
        EXPECT_GT(left.lit(), left.pixels.size() / 20) << "hardly anything was drawn";
        EXPECT_LT(mismatch(flipped(left, true, false), right, run.reach()), kSameTile);
    }
}

}  // namespace
}  // namespace vivix
