// The processor speed test: setup stores its class as "Speed", and a saver without a stored
// "Speed" measures it (the throttle of the frame loop then paces drawing by it).
#pragma once

#include <cstdint>

namespace vivix {

// The processor's clock in MHz, measured with the x86 time-stamp counter against the monotonic
// clock over a short spin at the highest priority the process may take; 0 where there is no
// time-stamp counter (other processors). Takes about 10 ms. Any thread.
uint32_t measureProcessorMhz();

// The same, measured once per process on the first call. Any thread.
uint32_t processorMhz();

}  // namespace vivix
