// The custom palette editor's operations on a known palette, the stencil and mask rules they all
// keep, undo, the sliders, the selection drag with copy and merge, and the grid's geometry.
#include "palette/custom_palette_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../platform/temp_folder.h"
#include "framework/framework.h"
#include "framework/random.h"
#include "palette/palette_file.h"
#include "palette/palette_grid.h"
#include "platform/files.h"

namespace vivix {
namespace {

// Each component is narrowed to a byte, so an argument outside 0..255 would wrap silently; callers
// have to pass values already in range. The fourth member is 1 in every colour built here.
CustomColor rgb(int r, int g, int b) {
    return CustomColor{uint8_t(r), uint8_t(g), uint8_t(b), 1};
}

// Entry i is (i, 2i mod 256, 255 - i).
CustomPalette known() {
    CustomPalette p;
    // Three different ramps make a misplaced entry or swapped component show up. Green wraps at
    // entry 128, so the upper half needs care when working out expectations: entry 150 is (150,
    // 44, 105) and entry 200 is (200, 144, 55).
    for (int i = 0; i < kPaletteEntryCount; ++i)
        p[size_t(i)] = rgb(i, (2 * i) % 256, 255 - i);
    return p;
}

// Each test gets a new editor already opened on its own copy of the known palette, and a framework
// with a fixed seed, so the random operations repeat from run to run.
struct EditorFixture : ::testing::Test {
    Framework fw;
    CustomPaletteEditor ed;
    CustomPalette custom = known();

    EditorFixture() {
        seedRandom(fw, 12345);
        openCustomPaletteEditor(ed, custom);
    }
    void select(int a, int b) { selectEntries(ed, a, b); }
};

// One operation from a known state and the entries it must leave.
struct OperationCase {
    const char* name;
    // Runs after the editor has been opened on the palette, so entries written here are later
    // changes to a palette the editor already knows.
    std::function<void(CustomPaletteEditor&, CustomPalette&)> setUp;
    std::function<void(CustomPaletteEditor&, CustomPalette&)> run;
    // Entries that are not listed go unchecked, so a case that cares about the edge of its
    // selection must name a neighbour, as the gradient does with entry 21.
    std::vector<std::pair<int, CustomColor>> expected;
};

TEST_F(EditorFixture, EachOperationGivesItsResult) {
    const OperationCase cases[] = {
        {"gradient from black to white over 10..20",
         [](auto& e, auto& p) {
             // The ten steps from 0 to 255 are 25.5 each and are truncated: entry 11 gets 25,
             // entry 15 gets 127 (127.5) and entry 19 gets 229 (229.5).
             p[10] = rgb(0, 0, 0);
             p[20] = rgb(255, 255, 255);
             selectEntries(e, 10, 20);
         },
         [](auto& e, auto& p) { gradientCustomPalette(e, p); },
         {{10, rgb(0, 0, 0)},
          {11, rgb(25, 25, 25)},
          {15, rgb(127, 127, 127)},
          {19, rgb(229, 229, 229)},
          {20, rgb(255, 255, 255)},
          {21, rgb(21, 42, 234)}}},
        {"gradient over two entries does nothing",
         [](auto& e, auto&) { selectEntries(e, 10, 11); },
         [](auto& e, auto& p) { gradientCustomPalette(e, p); },
         {{10, rgb(10, 20, 245)}, {11, rgb(11, 22, 244)}}},
        {"negative with the red mask changes green and blue",
         [](auto& e, auto&) {
             selectEntries(e, 0, 235);
             // A true mask flag protects that component. Entry 200 is (200, 144, 55): red stays,
             // green becomes 255 - 144 = 111 and blue 255 - 55 = 200.
             e.mask = {true, false, false};
         },
         [](auto& e, auto& p) { negativeCustomPalette(e, p); },
         {{5, rgb(5, 245, 5)}, {200, rgb(200, 111, 200)}}},
        {"smooth spreads a spike forward, from the smoothed neighbour",
         [](auto& e, auto& p) {
             // The results fit (previous + 3 x own + next) / 5, truncated, where the previous
             // entry is already smoothed: 99 gets 255 / 5 = 51, 100 gets (51 + 765) / 5 = 163, 101
             // gets 163 / 5 = 32, then 6, 1 and 0. Working from an untouched copy would give 153
             // at 100 and nothing past 101.
             p.fill(rgb(0, 0, 0));
             p[100] = rgb(255, 0, 0);
             selectEntries(e, 0, 235);
         },
         [](auto& e, auto& p) { smoothCustomPalette(e, p); },
         {{98, rgb(0, 0, 0)},
          {99, rgb(51, 0, 0)},
          {100, rgb(163, 0, 0)},
          {101, rgb(32, 0, 0)},
          {102, rgb(6, 0, 0)},
          {103, rgb(1, 0, 0)},
          {104, rgb(0, 0, 0)}}},
        {"smooth leaves the first and the last entry",
         [](auto& e, auto& p) {
             p.fill(rgb(0, 0, 0));
             // The end entries lack a neighbour on one side and keep their 200, but still feed the
             // entries beside them: entry 1 gets 200 / 5 = 40.
             p[0] = p[235] = rgb(200, 200, 200);
             selectEntries(e, 0, 235);
         },
         [](auto& e, auto& p) { smoothCustomPalette(e, p); },
         {{0, rgb(200, 200, 200)}, {1, rgb(40, 40, 40)}, {235, rgb(200, 200, 200)}}},
        {"shift turns the components",
         [](auto& e, auto&) { selectEntries(e, 3, 3); },
         [](auto& e, auto& p) { shiftCustomPalette(e, p); },
         {{3, rgb(6, 252, 3)}, {4, rgb(4, 8, 251)}}},
        {"shift with the green mask keeps green",
         [](auto& e, auto&) {
             // Unmasked, (3, 6, 252) becomes (6, 252, 3): red takes green, green takes blue, blue
             // takes red. The mask protects green from being written but not from being read, so
             // red still receives 6.
             selectEntries(e, 3, 3);
             e.mask = {false, true, false};
         },
         [](auto& e, auto& p) { shiftCustomPalette(e, p); },
         {{3, rgb(6, 6, 3)}}},
        {"reverse mirrors the run and keeps stencilled pairs",
         [](auto& e, auto&) {
             selectEntries(e, 10, 15);
             // A stencil on either entry blocks the whole exchange, otherwise one colour would be
             // duplicated and the other lost. So 11 and 14 both stay, while 10 and 15, and 12 and
             // 13, change places.
             e.stencil[14] = 1;  // the upper entry of the pair (11, 14)
         },
         [](auto& e, auto& p) { reverseCustomPalette(e, p); },
         {{10, rgb(15, 30, 240)},
          {11, rgb(11, 22, 244)},
          {12, rgb(13, 26, 242)},
          {13, rgb(12, 24, 243)},
          {14, rgb(14, 28, 241)},
          {15, rgb(10, 20, 245)}}},
        {"reverse of two entries does nothing",
         [](auto& e, auto&) { selectEntries(e, 10, 11); },
         [](auto& e, auto& p) { reverseCustomPalette(e, p); },
         {{10, rgb(10, 20, 245)}, {11, rgb(11, 22, 244)}}},
        {"undo twice gives the state after the operation",
         [](auto& e, auto&) { selectEntries(e, 0, 235); },
         [](auto& e, auto& p) {
             // Undo exchanges the palette with the saved one, so a second undo acts as a redo:
             // entry 5 goes from (5, 10, 250) to (250, 245, 5), back, and to (250, 245, 5) again.
             negativeCustomPalette(e, p);
             undoCustomPalette(e, p);
             undoCustomPalette(e, p);
         },
         {{5, rgb(250, 245, 5)}}},
        {"undo restores the palette before the operation",
         [](auto& e, auto&) { selectEntries(e, 0, 235); },
         [](auto& e, auto& p) {
             negativeCustomPalette(e, p);
             undoCustomPalette(e, p);
         },
         {{5, rgb(5, 10, 250)}}},
        {"import of a plain file whose first triple is (63, 0, 0)",
         [](auto&, auto&) {},
         [](auto& e, auto& p) {
             test::TempFolder temp;
             std::string plain(kPlainPaletteFileSize, '\0');
             // The file's components scale by four, 63 becoming 252, and the first byte of the
             // triple arrives in green, as the expected entry 0 shows.
             plain[0] = 63;
             const std::string path = temp.path + "/vga.pal";
             // A failed assertion here leaves just this lambda; the loop below still compares the
             // entries and goes on to the next case.
             ASSERT_TRUE(writeFileAtomic(path, plain));
             ASSERT_TRUE(importCustomPalette(e, p, path));
         },
         {{0, rgb(0, 252, 0)}, {1, rgb(0, 0, 0)}}},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's editor is not used here: a new editor and palette per case keep masks,
        // stencils and the undo state of one case out of the next.
        CustomPaletteEditor e;
        CustomPalette p = known();
        openCustomPaletteEditor(e, p);
        c.setUp(e, p);
        c.run(e, p);
        for (const auto& [entry, colour] : c.expected) {
            const CustomColor got = p[size_t(entry)];
            EXPECT_EQ(got, colour) << "entry " << entry << ": " << int(got.red) << ","
                                   << int(got.green) << "," << int(got.blue);
        }
    }
}

TEST_F(EditorFixture, CopyToFromFiveIntoTenRepeatsEachSourceEntryTwice) {
    select(0, 4);
    // The source run must be selected before this call, because the press and drag that follow
    // choose the target instead. Five source entries over ten targets advance half an entry per
    // target, hence j / 2 below.
    beginCopyTo(ed, custom, false);
    EXPECT_TRUE(ed.pendingCopy);
    pressPaletteGrid(ed, 20);
    dragPaletteGrid(ed, 29);
    ASSERT_TRUE(releasePaletteGrid(ed, custom));
    EXPECT_FALSE(ed.pendingCopy);
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(custom[size_t(20 + j)], known()[size_t(j / 2)]) << j;
    EXPECT_EQ(custom[30], known()[30]);
    // The whole copy is one undo step, however many entries it wrote.
    undoCustomPalette(ed, custom);
    EXPECT_EQ(custom, known());

    // Merge halves the way to the source; a stencilled target entry is skipped without using a
    // source position.
    select(100, 101);
    beginCopyTo(ed, custom, true);
    pressPaletteGrid(ed, 50);
    // Setting the stencil in the middle of the drag is early enough: pressing and dragging are not
    // given the palette, so the entries are written on release.
    ed.stencil[51] = 1;
    dragPaletteGrid(ed, 52);
    ASSERT_TRUE(releasePaletteGrid(ed, custom));
    const CustomPalette k = known();
    auto half = [](const CustomColor& a, const CustomColor& b) {
        return rgb((a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2);
    };
    // q = 2 / 3 positions for three target entries: 100 for 50, 100 (100 + 2/3) for 52.
    EXPECT_EQ(custom[50], half(k[50], k[100]));
    EXPECT_EQ(custom[51], k[51]);
    // This tells the two ways of counting apart. Had the stencilled entry used up a position,
    // entry 52 would read from 100 + 4/3, which is entry 101, and not from 100.
    EXPECT_EQ(custom[52], half(k[52], k[100]));
    // A release without anything pending changes nothing.
    pressPaletteGrid(ed, 7);
    EXPECT_FALSE(releasePaletteGrid(ed, custom));
}

TEST_F(EditorFixture, StencilsAndMasksHoldThroughEveryOperation) {
    select(20, 120);
    stencilSelection(ed, true);
    select(60, 60);
    // Entry 60 is now the one entry in 20..120 that may change, and with blue masked below, just
    // in its red and green.
    stencilSelection(ed, false);  // one hole in the stencil
    select(40, 80);
    ed.mask = {false, false, true};
    const CustomPalette before = custom;
    // The operations run one after another on the same palette without a reset. The random one is
    // listed four times because each call moves on to the next of its variants.
    const std::function<void()> ops[] = {
        [&] { randomCustomPalette(ed, custom, fw); },
        [&] { randomCustomPalette(ed, custom, fw); },
        [&] { randomCustomPalette(ed, custom, fw); },
        [&] { randomCustomPalette(ed, custom, fw); },
        [&] { gradientCustomPalette(ed, custom); },
        [&] { smoothCustomPalette(ed, custom); },
        [&] { shiftCustomPalette(ed, custom); },
        [&] { roughenCustomPalette(ed, custom, fw); },
        [&] { negativeCustomPalette(ed, custom); },
        [&] { reverseCustomPalette(ed, custom); },
        [&] {
            moveColourSliders(ed, custom, {128, 128, 128}, {200, 10, 128});
        },
    };
    bool entry60Changed = false;
    for (const auto& op : ops) {
        op();
        endColourSliderDrag(ed);
        for (int e = 0; e < kPaletteEntryCount; ++e) {
            const bool free = e == 60;
            if (!free) {
                EXPECT_EQ(custom[size_t(e)], before[size_t(e)]) << e;
            }
            // The blue mask also has to hold for the unstencilled entry, so this check does not
            // exempt entry 60.
            EXPECT_EQ(custom[size_t(e)].blue, before[size_t(e)].blue) << e;
        }
        // Collected over all the operations because a single one may rightly leave the entry
        // alone: reversing 40..80 pairs 60 with itself. Without this, operations that did nothing
        // would pass the test.
        entry60Changed |= custom[60] != before[60];
    }
    EXPECT_TRUE(entry60Changed);
}

TEST_F(EditorFixture, RandomVariantsTakeTurns) {
    select(10, 200);
    // 0: a walk whose components move by less than 16 from entry to entry.
    randomCustomPalette(ed, custom, fw);
    for (int e = 11; e <= 200; ++e)
        for (auto f : {&CustomColor::red, &CustomColor::green, &CustomColor::blue})
            EXPECT_LE(std::abs(custom[size_t(e)].*f - custom[size_t(e - 1)].*f), 15) << e;
    EXPECT_EQ(custom[9], known()[9]);
    EXPECT_EQ(custom[201], known()[201]);
    // 1 and 2 run; 3: the middle entry is bright, the ends at most 0.7 of it.
    randomCustomPalette(ed, custom, fw);
    randomCustomPalette(ed, custom, fw);
    randomCustomPalette(ed, custom, fw);
    // The counter keeps counting past the last variant instead of returning to 0.
    EXPECT_EQ(ed.randomVariant, 4u);
    const CustomColor middle = custom[105];
    for (auto f : {&CustomColor::red, &CustomColor::green, &CustomColor::blue}) {
        EXPECT_TRUE(middle.*f >= 64 || middle.*f <= 3) << int(middle.*f);
        // The extra 1 leaves room for rounding to whole components.
        EXPECT_LE(custom[10].*f, middle.*f * 0.7 + 1);
        EXPECT_LE(custom[200].*f, middle.*f * 0.7 + 1);
    }
    // The same seed gives the same palettes.
    Framework again;
    // Repeating the result takes both the same seed and a new editor, since the editor's counter
    // decides which variant runs.
    seedRandom(again, 12345);
    CustomPaletteEditor ed2;
    CustomPalette other = known();
    openCustomPaletteEditor(ed2, other);
    selectEntries(ed2, 10, 200);
    for (int i = 0; i < 4; ++i)
        randomCustomPalette(ed2, other, again);
    EXPECT_EQ(other, custom);
}

TEST_F(EditorFixture, RoughMovesComponentsByAtMostTenAndKeepsTheEnds) {
    select(0, 235);
    roughenCustomPalette(ed, custom, fw);
    EXPECT_EQ(custom[0], known()[0]);
    EXPECT_EQ(custom[235], known()[235]);
    int moved = 0;
    for (int e = 1; e < 235; ++e)
        for (auto f : {&CustomColor::red, &CustomColor::green, &CustomColor::blue}) {
            // Bytes are promoted to int before subtracting, so a downward move gives a negative
            // difference instead of wrapping.
            const int d = custom[size_t(e)].*f - known()[size_t(e)].*f;
            EXPECT_LE(std::abs(d), 10);
            moved += d != 0;
        }
    // Entries 1 to 234 have 702 components; the lower threshold leaves room for those whose change
    // happens to be zero.
    EXPECT_GT(moved, 500);
}

TEST_F(EditorFixture, SlidersSetOneEntryAndScaleARun) {
    select(7, 7);
    EXPECT_EQ(sliderColour(ed, custom), known()[7]);
    // The call takes the slider positions before and after the move. With a single entry selected,
    // the new position becomes the component's value.
    moveColourSliders(ed, custom, {7, 14, 248}, {100, 14, 248});
    EXPECT_EQ(custom[7], rgb(100, 14, 248));
    moveColourSliders(ed, custom, {100, 14, 248}, {100, 200, 248});
    EXPECT_EQ(custom[7], rgb(100, 200, 248));
    endColourSliderDrag(ed);
    undoCustomPalette(ed, custom);
    EXPECT_EQ(custom[7], known()[7]) << "one drag, one undo";

    select(150, 152);
    // A run has no single colour to show, so the sliders rest in the middle and their movement
    // works as a factor.
    EXPECT_EQ(sliderColour(ed, custom), rgb(128, 128, 128));
    // Red scaled past 255 is limited, green halved, blue from 0 takes the position.
    moveColourSliders(ed, custom, {128, 128, 0}, {255, 64, 0});
    // Entry 150 starts as (150, 44, 105): red 150 x 255 / 128 is about 298 and is cut to 255,
    // green 44 x 64 / 128 is 22.
    EXPECT_EQ(custom[150], rgb(255, 22, 0));
    EXPECT_EQ(custom[152], rgb(255, 24, 0));
    moveColourSliders(ed, custom, {255, 64, 0}, {255, 64, 40});
    // Green is still 46 x 64 / 128 = 23: moving blue later in the same drag does not halve it a
    // second time.
    EXPECT_EQ(custom[151], rgb(255, 23, 40));
    EXPECT_EQ(custom[149], known()[149]);
    EXPECT_EQ(custom[153], known()[153]);
    // A new drag scales from the palette as it is now.
    endColourSliderDrag(ed);
    moveColourSliders(ed, custom, {255, 64, 40}, {255, 64, 20});
    // Blue is 40 x 20 / 40 = 20. Scaling from the original 104 would have given 52.
    EXPECT_EQ(custom[151], rgb(255, 23, 20));
}

TEST(PaletteGrid, CellsAndHitsAgree) {
    const int w = 323, h = 200;
    for (int e : {0, 1, 15, 16, 100, 235}) {
        const GridCell c = paletteGridCell(w, h, e);
        EXPECT_EQ(paletteGridHit(w, h, c.left, c.top), e);
        // The right and bottom of a cell are exclusive, so its last pixel lies one before them.
        EXPECT_EQ(paletteGridHit(w, h, c.right - 1, c.bottom - 1), e);
    }
    EXPECT_EQ(paletteGridCell(w, h, 0).left, 2);
    EXPECT_EQ(paletteGridCell(w, h, 0).right, 2 + 318 / 16);
    // The margins and the four cells after the last entry hit nothing: 235.
    EXPECT_EQ(paletteGridHit(w, h, 0, 0), 235);
    // A miss returns the last entry's number, so a caller cannot tell it from a real hit on 235.
    EXPECT_EQ(paletteGridHit(w, h, w - 2, 10), 235);
    const GridCell after = paletteGridCell(w, h, 237);
    EXPECT_EQ(paletteGridHit(w, h, after.left + 1, after.top + 1), 235);
    // A surface too small to hold the margins must still give an answer rather than divide by an
    // empty cell size.
    EXPECT_EQ(paletteGridHit(2, 2, 1, 1), 235);
}

TEST_F(EditorFixture, DragSelectsTheRunFromTheAnchor) {
    pressPaletteGrid(ed, 50);
    dragPaletteGrid(ed, 40);
    SelectedRun run = selectedRun(ed);
    EXPECT_EQ(run.first, 40);
    EXPECT_EQ(run.last, 50);
    // The run is measured again from the anchor at 50, so 40..49 drop out; it does not grow to
    // cover everything the drag has passed.
    dragPaletteGrid(ed, 60);
    releasePaletteGrid(ed, custom);
    run = selectedRun(ed);
    EXPECT_EQ(run.first, 50);
    EXPECT_EQ(run.last, 60);
    EXPECT_EQ(run.count, 11);
    dragPaletteGrid(ed, 70);  // no drag any more
    EXPECT_EQ(selectedRun(ed).last, 60);
}

}  // namespace
}  // namespace vivix
