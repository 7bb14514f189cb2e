/*
 * Checks that an image is resized by a whole factor, or by one over a whole number, taken from a
 * current and a desired size. The resample helper expects success and hands the new image and its
 * factor to the tests. The other tests call the function directly to pin its error codes and what
 * a refusal or a failed allocation leaves in the output handle.
 */
#include "biometrics/extractors/face/imaging/ResampleByIntegerFactor.h"

#include "allocation_failures.h"
#include "gray_images.h"
#include "support/error_assertions.h"

#include <limits>

namespace {

using ytest::Rows;

struct Resampled {
    ytest::Image image;
    YDouble factor = 0;
};

Resampled resample(const ytest::Image& source, double current, double desired)
{
    // The call writes a raw handle, which passes to out.image as its owner. Callers assert that
    // the image is not null before they read its fields.
    HYImage result = nullptr;
    Resampled out;
    EXPECT_EQ(ResampleByIntegerFactor(source.get(), current, desired, &result, &out.factor), 0);
    out.image.reset(result);
    return out;
}

TEST(ResampleByIntegerFactor, FactorsOfTheWorkedSizes)
{
    const ytest::Image source = ytest::grayImage({{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}});
    struct Case {
        double current, desired;
        double factor;
        YUInt32 width;
        Rows expected;
    };
    // The ratio is rounded down: 73 / 30 = 2.43 gives 2, and 150 / 73 = 2.05 shrinks by 2, a
    // factor of 0.5. At that shrink the 3 columns hold one full 2 x 2 block, so the third column
    // is dropped.
    const Case cases[] = {
        {30, 73, 2, 6, {{10, 10, 20, 20, 30, 30}, {10, 10, 20, 20, 30, 30}, {40, 40, 50, 50, 60, 60},
                     {40, 40, 50, 50, 60, 60}, {70, 70, 80, 80, 90, 90}, {70, 70, 80, 80, 90, 90},
                     {1, 1, 2, 2, 3, 3},       {1, 1, 2, 2, 3, 3}}},
        {20, 73, 3, 9, {}},
        {150, 73, 0.5, 1, {{30}, {38}}}, // (10 + 20 + 40 + 50 + 2) / 4, (70 + 80 + 1 + 2 + 2) / 4
        {100, 73, 1, 3, ytest::rowsOf(source)},
        {73, 73, 1, 3, ytest::rowsOf(source)},
        // Within eps below the desired size: not enlarged, and no shrink by 0.
        {0.5 - 1e-16, 0.5, 1, 3, ytest::rowsOf(source)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.desired);
        const Resampled out = resample(source, c.current, c.desired);
        ASSERT_NE(out.image, nullptr);
        EXPECT_EQ(out.factor, c.factor);
        const YImage& fields = ytest::fieldsOf(out.image);
        EXPECT_EQ(fields.width, c.width);
        EXPECT_EQ(fields.pixelFormat, ypfGrayscale);
        if (!c.expected.empty()) {
            EXPECT_EQ(ytest::rowsOf(out.image), c.expected);
        }
    }
}

TEST(ResampleByIntegerFactor, EnlargementStaysWithin2To26Pixels)
{
    const ytest::Image source = ytest::uniformImage(30, 20, 7);
    const Resampled out = resample(source, 1e-9, 73);
    ASSERT_NE(out.image, nullptr);
    const YImage& fields = ytest::fieldsOf(out.image);
    // The product is taken in 64 bits so that an oversized result cannot wrap round and pass the
    // check.
    EXPECT_LE(uint64_t{fields.width} * fields.height, uint64_t{1} << 26);
    // 30 x 20 x 334^2 is within the limit, 335^2 is not.
    EXPECT_EQ(out.factor, 334);
    EXPECT_EQ(fields.width, 30u * 334);
    EXPECT_EQ(ytest::rowBytes(out.image, fields.height - 1)[fields.width - 1], 7);
}

TEST(ResampleByIntegerFactor, RefusesSizesThatAreNotPositiveAndFinite)
{
    const ytest::Image source = ytest::uniformImage(4, 4, 1);
    // Starts as a non-null handle so that the null check below shows the refused call clearing it.
    // It only borrows the source, which keeps ownership.
    HYImage result = source.get();
    YDouble factor = 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // NaN compares false with everything, so a bare test for values at or below zero would let it
    // through.
    for (double bad : {0.0, -1.0, nan, infinity}) {
        SCOPED_TRACE(bad);
        EXPECT_Y_ERROR(ResampleByIntegerFactor(source.get(), bad, 73, &result, &factor), -12,
                       L"current is out of range", L"current");
        EXPECT_EQ(result, nullptr);
        EXPECT_Y_ERROR(ResampleByIntegerFactor(source.get(), 30, bad, &result, &factor), -12,
                       L"desired is out of range", L"desired");
    }
}

TEST(ResampleByIntegerFactor, RefusesNullArguments)
{
    const ytest::Image source = ytest::uniformImage(8, 8, 1);
    HYImage result = nullptr;
    YDouble factor = 0;
    EXPECT_Y_ERROR(ResampleByIntegerFactor(nullptr, 30, 73, &result, &factor), -11, L"pImage is NULL", L"pImage");
    EXPECT_Y_ERROR(ResampleByIntegerFactor(source.get(), 30, 73, nullptr, &factor), -11, L"ppResult is NULL",
                   L"ppResult");
    EXPECT_Y_ERROR(ResampleByIntegerFactor(source.get(), 30, 73, &result, nullptr), -11, L"pFactor is NULL",
                   L"pFactor");
}

TEST(ResampleByIntegerFactor, FailedAllocationLeavesNoResult)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::Image source = ytest::uniformImage(8, 8, 1);
    HYImage result = nullptr;
    YDouble factor = 0;
    // Against 73 these sizes reach the three kinds of result: enlarged 2 times, copied at factor 1
    // and shrunk to a half.
    for (double current : {30.0, 100.0, 150.0}) {
        SCOPED_TRACE(current);
        const std::size_t failures = ytest::failEachAllocation(
            [&] { return ResampleByIntegerFactor(source.get(), current, 73, &result, &factor); },
            [&](YResult code) {
                EXPECT_EQ(code, -4);
                EXPECT_EQ(result, nullptr);
            });
        EXPECT_GE(failures, 1u);
        // The last run inside failEachAllocation is the one where nothing failed, so result holds
        // a finished image that has to be freed here.
        YObjectFree(result);
    }
}

} // namespace
