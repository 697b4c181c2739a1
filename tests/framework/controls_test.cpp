/*
 * Checks how control values are produced and kept in bounds: seeded random draws, start values,
 * driven sources, clamping, duration shifts and the draw window. Most tests run on the fixture's
 * framework record with its virtual clock, so results repeat exactly. Random and source state live
 * in the records and move on with use, so the order of calls decides the expected numbers.
 * Instances from createModuleInstance are released by hand, while those added to a list go with
 * freeAllModuleLists.
 */
#include "framework/controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "framework/control_source.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "framework_fixture.h"

namespace vivix {
namespace {

using ControlsTest = test::FrameworkFixture;

TEST_F(ControlsTest, RandomGeneratorIsTheClassicSequencePerFramework) {
    seedRandom(fw, 1);
    Framework other;
    seedRandom(other, 1);
    for (int32_t expected : {41, 18467, 6334, 26500, 19169}) {
        EXPECT_EQ(nextRandom(fw), expected);
    }
    EXPECT_EQ(nextRandom(other), 41);  // a second saver keeps its own sequence
    // The virtual clock starts at 1000 ms, so advancing it by 4000 makes the seed 5000.
    advanceClock(clock, 4000);
    seedRandomFromClock(fw);
    EXPECT_EQ(fw.randomState.load(), 5000u);
    // The callable continues the record's own sequence: 41 was already taken above, so it gives
    // 18467.
    RandomDraw draw = randomDraw(other);
    EXPECT_EQ(draw(), 18467);
}

TEST_F(ControlsTest, RandomStartValuesStayInAReversedRange) {
    registerBuiltinKind(fw, kModuleStar, test::kFakeEntries);
    ModuleInstance* i = createModuleInstance(fw, kModuleStar, 0);
    ASSERT_NE(i, nullptr);
    i->source[0] = kSourceRandom;
    i->rangeLo[0] = 40;
    i->rangeHi[0] = 10;
    i->value[9] = 3;  // Strength stays on "Set"
    seedRandom(fw, 1);
    std::set<int32_t> seen;
    // With the fixed seed, 500 draws reach all 31 values from 10 to 40, both ends included.
    for (int n = 0; n < 500; ++n) {
        randomizeStartValues(*i);
        seen.insert(i->value[0]);
    }
    EXPECT_EQ(*seen.begin(), 10);
    EXPECT_EQ(*seen.rbegin(), 40);
    EXPECT_EQ(seen.size(), 31u);
    EXPECT_EQ(i->value[9], 3);
    // The first draw of seed 1 is 41: 10 + 41 mod 31.
    seedRandom(fw, 1);
    randomizeStartValues(*i);
    EXPECT_EQ(i->value[0], 20);
    // A range spanning the whole integer line must not overflow.
    i->rangeLo[0] = INT32_MIN;
    i->rangeHi[0] = INT32_MAX;
    randomizeStartValues(*i);
    // One draw is at most 32767, so the result lies no further than that above the low end.
    EXPECT_LE(i->value[0], INT32_MIN + 32767);
    releaseModuleInstance(fw, i);
}

TEST_F(ControlsTest, DrivenControlsAreEvaluatedOnceAtStart) {
    registerBuiltinKind(fw, kModuleStar, test::kFakeEntries);
    ModuleInstance* i = createModuleInstance(fw, kModuleStar, 0);
    ASSERT_NE(i, nullptr);
    i->source[0] = kSourceOscillate;
    i->sense[0] = 10;
    i->rangeLo[0] = 0;
    i->rangeHi[0] = 100;
    i->source[8] = kSourceRandom;
    i->value[8] = 17;
    evaluateDrivenControls(*i);
    EXPECT_EQ(i->value[0], 42);  // 42.06 truncated
    EXPECT_FLOAT_EQ(i->sourceState[0], 0.525f);
    // A random source keeps its value here; such slots are drawn by randomizeStartValues instead.
    EXPECT_EQ(i->value[8], 17);
    EXPECT_EQ(i->value[9], 1);
    EXPECT_TRUE(isControlLive(*i, 0));
    EXPECT_FALSE(isControlLive(*i, 8));
    // Evaluation moves the state on, so it is put back to repeat the first step.
    i->sourceState[0] = 0.5f;
    EXPECT_EQ(evaluateControl(*i, 0), 42);
    EXPECT_EQ(evaluateControl(*i, 32), 0);
    releaseModuleInstance(fw, i);
}

TEST_F(ControlsTest, ClampingRepairsValuesAndRangeEnds) {
    ModuleInstance i;
    declareControl(i, 0, 0, "Size", 1, 320, 1, 320, 100, 0, 5, true);
    // A value outside 1..320 returns to its default, 100, not to the nearer limit 320.
    i.value[0] = 500;
    i.rangeHi[0] = 400;
    i.rangeLo[0] = -5;
    declareControl(i, 1, 1, "Angle", 0, 100, 0, 100, 50, 0, 5, true);
    // Zero equals the minimum, so it counts as inside and is not replaced by the default 50.
    i.value[1] = 0;
    i.rangeLo[1] = 80;  // reversed, but inside the limits: kept
    i.rangeHi[1] = 20;
    declareControl(i, 2, 2, "Count", 0, 10, 0, 10, 5, 0, 5, true);
    // Each end is repaired on its own side: 11 becomes 0 although 10 is nearer, and -1 becomes 10.
    i.rangeLo[2] = 11;
    i.rangeHi[2] = -1;
    clampControlRanges(i);
    EXPECT_EQ(i.value[0], 100);
    EXPECT_EQ(i.rangeHi[0], 320);
    EXPECT_EQ(i.rangeLo[0], 1);
    EXPECT_EQ(i.value[1], 0);
    EXPECT_EQ(i.rangeLo[1], 80);
    EXPECT_EQ(i.rangeHi[1], 20);
    EXPECT_EQ(i.rangeLo[2], 0);
    EXPECT_EQ(i.rangeHi[2], 10);
}

TEST_F(ControlsTest, DurationAdjustmentShiftsAndRaisesToTheMinimum) {
    registerBuiltinKind(fw, kModuleBezier, test::kFakeEntries);
    registerBuiltinKind(fw, kModuleRandom, test::kFakeEntries);
    ModuleInstance* a = addModuleInstance(fw, kModuleBezier);
    ModuleInstance* b = addModuleInstance(fw, kModuleBezier);
    ModuleInstance* r = addModuleInstance(fw, kModuleRandom);
    ASSERT_TRUE(a && b && r);
    // The last argument is how many kinds to walk. Shifting by -100 takes value 30 and low end 8
    // below the minimum, so both stop at 1.
    adjustDurations(fw.moduleLists, -100, kModuleKindCount);
    // Declared 1..1000, value 30, range 8..1000.
    EXPECT_EQ(a->value[kDurationSlot], 1);
    EXPECT_EQ(a->rangeLo[kDurationSlot], 1);
    EXPECT_EQ(a->rangeHi[kDurationSlot], 900);
    EXPECT_EQ(b->rangeHi[kDurationSlot], 900);
    EXPECT_EQ(r->rangeHi[kDurationSlot], 900);
    EXPECT_EQ(a->value[0], 50);  // other controls untouched
    // The Random module's own adjustment leaves its list out.
    adjustDurations(fw.moduleLists, 50, kModuleKindCount - 1);
    // The shift starts from the raised value: 1 + 50 = 51, not 30 - 100 + 50.
    EXPECT_EQ(a->value[kDurationSlot], 51);
    EXPECT_EQ(a->rangeHi[kDurationSlot], 950);
    EXPECT_EQ(r->value[kDurationSlot], 1);
    // Only the exact name counts.
    std::strcpy(a->controlName[kDurationSlot], "Duration ");
    adjustDurations(fw.moduleLists, 10, kModuleKindCount);
    EXPECT_EQ(a->value[kDurationSlot], 51);
    EXPECT_EQ(b->value[kDurationSlot], 61);
    freeAllModuleLists(fw);
}

TEST_F(ControlsTest, DrawWindowFollowsTheSharedLevel) {
    struct Case {
        int32_t start, stop;
    };
    for (Case c : {Case{0, 100}, Case{30, 60}, Case{80, 20}, Case{45, 55}}) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop);
        // A fresh record per case starts the window's oscillator at the twin's state, 0.5.
        test::FrameworkEnv env;
        float twin = 0.5f;
        int drawn = 0;
        for (int call = 0; call < 200; ++call) {
            // The level the window sees: a slow oscillator at sense 3 over 0..100.
            const int32_t level =
                int32_t(evaluateSource(env.fw, kSourceOscillate, twin, 3.0f, 0.0f, 100.0f));
            // A start above the stop wraps around: 80..20 accepts levels 90 and 10 but refuses 50.
            const bool expected = c.stop >= c.start ? (c.start <= level && level <= c.stop)
                                                    : (level >= c.start || level <= c.stop);
            // Each check advances the shared state one step, so it must run exactly once per step
            // of the twin.
            const bool got = isInDrawWindow(env.fw, c.start, c.stop);
            EXPECT_EQ(got, expected) << "level " << level;
            EXPECT_EQ(env.fw.drawWindowState, twin);
            drawn += got;
        }
        if (c.start == 0 && c.stop == 100) {
            EXPECT_EQ(drawn, 200);
        } else {
            EXPECT_GT(drawn, 0);
            EXPECT_LT(drawn, 200);
        }
    }
}

TEST_F(ControlsTest, DrawWindowFollowsTheVolumeWhileSoundRuns) {
    soundOn();
    block.volumeScale = 1.0f;
    block.leftLevel = block.rightLevel = 0.9f;
    EXPECT_TRUE(isInDrawWindow(fw, 80, 20));  // level 90
    EXPECT_FALSE(isInDrawWindow(fw, 20, 80));
    block.leftLevel = block.rightLevel = 0.5f;
    EXPECT_FALSE(isInDrawWindow(fw, 80, 20));  // level 50
    EXPECT_TRUE(isInDrawWindow(fw, 20, 80));
}

// Casting NaN or an out-of-range float to an integer is undefined in C++, so the helper maps NaN
// to 0 and saturates the rest: -3e9 lies below INT32_MIN, about -2.147e9.
TEST(TruncationTest, FloatToIntIsGuarded) {
    EXPECT_EQ(truncToInt(42.9f), 42);
    EXPECT_EQ(truncToInt(-42.9f), -42);
    EXPECT_EQ(truncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(truncToInt(std::numeric_limits<float>::infinity()), INT32_MAX);
    EXPECT_EQ(truncToInt(-3e9f), INT32_MIN);
}

}  // namespace
}  // namespace vivix
