// Smoothing of a ridge image along orientations recomputed from the image itself before
// every pass, so that the filtering follows the ridges as they become clearer.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// n passes in place; each computes every pixel's ridge orientation from the gradient
// moments of the image over its (2r + 1) x (2r + 1) window (as ComputePixelOrientations,
// without coherence: divisor (2r + 1)^2, old or new scaling by oldOrients), then replaces
// every pixel by its kernel value along that orientation, all reads from the pass's
// input. The normal path's 11-pixel kernels, and the light path's 5-pixel ones. Any r
// of 0 or more is served, however small beside the kernel. -11 for a NULL image, -12
// for a negative r or n, -4 without memory (earlier passes then stay applied).
YResult FilterByOrientations(YInt32 w, YInt32 h, RowArray image, YInt32 r, YInt32 n, bool oldOrients);
YResult FilterByOrientationsLight(YInt32 w, YInt32 h, RowArray image, YInt32 r, YInt32 n, bool oldOrients);

} // namespace y::ridges
