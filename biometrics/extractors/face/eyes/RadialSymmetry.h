// A gradient-voting radial symmetry transform that finds the centre of a dark round
// blob (an iris) in an eye patch.
#pragma once

#include "images/YImage.h"

// Every value becomes the integer mean (sum / n, truncated) of its clipped
// (2 radius + 1) square window of n values, in place, in time independent of the radius.
// The sums are taken in 64 bits. A negative radius -12; no memory for the temporary
// copy or the column sums -4 (the values are then unchanged).
YResult BoxMeanFilterInt(YInt32 width, YInt32 height, YInt64* pValues, YInt32 radius);

struct RadialSymmetryResult {
    YInt32 X = 0;
    YInt32 Y = 0;
    YInt64 Value = 0;
};

// The peak of the transform over the patch (an 8-bit grayscale image, which is modified:
// every level above 220 becomes 220). Every pixel off the border whose gradient (Sobel,
// gx and gy) lies within 30 degrees of horizontal votes its squared gradient magnitude
// at the distances minRadius..maxRadius against the gradient, toward the darker side;
// the votes (64-bit) are smoothed by BoxMeanFilterInt of radius 2 and the first maximum
// in row order is the peak. Without votes (a uniform patch, or minRadius above
// maxRadius) the peak is (0, 0) with value 0. NULL pPatch or pResult -11, a patch that is
// not 8-bit grayscale -10, no memory for the votes -4.
YResult RadialSymmetryPeak(HYImage pPatch, YInt32 minRadius, YInt32 maxRadius, RadialSymmetryResult* pResult);
