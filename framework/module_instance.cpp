/*
 * Keeps one module instance's control slots and its display name consistent. A slot is one index
 * across many parallel arrays; declareControl fills that index from a kind's table, while
 * readControlSlot and writeControlSlot gather it into a ControlSlot and spread it back. The
 * functions share no state beyond the instance passed in and take no lock. A per-slot field added
 * to the record has to be handled in all three, or it is lost when a slot is copied.
 */
#include "framework/module_instance.h"

#include <cstdio>
#include <cstring>

namespace vivix {

namespace {

// Copies at most size - 1 characters and always terminates.
void copyText(char* dest, std::size_t size, const char* text) {
    // A null text leaves n at 0, so dest becomes an empty string. With size 32 the loop stops at n
    // = 31 at the latest, which keeps dest[31] for the zero.
    std::size_t n = 0;
    if (text != nullptr) {
        while (n + 1 < size && text[n] != '\0') {
            ++n;
        }
        std::memcpy(dest, text, n);
    }
    dest[n] = '\0';
}

}  // namespace

int32_t declareControl(ModuleInstance& instance, int slot, int32_t storeIndex, const char* name,
                       int32_t minimum, int32_t maximum, int32_t rangeLo, int32_t rangeHi,
                       int32_t defaultValue, int32_t defaultSource, int32_t defaultSense,
                       bool animatable) {
    if (!isValidSlot(slot)) {
        return 0;
    }
    // Bytes after the new terminator keep their old content: "Ray" written over "Strength" leaves
    // "ngth" behind the zero. Compare names as strings, not as whole arrays.
    copyText(instance.controlName[slot], kControlNameSize, name);
    instance.path[0] = '\0';
    instance.declared[slot] = 1;
    instance.storeIndex[slot] = storeIndex;
    instance.value[slot] = defaultValue;
    instance.defaultValue[slot] = defaultValue;
    instance.minimum[slot] = minimum;
    instance.maximum[slot] = maximum;
    instance.rangeLo[slot] = rangeLo;
    instance.defaultRangeLo[slot] = rangeLo;
    instance.rangeHi[slot] = rangeHi;
    instance.defaultRangeHi[slot] = rangeHi;
    instance.sense[slot] = defaultSense;
    instance.defaultSense[slot] = defaultSense;
    instance.source[slot] = defaultSource;
    instance.defaultSource[slot] = defaultSource;
    instance.sourceState[slot] = 0.5f;
    instance.animatable[slot] = animatable ? 1u : 0u;
    return 1;
}

ControlSlot readControlSlot(const ModuleInstance& instance, int slot) {
    ControlSlot c;
    if (!isValidSlot(slot)) {
        return c;
    }
    c.declared = instance.declared[slot];
    std::memcpy(c.name, instance.controlName[slot], kControlNameSize);
    // The copy above takes all 32 bytes whatever they hold, so the last one is forced to zero to
    // make c.name a valid string.
    c.name[kControlNameSize - 1] = '\0';
    c.storeIndex = instance.storeIndex[slot];
    c.source = instance.source[slot];
    c.defaultSource = instance.defaultSource[slot];
    c.value = instance.value[slot];
    c.defaultValue = instance.defaultValue[slot];
    c.rangeLo = instance.rangeLo[slot];
    c.rangeHi = instance.rangeHi[slot];
    c.defaultRangeLo = instance.defaultRangeLo[slot];
    c.defaultRangeHi = instance.defaultRangeHi[slot];
    c.minimum = instance.minimum[slot];
    c.maximum = instance.maximum[slot];
    c.sense = instance.sense[slot];
    c.defaultSense = instance.defaultSense[slot];
    c.sourceState = instance.sourceState[slot];
    c.animatable = instance.animatable[slot];
    return c;
}

// Values go in as given, with no clamping to minimum and maximum. Unlike declareControl this
// leaves `path` alone, so reading a slot, changing a field and writing it back alters nothing
// else.
void writeControlSlot(ModuleInstance& instance, int slot, const ControlSlot& c) {
    if (!isValidSlot(slot)) {
        return;
    }
    instance.declared[slot] = c.declared;
    copyText(instance.controlName[slot], kControlNameSize, c.name);
    instance.storeIndex[slot] = c.storeIndex;
    instance.source[slot] = c.source;
    instance.defaultSource[slot] = c.defaultSource;
    instance.value[slot] = c.value;
    instance.defaultValue[slot] = c.defaultValue;
    instance.rangeLo[slot] = c.rangeLo;
    instance.rangeHi[slot] = c.rangeHi;
    instance.defaultRangeLo[slot] = c.defaultRangeLo;
    instance.defaultRangeHi[slot] = c.defaultRangeHi;
    instance.minimum[slot] = c.minimum;
    instance.maximum[slot] = c.maximum;
    instance.sense[slot] = c.sense;
    instance.defaultSense[slot] = c.defaultSense;
    instance.sourceState[slot] = c.sourceState;
    instance.animatable[slot] = c.animatable;
}

void setInstanceName(ModuleInstance& instance) {
    const char* base = moduleKindName(instance.kind);
    if (instance.number == 0) {
        copyText(instance.name, kInstanceNameSize, base);
    } else {
        // The longest kind name has 9 characters and a 32-bit number at most 10 digits, so 19
        // characters fit the 32-byte buffer uncut.
        std::snprintf(instance.name, kInstanceNameSize, "%s%u", base,
                      static_cast<unsigned>(instance.number));
    }
}

}  // namespace vivix
