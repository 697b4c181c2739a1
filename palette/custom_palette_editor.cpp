/*
 * Edits a colour palette in place for an editor that lets the user select entries and protect some
 * of them. The state object holds the selection, the stencils, the component masks and a single
 * undo palette; the helpers at the top read these to decide what may be written. An operation
 * first copies the palette into the undo slot and then rewrites the selected entries. That slot
 * also serves as the source for slider drags and pending copies, which therefore work from
 * unedited colours. A copy or merge takes two calls: beginCopyTo records the source, and
 * releasePaletteGrid fills the target selected afterwards.
 */
#include "palette/custom_palette_editor.h"

#include <algorithm>
#include <cmath>

#include "framework/random.h"
#include "palette/palette_file.h"

namespace vivix {

namespace {

constexpr int kLastEntry = kPaletteEntryCount - 1;

// Lets loops over k write the named fields; 0 is red, 1 green, and any other k gives blue, so
// callers keep k within 0..2.
uint8_t& component(CustomColor& c, int k) {
    return k == 0 ? c.red : k == 1 ? c.green : c.blue;
}

uint8_t componentOf(const CustomColor& c, int k) {
    return k == 0 ? c.red : k == 1 ? c.green : c.blue;
}

// The test for changing an entry. Loops that already run from the first to the last selected entry
// check the stencil alone, which is enough only while the selection has no gaps.
bool eligible(const CustomPaletteEditor& ed, int e) {
    return ed.selected[size_t(e)] != 0 && ed.stencil[size_t(e)] == 0;
}

// Writes the unmasked components of `values` into entry e.
void writeUnmasked(const CustomPaletteEditor& ed, CustomColor& entry,
                   const std::array<int32_t, kColourComponents>& values) {
    // The cast keeps the low eight bits, so callers must bring the values into 0..255 first.
    for (int k = 0; k < kColourComponents; ++k)
        if (!ed.mask[size_t(k)])
            component(entry, k) = uint8_t(values[size_t(k)]);
}

// There is one level of undo, so each call discards the palette kept before. It must run before
// the first write of an operation.
void keepForUndo(CustomPaletteEditor& ed, const CustomPalette& custom) {
    ed.undoPalette = custom;
}

// A range of 0 or less gives 0 without drawing a number, since a remainder by 0 is undefined.
int32_t randomMod(Framework& fw, int32_t n) {
    return n <= 0 ? 0 : nextRandom(fw) % n;
}

// (x[i-1] + 3 x[i] + x[i+1]) / 5 over entries 1..234 where `apply` holds, using the already
// smoothed x[i-1].
template <class Apply>
void smoothPass(const CustomPaletteEditor& ed, CustomPalette& custom, Apply apply) {
    // Entries 0 and 235 are left out because each lacks a neighbour. Neighbours are read even when
    // they are stencilled or unselected, so their colours bleed into the entries being smoothed.
    for (int i = 1; i < kLastEntry; ++i) {
        if (!apply(i))
            continue;
        for (int k = 0; k < kColourComponents; ++k)
            if (!ed.mask[size_t(k)]) {
                const int32_t sum = componentOf(custom[size_t(i - 1)], k) +
                                    3 * componentOf(custom[size_t(i)], k) +
                                    componentOf(custom[size_t(i + 1)], k);
                // The weights add up to 5, so the result stays within 0..255. Neighbours 10 and 31
                // around 20 give (10 + 60 + 31) / 5 = 20, rounded down.
                component(custom[size_t(i)], k) = uint8_t(sum / 5);
            }
    }
}

// A gradient from entry `first` to entry `last` over the unstencilled entries between; the last
// entry stays. Nothing for fewer than three entries.
void gradientRun(const CustomPaletteEditor& ed, CustomPalette& custom, int first, int last) {
    const uint32_t n = uint32_t(last - first);
    if (last - first < 2)
        return;
    const CustomColor from = custom[size_t(first)];
    const CustomColor to = custom[size_t(last)];
    // Entry first + j gets j parts of the end colour and n - j parts of the start colour. From 0
    // at entry 10 to 100 at entry 14, n is 4 and entries 10..13 become 0, 25, 50 and 75.
    // Stencilled entries still count in j, so the ramp runs on behind them.
    for (uint32_t j = 0; j < n; ++j) {
        const size_t e = size_t(first) + j;
        if (ed.stencil[e] != 0)
            continue;
        for (int k = 0; k < kColourComponents; ++k)
            if (!ed.mask[size_t(k)])
                component(custom[e], k) =
                    uint8_t((componentOf(to, k) * j + componentOf(from, k) * (n - j)) / n);
    }
}

// A random start colour (red, green, blue).
std::array<int32_t, kColourComponents> randomColour(Framework& fw) {
    std::array<int32_t, kColourComponents> x{};
    for (int32_t& v : x)
        v = nextRandom(fw) & 255;
    return x;
}

// A walk from colour x by `step` over the eligible entries: where a component would leave
// 0..255 it stays, and `turn` gives its next step.
template <class Turn>
void walkEntries(CustomPaletteEditor& ed, CustomPalette& custom,
                 std::array<int32_t, kColourComponents> step,
                 std::array<int32_t, kColourComponents> x, Turn turn) {
    // Ineligible entries do not advance the walk, so the colours continue without a jump after a
    // stencilled gap. Masked components walk too and are just not written.
    for (int e = 0; e < kPaletteEntryCount; ++e) {
        if (!eligible(ed, e))
            continue;
        for (int k = 0; k < kColourComponents; ++k) {
            int32_t& d = step[size_t(k)];
            const int32_t next = x[size_t(k)] + d;
            // With x at 250 and a step of 10, 260 is refused: this entry keeps 250, the step
            // becomes what turn returns, and it first applies at the next eligible entry.
            if (next >= 0 && next <= 255)
                x[size_t(k)] = next;
            else
                d = turn(d);
        }
        writeUnmasked(ed, custom[size_t(e)], x);
    }
}

// Variant 0: a walk from a random colour that turns a component's step round at 0 and 255.
void randomWalk(CustomPaletteEditor& ed, CustomPalette& custom, Framework& fw) {
    std::array<int32_t, kColourComponents> step{};
    // Steps are 0..15, and a component whose step is 0 keeps its start value along the whole walk.
    for (int k = kColourComponents - 1; k >= 0; --k)
        step[size_t(k)] = nextRandom(fw) % 16;  // blue, green, red
    walkEntries(ed, custom, step, randomColour(fw), [](int32_t d) { return -d; });
}

// Variant 1: a walk that draws a new step, pointing back, where a component would leave 0..255.
void bouncingWalk(CustomPaletteEditor& ed, CustomPalette& custom, Framework& fw) {
    constexpr int32_t kStepLimit = 16;
    std::array<int32_t, kColourComponents> step{};
    for (int32_t& d : step)
        d = nextRandom(fw) % kStepLimit;
    walkEntries(ed, custom, step, randomColour(fw), [&fw](int32_t d) {
        const int32_t fresh = nextRandom(fw) % kStepLimit;
        // The new step's size is independent of the old one; only its direction is set, away from
        // the limit just hit. If it comes out as 0, the component stays put for the rest of the
        // walk.
        return d > 0 ? -fresh : fresh;
    });
}

// Variant 2: a bouncing walk, a few entries raised towards white, the rest darkened, cut to
// black below a threshold and smoothed, in two to four passes.
void sparkle(CustomPaletteEditor& ed, CustomPalette& custom, Framework& fw,
             const SelectedRun& run) {
    // The threshold, 128..255, is compared with the sum of the three components, not with each
    // one.
    const int32_t threshold = 128 + nextRandom(fw) % 128;
    bouncingWalk(ed, custom, fw);
    std::array<uint8_t, kPaletteEntryCount> marked{};
    const int span = run.last - run.first;
    // About one entry in 16 is picked, and none when the run spans fewer than 16 steps. The same
    // entry may be picked twice and is then raised twice: 100 becomes 177, then 216.
    for (int n = 0; n < span / 16; ++n) {
        const int e = run.first + randomMod(fw, span + 1);
        marked[size_t(e)] = 1;
        if (ed.stencil[size_t(e)] != 0)
            continue;
        for (int k = 0; k < kColourComponents; ++k)
            if (!ed.mask[size_t(k)])
                component(custom[size_t(e)], k) =
                    uint8_t((componentOf(custom[size_t(e)], k) + 255) / 2);
    }
    // Marked entries are neither darkened nor smoothed, but smoothing reads them as neighbours, so
    // their light spreads into the dark entries beside them.
    const auto unmarked = [&](int e) { return eligible(ed, e) && marked[size_t(e)] == 0; };
    // The loop below starts at 1, so the darkening and smoothing are carried out one to three
    // times.
    const int passes = 2 + nextRandom(fw) % 3;
    for (int k = 1; k < passes; ++k) {
        for (int e = 0; e < kPaletteEntryCount; ++e) {
            if (!unmarked(e))
                continue;
            CustomColor& c = custom[size_t(e)];
            for (int j = 0; j < kColourComponents; ++j)
                if (!ed.mask[size_t(j)])
                    component(c, j) = uint8_t(componentOf(c, j) / 2);
            // The limit falls with each round: a threshold of 200 gives 200, then 100, then 66. In
            // the first round 120, 90, 60 is halved to 60, 45, 30, whose sum of 135 is below 200,
            // so the entry goes black.
            if (c.red + c.green + c.blue < threshold / k)
                writeUnmasked(ed, c, {0, 0, 0});
        }
        // Later rounds smooth less: 4..19 times in the first, 4..11 in the second and 4..8 in the
        // third.
        const int smoothings = 4 + randomMod(fw, 16 / k);
        for (int s = 0; s < smoothings; ++s)
            smoothPass(ed, custom, unmarked);
    }
}

// Variant 3: a random middle colour, the ends a random share of it, gradients between.
void threePointGradient(CustomPaletteEditor& ed, CustomPalette& custom, Framework& fw,
                        const SelectedRun& run) {
    std::array<float, kColourComponents> factor{};
    for (float& f : factor)
        f = float(nextRandom(fw)) / float(kRandomMax) * 0.7f;
    // Half the time all three components share one factor, so the ends are darker shades of the
    // middle colour; otherwise each end also shifts in hue.
    if ((nextRandom(fw) & 1) != 0)
        factor.fill(factor[2]);
    const int middle = (run.first + run.last) / 2;
    CustomColor& m = custom[size_t(middle)];
    for (int k = 0; k < kColourComponents; ++k) {
        if (ed.mask[size_t(k)])
            continue;
        const uint8_t v = uint8_t(64 + nextRandom(fw) % 196);
        if (ed.stencil[size_t(middle)] == 0)
            component(m, k) = v;
    }
    // The shares are taken from the middle entry as it now stands, so a stencilled middle passes
    // on the colour it already had.
    for (int end : {run.first, run.last}) {
        if (ed.stencil[size_t(end)] != 0)
            continue;
        for (int k = 0; k < kColourComponents; ++k)
            if (!ed.mask[size_t(k)])
                component(custom[size_t(end)], k) =
                    uint8_t(int32_t(float(componentOf(m, k)) * factor[size_t(k)]));
    }
    // gradientRun leaves its last entry alone, so the middle colour survives the first half and
    // starts the second. For a run of 10..20 the halves are 10..15 and 15..20.
    gradientRun(ed, custom, run.first, middle);
    gradientRun(ed, custom, middle, run.last);
}

}  // namespace

// With nothing selected, first and last are both 0, just as when entry 0 alone is selected, so
// callers must test count before using them.
SelectedRun selectedRun(const CustomPaletteEditor& ed) {
    SelectedRun run;
    for (int e = 0; e < kPaletteEntryCount; ++e) {
        if (ed.selected[size_t(e)] == 0)
            continue;
        if (run.count == 0)
            run.first = e;
        run.last = e;
        ++run.count;
    }
    return run;
}

void openCustomPaletteEditor(CustomPaletteEditor& ed, const CustomPalette& custom) {
    // Reopening the page must not reset the selection, stencils or undo palette, so everything
    // below happens once per state object.
    if (ed.initialised)
        return;
    ed.initialised = true;
    ed.undoPalette = custom;
    selectEntries(ed, 0, 0);
    ed.stencil.fill(0);
}

// Limiting both ends means a call always leaves one unbroken run of at least one entry: 240 and
// 230 select 230..235, and 300 and 400 select 235 alone.
void selectEntries(CustomPaletteEditor& ed, int a, int b) {
    const int lo = std::clamp(std::min(a, b), 0, kLastEntry);
    const int hi = std::clamp(std::max(a, b), 0, kLastEntry);
    for (int e = 0; e < kPaletteEntryCount; ++e)
        ed.selected[size_t(e)] = e >= lo && e <= hi ? 1 : 0;
}

void pressPaletteGrid(CustomPaletteEditor& ed, int hit) {
    hit = std::clamp(hit, 0, kLastEntry);
    ed.anchor = ed.lastHit = hit;
    ed.dragging = true;
    selectEntries(ed, hit, hit);
}

// The run is rebuilt from the anchor on each move, so a drag can turn round: from anchor 40,
// moving to 50 selects 40..50 and moving on to 30 selects 30..40.
void dragPaletteGrid(CustomPaletteEditor& ed, int hit) {
    hit = std::clamp(hit, 0, kLastEntry);
    if (!ed.dragging || hit == ed.lastHit)
        return;
    ed.lastHit = hit;
    selectEntries(ed, ed.anchor, hit);
}

bool releasePaletteGrid(CustomPaletteEditor& ed, CustomPalette& custom) {
    ed.dragging = false;
    if (!ed.pendingCopy && !ed.pendingMerge)
        return false;
    const bool merge = ed.pendingMerge;
    // The flags are cleared before the work, so a pending copy is carried out at one release and
    // not again at the next.
    ed.pendingCopy = ed.pendingMerge = false;
    const SelectedRun target = selectedRun(ed);
    if (target.count == 0)
        return false;
    // The source entries at s0, s0 + q, s0 + 2q, ... for the unstencilled target entries.
    const double q = double(ed.pendingLast - ed.pendingFirst + 1) / double(target.count);
    // Ten source entries onto five targets give q = 2 and offsets 0, 2, 4, 6, 8; four onto eight
    // give q = 0.5, so each source colour is used twice. Stencilled targets do not advance the
    // count, though q is worked out from the whole target run.
    int taken = 0;
    for (int e = target.first; e <= target.last; ++e) {
        if (ed.stencil[size_t(e)] != 0)
            continue;
        const int from = std::min(ed.pendingFirst + int(double(taken) * q),
                                  std::min(ed.pendingLast, kLastEntry));
        ++taken;
        // Reading from the undo palette lets source and target overlap, since entries already
        // overwritten in the edited palette are not read back.
        const CustomColor& source = ed.undoPalette[size_t(from)];
        for (int k = 0; k < kColourComponents; ++k) {
            if (ed.mask[size_t(k)])
                continue;
            uint8_t& x = component(custom[size_t(e)], k);
            x = merge ? uint8_t((x + componentOf(source, k)) / 2) : componentOf(source, k);
        }
    }
    return true;
}

CustomColor sliderColour(const CustomPaletteEditor& ed, const CustomPalette& custom) {
    const SelectedRun run = selectedRun(ed);
    if (run.count == 1)
        return custom[size_t(run.first)];
    return CustomColor{128, 128, 128, 1};
}

void moveColourSliders(CustomPaletteEditor& ed, CustomPalette& custom,
                       const std::array<int, kColourComponents>& before,
                       const std::array<int, kColourComponents>& positions) {
    // The drag's start is the positions before its first move, so that this first step counts
    // too (see docs/DEVIATIONS.md, "Custom palette sliders").
    if (!ed.sliderDragging) {
        keepForUndo(ed, custom);
        for (int k = 0; k < kColourComponents; ++k)
            ed.sliderStart[size_t(k)] = float(before[size_t(k)]);
        ed.sliderDragging = true;
    }
    std::array<int32_t, kColourComponents> pos{};
    for (int k = 0; k < kColourComponents; ++k)
        pos[size_t(k)] = std::clamp(positions[size_t(k)], 0, 255);
    const SelectedRun run = selectedRun(ed);
    if (run.count == 0)
        return;
    if (run.count == 1) {
        if (ed.stencil[size_t(run.first)] == 0)
            writeUnmasked(ed, custom[size_t(run.first)], pos);
        return;
    }
    for (int e = run.first; e <= run.last; ++e) {
        if (ed.stencil[size_t(e)] != 0)
            continue;
        std::array<int32_t, kColourComponents> scaled{};
        for (int k = 0; k < kColourComponents; ++k) {
            const float start = ed.sliderStart[size_t(k)];
            // Scaling starts from the kept colour, not the current one, so moves do not build up
            // and clipping is not permanent. With a start position of 100, an entry value of 200
            // goes to 255 at position 150 and returns to 200 at position 100.
            const float from = float(componentOf(ed.undoPalette[size_t(e)], k));
            // A drag that starts at 0 has no factor: the components take the position.
            const float v =
                start > 0.0f ? from * float(pos[size_t(k)]) / start : float(pos[size_t(k)]);
            scaled[size_t(k)] = std::min(int32_t(std::clamp(v, 0.0f, 255.0f)), int32_t(255));
        }
        writeUnmasked(ed, custom[size_t(e)], scaled);
    }
}

// Must be called when the slider is let go; otherwise the next drag would go on scaling from the
// old start and would keep no undo palette of its own.
void endColourSliderDrag(CustomPaletteEditor& ed) {
    ed.sliderDragging = false;
}

void randomCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom, Framework& fw) {
    keepForUndo(ed, custom);
    const SelectedRun run = selectedRun(ed);
    // The variant advances even when nothing is selected. The unsigned counter may wrap without
    // upsetting the cycle, because its range is a multiple of 4.
    const uint32_t variant = ed.randomVariant++ % 4;
    if (run.count == 0)
        return;
    switch (variant) {
        case 0:
            randomWalk(ed, custom, fw);
            break;
        case 1:
            bouncingWalk(ed, custom, fw);
            break;
        case 2:
            sparkle(ed, custom, fw, run);
            break;
        default:
            threePointGradient(ed, custom, fw, run);
            break;
    }
}

void gradientCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom) {
    keepForUndo(ed, custom);
    const SelectedRun run = selectedRun(ed);
    if (run.count > 0)
        gradientRun(ed, custom, run.first, run.last);
}

void smoothCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom) {
    keepForUndo(ed, custom);
    smoothPass(ed, custom, [&](int e) { return eligible(ed, e); });
}

void shiftCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom) {
    keepForUndo(ed, custom);
    for (int e = 0; e < kPaletteEntryCount; ++e) {
        if (!eligible(ed, e))
            continue;
        const CustomColor c = custom[size_t(e)];
        // A masked component keeps its value but is still read: with red masked, blue takes red
        // while red stays. Without masks, three shifts restore the colours.
        writeUnmasked(ed, custom[size_t(e)], {c.green, c.blue, c.red});
    }
}

void roughenCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom, Framework& fw) {
    keepForUndo(ed, custom);
    for (int e = 1; e < kLastEntry; ++e) {
        if (!eligible(ed, e))
            continue;
        for (int k = 0; k < kColourComponents; ++k) {
            if (ed.mask[size_t(k)])
                continue;
            // The change is -10..10. A result outside 0..255 is dropped, not limited: 250 + 8
            // leaves 250.
            const int32_t next = componentOf(custom[size_t(e)], k) + nextRandom(fw) % 21 - 10;
            if (next >= 0 && next <= 255)
                component(custom[size_t(e)], k) = uint8_t(next);
        }
    }
}

void negativeCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom) {
    keepForUndo(ed, custom);
    for (int e = 0; e < kPaletteEntryCount; ++e) {
        if (!eligible(ed, e))
            continue;
        const CustomColor c = custom[size_t(e)];
        writeUnmasked(ed, custom[size_t(e)], {255 - c.red, 255 - c.green, 255 - c.blue});
    }
}

void reverseCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom) {
    keepForUndo(ed, custom);
    const SelectedRun run = selectedRun(ed);
    if (run.count == 0 || run.last - run.first < 2)
        return;
    // The pairs close in from both ends, so the middle entry of an odd run stays where it is.
    for (int lo = run.first, hi = run.last; lo < hi; ++lo, --hi) {
        // The original skipped only pairs whose lower entry was stencilled, so a stencilled upper
        // entry was overwritten; a pair with either one stencilled stays (see docs/DEVIATIONS.md,
        // "Custom palette stencils").
        if (ed.stencil[size_t(lo)] != 0 || ed.stencil[size_t(hi)] != 0)
            continue;
        for (int k = 0; k < kColourComponents; ++k)
            if (!ed.mask[size_t(k)])
                std::swap(component(custom[size_t(lo)], k), component(custom[size_t(hi)], k));
    }
}

// Changes no colours. The palette kept here is both the source of the copy and its undo, as
// releasePaletteGrid keeps none itself. Starting another copy or merge replaces the one waiting.
void beginCopyTo(CustomPaletteEditor& ed, const CustomPalette& custom, bool merge) {
    keepForUndo(ed, custom);
    const SelectedRun run = selectedRun(ed);
    if (run.count == 0)
        return;
    ed.pendingFirst = run.first;
    ed.pendingLast = run.last;
    ed.pendingCopy = !merge;
    ed.pendingMerge = merge;
}

void undoCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom) {
    // Swapping makes a second undo a redo.
    std::swap(custom, ed.undoPalette);
}

void stencilSelection(CustomPaletteEditor& ed, bool on) {
    for (int e = 0; e < kPaletteEntryCount; ++e)
        if (ed.selected[size_t(e)] != 0)
            ed.stencil[size_t(e)] = on ? 1 : 0;
}

bool importCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom, const std::string& path) {
    // Reading into a separate palette means a failed import leaves both the edited palette and the
    // undo palette as they were.
    CustomPalette read = custom;
    if (!readPaletteFile(path, read))
        return false;
    keepForUndo(ed, custom);
    custom = read;
    return true;
}

}  // namespace vivix
