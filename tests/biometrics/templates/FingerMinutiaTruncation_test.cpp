/*
 * Checks the two ways of cutting a minutia list down to a maximum count: dropping the lowest
 * qualities below a threshold, and dropping the minutiae farthest from a centre that is computed
 * again after each removal. Tables give the indexes that survive, and pick() turns them into the
 * expected minutiae, which keep their original order. Further tests cover the argument limits for
 * finger and palm, the choice of sub-records, sums at the coordinate limit, and the renumbering of
 * neighbour lists.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <vector>

namespace {

using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;
using ytest::subRecordHandle;

// Position and angle repeat the index, so minutiae of equal quality can still be told apart when
// the survivors are compared.
std::vector<YFingerMinutia> withQualities(const std::vector<int>& qualities)
{
    std::vector<YFingerMinutia> minutiae;
    for (size_t i = 0; i < qualities.size(); ++i) {
        minutiae.push_back({static_cast<YUInt16>(i), static_cast<YUInt16>(i), yfmtEnd, static_cast<YByte>(i),
                            static_cast<YByte>(qualities[i]), 255, 255});
    }
    return minutiae;
}

std::vector<YFingerMinutia> pick(const std::vector<YFingerMinutia>& minutiae, const std::vector<int>& indexes)
{
    std::vector<YFingerMinutia> picked;
    for (int index : indexes) picked.push_back(minutiae[static_cast<size_t>(index)]);
    return picked;
}

// The lowest quality goes first, and removal ends once maxCount is met or the lowest one left
// reaches the threshold. With threshold 25 and maxCount 2, the two 10s and the 20 go, then 30
// stops it with three left, so maxCount is not a guaranteed upper limit. Of the equal 10s, index 1
// goes before index 3.
TEST(FingerMinutiaTruncation, ByQualityDropsTheLowestBelowTheThreshold)
{
    const std::vector<YFingerMinutia> set = withQualities({30, 10, 50, 10, 90, 20});
    const struct {
        YByte threshold;
        YInt32 maxCount;
        std::vector<int> kept;
    } cases[] = {
        {0, 2, {0, 1, 2, 3, 4, 5}},   // nothing lies below 0
        {100, 6, {0, 1, 2, 3, 4, 5}}, // not more than maxCount
        {100, 9, {0, 1, 2, 3, 4, 5}},
        {100, 2, {2, 4}},
        {25, 2, {0, 2, 4}},        // stops at the first quality reaching 25
        {11, 0, {0, 2, 4, 5}},
        {100, 5, {0, 2, 3, 4, 5}}, // equal qualities go by index
        {100, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << int{c.threshold} << " maxCount " << c.maxCount);
        FingerRecordHolder record = ytest::newSyntheticRecord(false);
        ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), yfmfQuality), 0);
        ytest::addMinutiae(subRecordHandle(record, yfsrSubRecord), set);
        ASSERT_EQ(YFingerRecordTruncateMinutiaeByQuality(record.get(), c.threshold, c.maxCount), 0);
        EXPECT_EQ(ytest::minutiaeOf(subRecordHandle(record, yfsrSubRecord)), pick(set, c.kept));
        // The neighbour lists run parallel to the minutiae, so both counts must shrink together.
        EXPECT_EQ(fingerRecordFields(record).subRecords[0].MinutiaeNeighbors.Count, static_cast<YInt32>(c.kept.size()));
    }

    // Without qualities in the format nothing happens.
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    // The arguments used below, threshold 100 and maxCount 0, would empty the list if the format
    // had qualities.
    ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), yfmfCurvature), 0);
    ytest::addMinutiae(subRecordHandle(record, yfsrSubRecord), set);
    // Read back from the record rather than taken from set, so the comparison does not depend on
    // which fields this format stores.
    const std::vector<YFingerMinutia> stored = ytest::minutiaeOf(subRecordHandle(record, yfsrSubRecord));
    EXPECT_EQ(YFingerRecordTruncateMinutiaeByQuality(record.get(), 100, 0), 0);
    EXPECT_EQ(YFingerSubRecordTruncateMinutiaeByQuality(subRecordHandle(record, yfsrSubRecord), 100, 0), 0);
    EXPECT_EQ(ytest::minutiaeOf(subRecordHandle(record, yfsrSubRecord)), stored);
}

// The threshold may be 0 to 100; maxCount may be 0 to 255 for a finger and 0 to 65535 for a palm.
// The rows with format 0 show that the arguments are checked even where the call would have
// nothing to do. The records hold no minutiae, so only the checks are at work.
TEST(FingerMinutiaTruncation, ArgumentsAreCheckedAgainstTheKind)
{
    const struct {
        bool palm;
        YInt32 format;
        YByte threshold;
        YInt32 maxCount;
        bool accepted;
    } cases[] = {
        {false, 1, 100, 255, true},  {false, 1, 101, 0, false},   {false, 1, 0, -1, false},
        {false, 1, 0, 256, false},   {true, 1, 0, 65535, true},   {true, 1, 0, 65536, false},
        {false, 0, 101, 0, false},   {false, 0, 0, 256, false},   {true, 0, 255, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.palm ? "palm" : "finger") << " format " << c.format << " threshold "
                                        << int{c.threshold} << " maxCount " << c.maxCount);
        FingerRecordHolder record = ytest::newSyntheticRecord(c.palm);
        ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), c.format), 0);
        const YResult expected = c.accepted ? 0 : -12;
        EXPECT_EQ(YFingerRecordTruncateMinutiaeByQuality(record.get(), c.threshold, c.maxCount), expected);
        if (!c.accepted) {
            EXPECT_TRUE(ytest::hasError(-12, L"Argument is out of range"));
        }
        EXPECT_EQ(YFingerSubRecordTruncateMinutiaeByQuality(subRecordHandle(record, 2), c.threshold, c.maxCount),
                  expected);
        // The distance calls take no threshold. Rows refused for their threshold alone have a
        // valid maxCount and would be accepted here, so they are left out.
        if (c.threshold <= 100) {
            EXPECT_EQ(YFingerRecordTruncateMinutiae(record.get(), c.maxCount), expected);
            EXPECT_EQ(YFingerSubRecordTruncateMinutiae(subRecordHandle(record, 3), c.maxCount), expected);
        }
    }
}

TEST(FingerMinutiaTruncation, ByDistanceDropsTheFarthestFromTheMovingCentre)
{
    //                                            0       1        2        3          4         5
    const std::vector<YFingerMinutia> set = {{0, 0, 1, 0, 0, 255, 255},    {10, 0, 1, 0, 0, 255, 255},
                                             {0, 10, 1, 0, 0, 255, 255},   {10, 10, 1, 0, 0, 255, 255},
                                             {100, 100, 1, 0, 0, 255, 255}, {5, 5, 1, 0, 0, 255, 255}};
    // Centre (21, 21): 4 goes. Centre (5, 5) of the rest: 0-3 tie, 0 goes. Centre
    // (6, 6): 1 and 2 tie, 1 goes. Centre (5, 8): 2 and 3 tie, 2 goes. Centre (8, 8):
    // 5 goes, farther than 3.
    const struct {
        // The centre is the mean rounded to the nearest whole number, halves upwards: 125 / 6
        // gives 21, 25 / 4 gives 6, and 15 / 2 gives 8 for the last two. On equal distance the
        // lower index goes first, so the order of removal is 4, 0, 1, 2, 5.
        YInt32 maxCount;
        std::vector<int> kept;
    } cases[] = {
        {6, {0, 1, 2, 3, 4, 5}}, {5, {0, 1, 2, 3, 5}}, {4, {1, 2, 3, 5}}, {3, {2, 3, 5}}, {2, {3, 5}}, {1, {3}}, {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxCount);
        // Each count starts from the full set, so every row runs the whole chain of removals down
        // to its count.
        FingerRecordHolder record = ytest::newSyntheticRecord(false);
        ytest::addMinutiae(subRecordHandle(record, yfsrSubRecord), set);
        ASSERT_EQ(YFingerRecordTruncateMinutiae(record.get(), c.maxCount), 0);
        EXPECT_EQ(ytest::minutiaeOf(subRecordHandle(record, yfsrSubRecord)), pick(set, c.kept));
    }
}

TEST(FingerMinutiaTruncation, RecordTruncatesEveryPresentSubRecordOnly)
{
    for (YInt32 flags : {0, 1, 7, 31}) {
        SCOPED_TRACE(flags);
        FingerRecordHolder record = ytest::newSyntheticRecord(false);
        ytest::SyntheticContents contents;
        contents.minutiaCount = 50;
        ytest::fillSyntheticRecord(record, 23, contents);
        // Changed after filling, so a sub-record whose flag is cleared still holds its 50 minutiae
        // and any wrong access to it shows.
        fingerRecordFields(record).subRecordFlags = flags;
        // Three calls in a row, so that each kind of truncation passes over the absent
        // sub-records; the last, with maxCount 0, empties the present ones.
        ASSERT_EQ(YFingerRecordTruncateMinutiae(record.get(), 20), 0);
        ASSERT_EQ(YFingerRecordTruncateMinutiaeByQuality(record.get(), 100, 10), 0);
        ASSERT_EQ(YFingerRecordTruncateMinutiae(record.get(), 0), 0);
        const YFingerRecord& fields = fingerRecordFields(record);
        for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
            // Index 0 is present whatever the flags, and index i needs bit i - 1: flags 7 mean
            // indexes 0 to 3.
            const bool present = i == 0 || (flags & (1 << (i - 1))) != 0;
            EXPECT_EQ(fields.subRecords[i].Minutiae.Count, present ? 0 : 50) << i;
            EXPECT_EQ(fields.subRecords[i].MinutiaeNeighbors.Count, fields.subRecords[i].Minutiae.Count) << i;
        }
    }
}

// A full palm sub-record at the top of the coordinate range: the centre's sums reach
// 2^30 and more and must not wrap.
TEST(FingerMinutiaTruncation, FullPalmSubRecordAtTheCoordinateLimit)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(true);
    HYFingerSubRecord hSubRecord = subRecordHandle(record, yfsrSubRecord);
    const YInt32 count = YFINGERR_MAX_PALM_MINUTIA_COUNT;
    // Neither first nor last in the list, so the stray can reach an end only by being measured as
    // the farthest.
    const YInt32 stray = 30000;
    for (YInt32 i = 0; i < count; ++i) {
        // All the others share one point at the limit. The centre lies at or next to it as long as
        // the sums are right, which leaves the stray farthest by a wide margin.
        const YUInt16 at = i == stray ? 0 : YFINGERR_MAX_PALM_COORDINATE;
        const YFingerMinutia minutia{at, at, yfmtEnd, static_cast<YByte>(i), 0, 255, 255};
        ASSERT_EQ(YFingerRecordAddMinutia(record.get(), &minutia), 0);
    }
    std::vector<YInt32> oldIndexes(static_cast<size_t>(count));
    // Order 18 puts the farthest first and order 17 the nearest first. The second sort reports
    // indexes as the first one left them, so the stray is then known as 0 and no longer as 30000.
    ASSERT_EQ(YFingerSubRecordSortMinutiae(hSubRecord, 18, oldIndexes.data()), 0);
    EXPECT_EQ(oldIndexes[0], stray);
    ASSERT_EQ(YFingerSubRecordSortMinutiae(hSubRecord, 17, oldIndexes.data()), 0);
    EXPECT_EQ(oldIndexes[static_cast<size_t>(count - 1)], 0); // the stray, last again

    ASSERT_EQ(YFingerRecordTruncateMinutiae(record.get(), count - 1), 0);
    const std::vector<YFingerMinutia> kept = ytest::minutiaeOf(hSubRecord);
    ASSERT_EQ(kept.size(), static_cast<size_t>(count - 1));
    // The stray is the only minutia with x = 0, so this shows that it was the one removed.
    for (const YFingerMinutia& minutia : kept) ASSERT_EQ(minutia.x, YFINGERR_MAX_PALM_COORDINATE);
}

// Survivors keep their lists, renumbered; references to removed minutiae become empty
// entries, and the distance and direction bits of a reusable record stay.
TEST(FingerMinutiaTruncation, SurvivingListsAreRenumbered)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false, ytfReusable);
    ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), yfmfQuality), 0);
    ytest::addMinutiae(subRecordHandle(record, yfsrSubRecord), withQualities({30, 10, 50, 10, 90, 20}));
    YFingerRecord& fields = fingerRecordFields(record);
    fields.ridgeCountsType = yfrctVariableNeighborsWithIndexes;
    for (YFingerSubRecord& each : fields.subRecords) each.neighborsType = yfrctVariableNeighborsWithIndexes;
    YFingerSubRecord& subRecord = fields.subRecords[yfsrSubRecord];
    auto* lists = Y_LIST_ITEMS(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors);
    for (YInt32 i = 0; i < 6; ++i) {
        lists[i].count = 2;
        // The low 16 bits hold the neighbour's index and 0x0042 above them must come through
        // unchanged. Minutia i points to the next two, wrapping at 6, with ridge counts i and 10 +
        // i that tell list and slot apart: minutia 4 points to 5 with count 4 and to 0 with count
        // 14.
        lists[i].entries[0] = {0x00420000 | (i + 1) % 6, static_cast<YByte>(i)};
        lists[i].entries[1] = {0x00420000 | (i + 2) % 6, static_cast<YByte>(10 + i)};
    }

    // Drops 1 and 3 (quality 10): 0 2 4 5 become 0 1 2 3.
    ASSERT_EQ(YFingerRecordTruncateMinutiaeByQuality(record.get(), 100, 4), 0);
    ASSERT_EQ(subRecord.MinutiaeNeighbors.Count, 4);
    const YFingerMinutiaNeighbor empty{-1, 255};
    const YFingerMinutiaNeighbor expected[4][2] = {
        {empty, {0x00420000 | 1, 10}},       // former 0: 1 gone, 2 -> 1
        {empty, {0x00420000 | 2, 12}},       // former 2: 3 gone, 4 -> 2
        {{0x00420000 | 3, 4}, {0x00420000 | 0, 14}}, // former 4: 5 -> 3, 0 -> 0
        {{0x00420000 | 0, 5}, empty},        // former 5: 0 -> 0, 1 gone
    };
    for (int k = 0; k < 4; ++k) {
        // An entry whose minutia is gone is blanked where it stands; the list is not closed up, so
        // its count stays 2 and the other entry keeps its slot.
        EXPECT_EQ(lists[k].count, 2) << k;
        EXPECT_EQ(lists[k].entries[0], expected[k][0]) << k;
        EXPECT_EQ(lists[k].entries[1], expected[k][1]) << k;
    }
}

} // namespace
