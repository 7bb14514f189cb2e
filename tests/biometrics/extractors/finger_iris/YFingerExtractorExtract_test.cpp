// The finger extractor's extraction: statuses, the record it fills, the sub-records and
// qualities each setting leaves, the image it hands back, and prints at several
// resolutions landing in the same record units.
#include "biometrics/extractors/finger_iris/FingerExtractionDriver.h"
#include "finger_extractor.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace ytest;

// A minutia found within 8 record units of a truth minutia (in impression pixels, here
// turned into record units) counts as found.
double RecallInRecordUnits(const Impression& impression, const YFingerSubRecord& found)
{
    const double scale = 500.0 / impression.resolution;
    int hits = 0;
    for (const MinutiaTruth& t : impression.minutiae) {
        bool hit = false;
        for (const YFingerMinutia& m : MinutiaeOf(found))
            hit = hit || std::hypot(t.x * scale - m.x, t.y * scale - m.y) <= 8;
        hits += hit;
    }
    return impression.minutiae.empty() ? 0 : double(hits) / double(impression.minutiae.size());
}

TEST(FingerExtract, AWhiteImageGivesStatus90AndNoRecord)
{
    const Object extractor = MakeFingerExtractor();
    const Image white = WhiteImage(300, 300, 500);
    Extraction made = Extract(extractor, white);
    EXPECT_EQ(made.result, 0);
    EXPECT_EQ(made.status, YFINGEREX_STATUS_TOO_FEW_MINUTIAE);
    EXPECT_EQ(made.record, nullptr);

    // Asking for no minutiae, the empty print is a record.
    SettingsOf(extractor).MinMinutiaCount = 0;
    SettingsOf(extractor).UseQuality = Y_FALSE;
    SettingsOf(extractor).UseSubRecordQualities = Y_FALSE;
    made = Extract(extractor, white, 3, 1);
    ASSERT_EQ(made.result, 0);
    EXPECT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED);
    ASSERT_NE(made.record, nullptr);
    const YFingerRecord& record = RecordOf(made.record);
    EXPECT_EQ(record.subRecords[yfsrSubRecord].Minutiae.Count, 0);
    EXPECT_EQ(record.cbeffProductType, 256);
    EXPECT_EQ(record.subRecordFlags, 31);
    EXPECT_EQ(record.quality, 255);
    EXPECT_EQ(record.position, 3);
    EXPECT_EQ(record.impressionType, 1);
    EXPECT_EQ(record.width, 300);
    EXPECT_EQ(record.ridgeCountsType, yfrctEightNeighborsWithIndexes);
}

TEST(FingerExtract, ARecordQualityBelowTheThresholdGivesStatus100)
{
    // An empty record compares with nothing: its quality is 0.
    const Object extractor = MakeFingerExtractor();
    SettingsOf(extractor).MinMinutiaCount = 0;
    const Image white = WhiteImage(100, 100, 500);
    const Extraction poor = Extract(extractor, white);
    EXPECT_EQ(poor.result, 0);
    EXPECT_EQ(poor.status, YFINGEREX_STATUS_POOR_QUALITY);
    EXPECT_EQ(poor.record, nullptr);
    SettingsOf(extractor).QualityThreshold = 0;
    const Extraction made = Extract(extractor, white);
    ASSERT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED);
    EXPECT_EQ(RecordOf(made.record).quality, 0);
    // The mask of the asked size after the comparison.
    EXPECT_EQ(RecordOf(made.record).subRecordFlags, 31);
}

TEST(FingerExtract, ResolutionsAtTheLimitsAreTakenAndRoundedIntoTheRecord)
{
    const Object extractor = MakeFingerExtractor();
    SettingsOf(extractor).MinMinutiaCount = 0;
    SettingsOf(extractor).UseQuality = Y_FALSE;
    SettingsOf(extractor).UseSubRecordQualities = Y_FALSE;
    for (const YSingle resolution : {50.0f, 5000.0f, 499.5f}) {
        SCOPED_TRACE(resolution);
        const Extraction made = Extract(extractor, WhiteImage(40, 30, resolution));
        ASSERT_EQ(made.result, 0);
        ASSERT_NE(made.record, nullptr);
        EXPECT_EQ(RecordOf(made.record).horzResolution, YUInt16(std::floor(resolution + 0.5f)));
        EXPECT_EQ(RecordOf(made.record).vertResolution, YUInt16(std::floor(resolution + 0.5f)));
    }
}

TEST(FingerExtract, APalmExtractorMakesPalmRecords)
{
    const Object extractor = MakeFingerExtractor(true);
    SettingsOf(extractor).MinMinutiaCount = 0;
    const Extraction made = Extract(extractor, WhiteImage(64, 64, 500), 25, 12);
    ASSERT_EQ(made.result, 0);
    ASSERT_NE(made.record, nullptr);
    EXPECT_EQ(RecordOf(made.record).impressionType, 12);
    EXPECT_EQ(RecordOf(made.record).position, 25);
    // The palm defaults: the main sub-record alone, no qualities.
    EXPECT_EQ(RecordOf(made.record).subRecordFlags, 0);
    EXPECT_EQ(RecordOf(made.record).quality, 255);
}

TEST(FingerExtract, RefusesBadArgumentsBeforeMakingAnything)
{
    const Object finger = MakeFingerExtractor();
    const Image image = WhiteImage(40, 40, 500);
    YExtractionStatus status = yesNone;
    HYFingerRecord record = reinterpret_cast<HYFingerRecord>(&status); // must become NULL only on success
    const Image lowResolution = WhiteImage(40, 40, 49.9f);
    EXPECT_Y_ERROR(YFingerExtractorExtract(finger.get(), lowResolution.get(), 0, 0, &status, &record), -10,
                   L"The specified hImage horz or vert resolution is less than minimal acceptable value", L"hImage");
    EXPECT_Y_ERROR(YFingerExtractorExtract(finger.get(), image.get(), 0, 0, nullptr, &record), -11,
                   L"pExtractionStatus is NULL", L"pExtractionStatus");
    EXPECT_Y_ERROR(YFingerExtractorExtract(finger.get(), image.get(), 11, 2, &status, &record), -10,
                   L"position is invalid", L"position");
    EXPECT_EQ(YFingerExtractorExtract(finger.get(), image.get(), 20, 10, &status, &record), -10);
    EXPECT_TRUE(hasError(
        -10, L"The specified impressionType is non-palm and the specified hExtractor is palm or vice versa"));
    const Image tooWide = WhiteImage(65536, 1, 500);
    EXPECT_Y_ERROR(YFingerExtractorExtract(finger.get(), tooWide.get(), 0, 0, &status, &record), -10,
                   L"The specified hImage width or height is greater than Y_USHORT_MAX", L"hImage");
    EXPECT_EQ(YFingerExtractorExtract(finger.get(), image.get(), 0, 0, &status, &record), 0);
    EXPECT_EQ(record, nullptr);
}

TEST(FingerExtractionDriver, ChecksItsHandlesAndTheStatusPointer)
{
    const Object extractor = MakeFingerExtractor();
    const Image image = WhiteImage(40, 40, 500);
    HYFingerRecord created = nullptr;
    ASSERT_EQ(YFingerRecordCreate(40, 40, 500, 500, 0, &created), 0);
    const Object record(created);
    YExtractionStatus status = yesNone;
    using y::finger::ExtractOrUpdateRecord;
    EXPECT_Y_ERROR(ExtractOrUpdateRecord(image.get(), nullptr, record.get(), false, &status), -11,
                   L"hExtractor is NULL", L"hExtractor");
    EXPECT_Y_ERROR(ExtractOrUpdateRecord(image.get(), record.get(), record.get(), false, &status), -10,
                   L"hExtractor type is not the one that is expected", L"hExtractor");
    EXPECT_Y_ERROR(ExtractOrUpdateRecord(image.get(), extractor.get(), nullptr, false, &status), -11,
                   L"hRecord is NULL", L"hRecord");
    EXPECT_Y_ERROR(ExtractOrUpdateRecord(image.get(), extractor.get(), record.get(), false, nullptr), -11,
                   L"pExtractionStatus is NULL", L"pExtractionStatus");
    // An update writes no status.
    RecordOf(record).cbeffProductType = 256;
    EXPECT_EQ(ExtractOrUpdateRecord(image.get(), extractor.get(), record.get(), true, nullptr), 0);
}

// Prints at 500 (plain copy), 1000 (2 x 2 means), 250 (the half-size interpolation) and
// 600 ppi (bilinear) all come out in record units of 1/500 inch, with every sub-record
// of the Large size.
TEST(FingerExtract, PrintsAtEveryResolutionLandInRecordUnits)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Object extractor = MakeFingerExtractor();
    for (const int resolution : {500, 1000, 250, 600}) {
        SCOPED_TRACE(resolution);
        const Impression impression = LoopImpression(resolution);
        const Extraction made = Extract(extractor, ImageOf(impression));
        ASSERT_EQ(made.result, 0);
        ASSERT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED);
        const YFingerRecord& record = RecordOf(made.record);
        EXPECT_EQ(record.horzResolution, resolution);
        EXPECT_EQ(record.width, impression.width);
        EXPECT_EQ(record.subRecordFlags, 31);
        for (const YFingerSubRecord& subRecord : record.subRecords) {
            EXPECT_GT(subRecord.Minutiae.Count, 10);
            EXPECT_LE(subRecord.quality, 255);
        }
        EXPECT_GE(record.quality, 100);
        EXPECT_EQ(record.ridgeCountsType, yfrctEightNeighborsWithIndexes);
        EXPECT_EQ(record.minutiaFormat, yfmfCurvature | yfmfG);
        EXPECT_GE(RecallInRecordUnits(impression, record.subRecords[yfsrSubRecord]), resolution == 250 ? 0.5 : 0.7);
        EXPECT_GE(RecallInRecordUnits(impression, record.subRecords[yfsrLightSubRecord]), 0.4);
        EXPECT_FALSE(record.Cores.Count == 0 && record.Deltas.Count == 0);
    }
}

// Without the crop, a 1000-ppi print is the 2 x 2 means of its pixels at 500 ppi: the
// normal pass finds the same features in the same record units. (The light pass reads
// 4 x 4 means of the one and 2 x 2 means of the other, which round apart.)
TEST(FingerExtract, TwiceTheResolutionIsTheMeanOfItsBlocks)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Impression fine = LoopImpression(1000);
    const int w = fine.width / 2, h = fine.height / 2;
    std::vector<uint8_t> means(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto at = [&](int dx, int dy) {
                return int(fine.pixels[std::size_t(2 * y + dy) * std::size_t(fine.width) + std::size_t(2 * x + dx)]);
            };
            means[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
        }
    const Object extractor = MakeFingerExtractor();
    SettingsOf(extractor).Crop = Y_FALSE;
    const Extraction atFine = Extract(extractor, GrayImage(2 * w, 2 * h, [&] {
        std::vector<uint8_t> even(std::size_t(4) * std::size_t(w) * std::size_t(h));
        for (int y = 0; y < 2 * h; ++y)
            std::copy_n(fine.pixels.begin() + std::ptrdiff_t(y) * fine.width, 2 * w,
                        even.begin() + std::ptrdiff_t(y) * 2 * w);
        return even;
    }(), 1000));
    const Extraction atHalf = Extract(extractor, GrayImage(w, h, means, 500));
    ASSERT_EQ(atFine.status, YFINGEREX_STATUS_EXTRACTED);
    ASSERT_EQ(atHalf.status, YFINGEREX_STATUS_EXTRACTED);
    for (int i = yfsrSubRecord; i < yfsrLightSubRecord; ++i)
        EXPECT_EQ(MinutiaeOf(RecordOf(atFine.record).subRecords[i]), MinutiaeOf(RecordOf(atHalf.record).subRecords[i]))
            << i;
    EXPECT_EQ(RecordOf(atFine.record).g, RecordOf(atHalf.record).g);
    EXPECT_EQ(RecordOf(atFine.record).Cores.Count, RecordOf(atHalf.record).Cores.Count);
    EXPECT_EQ(RecordOf(atFine.record).width, 2 * w);
    EXPECT_EQ(RecordOf(atHalf.record).width, w);
}

// Small with qualities extracts and compares all six sub-records, as Large does, and
// saves the main one alone.
TEST(FingerExtract, SmallWithQualitiesComparesAllSixButKeepsTheMainSubRecord)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Impression impression = LoopImpression(500);
    const Object extractor = MakeFingerExtractor();
    const Extraction large = Extract(extractor, ImageOf(impression));
    SettingsOf(extractor).TemplateSize = YFINGEREX_TEMPLATE_SIZE_SMALL;
    const Extraction small = Extract(extractor, ImageOf(impression));
    ASSERT_EQ(large.status, YFINGEREX_STATUS_EXTRACTED);
    ASSERT_EQ(small.status, YFINGEREX_STATUS_EXTRACTED);
    EXPECT_EQ(RecordOf(small.record).subRecordFlags, 0);
    EXPECT_EQ(RecordOf(small.record).quality, RecordOf(large.record).quality);
    EXPECT_EQ(RecordOf(small.record).subRecords[yfsrSubRecord].quality,
              RecordOf(large.record).subRecords[yfsrSubRecord].quality);
    YBool isSmall = Y_FALSE;
    EXPECT_EQ(YFingerExtractorIsSmallRecord(small.record.get(), &isSmall), 0);
    EXPECT_EQ(isSmall, Y_TRUE);

    // Without the self-comparison Small runs the normal pass's main sub-record alone.
    SettingsOf(extractor).UseQuality = Y_FALSE;
    SettingsOf(extractor).UseSubRecordQualities = Y_FALSE;
    const Extraction plain = Extract(extractor, ImageOf(impression));
    ASSERT_EQ(plain.status, YFINGEREX_STATUS_EXTRACTED);
    EXPECT_EQ(RecordOf(plain.record).subRecordFlags, 0);
    EXPECT_EQ(RecordOf(plain.record).subRecords[yfsrLightSubRecord].Minutiae.Count, 0);
    EXPECT_EQ(RecordOf(plain.record).quality, 255);
    EXPECT_EQ(MinutiaeOf(RecordOf(plain.record).subRecords[yfsrSubRecord]),
              MinutiaeOf(RecordOf(large.record).subRecords[yfsrSubRecord]));
}

TEST(FingerExtract, TemplateSizesKeepTheirSubRecordsAndMinMinutiaCountGivesStatus90)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Impression impression = LoopImpression(500);
    const Object extractor = MakeFingerExtractor();
    for (const auto& [size, mask] : {std::pair{64, 1}, {128, 7}}) {
        SettingsOf(extractor).TemplateSize = size;
        const Extraction made = Extract(extractor, ImageOf(impression));
        ASSERT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED) << size;
        EXPECT_EQ(RecordOf(made.record).subRecordFlags, mask) << size;
        EXPECT_EQ(RecordOf(made.record).subRecords[yfsrLightSubRecord].Minutiae.Count, 0) << size;
    }
    SettingsOf(extractor).MinMinutiaCount = 255;
    EXPECT_EQ(Extract(extractor, ImageOf(impression)).status, YFINGEREX_STATUS_TOO_FEW_MINUTIAE);
}

// The bounding box of the pixels other than 255.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box NonWhiteBox(const Image& image)
{
    const YImage& fields = fieldsOf(image);
    Box box;
    for (YUInt32 y = 0; y < fields.height; ++y)
        for (YUInt32 x = 0; x < fields.width; ++x)
            if (rowBytes(image, y)[x] != 255) {
                box.left = std::min(box.left, int(x));
                box.right = std::max(box.right, int(x));
                box.top = std::min(box.top, int(y));
                box.bottom = std::max(box.bottom, int(y));
            }
    return box;
}

TEST(FingerExtract, HandsBackTheBinarisedPrintInsideTheCropAndWhiteOutside)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Impression impression = LoopImpression(500);
    const Object extractor = MakeFingerExtractor();
    SettingsOf(extractor).UseQuality = Y_FALSE;
    SettingsOf(extractor).UseSubRecordQualities = Y_FALSE;

    SettingsOf(extractor).ReturnedImage = YFINGEREX_RETURNED_IMAGE_NONE;
    const Image untouched = ImageOf(impression);
    ASSERT_EQ(Extract(extractor, untouched).status, YFINGEREX_STATUS_EXTRACTED);
    EXPECT_EQ(pixelsOf(untouched), pixelsOf(ImageOf(impression)));

    SettingsOf(extractor).ReturnedImage = YFINGEREX_RETURNED_IMAGE_BINARIZED;
    const Image binarised = ImageOf(impression);
    ASSERT_EQ(Extract(extractor, binarised).status, YFINGEREX_STATUS_EXTRACTED);
    long black = 0;
    for (const auto& row : pixelsOf(binarised))
        for (const YByte value : row) {
            EXPECT_TRUE(value == 0 || value == 255) << int(value);
            black += value == 0;
        }
    const long area = long(impression.width) * impression.height;
    EXPECT_GT(black, area / 8);
    EXPECT_LT(black, area * 2 / 3);

    SettingsOf(extractor).ReturnedImage = YFINGEREX_RETURNED_IMAGE_SKELETONIZED;
    const Image skeleton = ImageOf(impression);
    ASSERT_EQ(Extract(extractor, skeleton).status, YFINGEREX_STATUS_EXTRACTED);
    long skeletonBlack = 0;
    for (const auto& row : pixelsOf(skeleton))
        skeletonBlack += std::count(row.begin(), row.end(), YByte(0));
    EXPECT_GT(skeletonBlack, 0);
    EXPECT_LT(skeletonBlack, black / 2);
}

// The print's textured area cut to an allowed 200 x 200 pixels: a 250 x 600 area keeps
// about 200 x 200 pixels, a 150 x 600 one about 150 x 267 (the same area), in a window
// placed on the ridges whose shape the texture search picks.
TEST(FingerExtract, MaxCroppedSizeKeepsAWindowOfTheAllowedArea)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Impression impression = LoopImpression(500);
    const Object extractor = MakeFingerExtractor();
    FingerExtractor& settings = SettingsOf(extractor);
    settings.MaxCroppedWidth = 200;
    settings.MaxCroppedHeight = 200;
    settings.UseQuality = Y_FALSE;
    settings.UseSubRecordQualities = Y_FALSE;
    settings.MinMinutiaCount = 0;
    const struct {
        int areaWidth, areaHeight, keptWidth, keptHeight;
    } cases[] = {{250, 600, 200, 200}, {150, 600, 150, 267}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.areaWidth);
        // The print's ridges tiled over the area, in a white 400 x 700 image.
        const int w = 400, h = 700, left = 60, top = 50;
        std::vector<uint8_t> pixels(std::size_t(w) * h, 255);
        for (int y = 0; y < c.areaHeight; ++y)
            for (int x = 0; x < c.areaWidth; ++x)
                pixels[std::size_t(top + y) * w + std::size_t(left + x)] =
                    impression.pixels[std::size_t(150 + y % 200) * std::size_t(impression.width) + std::size_t(150 + x)];
        const Image image = GrayImage(w, h, pixels, 500);
        ASSERT_EQ(Extract(extractor, image).result, 0);
        const Box box = NonWhiteBox(image);
        EXPECT_GE(box.left, left);
        EXPECT_GE(box.top, top);
        EXPECT_LT(box.right, left + c.areaWidth);
        EXPECT_LT(box.bottom, top + c.areaHeight);
        const double kept = double(box.right + 1 - box.left) * double(box.bottom + 1 - box.top);
        EXPECT_LE(kept, 1.05 * c.keptWidth * c.keptHeight);
        EXPECT_GE(kept, 0.85 * c.keptWidth * c.keptHeight);
    }
}


// A corner of a print small enough for the sanitizer build: every stage runs, for a
// finger and for a palm extractor whose blocked values are enabled, and the record
// updates from the same image without moving a feature.
TEST(FingerExtract, EveryStageRunsOnASmallPrint)
{
    const int w = 128, h = 128;
    const std::vector<uint8_t> pixels = PrintCorner(LoopImpression(500), w, h, 180, 180);
    for (const bool palm : {false, true}) {
        SCOPED_TRACE(palm ? "palm" : "finger");
        const Object extractor = MakeFingerExtractor(palm);
        FingerExtractor& settings = SettingsOf(extractor);
        settings.EnableBlockedParams = Y_TRUE;
        settings.TemplateSize = YFINGEREX_TEMPLATE_SIZE_LARGE;
        settings.UseQuality = Y_TRUE;
        settings.UseSubRecordQualities = Y_TRUE;
        settings.ExtractQualities = Y_TRUE;
        settings.MinMinutiaCount = 5;
        settings.QualityThreshold = 0;
        const Image image = GrayImage(w, h, pixels, 500);
        const Extraction made = palm ? Extract(extractor, image, 20, 10) : Extract(extractor, image);
        ASSERT_EQ(made.result, 0);
        ASSERT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED);
        const YFingerRecord& record = RecordOf(made.record);
        EXPECT_EQ(record.subRecordFlags, 31);
        EXPECT_GT(record.subRecords[yfsrLightSubRecord].Minutiae.Count, 0);
        EXPECT_EQ(record.minutiaFormat, yfmfQuality | yfmfCurvature | yfmfG);
        const std::vector<YFingerMinutia> before = MinutiaeOf(record.subRecords[yfsrSubRecord]);
        ASSERT_EQ(YFingerExtractorUpdateRecord(extractor.get(), GrayImage(w, h, pixels, 500).get(), made.record.get()),
                  0);
        EXPECT_EQ(MinutiaeOf(record.subRecords[yfsrSubRecord]), before);
    }
}


// Neighbour entries name minutiae of their own sub-record.
bool NeighborsInRange(const YFingerSubRecord& subRecord)
{
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
        const YFingerMinutiaNeighbors& list = y::templates::neighborListsOf(subRecord)[i];
        for (YInt32 k = 0; k < list.count; ++k)
            if (y::templates::plainNeighborIndex(list.entries[k].index) >= subRecord.Minutiae.Count) return false;
    }
    return true;
}

// With a minutia type, the twins of a sub-record exchange minutiae and are filtered and
// truncated afterwards; a sub-record whose twin the template size leaves out is filtered
// and truncated as it is found, and the exchanged lists name minutiae that exist.
TEST(FingerExtract, AMinutiaTypeKeepsEverySubRecordWithinItsLimits)
{
    const Impression impression = LoopImpression(500);
    const std::vector<uint8_t> pixels = PrintCorner(impression, 128, 128, 180, 180);
    for (const YInt32 templateSize : {YFINGEREX_TEMPLATE_SIZE_SMALL, YFINGEREX_TEMPLATE_SIZE_LARGE}) {
        SCOPED_TRACE(templateSize);
        const Object extractor = MakeFingerExtractor();
        FingerExtractor& settings = SettingsOf(extractor);
        settings.ExtractMinutiaType = YFINGEREX_MINUTIA_TYPE_END;
        settings.TemplateSize = templateSize;
        settings.UseQuality = Y_FALSE;
        settings.UseSubRecordQualities = Y_FALSE;
        settings.MaxMinutiaCount = 6;
        settings.MinMinutiaCount = 1;
        const Extraction made = Extract(extractor, GrayImage(128, 128, pixels, 500));
        ASSERT_EQ(made.result, 0);
        ASSERT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED);
        for (const YFingerSubRecord& subRecord : RecordOf(made.record).subRecords) {
            EXPECT_LE(subRecord.Minutiae.Count, 6);
            EXPECT_TRUE(NeighborsInRange(subRecord));
        }
        YSizeType size = 0;
        EXPECT_EQ(YFingerRecordGetSize(made.record.get(), 0, &size), 0);
    }
}


// A 24 x 24 corner of a print at 50 ppi processed at 1500 ppi: a minutia in the right
// half of the last image column rounds to a record position the image does not hold.
// It is kept at the image's last position, and the record saves.
TEST(FingerExtract, FeaturesAtTheImagesEdgeStayInsideIt)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Object extractor = MakeFingerExtractor();
    FingerExtractor& settings = SettingsOf(extractor);
    settings.ProcHorzResolution = 1500;
    settings.ProcVertResolution = 1500;
    settings.Crop = Y_FALSE;
    settings.TemplateSize = YFINGEREX_TEMPLATE_SIZE_SMALL;
    settings.UseQuality = Y_FALSE;
    settings.UseSubRecordQualities = Y_FALSE;
    settings.MinMinutiaCount = 0;
    const Extraction made = Extract(extractor, GrayImage(24, 24, PrintCorner(LoopImpression(500), 24, 24, 210, 294), 50));
    ASSERT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED);
    const YFingerRecord& record = RecordOf(made.record);
    bool atTheEdge = false;
    for (const YFingerMinutia& minutia : MinutiaeOf(record.subRecords[yfsrSubRecord])) {
        EXPECT_TRUE(y::templates::minutiaValid(record, minutia)) << minutia.x << ", " << minutia.y;
        atTheEdge = atTheEdge || minutia.x == 234; // the last position inside 24 pixels at 50 ppi
    }
    EXPECT_TRUE(atTheEdge);
    YSizeType size = 0;
    ASSERT_EQ(YFingerRecordGetSize(made.record.get(), 0, &size), 0);
    std::vector<YByte> saved(size);
    EXPECT_EQ(YFingerRecordSaveToMemory(made.record.get(), saved.data(), size, 0, &size), 0);
}

} // namespace
