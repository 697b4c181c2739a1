// The pointer position the saver frame samples for modules that follow the mouse: wherever the
// pointer is on the screen, inside the window or not, in an ordinary window and inside a host's
// window. Needs an X display.
#include <gtest/gtest.h>

#include <cstdlib>

// After gtest, whose names Xlib's macros (None, Bool) would take.
#include <X11/Xlib.h>

#include "platform/window/saver_window.h"

using namespace vivix;

namespace {

struct PointerProbe {
    Display* d = nullptr;
    int ticks = 0;
    bool seen = false;
    int32_t x = -1, y = -1;
};

// On Create a timer starts; the first tick moves the pointer to (123, 45) of the screen, later
// ticks look for it in the frame's sample, and the loop ends once it is there (or after 2 s).
bool probeProc(void* context, SaverFrame& f, Message& m) {
    auto& p = *static_cast<PointerProbe*>(context);
    switch (m.kind) {
        case MessageKind::Create:
            setFrameTimer(f, 1, 20);
            return true;
        case MessageKind::Timer:
            if (++p.ticks == 1) {
                XWarpPointer(p.d, None, DefaultRootWindow(p.d), 0, 0, 0, 0, 123, 45);
                XSync(p.d, False);
            } else if (framePointer(f, p.x, p.y) && p.x == 123 && p.y == 45) {
                p.seen = true;
                postFrameQuit(f, 0);
            } else if (p.ticks > 100) {
                postFrameQuit(f, 0);
            }
            return true;
        case MessageKind::MouseMove:
            return true;  // the probe ends itself
        default:
            return false;
    }
}

}  // namespace

TEST(FramePointerX11, TheLoopSamplesThePointerOnTheScreen) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display ($DISPLAY is unset)";
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 400, 300, 120, 90, 0, 0, 0);
    XMapWindow(d, parent);
    XSync(d, False);
    for (FrameMode mode : {FrameMode::Window, FrameMode::Child}) {
        SCOPED_TRACE(mode == FrameMode::Window ? "window" : "child");
        XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 600, 500);
        XSync(d, False);
        FrameOptions o;
        o.mode = mode;
        o.parentWindow = parent;
        o.width = 80;
        o.height = 60;
        o.ignoreInput = true;
        SaverFrame f;
        std::string error;
        ASSERT_TRUE(openSaverFrame(f, o, error)) << error;
        PointerProbe probe;
        probe.d = d;
        runSaverFrame(f, probeProc, &probe);
        closeSaverFrame(f);
        EXPECT_TRUE(probe.seen) << "last sample " << probe.x << "," << probe.y;
    }
    XDestroyWindow(d, parent);
    XCloseDisplay(d);
}

TEST(FramePointerX11, AHeadlessFrameHasNoPointer) {
    FrameOptions o;
    o.mode = FrameMode::Headless;
    SaverFrame f;
    std::string error;
    ASSERT_TRUE(openSaverFrame(f, o, error)) << error;
    int32_t x = 5, y = 5;
    EXPECT_FALSE(framePointer(f, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    closeSaverFrame(f);
}
