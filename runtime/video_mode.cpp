#include "runtime/video_mode.h"

#include "runtime/saver_runtime.h"

namespace vivix {

// No mode switch yet: the saver draws in the desktop's mode.
void applyVideoMode(SaverRuntime&) {}

// Nothing to restore while no mode is ever switched.
void restoreVideoMode(SaverRuntime&) {}

}  // namespace vivix
