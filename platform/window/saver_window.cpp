#include "platform/window/saver_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/window/frame_backend.h"
#include "platform/window/termination.h"

namespace vivix {

namespace {

uint64_t nowUs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t nowMs() {
    return nowUs() / 1000;
}

bool takePosted(SaverFrame& f, Message& m) {
    std::lock_guard<std::mutex> g(f.postLock);
    if (f.posted.empty())
        return false;
    m = f.posted.front();
    f.posted.pop_front();
    return true;
}

void fireTimers(SaverFrame& f, uint64_t now) {
    // Indexed: a procedure may set or kill timers while handling one.
    for (size_t i = 0; i < f.timers.size() && !f.quit; ++i) {
        if (f.timers[i].dueMs > now)
            continue;
        f.timers[i].dueMs = now + std::max<uint32_t>(f.timers[i].intervalMs, 1);
        Message m = makeMessage(MessageKind::Timer);
        m.timerId = f.timers[i].id;
        dispatchFrameMessage(f, m);
    }
}

// The descriptor named by VIVIX_PRESENTED_FD, which hears when the first drawn frame is up
// (test harnesses and session scripts wait on it instead of guessing a time); -1 for none. It is
// kept from programs the saver starts.
int presentedNoticeFd() {
    const char* text = std::getenv("VIVIX_PRESENTED_FD");
    if (text == nullptr || *text == 0)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    if (*end != 0 || fd < 0 || fd > INT32_MAX || fcntl(int(fd), F_SETFD, FD_CLOEXEC) != 0)
        return -1;
    return int(fd);
}

// After a present that showed a drawn frame: the first one writes "presented" and closes.
void noticePresented(SaverFrame& f) {
    if (f.presentedFd < 0)
        return;
    static const char kLine[] = "presented\n";
    (void)!write(f.presentedFd, kLine, sizeof kLine - 1);
    close(f.presentedFd);
    f.presentedFd = -1;
}

// SIGTERM or the loss of the parent: the procedure sees a forced Close, then the window goes.
void endForced(SaverFrame& f) {
    Message close = makeMessage(MessageKind::Close);
    close.forced = true;
    if (f.proc)
        f.proc(f.procContext, f, close);
    destroySaverWindow(f);
    f.exitCode = 0;
}

bool prepareTarget(void* context, FrontBuffer&) {
    auto& f = *static_cast<SaverFrame*>(context);
    return f.backend->prepare(f);
}

void putTarget(void* context, FrontBuffer&) {
    auto& f = *static_cast<SaverFrame*>(context);
    f.backend->present(f);
}

void wakeFromFront(void* context) {
    auto& f = *static_cast<SaverFrame*>(context);
    f.backend->wake(f);
}

// A full-screen saver holds the keyboard and pointer, so that nothing typed reaches the windows
// it covers; a window inside a host's window leaves input to the host.
void applyInputHold(SaverFrame& f) {
    const bool want = f.options.mode == FrameMode::FullScreen && f.holdInput.load();
    if (want != f.inputHeld) {
        f.backend->holdInput(f, want);
        f.inputHeld = want;
    }
}

// Where the pointer is now, for modules that follow it; kept for any thread to read.
void samplePointer(SaverFrame& f) {
    int32_t x = 0, y = 0;
    if (f.backend->pointer == nullptr || !f.backend->pointer(f, x, y))
        return;
    f.pointerX.store(x);
    f.pointerY.store(y);
    f.pointerKnown.store(true);
}

}  // namespace

std::string windowIdText(uint64_t id, bool hex) {
    char text[32];
    std::snprintf(text, sizeof text, hex ? "0x%llx" : "%llu", static_cast<unsigned long long>(id));
    return text;
}

bool openSaverFrame(SaverFrame& f, const FrameOptions& options, std::string& error) {
    f.options = options;
    switch (options.mode) {
        case FrameMode::Child:
            f.backend = &kX11ChildFrameBackend;
            break;
        case FrameMode::Headless:
            f.backend = &kHeadlessFrameBackend;
            break;
        default:
            f.backend = &kSdlFrameBackend;
            break;
    }
    if (!f.backend->open(f, error)) {
        f.backend = nullptr;
        return false;
    }
    f.holdInput.store(options.mode == FrameMode::FullScreen);
    return true;
}

void closeSaverFrame(SaverFrame& f) {
    // A drawing thread that is still about (abandoned) converts nothing into a window that is gone.
    if (f.front)
        detachFrontBuffer(*f.front);
    if (f.backend)
        f.backend->close(f);
    f.backend = nullptr;
    f.backendState = nullptr;
}

void dispatchFrameMessage(SaverFrame& f, Message& m) {
    if (m.kind == MessageKind::Quit) {
        f.quit = true;
        f.exitCode = m.result;
        return;
    }
    if (m.kind == MessageKind::Size) {
        f.width = m.x;
        f.height = m.y;
    }
    if (f.proc && f.proc(f.procContext, f, m))
        return;
    defaultSaverProc(f, m);
}

void defaultSaverProc(SaverFrame& f, Message& m) {
    switch (m.kind) {
        case MessageKind::KeyDown:
        case MessageKind::SysKeyDown:
        case MessageKind::LeftButtonDown:
        case MessageKind::RightButtonDown:
        case MessageKind::MiddleButtonDown:
            if (!f.options.ignoreInput)
                postFrameMessage(f, makeMessage(MessageKind::Close));
            break;
        case MessageKind::MouseMove:
            if (f.options.ignoreInput)
                break;
            if (!f.mouseOriginKnown) {
                f.mouseOriginKnown = true;
                f.mouseX = m.x;
                f.mouseY = m.y;
            } else if (std::abs(m.x - f.mouseX) > kMouseWakeDistance ||
                       std::abs(m.y - f.mouseY) > kMouseWakeDistance) {
                postFrameMessage(f, makeMessage(MessageKind::Close));
            }
            break;
        case MessageKind::Close:
            destroySaverWindow(f);
            break;
        case MessageKind::Destroy:
            f.quit = true;
            break;
        default:
            break;
    }
}

void postFrameMessage(SaverFrame& f, const Message& m) {
    std::lock_guard<std::mutex> g(f.postLock);
    f.posted.push_back(m);
}

void postFrameQuit(SaverFrame& f, int code) {
    Message m = makeMessage(MessageKind::Quit);
    m.result = code;
    postFrameMessage(f, m);
}

void destroySaverWindow(SaverFrame& f) {
    if (f.alive) {
        f.alive = false;
        Message m = makeMessage(MessageKind::Destroy);
        dispatchFrameMessage(f, m);
    }
    f.quit = true;
}

void setFrameTimer(SaverFrame& f, uint32_t id, uint32_t intervalMs) {
    killFrameTimer(f, id);
    f.timers.push_back(FrameTimer{id, intervalMs, nowMs() + std::max<uint32_t>(intervalMs, 1)});
}

void killFrameTimer(SaverFrame& f, uint32_t id) {
    std::erase_if(f.timers, [id](const FrameTimer& t) { return t.id == id; });
}

void invalidateFrame(SaverFrame& f) {
    postFrameMessage(f, makeMessage(MessageKind::EraseBackground));
}

void holdFrameInput(SaverFrame& f, bool hold) {
    f.holdInput.store(hold);
}

bool framePointer(const SaverFrame& f, int32_t& x, int32_t& y) {
    const bool known = f.pointerKnown.load();
    x = known ? f.pointerX.load() : 0;
    y = known ? f.pointerY.load() : 0;
    return known;
}

int runSaverFrame(SaverFrame& f, WindowProc proc, void* context) {
    f.proc = proc;
    f.procContext = context;
    f.presentedFd = presentedNoticeFd();
    f.quit = false;
    f.exitCode = 0;
    Message create = makeMessage(MessageKind::Create);
    f.alive = true;
    dispatchFrameMessage(f, create);
    if (create.result == -1) {
        // The window creation failed: it is destroyed without having lived.
        f.alive = false;
        return 1;
    }
    Message erase = makeMessage(MessageKind::EraseBackground);
    dispatchFrameMessage(f, erase);

    const bool presenting = f.surface != nullptr && f.front != nullptr;
    const PresentTarget target{prepareTarget, putTarget, &f};
    if (presenting) {
        std::lock_guard<std::mutex> g(f.front->lock);
        f.front->wake = wakeFromFront;
        f.front->wakeContext = &f;
    }
    // Refreshes come on a fixed schedule (an X server without vsync paces nothing itself).
    const uint64_t periodUs = 1000000 / std::max<uint32_t>(f.refreshHz, 1);
    uint64_t nextRefresh = nowUs();
    while (!f.quit) {
        if (terminationRequested()) {
            endForced(f);
            break;
        }
        Message m;
        while (!f.quit && takePosted(f, m))
            dispatchFrameMessage(f, m);
        if (f.quit)
            break;
        fireTimers(f, nowMs());
        if (f.quit)
            break;
        applyInputHold(f);
        if (f.restoreModeWanted.exchange(false) && f.backend->switchMode != nullptr)
            f.backend->switchMode(f, 0, nullptr);
        uint64_t now = nowUs();
        if (presenting && now >= nextRefresh) {
            if (presentAtRefresh(f.presenter, *f.surface, *f.front, f.presentPending, target))
                noticePresented(f);
            f.presentPending = false;
            nextRefresh += periodUs;
            if (nextRefresh <= now)
                nextRefresh = now + periodUs;  // fell behind by a whole refresh: start afresh
        }
        // At most 50 ms between looks at the termination flag and the posted queue.
        uint64_t wake = presenting ? nextRefresh : now + 50000;
        for (const FrameTimer& t : f.timers)
            wake = std::min(wake, t.dueMs * 1000);
        now = nowUs();
        const int timeout = wake > now ? int(std::min<uint64_t>((wake - now + 999) / 1000, 50)) : 0;
        f.backend->pump(f, timeout);
        samplePointer(f);
        if (presenting && !f.quit && presentNewFrame(f.presenter, *f.surface, *f.front, target))
            noticePresented(f);
    }
    return f.exitCode;
}

}  // namespace vivix
