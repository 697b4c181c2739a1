#include "modules/vector/effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../module_fixture.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace effect;

// A framework on a virtual clock with one Effect instance over a known picture: slot
// 10 + (7 i mod 236) at pixel i, every slot an animated one and no two neighbours alike.
struct EffectTest : ::testing::Test, test::ModuleEnv {
    EffectTest() : ModuleEnv(kModuleEffect, 3) {}
    std::vector<uint8_t> picture;
    // An instance on a w x h picture, every operation off, the burst due at once.
    void begin(int32_t w, int32_t h) {
        make(w, h);
        for (size_t i = 0; i < surface.pixels.size(); ++i)
            surface.pixels[i] = uint8_t(kFirstAnimatedSlot + (7 * i) % kAnimatedCount);
        picture = surface.pixels;
        m->value[kDurationSlot] = 0;
    }
    EffectState& state() const { return *static_cast<EffectState*>(m->state); }
    int32_t frame() {
        const int32_t r = m->entries.DoDrawFrame(m);
        advanceClock(clock, 10);
        return r;
    }
    // The picture as it should be after inverting where `art` has an 'o' (rows top to bottom).
    std::vector<uint8_t> invertedWhere(const std::vector<std::string>& art) const {
        std::vector<uint8_t> expected = picture;
        for (size_t y = 0; y < art.size(); ++y)
            for (size_t x = 0; x < art[y].size(); ++x)
                if (art[y][x] == 'o')
                    expected[y * size_t(surface.width) + x] ^= 0xFF;
        return expected;
    }
};

TEST_F(EffectTest, DeclaresItsControls) {
    begin(40, 30);
    EXPECT_STREQ(m->name, "Effect");
    EXPECT_STREQ(m->controlName[kSlotTimeOfDay], "Time of day");
    EXPECT_STREQ(m->controlName[kSlotYStrength], "Y Strength");
    EXPECT_EQ(m->storeIndex[kDurationSlot], 3);
    EXPECT_EQ(m->storeIndex[kSlotRedraw], -1);
    EXPECT_EQ(m->maximum[kSlotRedraw], 13);
    EXPECT_EQ(m->value[kSlotYStrength], 80);
    for (int slot = 10; slot < 30; ++slot)
        EXPECT_FALSE(m->declared[slot]) << slot;
    for (int slot : {int(kSlotRectangle), int(kSlotXStrength), kDurationSlot})
        EXPECT_FALSE(m->animatable[slot]) << slot;
}

// The pattern-filled operations on a known picture, pixel for pixel. The nested rectangles start
// from (width - 1) x (height - 1), so the last column and row are never inverted; a second pass
// with the strengths swapped undoes the first where they are equal. The checkerboard inverts
// every other band from the second on, never the last band before the edge.
TEST_F(EffectTest, PatternFillsInvertThePictureAsDrawn) {
    struct Case {
        const char* name;
        int32_t w, h, rectangle, checker, xs, ys;
        std::vector<std::string> art;
    };
    const Case kCases[] = {
        {"rectangles once",
         10,
         8,
         1,
         0,
         2,
         2,
         {"ooooooooo.", "ooooooooo.", "oo.....oo.", "oo.....oo.", "oo.....oo.", "ooooooooo.",
          "ooooooooo.", ".........."}},
        {"rectangles twice, equal strengths", 10, 8, 2, 0, 2, 2, {}},
        {"rectangles twice",
         10,
         8,
         2,
         0,
         3,
         1,
         {"..........", "...ooo....", "...ooo....", ".oo...oo..", "...ooo....", "...ooo....",
          "..........", ".........."}},
        {"checker",
         12,
         10,
         0,
         1,
         2,
         3,
         {"..oo..oo....", "..oo..oo....", "..oo..oo....", "oo..oo..oooo", "oo..oo..oooo",
          "oo..oo..oooo", "..oo..oo....", "..oo..oo....", "..oo..oo....", "..oo..oo...."}},
        {"checker as wide as the surface: no columns",
         12,
         10,
         0,
         1,
         12,
         3,
         {"", "", "", "oooooooooooo", "oooooooooooo", "oooooooooooo"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        begin(c.w, c.h);
        m->value[kSlotRectangle] = c.rectangle;
        m->value[kSlotChecker] = c.checker;
        start();
        state().xStrength = c.xs;  // below the controls' range, to fit the small picture
        state().yStrength = c.ys;
        ASSERT_EQ(frame(), 0);
        EXPECT_EQ(surface.pixels, invertedWhere(c.art));
        close();
    }
}

// Nested ellipse outlines inverted with a white pen: only inversions, and twice with equal
// strengths gives the picture back. The context's pen, brush and mix mode are as before.
TEST_F(EffectTest, EllipseOutlinesAreInvertedAndTheContextRestored) {
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        begin(120, 90);
        m->value[kSlotEllipse] = mode;
        m->value[kSlotXStrength] = m->value[kSlotYStrength] = 15;
        start();
        const DrawObject pen = createPen(dc, PenStyle::Solid, 1, paletteIndex(3));
        selectObject(dc, pen);
        setROP2(dc, MixMode::XorPen);
        ASSERT_EQ(frame(), 0);
        EXPECT_EQ(dc.pen, pen);
        EXPECT_EQ(dc.brush, stockObject(StockObject::WhiteBrush));
        EXPECT_EQ(dc.mixMode, MixMode::XorPen);
        size_t inverted = 0;
        for (size_t i = 0; i < picture.size(); ++i) {
            if (surface.pixels[i] == picture[i])
                continue;
            ++inverted;
            EXPECT_EQ(surface.pixels[i], picture[i] ^ 0xFF) << i;
        }
        if (mode == 1)
            EXPECT_GT(inverted, picture.size() / 4);  // rings 10 pixels wide, 15 apart
        else
            EXPECT_EQ(inverted, 0u);
        close();
    }
}

// Redraw 1 on an 8 x 6 picture: the top-left 4 x 3 block flipped into the top right, stretched to
// 5 x 4 from column 8 (beyond the edge) leftwards; then the top three rows flipped into the
// bottom, stretched to 9 x 4 from row 6 (beyond the edge) upwards. What falls past the edge is
// written nowhere.
TEST_F(EffectTest, TheMirrorFlipsTheTopLeftIntoTheOtherQuarters) {
    begin(8, 6);
    m->value[kSlotRedraw] = 1;
    start();
    ASSERT_EQ(frame(), 0);
    const auto orig = [&](int x, int y) { return picture[size_t(y * 8 + x)]; };
    const int rowStretch[3] = {0, 0, 1};  // rows 0..3 of the right half from source rows 0, 0, 1, 2
    const int columnStretch[8] = {0, 0, 1, 2, 3, 4, 5, 6};
    const auto top = [&](int x, int y) { return x < 4 ? orig(x, y) : orig(7 - x, rowStretch[y]); };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t expected = y < 3 ? top(x, y) : top(columnStretch[x], 5 - y);
            EXPECT_EQ(surface.pixels[size_t(y * 8 + x)], expected) << x << "," << y;
        }
}

// Redraw 1..6 nest depth 0..5 times and 7..13 depth 0..6 times; depths 0 and 1 both mirror once.
TEST_F(EffectTest, RedrawValuesNestTheMirrorAsDeepAsTheirDepth) {
    const auto mirrored = [&](int32_t redraw) {
        begin(200, 160);
        m->value[kSlotRedraw] = redraw;
        start();
        frame();
        std::vector<uint8_t> result = surface.pixels;
        close();
        return result;
    };
    struct Case {
        int32_t a, b;
        bool same;
    };
    const Case kCases[] = {{1, 7, true}, {1, 2, true},  {6, 12, true},
                           {3, 9, true}, {2, 3, false}, {12, 13, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "Redraw " << c.a << " and " << c.b);
        EXPECT_EQ(mirrored(c.a) == mirrored(c.b), c.same);
    }
}

// One ball on a picture of one colour: its rings run from the palette index nearest to that
// colour, and the null pen is left selected.
TEST_F(EffectTest, BallsTakeTheirColoursFromThePixelsTheyLandOn) {
    for (int32_t type : {1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        begin(100, 80);
        Rgb ramp[kAnimatedCount];
        for (int i = 0; i < kAnimatedCount; ++i)
            ramp[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        animatePalette(surface, 0, kAnimatedCount, ramp);
        std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(kFirstAnimatedSlot + 50));
        m->value[kSlotBlocks] = type;
        start();
        state().xStrength = 1;
        state().yStrength = 20;  // 12 rings
        ASSERT_EQ(frame(), 0);
        std::set<int> colours;
        for (uint8_t p : surface.pixels)
            colours.insert(p - kFirstAnimatedSlot);
        EXPECT_EQ(*colours.begin(), 50);
        EXPECT_LE(*colours.rbegin(), 61);
        EXPECT_GE(colours.size(), 8u);
        EXPECT_EQ(dc.pen, stockObject(StockObject::NullPen));
        close();
    }
}

// The clock's glyph interiors are inverted and then outlined with the pen the context holds: the
// black pen takes back part of what the null pen (the one a ball pass leaves) shows. The text is
// centred.
TEST_F(EffectTest, TheClockIsOutlinedWithWhateverPenIsSelected) {
    const auto whiteAfterClock = [&](StockObject pen) {
        make(400, 200);
        m->value[kDurationSlot] = 0;
        m->value[kSlotTimeOfDay] = 1;
        start();
        selectObject(dc, stockObject(pen));
        frame();
        std::vector<bool> white(surface.pixels.size());
        for (size_t i = 0; i < white.size(); ++i)
            white[i] = surface.pixels[i] == kWhiteSlot;
        return white;
    };
    const std::vector<bool> outlined = whiteAfterClock(StockObject::BlackPen);
    const std::vector<bool> unstroked = whiteAfterClock(StockObject::NullPen);
    size_t both = 0, onlyUnstroked = 0, onlyOutlined = 0, left = 400, right = 0;
    for (size_t i = 0; i < outlined.size(); ++i) {
        both += outlined[i] && unstroked[i];
        onlyOutlined += outlined[i] && !unstroked[i];
        onlyUnstroked += unstroked[i] && !outlined[i];
        if (unstroked[i]) {
            left = std::min(left, i % 400);
            right = std::max(right, i % 400 + 1);
        }
    }
    EXPECT_GT(both, 1000u);
    EXPECT_EQ(onlyOutlined, 0u);
    EXPECT_GT(onlyUnstroked, 200u);
    // "0:00 AM" (the virtual clock stands just after midnight) at the largest size that fits.
    EXPECT_LE(left + (400 - right), 120u);
    EXPECT_LE(std::max(left, 400 - right) - std::min(left, 400 - right), 8u);
}

TEST(EffectClock, ReadsTwelveHoursWithMidnightAsZero) {
    struct Case {
        int32_t hour, minute;
        const char* text;
    };
    const Case kCases[] = {{0, 30, "0:30 AM"},
                           {11, 59, "11:59 AM"},
                           {12, 30, "12:30 PM"},
                           {13, 5, "1:05 PM"},
                           {23, 0, "11:00 PM"}};
    for (const Case& c : kCases)
        EXPECT_EQ(effectClockText(c.hour, c.minute), c.text);
}

// The burst comes every Duration seconds (Duration 0: on every drawn frame), then the module
// waits again.
TEST_F(EffectTest, TheBurstComesEveryDuration) {
    struct Case {
        int32_t duration;
        std::vector<int> burstFrames;  // of the first 210 frames of 10 ms
    };
    const Case kCases[] = {{0, {0, 1, 2, 3}}, {1, {100, 200}}, {2, {200}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.duration);
        begin(20, 16);
        m->value[kDurationSlot] = c.duration;
        m->value[kSlotRectangle] = 1;
        start();
        std::vector<int> bursts;
        for (int i = 0; i < 210; ++i) {
            const std::vector<uint8_t> before = surface.pixels;
            ASSERT_EQ(frame(), 0);
            if (surface.pixels != before)
                bursts.push_back(i);
        }
        bursts.resize(std::min(bursts.size(), c.burstFrames.size()));
        EXPECT_EQ(bursts, c.burstFrames);
        close();
    }
}

}  // namespace
}  // namespace vivix
