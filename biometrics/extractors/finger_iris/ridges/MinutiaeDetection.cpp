#include "biometrics/extractors/finger_iris/ridges/MinutiaeDetection.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/extractors/finger_iris/ridges/SkeletonTrace.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YList.h"

#include <algorithm>

namespace y::ridges {

namespace {

constexpr YInt32 endingType = 1;
constexpr YInt32 bifurcationType = 2;

// Calls visit(value) for every pixel of the window of radius r around (x, y), clipped
// at the image edge; the number of pixels visited.
template <typename Visit>
int64_t forEachWindowPixel(YInt32 r, YInt32 x, YInt32 y, YInt32 w, YInt32 h, const YByte* const* image, Visit visit)
{
    const int64_t top = std::max<int64_t>(0, int64_t(y) - r);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + r, int64_t(h) - 1);
    const int64_t left = std::max<int64_t>(0, int64_t(x) - r);
    const int64_t right = std::min<int64_t>(int64_t(x) + r, int64_t(w) - 1);
    int64_t count = 0;
    for (int64_t wy = top; wy <= bottom; ++wy)
        for (int64_t wx = left; wx <= right; ++wx, ++count) visit(image[wy][wx]);
    return count;
}

// The type and direction of a skeleton pixel; direction -1 when it is no minutia.
YResult classifyPixel(YInt32 w, YInt32 h, RowArray skeleton, YInt32 x, YInt32 y, const MinutiaTracing& t,
                      YInt32* pType, YInt32* pDirection)
{
    RidgeNeighbours neighbours{};
    *pDirection = -1;
    switch (CrossingNumber(x, y, neighbours, skeleton)) {
    case 1:
        *pType = endingType;
        return RidgeEndDirection(t.distanceMode, skeleton, w, h, y, x, t.lineTraceLength, t.endMinLength, t.oldMode,
                                 pDirection);
    case 3:
        *pType = bifurcationType;
        return BifurcationDirection(w, h, skeleton, y, x, t.lineTraceLength, t.branchMinLength, t.distanceMode,
                                    t.oldMode, t.branchHeuristics, pDirection);
    default:
        return 0;
    }
}

} // namespace

YInt32 MinutiaQuality(YInt32 r, YInt32 x, YInt32 y, YInt32 w, YInt32 h, const YByte* const* coherence)
{
    int64_t sum = 0;
    const int64_t n = forEachWindowPixel(r, x, y, w, h, coherence, [&](YByte v) { sum += v; });
    if (n == 0) return 1;
    const int64_t quality = (200 * sum + 255 * n) / (510 * n);
    return quality == 0 ? 1 : YInt32(quality);
}

YInt32 MinutiaCurvature(YInt32 r, YInt32 x, YInt32 y, YInt32 w, YInt32 h, const YByte* const* orientations)
{
    const YInt32 centre = orientations[y][x] & orientationMask;
    int64_t sum = 0;
    const int64_t n = forEachWindowPixel(r, x, y, w, h, orientations,
                                         [&](YByte v) { sum += OrientDiff(v & orientationMask, centre); });
    return n == 0 ? 0 : YInt32(sum * 255 / (64 * n));
}

YResult DetectMinutiae(YInt32 w, YInt32 h, RowArray skeleton, const YByte* const* orientations,
                       const YByte* const* coherence, const YByte* const* gImage, YFingerSubRecord* pSubRecord,
                       const MinutiaTracing& tracing, YInt32 qualityWindow, YInt32 curvatureWindow)
{
    pSubRecord->Minutiae.Count = 0;
    pSubRecord->MinutiaeNeighbors.Count = 0;
    const YFingerMinutiaNeighbors emptyEntry = templates::emptyNeighborList();
    for (YInt32 y = 2; y <= h - 3; ++y)
        for (YInt32 x = 2; x <= w - 3; ++x) {
            if ((orientations[y][x] & badOrientationBit) != 0 || skeleton[y][x] != 0) continue;
            YInt32 type = 0;
            YInt32 direction = -1;
            Y_RETURN_IF_FAILED(classifyPixel(w, h, skeleton, x, y, tracing, &type, &direction));
            if (direction == -1) continue;
            const YFingerMinutia minutia{YUInt16(x), YUInt16(y), type, YByte(direction), 0, 255, 255};
            Y_RETURN_IF_FAILED(Y_LIST_ADD(pSubRecord->Minutiae, YFingerMinutia, &minutia));
            Y_RETURN_IF_FAILED(Y_LIST_ADD(pSubRecord->MinutiaeNeighbors, YFingerMinutiaNeighbors, &emptyEntry));
        }

    YFingerMinutia* minutiae = templates::minutiaeOf(*pSubRecord);
    for (YInt32 i = 0; i < pSubRecord->Minutiae.Count; ++i) {
        YFingerMinutia& m = minutiae[i];
        if (coherence) m.quality = YByte(MinutiaQuality(qualityWindow, m.x, m.y, w, h, coherence));
        if (curvatureWindow >= 0) m.curvature = YByte(MinutiaCurvature(curvatureWindow, m.x, m.y, w, h, orientations));
        if (gImage) m.g = gImage[m.y][m.x];
    }
    return 0;
}

} // namespace y::ridges
