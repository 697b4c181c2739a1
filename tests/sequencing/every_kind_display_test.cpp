// Every kind of the module table (the built-in kinds and Random) keeps every field of every
// control through a display save and reload, a change to any one field alone included.
#include <gtest/gtest.h>

#include <string>

#include "../store/store_fixture.h"
#include "framework/control_source.h"
#include "framework/module_lists.h"
#include "modules/builtin_kinds.h"
#include "sequencing/sequencing_kinds.h"
#include "store/saved_displays.h"

namespace vivix {
namespace {

// The five stored fields of a slot.
enum class Field { source, value, rangeLo, rangeHi, sense };
constexpr Field kFields[] = {Field::source, Field::value, Field::rangeLo, Field::rangeHi,
                             Field::sense};
const char* fieldName(Field f) {
    static const char* const kNames[] = {"source", "value", "rangeLo", "rangeHi", "sense"};
    return kNames[int(f)];
}

template <typename Instance>  // ModuleInstance, const or not
auto& fieldOf(Instance& m, int slot, Field f) {
    switch (f) {
        case Field::source:
            return m.source[slot];
        case Field::value:
            return m.value[slot];
        case Field::rangeLo:
            return m.rangeLo[slot];
        case Field::rangeHi:
            return m.rangeHi[slot];
        case Field::sense:
            break;
    }
    return m.sense[slot];
}

// A value for one field other than its default that a load keeps as it is (inside the limits).
int32_t changed(const ModuleInstance& m, int slot, Field f) {
    switch (f) {
        case Field::source:  // no sound source: a load without sound would turn it to Oscillate
            return m.animatable[slot]
                       ? kSourceOscSlow
                       : (m.defaultSource[slot] == kSourceSet ? kSourceRandom : kSourceSet);
        case Field::value:
            return m.defaultValue[slot] < m.maximum[slot] ? m.defaultValue[slot] + 1
                                                          : m.defaultValue[slot] - 1;
        case Field::rangeLo:
            return m.defaultRangeLo[slot] < m.maximum[slot] ? m.defaultRangeLo[slot] + 1
                                                            : m.defaultRangeLo[slot] - 1;
        case Field::rangeHi:
            return m.defaultRangeHi[slot] > m.minimum[slot] ? m.defaultRangeHi[slot] - 1
                                                            : m.defaultRangeHi[slot] + 1;
        case Field::sense:
            break;
    }
    return m.defaultSense[slot] == 3 ? 4 : 3;
}

struct EveryKindDisplay : ::testing::Test, test::StoreHome {
    EveryKindDisplay() {
        useFolder();
        registerBuiltinKinds(fw);
        registerSequencingKinds(fw, &store);
    }
};

TEST_F(EveryKindDisplay, ASaveAndReloadKeepsEveryFieldOfEveryControl) {
    int kinds = 0;
    for (int32_t kind = 0; kind < kModuleKindCount; ++kind) {
        if (!isBuiltinKindAvailable(fw, kind))
            continue;
        ++kinds;
        // Each field changed alone (a save must not drop a slot that differs in one field only),
        // then all of them at once.
        for (int pass = 0; pass <= int(std::size(kFields)); ++pass) {
            const bool all = pass == int(std::size(kFields));
            SCOPED_TRACE(testing::Message() << moduleKindName(kind) << " "
                                            << (all ? "every field" : fieldName(kFields[pass])));
            freeAllModuleLists(fw);
            ModuleInstance* saved = addModuleInstance(fw, kind);
            ASSERT_NE(saved, nullptr);
            for (int slot = 0; slot < kControlSlotCount; ++slot) {
                if (!saved->declared[slot])
                    continue;
                for (Field f : kFields)
                    if (all || f == kFields[pass])
                        fieldOf(*saved, slot, f) = changed(*saved, slot, f);
            }
            const ModuleInstance expected = *saved;
            ASSERT_TRUE(saveDisplay(store, "Every field"));
            freeAllModuleLists(fw);
            ASSERT_EQ(loadDisplay(store, "Every field"), 1);
            ModuleInstance* loaded = fw.moduleLists[size_t(kind)];
            ASSERT_NE(loaded, nullptr);
            for (int slot = 0; slot < kControlSlotCount; ++slot) {
                if (!expected.declared[slot])
                    continue;
                for (Field f : kFields)
                    EXPECT_EQ(fieldOf(*loaded, slot, f), fieldOf(expected, slot, f))
                        << '"' << expected.controlName[slot] << "\" " << fieldName(f);
            }
        }
    }
    EXPECT_GE(kinds, 4);  // Bezier, Pattern, Vortex and Random at least
}

}  // namespace
}  // namespace vivix
