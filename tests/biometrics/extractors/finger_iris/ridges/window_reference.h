// Plain per-pixel references of the windowed operations: every window summed afresh.
#pragma once

#include "row_images.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ytest {

// Calls f(x', y') over the (2r + 1) x (2r + 1) window of (x, y) clipped to the image and
// returns the pixel count.
template <typename F>
int64_t forClippedWindow(int w, int h, int x, int y, int64_t r, F f)
{
    const int64_t x0 = std::max<int64_t>(0, x - r), x1 = std::min<int64_t>(w - 1, x + r);
    const int64_t y0 = std::max<int64_t>(0, y - r), y1 = std::min<int64_t>(h - 1, y + r);
    for (int64_t yy = y0; yy <= y1; ++yy)
        for (int64_t xx = x0; xx <= x1; ++xx) f(int(xx), int(yy));
    return (x1 - x0 + 1) * (y1 - y0 + 1);
}

inline TestRows naiveBoxMean(const TestRows& image, int64_t r)
{
    TestRows out(image.w(), image.h());
    for (int y = 0; y < image.h(); ++y)
        for (int x = 0; x < image.w(); ++x) {
            int64_t sum = 0;
            const int64_t n = forClippedWindow(image.w(), image.h(), x, y, r, [&](int xx, int yy) { sum += image.at(xx, yy); });
            out.at(x, y) = uint8_t(sum / n);
        }
    return out;
}

inline TestRows naiveNormalizeContrast(const TestRows& input, const TestRows& smoothed, int64_t r)
{
    TestRows out(input.w(), input.h());
    for (int y = 0; y < input.h(); ++y)
        for (int x = 0; x < input.w(); ++x) {
            int64_t sum = 0;
            const int64_t n = forClippedWindow(input.w(), input.h(), x, y, r, [&](int xx, int yy) {
                sum += std::abs(int(smoothed.at(xx, yy)) - int(input.at(xx, yy)));
            });
            const int e = int(sum / n);
            const int m = smoothed.at(x, y);
            const int lo = std::max(0, m - e), hi = std::min(255, m + e);
            const int v = input.at(x, y);
            if (lo == hi) out.at(x, y) = uint8_t(v);
            else if (v <= lo) out.at(x, y) = 0;
            else if (v >= hi) out.at(x, y) = 255;
            else out.at(x, y) = uint8_t((v - lo) * 255 / (hi - lo));
        }
    return out;
}

// Image sizes with one row, one column, odd and even sides.
inline const std::vector<std::pair<int, int>>& referenceSizes()
{
    static const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {13, 17}, {32, 3}};
    return sizes;
}

inline const std::vector<int>& referenceRadii()
{
    static const std::vector<int> radii = {0, 1, 4, 20, 2147483647};
    return radii;
}

} // namespace ytest
