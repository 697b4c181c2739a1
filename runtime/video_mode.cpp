#include "runtime/video_mode.h"

#include <cstdio>
#include <cstdlib>

#include "platform/window/display_modes.h"
#include "platform/window/saver_window.h"
#include "runtime/saver_runtime.h"

namespace vivix {

namespace {

// The SDL display a device name stands for: "\\.\DisplayN" is display N - 1, a nameless device
// the first.
int displayIndex(const std::string& device) {
    const std::string prefix = "\\\\.\\Display";
    if (device.size() <= prefix.size() || device.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const int n = std::atoi(device.c_str() + prefix.size());
    return n >= 1 ? n - 1 : 0;
}

VideoSwitcher withPlatformDefaults(SaverRuntime& rt) {
    VideoSwitcher v = rt.video;
    if (rt.frame == nullptr)
        return v;
    const VideoSwitcher p = platformVideoSwitcher(*rt.frame);
    if (!v.source.devices)
        v.source.devices = p.source.devices;
    if (!v.source.modes)
        v.source.modes = p.source.modes;
    if (!v.source.current)
        v.source.current = p.source.current;
    if (!v.screenSize)
        v.screenSize = p.screenSize;
    if (!v.switchTo)
        v.switchTo = p.switchTo;
    if (!v.restore)
        v.restore = p.restore;
    return v;
}

}  // namespace

VideoModeSource platformVideoModeSource() {
    VideoModeSource s;
    s.devices = [] {
        std::vector<VideoDevice> out;
        const int n = displayCount();
        if (n < 2) {
            out.push_back({"", kDefaultDeviceDescription});
            return out;
        }
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "\\\\.\\Display%d", i + 1);
            out.push_back({name, displayName(i)});
        }
        return out;
    };
    s.modes = [](const std::string& device) {
        std::vector<VideoMode> out;
        for (const DisplayMode& m : displayModes(displayIndex(device)))
            out.push_back({8, uint32_t(m.width), uint32_t(m.height), uint32_t(m.refreshHz)});
        return out;
    };
    s.current = [](const std::string& device, VideoMode& out) {
        DisplayMode m;
        if (!desktopDisplayMode(displayIndex(device), m))
            return false;
        out = {8, uint32_t(m.width), uint32_t(m.height), uint32_t(m.refreshHz)};
        return true;
    };
    return s;
}

VideoSwitcher platformVideoSwitcher(SaverFrame& frame) {
    VideoSwitcher v;
    v.source = platformVideoModeSource();
    SaverFrame* f = &frame;
    v.screenSize = [f](int32_t& w, int32_t& h) {
        // A full-screen frame is opened over the whole virtual screen; any other kind never is.
        if (f->options.mode != FrameMode::FullScreen)
            return false;
        w = f->width;
        h = f->height;
        return true;
    };
    v.switchTo = [f](const std::string& device, const VideoMode& mode) {
        return switchFrameDisplayMode(
            *f, displayIndex(device),
            DisplayMode{int32_t(mode.width), int32_t(mode.height), int32_t(mode.refreshHz)});
    };
    v.restore = [f] { restoreFrameDisplayMode(*f); };
    return v;
}

void applyVideoMode(SaverRuntime& rt) {
    if (rt.options.previewMode)
        return;
    const VideoSwitcher v = withPlatformDefaults(rt);
    if (!v.source.devices || !v.screenSize || !v.switchTo || rt.frame == nullptr)
        return;
    int32_t w = 0, h = 0;
    if (!v.screenSize(w, h) || rt.frame->width < w || rt.frame->height < h)
        return;  // not full screen
    for (const VideoDevice& device : v.source.devices()) {
        VideoMode stored, chosen;
        if (!readStoredMode(rt.store, device.name, stored))
            continue;
        if (!chooseSwitchMode(stored, v.source.modes(device.name), chosen))
            continue;
        // One window holds one display exclusively: the first device that switches is the one.
        if (v.switchTo(device.name, chosen)) {
            rt.modeChanged.store(true);
            return;
        }
    }
}

void restoreVideoMode(SaverRuntime& rt) {
    const VideoSwitcher v = withPlatformDefaults(rt);
    if (v.restore)
        v.restore();
    rt.modeChanged.store(false);
}

}  // namespace vivix
