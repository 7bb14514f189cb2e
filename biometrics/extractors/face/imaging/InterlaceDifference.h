// The mean difference between the two lines of each line pair of a region: a cheap
// measure of interlacing.
#pragma once

#include "images/YImage.h"

// The region starts at (max(x, 0), max(y, 0)) and ends at min(x + width, image width) and
// min(y + height, image height), so a region sticking out on the left or top is shifted
// into the image rather than cut. Without vertically it pairs rows (y0, y0 + 1),
// (y0 + 2, y0 + 3), ... whose second row lies inside the region, over every column; with
// it, columns (x0, x0 + 1), ... whose second column lies before the region's last column,
// over every row. *pValue = the rounded mean of |second - first|, 0 for a region without a
// pair. NULL pImage -11 "pImage is NULL", an image that is not 8-bit grayscale -10, NULL
// pValue -11.
YResult InterlaceDifference(HYImage pImage, YInt32 x, YInt32 y, YInt32 width, YInt32 height, YInt32* pValue,
                            YBool vertically);
