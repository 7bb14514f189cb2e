// Ridge-edge tests of a binary image (ridges 0, valleys 255), shared by the record's G
// value and the G image: a neighbourhood is a ridge edge when it is neither all ridge
// nor all valley.
#pragma once

#include "core/YTypes.h"

#include <cstdint>

namespace y::ridges {

// Neither all ridge (every weight on 0) nor all valley (every weight on 255: the nine
// weights of a full or weighted 3 x 3 neighbourhood give 9 * 254 = 2286 at most for a
// mix).
inline bool IsMixedNeighbourhood(int64_t weightedSum) { return weightedSum >= 9 && weightedSum <= 2286; }

// The 3 x 3 sum around an interior pixel.
inline int64_t NeighbourhoodSum(const YByte* const* binary, int64_t x, int64_t y)
{
    int64_t sum = 0;
    for (int64_t yy = y - 1; yy <= y + 1; ++yy) sum += int64_t{binary[yy][x - 1]} + binary[yy][x] + binary[yy][x + 1];
    return sum;
}

// The weighted sum of half-pixel sample (i, j) (1 <= i <= 2w - 2, 1 <= j <= 2h - 2) of
// the light path's doubled grid: the sample lies in pixel (i / 2, j / 2), in the half
// towards the odd index's side, and weighs that pixel 4, its horizontal and vertical
// neighbours on that side 2 and the diagonal one 1.
inline int64_t HalfPixelSampleSum(const YByte* const* binary, int64_t i, int64_t j)
{
    const int64_t x = i / 2;
    const int64_t y = j / 2;
    const int64_t nx = i % 2 == 1 ? x + 1 : x - 1;
    const int64_t ny = j % 2 == 1 ? y + 1 : y - 1;
    return 4 * int64_t{binary[y][x]} + 2 * int64_t{binary[y][nx]} + 2 * int64_t{binary[ny][x]} + binary[ny][nx];
}

} // namespace y::ridges
