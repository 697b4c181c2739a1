#include "runtime/overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/render_target.h"
#include "framework/sound_sync.h"
#include "platform/surface/draw.h"
#include "platform/surface/edges.h"
#include "platform/surface/font.h"
#include "platform/surface/text.h"
#include "platform/window/saver_window.h"
#include "runtime/saver_runtime.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

// Space between the text and the box's outer edge, per side (the three edges and a margin).
constexpr int32_t kBoxPadX = 29;
constexpr int32_t kBoxPadY = 22;

// A length of the box layout in pixels at the desktop's scale (1 at 96 dpi: as it stands; see
// docs/DEVIATIONS.md, "High-DPI screens").
int32_t px(const SaverRuntime& rt, int32_t length) {
    return int32_t(std::lround(float(length) * rt.overlays.scale));
}

// Ticks are compared plainly, as the original did: the two reserved expiry values are never
// "past", and a box whose expiry was set to 0 is past at once.
bool isPast(uint32_t now, uint32_t tick) {
    return now > tick;
}

// Sets a box's expiry and keeps the framework's clip flag in step with it.
void setExpiry(SaverRuntime& rt, int box, uint32_t until) {
    rt.overlays.until[box] = until;
    rt.fw.overlays[size_t(box)].shown = until != kBoxNotShown;
}

// Draws the box when its place passes the box's position test, else marks it not shown.
void showBox(SaverRuntime& rt, int box, const Rect& rect, bool fits, std::string_view text) {
    if (fits)
        drawBox(rt, box, rect, text);
    else
        setExpiry(rt, box, kBoxNotShown);
}

// A box of one line: its text extent in the selected font.
TextSize extentOf(SaverRuntime& rt, std::string_view text) {
    return getTextExtent(*rt.overlays.overlayDc, text);
}

// Seconds as milliseconds, saturating below the reserved expiry values.
uint32_t secondsToMs(int32_t seconds) {
    const uint64_t ms = uint64_t(seconds < 0 ? 0 : seconds) * 1000u;
    return ms >= kBoxNoLimit ? kBoxNoLimit - 1 : uint32_t(ms);
}

}  // namespace

void readSlogan(SaverRuntime& rt) {
    OverlayState& o = rt.overlays;
    o.sloganPending = readSettingsValue(rt.store, "Slogan", kRegString, o.sloganText, kSloganSize);
    o.sloganText[kSloganSize - 1] = '\0';
    o.sloganHoldMs = kSloganHoldMs;
    const size_t len = std::strlen(o.sloganText);
    if (len > 0 && o.sloganText[len - 1] == '~') {
        o.sloganHoldMs = kSloganLongHoldMs;
        o.sloganText[len - 1] = '\0';
    }
}

void setupOverlays(SaverRuntime& rt) {
    OverlayState& o = rt.overlays;
    o.overlayDc = &rt.dc;
    o.overlayWindow = rt.frame;
    o.overlayRect = Rect{0, 0, rt.surface.width, rt.surface.height};
    // A full-screen frame spans the union of all displays: the whole virtual screen.
    const bool full = rt.frame != nullptr && rt.frame->options.mode == FrameMode::FullScreen;
    // Counted once per window: a drawing thread restarted by Delete sets up again (see
    // docs/DEVIATIONS.md, "Full-screen count").
    if (full && !o.fullScreen) {
        o.fullScreen = true;
        rt.block->fullScreenCount += 1;
    }
    o.scale = std::isfinite(rt.options.overlayScale) && rt.options.overlayScale > 1.0f
                  ? std::min(rt.options.overlayScale, 4.0f)
                  : 1.0f;
    if (o.scale == 1.0f) {
        selectObject(rt.dc, stockObject(StockObject::VariableFont));
    } else {
        // The stock face with its 13-pixel line scaled; the context owns it (a new drawing start
        // makes a fresh context).
        selectObject(rt.dc, createFontObject(rt.dc, px(rt, kStockFontLineHeight), ""));
    }
}

void drawBox(SaverRuntime& rt, int box, const Rect& rect, std::string_view text) {
    DrawContext* dc = rt.overlays.overlayDc;
    if (dc == nullptr)
        return;
    OverlayBox& b = rt.fw.overlays[size_t(box)];
    rt.overlays.boxText[box] = text;
    rt.overlays.covered[box] = false;
    b.left = rect.left;
    b.top = rect.top;
    b.right = rect.right;
    b.bottom = rect.bottom;
    Rect outer = rect;
    drawEdge(*dc, outer, EdgeKind::Sunken, kEdgeRect | kEdgeMiddle);
    const int32_t in8 = px(rt, 8), in6 = px(rt, 6);
    Rect raised{rect.left + in8, rect.top + in8, rect.right - in8, rect.bottom - in8};
    drawEdge(*dc, raised, EdgeKind::Raised, kEdgeRect);
    Rect etched{rect.left + in6, rect.top + in6, rect.right - in6, rect.bottom - in6};
    drawEdge(*dc, etched, EdgeKind::Etched, kEdgeRect);
    setBkMode(*dc, BkMode::Transparent);
    setTextColor(*dc, 0);
    drawTextCentered(
        *dc, Rect{rect.left + in8, rect.top + in8, rect.right - in8, rect.bottom - in8}, text);
    excludeOverlays(rt.fw, *dc);
}

void eraseBox(SaverRuntime& rt, int box) {
    DrawContext* dc = rt.overlays.overlayDc;
    if (dc == nullptr)
        return;
    resetClip(rt.fw, *dc);
    const OverlayBox& b = rt.fw.overlays[size_t(box)];
    if (b.right > b.left && b.bottom > b.top)
        patternFill(*dc, b.left, b.top, b.right - b.left, b.bottom - b.top, PatternOp::Blackness);
    setExpiry(rt, box, kBoxNotShown);
    excludeOverlays(rt.fw, *dc);
}

void noteOverlaysCovered(SaverRuntime& rt) {
    for (int box = 0; box < kOverlayBoxCount; ++box)
        rt.overlays.covered[box] = rt.overlays.until[box] != kBoxNotShown;
}

void redrawCoveredBoxes(SaverRuntime& rt) {
    OverlayState& o = rt.overlays;
    if (o.overlayDc == nullptr)
        return;
    for (int box = 0; box < kOverlayBoxCount; ++box) {
        if (!o.covered[box])
            continue;
        o.covered[box] = false;
        if (o.until[box] == kBoxNotShown)
            continue;
        const OverlayBox& b = rt.fw.overlays[size_t(box)];
        const std::string text = o.boxText[box];
        // Each box is drawn with the whole surface open; drawBox cuts every shown box out again.
        resetClip(rt.fw, *o.overlayDc);
        drawBox(rt, box, Rect{b.left, b.top, b.right, b.bottom}, text);
    }
}

void drawTrackInfoBox(SaverRuntime& rt) {
    OverlayState& o = rt.overlays;
    const SoundSyncBlock& block = *rt.block;
    if (o.overlayDc == nullptr || block.soundRunning == 0)
        return;
    const uint32_t now = tickCount(rt.clock);
    const uint32_t track = block.trackNumber;
    if (isPast(now, o.until[kTrackBox]) || track != o.lastTrack)
        eraseBox(rt, kTrackBox);
    if (rt.settings.showTrackInfo == 0 || track == o.lastTrack)
        return;
    setExpiry(rt, kTrackBox, now + kTrackHoldMs);
    o.lastTrack = track;
    const std::string lines[3] = {
        blockText(block.infoLine1, sizeof block.infoLine1),
        blockText(block.infoLine2, sizeof block.infoLine2),
        blockText(block.infoLine3, sizeof block.infoLine3),
    };
    if (lines[0].empty())
        return;
    int32_t widest = 0, lineHeight = 0;
    for (const std::string& line : lines) {
        const TextSize e = extentOf(rt, line);
        widest = std::max(widest, e.cx);
        lineHeight = std::max(lineHeight, e.cy);
    }
    const int32_t right = o.overlayRect.right, bottom = o.overlayRect.bottom;
    const Rect r{0, bottom - (3 * lineHeight + 2 * px(rt, kBoxPadY)), widest + 2 * px(rt, kBoxPadX),
                 bottom};
    showBox(rt, kTrackBox, r, r.top > px(rt, 50) && r.right < right - px(rt, 40),
            lines[0] + "\n" + lines[1] + "\n" + lines[2]);
}

void drawDisplayNameBox(SaverRuntime& rt) {
    OverlayState& o = rt.overlays;
    if (o.overlayDc == nullptr)
        return;
    const uint32_t now = tickCount(rt.clock);
    // ShowName is 0..120; a damaged negative value counts as 0, not shown (see
    // docs/DEVIATIONS.md, "ShowName").
    const int32_t seconds = std::max(rt.settings.titleSeconds, 0);
    const bool pinned = o.namePinned.load();
    const std::string& name = rt.store.display.name;
    // Unpinned since the box was pinned: erase it below, and only that.
    if (o.until[kNameBox] == kBoxNoLimit && !pinned) {
        setExpiry(rt, kNameBox, 0);
        o.eraseOnly = true;
    } else {
        // Nothing to show, or a pinned box already up with this name.
        if (seconds == 0 && !pinned)
            return;
        if (pinned && o.nameShown && name == o.lastName)
            return;
    }
    // Expired or another display: erase.
    if (isPast(now, o.until[kNameBox]) || name != o.lastName) {
        eraseBox(rt, kNameBox);
        o.nameShown = false;
        if (o.eraseOnly) {
            o.eraseOnly = false;
            return;
        }
    }
    // A timed box up with this name stays as it is.
    if (seconds > 0 && !pinned && name == o.lastName)
        return;
    // Show the name: pinned without a time limit, else for ShowName seconds.
    setExpiry(rt, kNameBox, pinned ? kBoxNoLimit : now + secondsToMs(seconds));
    const TextSize e = extentOf(rt, name);
    const int32_t half = o.overlayRect.right / 2;
    const Rect r{half - (e.cx / 2 + px(rt, kBoxPadX)), 0, half + (e.cx / 2 + px(rt, kBoxPadX)),
                 e.cy + 2 * px(rt, kBoxPadY)};
    showBox(rt, kNameBox, r, r.left >= px(rt, 51) && r.bottom < o.overlayRect.bottom - px(rt, 40),
            name);
    o.lastName = name;
    o.nameShown = true;
}

void drawSloganBox(SaverRuntime& rt) {
    OverlayState& o = rt.overlays;
    if (o.overlayDc == nullptr || !o.sloganPending)
        return;
    const uint32_t now = tickCount(rt.clock);
    if (isPast(now, o.until[kSloganBox])) {
        eraseBox(rt, kSloganBox);
        o.sloganPending = false;
    }
    if (!isPast(now, o.sloganDue))
        return;
    o.sloganDue = 0xFFFFFFFFu;
    setExpiry(rt, kSloganBox, now + o.sloganHoldMs);
    const TextSize e = extentOf(rt, o.sloganText);
    const int32_t right = o.overlayRect.right, bottom = o.overlayRect.bottom;
    const Rect r{right - (e.cx + 2 * px(rt, kBoxPadX)), bottom - (e.cy + 2 * px(rt, kBoxPadY)),
                 right, bottom};
    showBox(rt, kSloganBox, r, r.top >= px(rt, 51) && r.left >= px(rt, 41), o.sloganText);
}

void drawFrameRateBox(SaverRuntime& rt) {
    OverlayState& o = rt.overlays;
    if (o.overlayDc == nullptr)
        return;
    const uint32_t now = tickCount(rt.clock);
    o.frameCount += 1;
    if (o.fpsStart == 0) {
        o.fpsStart = now;
    } else if (now != o.fpsStart) {
        // In 64 bits: frameCount * 1000 passes 2^32 after about 4.3 million frames (see
        // docs/DEVIATIONS.md, "Frame rate after long runs").
        o.fps = uint32_t(uint64_t(o.frameCount) * 1000u / (now - o.fpsStart));
    }
    if (!o.fpsStored && o.fpsStart != 0 && now - o.fpsStart > kFpsStoreAfterMs) {
        const uint32_t value = o.fps;
        writeSettingsValue(rt.store, "FPS", kRegDword, &value, sizeof value);
        o.fpsStored = true;
    }
    const bool pinned = o.fpsPinned.load();
    auto show = [&rt, &o] {
        char text[32];
        std::snprintf(text, sizeof text, "%lu FPS", static_cast<unsigned long>(o.fps));
        setExpiry(rt, kFpsBox, 0);
        const TextSize e = extentOf(rt, text);
        const int32_t right = o.overlayRect.right;
        const Rect r{right - (e.cx + 2 * px(rt, kBoxPadX)), 0, right, e.cy + 2 * px(rt, kBoxPadY)};
        showBox(rt, kFpsBox, r,
                r.left >= px(rt, 51) && r.bottom < o.overlayRect.bottom - px(rt, 40), text);
        o.fpsShown = true;
    };
    if (!isPast(now, o.until[kFpsBox]) && (o.fps == o.lastFps || !o.fpsShown)) {
        if (pinned && !o.fpsShown)
            show();
    } else {
        eraseBox(rt, kFpsBox);
        o.fpsShown = false;
        if (pinned)
            show();
    }
    o.lastFps = o.fps;
}

}  // namespace vivix
