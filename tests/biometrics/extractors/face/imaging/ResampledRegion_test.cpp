/*
 * Checks that resampling only the part of an image that a set of rotated patches reads gives the
 * same samples as resampling the whole image. A PatchPlan is turned into a patch once the factor
 * is known, inside the layout callback for the region and again when sampling. The expected rows
 * come from the whole-image path, and both paths share that layout. Further tests pin the size and
 * placement of the part, the borrowed and empty cases, memory use, the lowered factor and the
 * errors.
 */
#include "biometrics/extractors/face/imaging/ResampledRegion.h"

#include "allocation_failures.h"
#include "gray_images.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"

#include <vector>

namespace {

using ytest::Rows;

// A patch laid out for a factor as the face steps lay theirs: the centre and half sizes
// scale with the factor.
struct PatchPlan {
    // The centre and half sizes are in pixels of the original image. The width and height are
    // those of the sampled output and do not change with the factor.
    double centerX, centerY;
    YInt16 angle;
    double halfWidth, halfHeight;
    YUInt32 width, height;

    RotatedPatch at(double factor) const
    {
        // Adding 0.5 before the conversion rounds positive values to the nearest integer: at
        // factor 2, a half width of 9.75 becomes 19.5 and then 20, while 6.5 becomes 13 exactly.
        return {YInt32(centerX * factor + 0.5), YInt32(centerY * factor + 0.5), angle,
                YInt32(halfWidth * factor + 0.5), YInt32(halfHeight * factor + 0.5), width, height};
    }
};

Rows sampled(const SampleSource& source, const RotatedPatch& patch)
{
    // The fill of 77 makes a pixel that the sampler leaves unwritten differ from the 0 it gives
    // outside the image.
    const ytest::Image destination = ytest::uniformImage(patch.Width, patch.Height, 77);
    EXPECT_EQ(SampleRotatedPatchFrom(source, patch, destination.get()), 0);
    return ytest::rowsOf(destination);
}

// The patches sampled from the whole image resampled by ResampleByIntegerFactor.
std::vector<Rows> wholeImageSamples(const ytest::Image& image, double current, double desired,
                                    const std::vector<PatchPlan>& plans)
{
    HYImage whole = nullptr;
    double factor = 0;
    EXPECT_EQ(ResampleByIntegerFactor(image.get(), current, desired, &whole, &factor), 0);
    // Takes ownership of the whole image so that it is freed on return; the raw handle stays
    // usable for the sampling below.
    const ytest::Image holder(whole);
    std::vector<Rows> samples;
    for (const PatchPlan& plan : plans) {
        const RotatedPatch patch = plan.at(factor);
        const ytest::Image destination = ytest::uniformImage(patch.Width, patch.Height, 77);
        EXPECT_EQ(SampleRotatedPatch(whole, patch.CenterX, patch.CenterY, patch.Angle, patch.HalfWidth,
                                     patch.HalfHeight, destination.get()),
                  0);
        samples.push_back(ytest::rowsOf(destination));
    }
    return samples;
}

YResult resampleFor(const ytest::Image& image, double current, double desired, const std::vector<PatchPlan>& plans,
                    ResampledRegion& region)
{
    // The factor is chosen inside the call, so the patches go in as a function of it: layout gets
    // a factor and passes each patch laid out for it to add.
    const auto layout = [&](double factor, auto add) {
        for (const PatchPlan& plan : plans) add(plan.at(factor));
    };
    return ResampleForPatches(image.get(), current, desired, layout, &region);
}

std::vector<Rows> regionSamples(const ytest::Image& image, double current, double desired,
                                const std::vector<PatchPlan>& plans, ResampledRegion& region)
{
    EXPECT_EQ(resampleFor(image, current, desired, plans, region), 0);
    std::vector<Rows> samples;
    // Patches must be laid out with the factor the region reports, not with the ratio asked for,
    // because the call may settle on a lower one.
    for (const PatchPlan& plan : plans) samples.push_back(sampled(region.Source, plan.at(region.Factor)));
    return samples;
}

TEST(ResampledRegion, SamplesEqualThoseOfTheWholeResampledImage)
{
    struct Case {
        const char* name;
        YUInt32 width, height;
        double current, desired;
        std::vector<PatchPlan> plans;
    };
    // The factors are the ratios rounded down: 73 / 24 gives 3, 73 / 10 gives 7 and 230 / 73 gives
    // a shrink by 3. In that last case 301 and 211 both leave a remainder of 1 when divided by 3,
    // so the blocks do not fill the image.
    const Case cases[] = {
        {"enlarged 3 times, turned", 90, 70, 24, 73, {{40, 30, 17, 18, 18, 73, 73}, {41, 31, -23, 18, 18, 73, 73}}},
        {"enlarged 2 times, two eye patches",
         120,
         90,
         100,
         252,
         {{50, 40, 5, 9.75, 6.5, 63, 42}, {70, 41, 5, 9.75, 6.5, 63, 42}}},
        {"enlarged, reaching over the left and top edges", 64, 48, 10, 73, {{3, 2, 30, 9, 9, 73, 73}}},
        {"enlarged, reaching over the right and bottom edges", 64, 48, 10, 73, {{62, 47, -40, 9, 12, 73, 73}}},
        {"enlarged, wholly outside the image", 64, 48, 10, 73, {{400, -300, 0, 5, 5, 20, 20}}},
        {"shrunk 2 times", 300, 260, 150, 73, {{150, 120, 11, 110, 110, 73, 73}}},
        {"shrunk 3 times, odd origin and edges", 301, 211, 230, 73, {{31, 200, -17, 60, 40, 73, 73}}},
        {"a plain copy", 80, 60, 73, 73, {{40, 30, 45, 25, 20, 73, 73}}},
        {"a patch wider than the image", 40, 30, 20, 73, {{20, 15, 90, 80, 80, 73, 73}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ytest::Image image = ytest::randomGrayImage(c.width, c.height, c.width + c.height);
        ResampledRegion region;
        EXPECT_EQ(regionSamples(image, c.current, c.desired, c.plans, region),
                  wholeImageSamples(image, c.current, c.desired, c.plans));
    }
}

TEST(ResampledRegion, ResamplesOnlyTheBoxTheSamplesRead)
{
    // A 2 x 2 patch at the centre of an image enlarged 5 times reads a few pixels: the
    // part holds them plus the margin, not the 500 x 500 whole.
    const ytest::Image image = ytest::randomGrayImage(100, 100, 3);
    ResampledRegion region;
    ASSERT_EQ(resampleFor(image, 10, 50, {{50, 50, 0, 1, 1, 2, 2}}, region), 0);
    EXPECT_EQ(region.Factor, 5);
    ASSERT_NE(region.Source.Held, nullptr);
    // At factor 5 the patch is centred on 250 with half sizes of 5, so its two samples along each
    // axis fall at 245 and 250. The bound of 20 leaves room for the margin and for alignment.
    EXPECT_LE(region.Source.Held->width, 20u);
    EXPECT_LE(region.Source.Held->height, 20u);
    // Patch positions stay in the coordinates of the whole enlarged image, 100 x 5 wide, although
    // Held covers only a part placed at Left and Top.
    EXPECT_EQ(region.Source.WholeWidth, 500);
    // Enlarged parts start on a source pixel; shrunk ones on a whole block.
    EXPECT_EQ(region.Source.Left % 5, 0);
    EXPECT_EQ(region.Source.Top % 5, 0);
}

TEST(ResampledRegion, APlainCopyBorrowsTheImageAndNoSampleReadMakesNothing)
{
    const ytest::Image image = ytest::randomGrayImage(50, 40, 4);
    ResampledRegion copy;
    ASSERT_EQ(resampleFor(image, 73, 73, {{25, 20, 0, 10, 10, 8, 8}}, copy), 0);
    EXPECT_EQ(copy.Part, nullptr);
    // At factor 1 the source points at the caller's own image, so that image must outlive the
    // region.
    EXPECT_EQ(copy.Source.Held, &ytest::fieldsOf(image));

    ResampledRegion outside;
    ASSERT_EQ(resampleFor(image, 10, 73, {{-500, -500, 0, 10, 10, 8, 8}}, outside), 0);
    EXPECT_EQ(outside.Source.Held, nullptr);
    // A source that holds nothing can still be sampled and gives zeros. The patch is the one above
    // at factor 7, with half sizes of 10 x 7 = 70.
    EXPECT_EQ(sampled(outside.Source, RotatedPatch{-3500, -3500, 0, 70, 70, 8, 8}), Rows(8, std::vector<int>(8, 0)));
}

// A face 2 pixels wide on a 4000 x 3000 frame enlarges 36 times: 15 GB for the whole
// image, a few kilobytes for the part the tiles read.
TEST(ResampledRegion, ATinyFaceOnALargeFrameAllocatesLittle)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::Image frame = ytest::uniformImage(4000, 3000, 90);
    std::vector<PatchPlan> tiles;
    for (int k = 0; k <= 40; ++k) tiles.push_back({2001, 1501, YInt16(20 - k), 1.5, 1.5, 73, 73});
    // Declared after the frame and the tiles so that their allocations stay out of the count; the
    // frame alone takes 12 MB.
    ytest::AllocationCounter allocations;
    ResampledRegion region;
    ASSERT_EQ(resampleFor(frame, 2, 73, tiles, region), 0);
    EXPECT_EQ(region.Factor, 36);
    // At factor 36 the half size is 54, and turned by 20 degrees it reaches 54 x (cos 20 + sin
    // 20), about 69. The box is thus about 140 pixels a side, some 20 KB before the margin.
    EXPECT_LT(allocations.largest(), size_t{1} << 20);
    EXPECT_EQ(sampled(region.Source, tiles[7].at(36)), Rows(73, std::vector<int>(73, 90)));
}

// A part that would still pass the enlargement limit is made at a lower factor.
TEST(ResampledRegion, AnOversizedPartLowersTheFactor)
{
    const ytest::Image image = ytest::randomGrayImage(3000, 2000, 5);
    // Enlarging 4 times, the patch reads about 2800 x 1800 source pixels: 80 M pixels.
    const std::vector<PatchPlan> plans{{1500, 1000, 0, 1400, 900, 16, 16}};
    ResampledRegion region;
    ASSERT_EQ(resampleFor(image, 1, 4, plans, region), 0);
    // The exact factor is left open: the test asks only that it fell below 4 and that the part
    // fits the limit.
    EXPECT_LT(region.Factor, 4);
    ASSERT_NE(region.Source.Held, nullptr);
    EXPECT_LE(uint64_t{region.Source.Held->width} * region.Source.Held->height, kResampleMaxResultPixels);
}

TEST(ResampledRegion, RefusesBadArgumentsAndReportsAllocationFailures)
{
    const ytest::Image image = ytest::randomGrayImage(40, 30, 6);
    const std::vector<PatchPlan> plans{{20, 15, 10, 5, 5, 9, 9}};
    ResampledRegion region;
    const auto noPatches = [](double, auto) {};
    EXPECT_Y_ERROR(ResampleForPatches(nullptr, 10, 73, noPatches, &region), -11, L"pImage is NULL", L"pImage");
    EXPECT_Y_ERROR(ResampleForPatches(image.get(), 10, 73, noPatches, nullptr), -11, L"pRegion is NULL", L"pRegion");
    EXPECT_Y_ERROR(ResampleForPatches(image.get(), 0, 73, noPatches, &region), -12, L"current is out of range",
                   L"current");
    const ytest::Image rgb = ytest::makeImage(ypfRgb, 4, 4);
    EXPECT_EQ(ResampleForPatches(rgb.get(), 10, 73, noPatches, &region), -10);

    ytest::failEachAllocation(
        [&] {
            // Each run gets a region of its own, so nothing carries over from the run before and
            // whatever it holds is released before the next allocation is made to fail.
            ResampledRegion failing;
            return resampleFor(image, 10, 73, plans, failing);
        },
        [](YResult result) { EXPECT_EQ(result, -4); });
}

} // namespace
