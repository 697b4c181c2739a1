/*
 * Puts a full-screen saver's display into its stored video mode and restores it later. Both
 * operations build a fresh switcher from rt.video, with the platform filling the gaps, and record
 * the outcome in rt.modeChanged. The window procedure applies the mode before it sizes the surface
 * and starts drawing, so the surface takes the frame's size as it stands after the switch.
 */
#include "runtime/video_mode.h"

#include "platform/window/display_modes.h"
#include "platform/window/saver_window.h"
#include "runtime/saver_runtime.h"

namespace vivix {

namespace {

// Each entry is filled on its own, so a test can replace one and keep the rest; rt.video itself is
// unchanged. Without a frame, entries may stay empty, and callers must check them.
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

VideoSwitcher platformVideoSwitcher(SaverFrame& frame) {
    VideoSwitcher v;
    v.source = platformVideoModeSource();
    // The functions below hold this pointer, so the switcher must not outlive the frame.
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
            *f, displayIndexOf(device),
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
    // A 1920x1040 frame on a 1920x1080 screen returns here and leaves the mode alone.
    if (!v.screenSize(w, h) || rt.frame->width < w || rt.frame->height < h)
        return;  // not full screen
    for (const VideoDevice& device : v.source.devices()) {
        VideoMode stored, chosen;
        if (!readStoredMode(rt.store, device.name, stored))
            continue;
        // A stored mode for which chooseSwitchMode finds no match skips this device, not the whole
        // search.
        if (!chooseSwitchMode(stored, v.source.modes(device.name), chosen))
            continue;
        // One window holds one display exclusively: the first device that switches is the one.
        if (v.switchTo(device.name, chosen)) {
            // Set only after a successful switch; if no device switches, the flag keeps its value.
            rt.modeChanged.store(true);
            return;
        }
    }
}

void restoreVideoMode(SaverRuntime& rt) {
    const VideoSwitcher v = withPlatformDefaults(rt);
    if (v.restore)
        v.restore();
    // Cleared even when there was nothing to call, and the restore itself runs without consulting
    // the flag.
    rt.modeChanged.store(false);
}

}  // namespace vivix
