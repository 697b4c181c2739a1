// Pinned renders: every built-in kind played headless through the saver runtime (store, frame
// loop, framework, module, surface) with a fixed seed on the virtual clock, and the last frame's
// surface bytes compared with a recorded hash. A change to a module, the framework's tile rules
// or the surface's pixel rules that moves a single pixel fails here; the failure prints the new
// hash, so a deliberate change updates its row (and the commit says which rule moved it).
// VIVIX_RENDER_HASHES_OUT=folder writes every case's last frame there as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/control_source.h"
#include "framework/module_lists.h"
#include "modules/builtin_kinds.h"
#include "platform/surface/image_file.h"
#include "runtime/draw_thread.h"
#include "runtime/saver_runtime.h"
#include "runtime_fixture.h"
#include "sequencing/sequencing_kinds.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"

namespace vivix {
namespace {

// One control of the rendered instance: its value and the source that drives it.
struct Setting {
    // Matched by exact text against the names the module declares, so case, spaces and suffixes
    // such as "Sides (2)" count; a name that matches none fails the case instead of being skipped.
    const char* control;
    int32_t value;
    // Rows that give just a name and a value leave this and the range at their defaults, which
    // writes a set value and leaves the declared range alone.
    int32_t source = kSourceSet;
    int32_t rangeLo = 0;  // with rangeHi: the range of a driven control (both 0: as declared)
    int32_t rangeHi = 0;
};

// Rows fill the fields by position, so a new field belongs at the end with a default, or each row
// has to change. The Bitmap rows write -1 for beneath just to reach path.
struct RenderCase {
    // It also becomes the PNG's file name, so it must not hold a slash, and two rows of one name
    // would write the same picture. The Random row is the exception: its display and picture take
    // kRandomDisplayName, and this text just labels its failures.
    const char* name;  // also the saved display's name
    int32_t kind;      // -1: the Random display over the default displays
    std::vector<Setting> settings;
    // The hash covers just the last of these frames, yet the earlier ones shape it through the
    // trails and motion they leave behind. Changing the count therefore needs a new hash, even
    // when no drawing rule has changed.
    uint32_t frames;
    // Computed from palette slot numbers, not from colours, so a change that alters a slot's
    // colour but leaves the slots in the surface alone does not show here.
    uint64_t hash;
    int32_t beneath = -1;   // a kind whose instance, as declared, plays with the case's own
    const char* path = "";  // the instance's "Path", under the source folder when not empty
};

// The surface is 96 x 72 = 6912 pixels, small enough to play all the rows quickly. The recorded
// hashes hold for this size alone, and the lit-pixel limit in the test is derived from it.
constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 72;
// Handed to initSaverRuntime in the place where RuntimeFixture passes 100000 for its virtual
// clock, so it sets the starting tick as well. Another value gives other renders and makes the
// recorded hashes useless.
constexpr uint32_t kSeed = 4242;

// FNV-1a over the surface's palette slots.
uint64_t hashPixels(const std::vector<uint8_t>& pixels) {
    // The recorded hashes depend on this exact starting value and on the multiplier below;
    // changing either means recording the whole table again. An empty pixel vector would return
    // this value unchanged.
    uint64_t h = 1469598103934665603ull;
    for (uint8_t p : pixels) {
        // The byte is mixed into the low eight bits first and the multiplication then spreads it
        // upwards, wrapping modulo 2^64 as unsigned arithmetic does. Since each pixel multiplies
        // the running value, even slot 0 counts and the same pixels in another order give another
        // hash.
        h ^= p;
        h *= 1099511628211ull;
    }
    return h;
}

// Saves the case's display (one instance of its kind with its settings) under the case's name,
// or for the Random case the first start's default displays and Random display.
bool saveCaseDisplay(test::TempRegistry& home, const RenderCase& c, std::string& displayName) {
    // The maker frees its instances when this function returns, so the later render sees nothing
    // but what was saved into the registry and its home folder. That makes each case pass through
    // saving and loading as well as drawing.
    test::DisplayMaker maker(home.reg);
    // A negative kind takes the whole set-up from the first start; settings, beneath and path are
    // not looked at here, so a Random row has no use for them.
    if (c.kind < 0) {
        prepareFirstStart(maker.store);
        displayName = kRandomDisplayName;
        return true;
    }
    // The test on beneath comes first so that the default -1 adds nothing and is no failure. The
    // instance is added ahead of the case's own and gets no settings, so it plays with its
    // declared values.
    if (c.beneath >= 0 && addModuleInstance(maker.fw, c.beneath) == nullptr)
        return false;
    ModuleInstance* m = addModuleInstance(maker.fw, c.kind);
    if (m == nullptr)
        return false;
    // Settings are applied in row order and a repeated control is overwritten. "Vortex 2x2 type 2
    // live" first sets "X Tiling" to 2, then to 1 with kSourceOscFast over 1 to 3, and the second
    // entry is the one that is saved. A later entry without a range would keep the range of the
    // earlier one.
    for (const Setting& s : c.settings) {
        int slot = -1;
        // The condition slot < 0 ends the search at the first match. Slots that the module did not
        // declare are passed over, and the std::string makes the comparison one of text rather
        // than of pointers.
        for (int i = 0; i < kControlSlotCount && slot < 0; ++i)
            if (m->declared[i] != 0 && std::string(m->controlName[i]) == s.control)
                slot = i;
        if (slot < 0) {
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns bool. So the reason is recorded here, and the false below makes the caller's
            // ASSERT_TRUE stop the test.
            ADD_FAILURE() << c.name << ": no control \"" << s.control << "\"";
            return false;
        }
        // Value and source go straight into the slot with no limit check here, so the row itself
        // is responsible for sensible numbers.
        m->value[slot] = s.value;
        m->source[slot] = s.source;
        // One end other than 0 is enough to count as a range: "Flux Amplitude" with 0 to 40
        // replaces both limits. A range of 0 to 0 cannot be asked for, as that pair stands for the
        // declared one.
        if (s.rangeLo != 0 || s.rangeHi != 0) {
            m->rangeLo[slot] = s.rangeLo;
            m->rangeHi[slot] = s.rangeHi;
        }
    }
    // The row's path is relative to the source tree, so the test finds its pictures from whatever
    // folder it is started in. snprintf cuts an overlong path at the size of the field and still
    // terminates it. c.path must not be null, since its first character is read.
    if (c.path[0] != '\0')
        std::snprintf(m->path, sizeof m->path, "%s/%s", VIVIX_SOURCE_DIR, c.path);
    // Set before saveDisplay, because a change to this store after the save would not reach the
    // runtime that plays the display.
    maker.store.display.clearFirst = 1;
    displayName = c.name;
    return saveDisplay(maker.store, displayName).ok();
}

// Plays the saved display headless and hashes the last frame.
uint64_t renderHash(test::TempRegistry& home, const std::string& displayName, uint32_t frames,
                    size_t& lit, std::string& error) {
    auto rt = std::make_unique<SaverRuntime>();
    // These options turn the palette thread off and give the run its own sound block, so neither
    // thread timing nor another running saver can move a pixel. In return the loop below has to
    // step the palette itself.
    SaverOptions options = test::testSaverOptions(&home.reg);
    // The options are passed to initSaverRuntime, so the display has to be named before that call.
    options.renderDisplay = displayName;
    initSaverRuntime(*rt, options, true, kSeed);
    // The surface needs its size before startDrawing, since the modules lay out their tiles and
    // trails on it.
    initSurface(rt->surface, kWidth, kHeight);
    // The frame loop as a --render run drives it, but the frame is taken before the instances
    // close: a closing Bezier erases its trail.
    startDrawing(*rt);
    // Declared outside the loop because it is checked afterwards. It counts completed frames: if
    // the third call of runFrame does not draw, the loop leaves it at 2.
    uint32_t drawn = 0;
    for (; drawn < frames; ++drawn) {
        // Read before the frame, since drawing may itself move the virtual clock; just the missing
        // part of the 10 ms is added afterwards.
        const uint32_t frameStart = tickCount(rt->clock);
        if (runFrame(*rt) != FrameOutcome::Drawn)
            break;
        // Every frame lasts at least 10 ms of virtual time (--ms-per-frame 10).
        const uint32_t spent = tickCount(rt->clock) - frameStart;
        // A frame that took 3 ms of virtual time gets 7 more, and one that took 10 or more gets
        // none. Without this a frame that spends no time would leave the clock where it was, and
        // whatever waits for a tick would stand still. The unsigned difference also holds when the
        // tick counter wraps.
        if (spent < 10)
            advanceClock(rt->clock, 10 - spent);
        // Comes after the clock has moved, so the palette step sees the time at which the next
        // frame begins. Its place in the loop is part of what the hashes pin.
        stepLockStepPalette(*rt);
    }
    // An error from the start takes precedence; the frame count is reported just when there is
    // none, so it cannot hide the real reason.
    error = rt->startError;
    if (error.empty() && drawn != frames)
        error = "drew " + std::to_string(drawn) + " frames";
    // Taken ahead of the picture output, so that setting the environment variable cannot influence
    // the value compared.
    const uint64_t h = hashPixels(rt->surface.pixels);
    // VIVIX_RENDER_HASHES_OUT=folder keeps each case's frame as a PNG, to look at a changed one;
    // the animated entries are shown as a fixed ramp, since the frame's own may be near black.
    if (const char* folder = std::getenv("VIVIX_RENDER_HASHES_OUT")) {
        // Red climbs from 40 to just under 255 across the entries, green falls by one per entry
        // from 255, and blue moves in steps of 7 modulo 256. Entry 0 is (40, 255, 0) and entry 40
        // has green 215 and blue 280 - 256 = 24, so neighbouring slots can be told apart in the
        // picture.
        Rgb ramp[kAnimatedCount];
        for (int i = 0; i < kAnimatedCount; ++i)
            ramp[i] = {uint8_t(40 + i * 215 / kAnimatedCount), uint8_t(255 - i),
                       uint8_t((i * 7) & 0xFF)};
        // Replaces the animated colours of this runtime for good, which does no harm as no further
        // frame is drawn.
        animatePalette(rt->surface, 0, kAnimatedCount, ramp);
        // The result is not looked at, so a picture that cannot be written does not fail the case.
        // The folder is not created here and has to exist.
        writeSurfaceFile(std::string(folder) + "/" + displayName + ".png", rt->surface);
    }
    // Slot 0 counts as unlit. The caller uses the number to catch a frame that is almost empty,
    // which a matching hash alone would not reveal if the empty frame had been recorded.
    lit = size_t(std::count_if(rt->surface.pixels.begin(), rt->surface.pixels.end(),
                               [](uint8_t p) { return p != 0; }));
    // Drawing ends before the runtime is taken down, and both come after the last use of the
    // surface.
    endDrawing(*rt);
    finishSaverRuntime(*rt);
    return h;
}

// Each row is played in a fresh registry and runtime, so rows can be added, removed or reordered
// without touching the other hashes. For a new row enter any hash, run the test and copy the one
// it prints after looking at the picture. A frame lasts at least 10 ms, so the 150 frames of the
// first Wipe row cover at least 1.5 s of virtual time and the 2500 of the Random row at least 25
// s.
const RenderCase kCases[] = {
    {"Bezier plain", kModuleBezier, {}, 60, 0xd724a25cc98bde9b},
    {"Bezier 2x2 type 0 symmetry 3 clipped",
     kModuleBezier,
     {{"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 0},
      {"Symmetry", 3},
      {"Clip Tiles", 1},
      {"Width", 2}},
     40,
     0x6fbdae18118ea6f1},
    {"Bezier 3x2 type 4 short trail",
     kModuleBezier,
     {{"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 4},
      {"Symmetry", 1},
      {"Trail Length", 10},
      {"Width", 3}},
     40,
     0xababec48ad65dbe3},
    {"Bezier 2x2 type 1 sweep 180",
     kModuleBezier,
     {{"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 1},
      {"Symmetry", 4},
      {"Sweep", 180},
      {"Width", 1}},
     40,
     0x2213ffaf0a089193},
    {"Bezier live tiling and centre",
     kModuleBezier,
     {{"X Tiling", 1, kSourceOscFast, 1, 3},
      {"X Center", 50, kSourceOscillate, 20, 80},
      {"Width", 2}},
     40,
     0x4366a51a15e0b04b},
    {"Vortex plain", kModuleVortex, {}, 60, 0xe2ab4aee25cfeb2a},
    {"Vortex 2x2 type 0 clipped",
     kModuleVortex,
     {{"X Tiling", 2}, {"Y Tiling", 2}, {"Tile Type", 0}, {"Clip Tiles", 1}},
     40,
     0xa6a35de1e0176f97},
    {"Vortex 3x2 type 5 sides checker",
     kModuleVortex,
     {{"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 5},
      {"Clip Tiles", 0},
      {"Sides", 4},
      {"Checker", 1},
      {"Reverses", 3}},
     40,
     0x4dbdbbd277321a53},
    {"Vortex 2x2 type 2 live",
     kModuleVortex,
     {{"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 2},
      {"X Tiling", 1, kSourceOscFast, 1, 3},
      {"Spasticity", 200, kSourceOscillate, 100, 300},
      {"Flux Amplitude", 10, kSourceOscSlow, 0, 40}},
     40,
     0xd846b2cb3c40978b},
    {"Pattern plain", kModulePattern, {}, 40, 0x66ce1c9ac12d1361},
    {"Pattern 2x2 type 0",
     kModulePattern,
     {{"X Tiling", 2}, {"Y Tiling", 2}},
     30,
     0xd92fe921eac41b9f},
    {"Pattern 3x2 type 1 folded",
     kModulePattern,
     {{"X Tiling", 3}, {"Y Tiling", 2}, {"Tile Type", 1}, {"Folding", 3}},
     30,
     0x7cf7bddc2123f9e7},
    {"Pattern 2x3 type 4 diffused live",
     kModulePattern,
     {{"X Tiling", 2},
      {"Y Tiling", 3},
      {"Tile Type", 4},
      {"Diffuse", 8},
      {"X Tiling", 1, kSourceOscFast, 1, 3}},
     30,
     0x9c01546ea0578d7b},
    {"Star plain", kModuleStar, {}, 60, 0x712c8576495a585f},
    {"Star ring 2x2 type 0 symmetry 5 pen type 7",
     kModuleStar,
     {{"Stars", 0},
      {"X Tiling", 2},
      {"Y Tiling", 2},
      {"Symmetry", 5},
      {"Type", 7},
      {"Sides", 5},
      {"Diameter", 24}},
     40,
     0xb2603642a38a1c38},
    {"Star 3x2 type 4 revolving live",
     kModuleStar,
     {{"Stars", 60},
      {"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 4},
      {"Diameter", 3},
      {"X Revolve", 30, kSourceOscillate, -60, 60},
      {"Z Revolve", 40},
      {"Speed", 8, kSourceOscFast, 2, 12}},
     40,
     0x75aa497a3009297c},
    {"Whip plain", kModuleWhip, {}, 60, 0x3fd2f97b89b22756},
    {"Whip 3 whips 2x2 type 1 symmetry 3 sweep 180",
     kModuleWhip,
     {{"Whips", 3},
      {"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 1},
      {"Symmetry", 3},
      {"Sweep", 180},
      {"Trail Length", 5},
      {"Type", 3},
      {"Diameter", 30}},
     40,
     0x1c8aad6fb81bc103},
    {"Whip live pen and pulse",
     kModuleWhip,
     {{"Trail Length", 100},
      {"Type", 10},
      {"Sides (2)", 3},
      {"Density", 4},
      {"Diameter", 40, kSourceOscillate, 10, 80},
      {"Rotation", 10, kSourceOscFast, -50, 50},
      {"Offset", 2, kSourceOscSlow, 1, 30}},
     40,
     0x4d82a2cd0817cc97},
    {"Wander plain", kModuleWander, {}, 60, 0x780e949e3a250a33},
    {"Wander 3x2 type 5 levels from controls",
     kModuleWander,
     {{"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 5},
      {"Symmetry", 3},
      {"Sweep", 200},
      {"Type", 16},
      {"Sides", 3},
      {"Diameter", 60},
      {"Sides (2)", 2},
      {"Diameter (2)", 20},
      {"Sides (3)", 5},
      {"Diameter (3)", 6}},
     40,
     0xf6707b6945a8e3a2},
    {"Wander live tiling and symmetry",
     kModuleWander,
     {{"X Tiling", 1, kSourceOscFast, 1, 3},
      {"Symmetry", 4, kSourceOscillate, 1, 8},
      {"Diameter", 30, kSourceOscSlow, 10, 60}},
     40,
     0xbd20759da6b01d9e},
    {"Line plain", kModuleLine, {}, 60, 0xd84fbd2d5c41ffa3},
    {"Line strips type 1 with a trail",
     kModuleLine,
     {{"Colors", 12}, {"Type", 1}, {"Offset", 5}, {"Trail Length", 4}, {"Symmetry", 2}},
     60,
     0xcd91382175f33eca},
    {"Line 2x2 type 4 symmetry 5 sweep 200",
     kModuleLine,
     {{"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 4},
      {"Symmetry", 5},
      {"Sweep", 200},
      {"Trail Length", 3},
      {"Delta X1", 9},
      {"Delta Y2", 2}},
     60,
     0xb05ce062609b6caf},
    {"Line live tiling, symmetry and step",
     kModuleLine,
     {{"X Tiling", 1, kSourceOscFast, 1, 3},
      {"Symmetry", 3, kSourceOscillate, 1, 6},
      {"Delta X1", 5, kSourceOscSlow, 2, 30}},
     60,
     0x4f9c47eecefb5387},
    {"Polygon plain", kModulePolygon, {}, 60, 0x3f44852b3af711dc},
    {"Polygon outlined 5 vertices 3x2 type 1",
     kModulePolygon,
     {{"Vertices", 5},
      {"Outline", 1},
      {"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 1},
      {"Speed", 6}},
     60,
     0xd1ac20b4f56de1c5},
    {"Polygon 2 vertices 2x2 type 5 sweep 90",
     kModulePolygon,
     {{"Vertices", 2},
      {"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 5},
      {"Symmetry", 7},
      {"Sweep", 90}},
     60,
     0x8a821dd54e3016fa},
    {"Polygon live speed, tiling and symmetry",
     kModulePolygon,
     {{"Speed", 4, kSourceOscillate, 2, 40},
      {"X Tiling", 1, kSourceOscFast, 1, 3},
      {"Symmetry", 5, kSourceOscSlow, 1, 12}},
     60,
     0xafb99c1ae44cdd9e},
    {"Wipe diagonal 2x3 type 1 over Polygon",
     kModuleWipe,
     {{"Type", 2},
      {"X Step", 3},
      {"Y Step", 5},
      {"X Tiling", 2},
      {"Y Tiling", 3},
      {"Tile Type", 1},
      {"Duration", 1}},
     150,
     0x2710c5a1ac64419b,
     kModulePolygon},
    {"Wipe random blocks over Line",
     kModuleWipe,
     {{"Type", 3}, {"X Tiling", 1}, {"Y Tiling", 1}, {"Duration", 1}},
     140,
     0x44ceec093e203afc,
     kModuleLine},
    {"Squiggle plain", kModuleSquiggle, {}, 60, 0xa400693218654940},
    {"Squiggle 2x2 type 4 short trail wide pen",
     kModuleSquiggle,
     {{"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 4},
      {"Symmetry", 5},
      {"Sweep", 200},
      {"Trail Length", 4},
      {"Width", 3},
      {"Points", 90}},
     40,
     0x5bcf074d19924677},
    {"Squiggle live turns and tiling",
     kModuleSquiggle,
     {{"Symmetry", 1, kSourceOscillate, 1, 6},
      {"X Tiling", 1, kSourceOscFast, 1, 3},
      {"Rotate Y", 27, kSourceOscSlow, 0, 400},
      {"Trail Length", 10}},
     40,
     0x8c4426e940c4efe0},
    {"Cube plain", kModuleCube, {}, 60, 0xb87ffa1108719806},
    {"Cube 3x2 type 5 small cubes long trail",
     kModuleCube,
     {{"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 5},
      {"X Cubes", 3},
      {"Z Cubes", 1},
      {"Cube Size", 20},
      {"Block Size", 70},
      {"Symmetry", 2},
      {"Sweep", 90},
      {"Trail Length", 12},
      {"Width", 2}},
     40,
     0xc57f67e6edfe4543},
    {"Cube live sizes and counts",
     kModuleCube,
     {{"Cube Size", 40, kSourceOscillate, 10, 90},
      {"Block Size", 30, kSourceOscSlow, 0, 100},
      {"Y Cubes", 2, kSourceOscFast, 1, 4},
      {"Symmetry", 1, kSourceOscillate, 1, 5},
      {"Block Z Rotate", 20, kSourceOscFast, 0, 100}},
     40,
     0xeee4ddc5ae495486},
    {"Flow plain", kModuleFlow, {}, 60, 0xb2db9e04db1763a7},
    {"Flow tube 2x2 type 3 unclipped long trail",
     kModuleFlow,
     {{"X Rotation", 12},
      {"Y Rotation", -7},
      {"Spacing", 10},
      {"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 3},
      {"Clip Tiles", 0},
      {"Trail Length", 6},
      {"Thickness", 2}},
     40,
     0x37ef6c11078582cf},
    {"Flow 3x2 type 1 live depth and sides",
     kModuleFlow,
     {{"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 1},
      {"Depth", 20, kSourceOscFast, 5, 40},
      {"Sides", 5, kSourceOscillate, 3, 9},
      {"X Span", 20, kSourceOscSlow, 5, 40},
      {"Trail Length", 3}},
     40,
     0x65263ab7eb425861},
    {"Sphere plain", kModuleSphere, {}, 60, 0xeaccbb300cc075ec},
    {"Sphere 2x2 type 1 clipped reflected bars",
     kModuleSphere,
     {{"X Tiling", 2},
      {"Y Tiling", 2},
      {"Tile Type", 1},
      {"Clip Tiles", 1},
      {"Reflect", 1, kSourceSet},
      {"Clip", 1, kSourceSet},
      {"Type", 2, kSourceSet},
      {"Symmetry", 6}},
     40,
     0x3e47f2724ca877d3},
    {"Sphere live size, radius and symmetry, random size",
     kModuleSphere,
     {{"Size", 60, kSourceOscillate, 20, 90},
      {"Radius", 50, kSourceOscFast, 10, 90},
      {"Symmetry", 5, kSourceOscSlow, 2, 12},
      {"Random Size", 1},
      {"Type", 1, kSourceSet}},
     40,
     0x23c266b541123452},
    {"Effect rectangles, ellipses, checker and clock",
     kModuleEffect,
     {{"Duration", 0},
      {"Rectangle", 1},
      {"Ellipse", 2},
      {"Checker", 1},
      {"Time of day", 1},
      {"X Strength", 12},
      {"Y Strength", 10}},
     3,
     0x27762a0d9bacaa94},
    {"Effect mirror and balls over Sphere",
     kModuleEffect,
     {{"Duration", 1},
      {"Rectangle", 2},
      {"Redraw", 13},
      {"Blocks", 2},
      {"X Strength", 30},
      {"Y Strength", 20}},
     120,
     0x45f0ef61db9dccb5,
     kModuleSphere},
    {"Cyclic plain", kModuleCyclic, {}, 80, 0x54bb0caef9f38b83},
    {"Cyclic 2x2 type 0 symmetry 3 sweep 200 short trail",
     kModuleCyclic,
     {{"X Tiling", 2},
      {"Y Tiling", 2},
      {"Symmetry", 3},
      {"Sweep", 200},
      {"Trail Length", 5},
      {"Objects", 6},
      {"Type", 4},
      {"Sides", 4},
      {"Diameter", 30}},
     60,
     0x610fde2c30701b6c},
    {"Cyclic pulse and live radius clipped",
     kModuleCyclic,
     {{"Diameter", 0},
      {"X Tiling", 3},
      {"Tile Type", 5},
      {"Clip Tiles", 1},
      {"Trail Length", 30},
      {"Radius Scale", 60, kSourceOscillate, 20, 100},
      {"Spasticity", 10, kSourceOscFast, -20, 40}},
     60,
     0x5adc12b01c253783},
    {"Wave plain", kModuleWave, {}, 40, 0xa56337542b05a2a5},
    {"Wave 2x2 type 0 spline checker",
     kModuleWave,
     {{"X Tiling", 2},
      {"Y Tiling", 2},
      {"Texture Type", 1},
      {"X PEL Size", 6},
      {"Y PEL Size", 4},
      {"Symmetry", 0}},
     30,
     0x65360d0b5fe7c16b},
    {"Wave 3x2 type 4 polar warped live",
     kModuleWave,
     {{"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 4},
      {"Polar Pixel", 1},
      {"Parametric", 1},
      {"Turbulence", 40},
      {"Diffuse", 6},
      {"Symmetry", 1, kSourceOscFast, 0, 3}},
     30,
     0x93ff33cf09601d7b},
    {"Ray plain", kModuleRay, {}, 30, 0xdbac5985ce56d4c9},
    {"Ray 2x2 type 0 unfolded type 2",
     kModuleRay,
     {{"X Tiling", 2}, {"Y Tiling", 2}, {"Folding", 0}, {"Ray Type", 2}, {"Shift Rate", -40}},
     30,
     0x213f35a417580a13},
    {"Ray 3x2 type 5 diffused live",
     kModuleRay,
     {{"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 5},
      {"Ray Type", 3},
      {"Diffuse", 10},
      {"Frequency", 50, kSourceOscillate, 5, 150},
      {"Folding", 1, kSourceOscFast, 0, 3}},
     30,
     0x1b3d9cc515a42273},
    {"Stain plain", kModuleStain, {}, 12, 0x03d0a5821064bf6d},
    {"Stain 2x2 type 0 four nodes field",
     kModuleStain,
     {{"X Tiling", 2}, {"Y Tiling", 2}, {"Nodes", 4}, {"Type", 5}},
     12,
     0xeaa2731d0faa74f3},
    {"Stain 3x2 type 1 folded warped live",
     kModuleStain,
     {{"X Tiling", 3},
      {"Y Tiling", 2},
      {"Tile Type", 1},
      {"Type", 10},
      {"Nodes", 3},
      {"Parametric", 1},
      {"Turbulence", 30},
      {"Folding", 2},
      {"Diffuse", 1, kSourceOscFast, 0, 12}},
     10,
     0x0b6aac0d471b8d5f},
    {"Plasma plain", kModulePlasma, {}, 80, 0x06bd214eaf7eaa96},
    {"Plasma 2x2 type 1 rough",
     kModulePlasma,
     {{"X Tiling", 2}, {"Y Tiling", 2}, {"Tile Type", 1}, {"Roughness", 100}},
     80,
     0x463ee8519d101cfb},
    {"Plasma 3x2 type 4 smoothed mirror",
     kModulePlasma,
     {{"X Tiling", 3}, {"Y Tiling", 2}, {"Tile Type", 4}, {"Effect", 15, kSourceSet}},
     120,
     0x8d604802ceaa1ba3},

    {"Bitmap stretched and smoothed",
     kModuleBitmap,
     {},
     30,
     0x4c7ce0154401172d,
     -1,
     "tests/data/bmp/pal8.bmp"},
    {"Bitmap mirrored tiles, grey",
     kModuleBitmap,
     {{"Display Type", 2}, {"Force Gradient", 1}, {"Smoothing", 0}},
     30,
     0xd19ebc5d835e74da,
     -1,
     "tests/data/bmp/pal4rle.bmp"},
    {"Bitmap plain tiles of a true-colour picture",
     kModuleBitmap,
     {{"Display Type", 3}, {"Smoothing", 5}},
     30,
     0x7509b55b28e33d11,
     -1,
     "tests/data/bmp/rgb16-565.bmp"},


    {"Random over the default displays", -1, {}, 2500, 0x75fa5d8871b806fe},
};

// Set-up and start errors end the whole test through ASSERT, while a changed hash or a nearly
// empty frame is just recorded. One run therefore lists all rows that a drawing change has moved,
// provided each of them can be played.
TEST(RenderHashes, EveryKindRendersAsRecorded) {
    for (const RenderCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop so that each case starts from an empty home and registry, and the
        // environment is put back before the next one. A shared one would let displays saved by
        // earlier rows reach the Random case.
        test::TempRegistry home;
        std::string displayName, error;
        ASSERT_TRUE(saveCaseDisplay(home, c, displayName));
        size_t lit = 0;
        const uint64_t h = renderHash(home, displayName, c.frames, lit, error);
        // Checked before the hash, since the surface of a run that stopped early would be reported
        // as a changed render and invite recording a wrong value.
        ASSERT_TRUE(error.empty()) << error;
        // 6912 / 50 is 138 in whole numbers, so at least 139 pixels must be lit, about 2 percent
        // of the surface.
        EXPECT_GT(lit, size_t(kWidth * kHeight / 50)) << "hardly anything was drawn";
        if (h != c.hash) {
            // The text needs 19 bytes: "0x", sixteen digits and the terminator. Padding with zeros
            // keeps hashes such as 0x03d0a5821064bf6d at full width, ready to be pasted into the
            // row.
            char text[32];
            std::snprintf(text, sizeof text, "0x%016" PRIx64, h);
            ADD_FAILURE() << "\"" << c.name << "\" renders differently: new hash " << text;
        }
    }
}

}  // namespace
}  // namespace vivix
