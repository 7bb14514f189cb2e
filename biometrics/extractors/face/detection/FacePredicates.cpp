// When two detections describe the same face, and when two faces overlap.
#include "biometrics/extractors/face/detection/FaceMerging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The smallest width ratio of similar detections: the double just below 0.67.
constexpr double smallestWidthRatio = 0.6699999999999999;

// Corners of similar detections lie within this share of the larger width.
constexpr double cornerDistanceShare = 0.33;

// The largest roll difference of similar faces, in degrees.
constexpr YInt32 largestRollDifference = 45;

// The share of either face's area that makes two faces overlap.
constexpr double overlapShare = 0.45;

bool widthsSimilar(YInt32 widthA, YInt32 widthB)
{
    if (widthA <= 0 || widthB <= 0) return false;
    const double a = widthA;
    const double b = widthB;
    return std::min(a / b, b / a) >= smallestWidthRatio;
}

bool cornersClose(const FaceCandidate& a, const FaceCandidate& b)
{
    const YInt64 reach = y::face::similarCornerReach(std::max(a.Width, b.Width));
    return std::llabs(YInt64{a.X} - b.X) <= reach && std::llabs(YInt64{a.Y} - b.Y) <= reach;
}

// The rolls' difference around the circle, 0 to 180 for rolls of -180 to 180.
YInt32 rollDifference(YInt16 a, YInt16 b)
{
    const YInt32 d = std::abs(YInt32{a} - b);
    return d > 180 ? 360 - d : d;
}

// One side of the intersection along an axis; negative when the sides do not meet.
YInt64 sharedLength(YInt32 startA, YInt32 lengthA, YInt32 startB, YInt32 lengthB)
{
    return std::min(YInt64{startA} + lengthA, YInt64{startB} + lengthB) - std::max(startA, startB);
}

double shareOf(YInt64 part, const FaceCandidate& face)
{
    const YInt64 area = YInt64{face.Width} * face.Height;
    return area > 0 ? static_cast<double>(part) / static_cast<double>(area) : 0;
}

} // namespace

YInt64 y::face::similarCornerReach(YInt32 largerWidth)
{
    return static_cast<YInt64>(std::trunc(cornerDistanceShare * largerWidth + 0.5));
}

YBool FacesSimilar(const FaceCandidate& a, const FaceCandidate& b)
{
    return widthsSimilar(a.Width, b.Width) && cornersClose(a, b);
}

YBool FacesSimilarWithRoll(const FaceCandidate& a, const FaceCandidate& b)
{
    return rollDifference(a.Angle3, b.Angle3) <= largestRollDifference && FacesSimilar(a, b);
}

YInt64 FaceIntersectionArea(const FaceCandidate& a, const FaceCandidate& b)
{
    const YInt64 width = sharedLength(a.X, a.Width, b.X, b.Width);
    const YInt64 height = sharedLength(a.Y, a.Height, b.Y, b.Height);
    return width < 0 || height < 0 ? 0 : width * height;
}

YBool FacesOverlap(const FaceCandidate& a, const FaceCandidate& b)
{
    const YInt64 shared = FaceIntersectionArea(a, b);
    return std::max(shareOf(shared, a), shareOf(shared, b)) >= overlapShare;
}
