// The camera kinds (Squiggle, Cube, Flow) with every control driven far past its range, as a
// sound level beyond the peer's scale drives it, the non-animatable ones too (a damaged display
// can drive them): nothing they compute becomes an undefined conversion, a division by zero or a
// write out of bounds (the sanitizer build checks each). Controls that multiply the work (tiles,
// copies, pen widths, cubes) go only a little past their ranges, below 1 included: driven to
// billions they would merely take that long.
#include <gtest/gtest.h>

#include <cstring>

#include "../module_fixture.h"
#include "framework/control_source.h"

namespace vivix {
namespace {

bool multipliesWork(const ModuleInstance& m, int slot) {
    const char* name = m.controlName[slot];
    for (const char* n : {"X Tiling", "Y Tiling", "Symmetry", "Width", "Thickness", "X Cubes",
                          "Y Cubes", "Z Cubes"})
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

TEST(CameraKindsExtremes, ControlsDrivenFarPastTheirRanges) {
    struct Range {
        int32_t lo, hi;
        int32_t workLo, workHi;
    };
    const Range kRanges[] = {
        {-2000000000, 2000000000, -5, 5},
        {2000000000, 2000000000, 1, 2},
        {-2000000000, -2000000000, -5, 0},
        {0, 0, 0, 0},
    };
    for (int32_t kind : {kModuleSquiggle, kModuleCube, kModuleFlow}) {
        for (const Range& r : kRanges) {
            SCOPED_TRACE(testing::Message() << moduleKindName(kind) << " " << r.lo);
            test::ModuleEnv env(kind, 3);
            env.make(80, 60);
            ModuleInstance& m = *env.m;
            for (int slot = 0; slot < kControlSlotCount; ++slot) {
                if (!m.declared[slot] || slot == kStrengthSlot || slot == kDrawStartSlot ||
                    slot == kDrawStopSlot || slot == kDurationSlot)
                    continue;
                const bool work = multipliesWork(m, slot);
                m.source[slot] = kSourceOscFast;
                m.rangeLo[slot] = work ? r.workLo : r.lo;
                m.rangeHi[slot] = work ? r.workHi : r.hi;
            }
            env.start();
            for (int frame = 0; frame < 2; ++frame) {
                EXPECT_EQ(m.entries.DoDrawFrame(&m), 0);
                advanceClock(env.clock, 10);
            }
            m.entries.DoClose(&m);
        }
    }
}

}  // namespace
}  // namespace vivix
