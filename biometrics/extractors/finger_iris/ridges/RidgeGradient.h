// The ridge engine's gradient (weights 1, 4, 1 across the derivative rather than
// Sobel's 1, 2, 1) and the gradient moments of a window.
#pragma once

#include "core/YTypes.h"

#include <cstdint>

namespace y::ridges {

struct Gradient {
    YInt32 gx;
    YInt32 gy;
};

// The gradient at an interior pixel (1 <= x <= w - 2, 1 <= y <= h - 2) of a grey image;
// border pixels have none.
inline Gradient GradientAt(const YByte* const* p, int64_t x, int64_t y)
{
    const YByte* above = p[y - 1];
    const YByte* row = p[y];
    const YByte* below = p[y + 1];
    const YInt32 gx = 4 * (row[x + 1] - row[x - 1]) + above[x + 1] + below[x + 1] - above[x - 1] - below[x - 1];
    const YInt32 gy = 4 * (below[x] - above[x]) + below[x - 1] + below[x + 1] - above[x - 1] - above[x + 1];
    return {gx, gy};
}

// Sums of gx^2, gy^2 and gx * gy over a window, and their means by a fixed divisor.
struct GradientMoments {
    int64_t sxx = 0;
    int64_t syy = 0;
    int64_t sxy = 0;

    void add(Gradient g)
    {
        sxx += int64_t{g.gx} * g.gx;
        syy += int64_t{g.gy} * g.gy;
        sxy += int64_t{g.gx} * g.gy;
    }

    GradientMoments& operator+=(const GradientMoments& other)
    {
        sxx += other.sxx;
        syy += other.syy;
        sxy += other.sxy;
        return *this;
    }
    GradientMoments& operator-=(const GradientMoments& other)
    {
        sxx -= other.sxx;
        syy -= other.syy;
        sxy -= other.sxy;
        return *this;
    }
};

// The rounded mean (s + n / 2) / n, the division truncating toward zero; n is the
// window's nominal pixel count, not the number of pixels that had a gradient.
inline int64_t MomentMean(int64_t s, int64_t n) { return (s + n / 2) / n; }

} // namespace y::ridges
