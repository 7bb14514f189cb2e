#include "biometrics/extractors/finger_iris/ridges/OrientationField.h"

#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "biometrics/extractors/face/imaging/WindowSums.h"
#include "biometrics/extractors/finger_iris/ridges/PixelMoments.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeEdges.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeGradient.h"

#include <algorithm>

namespace y::ridges {

namespace {

void StoreOrientation(const MomentMeans& m, YInt32 minModule, bool oldOrients, YByte* orientation, YByte* coherence)
{
    *orientation = YByte(OrientationFromMoments(m.mxx, m.myy, m.mxy, oldOrients));
    *coherence = YByte(CoherenceFromMoments(m.mxx, m.myy, m.mxy, minModule));
}

// The gradient moments of the pixels of block row by, one sum per block: x and y from
// the block's start (at least 1) to its end, which stops one short of the image's last
// column or row when the block touches it.
void SumBlockRow(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* grey, YInt32 bw, YInt32 by,
                 GradientMoments* sums)
{
    const int64_t b = blockSize;
    const int64_t yStart = std::max<int64_t>(1, b * by);
    const int64_t yEnd = b * by + b == h ? h - 1 : b * by + b;
    for (int64_t bx = 0; bx < bw; ++bx) {
        const int64_t xStart = std::max<int64_t>(1, b * bx);
        const int64_t xEnd = b * bx + b == w ? w - 1 : b * bx + b;
        GradientMoments block;
        for (int64_t y = yStart; y < yEnd; ++y)
            for (int64_t x = xStart; x < xEnd; ++x) block.add(GradientAt(grey, x, y));
        sums[bx] = block;
    }
}

} // namespace

void GetBlockGridSize(YInt32 w, YInt32 h, YInt32 blockSize, YInt32* pBw, YInt32* pBh)
{
    *pBw = w / blockSize;
    *pBh = h / blockSize;
}

YResult ComputeBlockOrientations(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* grey, YInt32 bw,
                                 YInt32 bh, RowArray blockOrientations, RowArray blockCoherences, YInt32 minModule,
                                 bool oldOrients)
{
    if (bw <= 0 || bh <= 0) return 0;
    // The block sums of three block rows (row by in slot by mod 3), and per column the
    // sum over the block rows by - 1 .. by + 1 that exist.
    ScratchArray<GradientMoments> ring;
    ScratchArray<GradientMoments> columns;
    Y_RETURN_IF_FAILED(ring.allocate(3 * uint64_t(bw)));
    Y_RETURN_IF_FAILED(columns.allocate(uint64_t(bw)));
    const auto rowOf = [&](int64_t by) { return ring.get() + (by % 3) * bw; };
    const unsigned __int128 divisor = SquareSide(3 * int64_t{blockSize});

    SumBlockRow(blockSize, w, h, grey, bw, 0, rowOf(0));
    for (YInt32 by = 0; by < bh; ++by) {
        if (by + 1 < bh) SumBlockRow(blockSize, w, h, grey, bw, by + 1, rowOf(by + 1));
        for (int64_t bx = 0; bx < bw; ++bx) {
            GradientMoments column;
            for (int64_t row = std::max(0, by - 1); row <= std::min(bh - 1, by + 1); ++row) column += rowOf(row)[bx];
            columns[size_t(bx)] = column;
        }
        GradientMoments window;
        if (bw > 1) window += columns[1];
        window += columns[0];
        for (int64_t bx = 0; bx < bw; ++bx) {
            StoreOrientation(MeansOf(window, divisor), minModule, oldOrients, &blockOrientations[by][bx],
                             &blockCoherences[by][bx]);
            if (bx + 2 < bw) window += columns[size_t(bx + 2)];
            if (bx - 1 >= 0) window -= columns[size_t(bx - 1)];
        }
    }
    return 0;
}

void MarkBadBlocks(YInt32 bw, YInt32 bh, RowArray blockOrientations, const YByte* const* blockCoherences,
                   YInt32 minCoherence)
{
    constexpr int maxCoherentForBad = 4;
    for (YInt32 by = 0; by < bh; ++by)
        for (YInt32 bx = 0; bx < bw; ++bx) {
            int coherent = 0;
            for (YInt32 y = std::max(0, by - 1); y <= std::min(bh - 1, by + 1); ++y)
                for (YInt32 x = std::max(0, bx - 1); x <= std::min(bw - 1, bx + 1); ++x)
                    if (blockCoherences[y][x] > minCoherence) ++coherent;
            if (coherent <= maxCoherentForBad) blockOrientations[by][bx] |= badOrientationBit;
        }
}

YResult ComputePixelOrientations(YInt32 w, YInt32 h, RowArray grey, RowArray orientations, YInt32 r,
                                 YInt32 minModule, bool oldOrients)
{
    // The coherence overwrites the grey rows, which the moments read from their ring.
    return ForEachPixelMomentMeans(w, h, grey, r, [&](int64_t x, int64_t y, const MomentMeans& m) {
        StoreOrientation(m, minModule, oldOrients, &orientations[y][x], &grey[y][x]);
    });
}

bool IsNearSingularPoint(YInt32 radius, const YFingerRecord& record, YInt32 x, YInt32 y)
{
    const int64_t limit = int64_t{radius} * radius;
    const auto near = [&](int64_t px, int64_t py) { return (px - x) * (px - x) + (py - y) * (py - y) < limit; };
    for (YInt32 i = 0; i < record.Cores.Count; ++i) {
        const YFingerCore& p = Y_LIST_ITEMS(record.Cores, YFingerCore)[i];
        if (near(p.x, p.y)) return true;
    }
    for (YInt32 i = 0; i < record.Deltas.Count; ++i) {
        const YFingerDelta& p = Y_LIST_ITEMS(record.Deltas, YFingerDelta)[i];
        if (near(p.x, p.y)) return true;
    }
    for (YInt32 i = 0; i < record.DoubleCores.Count; ++i) {
        const YFingerDoubleCore& p = Y_LIST_ITEMS(record.DoubleCores, YFingerDoubleCore)[i];
        if (near(p.x, p.y)) return true;
    }
    return false;
}

YResult MarkBadArea(YInt32 w, YInt32 h, RowArray orientations, const YByte* const* coherences,
                    const YFingerRecord& record, YInt32 a, YInt32 minCoherence, YInt32 spDistance, YByte* pQuality)
{
    const uint64_t side = 2 * uint64_t(std::max(a, 0)) + 1;
    const uint64_t goodAbove = side * side / 2;
    int64_t goodCoherenceSum = 0;
    int64_t goodCount = 0;
    const YResult result = ForEachClippedWindowSum<int64_t>(
        w, h, std::max(a, 0), [&](int64_t x, int64_t y) { return int64_t{coherences[y][x] > minCoherence}; },
        [&](int64_t x, int64_t y, int64_t coherent, int64_t) {
            const bool good = uint64_t(coherent) > goodAbove || IsNearSingularPoint(spDistance, record, YInt32(x), YInt32(y));
            if (!good) {
                orientations[y][x] |= badOrientationBit;
                return;
            }
            goodCoherenceSum += coherences[y][x];
            ++goodCount;
        });
    if (result < 0) return result;
    *pQuality = YByte(goodCount == 0 ? 0 : goodCoherenceSum / goodCount);
    return 0;
}

namespace {

YInt32 GOf(int64_t mixed, int64_t counted) { return counted == 0 ? 0 : YInt32(255 * mixed / counted); }

} // namespace

YInt32 ComputeRecordG(YInt32 w, YInt32 h, const YByte* const* binary, const YByte* const* orientations)
{
    int64_t counted = 0;
    int64_t mixed = 0;
    for (int64_t y = 1; y <= int64_t{h} - 2; ++y)
        for (int64_t x = 1; x <= int64_t{w} - 2; ++x) {
            if ((orientations[y][x] & badOrientationBit) != 0) continue;
            ++counted;
            if (IsMixedNeighbourhood(NeighbourhoodSum(binary, x, y))) ++mixed;
        }
    return GOf(mixed, counted);
}

YInt32 ComputeRecordGLight(YInt32 w, YInt32 h, const YByte* const* binary, const YByte* const* orientations)
{
    int64_t counted = 0;
    int64_t mixed = 0;
    for (int64_t j = 1; j <= 2 * int64_t{h} - 2; ++j)
        for (int64_t i = 1; i <= 2 * int64_t{w} - 2; ++i) {
            if ((orientations[j / 2][i / 2] & badOrientationBit) != 0) continue;
            ++counted;
            if (IsMixedNeighbourhood(HalfPixelSampleSum(binary, i, j))) ++mixed;
        }
    return GOf(mixed, counted);
}

} // namespace y::ridges
