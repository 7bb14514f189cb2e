// The flaws of a poor capture, drawn onto an impression's ink (1 on ridges, 0 on paper)
// before its blur and noise; shared by the impression code only.
#pragma once

#include "synthetic_prints.h"

#include <cstdint>
#include <vector>

namespace ytest {

// A separable Gaussian blur of a float image in place; sigma in its own pixels.
void BlurInk(std::vector<double>& image, int width, int height, double sigma);

void DrawImpressionFlaws(std::vector<double>& ink, int width, int height, const SyntheticPrint& print,
                         const ImpressionMapping& mapping, const ImpressionFlaws& flaws, uint64_t seed);

} // namespace ytest
