/*
 * Wraps the caller's pixels in an SDL surface, saves that as a JPEG under a temporary name and
 * commits it to the path only once encoding has succeeded.
 */
#include "platform/surface/jpeg_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "platform/files.h"
#include "platform/surface/image_codec_lock.h"

namespace vivix {

bool writeJpegFile(const std::string& path, const uint8_t* bgr, int32_t width, int32_t height,
                   ptrdiff_t pitch, int quality) {
    if (!bgr || width <= 0 || height <= 0 || pitch <= 0 || pitch > INT32_MAX)
        return false;
    // SDL reads the rows only; the cast is its interface's.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgr), width, height,
                                                        24, int(pitch), SDL_PIXELFORMAT_BGR24);
    if (!s)
        return false;
    const std::string tmp = temporaryPathBeside(path);
    bool ok;
    {
        std::lock_guard<std::mutex> g(imageCodecLock());
        ok = IMG_SaveJPG(s, tmp.c_str(), quality) == 0;
    }
    // The surface borrows the caller's pixels, so this frees only the surface itself.
    SDL_FreeSurface(s);
    if (!ok) {
        // A failed save may leave a partial temporary file.
        std::remove(tmp.c_str());
        return false;
    }
    return commitTemporaryFile(tmp, path);
}

}  // namespace vivix
