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
        Grid grid = ytest::randomGrid(c.width, c.height, unsigned(c.width * 31 + c.radius));
        const std::vector<YByte> expected = referenceBoxMean(grid, c.radius);
        std::vector<YByte> out(grid.pixels.size());
        ASSERT_EQ(BoxMeanFilter(c.width, c.height, grid.pixels.data(), out.data(), c.radius), 0);
        EXPECT_EQ(out, expected);
        ASSERT_EQ(BoxMeanFilter(c.width, c.height, grid.pixels.data(), nullptr, c.radius), 0);
        EXPECT_EQ(grid.pixels, expected);
    }
}

TEST(BoxMeanFilter, NegativeRadiusIsRefused)
{
    Grid grid = ytest::uniformGrid(2, 2, 5);
    EXPECT_Y_ERROR(BoxMeanFilter(2, 2, grid.pixels.data(), nullptr, -1), -12, L"radius is less than zero", L"radius");
    EXPECT_EQ(grid.pixels, ytest::uniformGrid(2, 2, 5).pixels);
}

} // namespace
