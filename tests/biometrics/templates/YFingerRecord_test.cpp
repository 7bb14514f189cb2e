/*
 * Covers the life of a finger record: the values it is created with, the checks on its handle,
 * cloning and the storage of its grid of block orientations. Most tests go through the C interface
 * and then compare the record's own fields, since sharing of memory and ownership cannot be seen
 * from outside. A record owns its sub-records, lists and grid, and the clone tests hold it to that
 * by comparing pointers as well as contents and by reading the clone after its source has been
 * released.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <cstring>
#include <vector>

namespace {

using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;

// The kind decides the starting position and impression type: 0 and 0 for a finger, 20 and 10 for
// a palm, which are the lowest values a palm takes. Of the template flags only the three for
// refill, reuse and unbounded coordinates leave a mark on the record; ytfNoCopy and ytfSkipGs in
// the third row set none of the fields compared here.
TEST(YFingerRecord, CreationDefaultsFollowTheKindAndKeepThreeFlags)
{
    const struct {
        YBool isPalm;
        YTemplateFlags flags;
        YInt32 position, impressionType;
        YBool allowRefill, reusable, unbounded;
    } cases[] = {
        {Y_FALSE, 0, 0, 0, Y_FALSE, Y_FALSE, Y_FALSE},
        {Y_TRUE, 0, 20, 10, Y_FALSE, Y_FALSE, Y_FALSE},
        {Y_FALSE, ytfAllowRefill | ytfNoCopy | ytfSkipGs, 0, 0, Y_TRUE, Y_FALSE, Y_FALSE},
        {7, ytfReusable | ytfUnboundedCoordinates, 20, 10, Y_FALSE, Y_TRUE, Y_TRUE},
    };
    for (const auto& c : cases) {
        HYFingerRecord hRecord = nullptr;
        ASSERT_EQ(YFingerRecordCreateEx(c.isPalm, 640, 480, 500, 1000, c.flags, &hRecord), 0);
        FingerRecordHolder record(hRecord);
        const YFingerRecord& fields = fingerRecordFields(record);
        EXPECT_EQ(fields.width, 640);
        EXPECT_EQ(fields.height, 480);
        EXPECT_EQ(fields.horzResolution, 500);
        EXPECT_EQ(fields.vertResolution, 1000);
        EXPECT_EQ(fields.position, c.position);
        EXPECT_EQ(fields.impressionType, c.impressionType);
        EXPECT_EQ(fields.patternClass, 0);
        // 255 is the starting value of both quality and G, while the other properties compared
        // here start at 0.
        EXPECT_EQ(fields.quality, 255);
        EXPECT_EQ(fields.g, 255);
        EXPECT_EQ(fields.cbeffProductType, 0);
        EXPECT_EQ(fields.subRecordFlags, 0);
        EXPECT_EQ(fields.ridgeCountsType, 0);
        EXPECT_EQ(fields.minutiaFormat, 0);
        EXPECT_EQ(fields.allowRefill, c.allowRefill);
        EXPECT_EQ(fields.reusable, c.reusable);
        EXPECT_EQ(fields.unboundedCoordinates, c.unbounded);
        EXPECT_EQ(fields.boWidth, 0);
        EXPECT_EQ(fields.boHeight, 0);
        for (const YFingerSubRecord& subRecord : fields.subRecords) {
            EXPECT_EQ(subRecord.base.type, YFingerSubRecordTypeDescriptor());
            // A sub-record is an object in its own right that points back to the record. This link
            // is what keeps a caller from freeing it separately.
            EXPECT_EQ(subRecord.base.owner, record.get());
            EXPECT_TRUE(subRecord.decoded);
            EXPECT_EQ(subRecord.quality, 255);
            EXPECT_TRUE(subRecord.neighborsComplete);
            EXPECT_EQ(subRecord.neighborsType, 0);
            for (const YList* list : {&subRecord.Minutiae, &subRecord.MinutiaeNeighbors}) {
                EXPECT_EQ(list->Count, 0);
                EXPECT_EQ(list->Capacity, 16);
                // The lists start with room for 16 items and may grow up to the largest signed
                // 32-bit number.
                EXPECT_EQ(list->GrowDelta, -1);
                EXPECT_EQ(list->MaxCapacity, 0x7FFFFFFF);
            }
        }
        for (const YList* list : {&fields.Cores, &fields.Deltas, &fields.DoubleCores}) {
            EXPECT_EQ(list->Count, 0);
            EXPECT_EQ(list->Capacity, 16);
        }
    }

    // The shorter create function has no argument for the kind and makes a finger, so the
    // impression type starts at 0 and not at 10.
    HYFingerRecord hRecord = nullptr;
    ASSERT_EQ(YFingerRecordCreate(1, 2, 3, 4, 0, &hRecord), 0);
    FingerRecordHolder record(hRecord);
    YInt32 impressionType = -1;
    EXPECT_EQ(YFingerRecordGetImpressionType(hRecord, &impressionType), 0);
    EXPECT_EQ(impressionType, 0);
}

TEST(YFingerRecord, CreateRefusesANullOutputAndZeroSizes)
{
    // The handle starts with a value that is not null, so the first pass shows that a failed call
    // sets the output to null and does not merely leave it alone.
    HYFingerRecord hRecord = reinterpret_cast<HYFingerRecord>(&hRecord);
    // Each row has a single zero, so each of the four arguments is shown to be checked by itself.
    const YUInt16 sizes[][4] = {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}};
    for (const auto& s : sizes) {
        EXPECT_Y_ERROR(YFingerRecordCreateEx(Y_FALSE, s[0], s[1], s[2], s[3], 0, &hRecord), -10, L"Invalid argument");
        EXPECT_EQ(hRecord, nullptr);
    }
    EXPECT_Y_ERROR(YFingerRecordCreate(1, 1, 1, 1, 0, nullptr), -11, L"Argument is NULL");
}

// Bad handles are tried on a spread of functions, because each entry point has to check its own. A
// null handle gives -11 and a handle of another type gives -10, both naming hRecord.
TEST(YFingerRecord, HandleChecksNameTheRecord)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    YInt32 value = 0;
    YUInt16 width = 0;
    HYFingerRecord hClone = nullptr;
    EXPECT_Y_ERROR(YFingerRecordGetPosition(nullptr, &value), -11, L"hRecord is NULL", L"hRecord");
    EXPECT_Y_ERROR(YFingerRecordGetWidth(nullptr, &width), -11, L"hRecord is NULL", L"hRecord");
    EXPECT_Y_ERROR(YFingerRecordClone(nullptr, &hClone), -11, L"hRecord is NULL", L"hRecord");
    EXPECT_Y_ERROR(YFingerRecordGetMinutiaCount(nullptr, &value), -11, L"hRecord is NULL", L"hRecord");
    EXPECT_Y_ERROR(YFingerRecordGetCoreCount(nullptr, &value), -11, L"hRecord is NULL", L"hRecord");
    // A sub-record is an object of another type.
    HYFingerSubRecord hSubRecord = ytest::subRecordHandle(record, yfsrSubRecord);
    EXPECT_Y_ERROR(YFingerRecordGetPosition(hSubRecord, &value), -10, L"hRecord type is not the one that is expected",
                   L"hRecord");
    EXPECT_Y_ERROR(YFingerRecordSortMinutiae(hSubRecord, 5), -10, L"hRecord type is not the one that is expected",
                   L"hRecord");
    // Here the handle is good and the output is null: the code is -11 again, but the message
    // speaks of the argument and not of hRecord.
    EXPECT_Y_ERROR(YFingerRecordGetPosition(record.get(), nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YFingerRecordClone(record.get(), nullptr), -11, L"Argument is NULL");
    // Freeing a sub-record's handle does nothing: the record owns it.
    YObjectFree(hSubRecord);
    // The record is still usable after the call, so its sub-record was not released.
    EXPECT_EQ(YFingerRecordGetMinutiaCount(record.get(), &value), 0);
}

// Compares two sub-records by value and requires that their lists lie in separate memory. The
// counts are asserted first because they set the length of the byte comparisons; a mismatch leaves
// this helper at once, before memory past the shorter list could be read.
void expectSameSubRecord(const YFingerSubRecord& a, const YFingerSubRecord& b)
{
    EXPECT_EQ(a.quality, b.quality);
    EXPECT_EQ(a.neighborsComplete, b.neighborsComplete);
    EXPECT_EQ(a.neighborsType, b.neighborsType);
    ASSERT_EQ(a.Minutiae.Count, b.Minutiae.Count);
    ASSERT_EQ(a.MinutiaeNeighbors.Count, b.MinutiaeNeighbors.Count);
    EXPECT_NE(a.Minutiae.Items, b.Minutiae.Items);
    // Comparing raw bytes covers whole items, including parts that no getter returns.
    EXPECT_EQ(std::memcmp(a.Minutiae.Items, b.Minutiae.Items, a.Minutiae.Count * sizeof(YFingerMinutia)), 0);
    EXPECT_EQ(std::memcmp(a.MinutiaeNeighbors.Items, b.MinutiaeNeighbors.Items,
                          a.MinutiaeNeighbors.Count * sizeof(YFingerMinutiaNeighbors)),
              0);
}

// Compares two lists of points item by item with the point's own equality. The storage must differ
// even when both lists are empty, or releasing one record would take the other's memory along.
template <typename Point>
void expectSamePoints(const YList& a, const YList& b)
{
    ASSERT_EQ(a.Count, b.Count);
    EXPECT_NE(a.Items, b.Items);
    for (YInt32 i = 0; i < a.Count; ++i) EXPECT_TRUE(Y_LIST_ITEMS(a, Point)[i] == Y_LIST_ITEMS(b, Point)[i]) << i;
}

TEST(YFingerRecord, CloneEqualsItsSourceFieldByFieldAndOutlivesIt)
{
    for (bool palm : {false, true}) {
        // These two flags are given only to the source. The clone call takes no flags, so the
        // clone can have them only by copying.
        FingerRecordHolder source = ytest::newSyntheticRecord(palm, ytfReusable | ytfUnboundedCoordinates);
        ytest::SyntheticContents contents;
        contents.gridWidth = 7;
        contents.gridHeight = 5;
        ytest::fillSyntheticRecord(source, palm ? 77 : 78, contents);
        YFingerRecord& from = fingerRecordFields(source);
        // The values differ by kind because the setters guard them: 33 is a palm position and 7 a
        // finger position, and a palm takes no pattern class but 0.
        ASSERT_EQ(YFingerRecordSetPosition(source.get(), palm ? 33 : 7), 0);
        ASSERT_EQ(YFingerRecordSetPatternClass(source.get(), palm ? 0 : 15), 0);
        ASSERT_EQ(YFingerRecordSetQuality(source.get(), 61), 0);
        ASSERT_EQ(YFingerRecordSetG(source.get(), 3), 0);
        // Lists of a kind kept explicitly, as the extractor leaves them.
        from.ridgeCountsType = yfrctVariableNeighborsWithIndexes;
        for (YFingerSubRecord& subRecord : from.subRecords) {
            subRecord.neighborsType = yfrctVariableNeighborsWithIndexes;
            for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
                YFingerMinutiaNeighbors& list = Y_LIST_ITEMS(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors)[i];
                list.count = 1;
                // The modulo binds before the bitwise or, so the low half holds the index of the
                // next minutia, wrapping to 0 at the last one, and 0x1234 fills the high half. The
                // extra bits show whether the clone copies the whole number or only the index.
                list.entries[0] = {(i + 1) % subRecord.MinutiaeNeighbors.Count | 0x12340000, static_cast<YByte>(i)};
            }
        }

        HYFingerRecord hClone = nullptr;
        ASSERT_EQ(YFingerRecordClone(source.get(), &hClone), 0);
        FingerRecordHolder clone(hClone);
        const YFingerRecord& to = fingerRecordFields(clone);
        EXPECT_EQ(to.allowRefill, from.allowRefill);
        EXPECT_EQ(to.reusable, Y_TRUE);
        EXPECT_EQ(to.unboundedCoordinates, Y_TRUE);
        EXPECT_EQ(to.width, from.width);
        EXPECT_EQ(to.height, from.height);
        EXPECT_EQ(to.horzResolution, from.horzResolution);
        EXPECT_EQ(to.vertResolution, from.vertResolution);
        EXPECT_EQ(to.position, palm ? 33 : 7);
        EXPECT_EQ(to.impressionType, from.impressionType);
        EXPECT_EQ(to.patternClass, palm ? 0 : 15);
        EXPECT_EQ(to.quality, 61);
        EXPECT_EQ(to.g, 3);
        // This value and the flags of 31 below were put there by fillSyntheticRecord; a new record
        // has 0 in both.
        EXPECT_EQ(to.cbeffProductType, 0x0100);
        EXPECT_EQ(to.subRecordFlags, 31);
        EXPECT_EQ(to.ridgeCountsType, yfrctVariableNeighborsWithIndexes);
        EXPECT_EQ(to.minutiaFormat, 7);
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
            SCOPED_TRACE(i);
            // The owner is the one pointer that must not be copied as it is: it has to name the
            // clone, or the sub-record would refer to a record that may be gone.
            EXPECT_EQ(to.subRecords[i].base.owner, clone.get());
            expectSameSubRecord(to.subRecords[i], from.subRecords[i]);
        }
        expectSamePoints<YFingerCore>(to.Cores, from.Cores);
        expectSamePoints<YFingerDelta>(to.Deltas, from.Deltas);
        expectSamePoints<YFingerDoubleCore>(to.DoubleCores, from.DoubleCores);
        ASSERT_EQ(to.boWidth, 7);
        ASSERT_EQ(to.boHeight, 5);
        EXPECT_NE(to.blockOrientations, from.blockOrientations);
        // 7 by 5 cells of one byte each.
        EXPECT_EQ(std::memcmp(to.blockOrientations, from.blockOrientations, 35), 0);

        // The clone owns copies of everything: it stays whole once the source is gone.
        std::vector<YFingerMinutia> expected = ytest::minutiaeOf(ytest::subRecordHandle(source, yfsrLightSubRecord));
        std::vector<YByte> grid(from.blockOrientations, from.blockOrientations + 35);
        source.reset();
        EXPECT_EQ(ytest::minutiaeOf(ytest::subRecordHandle(clone, yfsrLightSubRecord)), expected);
        YFingerCore core{};
        EXPECT_EQ(YFingerRecordGetCore(clone.get(), 1, &core), 0);
        YFingerMinutiaNeighbor neighbor{};
        EXPECT_EQ(YFingerRecordGetMinutiaNeighbor(clone.get(), 0, 0, &neighbor), 0);
        // Minutia 0 was given index 1 with 0x1234 in the high half. The getter returns 1, so it
        // drops the high bits that the clone still holds.
        EXPECT_EQ(neighbor.index, 1);
        EXPECT_EQ(neighbor.ridgeCount, 0);
        EXPECT_EQ(std::vector<YByte>(to.blockOrientations, to.blockOrientations + 35), grid);
    }
}

// The default contents have no grid. The clone must then have a null pointer along with its zero
// sizes, not an empty block of memory.
TEST(YFingerRecord, CloneOfARecordWithoutGridHasNone)
{
    FingerRecordHolder source = ytest::newSyntheticRecord(false);
    ytest::fillSyntheticRecord(source, 5, ytest::SyntheticContents{});
    HYFingerRecord hClone = nullptr;
    ASSERT_EQ(YFingerRecordClone(source.get(), &hClone), 0);
    FingerRecordHolder clone(hClone);
    EXPECT_EQ(fingerRecordFields(clone).boWidth, 0);
    EXPECT_EQ(fingerRecordFields(clone).boHeight, 0);
    EXPECT_EQ(fingerRecordFields(clone).blockOrientations, nullptr);
}

// A clone gets only the bytes of its source's grid; a later refill of the clone with a
// larger grid grows the storage instead of writing past it.
TEST(YFingerRecord, BlockOrientationStorageOfACloneGrowsForALargerGrid)
{
    FingerRecordHolder source = ytest::newSyntheticRecord(false, ytfReusable);
    ytest::SyntheticContents contents;
    contents.gridWidth = 2;
    contents.gridHeight = 3;
    ytest::fillSyntheticRecord(source, 9, contents);
    HYFingerRecord hClone = nullptr;
    ASSERT_EQ(YFingerRecordClone(source.get(), &hClone), 0);
    FingerRecordHolder clone(hClone);
    YFingerRecord& fields = fingerRecordFields(clone);
    // 2 by 3 cells, with no spare room. This is the tight case that the larger grid below has to
    // get past.
    EXPECT_EQ(fields.blockOrientationsCapacity, 6u);

    ASSERT_EQ(y::templates::reserveBlockOrientations(fields, 128 * 128), 0);
    EXPECT_EQ(fields.blockOrientationsCapacity, 16384u);
    // Writing to the last of the 16384 bytes would run past the old 6 if only the recorded
    // capacity had grown.
    std::memset(fields.blockOrientations, 7, 16384); // every byte is the record's
    // Kept to show that asking for 100 bytes neither moves the storage nor shrinks it.
    const YByte* storage = fields.blockOrientations;
    ASSERT_EQ(y::templates::reserveBlockOrientations(fields, 100), 0);
    EXPECT_EQ(fields.blockOrientations, storage); // smaller grids reuse it
    EXPECT_EQ(fields.blockOrientationsCapacity, 16384u);
}

TEST(YFingerRecord, ReadInfoDisposeOwnsNothing)
{
    // The structure lives on the stack and holds plain numbers, so disposing of it must release
    // nothing. A null pointer is accepted as well, and the size stays readable afterwards.
    YFingerRecordReadInfo info{3, 0, 100, 32};
    EXPECT_EQ(YFingerRecordReadInfoDispose(&info), 0);
    EXPECT_EQ(YFingerRecordReadInfoDispose(nullptr), 0);
    EXPECT_EQ(info.size, 100u);
}

} // namespace
