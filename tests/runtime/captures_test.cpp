// Screen shots and wallpapers of the running saver: the files written, their numbers and the
// settings and desktop values they leave.
#include "runtime/captures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/little_endian.h"
#include "platform/surface/bitmap_file.h"
#include "platform/surface/dib.h"
#include "runtime/draw_thread.h"
#include "runtime_fixture.h"

namespace vivix::test {
namespace {

// The wallpapers the desktop was asked to show.
std::vector<std::pair<std::string, bool>> gWallpapers;

struct Captures : RuntimeFixture {
    void SetUp() override {
        RuntimeFixture::SetUp();
        gWallpapers.clear();
        rt->wallpaperHook = [](SaverRuntime&, const std::string& path, bool tiled) {
            gWallpapers.emplace_back(path, tiled);
            return true;
        };
    }
    void start() {
        startDrawing(*rt);
        ASSERT_TRUE(rt->fw.running.load());
        // A picture that is its mirror image along no axis.
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 160; ++x)
                rt->surface.pixels[size_t(y * 160 + x)] = uint8_t((x * 7 + y * 3) % 256);
    }
    std::vector<std::string> shots(const std::string& folder) {
        return findFiles(folder, "VVX-*.BMP", FindKind::files);
    }
    void frame() { ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn); }
};

// The capture of a known surface reads back as the same slots, with the 256 slots of the
// hardware palette as its colour table, in the file layout of a palette device.
TEST_F(Captures, ACaptureReadsBackAsTheSameSlotsAndPalette) {
    start();
    const std::string file = registry.folder + "/shot.bmp";
    ASSERT_TRUE(captureToFile(rt->dc, file, 100, false));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFile(file, bytes));
    ASSERT_EQ(bytes.size(), 1078u + 160u * 120u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(readLe32(bytes.data() + 2), 1078u + 160u * 120u);
    EXPECT_EQ(readLe32(bytes.data() + 10), 1078u);
    std::unique_ptr<ImageSection> picture = decodeBitmapFile(bytes.data(), bytes.size());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->header.bitCount, 8);
    const PixelView rows = sectionView(picture.get());
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x)
            ASSERT_EQ(rows.row(y)[x], rt->surface.pixels[size_t(y * 160 + x)]) << x << "," << y;
    EXPECT_EQ(tableColors(picture->header), snapshotPalette(rt->surface));
}

// CaptureScale shrinks the picture (integer division); CaptureTile doubles it into four
// mirrored copies that tile seamlessly.
TEST_F(Captures, ScaleAndTile) {
    start();
    struct Case {
        int32_t scale;
        bool tile;
        int32_t width, height;
    };
    for (const Case& c : {Case{50, false, 80, 60}, Case{50, true, 160, 120},
                          Case{33, false, 52, 39}, Case{100, true, 320, 240}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.tile);
        const std::string file = registry.folder + "/scaled.bmp";
        ASSERT_TRUE(captureToFile(rt->dc, file, c.scale, c.tile));
        std::unique_ptr<ImageSection> picture = loadBitmapFile(file);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->header.width, c.width);
        ASSERT_EQ(picture->header.height, c.height);
        const PixelView rows = sectionView(picture.get());
        const int32_t w = c.tile ? c.width / 2 : c.width, h = c.tile ? c.height / 2 : c.height;
        // The corner block is the surface with rows and columns dropped.
        EXPECT_EQ(rows.row(h - 1)[w - 1],
                  rt->surface.pixels[size_t((h - 1) * 120 / h * 160 + (w - 1) * 160 / w)]);
        if (!c.tile)
            continue;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t p = rows.row(y)[x];
                ASSERT_EQ(rows.row(y)[2 * w - 1 - x], p) << x << "," << y;
                ASSERT_EQ(rows.row(2 * h - 1 - y)[x], p) << x << "," << y;
                ASSERT_EQ(rows.row(2 * h - 1 - y)[2 * w - 1 - x], p) << x << "," << y;
            }
    }
    EXPECT_FALSE(captureToFile(rt->dc, registry.folder + "/none.bmp", 0, false));
    EXPECT_FALSE(std::filesystem::exists(registry.folder + "/none.bmp"));
}

// Holding S for three frames writes three screen shots, numbered on from the files already in
// the capture folder (the folder made when missing); the numbers keep counting even when files
// go. CaptureScale applies to the key.
TEST_F(Captures, HoldingSWritesOneShotPerFrame) {
    const std::string folder = registry.folder + "/shots";
    registry.setString("Capture", folder.c_str());
    registry.setSetting("CaptureScale", 50);
    start();
    ASSERT_TRUE(makeFolders(folder));
    for (const char* name : {"VVX-0001.BMP", "VVX-0002.BMP", "vvx-0003.bmp"})
        ASSERT_TRUE(writeFileAtomic(folder + "/" + name, std::string("x")));
    rt->screenShotKey.store(true);
    for (int i = 0; i < 3; ++i)
        frame();
    rt->screenShotKey.store(false);
    frame();
    EXPECT_EQ(shots(folder),
              (std::vector<std::string>{"VVX-0001.BMP", "VVX-0002.BMP", "vvx-0003.bmp",
                                        "VVX-0004.BMP", "VVX-0005.BMP", "VVX-0006.BMP"}));
    std::unique_ptr<ImageSection> shot = loadBitmapFile(folder + "/VVX-0005.BMP");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->header.width, 80);
    std::filesystem::remove(folder + "/VVX-0006.BMP");
    rt->block->screenShotOnce = 1;
    frame();
    EXPECT_EQ(rt->block->screenShotOnce, 0u);
    EXPECT_TRUE(std::filesystem::exists(folder + "/VVX-0007.BMP"));
    frame();
    EXPECT_FALSE(std::filesystem::exists(folder + "/VVX-0008.BMP"));
}

// The block's screen-shot request captures at full size, every frame while it is set.
TEST_F(Captures, TheRequestCapturesFullSizeWhileSet) {
    const std::string folder = registry.folder + "/shots";
    registry.setString("Capture", folder.c_str());
    registry.setSetting("CaptureScale", 25);
    start();
    rt->block->screenShotRequest = 1;
    frame();
    frame();
    rt->block->screenShotRequest = 0;
    frame();
    ASSERT_EQ(shots(folder), (std::vector<std::string>{"VVX-0001.BMP", "VVX-0002.BMP"}));
    std::unique_ptr<ImageSection> shot = loadBitmapFile(folder + "/VVX-0002.BMP");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->header.width, 160);
}

// A missing "Capture" becomes the program folder's "Screen Shots", or, without "VivixDir", the
// user's pictures folder's "Vivix Screen Shots"; either way it is stored.
TEST_F(Captures, AMissingCaptureFolderIsMadeAndStored) {
    struct Case {
        const char* vivixDir;
        std::string expected;
    };
    for (const Case& c : {Case{"/opt/nowhere/Vivix", "/opt/nowhere/Vivix/Screen Shots"},
                          Case{nullptr, registry.folder + "/Pictures/Vivix Screen Shots"}}) {
        SCOPED_TRACE(c.expected);
        RegKey key;
        ASSERT_EQ(regCreateKey(registry.reg, RegRoot::CurrentUser, kSettingsKeyPath, &key), kRegOk);
        regDeleteValue(registry.reg, key, "Capture");
        if (c.vivixDir)
            registry.setString("VivixDir", c.vivixDir);
        else
            regDeleteValue(registry.reg, key, "VivixDir");
        ASSERT_TRUE(makeFolders(registry.folder + "/config"));
        ASSERT_TRUE(writeFileAtomic(registry.folder + "/config/user-dirs.dirs",
                                    std::string("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n")));
        EXPECT_EQ(captureFolder(*rt), c.expected);
        EXPECT_EQ(registry.setting("Capture"), c.expected);
    }
    start();
    rt->block->screenShotOnce = 1;
    frame();
    EXPECT_TRUE(
        std::filesystem::exists(registry.folder + "/Pictures/Vivix Screen Shots/VVX-0001.BMP"));
}

// A shot that cannot be written advances no number; the one-shot request is cleared anyway.
TEST_F(Captures, AFailedShotKeepsItsNumber) {
    const std::string blocker = registry.folder + "/file";
    ASSERT_TRUE(writeFileAtomic(blocker, std::string("x")));
    registry.setString("Capture", (blocker + "/shots").c_str());
    start();
    rt->block->screenShotOnce = 1;
    frame();
    EXPECT_EQ(rt->block->screenShotOnce, 0u);
    EXPECT_EQ(rt->screenShotNumber, 1u);
}

// W writes "BACK0001.BMP" into the Windows folder and installs it as the tiled wallpaper: the
// desktop values are written and the desktop is told; the key and the request are cleared.
TEST_F(Captures, WallpaperIsWrittenAndInstalled) {
    start();
    const std::string windows = registry.folder + "/data/vivix/windows";
    rt->wallpaperKey.store(true);
    frame();
    EXPECT_FALSE(rt->wallpaperKey.load());
    const std::string first = windows + "/BACK0001.BMP";
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_EQ(gWallpapers.size(), 1u);
    EXPECT_EQ(gWallpapers[0], std::make_pair(first, true));
    std::string tile, wallpaper;
    ASSERT_TRUE(readKeyString(registry.reg, RegRoot::CurrentUser, "Control Panel\\Desktop",
                              "TileWallPaper", tile));
    ASSERT_TRUE(readKeyString(registry.reg, RegRoot::CurrentUser, "Control Panel\\Desktop",
                              "Wallpaper", wallpaper));
    EXPECT_EQ(tile, "1");
    EXPECT_EQ(wallpaper, first);

    rt->block->wallpaperRequest = 1;
    frame();
    EXPECT_EQ(rt->block->wallpaperRequest, 0u);
    EXPECT_TRUE(std::filesystem::exists(windows + "/BACK0002.BMP"));
    frame();
    EXPECT_FALSE(std::filesystem::exists(windows + "/BACK0003.BMP"));

    // A wallpaper set for the moment only puts the values back afterwards.
    setWallpaper(*rt, registry.folder + "/other.bmp", false, false);
    EXPECT_EQ(gWallpapers.back(), std::make_pair(registry.folder + "/other.bmp", false));
    ASSERT_TRUE(readKeyString(registry.reg, RegRoot::CurrentUser, "Control Panel\\Desktop",
                              "Wallpaper", wallpaper));
    ASSERT_TRUE(readKeyString(registry.reg, RegRoot::CurrentUser, "Control Panel\\Desktop",
                              "TileWallPaper", tile));
    EXPECT_EQ(wallpaper, windows + "/BACK0002.BMP");
    EXPECT_EQ(tile, "1");
}

}  // namespace
}  // namespace vivix::test
