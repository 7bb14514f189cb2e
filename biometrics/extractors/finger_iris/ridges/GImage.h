// The G image of the ridge binarisation: the local density of ridge-edge pixels, which
// picks the window of the second binarisation.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// Normal path, in place: over the interior pixels (1 <= x <= w - 2, 1 <= y <= h - 2) of
// the clipped (2W + 1) x (2W + 1) window of each pixel, n counts those with a good
// orientation byte (bit 7 clear) and m those among them whose 3 x 3 sum S of the binary
// image lies in 9..2286 (a ridge edge). The pixel's G is 0 when n is 0, else
// (255 * m / n) * correction[own orientation] / 100, all divisions truncating. G
// overwrites the binary image. -11 for a NULL image, -12 for a negative W, -4 without
// memory (the image is then unchanged).
YResult ComputeGImage(YInt32 w, YInt32 h, RowArray binary, const YByte* const* orientations, YInt32 window);

// Light path: the same counts on the (2w - 1) x (2h - 1) grid of half-pixel samples,
// counting the samples 1 <= i, 1 <= j whose pixel (i / 2, j / 2) is good, a sample being
// a ridge edge when its weighted 2 x 2 sum (as ComputeRecordGLight) lies in 9..2286. The
// window is 2W + 1 samples wide, centred on sample (2x, 2y) for pixel (x, y), clipped at
// the grid's edge; G then as above with the pixel's own orientation. Same errors; -4
// also for a side of more than 2^30 pixels.
YResult ComputeGImageLight(YInt32 w, YInt32 h, RowArray binary, const YByte* const* orientations, YInt32 window);

} // namespace y::ridges
