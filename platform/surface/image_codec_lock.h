// The lock every use of SDL2_image takes: the library keeps process-wide codec state (which
// codec libraries it has started), so two threads must not decode or encode at the same time.
#pragma once

#include <mutex>

namespace vivix {

// The one lock (made on first use). Any thread.
std::mutex& imageCodecLock();

}  // namespace vivix
