// Field consistency of a region: how far the difference between the two fields of an
// interlaced frame departs from what the image's own gradient across lines explains.
#pragma once

#include "images/YImage.h"

// The ratio of a region of image rows top..bottom-1 and columns left..right-1 (pixels
// addressed through stride). The even and odd lines (rows, or columns when vertically is
// set) become two fields of half the line count, each smoothed three times by
// BoxSumScaled of radius 2 into C and D. Over the lines and positions at least 7 from the
// fields' edges, G sums 16 (dh^2 + dv^2) and E sums (4 (D - C) - dv)^2, with dh and dv
// the central differences of C along and across the lines; the ratio is
// 2 sqrt(E / G) - 0.5, or 1.0 when the fields have fewer than 15 lines or G is below 1.
// With vertically the lines are columns whose length is the region's height rounded down
// to even. Clears the calling thread's error record on entry; NULL pixels or pValue -11,
// no memory for the fields -4.
YResult InterlaceRatioOfRegion(YInt32 top, YInt32 bottom, YInt32 left, YInt32 right, const YByte* pPixels,
                               YInt32 stride, YSingle* pValue, YBool vertically);

// The ratio of the region at (x, y) of width x height: it starts at (max(x, 0),
// max(y, 0)), and a negative start also moves the far edge in by the same amount once
// more; it ends at the image's edge at the latest. NULL pImage -11 "pImage is NULL", an
// image that is not 8-bit grayscale -10, NULL pValue -11. Otherwise the result is 0 even
// when the computation fails: *pValue is then 0.0 and the error stays in the thread's
// record.
YResult InterlaceRatio(HYImage pImage, YInt32 x, YInt32 y, YInt32 width, YInt32 height, YSingle* pValue,
                       YBool vertically);
