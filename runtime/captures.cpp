#include "runtime/captures.h"

#include "runtime/saver_runtime.h"

namespace vivix {

// Screen shots are not written yet; the request flags are cleared as after a failed capture.
void captureScreen(SaverRuntime& rt) {
    rt.block->screenShotOnce = 0;
}

// Wallpapers are not written yet; the W key and the request are cleared as after a failure.
void captureWallpaper(SaverRuntime& rt) {
    rt.wallpaperKey.store(false);
    rt.block->wallpaperRequest = 0;
}

}  // namespace vivix
