// Bringing an 8-bit grayscale image to a working size by a whole factor, so that a
// measured size (a face width) comes near a desired one.
#pragma once

#include "images/YImage.h"

// The largest result an enlargement makes, in pixels; the factor is lowered to stay
// within it.
inline constexpr YUInt64 kResampleMaxResultPixels = YUInt64{1} << 26;

// With eps the double's epsilon: current below desired - eps enlarges by
// n = floor(desired / current) (each pixel repeated into an n x n block), otherwise
// shrinks by n = floor(current / desired) (ShrinkByBlockMean); n = 1 gives a clone.
// *ppResult receives the new image, owned by the caller, and *pFactor the factor that maps
// source coordinates into it: n when enlarged, 1 / n when shrunk, 1 for a clone.
// An enlargement lowers n until the result holds at most 2^26 pixels.
// NULL pImage, ppResult or pFactor -11, an image that is not 8-bit grayscale -10, a
// current or desired size that is not positive and finite -12, and the failures of image
// creation and cloning; on failure *ppResult is NULL.
YResult ResampleByIntegerFactor(HYImage pImage, YDouble current, YDouble desired, HYImage* ppResult,
                                YDouble* pFactor);

// The whole factor of a resampling: enlarge or shrink by N (N = 1: a plain copy).
struct IntegerScaling {
    YUInt32 N = 1;
    bool Enlarging = false;
};

// The scaling ResampleByIntegerFactor chooses from current to desired before it limits
// the result's size (N at most 2^32 - 1). A size that is not positive and finite -12.
YResult IntegerScalingOf(YDouble current, YDouble desired, IntegerScaling* pScaling);

// The factor that maps source coordinates into the result: N, 1 / N, or 1.
inline YDouble ScalingFactor(const IntegerScaling& scaling)
{
    if (scaling.N == 1) return 1;
    return scaling.Enlarging ? YDouble(scaling.N) : 1.0 / scaling.N;
}

// The image resampled by the scaling, a new image owned by the caller (default stride);
// N = 1 gives a clone. The failures of image creation and cloning.
YResult ResampleByScaling(HYImage pImage, const IntegerScaling& scaling, HYImage* ppResult);
