// The frame's message loop and default procedure, run headless.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/window/saver_window.h"
#include "platform/window/termination.h"
#include "platform/window/virtual_keys.h"

using namespace vivix;

namespace {

// A window procedure that records what it sees, posts `script` on Create and swallows the keys
// in `swallow`.
struct Recorder {
    std::vector<Message> seen;
    // Posted in order while Create is handled; the loop still erases the background before it
    // reaches them.
    std::vector<Message> script;
    std::vector<int32_t> swallow;
    int32_t createResult = 0;
    int timerTicks = 0;
};

// Returning true marks a message as handled, while false leaves it to the frame's default
// procedure, which turns input into Close. Recording comes before that choice, so swallowed keys
// appear in `seen` too.
bool recordProc(void* context, SaverFrame& f, Message& m) {
    auto& r = *static_cast<Recorder*>(context);
    r.seen.push_back(m);
    switch (m.kind) {
        case MessageKind::Create:
            m.result = r.createResult;
            for (const Message& s : r.script)
                postFrameMessage(f, s);
            return true;
        case MessageKind::KeyDown:
            return std::find(r.swallow.begin(), r.swallow.end(), m.vk) != r.swallow.end();
        case MessageKind::Timer:
            // The third tick posts quit code 7, which runSaverFrame then returns.
            if (++r.timerTicks == 3)
                postFrameQuit(f, 7);
            return true;
        default:
            return false;
    }
}

Message key(int32_t vk) {
    Message m = makeMessage(MessageKind::KeyDown);
    m.vk = m.sideVk = vk;
    return m;
}

Message move(int32_t x, int32_t y) {
    Message m = makeMessage(MessageKind::MouseMove);
    m.x = x;
    m.y = y;
    return m;
}

std::vector<MessageKind> kinds(const Recorder& r) {
    std::vector<MessageKind> k;
    for (const Message& m : r.seen)
        k.push_back(m.kind);
    return k;
}

// Returns the loop's exit code. The frame is opened and run in one go, so a test that needs a
// timer has to open its own.
int runHeadless(Recorder& r, bool ignoreInput = false) {
    SaverFrame f;
    std::string error;
    FrameOptions o;
    o.mode = FrameMode::Headless;
    o.width = 32;
    o.height = 24;
    o.ignoreInput = ignoreInput;
    EXPECT_TRUE(openSaverFrame(f, o, error)) << error;
    int code = runSaverFrame(f, recordProc, &r);
    closeSaverFrame(f);
    return code;
}

using K = MessageKind;

}  // namespace

// The mouse is measured from its first position: (101, 102) is 1 and 2 away and passes, (100, 104)
// is 4 away and closes. That last move is just 1 and 2 from the one before it, so comparing
// neighbouring moves would miss it.
TEST(SaverFrame, InputEndsTheSaverThroughClose) {
    struct Case {
        const char* what;
        std::vector<Message> script;
    };
    Message button = makeMessage(K::RightButtonDown);
    Message sys = makeMessage(K::SysKeyDown);
    const Case cases[] = {
        {"key", {key('Q')}},
        {"system key", {sys}},
        {"button", {button}},
        {"mouse beyond the threshold", {move(100, 100), move(101, 102), move(100, 104)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        r.script = c.script;
        EXPECT_EQ(runHeadless(r), 0);
        std::vector<K> want = {K::Create, K::EraseBackground};
        for (const Message& m : c.script)
            want.push_back(m.kind);
        want.push_back(K::Close);
        want.push_back(K::Destroy);
        EXPECT_EQ(kinds(r), want);
    }
}

// The move to (13, 7) lies 3 from (10, 10) on both axes, which still counts as jitter.
TEST(SaverFrame, SwallowedKeysSmallMovesAndPreviewInputKeepItRunning) {
    Recorder r;
    r.swallow = {kVkEscape, kVkF1};
    // Jitter within the threshold, then keys the procedure keeps, then a timer ends the loop.
    r.script = {move(10, 10), move(13, 7), key(kVkEscape), key(kVkF1)};
    SaverFrame f;
    std::string error;
    FrameOptions o;
    o.mode = FrameMode::Headless;
    ASSERT_TRUE(openSaverFrame(f, o, error));
    // Set between opening and running, because nothing in this script ends the loop.
    setFrameTimer(f, 5, 1);
    EXPECT_EQ(runSaverFrame(f, recordProc, &r), 7);
    closeSaverFrame(f);
    EXPECT_EQ(r.timerTicks, 3);
    for (const Message& m : r.seen)
        EXPECT_NE(m.kind, K::Close);

    // A preview ignores input altogether.
    Recorder preview;
    preview.script = {key('Q'), makeMessage(K::LeftButtonDown), move(0, 0), move(500, 500)};
    // Input cannot end a preview, so the script needs its own Quit to stop the loop.
    Message quit = makeMessage(K::Quit);
    preview.script.push_back(quit);
    EXPECT_EQ(runHeadless(preview, true), 0);
    for (const Message& m : preview.seen)
        EXPECT_NE(m.kind, K::Close);
}

// A create result of -1 gives exit code 1, with no background erased and neither Close nor Destroy
// sent.
TEST(SaverFrame, FailedCreateEndsAtOnce) {
    Recorder r;
    r.createResult = -1;
    EXPECT_EQ(runHeadless(r), 1);
    EXPECT_EQ(kinds(r), std::vector<K>{K::Create});
}

// The handler must be installed before the signal is raised, as SIGTERM would otherwise end the
// test process. The request is already pending when the loop starts, yet Create and
// EraseBackground still come first.
TEST(SaverFrame, TerminationSignalForcesCloseAndDestroy) {
    installTerminationHandler();
    Recorder r;
    std::raise(SIGTERM);
    EXPECT_EQ(runHeadless(r), 0);
    // The request outlives the frame and has to be cleared so that it does not reach later tests
    // in this process.
    clearTerminationRequest();
    ASSERT_EQ(kinds(r), (std::vector<K>{K::Create, K::EraseBackground, K::Close, K::Destroy}));
    // Index 2 is the Close, which the sequence asserted above guarantees to exist.
    EXPECT_TRUE(r.seen[2].forced);
}
