// Shrinking an 8-bit grayscale image by a whole factor: every result pixel is the
// rounded mean of its n x n block of source pixels.
#pragma once

#include "images/YImage.h"

// A new 8-bit grayscale image (default stride) of width / n by height / n pixels, owned by
// the caller; source columns and rows that do not fill a whole block are dropped. Each
// pixel is (sum + n^2 / 2) / n^2 of its block in unsigned integers. NULL pImage or
// ppResult -11, an image that is not 8-bit grayscale -10, n below 1 -12, and the failures
// of image creation (n larger than a side gives an empty result: -12); on failure
// *ppResult is NULL.
YResult ShrinkByBlockMean(HYImage pImage, YUInt32 n, HYImage* ppResult);
