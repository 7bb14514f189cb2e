// The gradient moments of the window around every pixel, as the pixel orientations, the
// orientation filtering and the filtering plan read them.
#pragma once

#include "biometrics/extractors/face/imaging/WindowSums.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeGradient.h"
#include "biometrics/extractors/finger_iris/ridges/RowRing.h"

#include <algorithm>
#include <cstdint>

namespace y::ridges {

// The means of a window's moments.
struct MomentMeans {
    int64_t mxx;
    int64_t myy;
    int64_t mxy;
};

inline unsigned __int128 SquareSide(int64_t side)
{
    return static_cast<unsigned __int128>(side) * static_cast<unsigned __int128>(side);
}

// The rounded mean (s + n / 2) / n of a window sum over a fixed divisor that may pass
// 64 bits (a window side near 2^32); the means themselves are small.
inline int64_t WideMomentMean(int64_t s, unsigned __int128 n)
{
    const __int128 signedN = static_cast<__int128>(n);
    return static_cast<int64_t>((s + signedN / 2) / signedN);
}

inline MomentMeans MeansOf(const GradientMoments& sums, unsigned __int128 divisor)
{
    return {WideMomentMean(sums.sxx, divisor), WideMomentMean(sums.syy, divisor), WideMomentMean(sums.sxy, divisor)};
}

// Calls emit(x, y, means) for every pixel in row order, with the rounded means of the
// gradient moments over its (2r + 1) x (2r + 1) window (clipped at the image edge, the
// border pixels having no gradient) by the fixed divisor (2r + 1)^2. The input rows are
// kept in a ring of 2r + 3 rows (at most h) as they enter the window, so emit may
// overwrite grey[y][x]: every moment still comes from the input as it was. The cost per
// pixel does not depend on r. -4 without memory.
template <typename Emit>
YResult ForEachPixelMomentMeans(YInt32 w, YInt32 h, const YByte* const* grey, YInt32 r, Emit emit)
{
    if (w <= 0 || h <= 0) return 0;
    const unsigned __int128 divisor = SquareSide(2 * int64_t{r} + 1);
    // A window past both sides of the image already covers all of it.
    const YInt32 windowRadius = std::min(r, std::max(w, h));
    // A row's gradient reads its neighbours, so each row is kept once the row above it
    // enters the window.
    RowRing ring;
    Y_RETURN_IF_FAILED(ring.allocate(w, h, windowRadius + 1));
    int64_t keptRows = 0;
    const auto keepRowsUpTo = [&](int64_t last) {
        for (; keptRows <= std::min<int64_t>(last, h - 1); ++keptRows) ring.keep(keptRows, grey[keptRows]);
    };
    const YByte* window[3] = {};
    const auto momentsAt = [&](int64_t x, int64_t y) {
        GradientMoments m;
        if (x < 1 || x > w - 2 || y < 1 || y > h - 2) return m;
        window[0] = ring.row(y - 1);
        window[1] = ring.row(y);
        window[2] = ring.row(y + 1);
        m.add(GradientAt(window + 1, x, 0));
        return m;
    };
    return ForEachClippedWindowSum<GradientMoments>(
        w, h, windowRadius, momentsAt,
        [&](int64_t x, int64_t y, const GradientMoments& sums, int64_t) { emit(x, y, MeansOf(sums, divisor)); },
        [&](int64_t y) { keepRowsUpTo(y + 1); });
}

} // namespace y::ridges
