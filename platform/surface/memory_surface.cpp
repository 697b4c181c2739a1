/*
 * Builds off-screen surfaces and their images, and switches what a surface draws into. The create
 * functions hand ownership to the caller, while selection stores only plain pointers, so a
 * selected image or section must outlive its selection. `image` and `dc.surface` move together,
 * and selecting a section parks both on the default image.
 */
#include "platform/surface/memory_surface.h"

#include <mutex>

#include "platform/surface/draw.h"

namespace vivix {
namespace {

// Gives `dst` the palette of `src` (or the static colours), so that palette-index colours and
// read-back agree with the surface it is compatible with.
void copyPalette(Surface& dst, const Surface* src) {
    if (!src)
        return;
    // Going through locals means the two palette locks are never held together, so surfaces
    // copying from each other cannot deadlock.
    std::array<Rgb, kSlotCount> slots;
    int count;
    {
        std::lock_guard<std::mutex> g(src->palette.lock);
        slots = src->palette.slots;
        count = src->palette.logicalCount;
    }
    std::lock_guard<std::mutex> g(dst.palette.lock);
    dst.palette.slots = slots;
    dst.palette.logicalCount = count;
    // Bumped after the slots are written, so a reader that acquires the new version also sees the
    // new colours.
    dst.palette.version.fetch_add(1, std::memory_order_release);
}

}  // namespace

std::unique_ptr<MemorySurface> createMemorySurface(const DrawContext* like) {
    auto m = std::make_unique<MemorySurface>();
    initSurface(m->defaultImage, 1, 1);
    copyPalette(m->defaultImage, like ? like->surface : nullptr);
    // Points into the object itself, so a MemorySurface must stay at its address; moving the
    // unique_ptr is fine.
    m->image = &m->defaultImage;
    initDrawContext(m->dc, m->defaultImage);
    return m;
}

std::unique_ptr<Surface> createCompatibleImage(const DrawContext* like, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return nullptr;
    auto s = std::make_unique<Surface>();
    initSurface(*s, w, h);
    copyPalette(*s, like ? like->surface : nullptr);
    return s;
}

Surface* selectImage(MemorySurface& m, Surface* image) {
    Surface* before = (m.section || m.image == &m.defaultImage) ? nullptr : m.image;
    m.section = nullptr;
    m.image = image ? image : &m.defaultImage;
    m.dc.surface = m.image;
    resetClip(m.dc);
    return before;
}

ImageSection* selectSection(MemorySurface& m, ImageSection* section) {
    // Only a section is reported back; a compatible image that was selected is deselected without
    // being returned.
    ImageSection* before = m.section;
    m.image = &m.defaultImage;
    m.dc.surface = m.image;
    resetClip(m.dc);
    m.section = section;
    return before;
}

std::array<Rgb, kSlotCount> selectedColors(const MemorySurface& m) {
    if (m.section)
        return tableColors(m.section->header);
    return snapshotPalette(*m.image);
}

std::unique_ptr<ImageSection> create8BitSection(const MemorySurface* from, bool grey, int32_t w,
                                                int32_t h) {
    return createImageSection(w, h, (grey || !from) ? greyRamp() : selectedColors(*from));
}

std::unique_ptr<ImageSection> create24BitSection(const MemorySurface*, int32_t w, int32_t h) {
    return createTrueColorSection(w, h, 24);
}

}  // namespace vivix
