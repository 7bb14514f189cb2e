// Local histogram equalisation of an 8-bit plane.
#pragma once

#include "biometrics/extractors/face/imaging/Planes.h"

// With n the pixel count of the clipped (2r+1) x (2r+1) window, below the number of its
// pixels darker than v and same the number equal to v, a pixel v becomes
// truncated((below + same / 2) x 255 / n + 0.5) (same / 2 an integer division). Time
// proportional to 2r+1 per pixel. pDestination NULL works in place. A negative radius
// -12, a destination of another size -10, no temporary memory -4 (the source is then
// unchanged).
YResult LocalHistEqualize(BytePlane* pDestination, YInt32 width, YInt32 height, YByte* pPixels, YInt32 radius);
