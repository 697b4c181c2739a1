// The shape-pen kinds with every control driven far past its range, as a sound level beyond the
// peer's scale drives it: nothing they compute becomes an undefined conversion, a division by
// zero or a write out of bounds (the sanitizer build checks each). Counts that multiply the work
// (tiles, copies, steps, sides) go only a little past their ranges, below 1 included: driven to
// billions they would merely take that long.
#include <gtest/gtest.h>

#include <cstring>

#include "../module_fixture.h"
#include "framework/control_source.h"

namespace vivix {
namespace {

bool isCount(const ModuleInstance& m, int slot) {
    const char* name = m.controlName[slot];
    for (const char* n : {"X Tiling", "Y Tiling", "Symmetry", "Angularity", "Density", "Speed",
                          "X Speed", "Y Speed"})
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

TEST(PenKindsExtremes, ControlsDrivenFarPastTheirRanges) {
    struct Range {
        int32_t lo, hi;            // most controls
        int32_t countLo, countHi;  // tiles, copies, steps, spacing, speeds
        int32_t sidesLo, sidesHi;  // the three "Sides"
    };
    const Range kRanges[] = {
        {-2000000000, 2000000000, -5, 5, -5, 5},
        {2000000000, 2000000000, 1, 2, 11, 12},
        {-2000000000, -2000000000, -5, 0, -5, 0},
    };
    for (int32_t kind : {kModuleStar, kModuleWhip, kModuleWander}) {
        for (const Range& r : kRanges) {
            SCOPED_TRACE(testing::Message() << moduleKindName(kind) << " " << r.lo);
            test::ModuleEnv env(kind, 3);
            env.make(80, 60);
            ModuleInstance& m = *env.m;
            for (int slot = 0; slot < kControlSlotCount; ++slot) {
                if (!m.declared[slot] || slot == kStrengthSlot || slot == kDrawStartSlot ||
                    slot == kDrawStopSlot)
                    continue;
                const bool sides = std::strncmp(m.controlName[slot], "Sides", 5) == 0;
                const bool count = isCount(m, slot);
                m.source[slot] = kSourceOscFast;
                m.rangeLo[slot] = sides ? r.sidesLo : count ? r.countLo : r.lo;
                m.rangeHi[slot] = sides ? r.sidesHi : count ? r.countHi : r.hi;
            }
            env.start();
            for (int frame = 0; frame < 2; ++frame) {
                EXPECT_EQ(m.entries.DoDrawFrame(&m), 0);
                advanceClock(env.clock, 10);
            }
        }
    }
}

}  // namespace
}  // namespace vivix
