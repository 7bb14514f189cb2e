#include "biometrics/extractors/face/imaging/SelfQuotientEqualize.h"

#include "allocation_failures.h"
#include "packed_planes.h"
#include "support/error_assertions.h"

namespace {

using ytest::Grid;

struct Case {
    const char* name;
    Grid source;
    YInt32 radius;
    std::vector<YByte> expected;
};

TEST(SelfQuotientEqualize, WorkedCasesIntoADestinationAndInPlace)
{
    const Case cases[] = {
        // Every quotient 1, every scaled value 0, cumulative N: 255.
        {"uniform", ytest::uniformGrid(6, 5, 60), 2, std::vector<YByte>(30, 255)},
        // A radius of 0 divides every pixel by itself.
        {"radius 0", Grid{3, 1, {10, 200, 30}}, 0, {255, 255, 255}},
        // Means 20: quotients 0.5 and 1.5, scaled 0 and 255, cumulative 1 and 2 of 2.
        {"two pixels", Grid{2, 1, {10, 30}}, 1, {128, 255}},
        // Means 0, 30, 45: quotients 1 (mean 0), 0, 2; scaled 128, 0, 255; 85 per pixel.
        {"zero mean", Grid{3, 1, {0, 0, 90}}, 1, {170, 85, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::expectFilteredBothWays(
            c.source,
            [&](BytePlane* out, YInt32 width, YInt32 height, YByte* pixels) {
                return SelfQuotientEqualize(out, width, height, pixels, c.radius);
            },
            c.expected);
    }
}

TEST(SelfQuotientEqualize, FailedAllocationLeavesTheSourceUnchanged)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const Grid original = ytest::randomGrid(7, 6, 2);
    Grid grid = original;
    const std::size_t failures = ytest::failEachAllocation(
        [&] { return SelfQuotientEqualize(nullptr, grid.width, grid.height, grid.pixels.data(), 2); },
        [&](YResult result) {
            EXPECT_EQ(result, -4);
            EXPECT_EQ(grid.pixels, original.pixels);
        });
    EXPECT_EQ(failures, 3u); // the box means, the quotients and the window sums
}

TEST(SelfQuotientEqualize, RefusesANegativeRadius)
{
    Grid grid = ytest::randomGrid(7, 6, 2);
    EXPECT_Y_ERROR(SelfQuotientEqualize(nullptr, 7, 6, grid.pixels.data(), -1), -12, L"radius is less than zero",
                   L"radius");
}

} // namespace
