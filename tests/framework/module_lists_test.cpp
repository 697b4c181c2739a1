/*
 * Checks the life of module instances: numbering them in per-kind lists, freeing them, sharing a
 * plug-in library, deciding how often they draw, and declaring their controls. Tests that need a
 * working built-in kind register the fake entries first, since creation otherwise returns null.
 * createModuleInstance gives a loose record that the test releases itself, while addModuleInstance
 * links the record into the framework's list, where it stays until it is removed or the list is
 * freed.
 */
#include "framework/module_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework_fixture.h"

namespace vivix {
namespace {

using ModuleListsTest = test::FrameworkFixture;

// Renders a list in link order as name#number pairs, so one string comparison checks order, names
// and numbers together. An empty list gives an empty string.
std::string names(const Framework& fw, int kind) {
    std::string out;
    for (const ModuleInstance* i = fw.moduleLists[kind]; i != nullptr; i = i->next) {
        out += std::string(i->name) + "#" + std::to_string(i->number) + " ";
    }
    return out;
}

TEST_F(ModuleListsTest, InstancesAreNumberedAndRenumberedAfterRemoval) {
    registerBuiltinKind(fw, kModuleBezier, test::kFakeEntries);
    registerBuiltinKind(fw, kModuleStar, test::kFakeEntries);
    for (int n = 0; n < 3; ++n) {
        ASSERT_NE(addModuleInstance(fw, kModuleBezier), nullptr);
    }
    ASSERT_NE(addModuleInstance(fw, kModuleStar), nullptr);
    ASSERT_NE(addModuleInstance(fw, kModuleStar), nullptr);
    // Number 0 adds no digit to the name; later instances append theirs.
    EXPECT_EQ(names(fw, kModuleBezier), "Bezier#0 Bezier1#1 Bezier2#2 ");
    EXPECT_EQ(fw.kindActive[kModuleBezier], 1u);

    EXPECT_FALSE(removeModuleInstance(fw, "Bezier3"));
    EXPECT_FALSE(removeModuleInstance(fw, "bezier1"));  // names match exactly
    // Removing the middle one closes the gap: the former Bezier2 becomes Bezier1 with number 1, so
    // a name may mean another instance after a removal.
    EXPECT_TRUE(removeModuleInstance(fw, "Bezier1"));
    EXPECT_EQ(names(fw, kModuleBezier), "Bezier#0 Bezier1#1 ");
    // Star1 moves up to number 0 and loses its suffix.
    EXPECT_TRUE(removeModuleInstance(fw, "Star"));
    EXPECT_EQ(names(fw, kModuleStar), "Star#0 ");

    // A new instance continues after the last number.
    ASSERT_NE(addModuleInstance(fw, kModuleBezier), nullptr);
    EXPECT_EQ(names(fw, kModuleBezier), "Bezier#0 Bezier1#1 Bezier2#2 ");

    freeModuleList(fw, kModuleBezier);
    EXPECT_EQ(fw.moduleLists[kModuleBezier], nullptr);
    EXPECT_EQ(fw.kindActive[kModuleBezier], 0u);
    EXPECT_EQ(fw.kindActive[kModuleStar], 1u);
    freeAllModuleLists(fw);
    for (int k = 0; k < kModuleKindCount; ++k) {
        EXPECT_EQ(fw.moduleLists[k], nullptr);
        EXPECT_EQ(fw.kindActive[k], 0u);
    }
}

TEST_F(ModuleListsTest, CreationCopiesTheSurfaceAndDeclaresControls) {
    registerBuiltinKind(fw, kModuleVortex, test::kFakeEntries);
    auto* dc = reinterpret_cast<DrawContext*>(&block);  // any address: never drawn on here
    auto* palette = reinterpret_cast<PaletteEngine*>(&clock);
    fw.surfaceDc = dc;
    fw.palette = palette;
    // The caller picks the number here, so the name is Vortex12 although the kind's list is empty.
    ModuleInstance* i = createModuleInstance(fw, kModuleVortex, 12);
    ASSERT_NE(i, nullptr);
    EXPECT_STREQ(i->name, "Vortex12");
    EXPECT_EQ(i->kind, kModuleVortex);
    EXPECT_EQ(i->number, 12u);
    EXPECT_EQ(i->dc, dc);
    EXPECT_EQ(i->width, 640);
    EXPECT_EQ(i->height, 480);
    EXPECT_EQ(i->palette, palette);
    EXPECT_EQ(i->moduleLists, &fw.moduleLists);
    EXPECT_EQ(i->framework, &fw);
    // Creation does not link the record into a list, so freeing the lists would not reach it.
    EXPECT_EQ(i->next, nullptr);
    EXPECT_EQ(i->declared[kStrengthSlot], 1u);
    EXPECT_EQ(i->declared[1], 0u);
    EXPECT_EQ(i->entries.DoDrawFrame, test::kFakeEntries.DoDrawFrame);
    // The fake entries leave DoAbout out, so it stays null.
    EXPECT_EQ(i->entries.DoAbout, nullptr);
    releaseModuleInstance(fw, i);
}

TEST_F(ModuleListsTest, KindsWithoutBuiltInEntries) {
    // A built-in kind whose module is not present cannot be created.
    EXPECT_EQ(createModuleInstance(fw, kModuleWhip, 0), nullptr);
    // A failed add must leave the list head null as well.
    EXPECT_EQ(addModuleInstance(fw, kModuleWhip), nullptr);
    EXPECT_EQ(fw.moduleLists[kModuleWhip], nullptr);
    EXPECT_EQ(createModuleInstance(fw, 23, 0), nullptr);
    EXPECT_EQ(createModuleInstance(fw, -1, 0), nullptr);
    // PlugIn and Sequencer records exist without entry functions or lists.
    registerBuiltinKind(fw, kModulePlugIn, test::kFakeEntries);  // ignored
    for (ModuleId kind : {kModulePlugIn, kModuleSequencer}) {
        ModuleInstance* i = addModuleInstance(fw, kind);
        ASSERT_NE(i, nullptr);
        EXPECT_STREQ(i->name, moduleKindName(kind));
        EXPECT_EQ(i->entries.DoPreInitializeControls, nullptr);
        EXPECT_EQ(i->entries.DoDrawFrame, nullptr);
        // The record gets no pointer to the lists, yet it is itself linked into fw.moduleLists and
        // freed with them below.
        EXPECT_EQ(i->moduleLists, nullptr);
        EXPECT_EQ(i->declared[kStrengthSlot], 0u);
    }
    freeAllModuleLists(fw);
}

// Shared by the whole test program, so a test must reset it before counting.
int releasedLibraries = 0;
void countRelease(void* library) {
    EXPECT_NE(library, nullptr);
    ++releasedLibraries;
}

TEST_F(ModuleListsTest, OnlyTheOwnerReleasesASharedPlugInLibrary) {
    releasedLibraries = 0;
    fw.releasePluginLibrary = countRelease;
    int library = 0;
    ModuleInstance* owner = addModuleInstance(fw, kModulePlugIn);
    ModuleInstance* copy = addModuleInstance(fw, kModulePlugIn);
    ModuleInstance* other = addModuleInstance(fw, kModulePlugIn);
    ASSERT_TRUE(owner && copy && other);
    // The pointer is only compared and handed to countRelease, so the address of a local int is
    // enough.
    owner->pluginLibrary = copy->pluginLibrary = other->pluginLibrary = &library;
    owner->ownsPluginLibrary = 1;
    ModuleInstance* loose = copyModuleInstance(*owner);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->pluginLibrary, &library);
    EXPECT_EQ(loose->next, nullptr);
    releaseModuleInstance(fw, loose);  // a copy leaves the library loaded
    EXPECT_EQ(releasedLibraries, 0);
    // Removing by name releases the record only, even for the owner.
    other->ownsPluginLibrary = 1;
    // PlugIn2 is the third instance added. Its owner flag is set, yet the library stays loaded:
    // release belongs to freeing the list.
    EXPECT_TRUE(removeModuleInstance(fw, "PlugIn2"));
    EXPECT_EQ(releasedLibraries, 0);
    // Two instances with the same library remain, but only one has the owner flag, so the count is
    // 1 and not 2.
    freeModuleList(fw, kModulePlugIn);
    EXPECT_EQ(releasedLibraries, 1);
}

// Strength 0 draws once, a positive n calls up to n times and stops early at 42, and -n calls once
// on frames divisible by n. Except at strength 0, a reported 42 makes drawInstanceFrame return
// true.
TEST_F(ModuleListsTest, StrengthDecidesTheCallsPerFrame) {
    registerBuiltinKind(fw, kModuleLine, test::kFakeEntries);
    struct Case {
        int32_t strength;
        uint32_t frame;
        std::vector<int32_t> script;
        int calls;
        bool pause;
    };
    // Frame 0 counts as a multiple of 3, so it draws. INT32_MIN has no positive int32_t
    // counterpart, so its interval cannot come from plain negation; frame 7 must simply make no
    // call.
    const Case cases[] = {
        {0, 7, {42}, 1, false},                                          // once, result ignored
        {1, 7, {0}, 1, false},          {4, 7, {0, 0, 0, 0}, 4, false},  // four times
        {4, 7, {0, 42, 0, 0}, 2, true},                          // until one call reports 42
        {4, 7, {42}, 1, true},          {-3, 3, {0}, 1, false},  // frames 3, 6, 9, ...
        {-3, 6, {42}, 1, true},         {-3, 0, {0}, 1, false},
        {-3, 4, {42}, 0, false},        {-3, 5, {0}, 0, false},
        {-10, 20, {0}, 1, false},       {INT32_MIN, 7, {0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << " frame " << c.frame);
        ModuleInstance* i = createModuleInstance(fw, kModuleLine, 0);
        ASSERT_NE(i, nullptr);
        // A new state per case restarts the call count at 0. The instance holds only a pointer to
        // it, so it must outlive the draw.
        test::FakeDrawState state{c.script, 0};
        i->state = &state;
        i->value[kStrengthSlot] = c.strength;
        EXPECT_EQ(drawInstanceFrame(*i, c.frame), c.pause);
        EXPECT_EQ(state.calls, c.calls);
        releaseModuleInstance(fw, i);
    }
}

TEST_F(ModuleListsTest, DeclaringAControlSetsItAndItsDefaults) {
    ModuleInstance i;
    std::strcpy(i.path, "picture.bmp");
    // The slot keeps the first 31 characters of a name.
    const char* longName = "A control name longer than thirty-one characters";
    EXPECT_EQ(declareControl(i, 3, 7, longName, -5, 50, 40, 10, 25, kModuleCyclic, 4, true), 1);
    EXPECT_EQ(std::string(i.controlName[3]), std::string(longName, 31));
    // Declaring a control also empties the path, so a path must be set after the controls are
    // declared.
    EXPECT_STREQ(i.path, "");
    ControlSlot c = readControlSlot(i, 3);
    EXPECT_EQ(c.declared, 1u);
    // Slot and store index are separate numbers: slot 3 is stored under 7.
    EXPECT_EQ(c.storeIndex, 7);
    EXPECT_EQ(c.minimum, -5);
    EXPECT_EQ(c.maximum, 50);
    EXPECT_EQ(c.rangeLo, 40);  // a reversed range is kept as declared
    EXPECT_EQ(c.defaultRangeLo, 40);
    EXPECT_EQ(c.rangeHi, 10);
    EXPECT_EQ(c.defaultRangeHi, 10);
    EXPECT_EQ(c.value, 25);
    EXPECT_EQ(c.defaultValue, 25);
    EXPECT_EQ(c.source, 1);
    EXPECT_EQ(c.defaultSource, 1);
    EXPECT_EQ(c.sense, 4);
    EXPECT_EQ(c.defaultSense, 4);
    EXPECT_EQ(c.sourceState, 0.5f);
    EXPECT_EQ(c.animatable, 1u);

    // Declaring again resets what the store or a running source changed.
    i.value[3] = 49;
    i.source[3] = 2;
    i.sourceState[3] = 7.25f;
    std::strcpy(i.path, "other.bmp");
    // The whole slot is overwritten: value 49 returns to 25, source 2 to 1 and state 7.25 to 0.5.
    // Stored settings must therefore be applied after declaring, or they are lost.
    declareControl(i, 3, 7, "Speed", -5, 50, 40, 10, 25, 1, 4, false);
    EXPECT_EQ(i.value[3], 25);
    EXPECT_EQ(i.source[3], 1);
    EXPECT_EQ(i.sourceState[3], 0.5f);
    EXPECT_EQ(i.animatable[3], 0u);
    EXPECT_STREQ(i.path, "");

    // Slots 32 and -1 are out of range, reported by 0 where a successful call returns 1.
    EXPECT_EQ(declareControl(i, 32, 0, "x", 0, 1, 0, 1, 0, 0, 0, true), 0);
    EXPECT_EQ(declareControl(i, -1, 0, "x", 0, 1, 0, 1, 0, 0, 0, true), 0);

    ModuleInstance copy;
    // A slot travels as one record, so slot 3 can land in another instance under index 9, declared
    // flag included.
    writeControlSlot(copy, 9, readControlSlot(i, 3));
    EXPECT_STREQ(copy.controlName[9], "Speed");
    EXPECT_EQ(copy.rangeLo[9], 40);
    EXPECT_EQ(copy.declared[9], 1u);
}

TEST(ModuleKindTest, NamesAndIds) {
    EXPECT_STREQ(moduleKindName(kModuleBezier), "Bezier");
    EXPECT_STREQ(moduleKindName(kModuleSquiggle), "Squiggle");
    EXPECT_STREQ(moduleKindName(kModulePlugIn), "PlugIn");
    EXPECT_STREQ(moduleKindName(kModuleRandom), "Random");
    EXPECT_STREQ(moduleKindName(23), "");
    // Each id must survive the trip to its name and back, which also rules out two kinds sharing a
    // name.
    for (int k = 0; k < kModuleKindCount; ++k) {
        EXPECT_EQ(moduleIdFromName(kModuleKindNames[k]), k);
    }
    // Lookup is case-sensitive, and an unknown name gives -1.
    EXPECT_EQ(moduleIdFromName("bezier"), -1);
}

}  // namespace
}  // namespace vivix
