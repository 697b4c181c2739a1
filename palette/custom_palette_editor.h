// The custom palette editor's state and operations: a run of selected entries, stencils and
// component masks that protect entries and components, undo, the colour sliders, and the
// operations (random palettes, gradient, smoothing, roughening, negative, channel shift, reverse,
// copy and merge, import). Every operation works on the custom palette it is given, changing an
// entry only when it is selected and not stencilled, and a component only when it is not masked.
// The configuration program's page drives these on its dialog thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "palette/palette_settings.h"

namespace vivix {

struct Framework;  // framework/framework.h: the random generator

// The colour components in the order red, green, blue.
inline constexpr int kColourComponents = 3;

// Process-wide editor state; survives closing and reopening the page.
struct CustomPaletteEditor {
    std::array<uint8_t, kPaletteEntryCount> selected{};  // always one contiguous run
    std::array<uint8_t, kPaletteEntryCount> stencil{};   // entries no operation changes
    CustomPalette undoPalette{};                         // the palette before the last operation
    std::array<bool, kColourComponents> mask{};          // red, green, blue: set = protected
    int anchor = 0;                                      // a selection drag's start ...
    int lastHit = 0;                                     // ... and its current end
    bool dragging = false;
    // "&Copy To" / "&Merge To" waiting for the target selection, with the source run.
    bool pendingCopy = false;
    bool pendingMerge = false;
    int pendingFirst = 0;
    int pendingLast = 0;
    // The slider positions when the current slider drag began (valid while sliderDragging).
    bool sliderDragging = false;
    std::array<float, kColourComponents> sliderStart{};
    uint32_t randomVariant = 0;  // the next variant of "R&andom" (mod 4)
    bool initialised = false;
};

// The lowest and highest selected entries and how many are selected (count 0: none).
struct SelectedRun {
    int first = 0;
    int last = 0;
    int count = 0;
};
SelectedRun selectedRun(const CustomPaletteEditor& ed);

// Opening the page: the first time in the process, the undo palette takes `custom`, entry 0
// alone is selected and every stencil is cleared.
void openCustomPaletteEditor(CustomPaletteEditor& ed, const CustomPalette& custom);

// Selects the entries between a and b inclusive (either order, limited to 0..235) and nothing
// else.
void selectEntries(CustomPaletteEditor& ed, int a, int b);

// Mouse selection in the grid: press on entry `hit` selects it alone and starts a drag; a move
// to another entry selects the run from the anchor to it; release ends the drag and carries out
// a pending copy or merge into the new selection. True when that changed the palette.
void pressPaletteGrid(CustomPaletteEditor& ed, int hit);
void dragPaletteGrid(CustomPaletteEditor& ed, int hit);
bool releasePaletteGrid(CustomPaletteEditor& ed, CustomPalette& custom);

// The colour the three sliders show: the single selected entry's, or 128 each for a run.
CustomColor sliderColour(const CustomPaletteEditor& ed, const CustomPalette& custom);

// Slider drags. The first move of a drag keeps the palette for undo and the positions the
// sliders had before it (`before`); then one selected entry takes the positions, and a run
// scales each component by position / start position (limited to 255; from a start position of
// 0 the components take the position itself). End: the next move starts a new drag.
void moveColourSliders(CustomPaletteEditor& ed, CustomPalette& custom,
                       const std::array<int, kColourComponents>& before,
                       const std::array<int, kColourComponents>& positions);
void endColourSliderDrag(CustomPaletteEditor& ed);

// The operations. Each but undo keeps the palette for undo first. `fw` supplies the program's
// random numbers.
// "R&andom": the next of four variants (random walk, bouncing walk, sparkle, three-point
// gradient).
void randomCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom, Framework& fw);
// "&Gradient": first to last, evenly; nothing with fewer than three entries selected.
void gradientCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom);
// "&Smooth": (x[i-1] + 3 x[i] + x[i+1]) / 5 over entries 1..234, in increasing order.
void smoothCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom);
// "S&hift": red takes green, green blue, blue the old red.
void shiftCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom);
// "R&ough": each component of entries 1..234 moves by -10..10 where it stays in 0..255.
void roughenCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom, Framework& fw);
// "&Negative": 255 - x.
void negativeCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom);
// "&Reverse": the run mirrored end for end; nothing with fewer than three entries selected.
void reverseCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom);
// "&Copy To" / "&Merge To": keeps the palette (the source) and the selected run; the next
// selection receives it (releasePaletteGrid).
void beginCopyTo(CustomPaletteEditor& ed, const CustomPalette& custom, bool merge);
// "&Undo": swaps the palette and the undo palette.
void undoCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom);
// "S&tencil" / "Un-Stenci&l": sets or clears the stencil of every selected entry.
void stencilSelection(CustomPaletteEditor& ed, bool on);
// "&Import": reads the palette file; on success the palette is kept for undo and replaced. False
// (nothing changed) when the file cannot be read or is no palette file.
bool importCustomPalette(CustomPaletteEditor& ed, CustomPalette& custom, const std::string& path);

}  // namespace vivix
