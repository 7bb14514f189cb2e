// Ridge counts between neighbouring minutiae: the number of ridges the straight line
// from a minutia to its neighbour crosses on the skeleton, plus one, stored in the
// ridge-count bytes of the sub-record's neighbour lists.
//
// Counting runs on a work image: the skeleton itself (with RidgeCountsPWA), or the
// skeleton with a square zone of value 100 around every ridge end and junction, so that
// a line passing close by a third minutia, where the count would be unreliable, gives no
// count. Each crossed ridge is erased while a pair is counted, so that the line does not
// count it twice where it runs along it, and is restored afterwards.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/extractors/finger_iris/ridges/SkeletonTrace.h"
#include "biometrics/templates/YFingerRecord.h"

namespace y::ridges {

// The value of a minutia zone in the work image.
constexpr YByte minutiaZone = 100;
// The most steps EraseCrossedRidge takes in one direction.
constexpr YInt32 maxCrossedRidgeSteps = 510;

// The pixels a pair's count may change: the two minutiae's bounding box widened by the
// edge on every side and clipped to the image (empty when the edge is so negative that
// left > right or top > bottom).
struct RidgeCountBox {
    YInt32 left;
    YInt32 top;
    YInt32 right;
    YInt32 bottom;

    static RidgeCountBox around(YInt32 x1, YInt32 y1, YInt32 x2, YInt32 y2, YInt32 edge, YInt32 w, YInt32 h);
    bool contains(YInt32 x, YInt32 y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool strictlyContains(YInt32 x, YInt32 y) const { return x > left && x < right && y > top && y < bottom; }
    int64_t area() const;
};

// Fills the work image: 255 outside the image's interior and on bad orientations, the
// skeleton elsewhere, except a square of radius r (clipped) of minutiaZone around every
// ridge end (crossing number 1) and junction (3 or more).
void PrepareRidgeCountImage(YInt32 w, const YByte* const* skeleton, YInt32 h, const YByte* const* orientations,
                            RowArray work, YInt32 r);

// Erases the ridge through (x, y) in `directions` traces from it (1 from a ridge end
// into its ridge, 2 both ways along a crossed ridge, 3 the branches of a bifurcation),
// each of at most maxCrossedRidgeSteps steps in the stepping order of StepAlongRidge. A
// trace goes on through ridge interiors, through junctions only in its first steps and
// while enough directions remain to leave by, and stops on the box's border (erasing a
// ridge pixel there). Every ridge pixel it erases is appended to `erased`, so that the
// caller can restore it; a pixel that no longer fits is left alone. Nothing happens when
// (x, y) lies outside the box. While the first of three or more traces leaves (x, y),
// the other side neighbours of (x, y) are blocked, so that it takes one branch only.
void EraseCrossedRidge(RowArray work, YInt32 x, YInt32 y, const RidgeCountBox& box, YInt32 directions,
                       PointRecord& erased);

struct RidgeCountSettings {
    bool pwa = false;  // RidgeCountsPWA: no minutia zones
    YInt32 r = 4;      // RidgeCountsWindow: the zones' radius
    YInt32 edge = 10;  // RidgeCountsEdge: how far around the pair a ridge is followed
};

// The ridges crossed by the line from (x1, y1) to (x2, y2), plus one; 0 for equal
// points; -1 when the line meets another minutia's zone (not with pwa). The minutiae's
// own ridges are erased first (one direction from a ridge ending, type 1, three from
// any other type). The work image is as it was afterwards. Both points must lie in the
// image; `erased` must hold the box's area.
YInt32 CountRidgesBetween(YInt32 h, YInt32 w, const YByte* const* skeleton, RowArray work, YInt32 x1, YInt32 y1,
                          YInt32 type1, YInt32 x2, YInt32 y2, YInt32 type2, const RidgeCountSettings& settings,
                          PointRecord& erased);

// The byte a slot stores for a count: 255 (unknown) for -1, else the count up to 254.
YByte StoredRidgeCount(YInt32 count);

// Lets the sub-record find each minutia's neighbours for the record's ridge-counts type,
// then counts the ridges from every minutia to each of its neighbours and stores the
// count (at most 254) in the neighbour's slot. A pair counted in neither direction, a
// pair with a minutia outside the image and an empty slot get 255; when only the
// reverse direction gives a count, both slots take it. The work image (w x h) is
// overwritten. 0; -4 without memory (the lists then as found, the bytes unchanged);
// the sub-record's errors from the neighbour search.
YResult ComputeRidgeCounts(YInt32 w, YInt32 h, const YByte* const* skeleton, const YByte* const* orientations,
                           RowArray work, YFingerRecord& record, YFingerSubRecord& subRecord,
                           const RidgeCountSettings& settings);

} // namespace y::ridges
