// The finger extractor's update of a record from a new image: what it keeps, what it
// computes again, and which records it refuses.
#include "finger_extractor.h"

#include "core/YList.h"
#include "support/counting_allocator.h"

namespace {

using namespace ytest;

// Every feature position and type of a record: what an update must leave as it is.
struct Features {
    std::vector<YFingerMinutia> minutiae[YFINGERR_SUB_RECORD_COUNT];
    std::vector<YFingerCore> cores;
    std::vector<YFingerDelta> deltas;

    explicit Features(const YFingerRecord& record)
    {
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) minutiae[i] = MinutiaeOf(record.subRecords[i]);
        const auto* c = static_cast<const YFingerCore*>(record.Cores.Items);
        cores.assign(c, c + record.Cores.Count);
        const auto* d = static_cast<const YFingerDelta*>(record.Deltas.Items);
        deltas.assign(d, d + record.Deltas.Count);
    }
};

void ExpectSameFeatures(const Features& before, const YFingerRecord& after)
{
    const Features now(after);
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) EXPECT_EQ(before.minutiae[i], now.minutiae[i]) << i;
    EXPECT_EQ(before.cores, now.cores);
    EXPECT_EQ(before.deltas, now.deltas);
}

Object RecordOfProduct(YUInt16 productType)
{
    HYFingerRecord created = nullptr;
    EXPECT_EQ(YFingerRecordCreate(500, 500, 500, 500, 0, &created), 0);
    Object record(created);
    EXPECT_EQ(YFingerRecordSetCbeffProductType(created, productType), 0);
    return record;
}

TEST(FingerUpdate, RefusesRecordsNotMadeByTheNormalExtractor)
{
    const Object extractor = MakeFingerExtractor();
    const Image image = WhiteImage(100, 100, 500);
    for (const YUInt16 productType : {512, 0}) {
        SCOPED_TRACE(productType);
        const Object record = RecordOfProduct(productType);
        EXPECT_Y_ERROR(YFingerExtractorUpdateRecord(extractor.get(), image.get(), record.get()), -10,
                       L"Invalid argument");
    }
    const Object record = RecordOfProduct(256);
    EXPECT_EQ(YFingerExtractorUpdateRecord(extractor.get(), image.get(), record.get()), 0);
    EXPECT_Y_ERROR(YFingerExtractorUpdateRecord(extractor.get(), nullptr, record.get()), -11, L"hImage is NULL",
                   L"hImage");
    const Image lowResolution = WhiteImage(100, 100, 49.9f);
    EXPECT_Y_ERROR(YFingerExtractorUpdateRecord(extractor.get(), lowResolution.get(), record.get()), -10,
                   L"The specified hImage horz or vert resolution is less than minimal acceptable value", L"hImage");
    const Object palm = MakeFingerExtractor(true);
    EXPECT_EQ(YFingerExtractorUpdateRecord(palm.get(), image.get(), record.get()), -10);
    EXPECT_TRUE(
        hasError(-10, L"The specified hRecord is non-palm and the specified hExtractor is palm or vice versa"));
}

// A record from elsewhere whose features lie partly outside the new image, processed at
// 250 ppi: the crop stays inside the image, and every feature keeps its stored
// position, although the coarser processing grid cannot hold odd positions and the
// processing images cannot hold the far ones.
TEST(FingerUpdate, FeaturesOutsideTheImageKeepTheirPositions)
{
    const Object extractor = MakeFingerExtractor();
    SettingsOf(extractor).ProcHorzResolution = 250;
    SettingsOf(extractor).ProcVertResolution = 250;
    HYFingerRecord created = nullptr;
    ASSERT_EQ(YFingerRecordCreate(2000, 2000, 500, 500, 0, &created), 0);
    const Object record(created);
    ASSERT_EQ(YFingerRecordSetCbeffProductType(created, 256), 0);
    RecordOf(record).subRecordFlags = 31;
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        const YFingerMinutia near{21, 31, 1, 10, 0, 255, 255};
        const YFingerMinutia far{1901, 1701, 2, 200, 0, 255, 255};
        ASSERT_EQ(Y_LIST_ADD(RecordOf(record).subRecords[i].Minutiae, YFingerMinutia, &near), 0);
        ASSERT_EQ(Y_LIST_ADD(RecordOf(record).subRecords[i].Minutiae, YFingerMinutia, &far), 0);
    }
    const YFingerCore core{1501, 1603, 3};
    ASSERT_EQ(Y_LIST_ADD(RecordOf(record).Cores, YFingerCore, &core), 0);
    const Features before(RecordOf(record));

    // 160 x 160 pixels at 600 ppi: the crop reaches from the near minutia to the corner.
    const Image image = WhiteImage(160, 160, 600);
    ASSERT_EQ(YFingerExtractorUpdateRecord(extractor.get(), image.get(), record.get()), 0);
    ExpectSameFeatures(before, RecordOf(record));
    EXPECT_EQ(RecordOf(record).subRecordFlags, 0);
    EXPECT_EQ(RecordOf(record).quality, 255);
    for (const YFingerSubRecord& subRecord : RecordOf(record).subRecords) EXPECT_EQ(subRecord.quality, 255);
    EXPECT_EQ(RecordOf(record).ridgeCountsType, yfrctEightNeighborsWithIndexes);
}

// An update from another impression of the print, at another resolution, keeps every
// minutia and singular point exactly, recomputes G and the ridge counts, and leaves the
// main sub-record alone in the saved form.
TEST(FingerUpdate, AnotherImpressionKeepsEveryFeatureExactly)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Object extractor = MakeFingerExtractor();
    const Extraction made = Extract(extractor, ImageOf(LoopImpression(500)));
    ASSERT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED);
    const Features before(RecordOf(made.record));
    ASSERT_GT(before.minutiae[yfsrSubRecord].size(), 10u);

    const Impression other = LoopImpression(600, 2);
    ASSERT_EQ(YFingerExtractorUpdateRecord(extractor.get(), ImageOf(other).get(), made.record.get()), 0);
    const YFingerRecord& record = RecordOf(made.record);
    ExpectSameFeatures(before, record);
    EXPECT_EQ(record.subRecordFlags, 0);
    EXPECT_EQ(record.quality, 255);
    EXPECT_NE(record.g, 255);
    EXPECT_EQ(record.ridgeCountsType, yfrctEightNeighborsWithIndexes);
    // Ridges counted to the neighbours again.
    const YFingerSubRecord& main = record.subRecords[yfsrSubRecord];
    int counted = 0;
    for (YInt32 i = 0; i < main.MinutiaeNeighbors.Count; ++i) {
        const YFingerMinutiaNeighbors& list = y::templates::neighborListsOf(main)[i];
        for (YInt32 k = 0; k < list.count; ++k) counted += list.entries[k].ridgeCount != 255;
    }
    EXPECT_GT(counted, main.Minutiae.Count);
    YSizeType size = 0;
    EXPECT_EQ(YFingerRecordGetSize(made.record.get(), 0, &size), 0);
}

// A record read without copying its minutiae, and an extractor that would merge the
// types of twin sub-records: the update still works on every stored minutia and adds
// none.
TEST(FingerUpdate, LazilyReadRecordsAndMinutiaTypeMergesKeepTheirMinutiae)
{
    SKIP_EXTRACTION_UNDER_SANITIZERS();
    const Object extractor = MakeFingerExtractor();
    SettingsOf(extractor).UseQuality = Y_FALSE;
    SettingsOf(extractor).UseSubRecordQualities = Y_FALSE;
    const Extraction made = Extract(extractor, ImageOf(LoopImpression(500)));
    ASSERT_EQ(made.status, YFINGEREX_STATUS_EXTRACTED);
    YSizeType size = 0;
    ASSERT_EQ(YFingerRecordGetSize(made.record.get(), 0, &size), 0);
    std::vector<YByte> saved(size);
    ASSERT_EQ(YFingerRecordSaveToMemory(made.record.get(), saved.data(), size, 0, &size), 0);

    HYFingerRecord read = nullptr;
    ASSERT_EQ(YFingerRecordCreateFromMemory(saved.data(), size, ytfNoCopy, nullptr, &read), 0);
    const Object lazy(read);
    ASSERT_EQ(RecordOf(lazy).subRecords[yfsrSubRecord].decoded, Y_FALSE);
    SettingsOf(extractor).ExtractMinutiaType = YFINGEREX_MINUTIA_TYPE_END;
    ASSERT_EQ(YFingerExtractorUpdateRecord(extractor.get(), ImageOf(LoopImpression(500, 3)).get(), lazy.get()), 0);
    ExpectSameFeatures(Features(RecordOf(made.record)), RecordOf(lazy));
}

} // namespace

namespace {

using namespace ytest;

// Memory running out at any point of an update fails the call and leaves the caller's
// features where they were; at any point of an extraction it fails the call and hands
// out nothing. The sanitizer build shows that nothing leaks on the way out.
TEST(FingerUpdate, RunningOutOfMemoryLosesNothing)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const Object extractor = MakeFingerExtractor();
    // At 250 ppi the processing images cannot hold the minutia's odd position.
    SettingsOf(extractor).ProcHorzResolution = 250;
    SettingsOf(extractor).ProcVertResolution = 250;
    SettingsOf(extractor).Crop = Y_FALSE;
    SettingsOf(extractor).MinMinutiaCount = 0;
    SettingsOf(extractor).QualityThreshold = 0;
    const Image image = WhiteImage(80, 80, 500);
    const Object record = RecordOfProduct(256);
    const YFingerMinutia minutia{31, 17, 1, 10, 0, 255, 255};
    ASSERT_EQ(Y_LIST_ADD(RecordOf(record).subRecords[yfsrSubRecord].Minutiae, YFingerMinutia, &minutia), 0);
    const YFingerMinutiaNeighbors empty = y::templates::emptyNeighborList();
    ASSERT_EQ(Y_LIST_ADD(RecordOf(record).subRecords[yfsrSubRecord].MinutiaeNeighbors, YFingerMinutiaNeighbors, &empty),
              0);
    const Features before(RecordOf(record));
    // Every allocation early on, then more and more sparsely up to the end.
    bool updated = false, extracted = false;
    for (std::size_t successes = 0; !(updated && extracted); successes += 1 + successes / 16) {
        SCOPED_TRACE(successes);
        if (!updated) {
            AllocationFailure failure(successes);
            const YResult result = YFingerExtractorUpdateRecord(extractor.get(), image.get(), record.get());
            updated = !failure.failed();
            if (!updated) {
                EXPECT_EQ(result, -4);
            }
        }
        ExpectSameFeatures(before, RecordOf(record));
        if (!extracted) {
            Extraction made;
            {
                AllocationFailure failure(successes);
                made = Extract(extractor, image);
                extracted = !failure.failed();
            }
            // A failed allocation that a stage works around still gives a record.
            EXPECT_TRUE(made.result == 0 || made.result == -4) << made.result;
            EXPECT_EQ(made.record != nullptr, made.result == 0);
        }
    }
}

} // namespace
