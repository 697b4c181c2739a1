// The desktop's scale for things drawn at a fixed size in pixels (the overlay boxes and their
// text): 1 at 96 dots per inch, 2 on a 192 dpi screen.
#pragma once

namespace vivix {

// The scale the settings give: GDK_SCALE (a whole number), else QT_SCALE_FACTOR, else the
// "Xft.dpi" line of the X server's resources (`xResources`, may be null) divided by 96; 1 when
// none of them holds a number. Kept within 1..4. Any thread.
float desktopScaleFrom(const char* gdkScale, const char* qtScaleFactor, const char* xResources);

// desktopScaleFrom over this process's environment and the resources of $DISPLAY's server (read
// through a connection of its own; none without an X server). Any thread.
float desktopScale();

}  // namespace vivix
