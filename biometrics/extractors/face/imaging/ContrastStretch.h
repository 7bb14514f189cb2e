// Global contrast stretch of an 8-bit plane.
#pragma once

#include "biometrics/extractors/face/imaging/Planes.h"

// Cuts percent of the pixels at each end of the histogram: with c = (N x percent + 50) /
// 100, L is the lowest level whose count from the bottom reaches c and U the highest at
// or above L whose count from the top does; when L < U every pixel v becomes
// clamp(rounded(255 / (U - L) x (v - L)), 0, 255), otherwise the pixels stay as they are
// (a destination receives a copy). pDestination NULL works in place. A negative percent
// -12; a destination of another size -10.
YResult ContrastStretch(BytePlane* pDestination, YInt32 width, YInt32 height, YByte* pPixels, YInt32 percent);
