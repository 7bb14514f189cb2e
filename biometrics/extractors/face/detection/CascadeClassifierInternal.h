// Pieces of the classifier shared between its source files.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"

#include <cmath>
#include <cstdint>

namespace y::face {

// Frees the scale tables and leaves ScaleCount 0.
void releaseScales(CascadeClassifier& classifier);

// trunc(v + 0.5): the nearest integer, a half taken upward. Products of scales are
// formed in extended precision before rounding.
inline long double nearest(long double v) { return std::trunc(v + 0.5L); }

// A rounded value stored in an int32 field, saturated (NaN as 0) instead of wrapping.
inline YInt32 saturatedInt32(long double v)
{
    if (std::isnan(v)) return 0;
    if (v <= INT32_MIN) return INT32_MIN;
    if (v >= INT32_MAX) return INT32_MAX;
    return static_cast<YInt32>(v);
}

} // namespace y::face
