/*
 * Checks contrast, noise and clamping of the faint copies one at a time, on pictures simple enough
 * to work out the answer. A ramp with zero noise shows the contrast alone, a flat picture shows
 * the noise alone, and a black and white picture pushes noise past both ends of the byte range.
 */
#include "tools/face_cascades/training/FaintCopy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace facecascades;

// A 64 x 48 ramp whose mean is 100: columns from 37 to 163.
GrayImage ramp()
{
    GrayImage picture{64, 48, {}};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(static_cast<uint8_t>(37 + 2 * x));
    return picture;
}

TEST(FaintCopyTest, WithoutNoiseTheContrastIsScaledAboutTheMean)
{
    const GrayImage picture = ramp();
    // The mean is exactly 100 and each value differs from it by an odd number, so a quarter of the
    // difference never ends in a half and the rounding of ties cannot matter: 37 gives 84.25, so
    // 84.
    const GrayImage faint = faintNoisyCopy(picture, 0.25, 0, 7);
    ASSERT_EQ(faint.width, picture.width);
    ASSERT_EQ(faint.height, picture.height);
    for (int x = 0; x < picture.width; ++x)
        EXPECT_EQ(faint.at(x, 5), std::lround(100 + 0.25 * (picture.at(x, 5) - 100))) << x;
}

TEST(FaintCopyTest, NoiseHasItsDeviationAndDependsOnTheKeyAlone)
{
    // Scaling about the mean leaves a flat picture at 120, so whatever differs from 120 below is
    // noise.
    GrayImage flat{128, 128, std::vector<uint8_t>(128 * 128, 120)};
    const GrayImage noisy = faintNoisyCopy(flat, 0.2, 2.0, 3);
    double sum = 0, squares = 0;
    for (uint8_t p : noisy.pixels) {
        sum += p - 120.0;
        squares += (p - 120.0) * (p - 120.0);
    }
    const double n = static_cast<double>(noisy.pixels.size());
    EXPECT_NEAR(sum / n, 0, 0.1);
    // Rounding adds about 1/12 to the variance of 4.
    EXPECT_NEAR(std::sqrt(squares / n), std::sqrt(4.0 + 1.0 / 12), 0.1);
    EXPECT_EQ(faintNoisyCopy(flat, 0.2, 2.0, 3).pixels, noisy.pixels);
    EXPECT_NE(faintNoisyCopy(flat, 0.2, 2.0, 4).pixels, noisy.pixels);
}

TEST(FaintCopyTest, ValuesBeyondTheByteRangeAreClampedNotWrapped)
{
    // Black and white halves with strong noise: about half of each half falls outside
    // 0..255 and must stay at its end of the range.
    GrayImage picture{64, 64, {}};
    for (int i = 0; i < 64 * 64; ++i) picture.pixels.push_back(i % 64 < 32 ? 0 : 255);
    const GrayImage noisy = faintNoisyCopy(picture, 1.0, 20.0, 9);
    int atEnds = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int p = noisy.at(x, y);
            // Each bound lies five deviations from its half's value, whereas a wrapped -1 would
            // show up as 255.
            if (x < 32) EXPECT_LT(p, 100) << x << "," << y;
            else EXPECT_GT(p, 155) << x << "," << y;
            atEnds += p == 0 || p == 255;
        }
    }
    EXPECT_GT(atEnds, 64 * 64 * 4 / 10);
}

} // namespace
