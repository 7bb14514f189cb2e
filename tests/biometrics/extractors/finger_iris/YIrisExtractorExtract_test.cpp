/*
 * Runs whole extractions on synthetic eyes and flat images, and compares the records with the
 * geometry the eyes were drawn from. The fixture's extract() calls the masked entry point and
 * gathers its outputs in an Extraction, which owns the record. Tests on the small eye must call
 * smallEye() first, because it also sets the extractor's search ranges. Records are compared as
 * saved bytes where two calls must agree, and against the strip encoder's own output where the
 * expected codes can be computed. Two tests go below extraction, to the radius check and to
 * unwrapping between circles.
 */
#include "biometrics/extractors/finger_iris/iris/EncodeIris.h"
#include "iris_extractor.h"
#include "support/error_assertions.h"

#include <cmath>
#include <vector>

namespace {

using ytest::Image;
using ytest::IrisRecordHolder;

// An extraction's outputs.
struct Extraction {
    // Separate from status, and both need checking: a flat image gives 0 with the not-found
    // status, while a position the record refuses gives -12 with the extracted status.
    YResult result = 0;
    YInt32 status = 0;
    YIrisExtractionDetails details{};
    IrisRecordHolder record;
};

// Asks for the size, then saves into a buffer of that size. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::vector<YByte> SavedBytes(HYIrisRecord hRecord)
{
    YSizeType size = 0;
    EXPECT_EQ(YIrisRecordGetSize(hRecord, 0, &size), 0);
    std::vector<YByte> bytes(size);
    EXPECT_EQ(YIrisRecordSaveToMemory(hRecord, bytes.data(), size, 0, &size), 0);
    return bytes;
}

// The circle is stored as a box, so its centre is half a width in from left and top. The result is
// the largest of the three errors, so one bound limits them all: left 80, top 80 and width 40 give
// centre (100, 100) and radius 20, which against (101, 100) and 22 is an error of 2.
double CircleError(const YIrisCircle& c, double x, double y, double r)
{
    const double cx = c.left + c.width / 2.0, cy = c.top + c.width / 2.0;
    return std::max({std::fabs(cx - x), std::fabs(cy - y), std::fabs(c.width / 2.0 - r)});
}

class IrisExtractorExtract : public ytest::IrisExtractorTest {
protected:
    Extraction extract(HYImage image, HYImage mask = nullptr, YInt32 position = 1)
    {
        Extraction e;
        // The handle starts as a non-null junk value, so a test that finds a null record knows the
        // call itself wrote it. If a path left it alone, the holder below would take ownership of
        // a stack address.
        HYIrisRecord hRecord = reinterpret_cast<HYIrisRecord>(&e); // overwritten on every path
        e.result = YIrisExtractorExtractWithMask(extractor, image, mask, position, &e.details, &e.status, &hRecord);
        e.record.reset(hRecord);
        return e;
    }

    // The 320 x 240 eye of the seed, with ranges that fit it (no reduction at this size).
    Image smallEye(uint64_t seed)
    {
        // These settings stay on the extractor for the rest of the test. The lower ends, 10 and
        // 35, are half of the 20 and 70 that the large eye is searched with.
        EXPECT_EQ(set<YInt32>(YIRISEX_PARAMETER_INNER_BOUNDARY_FROM, 10), 0);
        EXPECT_EQ(set<YInt32>(YIRISEX_PARAMETER_INNER_BOUNDARY_TO, 36), 0);
        EXPECT_EQ(set<YInt32>(YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM, 35), 0);
        EXPECT_EQ(set<YInt32>(YIRISEX_PARAMETER_OUTER_BOUNDARY_TO, 80), 0);
        EXPECT_EQ(set<YInt32>(YIRISEX_PARAMETER_DEINTERLACE, 0), 0);
        smallSpec = ytest::RandomEyeSpec(seed);
        return ytest::grayImageOf(ytest::MakeSyntheticEye(smallSpec));
    }

    // The geometry behind the last image from smallEye(), kept so that a test can measure the
    // circles found against it.
    ytest::SyntheticEyeSpec smallSpec;
};

TEST_F(IrisExtractorExtract, ReducedEyeGivesARecordInTheImagesPixels)
{
    const ytest::SyntheticEyeSpec spec = ytest::LargeEyeSpec(3);
    const Image image = ytest::grayImageOf(ytest::MakeSyntheticEye(spec));
    const Extraction e = extract(image.get(), nullptr, 2);
    ASSERT_EQ(e.result, 0);
    ASSERT_EQ(e.status, YIRISEX_STATUS_EXTRACTED);
    ASSERT_NE(e.record, nullptr);
    const YIrisRecord& record = ytest::recordOf(e.record);
    EXPECT_EQ(record.width, 640);
    EXPECT_EQ(record.height, 480);
    EXPECT_EQ(record.position, 2);
    EXPECT_EQ(record.featuresVersion, 0x0501);
    // Both circles are measured in the pixels of the full image. One of radius 100 left at half
    // scale would be off by 50, far beyond the 4 allowed.
    EXPECT_LE(CircleError(record.InnerCircle, spec.pupilX, spec.pupilY, spec.pupilRadius), 4);
    EXPECT_LE(CircleError(record.OuterCircle, spec.irisX, spec.irisY, spec.irisRadius), 4);
    ASSERT_EQ(record.Features.Count, 2);
    const YIrisFeatureImage* images = y::templates::irisImages(&record);
    // Widths count bytes: 64 bytes hold the 512 code bits of a full row, and the 16 bytes below
    // hold the 128 bits of a half row.
    EXPECT_EQ(images[0].width, 64);
    EXPECT_EQ(images[0].height, 32);
    EXPECT_EQ(images[1].width, 16);
    EXPECT_EQ(images[1].height, 16);
    EXPECT_GT(record.quality, 100);
    EXPECT_LE(record.quality, 254);
    // The outer points lie on the iris edge in 640 x 480 pixels (the eyelid hides the top).
    EXPECT_EQ(e.details.found, Y_TRUE);
    // Only the distance from the true centre is compared, so a point may lie anywhere along the
    // edge but at most 6 pixels off it.
    for (int k = 18; k < 32; ++k)
        EXPECT_NEAR(std::hypot(e.details.outer[k].x - spec.irisX, e.details.outer[k].y - spec.irisY), spec.irisRadius, 6)
            << "point " << k;
}

TEST_F(IrisExtractorExtract, EveryRoadGivesTheSameRecordEveryTime)
{
    const Image image = smallEye(5);
    ASSERT_EQ(set<YInt32>(YIRISEX_PARAMETER_USE_SNAKES, 0), 0); // the quicker road serves here
    const Image zeroMask = ytest::grayImage(320, 240, 0);
    const Extraction first = extract(image.get());
    ASSERT_EQ(first.status, YIRISEX_STATUS_EXTRACTED);
    EXPECT_LE(CircleError(ytest::recordOf(first.record).OuterCircle, smallSpec.irisX, smallSpec.irisY, smallSpec.irisRadius), 4);
    const std::vector<YByte> expected = SavedBytes(first.record.get());
    // A mask of zeros hides nothing and must match no mask at all. The temporary Extraction lives
    // to the end of the full expression, so its handle is still valid while it is saved.
    EXPECT_EQ(SavedBytes(extract(image.get(), zeroMask.get()).record.get()), expected);

    YInt32 status = 0;
    HYIrisRecord hRecord = nullptr;
    // Position 1 is also the default of extract(); it has to match, since the bytes of the whole
    // record are compared.
    ASSERT_EQ(YIrisExtractorExtract(extractor, image.get(), 1, nullptr, &status, &hRecord), 0);
    const IrisRecordHolder plain(hRecord);
    EXPECT_EQ(SavedBytes(hRecord), expected);
    // Any value would do: the record must come out the same whatever this argument points to.
    int reserved = 7;
    ASSERT_EQ(YIrisExtractorExtractEx(extractor, image.get(), &reserved, 1, nullptr, &status, &hRecord), 0);
    const IrisRecordHolder ex(hRecord);
    EXPECT_EQ(SavedBytes(hRecord), expected);
}

TEST_F(IrisExtractorExtract, AMaskOverTheWholeRingLeavesOnlyTheGeneratorsBits)
{
    const Image image = smallEye(6);
    const Image fullMask = ytest::grayImage(320, 240, 255);
    ASSERT_EQ(set<YInt32>(YIRISEX_PARAMETER_USE_SNAKES, 0), 0);
    const Extraction e = extract(image.get(), fullMask.get());
    ASSERT_EQ(e.status, YIRISEX_STATUS_EXTRACTED);
    const YIrisRecord& record = ytest::recordOf(e.record);
    EXPECT_EQ(record.quality, 0);
    // Every position masked with its pixel 0: the codes come from the generator seeded 0.
    std::vector<uint8_t> pixels(256 * 32, 0), mask(256 * 32, 255);
    // The expected codes are made without the eye image: with the whole ring masked, nothing of it
    // may reach the record. Packed, they take 512 x 32 / 8 = 2048 bytes and 128 x 16 / 8 = 256
    // bytes.
    const y::iris::IrisStripCodes codes = y::iris::EncodeIrisStrip(pixels.data(), mask.data(), 256, 32);
    const std::vector<uint8_t> full = y::iris::PackCodeBits(codes.full.data(), 512, 32);
    const std::vector<uint8_t> half = y::iris::PackCodeBits(codes.half.data(), 128, 16);
    const YIrisFeatureImage* images = y::templates::irisImages(&record);
    EXPECT_EQ(std::vector<uint8_t>(images[0].pixels, images[0].pixels + full.size()), full);
    EXPECT_EQ(std::vector<uint8_t>(images[1].pixels, images[1].pixels + half.size()), half);
}

TEST(IrisRadiiPlausible, RefusesRadiiWithin5PercentAndSmallPupils)
{
    // The rows sit on either side of two limits. For an inner radius of 20 the outer must reach
    // about 21, so 20.99 fails and 21.01 passes. The pupil must reach 0.6 of the range's start, 12
    // for a start of 20, so 11.9 fails and 12 passes. Two zero radii pass only when the start is 0
    // too.
    const struct {
        double inner, outer;
        YInt32 from;
        bool plausible;
    } cases[] = {{20, 20.99, 20, false}, {20, 20.9, 10, false}, {20, 21.01, 20, true}, {40, 100, 20, true},
                 {11.9, 60, 20, false}, {12, 60, 20, true},   {0, 0, 0, true},       {0, 0, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IrisRadiiPlausible(c.inner, c.outer, c.from), c.plausible) << c.inner << " " << c.outer << " " << c.from;
}

TEST_F(IrisExtractorExtract, NoIrisGivesStatusTwoAndNoRecord)
{
    const Image flat = ytest::grayImage(320, 240, 128);
    const Image thin = ytest::grayImage(1, 600, 100); // reduced by 3 to no pixel at all
    const Image* images[] = {&flat, &thin};
    for (const Image* image : images) {
        // Finding no iris is not an error: the call returns 0, and the status and the null record
        // tell the caller.
        const Extraction e = extract(image->get());
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.status, YIRISEX_STATUS_IRIS_NOT_FOUND);
        EXPECT_EQ(e.record, nullptr);
        EXPECT_EQ(e.details.found, Y_FALSE);
    }
}

TEST_F(IrisExtractorExtract, AFailedExtractionLeavesTheRangesAndNoRecord)
{
    const Image image = ytest::grayImageOf(ytest::MakeSyntheticEye(ytest::LargeEyeSpec(4)));
    const Extraction e = extract(image.get(), nullptr, 3); // the record refuses position 3
    EXPECT_EQ(e.result, -12);
    EXPECT_EQ(e.status, YIRISEX_STATUS_EXTRACTED);
    EXPECT_EQ(e.record, nullptr);
    // The ranges must read the same after a failure as before the call. Had they been halved for a
    // reduced image and not put back, the first would read 10, and the next extraction would
    // search for the wrong sizes.
    EXPECT_EQ(get<YInt32>(YIRISEX_PARAMETER_INNER_BOUNDARY_FROM), 20);
    EXPECT_EQ(get<YInt32>(YIRISEX_PARAMETER_INNER_BOUNDARY_TO), 80);
    EXPECT_EQ(get<YInt32>(YIRISEX_PARAMETER_OUTER_BOUNDARY_FROM), 70);
    EXPECT_EQ(get<YInt32>(YIRISEX_PARAMETER_OUTER_BOUNDARY_TO), 145);
}

TEST_F(IrisExtractorExtract, EveryWidthWithARayAt90DegreesUnwraps)
{
    const Image image = ytest::grayImage(200, 200, 100);
    // Unwrapping between circles refuses a null mask image, so one that marks nothing is passed.
    const Image noMarks = ytest::grayImage(200, 200, 0);
    HYIrisRecord hRecord = nullptr;
    ASSERT_EQ(YIrisRecordCreate(200, 200, 0, &hRecord), 0);
    const IrisRecordHolder record(hRecord);
    // Both circles are centred on (100, 100), with radii 20 and 70, so the ring stays within 30 to
    // 170 and no ray leaves the 200 x 200 image.
    ytest::recordOf(record).InnerCircle = {1, 80, 80, 40, 40};
    ytest::recordOf(record).OuterCircle = {1, 30, 30, 140, 140};
    ASSERT_EQ(set<YInt32>(YIRISEX_PARAMETER_USE_SNAKES, 0), 0);
    ASSERT_EQ(set<YInt32>(YIRISEX_PARAMETER_HEIGHT, 64), 0);
    // The widths run from 66 to 1022, each two more than a multiple of 4. The buffers are sized
    // anew for each, and their factor of 64 must match the height set above.
    for (YInt32 width = 66; width <= 1024; width += 4) {
        SCOPED_TRACE(width);
        ASSERT_EQ(set<YInt32>(YIRISEX_PARAMETER_WIDTH, width), 0);
        std::vector<YByte> pixels(std::size_t(width) * 64), mask(pixels.size());
        ASSERT_EQ(YIrisExtractorUnwrap(extractor, image.get(), nullptr, noMarks.get(), hRecord, nullptr, pixels.data(),
                                       mask.data()),
                  0);
        EXPECT_EQ(std::count(mask.begin(), mask.end(), 0), std::ptrdiff_t(mask.size()));
        // Blending equal pixels gives the same value, so every position must be exactly 100. The
        // buffer starts at 0, so a position that was skipped would show.
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 100), std::ptrdiff_t(pixels.size()));
    }
}

} // namespace
