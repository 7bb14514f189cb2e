// Smoothing at scale sigma, shared by the circle search and the boundary refinement.
#pragma once

#include "biometrics/extractors/finger_iris/iris/IrisImages.h"

namespace y::iris {

// Half-width d = floor(3 sigma + 0.5). Kernels of length 31, 25 and 13 are stood in for by
// 6 passes of a radius-2 box mean, 4 passes of radius 2 and 2 passes of radius 1; other
// lengths use the Gaussian exp(-i^2 / sigma^2), normalised and applied separably. Windows
// crossing the border are averaged (renormalised) over their pixels inside the image.
FloatImage SmoothAtScale(const FloatImage& image, float sigma);
FloatImage SmoothAtScale(const ByteImage& image, float sigma);

} // namespace y::iris
