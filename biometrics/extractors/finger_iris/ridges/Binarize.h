// Binarisations of the grey ridge image against local means or (light path) a fixed
// weighted 3 x 3 mean, and the 3 x 3 majority filter of a binary image. Binary images hold 0 on ridges and 255 elsewhere. The means
// are those of BoxMean (the clipped window's sum over its pixel count, truncating), each
// computed into an image of its own from the input as it was before any change.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// 255 where the pixel is at least the mean over radius r, else 0; in place.
YResult BinarizeByLocalMean(YInt32 w, YInt32 h, RowArray image, YInt32 r);

// destination = 255 where grey >= (m1 + m3) >> 1, else 0, with m1 and m3 the means over
// radii r1 and r3 (any order of the two); destination may be grey.
YResult BinarizeByTwoMeans(YInt32 w, YInt32 h, const YByte* const* grey, RowArray destination, YInt32 r1, YInt32 r3);

// In place, each pixel against the mean of the window that its G value g picks: r1 for
// g >= t1, r2 for t2 <= g < t1, r3 for g < t2 (dense ridges take the smallest window).
YResult BinarizeByGImage(YInt32 w, YInt32 h, RowArray image, const YByte* const* gImage, YInt32 t1, YInt32 t2, YInt32 r1,
                         YInt32 r2, YInt32 r3);

// In place: the first and last rows and columns become 255; every other pixel 255 when its
// 3 x 3 neighbourhood in the input sums to at least 1152 (five white pixels), else 0.
YResult MajorityFilter(YInt32 w, YInt32 h, RowArray image);

// All four: -11 for a NULL image, -12 for a negative radius, -4 without memory (the
// image is then unchanged).

// Light path: destination = 255 where the weighted 3 x 3 mean of source (centre 4, side
// neighbours 1, diagonal ones 1/4, over the neighbours inside the image) is at least
// 128, else 0. Interior: D / 4 + 4c + S >= 9 * 128, with D the sum of the diagonal and S
// of the side neighbours; a pixel on one edge: D / 2 + 2 (4c + S) >= 15 * 128; a corner:
// D + 4 (4c + S) >= 25 * 128 (divisions truncating). Images one pixel wide or high
// follow the same weights: without diagonals, 4c + S >= 128 (4 + the side count).
// destination must be apart from source; nothing is allocated.
void BinarizeSmoothed(YInt32 w, YInt32 h, const YByte* const* source, RowArray destination);

} // namespace y::ridges
