// Thinning of a binary ridge image (ridges 0, background 255) to one-pixel-wide
// skeletons by two alternating parallel sub-iterations over a fixed deletion table.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

#include <cstdint>

namespace y::ridges {

// 1 where a black pixel whose black neighbours form this index is deleted. The index
// has one bit per neighbour: bit 7 above-left, 6 left, 5 below-left, 4 below, 3
// below-right, 2 right, 1 above-right, 0 above (the first sub-iteration's layout).
const YByte* thinningTable();

// The neighbourhood index of (x, y) in the first sub-iteration's layout, bit set where
// the neighbour is black; (x, y) must not lie on the border.
inline YInt32 BlackNeighbourIndex(const YByte* above, const YByte* row, const YByte* below, int64_t x)
{
    return (above[x - 1] == 0) << 7 | (row[x - 1] == 0) << 6 | (below[x - 1] == 0) << 5 | (below[x] == 0) << 4 |
           (below[x + 1] == 0) << 3 | (row[x + 1] == 0) << 2 | (above[x + 1] == 0) << 1 | (above[x] == 0);
}

// Thins in place with at most maxPasses passes of two sub-iterations; the second turns
// the neighbourhood by half a turn. Each sub-iteration decides every interior pixel on
// the image as it was at its start; the border rows and columns never change. A row is
// examined again by a sub-iteration only while its previous examination there removed
// something. Stops after a pass that removed nothing. -4 without memory (the image may
// then be partly thinned).
YResult ThinImage(YInt32 w, YInt32 h, RowArray image, YInt32 maxPasses);

} // namespace y::ridges
