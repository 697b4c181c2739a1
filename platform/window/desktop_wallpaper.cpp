/*
 * Sets the wallpaper in one of two ways, the second tried only when the first fails. The first
 * runs the settings tool found in PATH with a file URI built from the path. The second decodes the
 * bitmap, converts its palette indices to 32-bit pixels, uploads them as a pixmap and makes that
 * the root window's background. Each step reports failure by returning false, and the root window
 * is left untouched until the picture has been loaded and converted.
 */
#include "platform/window/desktop_wallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/process.h"
#include "platform/surface/bitmap_file.h"
#include "platform/surface/dib.h"

namespace vivix {
namespace {

constexpr uint32_t kSettingsToolTimeoutMs = 5000;

// The first executable named `name` in PATH, or "".
std::string findInPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    // With <= an empty PATH still takes one harmless turn: the empty entry is skipped and start
    // moves past the end. Empty entries between colons are skipped the same way.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty())
            continue;
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Success means the tool ended by itself within the time limit, with exit code 0 and no signal. A
// tool that cannot start, or that has to be terminated, counts as failed.
bool runTool(const std::string& tool, const std::vector<std::string>& args) {
    ProcessHandle process;
    if (!startProgram(tool, args, process))
        return false;
    if (!waitProcess(process, kSettingsToolTimeoutMs)) {
        terminateProcess(process, 500);
        return false;
    }
    return process.exitCode == 0 && process.termSignal == 0;
}

// The desktop's background settings (GNOME and the desktops that share its schema).
bool applyThroughSettings(const std::string& path, bool tiled) {
    const std::string tool = findInPath("gsettings");
    if (tool.empty())
        return false;
    const std::string schema = "org.gnome.desktop.background";
    const std::string uri = fileUri(path);
    // This first key alone decides the result: if it cannot be set, the caller falls back to the
    // root window. The two calls after it may fail without changing the answer.
    if (!runTool(tool, {"set", schema, "picture-uri", uri}))
        return false;
    runTool(tool, {"set", schema, "picture-uri-dark", uri});  // older desktops lack it
    runTool(tool, {"set", schema, "picture-options", tiled ? "wallpaper" : "centered"});
    return true;
}

// Closes the connection on every way out of applyToRootWindow, including the early failures.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// The picture as the root window's background pixmap, kept after we disconnect and announced
// through _XROOTPMAP_ID for the programs that draw the desktop over the root.
bool applyToRootWindow(const std::string& path, bool tiled) {
    std::unique_ptr<ImageSection> picture = loadBitmapFile(path);
    if (!picture || picture->header.bitCount != 8)
        return false;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Display* d = display.get();
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    // The pixels below are packed as 0xRRGGBB, so a visual with other channel masks would show
    // wrong colours and is refused.
    if (depth < 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0x00FF00 ||
        visual->blue_mask != 0x0000FF)
        return false;
    const int32_t w = picture->header.width, h = picture->header.height;
    // Tiled, the pixmap is just the picture and the X server repeats it as the background.
    // Otherwise it covers the whole screen, and whatever the picture leaves free stays 0, which is
    // black.
    const int32_t pw = tiled ? w : DisplayWidth(d, screen);
    const int32_t ph = tiled ? h : DisplayHeight(d, screen);
    // A picture 640 wide on a 1920 screen starts at 640. One 2560 wide starts at -320, and the
    // bounds check in the loop cuts off 320 columns on each side. Tiled, both offsets are 0.
    const int32_t left = (pw - w) / 2, top = (ph - h) / 2;
    const std::array<Rgb, kSlotCount> colours = tableColors(picture->header);
    const PixelView rows = sectionView(picture.get());
    std::vector<uint32_t> pixels(size_t(pw) * size_t(ph), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= pw || py >= ph)
                continue;
            const Rgb c = colours[rows.row(y)[x]];
            // Red 0x12, green 0x34 and blue 0x56 become 0x123456.
            pixels[size_t(py) * size_t(pw) + size_t(px)] =
                (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        }
    XImage* image =
        XCreateImage(d, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                     unsigned(pw), unsigned(ph), 32, pw * 4);
    if (image == nullptr)
        return false;
    const Window root = RootWindow(d, screen);
    const Pixmap pixmap = XCreatePixmap(d, root, unsigned(pw), unsigned(ph), unsigned(depth));
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, unsigned(pw), unsigned(ph));
    XFreeGC(d, gc);
    // XDestroyImage frees the data it points to, but this memory belongs to the vector, so it must
    // be detached first.
    image->data = nullptr;  // the pixels are ours
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(d, root, pixmap);
    XClearWindow(d, root);
    const Atom rootPixmap = XInternAtom(d, "_XROOTPMAP_ID", False);
    // Xlib takes format 32 property data as an array of longs, whatever their size; a Pixmap is an
    // unsigned long, so its address can be passed directly.
    XChangeProperty(d, root, rootPixmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    // By default the server frees a client's pixmaps when it disconnects, which would leave the
    // property naming a dead pixmap. This has to be set before the display closes on return.
    XSetCloseDownMode(d, RetainPermanent);
    XSync(d, False);
    return true;
}

}  // namespace

std::string fileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // The byte must be unsigned: a negative char would give a negative index into kHex. A space
    // becomes %20, and the two bytes C3 A9 become %C3%A9.
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool applyDesktopWallpaper(const std::string& path, bool tiled) {
    return applyThroughSettings(path, tiled) || applyToRootWindow(path, tiled);
}

}  // namespace vivix
