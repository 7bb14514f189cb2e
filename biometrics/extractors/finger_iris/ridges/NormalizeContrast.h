// Local contrast normalisation: each pixel's neighbourhood range, estimated from the
// mean absolute difference between the image and a smoothed copy over a (2r + 1) x
// (2r + 1) window, is stretched onto 0..255.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// With e the clipped window's mean of |smoothed - input| and m the smoothed pixel, the
// pixel maps [max(0, m - e), min(255, m + e)] onto 0..255 (clamped); where that range is
// a single value the input is kept. The result replaces smoothed. The cost per pixel
// does not depend on r. -11 for a NULL image, -12 for a negative r, -4 without memory
// (smoothed is then unchanged).
YResult NormalizeContrast(YInt32 w, YInt32 h, const YByte* const* input, RowArray smoothed, YInt32 r);

} // namespace y::ridges
