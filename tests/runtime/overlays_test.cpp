// The overlay boxes on a headless surface and a virtual clock: their places and position tests,
// their timing, the T and Esc pins, the slogan's "~", the stored frame rate, and a real module
// drawing around a shown box without touching it.
#include "runtime/overlays.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/module_kind.h"
#include "framework/sound_sync.h"
#include "platform/registry.h"
#include "platform/surface/edges.h"
#include "platform/surface/font.h"
#include "platform/surface/text.h"
#include "platform/window/messages.h"
#include "platform/window/saver_window.h"
#include "platform/window/virtual_keys.h"
#include "runtime/display_link.h"
#include "runtime/draw_thread.h"
#include "runtime/saver_proc.h"
#include "runtime/saver_runtime.h"
#include "store/settings_key.h"

namespace vivix {
namespace {

constexpr uint32_t kStartMs = 1000;

// A registry in a temporary folder with the settings key created.
struct SettingsRegistry {
    std::string folder;
    Registry reg;
    Store store;
    SettingsRegistry() {
        char pattern[] = "/tmp/vivix-overlays-XXXXXX";
        folder = mkdtemp(pattern);
        openRegistry(reg, folder + "/registry.sqlite");
        store.registry = &reg;
        initSettingsKey(store);
    }
    ~SettingsRegistry() {
        closeRegistry(reg);
        std::filesystem::remove_all(folder);
    }
};

// A saver record with a surface of its own, set up for the overlays as the drawing start does.
struct OverlayHarness {
    SaverRuntime rt;

    void start(int32_t width, int32_t height, Registry* registry = nullptr,
               SaverFrame* frame = nullptr) {
        SaverOptions options;
        options.sharedBlock = false;
        options.paletteThread = false;
        options.adjustPriorities = false;
        options.registry = registry;
        initSaverRuntime(rt, options, true, kStartMs);
        rt.frame = frame;
        initSurface(rt.surface, width, height);
        initDrawContext(rt.dc, rt.surface);
        rt.fw.surfaceDc = &rt.dc;
        rt.fw.surfaceWidth = width;
        rt.fw.surfaceHeight = height;
        readSlogan(rt);
        setupOverlays(rt);
    }
    ~OverlayHarness() { finishSaverRuntime(rt); }

    // The overlay steps of one frame, then `ms` of time.
    void frame(uint32_t ms = 10) {
        drawTrackInfoBox(rt);
        drawDisplayNameBox(rt);
        drawSloganBox(rt);
        drawFrameRateBox(rt);
        advanceClock(rt.clock, ms);
    }
    void framesFor(uint32_t ms, uint32_t step = 10) {
        for (uint32_t t = 0; t < ms; t += step)
            frame(step);
    }
    void setName(const char* name) { setRunningDisplayName(rt, name); }
    void startTrack(uint32_t number, const char* line1) {
        SoundSyncBlock& b = *rt.block;
        b.soundRunning = 1;
        b.trackNumber = number;
        setBlockText(b.infoLine1, sizeof b.infoLine1, line1);
        setBlockText(b.infoLine2, sizeof b.infoLine2, "Second line");
        setBlockText(b.infoLine3, sizeof b.infoLine3, "3:41");
    }
    bool shown(int box) const { return rt.fw.overlays[size_t(box)].shown; }
    Rect rectOf(int box) const {
        const OverlayBox& b = rt.fw.overlays[size_t(box)];
        return Rect{b.left, b.top, b.right, b.bottom};
    }
    uint8_t pixel(int32_t x, int32_t y) const {
        return rt.surface.pixels[size_t(y) * size_t(rt.surface.width) + size_t(x)];
    }
    // Pixels of the rectangle that are not black.
    int lit(const Rect& r) const {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += pixel(x, y) != kBlackSlot;
        return n;
    }
    int litAll() const { return lit(Rect{0, 0, rt.surface.width, rt.surface.height}); }
    // Every box wanted at once: track, name, slogan and pinned frame rate.
    void wantAllBoxes() {
        rt.settings.showTrackInfo = 1;
        rt.settings.titleSeconds = 5;
        startTrack(1, "Artist - Title");
        setName("Gallery");
        std::snprintf(rt.overlays.sloganText, kSloganSize, "%s", "Keep calm");
        rt.overlays.sloganPending = true;
        rt.overlays.fpsPinned.store(true);
    }
};

TEST(Overlays, PositionTestsDecideWhichBoxesFitTheWindow) {
    struct Case {
        int32_t width, height;
        bool track, name, slogan, fps;
    };
    const Case cases[] = {
        {640, 480, true, true, true, true},
        {640, 96, false, false, false, false},   // under about 100 pixels high: nothing fits
        {640, 120, false, true, true, true},     // the track box needs three lines' height
        {120, 480, false, false, false, false},  // too narrow for any box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        OverlayHarness o;
        o.start(c.width, c.height);
        o.wantAllBoxes();
        o.frame();
        o.frame();
        EXPECT_EQ(o.shown(kTrackBox), c.track);
        EXPECT_EQ(o.shown(kNameBox), c.name);
        EXPECT_EQ(o.shown(kSloganBox), c.slogan);
        EXPECT_EQ(o.shown(kFpsBox), c.fps);
        if (!c.track && !c.name && !c.slogan && !c.fps) {
            EXPECT_EQ(o.litAll(), 0);
        }
    }
}

TEST(Overlays, BoxesSitInTheirCornersFramedAroundTheText) {
    OverlayHarness o;
    o.start(640, 480);
    o.wantAllBoxes();
    o.frame();
    o.frame();
    const Rect track = o.rectOf(kTrackBox), name = o.rectOf(kNameBox);
    const Rect slogan = o.rectOf(kSloganBox), fps = o.rectOf(kFpsBox);
    const int32_t h = kStockFontLineHeight;
    EXPECT_EQ(track.left, 0);
    EXPECT_EQ(track.bottom, 480);
    EXPECT_EQ(track.top, 480 - (3 * h + 44));
    EXPECT_EQ(name.top, 0);
    EXPECT_EQ(name.bottom, h + 44);
    EXPECT_EQ(name.left + name.right, 640);  // centred
    EXPECT_EQ(slogan.right, 640);
    EXPECT_EQ(slogan.bottom, 480);
    EXPECT_EQ(slogan.top, 480 - (h + 44));
    EXPECT_EQ(fps.right, 640);
    EXPECT_EQ(fps.top, 0);
    // The frame: the sunken edge's dark top left and light bottom right, the button face inside,
    // the groove 6 pixels in, black text somewhere in the middle.
    EXPECT_EQ(o.pixel(slogan.left, slogan.top), kButtonShadowSlot);
    EXPECT_EQ(o.pixel(slogan.right - 1, slogan.bottom - 1), kButtonHighlightSlot);
    EXPECT_EQ(o.pixel(slogan.left + 3, slogan.top + 3), kButtonFaceSlot);
    EXPECT_EQ(o.pixel(slogan.left + 6, slogan.top + 20), kButtonShadowSlot);
    EXPECT_EQ(o.pixel(slogan.left + 7, slogan.top + 20), kButtonHighlightSlot);
    const Rect inner{slogan.left + 12, slogan.top + 12, slogan.right - 12, slogan.bottom - 12};
    int black = 0;
    for (int32_t y = inner.top; y < inner.bottom; ++y)
        for (int32_t x = inner.left; x < inner.right; ++x)
            black += o.pixel(x, y) == kBlackSlot;
    EXPECT_GT(black, 10);
    // Nothing outside the four boxes was painted.
    const int inBoxes = o.lit(track) + o.lit(name) + o.lit(slogan) + o.lit(fps);
    EXPECT_EQ(o.litAll(), inBoxes);
}

// On a screen of twice the standard density the boxes, their frames and their text are twice as
// large; at scale 1 nothing changes (the test above).
TEST(Overlays, BoxesAndTheirTextFollowTheDesktopScale) {
    OverlayHarness o;
    SaverOptions options;
    options.sharedBlock = false;
    options.overlayScale = 2.0f;
    initSaverRuntime(o.rt, options, true, kStartMs);
    initSurface(o.rt.surface, 1280, 960);
    initDrawContext(o.rt.dc, o.rt.surface);
    o.rt.fw.surfaceWidth = 1280;
    o.rt.fw.surfaceHeight = 960;
    setupOverlays(o.rt);
    o.rt.settings.titleSeconds = 5;
    o.setName("Gallery");
    o.frame();
    ASSERT_TRUE(o.shown(kNameBox));
    const Rect name = o.rectOf(kNameBox);
    const int32_t lineHeight = getTextExtent(o.rt.dc, "Gallery").cy;
    EXPECT_NEAR(lineHeight, 2 * kStockFontLineHeight, 2);
    EXPECT_EQ(name.bottom, lineHeight + 2 * 44);
    EXPECT_EQ(name.left + name.right, 1280);
    // The groove sits 12 pixels in.
    EXPECT_EQ(o.pixel(name.left + 12, name.top + 30), kButtonShadowSlot);
    EXPECT_EQ(o.pixel(name.left + 13, name.top + 30), kButtonHighlightSlot);
}

TEST(Overlays, ShowNameShowsEachNewDisplayForItsSecondsAndLeavesBlack) {
    OverlayHarness o;
    o.start(640, 480);
    o.rt.settings.titleSeconds = 5;
    o.setName("Gallery");
    o.frame(0);
    ASSERT_TRUE(o.shown(kNameBox));
    const Rect first = o.rectOf(kNameBox);
    EXPECT_GT(o.lit(first), 0);
    o.framesFor(5000);  // up to exactly 5 s after it appeared: still there
    o.frame(1);
    EXPECT_TRUE(o.shown(kNameBox));
    o.frame();
    EXPECT_FALSE(o.shown(kNameBox));
    EXPECT_EQ(o.litAll(), 0);
    o.framesFor(3000);
    EXPECT_FALSE(o.shown(kNameBox));
    // The next display shows its own name, again for 5 s.
    o.setName("A much longer display name");
    o.frame();
    ASSERT_TRUE(o.shown(kNameBox));
    EXPECT_GT(o.rectOf(kNameBox).right - o.rectOf(kNameBox).left, first.right - first.left);
    o.framesFor(5100);
    EXPECT_FALSE(o.shown(kNameBox));
    EXPECT_EQ(o.litAll(), 0);
}

TEST(Overlays, TKeepsTheNameUpUntilPressedAgain) {
    OverlayHarness o;
    o.start(640, 480);
    o.rt.settings.titleSeconds = 0;
    o.setName("Gallery");
    o.frame();
    EXPECT_FALSE(o.shown(kNameBox));  // ShowName 0: no name
    o.rt.overlays.namePinned.store(true);
    o.frame();
    ASSERT_TRUE(o.shown(kNameBox));
    o.framesFor(60000, 1000);
    EXPECT_TRUE(o.shown(kNameBox));
    o.setName("Next");  // a display change while pinned shows the new name
    o.frame();
    EXPECT_TRUE(o.shown(kNameBox));
    EXPECT_EQ(o.rt.overlays.lastName, "Next");
    o.rt.overlays.namePinned.store(false);
    o.frame();
    EXPECT_FALSE(o.shown(kNameBox));
    EXPECT_EQ(o.litAll(), 0);
    o.frame();
    EXPECT_FALSE(o.shown(kNameBox));
}

TEST(Overlays, SloganIsReadOnceAndATildeMakesItStay) {
    struct Case {
        const char* stored;  // null: no value
        bool pending;
        const char* text;
        uint32_t holdMs;
    };
    const std::string longest(79, 'x'), tooLong(80, 'x');
    const Case cases[] = {
        {"Be calm", true, "Be calm", 6213}, {"Be calm~", true, "Be calm", 0xFFFFFF},
        {nullptr, false, "", 6213},         {longest.c_str(), true, longest.c_str(), 6213},
        {tooLong.c_str(), false, "", 6213},  // longer than the 80-byte buffer: not read
    };
    std::vector<uint8_t> plainPicture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
        SettingsRegistry settings;
        if (c.stored != nullptr)
            writeSettingsString(settings.store, "Slogan", c.stored);
        OverlayHarness o;
        o.start(640, 480, &settings.reg);
        EXPECT_EQ(o.rt.overlays.sloganPending, c.pending);
        EXPECT_STREQ(o.rt.overlays.sloganText, c.text);
        EXPECT_EQ(o.rt.overlays.sloganHoldMs, c.holdMs);
        if (!c.pending)
            continue;
        o.frame(0);
        ASSERT_TRUE(o.shown(kSloganBox));
        if (std::string(c.stored) == "Be calm") {
            plainPicture = o.rt.surface.pixels;
        } else if (std::string(c.stored) == "Be calm~") {
            EXPECT_EQ(o.rt.surface.pixels, plainPicture);  // drawn without the tilde
        }
        advanceClock(o.rt.clock, c.holdMs);
        o.frame();
        EXPECT_TRUE(o.shown(kSloganBox));
        o.frame();
        EXPECT_FALSE(o.shown(kSloganBox));
        EXPECT_FALSE(o.rt.overlays.sloganPending);
        EXPECT_EQ(o.litAll(), 0);
        o.framesFor(100);
        EXPECT_FALSE(o.shown(kSloganBox));  // shown once only
    }
}

TEST(Overlays, EscShowsTheFrameRateTopRightAndEscAgainRemovesIt) {
    OverlayHarness o;
    o.start(640, 480);
    SaverFrame window;
    Message esc = makeMessage(MessageKind::KeyDown);
    esc.vk = kVkEscape;
    esc.sideVk = kVkEscape;
    o.framesFor(1000);  // 100 frames in 1 s
    EXPECT_FALSE(o.shown(kFpsBox));
    EXPECT_TRUE(screenSaverProc(o.rt, window, esc));
    EXPECT_FALSE(o.rt.closeRequested);  // Esc does not end the saver
    o.frame();
    ASSERT_TRUE(o.shown(kFpsBox));
    EXPECT_EQ(o.rectOf(kFpsBox).right, 640);
    EXPECT_EQ(o.rectOf(kFpsBox).top, 0);
    EXPECT_EQ(o.rt.overlays.fps, 101u);  // 101 frames in the 1000 ms since the first
    const int first = o.lit(o.rectOf(kFpsBox));
    EXPECT_GT(first, 0);
    // Redrawn every frame: a slower frame changes the figure and the box follows.
    advanceClock(o.rt.clock, 2000);
    o.frame();
    EXPECT_TRUE(o.shown(kFpsBox));
    EXPECT_LT(o.rt.overlays.fps, 100u);
    EXPECT_EQ(o.litAll(), o.lit(o.rectOf(kFpsBox)));
    EXPECT_TRUE(screenSaverProc(o.rt, window, esc));
    o.frame();
    EXPECT_FALSE(o.shown(kFpsBox));
    EXPECT_EQ(o.litAll(), 0);
}

TEST(Overlays, FrameRateIsStoredOnceAfterTwentySeconds) {
    SettingsRegistry settings;
    OverlayHarness o;
    o.start(640, 480, &settings.reg);
    int32_t stored = -1;
    o.framesFor(20000, 20);  // 50 frames a second, up to exactly 20 s after the first
    o.frame();
    EXPECT_FALSE(readSettingsNumber(settings.store, "FPS", stored));
    o.frame();
    ASSERT_TRUE(readSettingsNumber(settings.store, "FPS", stored));
    EXPECT_EQ(stored, 50);
    uint32_t type = 0;
    uint32_t size = 0;
    RegKey key = settingsKey(settings.store);
    EXPECT_EQ(regQueryValue(settings.reg, key, "FPS", &type, nullptr, &size), kRegOk);
    EXPECT_EQ(type, kRegDword);
    EXPECT_EQ(size, 4u);
    // Not again, however the rate changes.
    writeSettingsNumber(settings.store, "FPS", 0, kRegDword);
    o.framesFor(30000, 5);
    ASSERT_TRUE(readSettingsNumber(settings.store, "FPS", stored));
    EXPECT_EQ(stored, 0);
}

TEST(Overlays, TrackInformationShowsEachNewTrackWhenShowInfoIsSet) {
    OverlayHarness o;
    o.start(640, 480);
    o.rt.settings.showTrackInfo = 1;
    o.startTrack(7, "Artist - Title");
    o.frame();
    ASSERT_TRUE(o.shown(kTrackBox));
    EXPECT_GT(o.lit(o.rectOf(kTrackBox)), 0);
    o.framesFor(4200);
    EXPECT_FALSE(o.shown(kTrackBox));
    EXPECT_EQ(o.litAll(), 0);
    o.startTrack(8, "");  // no first line: nothing drawn
    o.frame();
    EXPECT_EQ(o.litAll(), 0);
    o.rt.settings.showTrackInfo = 0;
    o.startTrack(9, "Another");
    o.frame();
    EXPECT_FALSE(o.shown(kTrackBox));
    EXPECT_EQ(o.litAll(), 0);
}

TEST(Overlays, FullScreenWindowIsCountedOncePerWindow) {
    struct Case {
        bool haveFrame;
        FrameMode mode;
        uint32_t count;
    };
    const Case cases[] = {
        {true, FrameMode::FullScreen, 1},
        {true, FrameMode::Child, 0},
        {false, FrameMode::FullScreen, 0},  // headless run: no window at all
    };
    for (const Case& c : cases) {
        OverlayHarness o;
        SaverFrame window;
        window.options.mode = c.mode;
        o.start(320, 240, nullptr, c.haveFrame ? &window : nullptr);
        setupOverlays(o.rt);  // Delete restarts the drawing thread, which sets up again
        EXPECT_EQ(o.rt.block->fullScreenCount.get(), c.count);
        EXPECT_EQ(o.rt.overlays.fullScreen, c.count == 1);
        o.rt.frame = nullptr;
    }
}

TEST(Overlays, BezierDrawingAroundAShownBoxLeavesItsPixelsAlone) {
    OverlayHarness o;
    SaverOptions options;
    options.sharedBlock = false;
    options.paletteThread = false;
    options.adjustPriorities = false;
    options.renderKind = kModuleBezier;
    options.renderSets = {{"Width", 40}, {"Beziers", 8}, {"Speed", 40}};
    initSaverRuntime(o.rt, options, true, kStartMs);
    initSurface(o.rt.surface, 320, 240);
    o.rt.settings.titleSeconds = 120;
    o.rt.overlays.fpsPinned.store(true);
    startDrawing(o.rt);
    ASSERT_EQ(runFrame(o.rt), FrameOutcome::Drawn);
    ASSERT_TRUE(o.shown(kNameBox));
    const Rect box = o.rectOf(kNameBox);
    std::vector<uint8_t> before;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            before.push_back(o.pixel(x, y));
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(runFrame(o.rt), FrameOutcome::Drawn);
        advanceClock(o.rt.clock, 10);
        stepLockStepPalette(o.rt);
    }
    std::vector<uint8_t> after;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            after.push_back(o.pixel(x, y));
    EXPECT_EQ(after, before);
    // The curves did reach the box's rows on both sides of it.
    EXPECT_GT(o.lit(Rect{0, box.top, box.left, box.bottom}), 0);
    EXPECT_GT(o.lit(Rect{box.right, box.top, 320, box.bottom}), 0);
    EXPECT_GT(o.litAll(), 320 * 240 / 4);
    endDrawing(o.rt);
}

}  // namespace
}  // namespace vivix
