#include "biometrics/extractors/finger_iris/ridges/GImage.h"

#include "biometrics/extractors/face/imaging/WindowSums.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeEdges.h"
#include "data/finger_ridge_kernels/RidgeKernelTables.h"

#include <limits>

namespace y::ridges {

namespace {

// Good samples (n) and ridge edges among them (m) in a window.
struct EdgeCounts {
    int64_t good = 0;
    int64_t edges = 0;
    EdgeCounts& operator+=(const EdgeCounts& o)
    {
        good += o.good;
        edges += o.edges;
        return *this;
    }
    EdgeCounts& operator-=(const EdgeCounts& o)
    {
        good -= o.good;
        edges -= o.edges;
        return *this;
    }
};

enum SampleKind : YByte { notCounted = 0, goodSample = 1, goodEdge = 2 };

SampleKind KindOf(bool counted, bool edge) { return !counted ? notCounted : edge ? goodEdge : goodSample; }

YResult CheckArguments(RowArray binary, const YByte* const* orientations, YInt32 window)
{
    if (binary == nullptr || orientations == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (window < 0) return y::raiseLessThanZero(L"window");
    return 0;
}

// Slides the window of the given radius over the sample kinds (gridW x gridH) and
// writes G for every sample that stands for a pixel (sample (i, j) for pixel (i / step,
// j / step) when both are multiples of step): 0 when no sample is counted, else
// (255 * m / n) * correction[the pixel's orientation] / 100.
YResult WriteG(YInt32 gridW, YInt32 gridH, const RowImage& kinds, YInt32 window, int64_t step, RowArray binary,
               const YByte* const* orientations)
{
    return ForEachClippedWindowSum<EdgeCounts>(
        gridW, gridH, window,
        [&](int64_t i, int64_t j) {
            const YByte kind = kinds[j][i];
            return EdgeCounts{kind != notCounted, kind == goodEdge};
        },
        [&](int64_t i, int64_t j, const EdgeCounts& counts, int64_t) {
            if (i % step != 0 || j % step != 0) return;
            const int64_t x = i / step, y = j / step;
            if (counts.good == 0) {
                binary[y][x] = 0;
                return;
            }
            const int64_t density = 255 * counts.edges / counts.good;
            binary[y][x] = YByte(density * RidgeDensityCorrection[orientations[y][x] & orientationMask] / 100);
        });
}

bool IsGood(const YByte* const* orientations, int64_t x, int64_t y)
{
    return (orientations[y][x] & badOrientationBit) == 0;
}

} // namespace

YResult ComputeGImage(YInt32 w, YInt32 h, RowArray binary, const YByte* const* orientations, YInt32 window)
{
    Y_RETURN_IF_FAILED(CheckArguments(binary, orientations, window));
    if (w <= 0 || h <= 0) return 0;
    // Each pixel's kind first, since G overwrites the binary image that the 3 x 3 sums read.
    RowImage kinds;
    Y_RETURN_IF_FAILED(kinds.allocate(w, h));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const bool counted = x >= 1 && x <= w - 2 && y >= 1 && y <= h - 2 && IsGood(orientations, x, y);
            kinds[y][x] = KindOf(counted, counted && IsMixedNeighbourhood(NeighbourhoodSum(binary, x, y)));
        }
    return WriteG(w, h, kinds, window, 1, binary, orientations);
}

YResult ComputeGImageLight(YInt32 w, YInt32 h, RowArray binary, const YByte* const* orientations, YInt32 window)
{
    Y_RETURN_IF_FAILED(CheckArguments(binary, orientations, window));
    if (w <= 0 || h <= 0) return 0;
    // The grid of half-pixel samples: (2w - 1) x (2h - 1), sample (2x, 2y) on pixel
    // (x, y). A side past the int32 range cannot be held.
    const int64_t gridW = 2 * int64_t{w} - 1, gridH = 2 * int64_t{h} - 1;
    if (gridW > std::numeric_limits<YInt32>::max() || gridH > std::numeric_limits<YInt32>::max())
        return y::raise(Y_ERROR_OUT_OF_MEMORY);
    RowImage kinds;
    Y_RETURN_IF_FAILED(kinds.allocate(YInt32(gridW), YInt32(gridH)));
    for (int64_t j = 0; j < gridH; ++j)
        for (int64_t i = 0; i < gridW; ++i) {
            const bool counted = i >= 1 && j >= 1 && IsGood(orientations, i / 2, j / 2);
            kinds[j][i] = KindOf(counted, counted && IsMixedNeighbourhood(HalfPixelSampleSum(binary, i, j)));
        }
    return WriteG(YInt32(gridW), YInt32(gridH), kinds, window, 2, binary, orientations);
}

} // namespace y::ridges
