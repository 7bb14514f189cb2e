// Adaptive (Wiener) denoising of a grey row image: pixels whose 3 x 3 neighbourhood
// varies no more than the image's noise level take their local mean, busier ones keep
// more of their own value.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// The local standard deviation of source around each pixel (floor square root through
// the engine's tables) given source's 3 x 3 mean; the outermost rows and columns get 0.
// All three images must be w x h and destination apart from the others.
void LocalDeviation3x3(YInt32 w, YInt32 h, const YByte* const* source, const YByte* const* mean,
                       RowArray destination);

// Denoises source into destination (which may be source), using the two scratch images
// for the 3 x 3 mean and deviation. Returns the noise level (0-255): the deviation summed
// over the interior divided by (h - 1) * (w - 1), and 0 for an image narrower or lower
// than 2 pixels. -11 for a NULL image, -4 without memory.
YInt32 WienerFilter(YInt32 w, YInt32 h, const YByte* const* source, RowArray meanScratch,
                    RowArray deviationScratch, RowArray destination);

} // namespace y::ridges
