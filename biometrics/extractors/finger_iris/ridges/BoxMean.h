// Box means of row images over a (2r + 1) x (2r + 1) window clipped at the image edge:
// the window's sum divided by the number of its pixels inside the image (truncating).
// The cost per pixel does not depend on r.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// In place, radius r: -11 for a NULL image, -12 for a negative r, -4 without memory (the
// image is then unchanged).
YResult BoxMean(YInt32 w, YInt32 h, RowArray image, YInt32 r);

// The 3 x 3 mean in place, and into another image.
YResult BoxMean3x3(YInt32 w, YInt32 h, RowArray image);
YResult BoxMean3x3To(YInt32 w, YInt32 h, const YByte* const* source, RowArray destination);

} // namespace y::ridges
