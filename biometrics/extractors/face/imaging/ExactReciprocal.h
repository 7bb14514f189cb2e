// Division of a sum of 8-bit pixels by their count as one multiplication and one shift,
// with exactly the quotient of the integer division.
//
// With m = floor(2^56 / d) + 1, m d = 2^56 + e for some 0 < e <= d, and for n = q d + r
// (0 <= r < d): n m / 2^56 = q + (r + n e / 2^56) / d. The shifted product is q as long
// as n e < 2^56. A sum of d pixels is at most 255 d, so n e <= 255 d^2, which stays
// below 2^56 for every d up to maxRegionPixels; and n m <= 255 x 2^56 + 255 d never
// overflows 64 bits.
#pragma once

#include "core/YTypes.h"

namespace y::face {

inline constexpr int reciprocalShift = 56;

// The largest pixel count whose sums divide exactly by its reciprocal: 255 d^2 < 2^56.
inline constexpr YUInt64 maxRegionPixels = 16810080;

// The multiplier for pixel counts 1 to maxRegionPixels.
constexpr YUInt64 reciprocalOf(YUInt64 pixelCount) { return (YUInt64{1} << reciprocalShift) / pixelCount + 1; }

// trunc(sum / pixelCount) for a sum of at most 255 x pixelCount.
inline YUInt32 divideByReciprocal(YUInt32 sum, YUInt64 reciprocal)
{
    return static_cast<YUInt32>((YUInt64{sum} * reciprocal) >> reciprocalShift);
}

} // namespace y::face
