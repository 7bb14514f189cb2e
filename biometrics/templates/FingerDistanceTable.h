// The distance and direction between two minutiae, from one constant table shared by
// the neighbour search of finger records and by the finger matchers, so that both see
// the same geometry without square roots or arc tangents at run time.
//
// Entry dy * 256 + dx (0 <= dx, dy <= 255) holds, in its high byte, the distance
// sqrt(dx^2 + dy^2) rounded to the nearest integer and capped at 255 ("too far"), and
// in its low byte the direction atan2(dy, dx) in 256ths of a full turn, rounded, 0
// along +x and 64 along +y; (0, 0) has distance 0 and direction 64.
#pragma once

#include "core/YTypes.h"

#include <cstdint>

namespace y::templates {

constexpr int distanceTableSide = 256;
// A distance of 255 means too far; so does a difference of 255 or more in x or y.
constexpr YInt32 tooFarDistance = 255;

// The 65536 entries, built on first use (thread-safe) and constant afterwards.
const YUInt16* distanceDirectionTable();

// The geometry of the step from one point to another.
struct PointStep {
    YInt32 distance;  // 0-254, or tooFarDistance
    YInt32 direction; // 0-255, 256ths of a turn; meaningless when too far
};

// The first-quadrant direction a (the table's low byte for |dx|, |dy|) placed in the
// quadrant of (dx, dy): 0-255, 256ths of a turn; (0, 0) with a = 64 gives 192.
inline YInt32 directionInQuadrant(YInt32 a, YInt32 dx, YInt32 dy)
{
    constexpr YInt32 halfTurn = 128;
    YInt32 direction = 0;
    if (dx > 0) {
        direction = dy >= 0 ? a : -a;
    } else {
        direction = dy > 0 ? halfTurn - a : halfTurn + a;
    }
    return direction & 0xFF;
}

// The direction of a summed vector (dx, dy) of any size: both scaled together so that
// the larger lands on 255 ((v * 510 + max) / (2 max)) once it passes 255, the table's
// direction placed in the signs' quadrant. The mean of directions summed as sines and
// cosines, wherever such a mean is taken.
YInt32 directionOfSum(int64_t dx, int64_t dy);

// The step by (dx, dy) read from table (distanceDirectionTable(), fetched once by
// callers that walk many pairs): the table's distance, and its direction placed in the
// quadrant of (dx, dy). Differences of 255 or more either way are too far.
inline PointStep stepIn(const YUInt16* table, YInt32 dx, YInt32 dy)
{
    const YInt32 adx = dx < 0 ? -dx : dx;
    const YInt32 ady = dy < 0 ? -dy : dy;
    if (adx >= tooFarDistance || ady >= tooFarDistance) return {tooFarDistance, 0};
    const YUInt16 entry = table[ady * distanceTableSide + adx];
    return {entry >> 8, directionInQuadrant(entry & 0xFF, dx, dy)};
}

inline PointStep stepBetween(YInt32 dx, YInt32 dy) { return stepIn(distanceDirectionTable(), dx, dy); }

} // namespace y::templates
