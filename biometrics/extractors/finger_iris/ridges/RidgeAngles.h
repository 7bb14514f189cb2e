// Angle units of the ridge engine and the conversions between vectors, moments and
// angles, all in integers over two fixed tables.
//
// Direction: a full turn in 256 steps (0 towards +x, 64 towards +y (down), 128 left,
// 192 up); minutia and singular-point directions use it. Orientation: a half turn in
// 128 steps held in bits 0-6 of an orientation byte (0 horizontal ridge, 32 a ridge
// running down to the right, 64 vertical); bit 7 marks a bad pixel or block. An
// orientation o stands for the directions o and o + 128.
#pragma once

#include "core/YTypes.h"

#include <cstdint>

namespace y::ridges {

constexpr YByte orientationMask = 0x7F;
constexpr YByte badOrientationBit = 0x80;

// The direction of the vector (dx, dy), 0-255; (0, 0) gives 192. Long vectors are first
// scaled into the polar table's range: in old mode to at most 49 once the longer side
// reaches 50, in new mode to at most 255 once it reaches 256.
YInt32 DirectionOf(int64_t dx, int64_t dy, bool oldMode);

// The circular difference of two directions, 0-128.
inline YInt32 AngleDiff(YInt32 a, YInt32 b)
{
    const YInt32 d = a > b ? a - b : b - a;
    return d > 128 ? 256 - d : d;
}

// The difference of two 7-bit orientations, 0-64.
inline YInt32 OrientDiff(YInt32 a, YInt32 b)
{
    const YInt32 d = a > b ? a - b : b - a;
    return d > 64 ? 128 - d : d;
}

// The doubled-angle table: entry g * 64 + h (0 <= g, h <= 63) holds round(atan2(g, h) *
// 64 / pi), 0-32, and (0, 0) holds 32. Built on first use (thread-safe), constant after.
const YByte* doubledAngleTable();

// The ridge orientation (0-127) of window moments Mxx, Myy, Mxy (means of gx^2, gy^2,
// gx * gy): the gradient's doubled angle from the table, turned a quarter turn.
YInt32 OrientationFromMoments(int64_t mxx, int64_t myy, int64_t mxy, bool oldMode);

// 255 times the coherence |(Mxx - Myy, 2 Mxy)| / (Mxx + Myy) of window moments, on
// quarter-scaled integers; 0 when the gradient energy (Mxx + Myy) / 36 is below
// minModule^2.
YInt32 CoherenceFromMoments(int64_t mxx, int64_t myy, int64_t mxy, YInt32 minModule);

} // namespace y::ridges
