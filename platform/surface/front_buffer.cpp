#include "platform/surface/front_buffer.h"

#include <cstring>

namespace vivix {

void publishSurface(Surface& s, FrontBuffer& f) {
    {
        std::lock_guard<std::mutex> g(f.lock);
        // After a swap the buffer here is the presenter's old frame: normally the right size.
        f.pixels.resize(s.pixels.size());
        if (!s.pixels.empty())
            std::memcpy(f.pixels.data(), s.pixels.data(), s.pixels.size());
        f.width = s.width;
        f.height = s.height;
        ++f.version;
    }
    flushSurface(s);
}

bool takeFrontFrame(FrontBuffer& f, std::vector<uint8_t>& frame, int32_t& width, int32_t& height,
                    uint32_t& seenVersion) {
    std::lock_guard<std::mutex> g(f.lock);
    if (f.version == seenVersion)
        return false;
    frame.swap(f.pixels);
    width = f.width;
    height = f.height;
    seenVersion = f.version;
    return true;
}

}  // namespace vivix
