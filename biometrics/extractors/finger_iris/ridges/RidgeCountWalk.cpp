// Counting the ridges between two minutiae on the work image: the zones, the erasing of
// crossed ridges and the walk along the line.
#include "biometrics/extractors/finger_iris/ridges/RidgeCounts.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"

#include <algorithm>

namespace y::ridges {

namespace {

constexpr YByte ridge = 0;
constexpr YByte background = 255;

// Both corners are inclusive, so a square with right < left or bottom < top holds no pixel and the
// loops over it do nothing.
struct Square {
    YInt32 left;
    YInt32 top;
    YInt32 right;
    YInt32 bottom;
};

// The square of radius r around (x, y), clipped to the image; empty for r < 0.
Square squareAround(YInt32 x, YInt32 y, YInt32 r, YInt32 w, YInt32 h)
{
    // The sums are taken in 64 bits so that a large radius cannot overflow before clipping. With x
    // = 2, r = 4 and w = 100 the columns run from 0 to 6.
    return {YInt32(std::max<int64_t>(0, int64_t(x) - r)), YInt32(std::max<int64_t>(0, int64_t(y) - r)),
            YInt32(std::min<int64_t>(int64_t(x) + r, w - 1)), YInt32(std::min<int64_t>(int64_t(y) + r, h - 1))};
}

void fillSquare(RowArray work, const Square& s, YByte value)
{
    for (YInt32 y = s.top; y <= s.bottom; ++y)
        for (YInt32 x = s.left; x <= s.right; ++x) work[y][x] = value;
}

void copySquare(RowArray work, const YByte* const* skeleton, const Square& s)
{
    for (YInt32 y = s.top; y <= s.bottom; ++y)
        for (YInt32 x = s.left; x <= s.right; ++x) work[y][x] = skeleton[y][x];
}

// Erases a ridge pixel and records it; false, with the pixel kept, when it is not
// ridge or no longer fits.
bool eraseRidgePixel(RowArray work, YInt32 x, YInt32 y, PointRecord& erased)
{
    // The ridge test comes first, so a pixel already erased is not recorded again, and a pixel is
    // changed only once its record is held; the caller can therefore restore whatever was erased.
    if (work[y][x] != ridge || !erased.append(x, y)) return false;
    work[y][x] = background;
    return true;
}

// One trace of EraseCrossedRidge; `remaining` directions are still to trace, this one
// included.
void eraseInOneDirection(RowArray work, YInt32 x0, YInt32 y0, const RidgeCountBox& box, YInt32 remaining,
                         PointRecord& erased)
{
    YInt32 x = x0;
    YInt32 y = y0;
    SideBlock sides;
    for (YInt32 t = 0; t < maxCrossedRidgeSteps; ++t) {
        // Strictly inside the box, which is clipped to the image, all eight neighbours exist. On
        // the border the trace only erases the pixel and ends.
        if (!box.strictlyContains(x, y)) {
            if (box.contains(x, y)) eraseRidgePixel(work, x, y, erased);
            break;
        }
        RidgeNeighbours neighbours{};
        // The neighbourhood is read before the pixel is erased. A later trace starts on a pixel
        // the first one has already erased, which is why the result of the erasing call is
        // ignored.
        const YInt32 crossings = CrossingNumber(x, y, neighbours, work);
        eraseRidgePixel(work, x, y, erased);
        // With the pixels behind it erased, a ridge interior shows one crossing and the trace goes
        // on. More crossings are accepted only early and when enough traces remain: at t = 0, a
        // start with 3 branches passes with remaining = 3, then 2 branches with remaining = 2,
        // then the last one with remaining = 1. A trace with remaining = 1 stops at any pixel with
        // more than one crossing.
        const bool goOn = crossings == 1 || (crossings > 1 && t < remaining && remaining >= crossings);
        const YInt32 next = goOn ? NextRidgeNeighbour(neighbours) : -1;
        if (next < 0) break;
        x += clockwiseNeighbourOffsets[size_t(next)].dx;
        y += clockwiseNeighbourOffsets[size_t(next)].dy;
        // (x, y) is already the pixel entered, so the branch just chosen stays open. The block
        // lasts until the second step is done, when the trace has moved away from the start.
        if (t == 0 && remaining >= 3) sides.blockAllBut(work, x0, y0, x, y);
        if (t == 1) sides.release(work);
    }
    // Covers a trace that ends between blocking and its second step; without this the blocked
    // pixels would stay changed in the work image.
    sides.release(work);
}

// The pixel of (x, y) and its left, upper, right and lower neighbours (those in the
// image) that is ridge first; false when none is.
bool crossedRidgeAt(const YByte* const* work, YInt32 w, YInt32 h, YInt32 x, YInt32 y, YInt32* cx, YInt32* cy)
{
    // A thin diagonal ridge can slip between two diagonal steps of the line: going from (5, 5) to
    // (6, 6) misses a ridge through (6, 5) and (5, 6) unless the side neighbours are looked at
    // too.
    static constexpr PixelOffset order[] = {{0, 0}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (const PixelOffset& o : order) {
        const YInt32 px = x + o.dx;
        const YInt32 py = y + o.dy;
        // The bounds are tested before the pixel is read, since a line point on the image border
        // has neighbours outside it.
        if (px < 0 || py < 0 || px >= w || py >= h || work[py][px] != ridge) continue;
        *cx = px;
        *cy = py;
        return true;
    }
    return false;
}

YInt32 directionsFrom(YInt32 type)
{
    return type == yfmtEnd ? 1 : 3;
}

} // namespace

RidgeCountBox RidgeCountBox::around(YInt32 x1, YInt32 y1, YInt32 x2, YInt32 y2, YInt32 edge, YInt32 w, YInt32 h)
{
    // The points may come in either order. For x values 30 and 12, edge 10 and w = 38, left is 12
    // - 10 = 2 and right is 30 + 10 = 40, clipped to 37.
    const auto low = [&](YInt32 a, YInt32 b) { return YInt32(std::max<int64_t>(0, int64_t(std::min(a, b)) - edge)); };
    const auto high = [&](YInt32 a, YInt32 b, YInt32 size) {
        return YInt32(std::min<int64_t>(int64_t(std::max(a, b)) + edge, int64_t(size) - 1));
    };
    return {low(x1, x2), low(y1, y2), high(x1, x2, w), high(y1, y2, h)};
}

int64_t RidgeCountBox::area() const
{
    // Needed before multiplying: two negative side lengths would otherwise give a positive area.
    if (right < left || bottom < top) return 0;
    return (int64_t(right) - left + 1) * (int64_t(bottom) - top + 1);
}

void PrepareRidgeCountImage(YInt32 w, const YByte* const* skeleton, YInt32 h, const YByte* const* orientations,
                            RowArray work, YInt32 r)
{
    // Pixels the loop below skips, the outer frame and those with a bad orientation, keep this
    // background unless a zone covers them.
    for (YInt32 y = 0; y < h; ++y) std::fill(work[y], work[y] + w, background);
    RidgeNeighbours neighbours{};
    for (YInt32 y = 1; y <= h - 2; ++y)
        for (YInt32 x = 1; x <= w - 2; ++x) {
            if (orientations[y][x] & badOrientationBit) continue;
            // A background pixel is given 2 so that it takes the copying branch and never starts a
            // zone.
            const YInt32 crossings = skeleton[y][x] == background ? 2 : CrossingNumber(x, y, neighbours, skeleton);
            if (crossings == 0 || crossings == 2) {
                // Copies only where no zone has been painted, while a later zone paints over
                // copied pixels. Zones thus win whatever the scan order.
                if (work[y][x] == background) work[y][x] = skeleton[y][x];
            } else {
                fillSquare(work, squareAround(x, y, r, w, h), minutiaZone);
            }
        }
}

void EraseCrossedRidge(RowArray work, YInt32 x, YInt32 y, const RidgeCountBox& box, YInt32 directions,
                       PointRecord& erased)
{
    if (!box.contains(x, y) || directions <= 0) return;
    // Each trace is told how many are left, itself included: 3, 2, 1 for a bifurcation. The test
    // for passing a junction depends on this countdown.
    for (YInt32 traced = 0; traced < directions; ++traced)
        eraseInOneDirection(work, x, y, box, directions - traced, erased);
}

YInt32 CountRidgesBetween(YInt32 h, YInt32 w, const YByte* const* skeleton, RowArray work, YInt32 x1, YInt32 y1,
                          YInt32 type1, YInt32 x2, YInt32 y2, YInt32 type2, const RidgeCountSettings& settings,
                          PointRecord& erased)
{
    // Also keeps majorDelta below from being zero, since it is the divisor of the interpolation.
    if (x1 == x2 && y1 == y2) return 0;
    const RidgeCountBox box = RidgeCountBox::around(x1, y1, x2, y2, settings.edge, w, h);
    const Square zone1 = squareAround(x1, y1, settings.r, w, h);
    const Square zone2 = squareAround(x2, y2, settings.r, w, h);
    // The line starts and ends inside the pair's own zones and would be blocked at its first
    // pixel, so both squares get their skeleton back for the time of the count.
    if (!settings.pwa) copySquare(work, skeleton, zone1), copySquare(work, skeleton, zone2);
    erased.clear();
    // Done before the walk, so that the ridges the two minutiae sit on are not counted as crossed.
    EraseCrossedRidge(work, x1, y1, box, directionsFrom(type1), erased);
    EraseCrossedRidge(work, x2, y2, box, directionsFrom(type2), erased);

    // The line with exact integer interpolation along its major axis, both ends included.
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    const bool alongX = (dy < 0 ? -dy : dy) < (dx < 0 ? -dx : dx);
    const int64_t majorLength = alongX ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
    const int64_t majorDelta = alongX ? dx : dy;
    const int64_t minorDelta = alongX ? dy : dx;
    const int64_t majorStep = majorDelta < 0 ? -1 : 1;
    YInt32 crossings = 0;
    bool blocked = false;
    for (int64_t k = 0; k <= majorLength; ++k) {
        const int64_t major = k * majorStep;
        // Truncates toward zero, that is toward the first point: with dx = 10 and dy = -4, k = 3
        // gives -12 / 10 = -1. At the last k, major equals majorDelta, so the walk lands exactly
        // on (x2, y2).
        const int64_t minor = major * minorDelta / majorDelta;
        const YInt32 x = YInt32(x1 + (alongX ? major : minor));
        const YInt32 y = YInt32(y1 + (alongX ? minor : major));
        // Leaves the loop rather than the function, because the work image must still be restored
        // below. Only the line's own pixel is tested, not its neighbours.
        if (!settings.pwa && work[y][x] == minutiaZone) {
            blocked = true;
            break;
        }
        YInt32 cx = 0, cy = 0;
        if (!crossedRidgeAt(work, w, h, x, y, &cx, &cy)) continue;
        // Erasing both ways from the pixel found keeps the next line points from meeting the same
        // ridge again.
        EraseCrossedRidge(work, cx, cy, box, 2, erased);
        ++crossings;
    }

    // Recorded pixels were all ridge, so one value restores them. This must come before the zones
    // are repainted, or ridge pixels would punch holes in them.
    erased.paint(work, ridge);
    erased.clear();
    if (!settings.pwa) fillSquare(work, zone1, minutiaZone), fillSquare(work, zone2, minutiaZone);
    // A line that crosses nothing gives 1 and three crossings give 4, which leaves 0 to equal
    // points.
    return blocked ? -1 : crossings + 1;
}

} // namespace y::ridges
