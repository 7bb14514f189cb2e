/*
 * Compares the normalisation with a slow direct formula, then pins its flat windows, its work on
 * views and its refusals, and checks the integer square root where its rounding switches. The
 * images go through normalized, which returns plain rows, so that a whole result is compared at
 * once. expectedPixel sums every window afresh, so an error carried from one window to the next
 * cannot appear on both sides.
 */
#include "biometrics/extractors/face/eyes/LocalContrastNormalize.h"

#include "biometrics/extractors/face/imaging/gray_images.h"
#include "support/error_assertions.h"

#include <algorithm>
#include <cmath>

namespace {

using ytest::Rows;

Rows normalized(const ytest::Image& source, YInt32 radius)
{
    const YImage& fields = ytest::fieldsOf(source);
    // The fill of 7 makes pixels left unwritten stand out, as a correct result holds 7 only by
    // chance.
    const ytest::Image destination = ytest::uniformImage(fields.width, fields.height, 7);
    EXPECT_EQ(LocalContrastNormalize(source.get(), radius, destination.get()), 0);
    return ytest::rowsOf(destination);
}

// The output of one pixel written out from its window, as a reader checks it by hand.
int expectedPixel(const Rows& rows, int x, int y, int radius)
{
    long long n = 0, s = 0, q = 0;
    for (int wy = std::max(0, y - radius); wy <= std::min(int(rows.size()) - 1, y + radius); ++wy) {
        for (int wx = std::max(0, x - radius); wx <= std::min(int(rows[0].size()) - 1, x + radius); ++wx) {
            ++n;
            s += rows[wy][wx];
            q += rows[wy][wx] * rows[wy][wx];
        }
    }
    // The integer divisions truncate, and the result must match to the level. Take a 2 x 2 image
    // of 0, 0, 0, 100 at radius 1: the mean is 25, the variance (4 * 10000 - 100 * 100) / 16 =
    // 1875 and the deviation 43. The pixel 100 gives 75 * 255 / 258 + 128 = 202, and a 0 gives -24
    // + 128 = 104.
    const long long mean = s / n;
    const long long variance = (n * q - s * s) / (n * n);
    const long long sd = std::llround(std::sqrt(double(variance)));
    // This also keeps a deviation of 0 out of the division below.
    if (sd <= 2) return 128;
    return int(std::clamp<long long>((rows[y][x] - mean) * 255 / (6 * sd) + 128, 0, 255));
}

TEST(LocalContrastNormalize, EveryPixelFollowsItsClippedWindow)
{
    // Radius 0 makes each window a single pixel, so the whole output is 128. Radius 4 asks for
    // windows 9 rows high in an image of 8, so every window is clipped.
    for (const YInt32 radius : {0, 1, 2, 4}) {
        SCOPED_TRACE(radius);
        const ytest::Image source = ytest::randomGrayImage(11, 8, 40 + radius);
        const Rows rows = ytest::rowsOf(source);
        Rows expected = rows;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 11; ++x) expected[y][x] = expectedPixel(rows, x, y, radius);
        }
        EXPECT_EQ(normalized(source, radius), expected);
    }
}

TEST(LocalContrastNormalize, FlatWindowsGiveOneHundredTwentyEight)
{
    EXPECT_EQ(normalized(ytest::uniformImage(6, 5, 77), 2), Rows(5, std::vector<int>(6, 128)));
    // Levels 100 and 104 alternating: a deviation of 2 still counts as flat.
    const ytest::Image stripes = ytest::grayImage(6, 5, [](YUInt32 x, YUInt32) { return x % 2 == 0 ? 100 : 104; });
    // A window of five columns has variance 16 * 6 / 25 = 3.84, cut to 3, whose root 1.73 rounds
    // to 2; windows of three or four columns also end at 2.
    EXPECT_EQ(normalized(stripes, 2), Rows(5, std::vector<int>(6, 128)));
}

// The roll refinement normalises 49 x 49 views inside a strip with a wider stride.
TEST(LocalContrastNormalize, WorksOnViewsAndRefusesUnequalSizes)
{
    const ytest::Image strip = ytest::randomGrayImage(30, 12, 9);
    const ytest::Image copy = ytest::makeImage(ypfGrayscale, 30, 12);
    HYImage from = nullptr, into = nullptr, smaller = nullptr;
    ASSERT_EQ(YImageCreateWrapperForImageRect(strip.get(), 3, 2, 8, 7, &from), 0);
    ASSERT_EQ(YImageCreateWrapperForImageRect(copy.get(), 20, 4, 8, 7, &into), 0);
    ASSERT_EQ(YImageCreateWrapperForImageRect(copy.get(), 0, 0, 8, 6, &smaller), 0);
    const ytest::Image fromView(from), intoView(into), smallerView(smaller);

    ASSERT_EQ(LocalContrastNormalize(from, 2, into), 0);
    // The same pixels in an image of their own: equal results show that windows stop at the edge
    // of the view and do not take in the strip around it.
    const Rows packed = normalized(ytest::grayImage([&] {
        Rows rows(7, std::vector<int>(8));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 8; ++x) rows[y][x] = ytest::rowBytes(strip, y + 2)[x + 3];
        return rows;
    }()), 2);
    EXPECT_EQ(ytest::rowsOf(intoView), packed);

    EXPECT_Y_ERROR(LocalContrastNormalize(from, 2, smaller), -10, L"pDstImage is invalid", L"pDstImage");
    EXPECT_Y_ERROR(LocalContrastNormalize(from, -1, into), -12, L"radius is less than zero", L"radius");
    EXPECT_Y_ERROR(LocalContrastNormalize(nullptr, 2, into), -11, L"pSrcImage is NULL", L"pSrcImage");
    EXPECT_Y_ERROR(LocalContrastNormalize(from, 2, nullptr), -11, L"pDstImage is NULL", L"pDstImage");
}

TEST(RoundedIntegerSquareRoot, RoundsToTheNearestInteger)
{
    // Root r holds up to r * r + r: 6 still gives 2 and 7 gives 3, 65280 gives 255 and 65281 gives
    // 256. The largest input gives 65536, which needs more than 16 bits.
    const std::pair<YUInt32, YUInt32> cases[] = {{0, 0},  {1, 1},  {2, 1},   {3, 2},     {6, 2},        {7, 3},
                                                 {12, 3}, {13, 4}, {16, 4},  {20, 4},    {21, 5},       {65025, 255},
                                                 {65280, 255}, {65281, 256}, {UINT32_MAX, 65536}};
    for (const auto& [value, root] : cases) EXPECT_EQ(RoundedIntegerSquareRoot(value), root) << value;
}

} // namespace
