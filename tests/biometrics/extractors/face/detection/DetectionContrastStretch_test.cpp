// The contrast stretch of a detection run between the darkest third of a percent and the
// brightest percent of the pixels.
#include "biometrics/extractors/face/detection/DetectionContrastStretch.h"
#include "biometrics/extractors/face/imaging/gray_images.h"
#include "support/error_assertions.h"

namespace {

using namespace ytest;

Rows stretched(const Image& image)
{
    EXPECT_EQ(StretchContrastForDetection(image.get()), 0);
    return rowsOf(image);
}

TEST(DetectionContrastStretch, spreadsTheLevelsBetweenTheDarkestAndTheBrightestPixels)
{
    // Every level 4 times (N = 1024): dark = 3.57 is reached in bin 0, so lo = 1;
    // bright = 10.7 in the third bin from the top, so hi = 252; scale 255 / 251.
    const Image ramp = grayImage(256, 4, [](YUInt32 x, YUInt32) { return int(x); });
    const Rows out = stretched(ramp);
    struct Case {
        int level, expected;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {126, 127}, {127, 128}, {251, 254}, {252, 255}, {255, 255}};
    for (const Case& c : cases) {
        for (int y = 0; y < 4; ++y) EXPECT_EQ(out[y][c.level], c.expected) << c.level;
    }
}

TEST(DetectionContrastStretch, runsBackwardsWhenTheLevelsCrossAndZeroesWhenTheyMeet)
{
    struct Case {
        const char* what;
        Rows image;
        Rows expected;
    };
    const Case cases[] = {
        // lo = 101, hi = 99: 255 / -2 maps 100 to 127.5, rounded away from 0.
        {"uniform", Rows(3, std::vector<int>(5, 100)), Rows(3, std::vector<int>(5, 128))},
        {"uniform black", Rows(2, std::vector<int>(2, 0)), Rows(2, std::vector<int>(2, 128))},
        // Half at 99, half at 101: lo = 100 and hi = 100, no spread: every pixel 0
        // (an infinite scale is never turned into a level).
        {"levels meet", {{99, 101, 99, 101}, {101, 99, 101, 99}}, Rows(2, std::vector<int>(4, 0))},
        // Black and white: lo = 1, hi = 254.
        {"black and white", {{0, 255}, {255, 0}}, {{0, 255}, {255, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(stretched(grayImage(c.image)), c.expected) << c.what;
}

TEST(DetectionContrastStretch, refusesAMissingImageAndOtherFormats)
{
    EXPECT_Y_ERROR(StretchContrastForDetection(nullptr), -11, L"pImage is NULL", L"pImage");
    const Image rgb = makeImage(ypfRgb, 4, 4);
    EXPECT_EQ(StretchContrastForDetection(rgb.get()), -10);
}

} // namespace
