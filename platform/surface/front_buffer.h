// The handoff between the drawing thread and the presenter, without a copy: the front buffer is
// the window's own 32-bit pixels. Once per display refresh the presenter offers it; the drawing
// thread converts its finished surface into it only while it is offered, so frames that are
// never shown cost nothing, and the presenter puts it on the screen. Every pixel keeps its slot
// in its top byte (buildXrgbLut), so a palette step is shown by re-colouring the pixels in place,
// without the drawing thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/surface/surface.h"

namespace vivix {

struct FrontBuffer {
    // Held while the pixels are written, re-coloured or put on the screen, and while the
    // presenter replaces them.
    std::mutex lock;
    // The window's pixels (null: no window to show in), `pitch` bytes per row. Set by the
    // presenter, under the lock.
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint32_t paletteVersion = 0;         // the palette the pixels show (under the lock)
    std::atomic<bool> offered{false};    // the presenter takes the next finished frame
    std::atomic<bool> converted{false};  // a frame waits to be put on the screen
    // Tells the presenter that a frame waits; called with the lock held. Null: nobody to tell.
    void (*wake)(void* context) = nullptr;
    void* wakeContext = nullptr;
    // Told when `offered` is set (offerFrontBuffer), for a drawing thread that sleeps on a
    // finished frame.
    std::mutex offerLock;
    std::condition_variable offerMade;
};

// Opens the offer for the next frame and tells a sleeping drawing thread. Presenter (window
// thread).
void offerFrontBuffer(FrontBuffer& f);

// "Flush pending drawing": marks the surface ready to show (flushSurface) and, while the
// presenter offers the front buffer, converts the surface into it and tells the presenter. Never
// waits: a buffer that the presenter holds at this moment is left for a later frame. True when
// the frame was taken. Drawing thread.
bool publishSurface(Surface& s, FrontBuffer& f);

// The same for a picture that must be shown (the black fill before blanking, or one by the window
// thread while no drawing thread draws): waits while the presenter holds the buffer (at most one
// put on the screen), then converts, offered or not. Nothing happens without a window. Drawing
// thread, or the window thread while no drawing thread draws.
void publishSurfaceNow(Surface& s, FrontBuffer& f);

// A pause of `ms` on `clock` after the frame was flushed: the surface holds that finished frame
// meanwhile, so an offer that comes during the pause takes it at once (publishSurface) rather than
// at the next frame's flush. The pause lasts as long as ever. Drawing thread.
void sleepPublishing(Clock& clock, uint32_t ms, Surface& s, FrontBuffer& f);

}  // namespace vivix
