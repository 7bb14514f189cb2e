#include "biometrics/extractors/finger_iris/ridges/LineElimination.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/extractors/finger_iris/ridges/SkeletonTrace.h"

#include <algorithm>

namespace y::ridges {

namespace {

constexpr YByte ridge = 0;

struct GapSearch {
    YInt32 w;
    YInt32 h;
    RowArray skeleton;
    YInt32 L;
    YInt32 min;
    int64_t traceCapacity;
    bool distanceMode;
    bool oldMode;
    YInt32 e;
    YInt32 f;
    PointRecord& candidateTrace;

    bool isRidgeEnd(YInt32 x, YInt32 y) const
    {
        RidgeNeighbours neighbours{};
        return skeleton[y][x] == ridge && CrossingNumber(x, y, neighbours, skeleton) == 1;
    }

    // The direction of the candidate's ridge, its trace restored at once.
    YInt32 candidateDirection(YInt32 x, YInt32 y) const
    {
        candidateTrace.clear();
        const YInt32 direction = TraceRidgeDirection(w, h, skeleton, y, x, L, min, traceCapacity, distanceMode,
                                                     oldMode, candidateTrace);
        candidateTrace.paint(skeleton, ridge);
        return direction;
    }

    // Appends the joining line to record when an end in the window around (x, y), whose
    // own ridge (already erased) runs in direction t, qualifies.
    void joinFacingEnd(YInt32 x, YInt32 y, YInt32 t, PointRecord& record) const
    {
        const YInt32 top = std::max(1, y - e);
        const YInt32 bottom = YInt32(std::min<int64_t>(int64_t(y) + e, h - 2));
        const YInt32 left = std::max(1, x - e);
        const YInt32 right = YInt32(std::min<int64_t>(int64_t(x) + e, w - 2));
        for (YInt32 cy = top; cy <= bottom; ++cy)
            for (YInt32 cx = left; cx <= right; ++cx) {
                if (!isRidgeEnd(cx, cy) || IsLineClear(x, y, cx, cy, skeleton) != 0) continue;
                const YInt32 gap = DirectionOf(int64_t(cx) - x, int64_t(cy) - y, oldMode);
                if (AngleDiff(gap, t) < f) continue;
                const YInt32 other = candidateDirection(cx, cy);
                if (other == -1 || AngleDiff(other, (gap + 128) & 0xFF) < f) continue;
                RecordLinePoints(x, y, cx, cy, record);
                return;
            }
    }
};

} // namespace

YResult EliminateLines(YInt32 w, YInt32 h, RowArray skeleton, const YByte* const* orientations, YInt32 L,
                       YInt32 min, bool distanceMode, bool oldMode, YInt32 e, YInt32 f)
{
    if (w < 3 || h < 3) return 0;
    // The joining line has at most as many points as the window is wide, and never more
    // than the image.
    const YInt32 window = std::clamp(e, 0, std::max(w, h));
    const int64_t traceCapacity = TraceCapacity(L, distanceMode, w, h);
    PointRecord record;
    PointRecord candidateTrace;
    Y_RETURN_IF_FAILED(record.allocate(traceCapacity + 2 * int64_t(window)));
    Y_RETURN_IF_FAILED(candidateTrace.allocate(traceCapacity));
    const GapSearch search{w, h, skeleton, L, min, traceCapacity, distanceMode, oldMode, window, f, candidateTrace};

    for (YInt32 y = 1; y <= h - 2; ++y)
        for (YInt32 x = 1; x <= w - 2; ++x) {
            if ((orientations[y][x] & badOrientationBit) != 0 || !search.isRidgeEnd(x, y)) continue;
            record.clear();
            const YInt32 t =
                TraceRidgeDirection(w, h, skeleton, y, x, L, min, traceCapacity, distanceMode, oldMode, record);
            if (t != -1) search.joinFacingEnd(x, y, t, record);
            record.paint(skeleton, ridge);
        }
    return 0;
}

} // namespace y::ridges
