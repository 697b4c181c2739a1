// Captures of the running picture: screen shots into the capture folder and wallpapers into the
// Windows folder, written at the end of a frame when a key or the sound-sync block asks.
#pragma once

#include <cstdint>
#include <string>

namespace vivix {

struct SaverRuntime;
struct DrawContext;

// The capture folder: the setting "Capture"; when it is missing, "VivixDir" + "/Screen Shots",
// or, when that is missing too (setup never ran), the user's pictures folder + "/Vivix Screen
// Shots"; a folder found that way is stored as "Capture". Drawing thread.
std::string captureFolder(SaverRuntime& rt);

// Writes the whole surface of `dc` as an 8-bit bitmap file with the 256 slots of its hardware
// palette as the colour table: shrunk to scalePercent of its size (integer division), and with
// `tile` doubled into four mirrored copies that tile seamlessly. False when the picture would
// be empty or the file cannot be written (nothing is left behind). Drawing thread.
bool captureToFile(DrawContext& dc, const std::string& path, int32_t scalePercent, bool tile);

// A screen shot into the capture folder, "VVX-%.4u.BMP" numbered on from the files there (S
// key, or the block's requests: every frame while they are set). Drawing thread.
void captureScreen(SaverRuntime& rt);

// A wallpaper capture "BACK%.4u.BMP" into the Windows folder, installed as the tiled desktop
// wallpaper (W key, or the block's request); clears the W key and the request. Drawing thread.
void captureWallpaper(SaverRuntime& rt);

// Installs a bitmap file as the desktop wallpaper: "Control Panel\Desktop" gets "TileWallPaper"
// ("1" or "0") and "Wallpaper" (the file), then the desktop is told (through the runtime's
// wallpaper hook when set). With permanent false the two values are put back afterwards.
// Drawing thread.
void setWallpaper(SaverRuntime& rt, const std::string& path, bool permanent, bool tiled);

}  // namespace vivix
