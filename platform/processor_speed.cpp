#include "platform/processor_speed.h"

#include <time.h>

#include <chrono>
#include <thread>

#include "platform/worker_thread.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace vivix {

namespace {

#if defined(__x86_64__) || defined(__i386__)
bool haveTimeStampCounter() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return false;  // no identification leaf: treated as no counter
    return (d & (1u << 4)) != 0;
}

uint64_t monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}
#endif

}  // namespace

uint32_t measureProcessorMhz() {
#if defined(__x86_64__) || defined(__i386__)
    if (!haveTimeStampCounter())
        return 0;
    // The highest priority for the measurement, so that nothing runs in between (only the
    // measuring thread: nice values belong to threads here).
    const int nice = currentThreadNice();
    setCurrentThreadNice(niceForPriorityClass(PriorityClass::realtime));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const uint64_t ns0 = monotonicNs();
    const uint64_t cycles0 = __rdtsc();
    for (uint32_t i = 0; i < 100000; ++i)
        __asm__ __volatile__("" ::: "memory");  // a loop the compiler keeps
    const uint64_t ns1 = monotonicNs();
    const uint64_t cycles1 = __rdtsc();
    setCurrentThreadNice(nice);
    const uint64_t us = (ns1 - ns0) / 1000;
    if (us == 0)
        return 0;
    const uint64_t mhz = (cycles1 - cycles0 + us / 2) / us;
    return mhz > UINT32_MAX ? UINT32_MAX : uint32_t(mhz);
#else
    return 0;
#endif
}

uint32_t processorMhz() {
    static const uint32_t mhz = measureProcessorMhz();
    return mhz;
}

}  // namespace vivix
