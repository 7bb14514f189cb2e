// Integer geometry of the finger matchers: directions in 256ths of a turn, the sine
// and cosine table, and the length and direction of the segment between two minutiae
// from the templates library's distance table (the one the neighbour lists were made
// with).
//
// Internal to the matchers library.
#pragma once

#include "biometrics/templates/FingerDistanceTable.h"
#include "core/YTypes.h"

#include <cstdint>

namespace y::matchers {

constexpr YInt32 fullTurn = 256;
constexpr YInt32 halfTurn = 128;
// The fixed-point unit of the sine table: 16384 is 1.
constexpr int sineShift = 14;

// |a - b| on the circle of 256 directions: 0 to 128.
inline YInt32 circularDifference(YInt32 a, YInt32 b)
{
    const YInt32 difference = (a - b) & 0xFF;
    return difference > halfTurn ? fullTurn - difference : difference;
}

// 256 values round(16384 sin(2 pi k / 256)) followed by the 256 cosines; built on
// first use (thread-safe), constant afterwards.
const YInt32* sineCosineTable();
inline YInt32 sineOf(const YInt32* table, YInt32 direction) { return table[direction & 0xFF]; }
inline YInt32 cosineOf(const YInt32* table, YInt32 direction) { return table[fullTurn + (direction & 0xFF)]; }

// The direction of the vector (dx, dy) with |dx|, |dy| at most 255, from the distance
// table's first-quadrant direction placed in the vector's quadrant.
YInt32 directionOfVector(const YUInt16* distanceTable, YInt32 dx, YInt32 dy);

// Saturating 64-bit arithmetic for sums and products of non-negative scores under
// extreme parameter values.
inline int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}
inline int64_t saturatingMultiply(int64_t a, int64_t b)
{
    int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? INT64_MAX : product;
}
inline YInt32 clampToInt32(int64_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<YInt32>(value); }

} // namespace y::matchers
