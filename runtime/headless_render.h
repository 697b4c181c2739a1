// `vivix --render`: plays a display without a window on a virtual clock, the palette stepped in
// lock-step between frames, and writes the last frame as an 8-bit BMP or PNG. The same
// arguments always give the same file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "runtime/display_link.h"

namespace vivix {

struct RenderRequest {
    // A saved display's name, or the path of a display file (ends in ".VVX" or holds a '/');
    // played instead of --kind.
    std::string display;
    int32_t kind = -1;                 // --kind NAME: one instance of a built-in kind
    std::vector<ControlSetting> sets;  // --set "Control Name=value"
    std::string path;                  // --path PATTERN: the instance's "Path" (Bitmap's files)
    int32_t width = 640;               // --size WxH
    int32_t height = 480;
    uint32_t frames = 100;     // --frames N
    uint32_t seed = 1;         // --seed S: the virtual clock's start tick, which seeds everything
    uint32_t msPerFrame = 10;  // --ms-per-frame M: virtual time a frame lasts at least
    std::string out;           // --out FILE.bmp|.png
};

// The built-in kind --kind NAME names (any case), or -1 for a name that is no kind of this
// build. Any thread.
int32_t renderableKind(const std::string& name);

// Parses the arguments after --render. False with `error` for a usage error.
bool parseRenderArgs(const std::vector<std::string>& args, RenderRequest& req, std::string& error);

struct RenderResult {
    bool ok = false;
    std::string error;
    uint32_t frames = 0;         // frames drawn
    int32_t distinctSlots = 0;   // different slots in the last frame
    double nonBlackShare = 0.0;  // share of pixels whose colour is not black
};

// Plays the request and writes the last frame as it was drawn. A saved display is looked up
// through the user's registry (`userRegistry`, may be null for files given by path) and copied
// aside first, so that the run never changes the user's settings or displays; a default display
// the user has no file of is made aside as the first start makes it. Any thread (it starts
// none).
RenderResult renderHeadless(const RenderRequest& req, Registry* userRegistry = nullptr);

// The one line --render prints: "frames N, slots S, non-black P%".
std::string formatRenderSummary(const RenderResult& r);

// The whole --render command: 0 on success, 1 when the run or the write failed, 2 on a usage
// error (messages on `err`).
int runRenderCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

}  // namespace vivix
