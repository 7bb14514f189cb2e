// How far an image region departs from mirror symmetry about a vertical axis.
#pragma once

#include "images/YImage.h"

// *pValue = the mean of |P(y, axis - d) - P(y, axis + d)| over the rows
// firstRow..lastRow and d = 1..reach. The rows and the columns axis - reach to
// axis + reach must lie inside the image and reach must be at least 1, else -12 naming
// the argument; NULL pImage or pValue -11, an image that is not 8-bit grayscale -10.
YResult MirrorAsymmetry(HYImage pImage, YInt32 firstRow, YInt32 lastRow, YInt32 axisColumn, YInt32 reach,
                        YDouble* pValue);
