// The running saver's hot keys.
#include <atomic>

#include "framework/module_kind.h"
#include "palette/palette_engine.h"
#include "platform/window/saver_window.h"
#include "platform/window/virtual_keys.h"
#include "runtime/draw_thread.h"
#include "runtime/saver_proc.h"
#include "runtime/saver_runtime.h"

namespace vivix {

namespace {

// The flag is the only record of whether the worker is suspended, so it must flip together with
// each suspend or resume call. A worker suspended elsewhere without updating its flag would make
// the next key press do the opposite of what is wanted.
void toggleSuspension(Worker& worker, bool& suspended) {
    if (suspended)
        resumeWorker(worker);
    else
        suspendWorker(worker);
    suspended = !suspended;
}

void toggleDrawing(SaverRuntime& rt) {
    toggleSuspension(rt.drawWorker, rt.drawSuspended);
}

// Takes the same lock as withPalette, so the flag and the worker's suspension cannot change while
// a key's palette edit is under way.
void togglePalette(SaverRuntime& rt) {
    std::lock_guard<std::mutex> g(rt.paletteLock);
    toggleSuspension(rt.paletteWorker, rt.paletteSuspended);
}

// Runs fn on the palette engine while it exists.
template <class F>
void withPalette(SaverRuntime& rt, F fn) {
    // The lock stays held while fn runs, so fn must not take paletteLock again: std::mutex is not
    // recursive. Without an engine the call does nothing, yet the key still counts as handled.
    std::lock_guard<std::mutex> g(rt.paletteLock);
    if (rt.keyPalette != nullptr)
        fn(*rt.keyPalette);
}

void restartFullScreen(SaverRuntime& rt, SaverFrame& frame) {
    if (!rt.drawThreadExists) {
        invalidateFrame(frame);
        return;
    }
    // The drawing thread has to be gone before the window thread blackens the client area, or both
    // would draw at once.
    stopDrawThread(rt);
    // The frame already covers the whole virtual screen when it runs full screen; a window in a
    // parent stays where it is. The next erase-background message starts a fresh thread.
    fillClientBlack(rt);
    invalidateFrame(frame);
}

}  // namespace

// Returns true when the key was used, false when it means nothing here. Keys in the first switch
// return directly, and those that beep do so themselves; function keys leave the second switch by
// break and share the beep at the end.
bool handleHotKey(SaverRuntime& rt, SaverFrame& frame, const Message& m) {
    SoundSyncBlock& b = *rt.block;
    const int32_t vk = m.vk;
    if (vk >= kVk0 && vk <= kVk0 + 9) {
        b.keyDigit = uint16_t(vk - kVk0);
        return true;
    }
    switch (vk) {
        case kVkTab: {
            // The array element is a plain integer, so atomic_ref makes this load and store
            // atomic. Any nonzero value turns to 0, and 0 turns to 1.
            std::atomic_ref<uint32_t> random(rt.fw.kindActive[kModuleRandom]);
            random.store(random.load() != 0 ? 0 : 1);
            return true;
        }
        case kVkShift:
            rt.fw.shiftState.store(m.sideVk == kVkLShift ? 2 : 1);
            return true;
        case kVkEscape:
            rt.overlays.fpsPinned.store(!rt.overlays.fpsPinned.load());
            return true;
        case kVkLeft:
            b.keyHorizontal -= 1;
            return true;
        case kVkRight:
            b.keyHorizontal += 1;
            return true;
        case kVkUp:
            b.keyVertical += 1;
            return true;
        case kVkDown:
            b.keyVertical -= 1;
            return true;
        case kVkDelete:
            ackBeep(rt);
            restartFullScreen(rt, frame);
            return true;
        case vkChar('S'):
            rt.screenShotKey.store(true);
            return true;
        case vkChar('T'):
            rt.overlays.namePinned.store(!rt.overlays.namePinned.load());
            ackBeep(rt);
            return true;
        case vkChar('W'):
            rt.wallpaperKey.store(true);
            return true;
        // The main-row + (=) and - count as the keypad's: many keyboards have no keypad (see
        // docs/DEVIATIONS.md, "Speed keys").
        case kVkAdd:
        case kVkOemPlus:
            rt.speedThrottle.fetch_add(1);
            return true;
        case kVkSubtract:
        case kVkOemMinus:
            // The throttle stops at 0; a further press is still consumed but changes nothing.
            if (rt.speedThrottle.load() > 0)
                rt.speedThrottle.fetch_sub(1);
            return true;
        default:
            break;
    }
    // F10 is left to the caller. What passes maps to its own number: vkF(3) - vkF(1) + 1 gives
    // case 3.
    if (vk < vkF(1) || vk > vkF(12) || vk == vkF(10))
        return false;
    switch (vk - vkF(1) + 1) {
        case 1:
            b.snapshotRequest = 1;
            break;
        case 2:
            b.restartRequest = 1;
            break;
        case 3:
            // The effects are overwritten only between hold and release.
            withPalette(rt, [](PaletteEngine& e) {
                holdPalette(e);
                e.settings.effect.fill(kEffectCustom);
                releasePalette(e);
            });
            rt.snapshotStoresPalette.store(true);
            b.snapshotRequest = 1;
            break;
        case 4:
            withPalette(rt, [](PaletteEngine& e) { forcePaletteEvent(e); });
            break;
        case 5:
            // Each half flips its own flag. If F6 has already suspended drawing, F5 suspends the
            // palette and resumes drawing.
            togglePalette(rt);
            toggleDrawing(rt);
            break;
        case 6:
            toggleDrawing(rt);
            break;
        case 7:
            togglePalette(rt);
            break;
        case 8:
            withPalette(rt, [](PaletteEngine& e) { reversePaletteDirections(e); });
            break;
        case 9:
            rt.mouseIgnored.store(!rt.mouseIgnored.load());
            break;
        case 11:
            // F11 and F12 keep the level from leaving 1..20: at 1, F11 only beeps, as F12 does at
            // 20.
            if (b.adjustLevel > 1)
                b.adjustLevel -= 1;
            break;
        case 12:
            if (b.adjustLevel < 20)
                b.adjustLevel += 1;
            break;
    }
    ackBeep(rt);
    return true;
}

}  // namespace vivix
