#include "platform/processor_speed.h"

#include <gtest/gtest.h>

#include "platform/worker_thread.h"

namespace vivix {
namespace {

// The measurement gives a clock where the processor has a time-stamp counter and 0 elsewhere,
// the same value every time the process asks, and leaves the thread's priority as it was.
TEST(ProcessorSpeed, MeasuresTheClockOnceAndRestoresThePriority) {
    const int nice = currentThreadNice();
    const uint32_t mhz = processorMhz();
#if defined(__x86_64__) || defined(__i386__)
    // Any processor with a time-stamp counter runs well above the old classes' 200 MHz and
    // below 20 GHz; a broken scale (cycles against milliseconds, say) lands far outside.
    EXPECT_GT(mhz, 200u);
    EXPECT_LT(mhz, 20000u);
#else
    EXPECT_EQ(mhz, 0u);
#endif
    EXPECT_EQ(processorMhz(), mhz);
    EXPECT_EQ(currentThreadNice(), nice);
    measureProcessorMhz();
    EXPECT_EQ(currentThreadNice(), nice);
}

}  // namespace
}  // namespace vivix
