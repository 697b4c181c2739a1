// A real mode switch of a full-screen saver window, where the X server offers another mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/window/display_modes.h"
#include "platform/window/saver_window.h"

namespace vivix {
namespace {

// The frame is opened first, then the listed modes are compared with the desktop's, and a switch
// is tried where the server allows one.
TEST(DisplayModesX11, AFullScreenWindowSwitchesToAnotherModeAndBack) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display ($DISPLAY is unset)";
    SaverFrame frame;
    FrameOptions options;
    options.mode = FrameMode::FullScreen;
    std::string error;
    ASSERT_TRUE(openSaverFrame(frame, options, error)) << error;
    DisplayMode desktop;
    ASSERT_TRUE(desktopDisplayMode(0, desktop));
    const std::vector<DisplayMode> modes = displayModes(0);
    ASSERT_FALSE(modes.empty());
    EXPECT_NE(std::find(modes.begin(), modes.end(), desktop), modes.end())
        << "the desktop's own mode is among the listed ones";
    std::string why;
    if (!displayModesSwitchable(why)) {
        // GTEST_SKIP returns at once, so the open frame has to be closed before it.
        closeSaverFrame(frame);
        GTEST_SKIP() << why;
    }
    // The last listed mode of another size is taken; a mode that differs in some other respect
    // would not show in the width and height checked below.
    DisplayMode other;
    for (const DisplayMode& m : modes)
        if (m.width != desktop.width || m.height != desktop.height)
            other = m;
    ASSERT_TRUE(switchFrameDisplayMode(frame, 0, other));
    EXPECT_EQ(frame.width, other.width);
    EXPECT_EQ(frame.height, other.height);
    restoreFrameDisplayMode(frame);
    // The way back is checked through this atomic flag, not through the frame's size.
    EXPECT_TRUE(frame.restoreModeWanted.load());
    closeSaverFrame(frame);
}

}  // namespace
}  // namespace vivix
