/*
 * Checks the contrast normalisation against a slow reference over many sizes and radii, then on
 * images small enough to work out by hand. The function takes the original image and a smoothed
 * copy and writes its result over the smoothed one. Bad arguments and failed allocations must give
 * their error codes, the latter without touching the smoothed image.
 */
#include "biometrics/extractors/finger_iris/ridges/NormalizeContrast.h"

#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"
#include "support/counting_allocator.h"
#include "window_reference.h"

#include <gtest/gtest.h>

namespace {

using namespace y::ridges;
using ytest::TestRows;

TEST(NormalizeContrast, EqualsTheReferenceForEverySizeAndRadius)
{
    uint64_t seed = 500;
    for (const auto& [w, h] : ytest::referenceSizes())
        for (int r : ytest::referenceRadii()) {
            const TestRows input = TestRows::random(w, h, seed++);
            TestRows smoothed = input;
            ASSERT_EQ(BoxMean(w, h, smoothed.rows(), 2), 0);
            // Has to come before the call below, which overwrites the smoothed image that the
            // reference reads.
            const TestRows expected = ytest::naiveNormalizeContrast(input, smoothed, r);
            ASSERT_EQ(NormalizeContrast(w, h, input.rows(), smoothed.rows(), r), 0);
            EXPECT_EQ(smoothed.pixels(), expected.pixels()) << ytest::sizeName(w, h, r);
        }
}

TEST(NormalizeContrast, EdgeCases)
{
    // A constant image has no spread: every pixel keeps its value.
    const TestRows flat(9, 7, 140);
    TestRows smoothed = flat;
    // The radius of 128 is far larger than the image, so every window is clipped to the whole of
    // it.
    ASSERT_EQ(NormalizeContrast(9, 7, flat.rows(), smoothed.rows(), 128), 0);
    EXPECT_EQ(smoothed.pixels(), flat.pixels());

    // One pixel window (r = 0), smoothed 100 against inputs 90 and 110: e = 10, so
    // lo = 90 and hi = 110; the pixel at lo becomes 0 and the one at hi 255.
    const TestRows input(2, 1, std::vector<uint8_t>{90, 110});
    TestRows middle(2, 1, std::vector<uint8_t>{100, 100});
    ASSERT_EQ(NormalizeContrast(2, 1, input.rows(), middle.rows(), 0), 0);
    EXPECT_EQ(middle.pixels(), (std::vector<uint8_t>{0, 255}));

    // A null image on either side gives -11 and a negative radius -12; a radius of 0 is valid, as
    // shown above.
    EXPECT_EQ(NormalizeContrast(2, 1, nullptr, middle.rows(), 1), -11);
    EXPECT_EQ(NormalizeContrast(2, 1, input.rows(), nullptr, 1), -11);
    EXPECT_EQ(NormalizeContrast(2, 1, input.rows(), middle.rows(), -3), -12);
}

TEST(NormalizeContrast, WithoutMemoryTheSmoothedImageIsUnchanged)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const TestRows input = TestRows::random(6, 5, 8);
    const TestRows original = TestRows::random(6, 5, 9);
    // Fails the first allocation, then the second and so on, and stops at the first run in which
    // none failed. An unchanged image means that the function must have its memory before it
    // writes any result.
    for (size_t successes = 0; successes < 3; ++successes) {
        TestRows smoothed = original;
        ytest::AllocationFailure failure(successes);
        const YResult result = NormalizeContrast(6, 5, input.rows(), smoothed.rows(), 3);
        if (!failure.failed()) break;
        EXPECT_EQ(result, -4) << successes;
        EXPECT_EQ(smoothed.pixels(), original.pixels()) << successes;
    }
}

} // namespace
