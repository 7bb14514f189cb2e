/*
 * Checks the box mean filter against a direct reference in which a pixel becomes the floored mean
 * of the window around it, cut at the image's edges. A small case is worked by hand, then random
 * grids over the shared window cases run both into a destination plane and in place.
 */
#include "biometrics/extractors/face/imaging/BoxMeanFilter.h"

#include "packed_planes.h"
#include "support/error_assertions.h"

#include <numeric>

namespace {

using ytest::Grid;

std::vector<YByte> referenceBoxMean(const Grid& grid, YInt32 r)
{
    return ytest::mapPixels(grid, [r](const Grid& g, YInt32 x, YInt32 y) {
        const std::vector<YByte> window = ytest::clippedWindow(g, x, y, r);
        // The unsigned start value and the integer division drop the fraction, so 765 / 4 gives
        // 191 rather than 191.25.
        return std::accumulate(window.begin(), window.end(), 0u) / window.size();
    });
}

TEST(BoxMeanFilter, CornerOfAClippedWindowIsTheFlooredMean)
{
    Grid grid{3, 3, {255, 255, 9, 255, 0, 9, 9, 9, 9}};
    std::vector<YByte> out(9);
    ASSERT_EQ(BoxMeanFilter(3, 3, grid.pixels.data(), out.data(), 1), 0);
    EXPECT_EQ(out[0], 191); // (255 + 255 + 255 + 0) / 4
}

TEST(BoxMeanFilter, MatchesTheClippedWindowDefinitionIntoADestinationAndInPlace)
{
    for (const ytest::WindowCase& c : ytest::kWindowCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r " << c.radius);
        const Grid grid = ytest::randomGrid(c.width, c.height, unsigned(c.width * 31 + c.radius));
        ytest::expectFilteredBothWays(
            grid,
            [&](BytePlane* out, YInt32 width, YInt32 height, YByte* pixels) {
                // A null output means the result replaces the input, and it must still be computed
                // from the unfiltered values.
                return BoxMeanFilter(width, height, pixels, out != nullptr ? out->Pixels : nullptr, c.radius);
            },
            referenceBoxMean(grid, c.radius));
    }
}

TEST(BoxMeanFilter, NegativeRadiusIsRefused)
{
    Grid grid = ytest::uniformGrid(2, 2, 5);
    EXPECT_Y_ERROR(BoxMeanFilter(2, 2, grid.pixels.data(), nullptr, -1), -12, L"radius is less than zero", L"radius");
    EXPECT_EQ(grid.pixels, ytest::uniformGrid(2, 2, 5).pixels);
}

} // namespace
