// Image resolutions (pixels per inch) and the JP2 resolution boxes (grid points per
// metre as numerator / denominator × 10^exponent).
#pragma once

#include "images/formats/jpeg2000/YJp2Boxes.h"

#include <optional>

namespace y::images::jp2 {

// The box for the two resolutions; none unless both are positive and finite.
std::optional<ResolutionBox> resolutionBoxFor(YSingle horzResolution, YSingle vertResolution);

// Pixels per inch of one axis of a box; 0 for a zero denominator.
YSingle resolutionOf(uint16_t numerator, uint16_t denominator, int8_t exponent);

} // namespace y::images::jp2
