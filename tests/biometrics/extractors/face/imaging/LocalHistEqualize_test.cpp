/*
 * Checks local histogram equalization, where a pixel's new level is its rank within the window
 * around it, cut at the image's edges and scaled to 255. The reference counts lower and equal
 * pixels directly, and the filter must match it both into a destination and in place. A uniform
 * image shows how ties are ranked by hand, and a failed allocation must leave the source as it
 * was.
 */
#include "biometrics/extractors/face/imaging/LocalHistEqualize.h"

#include "allocation_failures.h"
#include "packed_planes.h"
#include "support/error_assertions.h"

#include <cmath>

namespace {

using ytest::Grid;

std::vector<YByte> referenceEqualize(const Grid& grid, YInt32 r)
{
    return ytest::mapPixels(grid, [r](const Grid& g, YInt32 x, YInt32 y) {
        const std::vector<YByte> window = ytest::clippedWindow(g, x, y, r);
        const YByte v = g.at(x, y);
        int64_t below = 0, same = 0;
        for (YByte w : window) {
            below += w < v;
            // The pixel itself is in the window, so same is at least 1 and the window is not
            // empty.
            same += w == v;
        }
        // Half of the equal pixels count as lower, and that half is an integer: 81 equal pixels
        // count as 40, which is why odd windows fall just short of the middle. Adding 0.5 before
        // truncation rounds to the nearest level.
        return int(std::trunc(double((below + same / 2) * 255) / double(window.size()) + 0.5));
    });
}

// Takes the grid by value, because a null destination makes the filter overwrite its pixels; the
// caller's copy stays intact for the reference.
std::vector<YByte> equalized(Grid grid, YInt32 r)
{
    EXPECT_EQ(LocalHistEqualize(nullptr, grid.width, grid.height, grid.pixels.data(), r), 0);
    return grid.pixels;
}

TEST(LocalHistEqualize, UniformImageGives126ForFullOddWindowsAnd128ForEvenOnes)
{
    const std::vector<YByte> out = equalized(ytest::uniformGrid(12, 12, 90), 4);
    struct Pixel {
        YInt32 x, y;
        int expected;
    };
    // With an even count the half is exact: 30 pixels give 15 x 255 / 30 + 0.5 = 128. Pixel (3, 4)
    // sees columns 0 to 7 and rows 0 to 8, which makes 72.
    for (const Pixel& p : {Pixel{4, 4, 126},  // 81 pixels: 40 x 255 / 81 + 0.5 = 126.4
                           Pixel{7, 6, 126},
                           Pixel{0, 1, 128},  // 5 x 6
                           Pixel{3, 4, 128},  // 8 x 9
                           Pixel{0, 0, 122}}) // 5 x 5: 12 x 255 / 25 + 0.5 = 122.9
    {
        EXPECT_EQ(out[size_t(p.y) * 12 + p.x], p.expected) << p.x << "," << p.y;
    }
}

TEST(LocalHistEqualize, MatchesTheClippedWindowDefinitionIntoADestinationAndInPlace)
{
    for (const ytest::WindowCase& c : ytest::kWindowCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r " << c.radius);
        // Few levels, so that equal pixels are common.
        Grid grid = ytest::randomGrid(c.width, c.height, unsigned(c.width + c.radius), 60, 70);
        ytest::expectFilteredBothWays(
            grid,
            [&](BytePlane* out, YInt32 width, YInt32 height, YByte* pixels) {
                return LocalHistEqualize(out, width, height, pixels, c.radius);
            },
            referenceEqualize(grid, c.radius));
    }
    const Grid wide = ytest::randomGrid(40, 30, 5);
    EXPECT_EQ(equalized(wide, 3), referenceEqualize(wide, 3));
}

TEST(LocalHistEqualize, FailedAllocationLeavesTheSourceUnchanged)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const Grid original = ytest::randomGrid(5, 4, 8);
    Grid grid = original;
    ytest::failEachAllocation([&] { return LocalHistEqualize(nullptr, grid.width, grid.height, grid.pixels.data(), 1); },
                              [&](YResult result) {
                                  EXPECT_EQ(result, -4);
                                  // The grid is filtered in place, so memory must be obtained
                                  // before the first pixel is written.
                                  EXPECT_EQ(grid.pixels, original.pixels);
                              });
    // The final call had its memory, so the grid now holds the filtered result of the untouched
    // original.
    EXPECT_EQ(grid.pixels, referenceEqualize(original, 1));
}

TEST(LocalHistEqualize, RefusesANegativeRadius)
{
    Grid grid = ytest::randomGrid(5, 4, 8);
    EXPECT_Y_ERROR(LocalHistEqualize(nullptr, 5, 4, grid.pixels.data(), -2), -12, L"radius is less than zero",
                   L"radius");
}

} // namespace
