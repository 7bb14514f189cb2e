// Cutting a rotated rectangle out of an 8-bit grayscale image onto a destination grid
// with bilinear interpolation.
#pragma once

#include "images/YImage.h"

// The patch is the 2 halfWidth x 2 halfHeight rectangle centred at (centerX, centerY)
// whose horizontal axis points along (cos angle, sin angle) in image coordinates (y
// downward, angle in degrees), so a positive angle turns it clockwise on screen. Sampling
// starts at its corner and steps 2 halfWidth / W along a destination row and
// 2 halfHeight / H from row to row, W x H being the destination's size; every
// destination pixel is written. A sample is the bilinear interpolation of its four
// neighbours (single precision, truncated), and 0 where those do not all lie inside the
// source: on or beyond the last column or row, left of or above the image, or beyond the
// int32 range. NULL pImage or pDestination -11, an image that is not 8-bit grayscale -10,
// a source without pixels -10 "pImage is invalid" (nothing written).
YResult SampleRotatedPatch(HYImage pImage, YInt32 centerX, YInt32 centerY, YInt16 angle, YInt32 halfWidth,
                           YInt32 halfHeight, HYImage pDestination);
