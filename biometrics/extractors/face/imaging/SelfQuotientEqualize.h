// Self-quotient image of an 8-bit plane, globally equalised.
#pragma once

#include "biometrics/extractors/face/imaging/Planes.h"

// Each pixel is divided by its box mean of radius r (quotient 1 where the mean is 0), the
// quotients are scaled to 0..255 between their minimum and maximum (all 0 when they are
// equal), and the scaled image is equalised with its cumulative histogram:
// out = rounded(cumulative[s] x (255 / N)). pDestination NULL works in place. A negative
// radius -12, a destination of another size -10, no temporary memory -4 (the source is
// then unchanged).
YResult SelfQuotientEqualize(BytePlane* pDestination, YInt32 width, YInt32 height, YByte* pPixels, YInt32 radius);
