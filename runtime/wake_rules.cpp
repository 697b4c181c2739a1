// The wake rules for mouse movement.
#include "runtime/saver_proc.h"
#include "runtime/saver_runtime.h"

namespace vivix {

namespace {

constexpr uint32_t kMovePauseMs = 2000;   // a pause this long starts the count again
constexpr uint32_t kModeSettleMs = 8000;  // after the start, mode switches still jiggle
constexpr uint32_t kSettlingMoves = 32;   // moves tolerated while the mode settles
constexpr uint32_t kSettledMoves = 4;     // moves tolerated afterwards

}  // namespace

bool handleMouseMove(SaverRuntime& rt) {
    if (rt.mouseIgnored.load())
        return true;
    if (!rt.modeChanged.load()) {
        rt.closeRequested = true;
        return false;
    }
    const uint32_t now = tickCount(rt.clock);
    if (now - rt.lastMoveTick >= kMovePauseMs) {
        rt.lastMoveTick = now;
        rt.moveCount = 0;
        return true;
    }
    const uint32_t limit = now - rt.startTick < kModeSettleMs ? kSettlingMoves : kSettledMoves;
    const uint32_t before = rt.moveCount++;
    if (before > limit) {
        rt.closeRequested = true;
        return false;
    }
    return true;
}

}  // namespace vivix
