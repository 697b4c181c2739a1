// The saver's mode switch against a fixed device and mode list: when it switches, to what, and
// that the desktop's mode comes back when drawing ends or the screen blanks.
#include <gtest/gtest.h>

#include "runtime/draw_thread.h"
#include "runtime/video_mode.h"
#include "runtime_fixture.h"

namespace vivix::test {
namespace {

// Replaces the hooks in rt->video with lambdas that give fixed answers and log each switch and
// restore in `calls`. The tests store a mode, let applyVideoMode act on it, then end or blank
// drawing and compare the log, the modeChanged flag and the frame's width. The lambdas capture the
// fixture, so a test can change the screen size or make the switch fail after SetUp has run.
struct VideoModeSwitch : RuntimeFixture {
    std::vector<std::string> calls;  // "switch <device> WxH@R" and "restore", in order
    bool switchWorks = true;
    int32_t screenW = 160, screenH = 120;

    void SetUp() override {
        RuntimeFixture::SetUp();
        rt->video.source.devices = [] { return std::vector<VideoDevice>{{"", "Default Display"}}; };
        rt->video.source.modes = [](const std::string&) {
            // 640x480 is listed at two rates, so a stored rate of 0 leaves a choice to make;
            // 800x600 is missing for the test of an unlisted mode.
            return std::vector<VideoMode>{{8, 1024, 768, 60}, {8, 640, 480, 60}, {8, 640, 480, 75}};
        };
        rt->video.source.current = [](const std::string&, VideoMode& out) {
            out = {8, 1024, 768, 60};
            return true;
        };
        rt->video.screenSize = [this](int32_t& w, int32_t& h) {
            w = screenW;
            h = screenH;
            return true;
        };
        rt->video.switchTo = [this](const std::string& device, const VideoMode& m) {
            calls.push_back("switch " + (device.empty() ? std::string("nameless") : device) + " " +
                            std::to_string(m.width) + "x" + std::to_string(m.height) + "@" +
                            std::to_string(m.refreshHz));
            // Plays the window following the screen to its new size; a refused switch leaves the
            // frame as it was.
            if (switchWorks) {
                frame.width = int32_t(m.width);
                frame.height = int32_t(m.height);
            }
            return switchWorks;
        };
        rt->video.restore = [this] { calls.push_back("restore"); };
    }
    void storeMode(const VideoMode& m) {
        initDrawContext(rt->dc, rt->surface);
        create();
        // Stored under the empty device name, the same name the fake device list reports.
        ASSERT_TRUE(writeStoredMode(rt->store, "", m));
    }
};

TEST_F(VideoModeSwitch, AStoredModeIsSwitchedToAndTheDesktopModeRestoredAtTheEnd) {
    storeMode({8, 640, 480, 0});
    applyVideoMode(*rt);
    // The stored rate is 0, and of the listed 60 and 75 Hz the higher is taken.
    EXPECT_EQ(calls, (std::vector<std::string>{"switch nameless 640x480@75"}));
    EXPECT_TRUE(rt->modeChanged.load());
    EXPECT_EQ(frame.width, 640);  // the window took the new screen's size
    endDrawing(*rt);
    EXPECT_EQ(calls.back(), "restore");
    EXPECT_FALSE(rt->modeChanged.load());
    destroySaverWindow(frame);
}

TEST_F(VideoModeSwitch, BlankingRestoresTheModeOnce) {
    storeMode({8, 640, 480, 0});
    applyVideoMode(*rt);
    blankScreen(*rt);
    EXPECT_FALSE(rt->modeChanged.load());
    endDrawing(*rt);  // nothing left to restore
    // Comparing the whole log catches a second restore, which would add a third entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"switch nameless 640x480@75", "restore"}));
    destroySaverWindow(frame);
}

// Each row spoils one condition and keeps the others good. Only the refusing display gets as far
// as switchTo, hence its one call.
TEST_F(VideoModeSwitch, NoSwitchWithoutACoveredScreenAStoredModeOrASuccess) {
    const struct {
        const char* what;
        bool preview;
        int32_t screenW;  // the screen is wider than the window
        bool stored;
        bool works;
        // Expected length of the log both after applyVideoMode and after endDrawing, so a needless
        // restore would show as one more.
        size_t calls;
    } cases[] = {
        {"preview", true, 160, true, true, 0},
        {"window smaller than the screen", false, 1600, true, true, 0},
        {"nothing stored", false, 160, false, true, 0},
        {"the display refuses", false, 160, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        rt->options.previewMode = c.preview;
        screenW = c.screenW;
        switchWorks = c.works;
        create();
        // The store is kept between rounds: without the clearing, the third row would still find
        // the 640x480 written by the rows before it.
        if (c.stored)
            writeStoredMode(rt->store, "", {8, 640, 480, 0});
        else
            clearStoredMode(rt->store, "");
        applyVideoMode(*rt);
        EXPECT_EQ(calls.size(), c.calls);
        EXPECT_FALSE(rt->modeChanged.load());
        EXPECT_EQ(frame.width, 160);
        // The desktop's mode stands, so the end has nothing to restore.
        endDrawing(*rt);
        EXPECT_EQ(calls.size(), c.calls);
        destroySaverWindow(frame);
        // The next round creates its window on this same frame, so the flag is set again after the
        // destroy.
        frame.alive = true;
    }
}

TEST_F(VideoModeSwitch, AStoredModeTheDisplayLacksIsNotTried) {
    storeMode({8, 800, 600, 0});
    applyVideoMode(*rt);
    // An empty log means the mode was dropped before switchTo, unlike a refused switch, which
    // leaves one entry.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(rt->modeChanged.load());
    destroySaverWindow(frame);
}

}  // namespace
}  // namespace vivix::test
