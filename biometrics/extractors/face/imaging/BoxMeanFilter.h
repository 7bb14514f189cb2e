// The integer box mean of an 8-bit plane.
#pragma once

#include "core/YTypes.h"

// Every pixel becomes floor(sum of its clipped (2r+1) x (2r+1) window / n), n the window's
// pixel count, in time independent of the radius. Planes are packed (stride = width);
// pDestination NULL filters in place. A negative radius -12, no temporary memory -4 (the
// source is then unchanged).
YResult BoxMeanFilter(YInt32 width, YInt32 height, YByte* pSource, YByte* pDestination, YInt32 radius);
