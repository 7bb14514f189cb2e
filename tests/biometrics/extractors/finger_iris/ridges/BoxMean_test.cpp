#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"

#include "support/counting_allocator.h"
#include "window_reference.h"

#include <gtest/gtest.h>

namespace {

using namespace y::ridges;
using ytest::TestRows;

TEST(BoxMean, EqualsTheReferenceInPlaceForEverySizeAndRadius)
{
    uint64_t seed = 1;
    for (const auto& [w, h] : ytest::referenceSizes())
        for (int r : ytest::referenceRadii()) {
            const TestRows original = TestRows::random(w, h, seed++);
            TestRows image = original;
            ASSERT_EQ(BoxMean(w, h, image.rows(), r), 0);
            EXPECT_EQ(image.pixels(), ytest::naiveBoxMean(original, r).pixels()) << ytest::sizeName(w, h, r);
        }
}

TEST(BoxMean, ThreeByThreeInPlaceAndIntoAnotherImage)
{
    uint64_t seed = 100;
    for (const auto& [w, h] : ytest::referenceSizes()) {
        const TestRows original = TestRows::random(w, h, seed++);
        const TestRows expected = ytest::naiveBoxMean(original, 1);
        TestRows destination(w, h);
        ASSERT_EQ(BoxMean3x3To(w, h, original.rows(), destination.rows()), 0);
        EXPECT_EQ(destination.pixels(), expected.pixels()) << ytest::sizeName(w, h);
        TestRows inPlace = original;
        ASSERT_EQ(BoxMean3x3(w, h, inPlace.rows()), 0);
        EXPECT_EQ(inPlace.pixels(), expected.pixels()) << ytest::sizeName(w, h);
    }
}

TEST(BoxMean, EdgeCases)
{
    TestRows single(1, 1, 77);
    ASSERT_EQ(BoxMean(1, 1, single.rows(), 5), 0);
    EXPECT_EQ(single.at(0, 0), 77);

    // A window past every edge averages the whole image at every pixel.
    TestRows image(3, 2, std::vector<uint8_t>{0, 10, 20, 30, 40, 51});
    ASSERT_EQ(BoxMean(3, 2, image.rows(), 1000), 0);
    EXPECT_EQ(image.pixels(), std::vector<uint8_t>(6, 25));

    EXPECT_EQ(BoxMean(3, 2, nullptr, 1), -11);
    EXPECT_EQ(BoxMean(3, 2, image.rows(), -1), -12);
    EXPECT_EQ(BoxMean3x3To(3, 2, image.rows(), nullptr), -11);
    EXPECT_EQ(BoxMean(0, 0, image.rows(), 1), 0);
}

TEST(BoxMean, WithoutMemoryTheImageIsUnchanged)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const TestRows original = TestRows::random(6, 5, 3);
    for (size_t successes = 0; successes < 3; ++successes) {
        TestRows image = original;
        ytest::AllocationFailure failure(successes);
        const YResult result = BoxMean(6, 5, image.rows(), 2);
        if (!failure.failed()) break;
        EXPECT_EQ(result, -4) << successes;
        EXPECT_EQ(image.pixels(), original.pixels()) << successes;
    }
}

} // namespace
