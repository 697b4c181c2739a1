// The window thread's side of the front buffer: when to offer it to the drawing thread, when to
// put it on the screen, and re-colouring it in place when the palette moved on while no new frame
// came. At most one picture goes up per display refresh. Everything here runs on the window
// thread.
#pragma once

#include "platform/surface/front_buffer.h"
#include "platform/surface/surface.h"

namespace vivix {

// The window a presenter shows in; both calls run with the front buffer's lock held.
struct PresentTarget {
    // Points the front buffer at the window's current pixels (made anew after a size change,
    // black); false when there are none.
    bool (*prepare)(void* context, FrontBuffer& f);
    // Puts the front buffer's pixels on the screen.
    void (*put)(void* context, FrontBuffer& f);
    void* context = nullptr;
};

struct Presenter {
    bool putThisRefresh = false;  // a picture went up since the current refresh began
};

// At the start of each display refresh: shows a frame that waited for it, or the last picture
// again when the window was exposed, or when no frame came for a whole refresh and the palette
// changed; then offers the front buffer for the next frame. True when a frame the drawing
// thread handed over went up.
bool presentAtRefresh(Presenter& p, const Surface& s, FrontBuffer& f, bool exposed,
                      const PresentTarget& t);

// After the drawing thread converted a frame: shows it at once, unless a picture already went up
// in this refresh (it then waits for the next one). True when it went up.
bool presentNewFrame(Presenter& p, const Surface& s, FrontBuffer& f, const PresentTarget& t);

// Stops the front buffer pointing at the window, which is going away: later frames are not
// converted. Any thread.
void detachFrontBuffer(FrontBuffer& f);

}  // namespace vivix
