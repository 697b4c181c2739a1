// Off-screen drawing surfaces (the platform's memory drawing contexts) and the images selected
// into them: compatible images, whose pixels are hardware slots like the screen's and which the
// drawing operations draw into, and 8-bit image sections with their own colour tables, which
// copies and image drawing write. Everything here runs on one thread at a time (the drawing
// thread, or a module's loader thread holding the module's paint lock).
#pragma once

#include <array>
#include <memory>

#include "platform/surface/dib.h"
#include "platform/surface/draw_context.h"
#include "platform/surface/surface.h"

namespace vivix {

struct MemorySurface {
    Surface defaultImage;             // the 1 x 1 image selected at creation
    Surface* image = nullptr;         // the selected compatible image (or defaultImage)
    ImageSection* section = nullptr;  // the selected section, when one is
    DrawContext dc;                   // drawing state; drawing operations draw into `image`
};

// A memory surface compatible with `like` (its palette and logical palette size are copied);
// null `like` gives one with the static colours. Never fails. Palette index i paints slot
// i + 10 on it as on the screen, which is what a selected palette of explicit references to the
// hardware entries 10.. gives, so such a palette needs no selecting.
std::unique_ptr<MemorySurface> createMemorySurface(const DrawContext* like);

// An image compatible with `like`: w x h hardware slots, black, with a copy of like's palette.
// Null when a side is <= 0 or larger than kMaxImageSide.
std::unique_ptr<Surface> createCompatibleImage(const DrawContext* like, int32_t w, int32_t h);

// Selects a compatible image (null: the default image) and returns the one selected before
// (null when that was the default image or a section). The clip becomes the whole image.
Surface* selectImage(MemorySurface& m, Surface* image);
// Selects a section (null: the default image) and returns the section selected before. While a
// section is selected, copies and image drawing go to it; the drawing operations of draw.h
// still draw into the default image.
ImageSection* selectSection(MemorySurface& m, ImageSection* section);

// The colour each pixel value of the selected image shows: the section's table, or the image's
// hardware palette now.
std::array<Rgb, kSlotCount> selectedColors(const MemorySurface& m);

// The section creator of the image utilities: a zero-filled w x h 8-bit section (bottom-up rows
// for h > 0) whose colour table is the grey ramp when `greyRamp` is set, else the colour table
// of the image selected into `from` (the grey ramp when `from` is null). Null on bad sizes.
std::unique_ptr<ImageSection> create8BitSection(const MemorySurface* from, bool greyRamp, int32_t w,
                                                int32_t h);
// The true-colour section creator: a zero-filled w x h 24-bit section (bottom-up rows for h > 0,
// rows of ((3w + 3) AND NOT 3) bytes) without a colour table. `from` only names the surface it
// goes with. Null on bad sizes.
std::unique_ptr<ImageSection> create24BitSection(const MemorySurface* from, int32_t w, int32_t h);

}  // namespace vivix
