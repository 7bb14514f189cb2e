#include "biometrics/extractors/finger_iris/ridges/FilterByOrientations.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "data/finger_ridge_kernels/RidgeKernelTables.h"
#include "kernel_reference.h"
#include "orientation_reference.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

namespace {

using namespace y::ridges;
using ytest::TestRows;

// The orientation of every pixel from its window's moments summed afresh.
TestRows naiveOrientations(const TestRows& image, int64_t r, bool oldOrients)
{
    TestRows out(image.w(), image.h());
    const int64_t n = (2 * r + 1) * (2 * r + 1);
    for (int y = 0; y < image.h(); ++y)
        for (int x = 0; x < image.w(); ++x) {
            const GradientMoments m = ytest::naiveMoments(image, int(x - r), int(y - r), int(x + r + 1), int(y + r + 1));
            out.at(x, y) = uint8_t(OrientationFromMoments(ytest::roundedMean(m.sxx, n), ytest::roundedMean(m.syy, n),
                                                          ytest::roundedMean(m.sxy, n), oldOrients));
        }
    return out;
}

template <typename Row>
TestRows naiveFilter(const Row (&kernels)[ridgeKernelOrientationCount], TestRows image, int r, int passes, bool oldOrients)
{
    for (int pass = 0; pass < passes; ++pass) {
        const TestRows input = image;
        const TestRows orientations = naiveOrientations(input, r, oldOrients);
        for (int y = 0; y < image.h(); ++y)
            for (int x = 0; x < image.w(); ++x)
                image.at(x, y) = ytest::naiveKernelValue(kernels[orientations.at(x, y)], input, x, y);
    }
    return image;
}

// Radii below the ring the kernels would need (5 normal, 2 light), at it and beyond the
// image.
TEST(FilterByOrientations, EqualsTheReferenceForEveryRadius)
{
    uint64_t seed = 1;
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {9, 1}, {1, 12}, {7, 5}, {24, 19}, {26, 30}};
    for (const auto& [w, h] : sizes)
        for (int r : {0, 1, 2, 4, 5, 12, 40}) {
            // The old scaling once per size, at the default radius.
            const bool oldOrients = r == 12;
            const std::string name = ytest::sizeName(w, h, r) + (oldOrients ? " old" : " new");
            const TestRows original = TestRows::random(w, h, seed++);
            TestRows normal = original, light = original;
            ASSERT_EQ(FilterByOrientations(w, h, normal.rows(), r, 2, oldOrients), 0);
            EXPECT_EQ(normal.pixels(), naiveFilter(NormalRidgeKernels, original, r, 2, oldOrients).pixels()) << name;
            ASSERT_EQ(FilterByOrientationsLight(w, h, light.rows(), r, 3, oldOrients), 0);
            EXPECT_EQ(light.pixels(), naiveFilter(LightRidgeKernels, original, r, 3, oldOrients).pixels()) << name;
        }
}

TEST(FilterByOrientations, EdgeCases)
{
    // A constant image stays constant, inside and on the border; no passes change nothing.
    for (uint8_t value : {0, 77, 255}) {
        TestRows normal(23, 17, value), light(23, 17, value);
        ASSERT_EQ(FilterByOrientations(23, 17, normal.rows(), 3, 2, false), 0);
        ASSERT_EQ(FilterByOrientationsLight(23, 17, light.rows(), 1, 2, false), 0);
        EXPECT_EQ(normal.pixels(), TestRows(23, 17, value).pixels());
        EXPECT_EQ(light.pixels(), TestRows(23, 17, value).pixels());
    }
    const TestRows original = TestRows::random(20, 20, 9);
    TestRows untouched = original;
    ASSERT_EQ(FilterByOrientations(20, 20, untouched.rows(), 12, 0, false), 0);
    EXPECT_EQ(untouched.pixels(), original.pixels());

    // Vertical stripes are kept sharp across and smoothed along.
    TestRows stripes(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) stripes.at(x, y) = x % 8 < 4 ? 0 : 255;
    TestRows filtered = stripes;
    ASSERT_EQ(FilterByOrientations(30, 30, filtered.rows(), 5, 2, false), 0);
    for (int x = 8; x < 22; ++x) EXPECT_EQ(filtered.at(x, 15), stripes.at(x, 15)) << x;

    TestRows image(4, 4);
    EXPECT_EQ(FilterByOrientations(4, 4, nullptr, 2, 1, false), -11);
    EXPECT_EQ(FilterByOrientationsLight(4, 4, image.rows(), -1, 1, false), -12);
    EXPECT_EQ(FilterByOrientations(4, 4, image.rows(), 2, -1, false), -12);

    Y_REQUIRE_ALLOCATION_COUNTING();
    TestRows changed = original;
    ytest::AllocationFailure failure(0);
    EXPECT_EQ(FilterByOrientations(20, 20, changed.rows(), 4, 2, false), -4);
    EXPECT_EQ(changed.pixels(), original.pixels());
}

} // namespace
