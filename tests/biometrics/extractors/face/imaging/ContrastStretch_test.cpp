/*
 * Checks a contrast stretch that cuts a percentage of the pixels at both ends of the histogram,
 * then maps the levels between the two limits onto 0 to 255. The worked cases run into a
 * destination and in place through one shared helper. Refusals are checked separately for a
 * negative percentage and for a destination whose size differs from the source.
 */
#include "biometrics/extractors/face/imaging/ContrastStretch.h"

#include "packed_planes.h"
#include "support/error_assertions.h"

#include <algorithm>

namespace {

using ytest::Grid;

struct StretchCase {
    const char* name;
    Grid source;
    YInt32 percent;
    std::vector<YByte> expected;
};

TEST(ContrastStretch, WorkedCases)
{
    // 200 pixels: 1 percent cuts 2, so the lone 0 and 255 fall outside L = 100 and
    // U = 200, and 120 lands on 2.55 x 20 = 51.
    Grid outliers{20, 10, std::vector<YByte>(200, 100)};
    // Pixels 3 to 100 keep level 100 and pixels 101 to 199 become 200. The single 0 and the single
    // 255 are each fewer than the 2 pixels cut, so neither can set a limit.
    std::fill(outliers.pixels.begin() + 101, outliers.pixels.end(), 200);
    outliers.pixels[0] = 0;
    outliers.pixels[1] = 255;
    outliers.pixels[2] = 120;
    std::vector<YByte> outliersStretched(200, 0);
    // Halves of 100 and 200 on 100 pixels (from 50 pixels on the cut is at least one).
    Grid halves{10, 10, std::vector<YByte>(100, 100)};
    std::fill(halves.pixels.begin() + 50, halves.pixels.end(), 200);
    std::vector<YByte> halvesStretched(100, 0);
    std::fill(halvesStretched.begin() + 50, halvesStretched.end(), 255);
    std::fill(outliersStretched.begin() + 101, outliersStretched.end(), 255);
    // Level 255 lies above the upper limit of 200 and saturates at 255, while pixel 0 lies below
    // the lower limit and keeps the 0 it was filled with.
    outliersStretched[1] = 255;
    outliersStretched[2] = 51;

    const StretchCase cases[] = {
        {"two levels in equal shares", halves, 1, halvesStretched},
        {"uniform", ytest::uniformGrid(3, 2, 77), 1, std::vector<YByte>(6, 77)},
        {"fewer than 50 pixels: identity", Grid{2, 2, {100, 200, 200, 100}}, 1, {100, 200, 200, 100}},
        {"one percent cut at each end", outliers, 1, outliersStretched},
        {"over 100 percent: identity", Grid{3, 1, {10, 20, 30}}, 150, {10, 20, 30}},
    };
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::expectFilteredBothWays(
            c.source,
            [&](BytePlane* out, YInt32 width, YInt32 height, YByte* pixels) {
                return ContrastStretch(out, width, height, pixels, c.percent);
            },
            c.expected);
    }
}

TEST(ContrastStretch, RefusesANegativePercentAndADestinationOfAnotherSize)
{
    Grid source = ytest::uniformGrid(2, 2, 9);
    EXPECT_Y_ERROR(ContrastStretch(nullptr, 2, 2, source.pixels.data(), -1), -12, L"percent is less than zero",
                   L"percent");
    BytePlane destination;
    // The plane holds 2 x 1 samples for a 2 x 2 source, so accepting it would write past its end.
    ASSERT_EQ(BytePlaneAlloc(&destination, 2, 1), 0);
    EXPECT_Y_ERROR(ContrastStretch(&destination, 2, 2, source.pixels.data(), 1), -10, L"pDestination is invalid",
                   L"pDestination");
    BytePlaneFree(&destination);
}

} // namespace
