/*
 * Checks generated background pages by their size, repeatability and pixel statistics. One helper
 * reduces a page to its mean, standard deviation and average step between horizontal neighbours,
 * and the tests hold these against bounds over many keys.
 */
#include "tools/face_cascades/training/BlotchPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace facecascades;

struct BlotchStatistics {
    double mean = 0, deviation = 0, neighbourDifference = 0;
};

BlotchStatistics blotchStatisticsOf(const GrayImage& page)
{
    BlotchStatistics s;
    for (uint8_t p : page.pixels) s.mean += p;
    s.mean /= static_cast<double>(page.pixels.size());
    for (uint8_t p : page.pixels) s.deviation += (p - s.mean) * (p - s.mean);
    s.deviation = std::sqrt(s.deviation / static_cast<double>(page.pixels.size()));
    // A row gives one pair fewer than its width, so a 160 by 120 page averages over 159 * 120 =
    // 19080 pairs. The page must be at least two pixels wide, or the division has no pairs.
    int pairs = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x + 1 < page.width; ++x, ++pairs) s.neighbourDifference += std::abs(page.at(x + 1, y) - page.at(x, y));
    s.neighbourDifference /= pairs;
    return s;
}

TEST(BlotchPage, IsTheKeysAloneAndHasItsSize)
{
    const GrayImage page = blotchPage(320, 400, 5);
    EXPECT_EQ(page.width, 320);
    EXPECT_EQ(page.height, 400);
    EXPECT_EQ(page.pixels.size(), 320u * 400u);
    EXPECT_EQ(blotchPage(320, 400, 5).pixels, page.pixels);
    EXPECT_NE(blotchPage(320, 400, 6).pixels, page.pixels);
}

TEST(BlotchPage, IsFaintAndSmooth)
{
    int smoothChecked = 0;
    for (uint64_t key = 0; key < 32; ++key) {
        const BlotchStatistics s = blotchStatisticsOf(blotchPage(160, 120, key));
        EXPECT_GE(s.mean, 39) << key;
        EXPECT_LE(s.mean, 216) << key;
        EXPECT_GE(s.deviation, 1.5) << key;
        EXPECT_LE(s.deviation, 25) << key;
        // Where the blotches stand well above the noise, neighbours differ far less than
        // independent pixels of that deviation would (about 1.13 deviations): the fields
        // are smooth, with no seams where their grids' cells meet.
        if (s.deviation > 8) {
            EXPECT_LT(s.neighbourDifference, 0.8 * s.deviation) << key;
            ++smoothChecked;
        }
    }
    // Without this count the smoothness check could pass by never running, if no key gave a
    // deviation above 8.
    EXPECT_GE(smoothChecked, 4);
}

} // namespace
