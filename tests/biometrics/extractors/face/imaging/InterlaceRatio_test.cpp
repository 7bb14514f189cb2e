/*
 * Checks a ratio that tells interlaced images from ordinary ones by comparing the difference
 * between fields with the gradient across lines. One entry point takes an image with a start and a
 * size, the other takes region edges with raw pixels and a stride. The tests use the second to
 * establish which region the first one really measured. Fallback values, a failed allocation and
 * null arguments are covered as well.
 */
#include "biometrics/extractors/face/imaging/InterlaceRatio.h"

#include "allocation_failures.h"
#include "gray_images.h"
#include "support/error_assertions.h"

namespace {

YSingle ratioOf(const ytest::Image& image, YInt32 x, YInt32 y, YInt32 width, YInt32 height, bool vertically)
{
    // A value far from the expected ratios, so an output that was not written cannot pass for a
    // result.
    YSingle value = -100;
    EXPECT_EQ(InterlaceRatio(image.get(), x, y, width, height, &value, vertically), 0);
    return value;
}

// Takes edges rather than sizes, with bottom and right exclusive, and performs no fitting to the
// image: callers must pass edges that lie inside it.
YSingle ratioOfRegion(const ytest::Image& image, YInt32 top, YInt32 bottom, YInt32 left, YInt32 right,
                      bool vertically)
{
    const YImage& fields = ytest::fieldsOf(image);
    YSingle value = -100;
    EXPECT_EQ(InterlaceRatioOfRegion(top, bottom, left, right, static_cast<const YByte*>(fields.planes[0]),
                                     YInt32(fields.stride), &value, vertically),
              0);
    return value;
}

// The same seed gives the same pixels, and noise makes regions of different extent give different
// ratios, which the comparisons of regions depend on.
ytest::Image noise(YUInt32 width, YUInt32 height, unsigned seed)
{
    ytest::Image image = ytest::makeImage(ypfGrayscale, width, height);
    ytest::fillRandom(image, seed);
    return image;
}

TEST(InterlaceRatio, WorkedCases)
{
    // Rows (columns) that change linearly: the fields differ by exactly what the gradient
    // across lines explains, so E = 0.
    const ytest::Image rowRamp = ytest::rowRamp(40, 64);
    const ytest::Image columnRamp = ytest::columnRamp(64, 40);
    const ytest::Image flat = ytest::uniformImage(40, 64, 90);
    const ytest::Image random = noise(48, 64, 4);
    struct Case {
        const char* name;
        const ytest::Image& image;
        YInt32 x, y, width, height;
        bool vertically;
        YSingle expected;
    };
    // A ratio of 1 is the answer when nothing can be measured: fewer than 30 lines in the tested
    // direction, no gradient, or a region outside the image. The value is returned exactly, so
    // plain equality is enough. Note that 39 rows are fine for the column direction, where the 64
    // columns count.
    const Case cases[] = {
        {"row ramp", rowRamp, 0, 0, 40, 64, false, -0.5f},
        {"column ramp", columnRamp, 0, 0, 64, 40, true, -0.5f},
        {"column ramp of an odd height", columnRamp, 0, 0, 64, 39, true, -0.5f},
        {"fewer than 30 rows", random, 0, 0, 48, 29, false, 1.0f},
        {"fewer than 30 columns", random, 0, 0, 29, 64, true, 1.0f},
        {"no gradient", flat, 0, 0, 40, 64, false, 1.0f},
        {"region beyond the image", random, 60, 70, 40, 40, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ratioOf(c.image, c.x, c.y, c.width, c.height, c.vertically), c.expected);
    }
}

TEST(InterlaceRatio, NegativeStartsMoveTheFarEdgeInOnceMore)
{
    const ytest::Image random = noise(120, 120, 9);
    // From x = -10 with width 100: columns 0..79.
    EXPECT_EQ(ratioOf(random, -10, 0, 100, 120, false), ratioOfRegion(random, 0, 120, 0, 80, false));
    // Guards the check above: the noise must tell column 80 from column 90 as the far edge.
    EXPECT_NE(ratioOf(random, -10, 0, 100, 120, false), ratioOfRegion(random, 0, 120, 0, 90, false));
    EXPECT_EQ(ratioOf(random, 5, -10, 100, 100, true), ratioOfRegion(random, 0, 80, 5, 105, true));
    // With no negative start, the oversized region is simply cut at the image's edge of 120.
    EXPECT_EQ(ratioOf(random, 20, 30, 500, 500, false), ratioOfRegion(random, 30, 120, 20, 120, false));
}

TEST(InterlaceRatio, InterlacedFieldsGiveAHighRatio)
{
    // A smooth image whose odd rows are shifted by a moving edge: what the comb pattern
    // of an interlaced frame looks like.
    const ytest::Image combed = ytest::grayImage(60, 60, [](YUInt32 x, YUInt32 y) {
        const YUInt32 edge = y % 2 == 0 ? 20 : 35;
        return x < edge ? 40 : 200;
    });
    // Columns 20 to 34 are 200 in even rows and 40 in odd ones, so the fields disagree there by
    // 160. With the edge at 20 in every row, as in the next check, the fields agree.
    EXPECT_GT(ratioOf(combed, 0, 0, 60, 60, false), 0.5f);
    EXPECT_LT(ratioOf(ytest::grayImage(60, 60, [](YUInt32 x, YUInt32) { return x < 20 ? 40 : 200; }), 0, 0, 60, 60,
                      false),
              0.5f);
}

TEST(InterlaceRatio, AllocationFailureGivesZeroAndLeavesTheErrorRecorded)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::Image random = noise(40, 40, 1);
    YSingle value = -1;
    const std::size_t failures = ytest::failEachAllocation(
        [&] { return InterlaceRatio(random.get(), 0, 0, 40, 40, &value, Y_FALSE); },
        [&](YResult result) {
            // The call reports success even though memory ran out. A caller can detect the failure
            // only through the value 0 together with the recorded error code.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(value, 0.0f);
            EXPECT_EQ(ytest::lastCode(), -4);
        });
    EXPECT_GE(failures, 4u);
    // The last call ran without a failure, so the 0 left by the earlier ones must have been
    // replaced.
    EXPECT_NE(value, 0.0f);
}

TEST(InterlaceRatio, RefusesNullArguments)
{
    YSingle value = 0;
    EXPECT_Y_ERROR(InterlaceRatio(nullptr, 0, 0, 4, 4, &value, Y_FALSE), -11, L"pImage is NULL", L"pImage");
    const ytest::Image image = ytest::uniformImage(4, 4, 1);
    EXPECT_Y_ERROR(InterlaceRatio(image.get(), 0, 0, 4, 4, nullptr, Y_FALSE), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(InterlaceRatioOfRegion(0, 4, 0, 4, nullptr, 4, &value, Y_FALSE), -11, L"pPixels is NULL",
                   L"pPixels");
}

} // namespace
