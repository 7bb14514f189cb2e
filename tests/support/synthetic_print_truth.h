// The ground-truth minutiae of a master print, found by this file's own thinning and
// crossing number (no product code).
#pragma once

#include "synthetic_prints.h"

#include <cstdint>
#include <vector>

namespace ytest {

// One-pixel-wide ridge centre lines of a binary image (ridges 0): 1 on the skeleton,
// 0 elsewhere (Zhang and Suen's two-step thinning).
std::vector<uint8_t> ThinRidges(const std::vector<uint8_t>& binary, int width, int height);

// The endings and bifurcations of the master's skeleton, with their directions; without
// those within 16 pixels of the foreground's edge or closer than 10 pixels to another.
std::vector<MinutiaTruth> FindMinutiaTruth(const SyntheticPrint& print);

} // namespace ytest
