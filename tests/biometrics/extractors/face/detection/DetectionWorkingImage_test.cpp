// The image a detection run scans: the shrink factor that the smallest scale asks for,
// and the caller's image deinterlaced, shrunk by block means and contrast-stretched on
// copies of its own.
#include "biometrics/extractors/face/detection/DetectionWorkingImage.h"
#include "biometrics/extractors/face/detection/DetectFacesCore.h"
#include "biometrics/extractors/face/imaging/ResampleByIntegerFactor.h"
#include "biometrics/extractors/face/imaging/gray_images.h"
#include "support/error_assertions.h"

#include <cmath>
#include <limits>

namespace {

using namespace ytest;

// Checks how the image to be scanned is derived from the caller's image: first the shrink factor
// alone, then the prepared image pixel by pixel. The prepare helper sets the three block fields
// that matter and returns the result code together with the working image, which either borrows
// the caller's image or owns a copy. The steps run in a fixed order, deinterlacing, shrinking,
// then stretching, and the expected pixels depend on that order. The shrinking is also compared
// with the general integer resampling, and images too small for one block must be refused.
TEST(DetectionWorkingImage, theShrinkFactorKeepsTheSmallestScaleAboveOne)
{
    struct Case {
        YSingle minScale;
        YUInt32 factor;
    };
    // The sixth power of this step is nominally 4 but comes out just above it in single precision;
    // a result just below 4 would truncate to 3 and give a factor of 1 instead of 2.
    const YSingle step = std::pow(2.0f, 1.0f / 3);
    const Case cases[] = {
        {3.99f, 1},
        {4.0f, 2},
        {std::pow(step, 6.0f), 2}, // MinIod 40: 4.0000005
        {8.000001f, 6},            // MinIod 80
        {1.0f, 1},
        {0.0f, 1},
        {-7.0f, 1},
        {std::numeric_limits<YSingle>::quiet_NaN(), 1},
        {1e20f, UINT32_MAX},
    };
    // The factor is trunc(minScale) - 2, but at least 1: 3.99 gives 3 - 2 = 1 and 8.000001 gives
    // 6. Zero, negative values and NaN also end at 1, and a value too large for the type is held
    // at its maximum.
    for (const Case& c : cases) EXPECT_EQ(DetectionShrinkFactor(c.minScale), c.factor) << c.minScale;
}

struct Prepared {
    YResult result;
    // Carries the ownership of a copy, so the pixels live as long as this struct; when nothing was
    // changed it only points to the caller's image, which must then outlive it.
    y::face::WorkingImage working;
};

Prepared prepare(const Image& image, bool deinterlace, YSingle minScale, bool stretch)
{
    // Zero-initialised, so the block has no classifiers; preparing the image works without them.
    FaceBlock block{};
    block.Deinterlace = deinterlace;
    block.MinScale = minScale;
    block.StretchContrast = stretch;
    Prepared prepared;
    prepared.result = y::face::prepareWorkingImage(image.get(), block, &prepared.working);
    return prepared;
}

Rows rowsOf(HYImage image)
{
    const YImage& fields = *reinterpret_cast<const YImage*>(image);
    Rows rows(fields.height, std::vector<int>(fields.width));
    for (YUInt32 y = 0; y < fields.height; ++y) {
        // Rows are addressed by the stride, which may be larger than the width, with one byte per
        // gray pixel.
        for (YUInt32 x = 0; x < fields.width; ++x) rows[y][x] = static_cast<const YByte*>(fields.planes[0])[y * fields.stride + x];
    }
    return rows;
}

TEST(DetectionWorkingImage, isTheCallersImageWhenNothingChangesIt)
{
    const Image image = grayImage({{1, 2}, {3, 4}});
    const Prepared prepared = prepare(image, false, 3.99f, false);
    ASSERT_EQ(prepared.result, 0);
    EXPECT_EQ(prepared.working.image, image.get());
    // Nothing is owned, so destroying the result can't release the caller's image.
    EXPECT_EQ(prepared.working.owned.get(), nullptr);
    EXPECT_EQ(prepared.working.shrinkFactor, 1u);
}

TEST(DetectionWorkingImage, isDeinterlacedShrunkAndStretchedOnCopies)
{
    const Rows original = {
        {10, 20, 30, 40, 50}, {200, 200, 200, 200, 200}, {30, 40, 50, 60, 70}, {0, 0, 0, 0, 0}, {90, 90, 90, 90, 90},
    };
    struct Case {
        const char* what;
        bool deinterlace;
        YSingle minScale;
        bool stretch;
        Rows expected;
    };
    const Case cases[] = {
        // Odd rows become the rounded-up mean of their neighbours.
        {"deinterlaced", true, 1, false,
         {{10, 20, 30, 40, 50}, {20, 30, 40, 50, 60}, {30, 40, 50, 60, 70}, {60, 65, 70, 75, 80}, {90, 90, 90, 90, 90}}},
        // 2 x 2 block means (sum + 2) / 4; the last row and column are dropped.
        {"shrunk", false, 4, false, {{108, 118}, {18, 28}}},
        {"deinterlaced, then shrunk", true, 4, false, {{20, 40}, {49, 64}}},
        // Levels 18, 28, 108, 118: lo = 19, hi = 117.
        {"shrunk, then stretched", false, 4, true, {{232, 255}, {0, 23}}},
    };
    for (const Case& c : cases) {
        const Image image = grayImage(original);
        // In the combined case the 200s are replaced before the blocks are averaged: (10 + 20 + 20
        // + 30 + 2) / 4 = 20, where shrinking alone gives 108. In the stretched case the scale is
        // 255 / 98, so 108 becomes 231.6, rounded to 232, while 18 and 118 fall outside the range
        // and are clamped to 0 and 255.
        const Prepared prepared = prepare(image, c.deinterlace, c.minScale, c.stretch);
        ASSERT_EQ(prepared.result, 0) << c.what;
        EXPECT_NE(prepared.working.image, image.get()) << c.what;
        EXPECT_EQ(prepared.working.owned.get(), prepared.working.image) << c.what;
        EXPECT_EQ(rowsOf(prepared.working.image), c.expected) << c.what;
        EXPECT_EQ(rowsOf(image), original) << c.what << ": the caller's image changed";
    }
}

TEST(DetectionWorkingImage, shrinksAsTheIntegerResamplingDoes)
{
    // Neither side is a multiple of the factors 2, 3 and 6, so incomplete blocks at the right and
    // bottom edges are part of the comparison.
    const Image image = grayImage(37, 29, [](YUInt32 x, YUInt32 y) { return int((x * 37 + y * y * 11) % 256); });
    for (YSingle minScale : {4.0f, 5.5f, 8.000001f}) {
        const Prepared prepared = prepare(image, false, minScale, false);
        ASSERT_EQ(prepared.result, 0);
        const YUInt32 f = prepared.working.shrinkFactor;
        HYImage resampled = nullptr;
        YDouble factor = 0;
        ASSERT_EQ(ResampleByIntegerFactor(image.get(), f, 1, &resampled, &factor), 0);
        // Takes over the resampled image, so it is released even when a check below fails.
        const Image holder(resampled);
        EXPECT_EQ(factor, 1.0 / f);
        EXPECT_EQ(rowsOf(prepared.working.image), rowsOf(resampled)) << "factor " << f;
    }
}

TEST(DetectionWorkingImage, anImageNarrowerOrLowerThanTheShrinkFactorIsRefused)
{
    for (auto [width, height] : {std::pair{5u, 100u}, std::pair{100u, 5u}}) {
        const Image image = uniformImage(width, height, 7);
        // Deinterlacing and stretching are on as well, and the refusal must still come through as
        // -12, the code the whole detection run returns for these sizes.
        const Prepared prepared = prepare(image, true, 8.000001f, true); // f = 6
        EXPECT_EQ(prepared.result, -12) << width << " x " << height;
    }
}

} // namespace
