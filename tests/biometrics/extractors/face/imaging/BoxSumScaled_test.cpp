/*
 * Checks a box sum over int32 cells whose windows are cut at the borders and then scaled up as if
 * they were full. The reference adds up each window directly in 64 bits, and the tests compare it
 * with the filter on signed data after one case worked by hand. The remaining tests cover a failed
 * allocation and a refused radius.
 */
#include "biometrics/extractors/face/imaging/BoxSumScaled.h"

#include "allocation_failures.h"
#include "packed_planes.h"
#include "support/error_assertions.h"

#include <algorithm>
#include <cstdint>

namespace {

// The definition: the clipped window's sum, scaled to a full window at the borders and
// saturated to the int32 range.
std::vector<YInt32> referenceBoxSum(const std::vector<YInt32>& cells, YInt32 columns, YInt32 rows, YInt32 r)
{
    // The product is formed in 64 bits; radius 1 gives a full window of 9 cells.
    const int64_t full = int64_t(2 * r + 1) * (2 * r + 1);
    std::vector<YInt32> out;
    for (YInt32 y = 0; y < rows; ++y) {
        for (YInt32 x = 0; x < columns; ++x) {
            int64_t sum = 0, n = 0;
            for (YInt32 wy = std::max(y - r, 0); wy <= std::min(y + r, rows - 1); ++wy) {
                for (YInt32 wx = std::max(x - r, 0); wx <= std::min(x + r, columns - 1); ++wx) {
                    sum += cells[size_t(wy) * columns + wx];
                    ++n;
                }
            }
            // Adding n / 2 rounds a positive quotient to the nearest integer. Division truncates
            // toward zero, so a negative sum of -7 over 3 of 9 cells gives (-63 + 1) / 3 = -20. A
            // full window skips the scaling, which would return the same sum.
            const int64_t value = n == full ? sum : (sum * full + n / 2) / n;
            out.push_back(YInt32(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
        }
    }
    return out;
}

TEST(BoxSumScaled, WorkedCase)
{
    // 3 x 1, radius 1: the middle window is 3 cells of a full 9; the ends hold 2.
    const std::vector<YInt32> cells = {1, 2, 4};
    std::vector<YInt32> out(3);
    ASSERT_EQ(BoxSumScaled(cells.data(), 3, 1, out.data(), 1), 0);
    EXPECT_EQ(out, (std::vector<YInt32>{14, 21, 27})); // (3 x 9 + 1) / 2, (7 x 9 + 1) / 3, (6 x 9 + 1) / 2
}

TEST(BoxSumScaled, MatchesTheDefinitionWithSignedCells)
{
    for (const ytest::WindowCase& c : ytest::kWindowCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r " << c.radius);
        const ytest::Grid grid = ytest::randomGrid(c.width, c.height, unsigned(c.radius + 3));
        std::vector<YInt32> cells(grid.pixels.begin(), grid.pixels.end());
        // Every third cell turns negative and large, down to -255000, so that windows mix signs
        // and the rounding of negative sums is exercised.
        for (size_t i = 0; i < cells.size(); i += 3) cells[i] = -cells[i] * 1000;
        std::vector<YInt32> out(cells.size());
        ASSERT_EQ(BoxSumScaled(cells.data(), c.width, c.height, out.data(), c.radius), 0);
        EXPECT_EQ(out, referenceBoxSum(cells, c.width, c.height, c.radius));
    }
}

TEST(BoxSumScaled, FailsOnItsAllocation)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const std::vector<YInt32> cells(12, 5);
    std::vector<YInt32> out(12);
    const std::size_t failures = ytest::failEachAllocation(
        [&] { return BoxSumScaled(cells.data(), 4, 3, out.data(), 2); }, [](YResult result) { EXPECT_EQ(result, -4); });
    EXPECT_EQ(failures, 1u);
    // Equal cells give the same result however the window is cut: a corner holds 9 of 25 cells,
    // and (45 x 25 + 4) / 9 = 125. The values come from a call that succeeded after the failing
    // one.
    EXPECT_EQ(out, std::vector<YInt32>(12, 125));
}

TEST(BoxSumScaled, RefusesANegativeRadius)
{
    const std::vector<YInt32> cells(12, 5);
    std::vector<YInt32> out(12);
    EXPECT_Y_ERROR(BoxSumScaled(cells.data(), 4, 3, out.data(), -1), -12, L"radius is less than zero", L"radius");
}

} // namespace
