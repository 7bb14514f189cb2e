// Local normalisation of an 8-bit plane to a target mean and gain.
#pragma once

#include "biometrics/extractors/face/imaging/Planes.h"

// With the mean and standard deviation sd of the clipped (2r+1) x (2r+1) window, a pixel
// v becomes targetMean + truncated((v - mean) x sqrt(gain / sd)) clamped to 0..255, and
// targetMean where sd is 0. Time independent of the radius. pDestination NULL works in
// place. A negative radius -12, a destination of another size -10, no temporary memory
// -4 (the source is then unchanged).
YResult LocalNormalize(BytePlane* pDestination, YInt32 width, YInt32 height, YByte* pPixels, YInt32 radius,
                       YInt32 targetMean, YInt32 gain);
