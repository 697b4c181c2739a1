// The vivix executable: reads the command mode and runs the matching role.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/surface/front_buffer.h"
#include "platform/surface/surface.h"
#include "platform/window/command_line.h"
#include "platform/window/saver_window.h"
#include "platform/window/termination.h"

namespace {

using namespace vivix;

// TEMPORARY stand-in for the saver proper (window procedure, drawing and palette threads), which
// replaces it: diagonal bands over the 236 animated slots, the colours rotated every 30 ms.
int runPlaceholderSaver(const FrameOptions& options) {
    SaverFrame frame;
    std::string error;
    if (!openSaverFrame(frame, options, error)) {
        std::fprintf(stderr, "vivix: %s\n", error.c_str());
        return 1;
    }
    Surface surface;
    FrontBuffer front;
    initSurface(surface, frame.width, frame.height);
    int32_t span = std::max(frame.width + frame.height, 1);
    for (int32_t y = 0; y < surface.height; ++y)
        for (int32_t x = 0; x < surface.width; ++x)
            surface.pixels[size_t(y) * size_t(surface.width) + size_t(x)] = uint8_t(
                kFirstAnimatedSlot + int64_t(x + y) * 3 * kAnimatedCount / span % kAnimatedCount);
    publishSurface(surface, front);
    frame.surface = &surface;
    frame.front = &front;

    std::atomic<bool> running{true};
    std::thread palette([&] {
        for (uint32_t step = 0; running.load(); ++step) {
            Rgb entries[kAnimatedCount];
            for (int i = 0; i < kAnimatedCount; ++i) {
                double a = 2 * M_PI * double((i + step) % kAnimatedCount) / kAnimatedCount;
                entries[i] = Rgb{uint8_t(127.5 + 127.5 * std::sin(a)),
                                 uint8_t(127.5 + 127.5 * std::sin(a + 2.094)),
                                 uint8_t(127.5 + 127.5 * std::sin(a + 4.189))};
            }
            animatePalette(surface, 0, kAnimatedCount, entries);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    int code = runSaverFrame(frame, nullptr, nullptr);
    running = false;
    palette.join();
    closeSaverFrame(frame);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl = parseCommandLine(args);
    FrameOptions options;
    switch (cl.mode) {
        case CommandMode::Help:
            std::fputs(usageText().c_str(), stdout);
            return 0;
        case CommandMode::Error:
            std::fprintf(stderr, "vivix: %s\n\n%s", cl.error.c_str(), usageText().c_str());
            return 2;
        case CommandMode::Configure:
            std::puts("vivix: the configuration program is not built yet.");
            return 0;
        case CommandMode::ChangePassword:
            // The saver never asks for a password here; locking stays with the desktop's locker.
            return 0;
        case CommandMode::Render:
        case CommandMode::Registry:
            std::fprintf(stderr, "vivix: %s is not built yet.\n",
                         cl.mode == CommandMode::Render ? "--render" : "--registry");
            return 2;
        case CommandMode::Run:
            break;
        case CommandMode::Root:
            options.parentWindow = rootTargetWindow(std::getenv("XSCREENSAVER_WINDOW"));
            if (options.parentWindow != 0) {
                options.mode = FrameMode::Child;
                options.ignoreInput = true;  // the host ends us with SIGTERM
            }
            break;
        case CommandMode::WindowId:
        case CommandMode::Preview:
            options.mode = FrameMode::Child;
            options.parentWindow = cl.windowId;
            options.ignoreInput = true;
            break;
        case CommandMode::Window:
            options.mode = FrameMode::Window;
            break;
    }
    installTerminationHandler();
    return runPlaceholderSaver(options);
}
