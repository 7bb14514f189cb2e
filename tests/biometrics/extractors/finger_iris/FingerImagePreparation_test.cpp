#include "biometrics/extractors/finger_iris/FingerCropPlan.h"
#include "biometrics/extractors/finger_iris/FingerImagePreparation.h"
#include "core/YList.h"
#include "ridges/finger_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using y::finger::CropFit;
using y::finger::CropPlan;
using y::finger::CropRectangle;

// A w x h grey image, rows w bytes apart, filled by value(x, y).
template <typename Value>
std::vector<YByte> makePixels(YInt32 w, YInt32 h, Value value)
{
    std::vector<YByte> pixels(static_cast<std::size_t>(w) * h);
    for (YInt32 y = 0; y < h; ++y)
        for (YInt32 x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = static_cast<YByte>(value(x, y));
    return pixels;
}

// Ridges: alternating 3-pixel dark and light stripes, slanted.
YByte ridge(YInt32 x, YInt32 y) { return ((x + y) / 3) % 2 == 0 ? 30 : 220; }

y::ridges::RowImage resample(const CropRectangle& crop, YInt32 stride, const std::vector<YByte>& pixels, YInt32 pw,
                             YInt32 ph)
{
    y::ridges::RowImage out;
    EXPECT_EQ(0, out.allocate(pw, ph));
    y::finger::ResampleToProcessing(crop, stride, pixels.data(), pw, ph, out.rows());
    return out;
}

TEST(FingerImagePreparation, CropFindsTheTexturedAreaAndEmptiesOnAUniformImage)
{
    const auto print = makePixels(100, 80, [](YInt32 x, YInt32 y) {
        return x >= 20 && x < 60 && y >= 10 && y < 40 ? ridge(x, y) : 255;
    });
    const CropRectangle crop = y::finger::FindCropRectangle(100, 80, 100, print.data(), 64);
    EXPECT_EQ(20, crop.x0);
    EXPECT_EQ(10, crop.y0);
    EXPECT_EQ(40, crop.cw);
    EXPECT_EQ(30, crop.ch);

    const auto white = makePixels(50, 40, [](YInt32, YInt32) { return 255; });
    const CropRectangle empty = y::finger::FindCropRectangle(50, 40, 50, white.data(), 64);
    EXPECT_EQ(0, empty.cw);
    EXPECT_EQ(0, empty.ch);
}

TEST(FingerImagePreparation, FitKeepsTheAllowedAreaAndCentresWithoutTexture)
{
    const struct {
        YInt32 cw, ch, maxWidth, maxHeight;
        CropFit expected;
    } cases[] = {
        {180, 190, 200, 200, {0, 0, 180, 190}},          // fits as it is
        {250, 600, 200, 200, {25, 200, 200, 200}},       // larger both ways
        {150, 600, 200, 200, {0, 166, 150, 267}},        // narrow: the area goes to the height
        {11, 600, 20, 20, {0, 282, 11, 36}},             // too narrow for a texture grid
        {600, 15, 20, 20, {286, 0, 27, 15}},             // too low for a texture grid
        {50000, 60000, 100000, 100000, {0, 0, 50000, 60000}}, // an area past 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cw << " x " << c.ch);
        const bool small = static_cast<std::int64_t>(c.cw) * c.ch <= 1000000;
        const auto white = small ? makePixels(c.cw, c.ch, [](YInt32, YInt32) { return 255; }) : std::vector<YByte>();
        const CropFit fit =
            y::finger::FitCropToMaxSize(c.cw, c.ch, c.cw, small ? white.data() : nullptr, c.maxWidth, c.maxHeight);
        EXPECT_EQ(c.expected.dx, fit.dx);
        EXPECT_EQ(c.expected.dy, fit.dy);
        EXPECT_EQ(c.expected.width, fit.width);
        EXPECT_EQ(c.expected.height, fit.height);
    }
}

TEST(FingerImagePreparation, FitPlacesTheWindowOnTheRidges)
{
    // Ridges only in the lower third of a 250 x 600 crop.
    const auto pixels = makePixels(250, 600, [](YInt32 x, YInt32 y) { return y >= 400 ? ridge(x, y) : 255; });
    const CropFit fit = y::finger::FitCropToMaxSize(250, 600, 250, pixels.data(), 200, 200);
    EXPECT_GE(fit.dy, 390); // the whole window on the ridges, which start at row 400
    EXPECT_LE(fit.dy + fit.height, 600);
    EXPECT_GE(fit.dx, 0);
    EXPECT_LE(fit.dx + fit.width, 250);
    EXPECT_GT(fit.width, 0);
    EXPECT_GT(fit.height, 0);
}

TEST(FingerImagePreparation, DensestWindowFindsTheHeaviestBlock)
{
    // 6 x 5 grid with a heavy 2 x 2 block at columns 2-3, rows 1-2.
    std::vector<std::int64_t> grid(30, 1);
    for (YInt32 row = 1; row <= 2; ++row)
        for (YInt32 column = 2; column <= 3; ++column)
            grid[row * 6 + column] = 100;
    YInt32 left = -1, top = -1;
    EXPECT_EQ(400, y::finger::FindDensestWindow(grid, 6, 5, 2, 2, &left, &top));
    EXPECT_EQ(2, left);
    EXPECT_EQ(1, top);
}

TEST(FingerImagePreparation, AlignmentWidensToTheExactResamplingSteps)
{
    const struct {
        YInt32 x0, cw, imageWidth, resolution;
        YInt32 expectedX0, expectedCw;
    } cases[] = {
        {10, 301, 1000, 1000, 8, 304},  // 1000 ppi: a multiple of 4
        {700, 301, 1003, 1000, 700, 300}, // 304 would pass the edge
        {11, 301, 1000, 500, 10, 302},  // 500 ppi: even
        {11, 301, 1000, 600, 11, 301},  // other resolutions stay
        {8, 304, 1000, 1000, 8, 304},   // already aligned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << " + " << c.cw << " at " << c.resolution);
        CropRectangle crop{c.x0, c.x0, c.cw, c.cw};
        y::finger::AlignCropForStretch(&crop, c.imageWidth, c.imageWidth, c.resolution, c.resolution, 500, 500);
        EXPECT_EQ(c.expectedX0, crop.x0);
        EXPECT_EQ(c.expectedCw, crop.cw);
        EXPECT_EQ(c.expectedX0, crop.y0);
        EXPECT_EQ(c.expectedCw, crop.ch);
    }
}

TEST(FingerImagePreparation, GeometryRoundsHalfUpIn64Bits)
{
    const auto g = y::finger::ToProcessingGeometry({8, 3, 304, 601}, 1000, 1000, 500, 500);
    EXPECT_EQ(4, g.offX);
    EXPECT_EQ(2, g.offY); // 1.5 rounds up
    EXPECT_EQ(152, g.pw);
    EXPECT_EQ(301, g.ph); // 300.5 rounds up
    const auto large = y::finger::ToProcessingGeometry({0, 0, 65535, 65535}, 50, 50, 30000, 30000);
    EXPECT_EQ(39321000, large.pw); // 2 x cw x P passes 32 bits
}

TEST(FingerImagePreparation, ResamplingPathsByRatio)
{
    // The crop sits at (3, 2) of a 20 x 12 image.
    const auto pixels = makePixels(20, 12, [](YInt32 x, YInt32 y) { return (x * 13 + y * 7) % 256; });
    auto p = [&](YInt32 x, YInt32 y) -> YInt32 { return pixels[static_cast<std::size_t>(y + 2) * 20 + x + 3]; };

    const auto copy = resample({3, 2, 8, 8}, 20, pixels, 8, 8);
    for (YInt32 y = 0; y < 8; ++y)
        for (YInt32 x = 0; x < 8; ++x)
            ASSERT_EQ(p(x, y), copy[y][x]);

    const auto halved = resample({3, 2, 8, 8}, 20, pixels, 4, 4);
    EXPECT_EQ((p(2, 2) + p(3, 2) + p(2, 3) + p(3, 3) + 2) / 4, halved[1][1]);

    const auto quartered = resample({3, 2, 8, 8}, 20, pixels, 2, 2);
    YInt32 sum = 0;
    for (YInt32 y = 4; y < 8; ++y)
        for (YInt32 x = 0; x < 4; ++x)
            sum += p(x, y);
    EXPECT_EQ((sum + 8) / 16, quartered[1][0]);

    const auto doubled = resample({3, 2, 4, 4}, 20, pixels, 8, 8);
    EXPECT_EQ(p(0, 0), doubled[0][1]); // edge pixels are copied
    EXPECT_EQ(p(3, 2), doubled[5][7]);
    // Interior source pixel (1, 2): output (3, 5) is a = 1, b = 1.
    EXPECT_EQ((9 * p(1, 2) + 3 * p(1, 1) + 3 * p(0, 2) + p(0, 1) + 8) / 16, doubled[5][3]);
    // Output (2, 4) is a = 0, b = 0.
    EXPECT_EQ((9 * p(0, 1) + 3 * p(0, 2) + 3 * p(1, 1) + p(1, 2) + 8) / 16, doubled[4][2]);

    // Bilinear, 6 -> 5 columns and rows: output (1, 1) falls at 1.2 -> weight 51.
    const auto bilinear = resample({3, 2, 6, 6}, 20, pixels, 5, 5);
    const YInt32 f = 51;
    EXPECT_EQ((f * ((256 - f) * p(1, 2) + f * p(2, 2)) + (256 - f) * ((256 - f) * p(1, 1) + f * p(2, 1)) + 32768) /
                  65536,
              bilinear[1][1]);
    // Output (0, 0) falls exactly on a source pixel and still takes half of the next.
    EXPECT_EQ((128 * (128 * p(0, 1) + 128 * p(1, 1)) + 128 * (128 * p(0, 0) + 128 * p(1, 0)) + 32768) / 65536,
              bilinear[0][0]);
}

TEST(FingerImagePreparation, BilinearRowPositionsPast32Bits)
{
    // i x ch passes 2^31 for a tall crop: rows must still map inside it, in order.
    constexpr YInt32 ch = 50000, ph = 49999;
    const auto column = makePixels(1, ch, [](YInt32, YInt32 y) { return y * 255 / (ch - 1); });
    const auto out = resample({0, 0, 1, ch}, 1, column, 1, ph);
    for (YInt32 i = 1; i < ph; ++i)
        ASSERT_LE(out[i - 1][0], out[i][0]) << i;
    EXPECT_EQ(255, out[ph - 1][0]);
}

} // namespace

namespace {

TEST(FingerImagePreparation, CropIsCutWhereItsProcessingImagePassesTheCoordinateLimit)
{
    const struct {
        CropRectangle crop;
        YInt32 resolution, limit;
        YInt32 expectedCw, expectedCh;
    } cases[] = {
        {{0, 0, 6000, 300}, 1000, 2047, 4096, 300},        // 2048 processing columns at most
        {{100, 0, 6000, 300}, 1000, 2047, 3996, 300},      // offset 50: 1998 columns
        {{0, 20000, 300, 40000}, 500, 16383, 300, 0},      // starts past a palm's limit
        {{0, 0, 65535, 65535}, 50, 16383, 1638, 1638},     // low resolution, stretched tenfold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crop.cw << " x " << c.crop.ch << " at " << c.resolution);
        CropRectangle crop = c.crop;
        y::finger::CutCropToCoordinateLimit(&crop, c.resolution, c.resolution, 500, 500, c.limit);
        EXPECT_EQ(c.expectedCw, crop.cw);
        EXPECT_EQ(c.expectedCh, crop.ch);
        const auto g = y::finger::ToProcessingGeometry(crop, c.resolution, c.resolution, 500, 500);
        EXPECT_TRUE(g.pw == 0 || static_cast<std::int64_t>(g.offX) + g.pw <= c.limit + 1);
        EXPECT_TRUE(g.ph == 0 || static_cast<std::int64_t>(g.offY) + g.ph <= c.limit + 1);
    }
}

TEST(FingerImagePreparation, ExtensionToRecordPointsStaysInsideTheImage)
{
    // 1000 ppi: record unit X is pixel 2X.
    CropRectangle crop{100, 100, 50, 50};
    y::finger::ExtendCropToPoints(&crop, {{40, 60}, {90, 70}}, 1000, 1000, 400, 300);
    EXPECT_EQ(80, crop.x0);
    EXPECT_EQ(100, crop.y0);
    EXPECT_EQ(101, crop.cw); // 80 .. 180
    EXPECT_EQ(50, crop.ch);

    // A record from elsewhere with points far beyond the image.
    CropRectangle outside{10, 10, 20, 20};
    y::finger::ExtendCropToPoints(&outside, {{2000, 2000}}, 500, 500, 64, 48);
    EXPECT_EQ(10, outside.x0);
    EXPECT_EQ(10, outside.y0);
    EXPECT_EQ(54, outside.cw);
    EXPECT_EQ(38, outside.ch);

    // The empty crop of a uniform image sits past the bottom-right corner: it reaches
    // from the points to that corner.
    CropRectangle empty{64, 48, 0, 0};
    y::finger::ExtendCropToPoints(&empty, {{5, 6}, {20, 30}}, 500, 500, 64, 48);
    EXPECT_EQ(5, empty.x0);
    EXPECT_EQ(6, empty.y0);
    EXPECT_EQ(59, empty.cw);
    EXPECT_EQ(42, empty.ch);
}

TEST(FingerImagePreparation, CoordinatesRoundTripBetweenRecordAndProcessing)
{
    // 500 ppi processing with offset 7: record = processing + 7.
    EXPECT_EQ(107, y::finger::ProcessingToRecordCoordinate(100, 500, 7));
    EXPECT_EQ(100, y::finger::RecordToProcessingCoordinate(107, 500, 7));
    // Light geometry at 250 ppi: one processing pixel is two record units.
    EXPECT_EQ(214, y::finger::ProcessingToRecordCoordinate(100, 250, 7));
    EXPECT_EQ(100, y::finger::RecordToProcessingCoordinate(214, 250, 7));
    EXPECT_EQ(101, y::finger::RecordToProcessingCoordinate(215, 250, 7)); // 107.5 rounds up
    // 333 ppi: round((3 + 10) x 500 / 333) = round(19.52).
    EXPECT_EQ(20, y::finger::ProcessingToRecordCoordinate(10, 333, 3));
}

TEST(FingerImagePreparation, ReturnedImageIsWhiteOutsideTheCropAndNearestInside)
{
    y::ridges::RowImage processing;
    ASSERT_EQ(0, processing.allocate(2, 2));
    processing[0][0] = 0;
    processing[0][1] = 10;
    processing[1][0] = 20;
    processing[1][1] = 30;
    std::vector<YByte> image(8 * 6, 77);
    y::finger::WriteReturnedImage(2, 2, processing.rows(), {2, 1, 4, 4}, 8, 6, 8, image.data());
    const YByte expected[6][8] = {
        {255, 255, 255, 255, 255, 255, 255, 255}, {255, 255, 0, 0, 10, 10, 255, 255},
        {255, 255, 0, 0, 10, 10, 255, 255},       {255, 255, 20, 20, 30, 30, 255, 255},
        {255, 255, 20, 20, 30, 30, 255, 255},     {255, 255, 255, 255, 255, 255, 255, 255},
    };
    for (YInt32 y = 0; y < 6; ++y)
        for (YInt32 x = 0; x < 8; ++x)
            EXPECT_EQ(expected[y][x], image[y * 8 + x]) << x << ", " << y;
}

} // namespace

namespace {

FingerExtractor defaultExtractor(bool palm = false)
{
    FingerExtractor extractor{};
    extractor.isPalm = palm ? Y_TRUE : Y_FALSE;
    FingerExtractorSetDefaults(&extractor);
    return extractor;
}

// A white w x h image with ridges in the rectangle.
std::vector<YByte> printIn(YInt32 w, YInt32 h, const CropRectangle& area)
{
    return makePixels(w, h, [&](YInt32 x, YInt32 y) {
        return x >= area.x0 && x < area.x0 + area.cw && y >= area.y0 && y < area.y0 + area.ch ? ridge(x, y) : 255;
    });
}

TEST(FingerCropPlan, ImagesAtTheProcessingResolutionOrTwiceItTakeTheExactPaths)
{
    FingerExtractor extractor = defaultExtractor();
    const auto pixels = printIn(400, 300, {10, 20, 301, 200});

    // 1000 ppi: the 301-column print widens to 304 columns, 152 at 500 ppi.
    CropPlan plan = y::finger::PlanFingerCrop(extractor, 400, 300, 400, pixels.data(), 1000, 1000, nullptr);
    EXPECT_EQ(8, plan.crop.x0);
    EXPECT_EQ(304, plan.crop.cw);
    EXPECT_EQ(20, plan.crop.y0);
    EXPECT_EQ(200, plan.crop.ch);
    EXPECT_EQ(152, plan.normal.pw);
    EXPECT_EQ(100, plan.normal.ph);
    EXPECT_EQ(76, plan.light.pw);
    EXPECT_EQ(2047, plan.limit);

    // 500 ppi without Crop: the whole image, copied as it is.
    extractor.Crop = Y_FALSE;
    plan = y::finger::PlanFingerCrop(extractor, 400, 300, 400, pixels.data(), 500, 500, nullptr);
    EXPECT_EQ(0, plan.crop.x0);
    EXPECT_EQ(400, plan.crop.cw);
    EXPECT_EQ(400, plan.normal.pw);
    EXPECT_EQ(300, plan.normal.ph);
    EXPECT_EQ(200, plan.light.pw);
}

TEST(FingerCropPlan, AUniformImageLeavesNothingToProcess)
{
    const FingerExtractor extractor = defaultExtractor();
    const auto white = makePixels(200, 150, [](YInt32, YInt32) { return 255; });
    const CropPlan plan = y::finger::PlanFingerCrop(extractor, 200, 150, 200, white.data(), 500, 500, nullptr);
    EXPECT_EQ(0, plan.normal.pw);
    EXPECT_EQ(0, plan.normal.ph);
}

TEST(FingerCropPlan, UpdateExtendsToTheRecordAndLargeImagesStopAtTheLimit)
{
    const FingerExtractor extractor = defaultExtractor();
    const auto pixels = printIn(400, 300, {100, 100, 100, 100});
    const std::vector<y::finger::RecordPoint> points{{50, 60}, {1000, 1000}}; // the second off the image
    const CropPlan plan = y::finger::PlanFingerCrop(extractor, 400, 300, 400, pixels.data(), 500, 500, &points);
    EXPECT_EQ(50, plan.crop.x0);
    EXPECT_EQ(60, plan.crop.y0);
    EXPECT_EQ(350, plan.crop.cw);
    EXPECT_EQ(240, plan.crop.ch);

    // A 5000-pixel-wide finger image at 1000 ppi without Crop: 2048 processing columns.
    FingerExtractor whole = defaultExtractor();
    whole.Crop = Y_FALSE;
    const auto wide = makePixels(5000, 40, [](YInt32 x, YInt32 y) { return ridge(x, y); });
    const CropPlan cut = y::finger::PlanFingerCrop(whole, 5000, 40, 5000, wide.data(), 1000, 1000, nullptr);
    EXPECT_EQ(4096, cut.crop.cw);
    EXPECT_EQ(2048, cut.normal.pw);
    // A palm keeps it all.
    FingerExtractor palm = defaultExtractor(true);
    palm.Crop = Y_FALSE;
    EXPECT_EQ(5000, y::finger::PlanFingerCrop(palm, 5000, 40, 5000, wide.data(), 1000, 1000, nullptr).crop.cw);
}

TEST(FingerCropPlan, ResolutionsRoundHalfUp)
{
    EXPECT_EQ(500, y::finger::RoundedResolution(499.5f));
    EXPECT_EQ(499, y::finger::RoundedResolution(499.49f));
    EXPECT_EQ(1000, y::finger::RoundedResolution(1000.0f));
}

} // namespace

namespace {

TEST(FingerCropPlan, RecordPointsCoverEverySubRecordAndSingularPoint)
{
    ytest::TestFingerRecord record(400, 300);
    const YFingerMinutia main{10, 20, 1, 0, 0, 255, 255};
    const YFingerMinutia light{30, 40, 1, 0, 0, 255, 255};
    ASSERT_EQ(0, Y_LIST_ADD(record.record->subRecords[0].Minutiae, YFingerMinutia, &main));
    ASSERT_EQ(0, Y_LIST_ADD(record.record->subRecords[5].Minutiae, YFingerMinutia, &light));
    const YFingerCore core{50, 60, 0};
    const YFingerDelta delta{70, 80, 0, 0, 0};
    const YFingerDoubleCore doubleCore{90, 100};
    ASSERT_EQ(0, YFingerRecordAddCore(record.handle.get(), &core));
    ASSERT_EQ(0, YFingerRecordAddDelta(record.handle.get(), &delta));
    ASSERT_EQ(0, YFingerRecordAddDoubleCore(record.handle.get(), &doubleCore));

    const auto points = y::finger::CollectRecordPoints(*record.record);
    ASSERT_EQ(5u, points.size());
    const YInt32 expected[5][2] = {{10, 20}, {30, 40}, {50, 60}, {70, 80}, {90, 100}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(expected[i][0], points[i].x) << i;
        EXPECT_EQ(expected[i][1], points[i].y) << i;
    }
}

} // namespace
