#include "biometrics/extractors/face/eyes/RadialSymmetry.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "biometrics/extractors/face/imaging/WindowSums.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using y::images::imageOf;
using y::images::rowOf;

// Levels above this are cut so that bright glints do not outvote the iris edge.
constexpr YByte glintLevel = 220;

// A gradient votes when it lies within 30 degrees of horizontal: the edge is near
// vertical, as the sides of an iris are (the lids cut its top and bottom).
constexpr double largestVotingTilt = std::numbers::pi / 3;

// The radius of the box mean that smooths the votes.
constexpr YInt32 voteSmoothingRadius = 2;

void clipGlints(const YImage& patch)
{
    for (YUInt32 y = 0; y < patch.height; ++y) {
        YByte* row = rowOf(patch, 0, y);
        for (YUInt32 x = 0; x < patch.width; ++x) row[x] = std::min(row[x], glintLevel);
    }
}

struct Gradient {
    YInt32 gx;
    YInt32 gy;
};

// Sobel gradient at (x, y), 1 <= x <= width - 2 and 1 <= y <= height - 2.
Gradient sobelAt(const YImage& patch, YUInt32 x, YUInt32 y)
{
    const YByte* above = rowOf(patch, 0, y - 1) + x;
    const YByte* here = rowOf(patch, 0, y) + x;
    const YByte* below = rowOf(patch, 0, y + 1) + x;
    const YInt32 gx = (above[1] + 2 * here[1] + below[1]) - (above[-1] + 2 * here[-1] + below[-1]);
    const YInt32 gy = (below[-1] + 2 * below[0] + below[1]) - (above[-1] + 2 * above[0] + above[1]);
    return {gx, gy};
}

// The votes of the pixel at (x, y): m = gx^2 + gy^2 at each radius along
// theta = atan2(gy, -gx), the column and row rounded by truncating x + 0.5.
void vote(const YImage& patch, YUInt32 x, YUInt32 y, YInt64 minRadius, YInt64 maxRadius, YInt64* votes)
{
    const Gradient g = sobelAt(patch, x, y);
    const double theta = std::atan2(double(g.gy), -double(g.gx));
    if (!(std::abs(std::numbers::pi / 2 - std::abs(theta)) > largestVotingTilt)) return;
    const YInt64 magnitude = YInt64{g.gx} * g.gx + YInt64{g.gy} * g.gy;
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    for (YInt64 r = minRadius; r <= maxRadius; ++r) {
        const double column = std::trunc(double(x) + double(r) * cs + 0.5);
        const double row = std::trunc(double(y) - double(r) * sn + 0.5);
        if (column >= 0 && column < patch.width && row >= 0 && row < patch.height) {
            votes[size_t(row) * patch.width + size_t(column)] += magnitude;
        }
    }
}

RadialSymmetryResult firstMaximum(const YInt64* values, YUInt32 width, YUInt32 height)
{
    RadialSymmetryResult peak;
    bool found = false;
    for (YUInt32 y = 0; y < height; ++y) {
        for (YUInt32 x = 0; x < width; ++x) {
            const YInt64 value = values[size_t(y) * width + x];
            if (!found || value > peak.Value) peak = {YInt32(x), YInt32(y), value};
            found = true;
        }
    }
    return peak;
}

} // namespace

YResult BoxMeanFilterInt(YInt32 width, YInt32 height, YInt64* pValues, YInt32 radius)
{
    if (radius < 0) return y::raiseLessThanZero(L"radius");
    if (width <= 0 || height <= 0) return 0;
    // The window sums read rows behind the one being written, so the means go to a copy.
    const size_t count = size_t(width) * size_t(height);
    ScratchArray<YInt64> means;
    Y_RETURN_IF_FAILED(means.allocate(count));
    const auto valueAt = [&](int64_t x, int64_t y) { return pValues[y * width + x]; };
    Y_RETURN_IF_FAILED(ForEachClippedWindowSum<YInt64>(
        width, height, radius, valueAt,
        [&](int64_t x, int64_t y, YInt64 sum, int64_t n) { means[size_t(y * width + x)] = sum / n; }));
    std::memcpy(pValues, means.get(), count * sizeof(YInt64));
    return 0;
}

YResult RadialSymmetryPeak(HYImage pPatch, YInt32 minRadius, YInt32 maxRadius, RadialSymmetryResult* pResult)
{
    Y_CHECK_HANDLE(pPatch, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pResult);
    const YImage& patch = *imageOf(pPatch);
    clipGlints(patch);

    ScratchArray<YInt64> votes;
    Y_RETURN_IF_FAILED(votes.allocate(uint64_t{patch.width} * patch.height, true));
    // A vote farther than the patch's width plus height from its pixel lands outside:
    // larger radii are not walked.
    const YInt64 farthest = std::min<YInt64>(maxRadius, YInt64{patch.width} + patch.height);
    for (YUInt32 y = 1; y + 1 < patch.height; ++y) {
        for (YUInt32 x = 1; x + 1 < patch.width; ++x) vote(patch, x, y, minRadius, farthest, votes.get());
    }
    // The patch size comes from int32 parameters, so it fits the filter's int32 sides.
    Y_RETURN_IF_FAILED(BoxMeanFilterInt(YInt32(patch.width), YInt32(patch.height), votes.get(), voteSmoothingRadius));
    *pResult = firstMaximum(votes.get(), patch.width, patch.height);
    return 0;
}
