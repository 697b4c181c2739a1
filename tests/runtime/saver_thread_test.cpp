// The saver's real threads: the erase-background message starts drawing and the palette thread,
// F5..F7 suspend and resume them, Delete restarts drawing, closing stops everything in time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "palette/palette_engine.h"
#include "platform/window/virtual_keys.h"
#include "runtime/draw_thread.h"
#include "runtime_fixture.h"

namespace vivix::test {
namespace {

using std::chrono::milliseconds;

template <typename F>
bool waitFor(F test, milliseconds within = milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!test()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

struct SaverThread : RuntimeFixture {
    void SetUp() override {
        RuntimeFixture::SetUp();
        // Real time and real threads.
        initRealClock(rt->clock);
        rt->options.paletteThread = true;
    }
    void TearDown() override {
        if (rt->drawThreadExists)
            stopDrawThread(*rt);
        RuntimeFixture::TearDown();
    }
    // Hands every queued message to the procedure, as the loop would.
    void pump() {
        for (;;) {
            Message m;
            {
                std::lock_guard<std::mutex> g(frame.postLock);
                if (frame.posted.empty())
                    return;
                m = frame.posted.front();
                frame.posted.pop_front();
            }
            dispatchFrameMessage(frame, m);
        }
    }
    bool drawing() {
        const int before = scripted.drawCalls.load();
        return waitFor([&] { return scripted.drawCalls.load() > before + 2; });
    }
    // True when no frame is drawn for a while.
    bool standsStill() {
        const int before = scripted.drawCalls.load();
        std::this_thread::sleep_for(milliseconds(60));
        return scripted.drawCalls.load() == before;
    }
};

TEST_F(SaverThread, EraseStartsDrawingAndThePaletteThread) {
    create();
    send(MessageKind::EraseBackground);
    ASSERT_TRUE(rt->drawThreadExists);
    ASSERT_TRUE(drawing());
    EXPECT_TRUE(frame.holdInput.load()) << "a drawing saver keeps what is typed to itself";
    EXPECT_TRUE(waitFor([&] { return rt->paletteThreadStarted.load(); }));
    const uint32_t version = rt->surface.palette.version.load();
    EXPECT_TRUE(waitFor([&] { return rt->surface.palette.version.load() > version + 2; }))
        << "the palette thread steps the colours";
    // A second erase while drawing runs starts nothing new.
    send(MessageKind::EraseBackground);
    EXPECT_TRUE(drawing());
}

TEST_F(SaverThread, FunctionKeysSuspendAndResumeTheThreads) {
    create();
    send(MessageKind::EraseBackground);
    ASSERT_TRUE(drawing());
    send(MessageKind::KeyDown, vkF(6));
    ASSERT_TRUE(waitUntilSuspended(rt->drawWorker, 2000));
    EXPECT_TRUE(standsStill());
    send(MessageKind::KeyDown, vkF(6));
    EXPECT_TRUE(drawing());

    // F5 holds both; F7 then frees the palette alone, F6 the drawing.
    ASSERT_TRUE(waitFor([&] { return rt->paletteThreadStarted.load(); }));
    send(MessageKind::KeyDown, vkF(5));
    ASSERT_TRUE(waitUntilSuspended(rt->drawWorker, 2000));
    ASSERT_TRUE(waitUntilSuspended(rt->paletteWorker, 2000));
    const uint32_t version = rt->surface.palette.version.load();
    EXPECT_TRUE(standsStill());
    EXPECT_EQ(rt->surface.palette.version.load(), version);
    send(MessageKind::KeyDown, vkF(7));
    EXPECT_TRUE(waitFor([&] { return rt->surface.palette.version.load() > version; }));
    EXPECT_TRUE(standsStill());
    send(MessageKind::KeyDown, vkF(6));
    EXPECT_TRUE(drawing());
    EXPECT_EQ(gBeeps, 5);
}

TEST_F(SaverThread, DeleteRestartsDrawing) {
    create();
    send(MessageKind::EraseBackground);
    ASSERT_TRUE(drawing());
    send(MessageKind::KeyDown, kVkDelete);
    EXPECT_FALSE(rt->drawThreadExists);
    EXPECT_EQ(scripted.closeCalls.load(), 1) << "the old thread closed its instances";
    pump();  // the erase-background message that starts a fresh thread
    EXPECT_TRUE(rt->drawThreadExists);
    EXPECT_TRUE(drawing());
}

// A host that resizes the window: drawing starts again at the new size once, 200 ms after the
// last change (the frame's timer), and not at all when the size came back to the old one.
TEST_F(SaverThread, SettledSizeChangeRestartsDrawingAtTheNewSize) {
    create();
    send(MessageKind::EraseBackground);
    ASSERT_TRUE(drawing());
    auto resize = [&](int32_t w, int32_t h) {
        Message m = makeMessage(MessageKind::Size);
        m.x = w;
        m.y = h;
        dispatchFrameMessage(frame, m);
    };
    auto settle = [&] {
        ASSERT_EQ(frame.timers.size(), 1u) << "one timer however many changes";
        Message m = makeMessage(MessageKind::Timer);
        m.timerId = frame.timers[0].id;
        dispatchFrameMessage(frame, m);
        EXPECT_TRUE(frame.timers.empty());
    };
    resize(200, 100);
    resize(300, 140);
    resize(160, 120);  // back where the surface is
    settle();
    EXPECT_TRUE(rt->drawThreadExists);
    EXPECT_EQ(scripted.closeCalls.load(), 0);

    resize(200, 100);
    resize(300, 140);
    settle();
    EXPECT_FALSE(rt->drawThreadExists);
    EXPECT_EQ(scripted.closeCalls.load(), 1);
    pump();  // the erase-background message that starts a fresh thread
    EXPECT_TRUE(drawing());
    EXPECT_EQ(rt->surface.width, 300);
    EXPECT_EQ(rt->surface.height, 140);
    EXPECT_EQ(rt->fw.surfaceWidth, 300);
}

TEST_F(SaverThread, ClosingStopsASuspendedSaverInTime) {
    create();
    send(MessageKind::EraseBackground);
    ASSERT_TRUE(drawing());
    send(MessageKind::KeyDown, vkF(5));
    ASSERT_TRUE(waitUntilSuspended(rt->drawWorker, 2000));
    const auto start = std::chrono::steady_clock::now();
    send(MessageKind::KeyDown, vkChar('X'));
    pump();  // the Close the default procedure posted
    EXPECT_FALSE(frame.alive);
    EXPECT_FALSE(rt->drawThreadExists);
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1500));
    EXPECT_EQ(scripted.closeCalls.load(), 1);
    EXPECT_FALSE(anyAbandonedWorkers());
}

TEST_F(SaverThread, BlankedSaverWaitsBlackForTheUser) {
    registry.setSetting("BlankTimeout", 0);
    create();
    send(MessageKind::EraseBackground);
    ASSERT_TRUE(waitFor([&] { return !drawThreadRunning(*rt); }));
    EXPECT_TRUE(rt->blanked);
    EXPECT_EQ(scripted.drawCalls.load(), 0);
    EXPECT_TRUE(frame.alive);
    EXPECT_FALSE(frame.holdInput.load()) << "the keyboard and pointer go back to the desktop";
    send(MessageKind::EraseBackground);  // only fills black: no new thread
    EXPECT_FALSE(drawThreadRunning(*rt));
    for (uint8_t p : rt->surface.pixels)
        ASSERT_EQ(p, kBlackSlot);
}

}  // namespace
}  // namespace vivix::test
