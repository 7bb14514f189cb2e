/*
 * Checks the scores given to a face image for its gray levels, flatness and sharpness, and the
 * overall score. Each measure has two steps, tested apart: one function takes a raw figure from
 * the pixels, and another maps such a figure to a byte from 0 to 255, where higher is better.
 * FaceQualityDetails is run on whole images, and flat pixels are also compared with a direct
 * count.
 */
#include "biometrics/extractors/face/normalization/FaceQuality.h"

#include "biometrics/extractors/face/eyes/error_cases.h"
#include "biometrics/extractors/face/imaging/gray_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using ytest::grayImage;
using ytest::Image;

FaceQuality qualityOf(const Image& image)
{
    FaceQuality quality{};
    EXPECT_EQ(FaceQualityDetails(image.get(), &quality), 0);
    return quality;
}

// The flat-pixel rule counted directly on every clipped window.
int flatPixelsByHand(const ytest::Rows& rows, int r, int percent)
{
    const int height = int(rows.size()), width = int(rows[0].size());
    int flat = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::array<int, 256> counts{};
            int n = 0;
            for (int v = std::max(y - r, 0); v <= std::min(y + r, height - 1); ++v) {
                for (int u = std::max(x - r, 0); u <= std::min(x + r, width - 1); ++u, ++n) ++counts[rows[v][u]];
            }
            // A window is flat when its commonest level reaches the given percentage plus half a
            // pixel. At 50 percent, {5,5,9} gives 200 >= 200 and is flat, while {5,9} gives 100
            // against 150 and is not. Here n counts only the pixels inside the image.
            flat += 100 * *std::max_element(counts.begin(), counts.end()) >= percent * n + 50;
        }
    }
    return flat;
}

TEST(FaceQuality, UniformImageIsWorstOnEveryMeasure)
{
    const FaceQuality q = qualityOf(ytest::uniformImage(151, 151, 90));
    EXPECT_EQ(q.GrayLevels, 0);
    EXPECT_EQ(q.Flatness, 0);
    EXPECT_EQ(q.Sharpness, 0);
    EXPECT_EQ(q.Overall, 0);
}

TEST(FaceQuality, CheckerboardIsSharpAndNotFlat)
{
    const Image board = grayImage(151, 151, [](YUInt32 x, YUInt32 y) { return (x + y) % 2 ? 255 : 0; });
    const FaceQuality q = qualityOf(board);
    EXPECT_EQ(q.Sharpness, 255);
    EXPECT_EQ(q.GrayLevels, 0); // two levels
    // Full sharpness does not make up for a gray level score of 0, so the overall score is not a
    // plain mean of the measures.
    EXPECT_EQ(q.Overall, 0);
}

TEST(FaceQuality, GrayLevels)
{
    const Image levels128 = grayImage(128, 4, [](YUInt32 x, YUInt32) { return int(x); });
    YInt32 count = 0;
    ASSERT_EQ(CountGrayLevels(levels128.get(), &count), 0);
    EXPECT_EQ(count, 128);
    // The expected scores follow 128 x log2(levels / 64), held within 0 to 255: 100 levels give
    // 82.4, so 82. The count passed in decides the score, not the 128 levels of the image.
    const std::pair<YInt32, int> cases[] = {{1, 0}, {64, 0}, {100, 82}, {128, 128}, {256, 255}};
    for (const auto& [levels, expected] : cases) {
        YByte quality = 7;
        ASSERT_EQ(GrayLevelQuality(levels128.get(), levels, &quality), 0);
        EXPECT_EQ(quality, expected) << levels;
    }
}

TEST(FaceQuality, FlatnessFromShareOfFlatPixels)
{
    const Image image = ytest::uniformImage(100, 100, 0);
    // With 10000 pixels the scores follow 256 - 1600 x share, held within 0 to 255: 750 flat
    // pixels are a share of 0.075 and give 256 - 120 = 136. From 16 percent up the score is 0.
    const std::pair<YInt32, int> cases[] = {{0, 255}, {1500, 16}, {1600, 0}, {10000, 0}, {750, 136}};
    for (const auto& [flat, expected] : cases) {
        YByte quality = 7;
        ASSERT_EQ(FlatnessQuality(image.get(), flat, &quality), 0);
        EXPECT_EQ(quality, expected) << flat;
    }
}

TEST(FaceQuality, FlatPixelsMatchTheRuleOnEveryWindow)
{
    YInt32 count = -1;
    ASSERT_EQ(CountFlatPixels(grayImage({{5, 5, 9}}).get(), 1, 50, &count), 0);
    EXPECT_EQ(count, 2); // {5,5}, {5,5,9} flat; {5,9} not
    // Few levels so that windows have clear modes that rise and fall as they slide.
    const Image image = grayImage(37, 23, [](YUInt32 x, YUInt32 y) { return int((x * x + 3 * y) / 7 % 4); });
    // Radius 0 makes each window a single pixel, which at 50 percent is just flat (100 >= 100).
    // Radius 40 exceeds both sides, so each window is the whole image. The first pair names its
    // type so that the bare pairs after it can take it.
    for (const auto& [r, percent] : {std::pair{4, 50}, {1, 50}, {2, 70}, {0, 50}, {40, 30}}) {
        ASSERT_EQ(CountFlatPixels(image.get(), r, percent, &count), 0);
        EXPECT_EQ(count, flatPixelsByHand(ytest::rowsOf(image), r, percent)) << r << " " << percent;
    }
}

TEST(FaceQuality, SharpnessPieces)
{
    const Image image = ytest::uniformImage(4, 4, 0);
    // Up to 0.5 the score is 0, then it climbs steeply to 128 at 1, passing 64 at 0.75. From 1 to
    // 4 it rises more slowly, by about 42 per unit, and stays at 255 beyond.
    const std::pair<double, int> cases[] = {{4.01, 255}, {4, 255}, {2, 170}, {1, 128}, {0.75, 64}, {0.5, 0}, {0, 0}};
    for (const auto& [sharpness, expected] : cases) {
        YByte quality = 7;
        ASSERT_EQ(SharpnessQuality(image.get(), sharpness, &quality), 0);
        EXPECT_EQ(quality, expected) << sharpness;
    }
    // One bright interior pixel of a 3 x 3 image: |90 - 10| over 9 pixels.
    double sharpness = -1;
    ASSERT_EQ(ComputeSharpness(grayImage({{0, 0, 0}, {0, 90, 0}, {0, 0, 0}}).get(), &sharpness), 0);
    EXPECT_NEAR(sharpness, 80.0 / 9, 1e-9);
    // With two rows no pixel has a full 3 x 3 neighbourhood, so the result is 0. It must be
    // written, since the variable still holds the value from the call before.
    ASSERT_EQ(ComputeSharpness(grayImage({{0, 90, 0}, {0, 0, 0}}).get(), &sharpness), 0);
    EXPECT_EQ(sharpness, 0);
}

TEST(FaceQuality, ArgumentErrors)
{
    const Image image = ytest::uniformImage(4, 4, 0);
    YInt32 count = 0;
    YByte quality = 0;
    double sharpness = 0;
    FaceQuality details{};
    // The lambdas capture by reference and run only in expectErrors, so the image and the outputs
    // must outlive the table. The last two fields pin the message and the parameter name as
    // reported, such as pConsts for the count of CountFlatPixels.
    const ytest::ErrorCase cases[] = {
        {[&] { return FaceQualityDetails(nullptr, &details); }, -11, L"pImage is NULL", L"pImage"},
        {[&] { return FaceQualityDetails(image.get(), nullptr); }, -11, L"pFaceQualityDetails is NULL",
         L"pFaceQualityDetails"},
        {[&] { return CountGrayLevels(image.get(), nullptr); }, -11, L"pCount is NULL", L"pCount"},
        {[&] { return GrayLevelQuality(image.get(), 3, nullptr); }, -11, L"pQuality is NULL", L"pQuality"},
        {[&] { return CountFlatPixels(nullptr, 4, 50, &count); }, -11, L"pImage is NULL", L"pImage"},
        {[&] { return CountFlatPixels(image.get(), 4, 50, nullptr); }, -11, L"pConsts is NULL", L"pConsts"},
        {[&] { return FlatnessQuality(image.get(), 3, nullptr); }, -11, L"pQuality is NULL", L"pQuality"},
        {[&] { return ComputeSharpness(image.get(), nullptr); }, -11, L"pSharpness is NULL", L"pSharpness"},
        {[&] { return SharpnessQuality(nullptr, 1, &quality); }, -11, L"pImage is NULL", L"pImage"},
    };
    ytest::expectErrors(cases);
    (void)sharpness;
}

} // namespace
