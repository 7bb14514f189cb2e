/*
 * Checks local normalization, which moves each pixel's deviation from its window's mean to a
 * target mean and scales it by a root of the gain over the standard deviation. The reference
 * recomputes every window from scratch and is compared with the filter over the shared window
 * cases. Worked cases cover flat, tiny and clamped inputs. Other tests cover wide windows, failed
 * allocations and refused arguments.
 */
#include "biometrics/extractors/face/imaging/LocalNormalize.h"

#include "allocation_failures.h"
#include "packed_planes.h"
#include "support/error_assertions.h"

#include <cmath>

namespace {

using ytest::Grid;

// The definition, window by window, with the same floating-point steps.
std::vector<YByte> referenceNormalize(const Grid& grid, YInt32 r, int mean, int gain)
{
    return ytest::mapPixels(grid, [&](const Grid& g, YInt32 x, YInt32 y) {
        const std::vector<YByte> window = ytest::clippedWindow(g, x, y, r);
        // The sums stay in integers until the division, so they are exact and do not depend on the
        // order in which pixels are added.
        uint64_t sum = 0, squares = 0;
        for (YByte v : window) {
            sum += v;
            squares += uint64_t{v} * v;
        }
        const double n = double(window.size());
        const double m = double(sum) / n;
        const double sd = std::sqrt(double(squares) / n - m * m);
        // A flat window has no deviation to scale, and the division below would be by zero. For
        // equal bytes both quotients are whole numbers, so the deviation comes out as exactly 0
        // and the comparison is reliable.
        if (sd == 0) return mean;
        // Truncation goes toward zero, so equal deviations up and down move by the same amount. It
        // also turns a tiny difference in the last bit into a whole level, so the order of these
        // operations has to match the filter's.
        const double out = mean + std::trunc((g.at(x, y) - m) * std::sqrt(gain / sd));
        return int(std::clamp(out, 0.0, 255.0));
    });
}

// The by-value grid absorbs the in-place result. Target mean and gain are both fixed at 128.
std::vector<YByte> normalized(Grid grid, YInt32 r)
{
    EXPECT_EQ(LocalNormalize(nullptr, grid.width, grid.height, grid.pixels.data(), r, 128, 128), 0);
    return grid.pixels;
}

TEST(LocalNormalize, WorkedCases)
{
    struct Case {
        const char* name;
        Grid source;
        YInt32 radius;
        std::vector<YByte> expected;
    };
    const Case cases[] = {
        // sd 0: the target mean everywhere.
        {"uniform", ytest::uniformGrid(9, 7, 40), 2, std::vector<YByte>(63, 128)},
        // mean 1, sd 1: 128 -/+ trunc(sqrt(128)).
        {"two pixels", Grid{2, 1, {0, 2}}, 1, {117, 139}},
        // Black between white: 128 - trunc(170 x sqrt(128 / 120.2)) clamps at 0; the ends
        // see {255, 0}: 128 + trunc(127.5 x sqrt(128 / 127.5)) = 255.
        {"clamped", Grid{3, 1, {255, 0, 255}}, 1, {255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalized(c.source, c.radius), c.expected);
    }
}

TEST(LocalNormalize, MatchesTheClippedWindowDefinitionIntoADestinationAndInPlace)
{
    for (const ytest::WindowCase& c : ytest::kWindowCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r " << c.radius);
        Grid grid = ytest::randomGrid(c.width, c.height, unsigned(c.height * 17 + c.radius));
        ytest::expectFilteredBothWays(
            grid,
            [&](BytePlane* out, YInt32 width, YInt32 height, YByte* pixels) {
                return LocalNormalize(out, width, height, pixels, c.radius, 128, 128);
            },
            referenceNormalize(grid, c.radius, 128, 128));
    }
}

// A window of radius 128 holds 66,049 pixels: their squares pass 2^31 on a white image.
TEST(LocalNormalize, WideWindowsOfAWhiteImageKeepTheTargetMean)
{
    // Every window is flat whatever its size, so any overflow in the squares would show as a
    // deviation other than 0 and move pixels off 128.
    EXPECT_EQ(normalized(ytest::uniformGrid(300, 300, 255), 128), std::vector<YByte>(300 * 300, 128));
}

TEST(LocalNormalize, FailedAllocationLeavesTheSourceUnchanged)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const Grid original = ytest::randomGrid(6, 5, 3);
    Grid grid = original;
    const std::size_t failures = ytest::failEachAllocation(
        [&] { return LocalNormalize(nullptr, grid.width, grid.height, grid.pixels.data(), 2, 128, 128); },
        [&](YResult result) {
            EXPECT_EQ(result, -4);
            // Both allocations have to succeed before the source is overwritten, or a failure
            // would leave it partly filtered.
            EXPECT_EQ(grid.pixels, original.pixels);
        });
    EXPECT_EQ(failures, 2u); // the temporary plane and the window sums
    EXPECT_EQ(grid.pixels, referenceNormalize(original, 2, 128, 128));
}

TEST(LocalNormalize, RefusesBadArguments)
{
    Grid grid = ytest::uniformGrid(2, 2, 9);
    EXPECT_Y_ERROR(LocalNormalize(nullptr, 2, 2, grid.pixels.data(), -1, 128, 128), -12, L"radius is less than zero",
                   L"radius");
    BytePlane destination;
    // A 1 x 4 plane has as many samples as the 2 x 2 source, so the refusal must come from
    // comparing width and height, not the total.
    ASSERT_EQ(BytePlaneAlloc(&destination, 1, 4), 0);
    EXPECT_Y_ERROR(LocalNormalize(&destination, 2, 2, grid.pixels.data(), 1, 128, 128), -10,
                   L"pDestination is invalid", L"pDestination");
    BytePlaneFree(&destination);
}

} // namespace
