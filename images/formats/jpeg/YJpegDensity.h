// The JFIF density (a unit and two 16-bit densities) and the image's resolutions in
// pixels per inch, one rule for the lossy and the lossless codec alike.
#pragma once

#include "core/YTypes.h"

#include <cstdint>

namespace y::images::jpeg {

struct JfifDensity {
    uint8_t unit = 0; // 0 none (an aspect ratio), 1 dots per inch, 2 dots per centimetre
    uint16_t x = 1;
    uint16_t y = 1;
};

// What a stream states: dots per inch as they are, dots per centimetre times 2.54,
// anything else (or no JFIF marker: seen false) 0 for both.
void resolutionsOf(bool seen, const JfifDensity& density, YSingle* pHorz, YSingle* pVert);

// What a save writes: dots per inch when both resolutions are above 0, each truncated
// toward zero to a whole number of which the low 16 bits are kept; otherwise unit 0
// with densities 1 and 1.
JfifDensity densityOf(YSingle horzResolution, YSingle vertResolution);

} // namespace y::images::jpeg
