// Test helpers for the packed planes of the filters: grids of bytes, random and uniform
// fillings, and the clipped window of a pixel computed straight from its definition.
#pragma once

#include "biometrics/extractors/face/imaging/Planes.h"
#include "core/YTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ytest {

struct Grid {
    YInt32 width = 0;
    YInt32 height = 0;
    std::vector<YByte> pixels;

    YByte at(YInt32 x, YInt32 y) const { return pixels[size_t(y) * width + x]; }
};

inline Grid uniformGrid(YInt32 width, YInt32 height, YByte level)
{
    return {width, height, std::vector<YByte>(size_t(width) * height, level)};
}

// Levels drawn from a fixed seed, within [low, high].
inline Grid randomGrid(YInt32 width, YInt32 height, unsigned seed, int low = 0, int high = 255)
{
    Grid grid = uniformGrid(width, height, 0);
    uint32_t state = seed * 2654435761u + 7;
    for (YByte& pixel : grid.pixels) {
        state = state * 1103515245u + 12345u;
        pixel = YByte(low + (state >> 16) % uint32_t(high - low + 1));
    }
    return grid;
}

// The pixels of the (2r+1) x (2r+1) window centred on (x, y) that lie inside the grid.
inline std::vector<YByte> clippedWindow(const Grid& grid, YInt32 x, YInt32 y, YInt32 r)
{
    std::vector<YByte> window;
    for (YInt32 wy = std::max(y - r, 0); wy <= std::min(y + r, grid.height - 1); ++wy) {
        for (YInt32 wx = std::max(x - r, 0); wx <= std::min(x + r, grid.width - 1); ++wx) {
            window.push_back(grid.at(wx, wy));
        }
    }
    return window;
}

// Every pixel mapped by rule(grid, x, y).
template <typename Rule>
std::vector<YByte> mapPixels(const Grid& grid, Rule rule)
{
    std::vector<YByte> out;
    for (YInt32 y = 0; y < grid.height; ++y) {
        for (YInt32 x = 0; x < grid.width; ++x) out.push_back(YByte(rule(grid, x, y)));
    }
    return out;
}

// Runs filter(BytePlane* pDestination, width, height, pixels) into a destination plane,
// which must leave the source as it was, and then in place; both must give expected.
template <typename Filter>
void expectFilteredBothWays(const Grid& source, Filter filter, const std::vector<YByte>& expected)
{
    Grid grid = source;
    BytePlane destination;
    ASSERT_EQ(BytePlaneAlloc(&destination, grid.width, grid.height), 0);
    EXPECT_EQ(filter(&destination, grid.width, grid.height, grid.pixels.data()), 0);
    EXPECT_EQ(std::vector<YByte>(destination.Pixels, destination.Pixels + grid.pixels.size()), expected)
        << "into a destination";
    EXPECT_EQ(grid.pixels, source.pixels) << "source after filtering into a destination";
    BytePlaneFree(&destination);

    EXPECT_EQ(filter(nullptr, grid.width, grid.height, grid.pixels.data()), 0);
    EXPECT_EQ(grid.pixels, expected) << "in place";
}

// Shapes and radii that reach every border case of a sliding window: a radius of 0, one
// smaller than the grid, one as large as a side and one far beyond it.
struct WindowCase {
    YInt32 width;
    YInt32 height;
    YInt32 radius;
};
inline const WindowCase kWindowCases[] = {{1, 1, 0}, {1, 1, 3},  {7, 5, 0},  {7, 5, 1},  {7, 5, 2},
                                          {7, 5, 5}, {5, 9, 4},  {16, 3, 2}, {3, 16, 7}, {12, 11, 1000}};

} // namespace ytest
