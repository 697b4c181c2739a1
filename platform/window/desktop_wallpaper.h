// Putting a picture on the desktop as its wallpaper: through the desktop's settings where
// `gsettings` knows the background schema, else as the background of the X root window.
#pragma once

#include <string>

namespace vivix {

// Shows the bitmap file at `path` as the desktop wallpaper, repeated over the desktop when
// `tiled` (else once, in the middle). True when the desktop took it. Blocks for the settings
// tool at most a few seconds. Any thread.
bool applyDesktopWallpaper(const std::string& path, bool tiled);

// The file URI of an absolute path, with every byte but the unreserved ones and '/'
// percent-encoded.
std::string fileUri(const std::string& path);

}  // namespace vivix
