// Local contrast normalisation of an 8-bit grayscale image into another of its size.
#pragma once

#include "images/YImage.h"

// With n, s and q the pixel count, sum and sum of squares of a pixel p's clipped
// (2 radius + 1) square window: mean = s / n and variance = (n q - s^2) / n^2 (integer
// divisions), sd the integer square root of the variance rounded to the nearest integer;
// the output is 128 where sd <= 2, else clamp((p - mean) x 255 / (6 sd) + 128, 0, 255)
// with integer division. Both images may be views with any stride; they must not share
// pixels. NULL pSrcImage or pDstImage -11, an image that is not 8-bit grayscale -10,
// sizes that differ -10 "pDstImage is invalid", a negative radius -12, no memory for the
// window sums -4.
YResult LocalContrastNormalize(HYImage pSrcImage, YInt32 radius, HYImage pDstImage);

// The integer square root of value rounded to the nearest integer.
YUInt32 RoundedIntegerSquareRoot(YUInt32 value);
