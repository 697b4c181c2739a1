// Binding PlugIn instances to real plug-in libraries built with the kit: the example draws its
// rings, the probe sees the callbacks and draws its picture through the kit, and broken plug-ins
// fail to bind leaving nothing loaded.
#include "framework/plugin_binding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/control_source.h"
#include "framework/module_lists.h"
#include "framework_fixture.h"
#include "platform/loadable_library.h"
#include "platform/surface/draw_context.h"
#include "platform/surface/surface.h"
#include "plugins/probe_record.h"

namespace vivix::test {
namespace {

const std::string kExampleFolder = std::string(VIVIX_BINARY_DIR) + "/PlugIns";
const std::string kTestFolder = std::string(VIVIX_BINARY_DIR) + "/test-plugins";

// Whether the library at `path` is loaded in this process now.
bool isLoaded(const std::string& path) {
    void* h = findOpenLibrary(path);
    if (h == nullptr)
        return false;
    closeLoadableLibrary(h);
    return true;
}

struct PlugInBindingTest : FrameworkFixture {
    Surface surface;
    DrawContext dc;

    PlugInBindingTest() {
        initSurface(surface, 64, 48);
        initDrawContext(dc, surface);
        fw.surfaceDc = &dc;
        fw.surfaceWidth = surface.width;
        fw.surfaceHeight = surface.height;
    }
    ~PlugInBindingTest() override { freeAllModuleLists(fw); }

    ModuleInstance* addPlugIn(const std::string& library) {
        ModuleInstance* m = addModuleInstance(fw, kModulePlugIn);
        std::snprintf(m->pluginPath, sizeof m->pluginPath, "%s", library.c_str());
        return m;
    }
    uint8_t at(int x, int y) const { return surface.pixels[size_t(y * surface.width + x)]; }

    // The probe's record, read through its own symbol while it is loaded.
    ProbeRecord probe(const std::string& file = "probe.so") {
        void* h = findOpenLibrary(kTestFolder + "/" + file);
        EXPECT_NE(h, nullptr) << file << " is not loaded";
        ProbeRecord r{};
        if (h != nullptr) {
            std::memcpy(&r, findLoadableSymbol(h, "probe"), sizeof r);
            closeLoadableLibrary(h);
        }
        return r;
    }
};

TEST_F(PlugInBindingTest, ExampleDrawsItsRingsAndGoesWithItsList) {
    ModuleInstance* m = addPlugIn("rings.so");
    const PlugInBinding b = bindPlugIn(fw, *m, kExampleFolder);
    ASSERT_TRUE(b.bound) << b.error;
    EXPECT_EQ(m->ownsPluginLibrary, 1u);
    EXPECT_EQ(m->moduleLists, &fw.moduleLists);
    EXPECT_NE(m->entries.DoAbout, nullptr) << "the example exports DoAbout";
    // Its controls, stored under their slot numbers, beside the host's Strength.
    EXPECT_STREQ(m->controlName[0], "Ring Step");
    EXPECT_STREQ(m->controlName[1], "Colour Step");
    EXPECT_STREQ(m->controlName[2], "Pen Width");
    EXPECT_EQ(m->storeIndex[2], 2);
    EXPECT_STREQ(m->controlName[kStrengthSlot], "Strength");

    m->value[0] = 5;  // Ring Step
    m->value[1] = 1;  // Colour Step
    m->entries.DoPreInitialize(m);
    m->entries.DoInitialize(m);
    for (uint32_t frame = 1; frame <= 3; ++frame)
        EXPECT_TRUE(drawInstanceFrame(*m, frame)) << "one ring a frame, then done";
    // Ring k (radius 5k, entry k) touches the box's left edge at the middle row.
    const int cx = 32, cy = 24;
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(at(cx - 5 * k, cy), 10 + k);
        EXPECT_EQ(at(cx, cy - 5 * k), 10 + k);
    }
    EXPECT_EQ(at(cx, cy), 0) << "the middle stays black";
    EXPECT_EQ(at(0, 0), 0);

    // A copy (a snapshot, a Random choice) draws with the same library and leaves it loaded.
    ModuleInstance* copy = copyModuleInstance(*m);
    ASSERT_NE(copy, nullptr);
    copy->entries.DoPreInitialize(copy);
    copy->entries.DoInitialize(copy);
    EXPECT_TRUE(drawInstanceFrame(*copy, 4));
    copy->entries.DoClose(copy);
    releaseModuleInstance(fw, copy);
    EXPECT_TRUE(isLoaded(kExampleFolder + "/rings.so"));
    EXPECT_TRUE(drawInstanceFrame(*m, 5));

    m->entries.DoClose(m);
    freeModuleList(fw, kModulePlugIn);
    EXPECT_FALSE(isLoaded(kExampleFolder + "/rings.so")) << "released with its list";
}

TEST_F(PlugInBindingTest, ProbeGetsTheCallbacksAndDrawsThroughTheKit) {
    ModuleInstance* m = addPlugIn("probe.so");
    m->value[kStrengthSlot] = 7;  // cleared by the binding
    const PlugInBinding b = bindPlugIn(fw, *m, kTestFolder);
    ASSERT_TRUE(b.bound) << b.error;
    EXPECT_EQ(m->entries.DoAbout, nullptr) << "DoAbout is optional";
    ProbeRecord r = probe();
    EXPECT_EQ(r.registerCalls, 1);
    EXPECT_EQ(r.controlCalls, 1);
    EXPECT_EQ(r.slot0Result, 1);
    EXPECT_EQ(r.slot9Result, 0) << "Strength is the host's";
    EXPECT_EQ(r.slot32Result, 0);
    EXPECT_EQ(r.slotMinusResult, 0);
    // The host's Strength stands, with its own limits.
    const ControlSlot strength = readControlSlot(*m, kStrengthSlot);
    EXPECT_STREQ(strength.name, "Strength");
    EXPECT_EQ(strength.storeIndex, 9);
    EXPECT_EQ(strength.minimum, -10);
    EXPECT_EQ(strength.maximum, 10);
    EXPECT_EQ(strength.defaultValue, 1);
    EXPECT_EQ(strength.value, 1);
    EXPECT_EQ(strength.defaultSense, 10);
    EXPECT_EQ(strength.animatable, 1u);
    for (int slot = 1; slot < kControlSlotCount; ++slot) {
        if (slot != kStrengthSlot) {
            EXPECT_EQ(m->declared[slot], 0u) << slot;
        }
    }

    m->entries.DoPreInitialize(m);
    m->entries.DoInitialize(m);
    fw.running.store(true);
    m->value[0] = 33;
    EXPECT_TRUE(drawInstanceFrame(*m, 1));
    r = probe();
    EXPECT_EQ(r.lastInstance, m);
    EXPECT_EQ(r.runningAtDraw, 1);
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 48);
    EXPECT_EQ(r.size, 33);
    EXPECT_EQ(r.liveSize, -1) << "a Set control is not live";
    EXPECT_EQ(r.colourOf7, 0x01000007u);
    EXPECT_EQ(r.oldMix, 13) << "copy-pen mode before";
    EXPECT_EQ(r.badMix, 0);
    EXPECT_EQ(r.copied, 1);
    EXPECT_EQ(r.badCopy, 0);
    EXPECT_EQ(r.readBack, 0x0000FFu) << "the red pixel reads back red";
    // The picture: the square, the line, the copy, the XOR half of the row and the red pixel.
    struct Pixel {
        int x, y;
        uint8_t slot;
    } pixels[] = {{0, 0, 15},  {9, 9, 15},  {10, 10, 0}, {0, 20, 17}, {19, 20, 17}, {20, 20, 0},
                  {30, 0, 15}, {39, 9, 15}, {40, 9, 0},  {5, 30, 0},  {25, 30, 17}, {60, 40, 249}};
    for (const Pixel& p : pixels)
        EXPECT_EQ(at(p.x, p.y), p.slot) << p.x << "," << p.y;

    // A driven control is evaluated by the host.
    m->source[0] = 2;  // Oscillate
    m->rangeLo[0] = 40;
    m->rangeHi[0] = 40;
    EXPECT_TRUE(drawInstanceFrame(*m, 2));
    r = probe();
    EXPECT_EQ(r.liveSize, 40);
    EXPECT_FLOAT_EQ(r.sizeFloat, 40.0f);
    m->entries.DoClose(m);
    EXPECT_EQ(probe().closeCalls, 1);
}

TEST_F(PlugInBindingTest, BrokenPlugInsFailToBindAndLeaveNothingLoaded) {
    struct Case {
        const char* library;
        const char* folder;  // null: the test plug-ins' folder
        const char* missingExport;
        const char* error;  // a part of the reason given
    } cases[] = {
        {"probe_no_close.so", nullptr, "DoClose", "does not export \"DoClose\""},
        {"probe_no_register.so", nullptr, "RegisterCallbacks",
         "does not export \"RegisterCallbacks\""},
        {"probe_wrong_version.so", nullptr, nullptr, "kit version 2, not 1"},
        {"probe_fault_controls.so", nullptr, nullptr, "DoPreInitializeControls failed"},
        {"missing.so", nullptr, nullptr, "cannot be loaded"},
        {"Probe.SO", nullptr, nullptr, "cannot be loaded"},
        // Only the plug-in folder's own libraries: never a path out of it.
        {"../PlugIns/rings.so", nullptr, nullptr, "is not in the plug-in folder"},
        {"/usr/lib/x.so", nullptr, nullptr, "is not in the plug-in folder"},
        {"..", nullptr, nullptr, "is not in the plug-in folder"},
        {"", nullptr, nullptr, "is not in the plug-in folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        ModuleInstance* m = addPlugIn(c.library);
        const PlugInBinding b = bindPlugIn(fw, *m, c.folder ? c.folder : kTestFolder);
        EXPECT_FALSE(b.bound);
        EXPECT_NE(b.error.find(c.error), std::string::npos) << b.error;
        if (c.missingExport == nullptr) {
            EXPECT_EQ(b.missingExport, nullptr);
        } else {
            EXPECT_STREQ(b.missingExport, c.missingExport);
        }
        EXPECT_EQ(m->pluginLibrary, nullptr);
        EXPECT_EQ(m->ownsPluginLibrary, 0u);
        EXPECT_EQ(m->entries.DoDrawFrame, nullptr);
        EXPECT_EQ(m->entries.DoClose, nullptr);
        EXPECT_FALSE(drawInstanceFrame(*m, 1)) << "nothing to call";
        EXPECT_FALSE(isLoaded(kTestFolder + "/" + c.library));
        freeModuleList(fw, kModulePlugIn);
    }
    EXPECT_FALSE(isLoaded(kExampleFolder + "/rings.so"));
}

TEST(PlugInFileName, OnlyPlainNamesInTheFolder) {
    for (const char* ok : {"rings.so", "A.DLL", "..rings.so", "with blank.so"})
        EXPECT_TRUE(isPlugInFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../x.so", "/x.so", "sub/x.so", "..\\x.DLL"})
        EXPECT_FALSE(isPlugInFileName(bad)) << bad;
}

}  // namespace
}  // namespace vivix::test
