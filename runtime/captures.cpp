/*
 * Writes the running picture to numbered bitmap files and can make one the desktop wallpaper. At
 * the end of a frame runFrame calls captureScreen or captureWallpaper; each picks a folder, a
 * number and a scale, and hands them to captureToFile, which copies the surface into an image in
 * memory and writes that. A wallpaper then goes on to setWallpaper. The next numbers live in
 * SaverRuntime between calls, and the request flags in the block it shares.
 */
#include "runtime/captures.h"

#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/surface/blit.h"
#include "platform/surface/draw.h"
#include "platform/surface/image_file.h"
#include "platform/surface/memory_surface.h"
#include "platform/window/desktop_wallpaper.h"
#include "runtime/saver_runtime.h"
#include "store/settings_key.h"

namespace vivix {
namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// 1 + the number of files matching `pattern` in `folder`: the first number of a run.
uint32_t firstNumber(const std::string& folder, const char* pattern) {
    return uint32_t(findFiles(folder, pattern, FindKind::files).size()) + 1;
}

std::string numberedName(const std::string& folder, const char* prefix, uint32_t number) {
    // Four digits are a minimum: 7 gives "0007", while 12345 keeps all five. With the prefixes
    // used here the longest 32-bit number still fits the buffer.
    char name[32];
    std::snprintf(name, sizeof name, "%s%.4u.BMP", prefix, number);
    return joinPath(folder, name);
}

int32_t captureScale(const SaverRuntime& rt, bool fullSize) {
    return fullSize ? 100 : rt.settings.captureScale;
}

}  // namespace

// See docs/DEVIATIONS.md, "Capture folder".
std::string captureFolder(SaverRuntime& rt) {
    std::string folder;
    // An empty "Capture" counts as missing. Once the folder found below is stored, later calls
    // return here, so a change of "VivixDir" no longer matters.
    if (readSettingsString(rt.store, "Capture", folder) && !folder.empty())
        return folder;
    std::string program;
    if (readSettingsString(rt.store, "VivixDir", program) && !program.empty())
        folder = joinPath(program, "Screen Shots");
    else
        folder = joinPath(userPicturesFolder(), "Vivix Screen Shots");
    writeSettingsString(rt.store, "Capture", folder);
    return folder;
}

bool captureToFile(DrawContext& dc, const std::string& path, int32_t scalePercent, bool tile) {
    if (dc.surface == nullptr)
        return false;
    const int32_t width = dc.surface->width, height = dc.surface->height;
    // The product is formed in 64 bits so that it cannot overflow before the division. A 3-pixel
    // side at 33 percent gives 0, which is refused below.
    const int32_t w = int32_t(int64_t(width) * scalePercent / 100);
    const int32_t h = int32_t(int64_t(height) * scalePercent / 100);
    if (w <= 0 || h <= 0)
        return false;
    const int32_t iw = tile ? 2 * w : w, ih = tile ? 2 * h : h;
    // A compatible image holds hardware slots as the surface does, so the copies keep them.
    std::unique_ptr<Surface> image = createCompatibleImage(&dc, iw, ih);
    if (!image)
        return false;
    std::unique_ptr<MemorySurface> memory = createMemorySurface(&dc);
    selectImage(*memory, image.get());
    // Pixels are palette slots, not colours: blending neighbours while shrinking would give slot
    // numbers of unrelated colours, so this mode drops pixels instead.
    setStretchBltMode(memory->dc, StretchMode::ColorOnColor);
    stretchBlt(*memory, 0, 0, w, h, dc, 0, 0, width, height, RasterOp::SourceCopy);
    if (tile) {
        // A negative width mirrors: with w = 320 the copy runs from column 639 down to 320, so the
        // picture's right edge meets its own mirror image.
        stretchBlt(*memory, 2 * w - 1, 0, -w, h, *memory, 0, 0, w, h, RasterOp::SourceCopy);
        // Flips the full double width downwards, so it has to follow the copy above, which fills
        // the right half.
        stretchBlt(*memory, 0, 2 * h - 1, 2 * w, -h, *memory, 0, 0, 2 * w, h, RasterOp::SourceCopy);
    }
    selectImage(*memory, nullptr);
    return writeBmp8(path, PictureRows{image->pixels.data(), iw, ih, iw},
                     snapshotPalette(*dc.surface));
}

void captureScreen(SaverRuntime& rt) {
    const std::string folder = captureFolder(rt);
    makeFolders(folder);
    // 0 means not counted yet. The folder is searched once, and after that the number goes up only
    // when a file was written, so a failed capture leaves its number for the next.
    if (rt.screenShotNumber == 0)
        rt.screenShotNumber = firstNumber(folder, "VVX-*.BMP");
    const std::string file = numberedName(folder, "VVX-", rt.screenShotNumber);
    const bool fullSize = rt.block->screenShotRequest != 0;
    const bool written =
        captureToFile(rt.dc, file, captureScale(rt, fullSize), rt.settings.captureTile != 0);
    // Cleared after a failure too, so a folder that cannot be written does not cause a new attempt
    // every frame.
    rt.block->screenShotOnce = 0;
    if (written)
        ++rt.screenShotNumber;
}

void captureWallpaper(SaverRuntime& rt) {
    // Cleared before the slow work, so a key press during the capture stays set for the next
    // frame.
    rt.wallpaperKey.store(false);
    const std::string folder = specialFolderPath(SpecialFolder::windows);
    makeFolders(folder);
    if (rt.wallpaperNumber == 0)
        rt.wallpaperNumber = firstNumber(folder, "BACK*.BMP");
    const std::string file = numberedName(folder, "BACK", rt.wallpaperNumber);
    const bool fullSize = rt.block->wallpaperRequest != 0;
    if (captureToFile(rt.dc, file, captureScale(rt, fullSize), rt.settings.captureTile != 0)) {
        ++rt.wallpaperNumber;
        setWallpaper(rt, file, true, true);
    }
    // Cleared only here because fullSize was read from it above, and on failure as well, so that
    // one request makes one attempt.
    rt.block->wallpaperRequest = 0;
}

// See docs/DEVIATIONS.md, "Wallpaper".
void setWallpaper(SaverRuntime& rt, const std::string& path, bool permanent, bool tiled) {
    std::string oldTile, oldWallpaper;
    Registry* reg = rt.store.registry;
    // Without a registry nothing is stored or put back, but the desktop is still told below.
    if (reg != nullptr) {
        readKeyString(*reg, RegRoot::CurrentUser, kDesktopKey, "TileWallPaper", oldTile);
        readKeyString(*reg, RegRoot::CurrentUser, kDesktopKey, "Wallpaper", oldWallpaper);
        writeKeyString(*reg, RegRoot::CurrentUser, kDesktopKey, "TileWallPaper", tiled ? "1" : "0");
        // The user profile's record of the wallpaper, as the system's update wrote it.
        writeKeyString(*reg, RegRoot::CurrentUser, kDesktopKey, "Wallpaper", path);
    }
    if (rt.wallpaperHook != nullptr)
        rt.wallpaperHook(rt, path, tiled);
    else
        applyDesktopWallpaper(path, tiled);
    // Only the stored values go back; the desktop is not told a second time.
    if (!permanent && reg != nullptr) {
        writeKeyString(*reg, RegRoot::CurrentUser, kDesktopKey, "TileWallPaper", oldTile);
        writeKeyString(*reg, RegRoot::CurrentUser, kDesktopKey, "Wallpaper", oldWallpaper);
    }
}

}  // namespace vivix
