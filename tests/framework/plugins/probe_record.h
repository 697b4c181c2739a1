/* What the probe plug-in records for the tests (its exported symbol "probe"). C and C++. */
#ifndef PROBE_RECORD_H
#define PROBE_RECORD_H

#include <stdint.h>

typedef struct ProbeRecord {
    int32_t registerCalls, controlCalls, preInitializeCalls, initializeCalls, drawCalls, closeCalls;
    int32_t slot9Result, slot32Result, slotMinusResult, slot0Result;
    int32_t runningAtDraw, width, height, size, liveSize;
    float sizeFloat;
    uint32_t readBack, colourOf7;
    int32_t oldMix, badMix, copied, badCopy;
    void* lastInstance;
} ProbeRecord;

#endif
