// The contrast stretch of a detection run, which spreads the grey levels between the
// darkest and the brightest few pixels over the full range before the integral image
// is built.
#pragma once

#include "images/YImage.h"

// In place, on an 8-bit grayscale image of N pixels: with bright = N x pi / 300 and
// dark = bright / 3, lo is one past the level at which the count from level 0 reaches
// dark (0 when dark is not above 0) and hi is the level at which the count from level
// 255 downward reaches bright, less one. Every pixel p becomes
// clamp(rounded((p - lo) x 255 / (hi - lo)), 0, 255), rounded half away from 0; when hi
// is below lo the mapping runs backwards (a uniform image becomes 128), and when hi
// equals lo every pixel becomes 0. NULL pImage -11, an image that is not 8-bit
// grayscale -10.
YResult StretchContrastForDetection(HYImage pImage);
