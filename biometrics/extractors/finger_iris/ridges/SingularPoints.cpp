/*
 * Works in two stages joined by a YList of block points. FindBlockSingularPoints measures how far
 * the orientation turns around two rings of blocks and lists the blocks where both rings agree.
 * LocateSingularPoints then clusters that list, searches the pixel orientations near a cluster for
 * the strongest change, and appends the result to the record. The second stage multiplies block
 * coordinates by blockSize, so both stages must use the same grid.
 */
#include "biometrics/extractors/finger_iris/ridges/SingularPoints.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "biometrics/extractors/finger_iris/ridges/LineStepper.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"

#include <algorithm>

namespace y::ridges {

// Adds up signed steps around the ring, starting from the last sample so that the ring closes; n
// must be at least 1. Samples 0, 32, 64, 96 start at 96, choose 128, 160, 192 and 224 in turn, and
// total 4 * 32 = 128, which is index 1.
YInt32 PoincareIndex(YInt32 n, const YByte* samples)
{
    YInt32 previous = samples[n - 1];
    YInt32 total = 0;
    for (YInt32 i = 0; i < n; ++i) {
        const YInt32 current = samples[i];
        const YInt32 opposite = (current + 128) % 256;
        const YInt32 toCurrent = AngleDiff(previous, current);
        const YInt32 toOpposite = AngleDiff(previous, opposite);
        // A sample a quarter of the circle away, such as 64 after 0, is equally near both ways, so
        // the sense of the turn is undecidable.
        if (toCurrent == toOpposite) return 0;
        const YInt32 chosen = toOpposite < toCurrent ? opposite : current;
        YInt32 step = chosen - previous;
        // Takes the short way across the 0/256 seam: from 250 to 4 the raw step is -246, which
        // becomes 10.
        if (step > 128) step -= 256;
        if (step < -128) step += 256;
        total += step;
        // The chosen side, not the raw sample, carries over; otherwise the half turns would be
        // lost and the total would not accumulate.
        previous = chosen;
    }
    // The last choice is the starting sample or its opposite, so the total is a multiple of 128
    // and the division drops nothing.
    return total / 128;
}

namespace {

struct BlockOffset {
    int dx;
    int dy;
};

// Both rings run clockwise with y downwards, and neighbouring entries touch, also from last to
// first. Reversing one would flip the sign of its index and turn cores into deltas.
constexpr BlockOffset innerRing[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
constexpr BlockOffset outerRing[12] = {{-1, -2}, {0, -2}, {1, -2}, {2, -1}, {2, 0},  {2, 1},
                                       {1, 2},   {0, 2},  {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}};

// Reads a ring's samples; false when one of them is bad.
template <size_t n>
bool ReadRing(const YByte* const* blocks, YInt32 bx, YInt32 by, const BlockOffset (&ring)[n], YByte* samples)
{
    for (size_t i = 0; i < n; ++i) {
        samples[i] = blocks[by + ring[i].dy][bx + ring[i].dx];
        if ((samples[i] & badOrientationBit) != 0) return false;
    }
    return true;
}

// Turns without a type of their own, such as -2 or 3, become the other type, which
// LocateSingularPoints later drops.
YInt32 TypeOfIndex(YInt32 outerIndex)
{
    switch (outerIndex) {
    case 1: return coreSingularPoint;
    case 2: return doubleCoreSingularPoint;
    case -1: return deltaSingularPoint;
    default: return otherSingularPoint;
    }
}

bool SameSign(YInt32 a, YInt32 b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

} // namespace

YResult FindBlockSingularPoints(YInt32 bw, YInt32 bh, const YByte* const* blockOrientations, YList* pList)
{
    pList->Count = 0;
    // The margin of two keeps the outer ring inside the grid, since ReadRing checks no bounds. A
    // grid with a side below 5 yields no points.
    for (YInt32 by = 2; by < bh - 2; ++by)
        for (YInt32 bx = 2; bx < bw - 2; ++bx) {
            YByte inner[8];
            YByte outer[12];
            if (!ReadRing(blockOrientations, bx, by, innerRing, inner)) continue;
            if (!ReadRing(blockOrientations, bx, by, outerRing, outer)) continue;
            const YInt32 innerIndex = PoincareIndex(8, inner);
            const YInt32 outerIndex = PoincareIndex(12, outer);
            // An outer index of 2 with an inner one of 1 passes, while 1 with 0 or with -1 does
            // not. The type then comes from the outer ring alone.
            if (outerIndex == 0 || !(innerIndex == outerIndex || SameSign(innerIndex, outerIndex))) continue;
            const SingularPoint point{YInt16(bx), YInt16(by), TypeOfIndex(outerIndex)};
            Y_RETURN_IF_FAILED(YListAdd(pList, sizeof(SingularPoint), &point, L"(pBlockedFeatures->SingularPoints).Count"));
        }
    return 0;
}

// The comparison is strict: radius 2 gives a limit of 4, so a diagonal neighbour (1 + 1 = 2) is
// near but a point two blocks away in a row (4) is not.
bool IsNearPoint(YInt32 count, const SingularPoint* points, YInt32 x, YInt32 y, YInt32 radius)
{
    const int64_t limit = int64_t{radius} * radius;
    for (YInt32 i = 0; i < count; ++i) {
        const int64_t dx = int64_t{points[i].x} - x;
        const int64_t dy = int64_t{points[i].y} - y;
        if (dx * dx + dy * dy < limit) return true;
    }
    return false;
}

// Clipped windows add up fewer pixels, so positions near the edge tend to score lower: at (0, 0)
// with r = 3 only 16 of the 49 pixels count.
int64_t OrientationDeviationSum(YInt32 w, YInt32 h, const YByte* const* orientations, YInt32 x, YInt32 y, YInt32 r)
{
    // Clipped at the image edge: a window larger than the block side would otherwise
    // reach outside the image; up to the block side nothing changes.
    const YInt32 centre = orientations[y][x];
    const int64_t x0 = std::max<int64_t>(0, int64_t{x} - r), x1 = std::min<int64_t>(w - 1, int64_t{x} + r);
    const int64_t y0 = std::max<int64_t>(0, int64_t{y} - r), y1 = std::min<int64_t>(h - 1, int64_t{y} + r);
    int64_t sum = 0;
    for (int64_t yy = y0; yy <= y1; ++yy)
        for (int64_t xx = x0; xx <= x1; ++xx) sum += OrientDiff(orientations[yy][xx], centre);
    return sum;
}

YInt32 SingularPointDirection(YInt32 w, YInt32 h, const YByte* const* orientations, YInt32 x, YInt32 y, YInt32 R)
{
    int64_t bestMean = 128;
    YInt32 direction = -1;
    const int64_t r = R;
    for (int64_t dy = -r; dy <= r; ++dy)
        for (int64_t dx = -r; dx <= r; ++dx) {
            const int64_t offRing = dx * dx + dy * dy - r * r;
            // Keeps pixels within about half a pixel of the circle, as (r + 1/2)^2 is r^2 + r +
            // 1/4. With r = 10, (9, 4) gives 97 and stays, while (9, 3) gives 90 and is skipped.
            // Radius 0 admits no pixel, which leaves -1.
            if ((offRing < 0 ? -offRing : offRing) >= r) continue;
            const YInt32 radial = DirectionOf(dx, dy, false);
            // Orientations repeat after half a turn, so the direction is folded before comparing:
            // 200 becomes 72.
            const YInt32 radialOrientation = radial % 128;
            int64_t sum = 0;
            int64_t count = 0;
            // Walks inward from the ring and stops short of the centre, so the singular pixel's
            // own orientation does not enter the mean.
            ForEachLinePoint(x + dx, y + dy, x, y, [&](int64_t px, int64_t py) {
                if (px < 0 || py < 0 || px >= w || py >= h) return;
                sum += OrientDiff(orientations[py][px] & orientationMask, radialOrientation);
                ++count;
            });
            // A radius wholly outside the image gets the middling value 64: it can beat the
            // initial 128 but loses to a radius that fits better.
            const int64_t mean = count == 0 ? 64 : sum / count;
            if (mean < bestMean) {
                bestMean = mean;
                direction = radial;
            }
        }
    return direction;
}

namespace {

struct PixelChoice {
    int64_t sum = -1; // below any deviation sum
    YInt32 x = 0;
    YInt32 y = 0;

    void consider(YInt32 w, YInt32 h, const YByte* const* orientations, YInt32 px, YInt32 py, YInt32 window)
    {
        const int64_t candidate = OrientationDeviationSum(w, h, orientations, px, py, window);
        // The strict comparison keeps the earliest pixel on ties, and the initial -1 lets the
        // first candidate win even with a sum of 0.
        if (candidate > sum) {
            sum = candidate;
            x = px;
            y = py;
        }
    }
};

// The pixel of largest deviation within the group's blocks, then within blockSize
// pixels of it; the first in scan order on ties.
PixelChoice PlaceGroup(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* orientations,
                       const SingularPoint* group, YInt32 groupCount, YInt32 window)
{
    PixelChoice best;
    for (YInt32 i = 0; i < groupCount; ++i) {
        // This first search is not clipped, so the group's blocks must lie wholly inside the
        // image.
        const YInt32 x0 = blockSize * group[i].x;
        const YInt32 y0 = blockSize * group[i].y;
        for (YInt32 y = y0; y < y0 + blockSize; ++y)
            for (YInt32 x = x0; x < x0 + blockSize; ++x) best.consider(w, h, orientations, x, y, window);
    }
    // The centre is copied because best may move during the second search, which must stay around
    // the first winner.
    const YInt32 cx = best.x;
    const YInt32 cy = best.y;
    for (YInt32 y = std::max(0, cy - blockSize); y <= std::min(h - 1, cy + blockSize); ++y)
        for (YInt32 x = std::max(0, cx - blockSize); x <= std::min(w - 1, cx + blockSize); ++x)
            best.consider(w, h, orientations, x, y, window);
    return best;
}

YResult AppendSingularPoint(YFingerRecord* pRecord, YInt32 type, YInt32 x, YInt32 y, YInt32 direction)
{
    const YUInt16 px = YUInt16(x);
    const YUInt16 py = YUInt16(y);
    if (type == coreSingularPoint) {
        const YFingerCore core{px, py, direction};
        return Y_LIST_ADD(pRecord->Cores, YFingerCore, &core);
    }
    if (type == deltaSingularPoint) {
        const YFingerDelta delta{px, py, -1, -1, -1};
        return Y_LIST_ADD(pRecord->Deltas, YFingerDelta, &delta);
    }
    // Any type but core and delta ends here; the caller has already dropped the other type, which
    // leaves double cores.
    const YFingerDoubleCore doubleCore{px, py};
    return Y_LIST_ADD(pRecord->DoubleCores, YFingerDoubleCore, &doubleCore);
}

} // namespace

YResult LocateSingularPoints(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* orientations,
                             const YList* pList, YFingerRecord* pRecord, YInt32 curvatureWindow,
                             YInt32 directionRadius, YInt32 maxX, YInt32 maxY)
{
    // Emptied before the count is tested, so a run without block points does not leave results
    // from an earlier one.
    pRecord->Cores.Count = 0;
    pRecord->Deltas.Count = 0;
    pRecord->DoubleCores.Count = 0;
    const YInt32 count = pList->Count;
    if (count <= 0) return 0;
    const SingularPoint* points = Y_LIST_ITEMS(*pList, SingularPoint);
    ScratchArray<bool> taken;
    ScratchArray<SingularPoint> group;
    Y_RETURN_IF_FAILED(taken.allocate(uint64_t(count)));
    Y_RETURN_IF_FAILED(group.allocate(uint64_t(count)));
    std::fill_n(taken.get(), count, false);

    YInt32 pointsLeft = count;
    // Ends because a pass with free points left takes at least one as the seed, and points stay
    // taken even when their group is dropped.
    while (pointsLeft > 0) {
        // Gather the points connected to the first free one through 8-neighbours.
        YInt32 groupCount = 0;
        // Passes repeat because a point may connect only through one later in the list. With (7,
        // 4), (5, 5), (6, 5), the first pass joins (6, 5) to the seed (7, 4), and only the second
        // can add (5, 5).
        for (bool grew = true; grew;) {
            grew = false;
            for (YInt32 i = 0; i < count; ++i) {
                if (taken[size_t(i)]) continue;
                if (groupCount > 0 && !IsNearPoint(groupCount, group.get(), points[i].x, points[i].y, 2)) continue;
                group[size_t(groupCount++)] = points[i];
                taken[size_t(i)] = true;
                --pointsLeft;
                grew = true;
            }
        }
        const YInt32 type = group[0].type;
        const bool uniform = std::all_of(group.get(), group.get() + groupCount,
                                         [&](const SingularPoint& p) { return p.type == type; });
        if (type == otherSingularPoint || !uniform) continue;

        const PixelChoice place = PlaceGroup(blockSize, w, h, orientations, group.get(), groupCount, curvatureWindow);
        // The limits are inclusive: a point at exactly maxX or maxY is kept.
        if (place.x > maxX || place.y > maxY) continue;
        const YInt32 direction = type == coreSingularPoint
                                     ? SingularPointDirection(w, h, orientations, place.x, place.y, directionRadius)
                                     : -1;
        // An error here returns at once, and the points appended before it stay in the record.
        Y_RETURN_IF_FAILED(AppendSingularPoint(pRecord, type, place.x, place.y, direction));
    }
    return 0;
}

} // namespace y::ridges
