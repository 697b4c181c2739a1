// Turning true-colour images into 8-bit grey levels, for pictures shown through the animated
// palette.
#pragma once

#include "platform/surface/dib.h"

namespace vivix {

// Fills the 8-bit `grey` section with one grey level per pixel of `source`, buffer row by
// buffer row from the last to the first (over the rows and columns both have): 24-bit pixels
// become (blue + green + red) / 3; 16- and 32-bit pixels split by the source's masks (or the
// defaults 0x7C00, 0x03E0, 0x001F and 0xFF0000, 0x00FF00, 0x0000FF), each mask cut to its
// highest 8 bits, each component widened to 8 bits by shifting, then (red + green + blue) / 3.
// Sources of another depth, or a destination that is not 8-bit, are left untouched. Loader
// thread (any thread).
void convertToGrey(const ImageSection& source, ImageSection& grey);

}  // namespace vivix
