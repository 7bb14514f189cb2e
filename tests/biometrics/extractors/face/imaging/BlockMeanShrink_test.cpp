#include "biometrics/extractors/face/imaging/BlockMeanShrink.h"

#include "allocation_failures.h"
#include "gray_images.h"
#include "support/error_assertions.h"

namespace {

using ytest::Rows;

ytest::Image shrunk(const ytest::Image& image, YUInt32 n)
{
    HYImage result = nullptr;
    EXPECT_EQ(ShrinkByBlockMean(image.get(), n, &result), 0);
    return ytest::Image(result);
}

TEST(ShrinkByBlockMean, WorkedCases)
{
    // 5 x 5 by 2: the last row and column are dropped; (sum + 2) / 4 per block.
    const ytest::Image five = ytest::grayImage({{1, 2, 10, 10, 99},
                                                {3, 4, 10, 11, 99},
                                                {0, 0, 255, 255, 99},
                                                {0, 1, 255, 254, 99},
                                                {99, 99, 99, 99, 99}});
    EXPECT_EQ(ytest::rowsOf(shrunk(five, 2)), (Rows{{3, 10}, {0, 255}}));
    // 3 x 3 blocks: (sum + 4) / 9.
    const ytest::Image nine = ytest::grayImage(7, 3, [](YUInt32 x, YUInt32) { return x < 3 ? 1 : 2; });
    EXPECT_EQ(ytest::rowsOf(shrunk(nine, 3)), (Rows{{1, 2}}));
    // By 1: a copy with the default stride.
    const ytest::Image copy = shrunk(five, 1);
    EXPECT_EQ(ytest::rowsOf(copy), ytest::rowsOf(five));
    EXPECT_EQ(ytest::fieldsOf(copy).stride, 8u);
}

// Every factor, the halving fast path among them, rounds each block's mean half up.
TEST(ShrinkByBlockMean, EveryBlockIsItsRoundedMean)
{
    const ytest::Image image = ytest::randomGrayImage(61, 47, 5);
    const Rows pixels = ytest::rowsOf(image);
    for (YUInt32 n : {2u, 3u, 4u, 7u}) {
        Rows expected(47 / n, std::vector<int>(61 / n));
        for (YUInt32 by = 0; by < 47 / n; ++by) {
            for (YUInt32 bx = 0; bx < 61 / n; ++bx) {
                int sum = 0;
                for (YUInt32 dy = 0; dy < n; ++dy) {
                    for (YUInt32 dx = 0; dx < n; ++dx) sum += pixels[by * n + dy][bx * n + dx];
                }
                expected[by][bx] = (sum + static_cast<int>(n * n / 2)) / static_cast<int>(n * n);
            }
        }
        EXPECT_EQ(ytest::rowsOf(shrunk(image, n)), expected) << n;
    }
    // Sums exactly half a block above a multiple round up: 2 x 2 blocks summing 4k + 2.
    const ytest::Image halves = ytest::grayImage({{0, 1, 100, 101}, {1, 0, 101, 100}});
    EXPECT_EQ(ytest::rowsOf(shrunk(halves, 2)), (Rows{{1, 101}}));
}

TEST(ShrinkByBlockMean, RefusesBadArgumentsAndLeavesNoResult)
{
    const ytest::Image image = ytest::uniformImage(4, 4, 3);
    HYImage result = image.get();
    EXPECT_Y_ERROR(ShrinkByBlockMean(nullptr, 2, &result), -11, L"pImage is NULL", L"pImage");
    EXPECT_EQ(result, nullptr);
    EXPECT_Y_ERROR(ShrinkByBlockMean(image.get(), 2, nullptr), -11, L"ppResult is NULL", L"ppResult");
    EXPECT_Y_ERROR(ShrinkByBlockMean(image.get(), 0, &result), -12, L"n is out of range", L"n");
    EXPECT_EQ(ShrinkByBlockMean(image.get(), 5, &result), -12); // nothing would be left
    EXPECT_EQ(result, nullptr);
}

TEST(ShrinkByBlockMean, FailedAllocationLeavesNoResult)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::Image image = ytest::uniformImage(4, 4, 3);
    HYImage result = nullptr;
    ytest::failEachAllocation([&] { return ShrinkByBlockMean(image.get(), 2, &result); },
                              [&](YResult code) {
                                  EXPECT_EQ(code, -4);
                                  EXPECT_EQ(result, nullptr);
                              });
    YObjectFree(result);
}

} // namespace
