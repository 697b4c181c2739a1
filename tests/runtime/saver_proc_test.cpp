// The window procedure fed with synthetic messages: creation, the keys that end the saver and
// those that do not, the hot keys, the wake rules for mouse movement and the close path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "framework/sound_sync.h"
#include "palette/palette_engine.h"
#include "platform/shm.h"
#include "platform/window/virtual_keys.h"
#include "runtime/draw_thread.h"
#include "runtime_fixture.h"
#include "tests/platform/temp_folder.h"

namespace vivix::test {
namespace {

using SaverProc = RuntimeFixture;

// The settings are written before create() because the Create message is what reads them. The
// second half checks that destroying the window takes back both counts that creation raised.
TEST_F(SaverProc, CreationAttachesToTheBlockAndReadsTheSettings) {
    registry.setSetting("Speed", 5);
    registry.setSetting("DisableMouse", 1);
    // Moves the clock from the fixture's 100000 to 101234, so the check on startTick shows that it
    // was taken at creation and not when the runtime was initialised.
    advanceClock(rt->clock, 1234);
    create();
    // The reference is still read after destroySaverWindow, so the block has to stay mapped when
    // the window leaves it.
    SoundSyncBlock& b = *rt->block;
    EXPECT_EQ(b.saverCount, 1u);
    EXPECT_EQ(b.clientCount, 1u);
    EXPECT_EQ(b.adjustLevel, 1u);
    // Compared with 0 rather than with a number, so a new program version does not break the test.
    EXPECT_NE(b.programVersionMajor, 0);
    EXPECT_EQ(rt->speedThrottle.load(), 5u);
    EXPECT_TRUE(rt->mouseIgnored.load());
    EXPECT_EQ(rt->startTick, tickCount(rt->clock));
    EXPECT_TRUE(regKeyExists(registry.reg, RegRoot::CurrentUser, "Software\\Vivix"));
    destroySaverWindow(frame);
    EXPECT_EQ(b.saverCount, 0u);
    EXPECT_EQ(b.clientCount, 0u);
}

// Without a stored "Speed" the throttle is the processor's speed class, measured at creation.
TEST_F(SaverProc, MissingSpeedTakesTheProcessorSpeedClass) {
    // Replaced before creation, which is when the speed is measured. The fixed 266 keeps the
    // expected class 5 independent of the machine that runs the test.
    rt->store.hooks.processorMhz = [] { return 266u; };
    create();
    EXPECT_EQ(rt->speedThrottle.load(), 5u);
    destroySaverWindow(frame);
}

TEST_F(SaverProc, ForeignBlockRefusesTheWindow) {
    // The process id keeps test runs that happen at the same time from opening each other's
    // mapping.
    const std::string name = "VivixRuntimeTest" + std::to_string(getpid());
    const std::string event = name + "Event";
    SharedMapping foreign;
    bool created = false;
    ASSERT_TRUE(openSharedMapping(name.c_str(), kSoundSyncBlockSize, foreign, &created));
    auto* block = static_cast<SoundSyncBlock*>(foreign.data);
    // The size is the right one, so just the version can be the reason for the refusal.
    block->blockSize = kSoundSyncBlockSize;
    block->blockVersion = 12;
    // The fixture starts with a private block; changing the options now still works because the
    // block is attached at Create, not in initSaverRuntime.
    rt->options.sharedBlock = true;
    rt->options.mappingName = name;
    rt->options.eventName = event;
    // Sent directly because create() asserts a result of 0, and here -1 is the expected one.
    Message m = send(MessageKind::Create);
    EXPECT_EQ(m.result, -1);
    EXPECT_NE(rt->startError.find("foreign size or version"), std::string::npos);
    // A refused saver must not have counted itself in a block whose layout it does not know. This
    // is read through the test's own mapping, so it has to come before the close.
    EXPECT_EQ(block->saverCount, 0u);
    closeSharedMapping(foreign);
    // The mapping and the event are removed by name so that they do not stay behind on the machine
    // after the test.
    removeSharedMapping(name.c_str());
    removeSharedEvent(event.c_str());
}

// A block that cannot be opened for another reason says that reason, not a foreign layout.
TEST_F(SaverProc, AnUnopenableBlockRefusesTheWindowWithItsReason) {
    test::TempFolder shared;
    chmod(shared.path.c_str(), 0755);  // a runtime folder others may enter
    // The variable has to stay in scope until Create has been handled, as its destructor ends the
    // override.
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", shared.path.c_str());
    rt->options.sharedBlock = true;
    rt->options.mappingName = "VivixRuntimeTestUnopenable";
    Message m = send(MessageKind::Create);
    EXPECT_EQ(m.result, -1);
    EXPECT_NE(rt->startError.find("could not be opened: the folder \"" + shared.path +
                                  "\" is not a private folder of this user"),
              std::string::npos)
        << rt->startError;
    EXPECT_EQ(rt->startError.find("foreign"), std::string::npos) << rt->startError;
}

// Esc pins the frame rate display instead of closing. closePosted() empties the queue, so the
// Close found after Q can come from that key alone.
TEST_F(SaverProc, EscDoesNotEndTheSaverAnUnassignedLetterDoes) {
    create();
    send(MessageKind::KeyDown, kVkEscape);
    EXPECT_FALSE(closePosted());
    EXPECT_FALSE(rt->closeRequested);
    EXPECT_TRUE(rt->overlays.fpsPinned.load());
    send(MessageKind::KeyDown, vkChar('Q'));
    EXPECT_TRUE(closePosted());
    EXPECT_TRUE(rt->closeRequested);
}

TEST_F(SaverProc, ButtonsAndSystemKeysEndTheSaver) {
    create();
    for (MessageKind k : {MessageKind::LeftButtonDown, MessageKind::RightButtonDown,
                          MessageKind::MiddleButtonDown, MessageKind::SysKeyDown}) {
        // The window is created once for all four messages, so the flag is reset by hand;
        // otherwise the first message would make the later checks pass.
        rt->closeRequested = false;
        send(k);
        EXPECT_TRUE(closePosted());
        EXPECT_TRUE(rt->closeRequested);
    }
}

// The rows run in order on one saver and build on each other: Right expects the 0 that follows
// Left's -1, "- at 0" needs the throttle already lowered, and F11 at the end undoes F12. Inserting
// or moving a row can change what the next ones must expect.
TEST_F(SaverProc, HotKeysActOnTheBlockAndTheRecord) {
    create();
    SoundSyncBlock& b = *rt->block;
    struct Case {
        const char* what;
        int32_t vk;
        // 0 lets send() repeat vk here; the Shift rows need it, because both keys arrive as
        // kVkShift and differ in this field alone.
        int32_t sideVk;
        bool beeps;
        // A plain function pointer, so the lambdas in the table must not capture anything; they
        // get the record and the block as arguments.
        bool (*check)(SaverRuntime&, SoundSyncBlock&);
    } cases[] = {
        {"Left", kVkLeft, 0, false,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.keyHorizontal == -1; }},
        {"Right", kVkRight, 0, false,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.keyHorizontal == 0; }},
        {"Up", kVkUp, 0, false,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.keyVertical == 1; }},
        {"Down", kVkDown, 0, false,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.keyVertical == 0; }},
        {"7", vkChar('7'), 0, false,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.keyDigit == 7; }},
        {"S", vkChar('S'), 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.screenShotKey.load(); }},
        {"W", vkChar('W'), 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.wallpaperKey.load(); }},
        {"T", vkChar('T'), 0, true,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.overlays.namePinned.load(); }},
        {"+", kVkAdd, 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.speedThrottle.load() == 1; }},
        {"-", kVkSubtract, 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.speedThrottle.load() == 0; }},
        {"- at 0", kVkSubtract, 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.speedThrottle.load() == 0; }},
        {"main-row + (=)", kVkOemPlus, 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.speedThrottle.load() == 1; }},
        {"main-row -", kVkOemMinus, 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.speedThrottle.load() == 0; }},
        {"Tab", kVkTab, 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.fw.kindActive[kModuleRandom] == 1; }},
        {"Tab again", kVkTab, 0, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.fw.kindActive[kModuleRandom] == 0; }},
        {"left Shift", kVkShift, kVkLShift, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.fw.shiftState.load() == 2; }},
        {"right Shift", kVkShift, kVkRShift, false,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.fw.shiftState.load() == 1; }},
        {"F1", vkF(1), 0, true,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.snapshotRequest == 1; }},
        {"F2", vkF(2), 0, true,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.restartRequest == 1; }},
        {"F9", vkF(9), 0, true,
         [](SaverRuntime& r, SoundSyncBlock&) { return r.mouseIgnored.load(); }},
        {"F11 at 1", vkF(11), 0, true,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.adjustLevel == 1; }},
        {"F12", vkF(12), 0, true,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.adjustLevel == 2; }},
        {"F11", vkF(11), 0, true,
         [](SaverRuntime&, SoundSyncBlock& b) { return b.adjustLevel == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The beep counter runs on through the whole table, so each row compares the difference.
        const int beepsBefore = gBeeps;
        send(MessageKind::KeyDown, c.vk, c.sideVk);
        EXPECT_TRUE(c.check(*rt, b));
        EXPECT_EQ(gBeeps - beepsBefore, c.beeps ? 1 : 0);
        EXPECT_FALSE(closePosted()) << "a hot key never ends the saver";
    }
    // Set directly to reach the upper end without 19 key presses; F12 must leave 20 as it is, just
    // as F11 left 1 in the table.
    b.adjustLevel = 20;
    send(MessageKind::KeyDown, vkF(12));
    EXPECT_EQ(b.adjustLevel, 20u);

    // Releasing Shift and S ends what pressing them began.
    send(MessageKind::KeyUp, kVkShift, kVkRShift);
    // The table's last Shift row left the right key's state 1 here, and its S row left the
    // screenshot flag set.
    EXPECT_EQ(rt->fw.shiftState.load(), 0);
    send(MessageKind::KeyUp, vkChar('S'));
    EXPECT_FALSE(rt->screenShotKey.load());
}

TEST_F(SaverProc, PaletteHotKeysReachTheRunningEngine) {
    create();
    // The engine is reached through fw.palette, which is usable between startDrawing and
    // endDrawing, so the reference below must not be used after the latter.
    startDrawing(*rt);
    PaletteEngine& e = *rt->fw.palette;
    // Read first because F8 flips the sign of whatever direction is set; the test relies on no
    // particular start value.
    const int32_t direction = e.settings.controls[1][kPaletteDirection].value;
    send(MessageKind::KeyDown, vkF(8));
    EXPECT_EQ(e.settings.controls[1][kPaletteDirection].value, -direction);
    // Moves the time on so that an event tick equal to now can come just from F4 and not from the
    // start of the engine.
    advanceClock(rt->clock, 5000);
    send(MessageKind::KeyDown, vkF(4));
    for (int c = 0; c < kPaletteChannelCount; ++c)
        EXPECT_EQ(e.nextEventTick[size_t(c)].load(), tickCount(rt->clock));
    send(MessageKind::KeyDown, vkF(3));
    for (int c = 0; c < kPaletteChannelCount; ++c)
        EXPECT_EQ(e.settings.effect[size_t(c)], kEffectCustom);
    // F3 asks for a snapshot through the block, as F1 does, and additionally sets the flag for
    // storing the palette.
    EXPECT_EQ(rt->block->snapshotRequest, 1u);
    EXPECT_TRUE(rt->snapshotStoresPalette.load());
    EXPECT_EQ(gBeeps, 3);
    endDrawing(*rt);
    // Without an engine the palette keys only beep.
    send(MessageKind::KeyDown, vkF(8));
    EXPECT_EQ(gBeeps, 4);
}

// The moves before the reset take 3000 + 2000 + 330 + 10 = 5340 ms, so they stay inside the first
// 8 s. The pause in the middle matters: without a new count, the 30 moves before it and the 33
// after it would add up to more than is tolerated.
TEST_F(SaverProc, MouseJitterAfterAModeChangeIsTolerated) {
    create();
    rt->modeChanged = true;
    // The 8 s are measured from here, so the time spent on creation does not count.
    rt->startTick = tickCount(rt->clock);
    // True once a move ends the saver (the frame's own threshold then decides when it closes).
    auto move = [&](uint32_t afterMs) {
        // The time passes before the move is sent, so the argument is the gap since the previous
        // move. Emptying the queue keeps a Close posted by the frame from piling up.
        advanceClock(rt->clock, afterMs);
        send(MessageKind::MouseMove);
        closePosted();
        return rt->closeRequested;
    };
    // The first move after a pause only starts the count.
    EXPECT_FALSE(move(0));
    for (int i = 1; i <= 30; ++i)
        EXPECT_FALSE(move(100)) << "move " << i;
    // A pause of 2 s starts the count again.
    EXPECT_FALSE(move(2000));
    for (int i = 1; i <= 33; ++i)
        ASSERT_FALSE(move(10)) << "move " << i;
    EXPECT_TRUE(move(10)) << "the 34th move within 8 s ends the saver";

    // After the first 8 s only 4 moves are tolerated.
    rt->closeRequested = false;
    // This step both leaves the first 8 s and is long enough to count as a pause, so the move just
    // starts a new count. The next five pass and the sixth sets the request.
    EXPECT_FALSE(move(8000));
    for (int i = 1; i <= 5; ++i)
        ASSERT_FALSE(move(10)) << "move " << i;
    EXPECT_TRUE(move(10));
}

// Two parties decide here: the procedure sets closeRequested on the first move, while the frame
// posts Close once the pointer has gone far enough from its origin. With F9 neither happens.
TEST_F(SaverProc, MouseMovesWithoutAModeChangeUseTheFrameThreshold) {
    create();
    send(MessageKind::MouseMove);
    EXPECT_TRUE(rt->closeRequested);
    EXPECT_FALSE(closePosted()) << "the first position is only the origin";
    Message far = makeMessage(MessageKind::MouseMove);
    far.x = 50;
    dispatchFrameMessage(frame, far);
    EXPECT_TRUE(closePosted());

    // Cleared so that the check below shows the ignored mouse leaves it alone.
    rt->closeRequested = false;
    send(MessageKind::KeyDown, vkF(9));  // mouse ignored
    dispatchFrameMessage(frame, far);
    EXPECT_FALSE(rt->closeRequested);
    EXPECT_FALSE(closePosted());
}

// Each row creates its own window and sends Close straight to the frame. Just the first row keeps
// the window, and the saver count in the block shows whether it was really taken down.
TEST_F(SaverProc, CloseNeedsARequestUnlessInPreviewOrAWindow) {
    struct Case {
        const char* what;
        bool preview;
        FrameMode mode;
        bool closeRequested;
        bool forced;
        bool closes;
    } cases[] = {
        {"nobody asked", false, FrameMode::FullScreen, false, false, false},
        {"a key asked", false, FrameMode::FullScreen, true, false, true},
        {"the frame ends regardless", false, FrameMode::FullScreen, false, true, true},
        {"preview: the default procedure", true, FrameMode::Child, false, false, true},
        {"close button of an ordinary window", false, FrameMode::Window, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt->options.previewMode = c.preview;
        frame.options.mode = c.mode;
        // A row that closed has left the frame dead, so it is revived before the next creation.
        frame.alive = true;
        create();
        // Set after create(), so that nothing done during creation can overwrite the row's value.
        rt->closeRequested = c.closeRequested;
        Message m = makeMessage(MessageKind::Close);
        m.forced = c.forced;
        dispatchFrameMessage(frame, m);
        EXPECT_EQ(frame.alive, !c.closes);
        EXPECT_EQ(rt->block->saverCount, c.closes ? 0u : 1u);
        // The surviving window is destroyed so that its saver is no longer counted when the next
        // row expects exactly 1 or 0.
        if (frame.alive)
            destroySaverWindow(frame);
    }
}

TEST_F(SaverProc, DisplayFileOnTheCommandLineIsTestRunAndRemovedAfterwards) {
    // A display file to open: a copy of the default display the first start makes.
    startDrawing(*rt);
    endDrawing(*rt);
    const std::string file = registry.folder + "/mine.VVX";
    std::filesystem::copy_file(displayFilePath(rt->store, "[D] Cyclic"), file);
    // A folder with the extension of a display file: the name exists, but there is no file to
    // open, so it must not start a test run.
    std::filesystem::create_directory(registry.folder + "/folder.VVX");
    struct Case {
        std::string displayFile, extraWord;
        bool testRun;
    } cases[] = {
        {registry.folder + "/folder.VVX", "", false},
        {registry.folder + "/missing.VVX", "", false},
        {"/S", file, true},  // a path split at a blank: the word after it names the file
        {file, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayFile + " " + c.extraWord);
        // Names a display other than the copied Cyclic one, so both the switch to the test display
        // and the return afterwards can be seen.
        registry.setString("Active", "[D] Bezier");
        rt->options.displayFile = c.displayFile;
        rt->options.extraWord = c.extraWord;
        frame.alive = true;
        create();
        EXPECT_EQ(rt->testRun, c.testRun);
        EXPECT_EQ(registry.setting("Active"),
                  c.testRun ? "Testing Current Settings" : "[D] Bezier");
        if (c.testRun) {
            startDrawing(*rt);
            EXPECT_EQ(rt->store.display.name, "Testing Current Settings");
            // The copied file holds a Cyclic display, so an instance in this list shows that its
            // content was loaded and not the active Bezier display.
            EXPECT_NE(rt->fw.moduleLists[kModuleCyclic], nullptr);
            endDrawing(*rt);
        }
        destroySaverWindow(frame);
        // Destroying the window ends the test run: the former active name is back and the
        // temporary display's file is gone. For the rows without a test run nothing may have
        // changed.
        EXPECT_EQ(registry.setting("Active"), "[D] Bezier");
        EXPECT_FALSE(
            std::filesystem::exists(displayFilePath(rt->store, "Testing Current Settings")));
    }
}

TEST_F(SaverProc, FaultInTheProcedureLeavesItsBreadcrumbAndEndsTheLoop) {
    create();
    // Replaced after creation so that just the key press fails. F1 beeps, which makes the hook
    // throw inside the procedure.
    rt->beepHook = [](SaverRuntime&) { throw std::runtime_error("window thread failure"); };
    Message m = makeMessage(MessageKind::KeyDown);
    m.vk = m.sideVk = vkF(1);
    // Called directly and not through send(), so both key fields are filled by hand above. The
    // exception must not come out of this call; it returns true like a handled message.
    EXPECT_TRUE(screenSaverProc(*rt, frame, m));
    EXPECT_EQ(registry.setting("Exception"), "ScreenSaverProc");
    // The queue is guarded by this lock, as in closePosted(); the test reads it directly because
    // it needs the message's result as well as its kind.
    std::lock_guard<std::mutex> g(frame.postLock);
    ASSERT_FALSE(frame.posted.empty());
    EXPECT_EQ(frame.posted.back().kind, MessageKind::Quit);
    EXPECT_EQ(frame.posted.back().result, 43);
}

// True means the message goes no further, which holds for losing activation alone; gaining it
// returns false and is left to the frame's default handling.
TEST_F(SaverProc, DeactivationIsSwallowed) {
    create();
    Message m = makeMessage(MessageKind::Activate);
    m.active = false;
    EXPECT_TRUE(screenSaverProc(*rt, frame, m));
    m.active = true;
    EXPECT_FALSE(screenSaverProc(*rt, frame, m));
}

}  // namespace
}  // namespace vivix::test
