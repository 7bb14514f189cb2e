#include "biometrics/extractors/finger_iris/ridges/UareU4KEdges.h"

#include "biometrics/templates/FingerRecordInternal.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace y::ridges {

namespace {

using templates::ScratchArray;

// One side of the image seen from its outer border: column 0 is the image's first
// column for the left side and its last for the right side, so both sides share one
// walk inwards.
struct Side {
    RowArray image;
    YInt32 w;
    bool right;
    YByte& at(YInt32 y, YInt32 c) const { return image[y][right ? w - 1 - c : c]; }
};

// The edge column of each row from the top, until the first row without a positive
// drop; the number of rows with an edge.
YInt32 findEdges(const Side& side, YInt32 h, YInt32 minWhite, YInt32* edges)
{
    for (YInt32 y = 0; y < h; ++y) {
        YInt32 bestDrop = 0;
        YInt32 edge = -1;
        for (YInt32 k = 0; k + 1 < side.w && side.at(y, k) >= minWhite; ++k) {
            const YInt32 drop = YInt32(side.at(y, k)) - side.at(y, k + 1);
            if (drop > bestDrop) {
                bestDrop = drop;
                edge = k;
            }
        }
        if (edge < 0) return y;
        edges[y] = edge;
    }
    return h;
}

// The rows [r - a, r + a] clipped to [0, count).
void clippedRows(YInt32 r, YInt32 a, YInt32 count, YInt32* pFirst, YInt32* pLast)
{
    *pFirst = YInt32(std::max<int64_t>(0, int64_t{r} - a));
    *pLast = YInt32(std::min<int64_t>(int64_t{count} - 1, int64_t{r} + a));
}

void setEdgeValues(const Side& side, YInt32 rows, const YInt32* edges, const UareU4KEdgeSettings& s, YByte* values)
{
    for (YInt32 r = 0; r < rows; ++r) {
        YInt32 first = 0, last = 0;
        clippedRows(r, s.window, rows, &first, &last);
        YInt32 n = 0;
        for (YInt32 m = first; m <= last; ++m) values[n++] = side.at(m, edges[m] + 1);
        std::sort(values, values + n, std::greater<YByte>());
        side.at(r, edges[r]) = values[(int64_t{s.percent} * (n - 1) + 50) / 100];
    }
}

void extrapolateOutwards(const Side& side, YInt32 rows, const YInt32* edges, YInt32 smoothWindow)
{
    for (YInt32 k = 0;; ++k) {
        bool setFromMean = false;
        for (YInt32 r = 0; r < rows; ++r) {
            if (edges[r] <= k) continue;
            YInt32 first = 0, last = 0;
            clippedRows(r, smoothWindow, rows, &first, &last);
            int64_t sum = 0, count = 0;
            for (YInt32 m = first; m <= last; ++m) {
                if (edges[m] < k) continue;
                sum += side.at(m, edges[m] - k);
                ++count;
            }
            YByte& target = side.at(r, edges[r] - k - 1);
            if (count > 0) {
                target = YByte(sum / count);
                setFromMean = true;
            } else {
                target = side.at(r, edges[r] - k);
            }
        }
        if (!setFromMean) return;
    }
}

YResult repairSide(const Side& side, YInt32 h, const UareU4KEdgeSettings& settings, YInt32* edges, YByte* values)
{
    const YInt32 rows = findEdges(side, h, settings.minWhite, edges);
    setEdgeValues(side, rows, edges, settings, values);
    extrapolateOutwards(side, rows, edges, settings.smoothWindow);
    return 0;
}

} // namespace

YResult FillUareU4KEdges(YInt32 w, YInt32 h, RowArray image, const UareU4KEdgeSettings& settings)
{
    Y_CHECK_NOT_NULL(image);
    if (settings.window < 0) return y::raiseLessThanZero(L"window");
    if (settings.smoothWindow < 0) return y::raiseLessThanZero(L"smoothWindow");
    if (settings.percent < 0 || settings.percent > 100) return y::raiseOutOfRange(L"percent");
    if (w <= 0 || h <= 0) return 0;
    ScratchArray<YInt32> edges;
    ScratchArray<YByte> values;
    Y_RETURN_IF_FAILED(edges.allocate(h));
    Y_RETURN_IF_FAILED(values.allocate(YInt32(std::min<int64_t>(2 * int64_t{settings.window} + 1, h))));
    Y_RETURN_IF_FAILED(repairSide({image, w, false}, h, settings, edges.data(), values.data()));
    return repairSide({image, w, true}, h, settings, edges.data(), values.data());
}

} // namespace y::ridges
