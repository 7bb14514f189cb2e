// The edge strength that the boundary refinement climbs: gradient magnitudes squashed by
// a sigmoid around a threshold split off their histogram, then smoothed.
#pragma once

#include "biometrics/extractors/finger_iris/iris/IrisImages.h"

namespace y::iris {

// Unit gradient directions, measured once on the first pass and kept for the later ones.
struct GradientDirections {
    FloatImage ux, uy;
};

// The strength image of one pass on the smoothed image: gain g, border margin m, and the
// smoothing scale of the result. With recompute the directions are measured anew.
// A histogram of one level (Amax = Amin) or a split of spread 0 leaves the magnitudes
// as they are, so no value becomes NaN.
FloatImage EdgeStrength(const FloatImage& smoothed, float gain, int margin, float scale, bool recompute,
                        GradientDirections& directions);

// The specular mask of the refinement: pixels at or above 221 dilated by one, short runs
// (k < l + 16) filled in the image and kept, longer runs dropped, then dilated by two.
ByteImage RefinementMask(ByteImage& image);

} // namespace y::iris
