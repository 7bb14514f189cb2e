#include "biometrics/extractors/finger_iris/ridges/CleanBinaryImage.h"

#include "biometrics/extractors/finger_iris/ridges/ThinImage.h"

#include <cstring>

namespace y::ridges {

namespace {

// The eight neighbours of P, 1 where white: the first sub-iteration's layout of the
// thinning index.
struct Whites {
    YInt32 aboveLeft, left, belowLeft, below, belowRight, right, aboveRight, above;
};

YInt32 indexOf(YInt32 b7, YInt32 b6, YInt32 b5, YInt32 b4, YInt32 b3, YInt32 b2, YInt32 b1, YInt32 b0)
{
    return b7 << 7 | b6 << 6 | b5 << 5 | b4 << 4 | b3 << 3 | b2 << 2 | b1 << 1 | b0;
}

// Where Q lies from P, and the first index of the case: -1 when no case applies.
struct CornerCase {
    YInt32 dx;
    YInt32 dy;
    YInt32 index;
};

CornerCase cornerCaseOf(const Whites& n, YInt32 x, YInt32 y, YInt32 w, YInt32 h)
{
    if (!n.aboveLeft && n.left && n.above) {
        if (y == 1 || x == 1) return {-1, -1, -1};
        return {-1, -1, indexOf(1, 1, n.belowLeft, n.below, n.belowRight, n.right, n.aboveRight, 1)};
    }
    if (!n.aboveRight && n.above && n.right) {
        if (y == 1 || x == w - 2) return {1, -1, -1};
        return {1, -1, indexOf(n.aboveLeft, n.left, n.belowLeft, n.below, n.belowRight, 1, 1, 1)};
    }
    if (!n.belowRight && n.right && n.below) {
        if (y == h - 2 || x == w - 2) return {1, 1, -1};
        return {1, 1, indexOf(n.aboveLeft, n.left, n.belowLeft, 1, 1, 1, n.aboveRight, n.above)};
    }
    if (!n.belowLeft && n.below && n.left) {
        if (y == h - 2 || x == 1) return {-1, 1, -1};
        return {-1, 1, indexOf(n.aboveLeft, 1, 1, 1, n.belowRight, n.right, n.aboveRight, n.above)};
    }
    return {0, 0, -1};
}

YInt32 blackNeighbourCount(const YByte* above, const YByte* row, const YByte* below, YInt32 x)
{
    YInt32 count = 0;
    for (YInt32 dx = -1; dx <= 1; ++dx) count += (above[x + dx] == 0) + (below[x + dx] == 0);
    return count + (row[x - 1] == 0) + (row[x + 1] == 0);
}

} // namespace

YResult CleanBinaryImage(YInt32 w, YInt32 h, RowArray image)
{
    Y_CHECK_NOT_NULL(image);
    if (w < 3 || h < 3) return 0;
    RowImage copy;
    Y_RETURN_IF_FAILED(copy.allocate(w, 1));
    YByte* const before = copy[0];
    const YByte* const table = thinningTable();
    for (YInt32 y = 1; y < h - 1; ++y) {
        // Only the current row changes while it is processed.
        std::memcpy(before, image[y], size_t(w));
        const YByte* above = image[y - 1];
        const YByte* below = image[y + 1];
        for (YInt32 x = 1; x < w - 1; ++x) {
            if (before[x] != 0 || blackNeighbourCount(above, before, below, x) <= 3) continue;
            const Whites n{above[x - 1] != 0, before[x - 1] != 0, below[x - 1] != 0, below[x] != 0,
                           below[x + 1] != 0, before[x + 1] != 0, above[x + 1] != 0, above[x] != 0};
            const CornerCase corner = cornerCaseOf(n, x, y, w, h);
            if (corner.index < 0 || table[corner.index] == 0) continue;
            image[y][x] = 255;
            const YInt32 qx = x + corner.dx;
            const YInt32 qy = y + corner.dy;
            const YByte* qAbove = image[qy - 1];
            const YByte* qRow = image[qy];
            const YByte* qBelow = image[qy + 1];
            if (table[BlackNeighbourIndex(qAbove, qRow, qBelow, qx)] == 0 &&
                blackNeighbourCount(qAbove, qRow, qBelow, qx) == 1)
                image[y][x] = 0;
        }
    }
    return 0;
}

} // namespace y::ridges
