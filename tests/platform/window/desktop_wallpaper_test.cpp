/*
 * Checks how a path is written as a file URI and, on a live X display, how a picture reaches the
 * root window. The second test writes a small bitmap, applies it, follows the id announced on the
 * root to the pixmap and compares that with the source pixels.
 */
#include "platform/window/desktop_wallpaper.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, ...) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

#include "platform/surface/image_file.h"
#include "tests/platform/temp_folder.h"

using namespace vivix;

// Slashes stay as they are. Escaping goes byte by byte, so the two UTF-8 bytes of one accented
// letter give two escapes.
TEST(DesktopWallpaper, FileUrisEscapeWhatIsNotPlain) {
    EXPECT_EQ(fileUri("/home/a/BACK0001.BMP"), "file:///home/a/BACK0001.BMP");
    EXPECT_EQ(fileUri("/home/a b/100%#?.bmp"), "file:///home/a%20b/100%25%23%3F.bmp");
    EXPECT_EQ(fileUri("/\xC3\xA9"), "file:///%C3%A9");
}

// Without a settings tool the picture becomes the root window's background, tiled: the pixmap
// announced on the root holds the picture's colours.
TEST(X11DesktopWallpaper, WithoutSettingsToolTheRootWindowShowsThePicture) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        GTEST_SKIP() << "no X display";
    test::TempFolder folder;
    test::ScopedEnv path("PATH", folder.path.c_str());  // no gsettings to be found
    const std::string file = folder.path + "/BACK0001.BMP";
    std::vector<uint8_t> px(12 * 8);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i % 3);
    std::array<Rgb, kSlotCount> colours{};
    colours[0] = {255, 0, 0};
    colours[1] = {0, 255, 0};
    colours[2] = {10, 20, 30};
    ASSERT_TRUE(writeBmp8(file, PictureRows{px.data(), 12, 8, 12}, colours));
    ASSERT_TRUE(applyDesktopWallpaper(file, true));

    const Window root = DefaultRootWindow(d);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 1 means one 32-bit unit, enough for one id. Xlib returns format-32 data as
    // longs, which is why the buffer can be read as a Pixmap below.
    ASSERT_EQ(XGetWindowProperty(d, root, XInternAtom(d, "_XROOTPMAP_ID", False), 0, 1, False,
                                 XA_PIXMAP, &type, &format, &count, &after, &data),
              Success);
    ASSERT_EQ(count, 1u);
    const Pixmap pixmap = *reinterpret_cast<Pixmap*>(data);
    XFree(data);
    XImage* image = XGetImage(d, pixmap, 0, 0, 12, 8, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const Rgb c = colours[px[size_t(y * 12 + x)]];
            // Expects red in bits 16 to 23, so {10, 20, 30} reads as 0x0A141E.
            EXPECT_EQ(XGetPixel(image, x, y), (c.r << 16) | (c.g << 8) | c.b) << x << "," << y;
        }
    XDestroyImage(image);
    // AllTemporary frees what ended clients left behind in RetainTemporary mode; closing this
    // connection would not.
    XKillClient(d, AllTemporary);  // the kept pixmap
    XCloseDisplay(d);
}
