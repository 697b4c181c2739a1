// Captures of the running picture (screen shots and wallpapers): the entry points the frame loop
// calls. The captures themselves come with a later stage of the runtime.
#pragma once

namespace vivix {

struct SaverRuntime;

// A screen shot into the capture folder (S key, or the block's requests). Drawing thread.
void captureScreen(SaverRuntime& rt);

// A wallpaper capture (W key, or the block's request); clears the W key. Drawing thread.
void captureWallpaper(SaverRuntime& rt);

}  // namespace vivix
