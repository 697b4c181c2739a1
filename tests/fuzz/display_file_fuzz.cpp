// Display-file reader: any file, text or binary, loads what it can or fails with 0; it never
// crashes, always releases the palette hold and never touches another display's file. A text
// display that loaded is saved and read again, and must come back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_store_env.h"
#include "store/display_file.h"

namespace {

using namespace vivix;
using fuzz::FuzzStore;

struct Shape {
    std::vector<int32_t> ints;  // every number the display holds, in a fixed order
};

Shape shapeOf(FuzzStore& env) {
    Shape s;
    for (int k = 0; k < kModuleKindCount; ++k) {
        s.ints.push_back(int32_t(env.fw.kindActive[size_t(k)]));
        for (const ModuleInstance* m = env.fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
            s.ints.push_back(int32_t(m->kind));
            for (int slot = 0; slot < kControlSlotCount; ++slot) {
                s.ints.insert(s.ints.end(), {m->source[slot], m->value[slot], m->rangeLo[slot],
                                             m->rangeHi[slot], m->sense[slot]});
            }
        }
    }
    const PaletteSettings& p = env.engine->settings;
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        s.ints.push_back(p.effect[size_t(c)]);
        for (const PaletteControl& pc : p.controls[size_t(c)]) {
            s.ints.insert(s.ints.end(), {pc.source, pc.value, pc.rangeLo, pc.rangeHi, pc.sense});
        }
    }
    for (const CustomColor& color : p.custom) {
        s.ints.insert(s.ints.end(), {color.red, color.green, color.blue});
    }
    s.ints.push_back(env.store.display.clearFirst);
    s.ints.push_back(env.store.display.orderedPlay);
    for (const SequenceItem& item : env.store.display.sequenceItems) {
        s.ints.insert(s.ints.end(), {item.seconds, item.clearFirst});
    }
    return s;
}

}  // namespace

// The environment is made before the first input, so that it never counts as a leak of one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vivix::fuzz::fuzzStore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStore& env = fuzz::fuzzStore();
    static const std::string sentinel =
        "[Header]\r\nMagic=1107313153\r\nClearFirst=1\r\n[Bezier]\r\nUsed=1\r\n";
    static bool once = [&] {
        return writeFileAtomic(joinPath(env.folder, "Other.VVX"), sentinel);
    }();
    (void)once;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    writeFileAtomic(joinPath(env.folder, "Input.VVX"), bytes);
    const bool binary = size >= 4 && std::memcmp(data, "\x00\x42\x00\x42", 4) == 0;

    const int32_t loaded = loadDisplay(env.store, "Input");
    fuzz::trap(loaded == 0 || loaded == 1);
    fuzz::trap(env.engine->paletteHold.load() == 0);

    if (loaded == 1 && !binary) {
        const Shape before = shapeOf(env);
        fuzz::trap(saveDisplay(env.store, "RoundTrip"));
        fuzz::trap(loadDisplay(env.store, "RoundTrip") == 1);
        fuzz::trap(shapeOf(env).ints == before.ints);
    }

    std::string other;
    fuzz::trap(readFile(joinPath(env.folder, "Other.VVX"), other) && other == sentinel);
    freeAllModuleLists(env.fw);
    return 0;
}
