#include "runtime/saver_proc.h"

#include "framework/module_lists.h"
#include "framework/program_version.h"
#include "framework/sound_sync.h"
#include "framework/version_records.h"
#include "platform/fault_guard.h"
#include "platform/window/saver_window.h"
#include "platform/window/virtual_keys.h"
#include "runtime/command_line_test.h"
#include "runtime/display_link.h"
#include "runtime/draw_thread.h"
#include "runtime/saver_runtime.h"
#include "runtime/video_mode.h"

namespace vivix {

namespace {

constexpr int kProcFaultExitCode = 43;

// After the window's last size change drawing starts again at the new size, as the preview
// window restarts its child saver: one restart for a whole drag of the frame.
constexpr uint32_t kResizeTimerId = 668;
constexpr uint32_t kResizeSettleMs = 200;

// Modules that follow the mouse read the pointer the window's loop last saw.
bool readFramePointer(void* context, int32_t& x, int32_t& y) {
    return framePointer(*static_cast<const SaverFrame*>(context), x, y);
}

void onCreate(SaverRuntime& rt, SaverFrame& frame, Message& m) {
    rt.frame = &frame;
    rt.fw.pointerHook = {readFramePointer, &frame};
    noteSettingsKey(rt);
    const ProgramVersion version = releaseProgramVersion();
    if (rt.options.sharedBlock) {
        SoundSyncError why = SoundSyncError::none;
        std::string reason;
        if (!openSoundSyncNamed(rt.sync, rt.options.mappingName.c_str(),
                                rt.options.eventName.c_str(), &why, &reason)) {
            rt.startError = describeSoundSyncError(rt.options.mappingName.c_str(), why, reason);
            m.result = -1;
            return;
        }
        rt.block = rt.sync.block;
    }
    rt.fw.soundBlock = rt.block;
    rt.blockOpen = true;
    SoundSyncBlock& b = *rt.block;
    writeProgramVersion(b, version);
    b.adjustLevel = 1;
    rt.testRun = beginCommandLineTest(rt, rt.options.displayFile, rt.options.extraWord);
    if (rt.options.registry != nullptr)
        writeVersionRecords(*rt.options.registry, version);
    readSlogan(rt);
    attachSaverWindow(b);
    readRuntimeSettings(rt);
    rt.speedThrottle.store(uint32_t(rt.settings.speed < 0 ? 0 : rt.settings.speed));
    rt.mouseIgnored.store(rt.settings.disableMouse != 0);
    rt.startTick = tickCount(rt.clock);
}

// The surface takes the client area's size whenever a new drawing thread starts.
void sizeSurfaceToFrame(SaverRuntime& rt, const SaverFrame& frame) {
    if (rt.surface.width != frame.width || rt.surface.height != frame.height ||
        rt.surface.pixels.empty()) {
        initSurface(rt.surface, frame.width, frame.height);
        initDrawContext(rt.dc, rt.surface);
    }
}

void onEraseBackground(SaverRuntime& rt, SaverFrame& frame) {
    if (!rt.drawThreadExists && rt.blockOpen) {
        applyVideoMode(rt);
        sizeSurfaceToFrame(rt, frame);
        startDrawThread(rt);
        return;
    }
    // The drawing thread owns the surface while it runs; once it has ended the window thread
    // may paint it. A blanked or stopped screen is already black.
    if (!drawThreadRunning(rt) && !rt.surface.pixels.empty())
        fillClientBlack(rt);
}

void onDestroy(SaverRuntime& rt) {
    // A window destroyed without a close (its parent went away) still stops drawing first.
    if (rt.drawThreadExists)
        stopDrawThread(rt);
    if (!anyAbandonedWorkers())
        rt.fw.pointerHook = {};
    if (!rt.blockOpen)
        return;
    if (rt.testRun)
        endCommandLineTest(rt);
    detachSaverWindow(*rt.block);
    if (rt.overlays.fullScreen && rt.block->fullScreenCount > 0)
        rt.block->fullScreenCount -= 1;
    rt.blockOpen = false;
    closeSoundSync(rt.sync);
    rt.block = &rt.ownBlock;
    rt.fw.soundBlock = rt.block;
    // An abandoned drawing thread may still walk the lists: they go with the process then.
    if (!anyAbandonedWorkers())
        freeAllModuleLists(rt.fw);
}

// The settled size: a drawing thread still drawing at another size is stopped, and the erase
// that follows starts a fresh one at the window's size.
void onResizeSettled(SaverRuntime& rt, SaverFrame& frame) {
    killFrameTimer(frame, kResizeTimerId);
    if (!drawThreadRunning(rt) ||
        (rt.surface.width == frame.width && rt.surface.height == frame.height))
        return;
    stopDrawThread(rt);
    invalidateFrame(frame);
}

bool onClose(SaverRuntime& rt, SaverFrame& frame, const Message& m) {
    if (rt.options.previewMode && !m.forced)
        return false;
    // An ordinary window (-window, our own mode) is also closed through its close button.
    const bool userClose = m.forced || frame.options.mode == FrameMode::Window;
    if (!rt.closeRequested && !userClose)
        return true;
    if (!passwordCheck(rt))
        return true;
    if (rt.drawThreadExists)
        stopDrawThread(rt);
    destroySaverWindow(frame);
    return true;
}

bool dispatch(SaverRuntime& rt, SaverFrame& frame, Message& m) {
    switch (m.kind) {
        case MessageKind::Create:
            onCreate(rt, frame, m);
            return true;
        case MessageKind::EraseBackground:
            onEraseBackground(rt, frame);
            return true;
        case MessageKind::Activate:
            return !m.active;
        case MessageKind::KeyDown:
            if (handleHotKey(rt, frame, m))
                return true;
            rt.closeRequested = true;
            return false;
        case MessageKind::KeyUp:
            if (m.vk == kVkShift) {
                rt.fw.shiftState.store(0);
                return true;
            }
            if (m.vk == vkChar('S')) {
                rt.screenShotKey.store(false);
                return true;
            }
            return false;
        case MessageKind::SysKeyDown:
        case MessageKind::LeftButtonDown:
        case MessageKind::RightButtonDown:
        case MessageKind::MiddleButtonDown:
            rt.closeRequested = true;
            return false;
        case MessageKind::MouseMove:
            return handleMouseMove(rt);
        case MessageKind::Size:
            setFrameTimer(frame, kResizeTimerId, kResizeSettleMs);
            return true;
        case MessageKind::Timer:
            if (m.timerId != kResizeTimerId)
                return false;
            onResizeSettled(rt, frame);
            return true;
        case MessageKind::Close:
            return onClose(rt, frame, m);
        case MessageKind::Destroy:
            onDestroy(rt);
            return false;
        default:
            return false;
    }
}

}  // namespace

bool screenSaverProc(SaverRuntime& rt, SaverFrame& frame, Message& m) {
    bool handled = false;
    FaultInfo fault;
    if (!runGuarded(fault, [&] { handled = dispatch(rt, frame, m); })) {
        noteFault(rt);
        writeExceptionValue(rt, "ScreenSaverProc");
        postFrameQuit(frame, kProcFaultExitCode);
        return true;
    }
    return handled;
}

bool saverWindowProc(void* context, SaverFrame& frame, Message& m) {
    return screenSaverProc(*static_cast<SaverRuntime*>(context), frame, m);
}

}  // namespace vivix
