#include "biometrics/extractors/finger_iris/ridges/MinutiaeFiltering.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YMemory.h"

namespace y::ridges {

namespace {

constexpr YInt32 bifurcationType = 2;

int64_t squaredDistance(const YFingerMinutia& a, const YFingerMinutia& b)
{
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

int64_t squared(YInt32 v)
{
    return int64_t(v) * v;
}

void markCrowded(const YFingerMinutia* m, YInt32 n, YInt32 distance, YInt32 maxOthers, YByte* bad)
{
    for (YInt32 i = 0; i < n; ++i) {
        int64_t close = 0;
        for (YInt32 j = 0; j < n; ++j) close += j != i && squaredDistance(m[i], m[j]) < squared(distance);
        if (close > maxOthers) bad[i] = 1;
    }
}

void markFacingPairs(const YFingerMinutia* m, YInt32 n, const MinutiaFiltering& f, YByte* bad)
{
    for (YInt32 i = 0; i < n; ++i) {
        if (bad[i]) continue;
        for (YInt32 j = 0; j < n; ++j) {
            if (j == i || bad[j]) continue;
            const int64_t d = squaredDistance(m[i], m[j]);
            if (d >= squared(f.bifurcationsDistance)) continue;
            const bool bothBifurcations = m[i].type == bifurcationType && m[j].type == bifurcationType;
            if (!bothBifurcations && d >= squared(f.endsDistance)) continue;
            const YInt32 turn = (YInt32(m[i].angle) - YInt32(m[j].angle)) & 0xFF;
            if ((turn > 128 ? turn - 128 : 128 - turn) < f.dirDiff) bad[i] = bad[j] = 1;
        }
    }
}

void markClosePairs(const YFingerMinutia* m, YInt32 n, YInt32 twoDistance, YByte* bad)
{
    for (YInt32 i = 0; i < n; ++i)
        for (YInt32 j = i + 1; j < n; ++j) {
            const int64_t dx = int64_t(m[i].x) - m[j].x;
            const int64_t dy = int64_t(m[i].y) - m[j].y;
            if ((dx < 0 ? -dx : dx) < twoDistance && (dy < 0 ? -dy : dy) < twoDistance) bad[i] = bad[j] = 1;
        }
}

bool nearEdgeOrBadArea(const YFingerMinutia& m, YInt32 w, YInt32 h, const YByte* const* orientations, YInt32 g,
                       YInt32 maxX, YInt32 maxY)
{
    const int64_t x = m.x;
    const int64_t y = m.y;
    if (x - g < 0 || y - g < 0 || x + g >= w || y + g >= h || x > maxX || y > maxY) return true;
    for (int64_t sy = y - g; sy <= y + g; ++sy)
        for (int64_t sx = x - g; sx <= x + g; ++sx)
            if ((orientations[sy][sx] & badOrientationBit) != 0) return true;
    return false;
}

template <typename MarkPairs>
YResult removeBad(YInt32 w, YInt32 h, const YByte* const* orientations, YFingerSubRecord* pSubRecord,
                  const MinutiaFiltering& f, YInt32 maxX, YInt32 maxY, MarkPairs markPairs)
{
    const YInt32 n = pSubRecord->Minutiae.Count;
    if (n <= 0) return 0;
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(YSizeType(n), &block));
    YByte* bad = static_cast<YByte*>(block);
    YFingerMinutia* m = templates::minutiaeOf(*pSubRecord);

    markCrowded(m, n, f.crowdDistance, f.crowdCount, bad);
    markPairs(m, n, bad);
    for (YInt32 i = 0; i < n; ++i)
        if (!bad[i] && nearEdgeOrBadArea(m[i], w, h, orientations, f.edgeDistance, maxX, maxY)) bad[i] = 1;

    YInt32 kept = 0;
    for (YInt32 i = 0; i < n; ++i)
        if (!bad[i]) m[kept++] = m[i];
    YMemFree(bad);
    // The neighbour entries are all still empty: keeping the first ones keeps the pairing.
    pSubRecord->Minutiae.Count = kept;
    pSubRecord->MinutiaeNeighbors.Count = kept;
    return 0;
}

} // namespace

YResult RemoveBadMinutiae(YInt32 w, YInt32 h, const YByte* const* orientations, YFingerSubRecord* pSubRecord,
                          const MinutiaFiltering& filtering, YInt32 maxX, YInt32 maxY)
{
    return removeBad(w, h, orientations, pSubRecord, filtering, maxX, maxY,
                     [&](const YFingerMinutia* m, YInt32 n, YByte* bad) { markFacingPairs(m, n, filtering, bad); });
}

YResult RemoveBadMinutiaeLight(YInt32 w, YInt32 h, const YByte* const* orientations, YFingerSubRecord* pSubRecord,
                               const MinutiaFiltering& filtering, YInt32 maxX, YInt32 maxY)
{
    return removeBad(w, h, orientations, pSubRecord, filtering, maxX, maxY,
                     [&](const YFingerMinutia* m, YInt32 n, YByte* bad) {
                         markClosePairs(m, n, filtering.twoDistance, bad);
                     });
}

} // namespace y::ridges
