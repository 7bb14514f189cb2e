// Rounding of the imaging operations: half away from zero by adding (or, below zero,
// subtracting) 0.5 and truncating toward zero, and the clamp to a grey level.
#pragma once

#include "core/YTypes.h"

#include <cmath>

inline double RoundHalfAwayFromZero(double value) { return std::trunc(value >= 0 ? value + 0.5 : value - 0.5); }

// value clamped to 0..255 before the conversion, so that any double (NaN gives 0) makes
// a grey level.
inline YByte ClampToByte(double value)
{
    if (!(value > 0)) return 0;
    return value >= 255 ? YByte{255} : static_cast<YByte>(value);
}

// value truncated toward zero into an int32, saturated at the int32 limits (NaN gives 0)
// rather than wrapping.
inline YInt32 TruncateToInt32(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= double(INT32_MIN)) return INT32_MIN;
    if (value >= double(INT32_MAX)) return INT32_MAX;
    return static_cast<YInt32>(value);
}

// value rounded half away from zero into an int32, saturated like TruncateToInt32.
inline YInt32 RoundToInt32(double value) { return TruncateToInt32(RoundHalfAwayFromZero(value)); }
