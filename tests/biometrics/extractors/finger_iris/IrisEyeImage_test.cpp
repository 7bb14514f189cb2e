/*
 * Checks the image preparation for iris segmentation and the strip quality on inputs small enough
 * to work out by hand. The cases follow the preparation steps: odd rows are rebuilt from their
 * neighbours, a reduction factor is chosen from the height, the image is shrunk by it, and the
 * search ranges are scaled to match. Rounding differs between the steps, so most cases sit at a
 * rounding limit.
 */
#include "biometrics/extractors/finger_iris/IrisEyeImage.h"
#include "biometrics/extractors/finger_iris/IrisStripQuality.h"

#include <gtest/gtest.h>

#include <vector>

namespace y::iris {
namespace {

TEST(IrisEyeImage, DeinterlacingAveragesTheNeighboursOfOddRowsBelowTheLast)
{
    ByteImage image(2, 4);
    const uint8_t rows[4][2] = {{10, 0}, {99, 99}, {13, 255}, {99, 99}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) image.at(x, y) = rows[y][x];
    DeinterlaceRows(image);
    EXPECT_EQ(image.at(0, 1), 12); // (10 + 13 + 1) / 2
    EXPECT_EQ(image.at(1, 1), 128);
    EXPECT_EQ(image.at(0, 3), 99); // the last row has no neighbour below
    EXPECT_EQ(image.at(0, 2), 13);
}

TEST(IrisEyeImage, ImagesFromAbout360RowsAreReduced)
{
    const struct {
        int height, factor;
    } cases[] = {{1, 1}, {240, 1}, {359, 1}, {360, 2}, {480, 2}, {600, 3}, {1024, 4}, {65535, 273}};
    for (const auto& c : cases) EXPECT_EQ(ReductionFactor(c.height), c.factor) << c.height;
}

TEST(IrisEyeImage, ReductionTakesTheRoundedMeanOfWholeBlocks)
{
    ByteImage image(5, 4, 0);
    image.at(0, 0) = 1; // block sum 1 of 4: 0.25 rounds down
    image.at(2, 0) = 1;
    image.at(3, 1) = 1; // sum 2 of 4: 0.5 rounds up
    image.at(4, 3) = 200; // in the dropped column
    const ByteImage reduced = ReduceImage(image, 2);
    ASSERT_EQ(reduced.width, 2);
    ASSERT_EQ(reduced.height, 2);
    EXPECT_EQ(reduced.at(0, 0), 0);
    EXPECT_EQ(reduced.at(1, 0), 1);
    EXPECT_EQ(reduced.at(1, 1), 0);
    // A width of 1 holds no whole block of 3, so the result is empty.
    EXPECT_EQ(ReduceImage(ByteImage(1, 600), 3).width, 0);
}

TEST(IrisEyeImage, ReducedRangesRoundOutwards)
{
    IrisSegmentSettings settings; // 20..80 and 70..145
    ReduceSearchRanges(settings, 2);
    EXPECT_EQ(settings.innerBoundaryFrom, 10);
    EXPECT_EQ(settings.innerBoundaryTo, 40);
    EXPECT_EQ(settings.outerBoundaryFrom, 35);
    // 145 / 2 = 72.5 goes up to 73, while lower ends go down. The second call starts from these
    // reduced values: 10 / 3 gives 3 and 73 / 3 gives 25.
    EXPECT_EQ(settings.outerBoundaryTo, 73);
    ReduceSearchRanges(settings, 3);
    EXPECT_EQ(settings.innerBoundaryFrom, 3);
    EXPECT_EQ(settings.outerBoundaryTo, 25);
}

TEST(IrisStripQuality, IsTheUsableShareOf254Rounded)
{
    const struct {
        int usable, size, quality;
    } cases[] = {{8192, 8192, 254}, {0, 8192, 0}, {4096, 8192, 127}, {1, 508, 1}, {1, 509, 0}, {2, 3, 169}};
    for (const auto& c : cases) {
        std::vector<uint8_t> mask(std::size_t(c.size), 255);
        std::fill_n(mask.begin(), c.usable, 0);
        EXPECT_EQ(IrisStripQuality(mask.data(), mask.size()), c.quality) << c.usable << " of " << c.size;
    }
}

} // namespace
} // namespace y::iris
