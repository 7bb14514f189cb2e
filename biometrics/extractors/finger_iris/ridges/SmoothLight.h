// The fixed 3 x 3 weighted mean of the light extraction path.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// Interior pixels: (5 * diagonal neighbours + 7 * side neighbours + 72 * centre) / 120.
// Pixels on the image's edge: (4 * centre + the sum of their neighbours inside the
// image) / (4 + the count of those neighbours), that is / 9 along an edge and / 7 in a
// corner; the same rule serves images only one pixel wide or high. Integer division;
// destination must be apart from source.
void SmoothLight(YInt32 w, YInt32 h, const YByte* const* source, RowArray destination);

} // namespace y::ridges
