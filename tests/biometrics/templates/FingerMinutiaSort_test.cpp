/*
 * Checks sorting of finger minutiae by position, angle, distance from the centre, quality, or type
 * with angle. Expected results are written as lists of old indexes, which reordered() turns into
 * the minutiae that should be found, so one table serves both the sub-record call and the record
 * call. The other tests check that refused orders change nothing, that absent sub-records are left
 * alone, and that neighbour lists travel with their minutiae and have their references renumbered.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <vector>

namespace {

using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;
using ytest::subRecordHandle;

// Ties on purpose: 2 and 4 share their place, angle and quality.
//                                              x   y  type angle quality
const std::vector<YFingerMinutia> sortSet = {{10, 5, 2, 100, 30, 255, 255},  // 0
                                             {10, 3, 1, 50, 30, 255, 255},   // 1
                                             {5, 7, 2, 50, 80, 255, 255},    // 2
                                             {20, 5, 1, 200, 10, 255, 255},  // 3
                                             {5, 7, 1, 50, 80, 255, 255},    // 4
                                             {15, 9, 2, 0, 30, 255, 255}};   // 5

// oldIndexes[k] names the place in sortSet of the minutia that belongs at place k after the sort.
std::vector<YFingerMinutia> reordered(const std::vector<YInt32>& oldIndexes)
{
    std::vector<YFingerMinutia> minutiae;
    for (YInt32 index : oldIndexes) minutiae.push_back(sortSet[static_cast<size_t>(index)]);
    return minutiae;
}

FingerRecordHolder recordWithSortSet()
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    EXPECT_EQ(YFingerRecordSetMinutiaFormat(record.get(), yfmfQuality), 0);
    ytest::addMinutiae(subRecordHandle(record, yfsrSubRecord), sortSet);
    return record;
}

// The lowest two bits give the direction, 1 rising and 2 falling, and the other bits the key.
// Orders 5 and 6 go by x, then y; 9 and 10 by y, then x; 13 and 14 by angle; 17 and 18 by
// distance. The 0x01000000 pair goes by quality. The 0x80000000 pair puts type 1 before type 2 in
// both directions and turns round only the angle within a type.
TEST(FingerMinutiaSort, TwelveOrdersKeepEqualKeysInTheirOrder)
{
    // The distance orders measure from the centre (11, 6): squared distances
    // 2, 10, 37, 82, 37, 25.
    const struct {
        YUInt32 order;
        std::vector<YInt32> oldIndexes;
    } cases[] = {
        {5, {2, 4, 1, 0, 5, 3}},           {6, {3, 5, 0, 1, 2, 4}},
        {9, {1, 0, 3, 2, 4, 5}},           {10, {5, 2, 4, 3, 0, 1}},
        {13, {5, 1, 2, 4, 0, 3}},          {14, {3, 0, 1, 2, 4, 5}},
        {17, {0, 1, 5, 2, 4, 3}},          {18, {3, 2, 4, 5, 1, 0}},
        {0x01000001, {3, 0, 1, 5, 2, 4}},  {0x01000002, {2, 4, 0, 1, 5, 3}},
        {0x80000001, {1, 4, 3, 5, 2, 0}},  {0x80000002, {3, 1, 4, 0, 2, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "order 0x" << std::hex << c.order);
        FingerRecordHolder record = recordWithSortSet();
        HYFingerSubRecord hSubRecord = subRecordHandle(record, yfsrSubRecord);
        // No index can be -5, so a slot the sort failed to fill would show.
        std::vector<YInt32> oldIndexes(sortSet.size(), -5);
        ASSERT_EQ(YFingerSubRecordSortMinutiae(hSubRecord, c.order, oldIndexes.data()), 0);
        EXPECT_EQ(oldIndexes, c.oldIndexes);
        EXPECT_EQ(ytest::minutiaeOf(hSubRecord), reordered(c.oldIndexes));

        // A fresh record is needed: on the one already sorted, a record call that did nothing
        // would pass too.
        FingerRecordHolder other = recordWithSortSet();
        ASSERT_EQ(YFingerRecordSortMinutiae(other.get(), c.order), 0);
        EXPECT_EQ(ytest::minutiaeOf(subRecordHandle(other, yfsrSubRecord)), reordered(c.oldIndexes));
    }
}

TEST(FingerMinutiaSort, RefusesOtherOrders)
{
    FingerRecordHolder record = recordWithSortSet();
    // Refused are a key without a direction or with both direction bits (4, 7), a direction
    // without a key (1, 2), unknown keys, and two keys at once (0x81000001).
    const YUInt32 refused[] = {0,          1,          2,          3,          4,          7,          8,
                               11,         12,         15,         16,         19,         20,         21,
                               0x01000000, 0x01000003, 0x02000001, 0x40000001, 0x80000000, 0x80000003,
                               0x80000005, 0x81000001, 0xFFFFFFFF};
    for (YUInt32 order : refused) {
        SCOPED_TRACE(order);
        EXPECT_Y_ERROR(YFingerRecordSortMinutiae(record.get(), order), -10, L"Invalid argument");
        EXPECT_Y_ERROR(YFingerSubRecordSortMinutiae(subRecordHandle(record, yfsrSubRecord), order, nullptr), -10,
                       L"Invalid argument");
    }
    EXPECT_EQ(ytest::minutiaeOf(subRecordHandle(record, yfsrSubRecord)), sortSet);
}

TEST(FingerMinutiaSort, RecordSortsOnlyItsPresentSubRecords)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(true);
    ytest::SyntheticContents contents;
    contents.minutiaCount = 30;
    ytest::fillSyntheticRecord(record, 17, contents);
    // Index 0 counts as present without a flag, and bit 0 adds the next one.
    fingerRecordFields(record).subRecordFlags = 1; // sub-records 1 and 2
    std::vector<std::vector<YFingerMinutia>> before;
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) before.push_back(ytest::minutiaeOf(subRecordHandle(record, i)));

    // Order 10 is y falling, with equal y by x falling, which is what the loop below compares.
    ASSERT_EQ(YFingerRecordSortMinutiae(record.get(), 10), 0);
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        const std::vector<YFingerMinutia> after = ytest::minutiaeOf(subRecordHandle(record, i));
        if (i > yfsrInvertedSubRecord) {
            EXPECT_EQ(after, before[static_cast<size_t>(i)]) << i;
            continue;
        }
        ASSERT_EQ(after.size(), 30u);
        for (size_t k = 1; k < after.size(); ++k) {
            EXPECT_TRUE(after[k - 1].y > after[k].y || (after[k - 1].y == after[k].y && after[k - 1].x >= after[k].x))
                << i << " at " << k;
        }
    }
}

// Lists move with their minutiae and their references follow; a reusable record's
// distance and direction bits stay.
TEST(FingerMinutiaSort, NeighbourListsMoveWithTheirMinutiae)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false, ytfReusable);
    HYFingerSubRecord hSubRecord = subRecordHandle(record, yfsrSubRecord);
    ytest::addMinutiae(hSubRecord, sortSet);
    YFingerRecord& fields = fingerRecordFields(record);
    fields.ridgeCountsType = yfrctVariableNeighborsWithIndexes;
    YFingerSubRecord& subRecord = fields.subRecords[yfsrSubRecord];
    subRecord.neighborsType = yfrctVariableNeighborsWithIndexes;
    // The pointer is used again after the sort, so the list array has to stay in place.
    auto* lists = Y_LIST_ITEMS(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors);
    for (YInt32 i = 0; i < 6; ++i) {
        lists[i].count = 2;
        // The low 16 bits are the neighbour's index and the upper 16 the bits that must survive.
        // With bit 31 set the number is negative, yet it is a real reference; only -1 marks an
        // empty entry. The ridge count i records which minutia the list belonged to.
        lists[i].entries[0] = {static_cast<YInt32>(0x80110000u | static_cast<YUInt32>((i + 1) % 6)),
                               static_cast<YByte>(i)};
        lists[i].entries[1] = {-1, 255};
    }

    std::vector<YInt32> oldIndexes(6);
    ASSERT_EQ(YFingerSubRecordSortMinutiae(hSubRecord, 5, oldIndexes.data()), 0);
    // The inverse of oldIndexes, from former to new place. With {2, 4, 1, 0, 5, 3}, place 0 holds
    // former 2, whose neighbour 3 has moved to place 5, so its entry must read 0x80110005.
    std::vector<YInt32> newIndexOf(6);
    for (YInt32 k = 0; k < 6; ++k) newIndexOf[static_cast<size_t>(oldIndexes[static_cast<size_t>(k)])] = k;
    for (YInt32 k = 0; k < 6; ++k) {
        const YInt32 former = oldIndexes[static_cast<size_t>(k)];
        const YInt32 neighbor = newIndexOf[static_cast<size_t>((former + 1) % 6)];
        EXPECT_EQ(lists[k].count, 2);
        EXPECT_EQ(static_cast<YUInt32>(lists[k].entries[0].index), 0x80110000u | static_cast<YUInt32>(neighbor)) << k;
        EXPECT_EQ(lists[k].entries[0].ridgeCount, former);
        EXPECT_EQ(lists[k].entries[1], (YFingerMinutiaNeighbor{-1, 255}));
    }
}

} // namespace
