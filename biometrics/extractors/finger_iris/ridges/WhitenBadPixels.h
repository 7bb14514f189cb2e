// The image a pass hands back: pixels of unreliable orientation become background.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// Every pixel whose orientation byte has bit 7 set becomes 255.
YResult WhitenBadPixels(YInt32 w, RowArray image, const YByte* const* orientations, YInt32 h);

} // namespace y::ridges
