/*
 * Checks minutia editing on a finger record, both through the record-level functions and through
 * those that take a sub-record handle. One fixed scenario edits the main sub-record and compares
 * the inverted one with a snapshot taken beforehand. The random test runs 400 steps per seed and
 * mirrors each accepted edit in a vector per sub-record. After each step the structural rules are
 * checked on the whole record, and the edited list is read back and compared with its vector.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <algorithm>
#include <vector>

namespace {

using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;
using ytest::subRecordHandle;

// The record's minutia functions act on the main sub-record only.
TEST(YFingerRecordMinutiae, RecordFunctionsActOnTheMainSubRecord)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(false);
    ytest::SyntheticContents contents;
    contents.minutiaCount = 8;
    ytest::fillSyntheticRecord(record, 31, contents);
    const std::vector<YFingerMinutia> inverted = ytest::minutiaeOf(subRecordHandle(record, yfsrInvertedSubRecord));

    const YFingerMinutia minutia{7, 8, yfmtEnd, 9, 10, 11, 12};
    // Inserting at 0 raises the count from 8 to 9, so index 8 is then the former last minutia.
    // Removing it brings the count back to 8 and leaves the new one at the front.
    ASSERT_EQ(YFingerRecordInsertMinutia(record.get(), 0, &minutia), 0);
    ASSERT_EQ(YFingerRecordRemoveMinutiaAt(record.get(), 8), 0);
    YInt32 count = 0;
    ASSERT_EQ(YFingerRecordGetMinutiaCount(record.get(), &count), 0);
    EXPECT_EQ(count, 8);
    std::vector<YFingerMinutia> all(8);
    ASSERT_EQ(YFingerRecordGetMinutiae(record.get(), all.data()), 0);
    EXPECT_EQ(all[0], minutia);
    EXPECT_EQ(all, ytest::minutiaeOf(subRecordHandle(record, yfsrSubRecord)));
    ASSERT_EQ(YFingerRecordClearMinutiae(record.get()), 0);
    EXPECT_EQ(fingerRecordFields(record).subRecords[yfsrSubRecord].Minutiae.Count, 0);
    EXPECT_EQ(ytest::minutiaeOf(subRecordHandle(record, yfsrInvertedSubRecord)), inverted);
}

// The invariants every sequence of calls keeps.
void expectConsistent(const YFingerRecord& record)
{
    const y::templates::FingerRecordLimits& limits = y::templates::limitsOf(record);
    // Goes through all slots whatever subRecordFlags says, because the random steps also edit
    // sub-records whose flag may be clear.
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        const YFingerSubRecord& subRecord = record.subRecords[i];
        // Neighbor entries run parallel to the minutiae, so an insert, removal or truncation has
        // to change both lists together.
        ASSERT_EQ(subRecord.MinutiaeNeighbors.Count, subRecord.Minutiae.Count) << i;
        ASSERT_LE(subRecord.Minutiae.Count, limits.minutiae) << i;
        ASSERT_LE(subRecord.Minutiae.Count, subRecord.Minutiae.Capacity) << i;
        ASSERT_LE(subRecord.MinutiaeNeighbors.Count, subRecord.MinutiaeNeighbors.Capacity) << i;
        const auto* minutiae = Y_LIST_ITEMS(subRecord.Minutiae, YFingerMinutia);
        for (YInt32 k = 0; k < subRecord.Minutiae.Count; ++k) {
            ASSERT_TRUE(y::templates::pointInsideRecord(record, minutiae[k].x, minutiae[k].y)) << i << " " << k;
            ASSERT_LE(minutiae[k].quality, 100);
            ASSERT_GE(minutiae[k].type, 0);
            ASSERT_LE(minutiae[k].type, 3);
        }
    }
}

// A valid minutia, or now and then one that some check refuses.
YFingerMinutia randomMinutia(ytest::SyntheticRandom& random, bool palm, bool* valid)
{
    YFingerMinutia minutia = ytest::syntheticMinutiae(random.next(), 1, palm)[0];
    *valid = true;
    switch (random.between(0, 12)) {
    case 0:
        // Only x is pushed out of range: 500 to 3500 for a finger, 16384 to 16484 for a palm.
        minutia.x = static_cast<YUInt16>(palm ? 16384 + random.between(0, 100) : 500 + random.between(0, 3000));
        *valid = false;
        break;
    case 1:
        // One past the highest type, 3, that expectConsistent accepts.
        minutia.type = 4;
        *valid = false;
        break;
    case 2:
        // The valid flag stays true here, so callers must test quality <= 100 themselves, after
        // zeroing the quality for formats that lack it.
        minutia.quality = 101;
        break; // refused only while the format carries qualities
    default:
        break;
    }
    return minutia;
}

// Tells whether part can be made from whole by deletions alone, keeping the order. With whole {A,
// B, C}, part {A, C} moves at to 2 and passes, while {C, A} stops at 1 and fails. An empty part
// passes.
bool isSubsequence(const std::vector<YFingerMinutia>& part, const std::vector<YFingerMinutia>& whole)
{
    size_t at = 0;
    for (const YFingerMinutia& minutia : whole) {
        if (at < part.size() && part[at] == minutia) ++at;
    }
    return at == part.size();
}

// Random sequences of inserts, sets, removals, sorts and truncations through the
// record and the sub-record functions, checked against a model of each sub-record.
TEST(YFingerRecordMinutiae, RandomSequencesKeepTheRecordConsistent)
{
    const YUInt32 orders[] = {5, 6, 9, 10, 13, 14, 17, 18, 0x01000001, 0x01000002, 0x80000001, 0x80000002};
    // The seed also picks the setup: 3, 6, 9 and 12 use palm records, 1, 5 and 9 reusable ones. A
    // failure can be replayed from the traced seed.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        ytest::SyntheticRandom random(seed * 7919);
        const bool palm = seed % 3 == 0;
        FingerRecordHolder record = ytest::newSyntheticRecord(palm, seed % 4 == 1 ? ytfReusable : 0);
        YFingerRecord& fields = fingerRecordFields(record);
        // Drawn once and set while the record is still empty, so the same field masking holds for
        // all 400 steps.
        const YInt32 format = static_cast<YInt32>(random.between(0, 7));
        ASSERT_EQ(YFingerRecordSetMinutiaFormat(record.get(), format), 0);
        ASSERT_EQ(YFingerRecordSetCbeffProductType(record.get(), 0x0100), 0);
        // The flags decide which sub-records a whole-record truncation is expected to touch; see
        // subRecordPresent below.
        fields.subRecordFlags = seed % 2 == 0 ? 31 : 7;
        std::vector<std::vector<YFingerMinutia>> model(YFINGERR_SUB_RECORD_COUNT);

        for (int step = 0; step < 400; ++step) {
            const int target = static_cast<int>(random.between(0, YFINGERR_SUB_RECORD_COUNT - 1));
            HYFingerSubRecord hSubRecord = subRecordHandle(record, target);
            // A reference, so changes to expected are changes to the model itself.
            std::vector<YFingerMinutia>& expected = model[static_cast<size_t>(target)];
            const auto count = static_cast<YInt32>(expected.size());
            const int action = static_cast<int>(random.between(0, 99));
            // Inserts take 45 of 100 draws and removals 20, so the lists tend to grow as steps go
            // on.
            if (action < 45) {
                bool valid = false;
                YFingerMinutia minutia = randomMinutia(random, palm, &valid);
                if ((format & yfmfQuality) == 0) minutia.quality = 0;
                if ((format & yfmfCurvature) == 0) minutia.curvature = 255;
                if ((format & yfmfG) == 0) minutia.g = 255;
                // Must follow the masking: a quality of 101 has become 0 if the format has no
                // qualities, and is then acceptable.
                valid = valid && minutia.quality <= 100;
                // Reaches one step past both ends. With 3 minutiae, -1 and 4 must be refused,
                // while 3 appends.
                const auto index = static_cast<YInt32>(random.between(-1, count + 1));
                const YResult result = target == 0 && random.chance(50)
                                           ? YFingerRecordInsertMinutia(record.get(), index, &minutia)
                                           : YFingerSubRecordInsertMinutia(hSubRecord, index, &minutia);
                if (valid && index >= 0 && index <= count) {
                    ASSERT_EQ(result, 0);
                    expected.insert(expected.begin() + index, minutia);
                } else {
                    ASSERT_LT(result, 0);
                }
            } else if (action < 60) {
                bool valid = false;
                YFingerMinutia minutia = randomMinutia(random, palm, &valid);
                const auto index = static_cast<YInt32>(random.between(-1, count));
                // The minutia is passed unmasked, unlike in the insert branch, so the function
                // itself has to reset the fields the format lacks. The model copy is masked only
                // afterwards.
                const YResult result = YFingerSubRecordSetMinutia(hSubRecord, index, &minutia);
                if ((format & yfmfQuality) == 0) minutia.quality = 0;
                if ((format & yfmfCurvature) == 0) minutia.curvature = 255;
                if ((format & yfmfG) == 0) minutia.g = 255;
                if (valid && minutia.quality <= 100 && index >= 0 && index < count) {
                    ASSERT_EQ(result, 0);
                    expected[static_cast<size_t>(index)] = minutia;
                } else {
                    ASSERT_LT(result, 0);
                }
            } else if (action < 80) {
                const auto index = static_cast<YInt32>(random.between(-1, count));
                const YResult result = YFingerSubRecordRemoveMinutiaAt(hSubRecord, index);
                if (index >= 0 && index < count) {
                    ASSERT_EQ(result, 0);
                    expected.erase(expected.begin() + index);
                } else {
                    // The index is the only argument that can be wrong here, so the exact code is
                    // checked. Insert and set may fail for several reasons and are only required
                    // to return a negative value.
                    ASSERT_EQ(result, -12);
                }
            } else if (action < 90) {
                const YUInt32 order = orders[random.between(0, 11)];
                std::vector<YInt32> oldIndexes(expected.size());
                // An empty list also gets here, with a data pointer that may be null, and must
                // still succeed.
                ASSERT_EQ(YFingerSubRecordSortMinutiae(hSubRecord, order, oldIndexes.data()), 0);
                // The returned indexes must be a permutation: sorted, they have to read 0 to count
                // - 1, with no gap or repeat.
                std::vector<YInt32> sortedIndexes = oldIndexes;
                std::sort(sortedIndexes.begin(), sortedIndexes.end());
                for (YInt32 k = 0; k < count; ++k) ASSERT_EQ(sortedIndexes[static_cast<size_t>(k)], k);
                std::vector<YFingerMinutia> sorted;
                // Entry k holds the former position of the minutia now at k. For {A, B, C}, the
                // indexes {2, 0, 1} give {C, A, B}.
                for (YInt32 former : oldIndexes) sorted.push_back(expected[static_cast<size_t>(former)]);
                expected = sorted;
            } else {
                // Ranges from emptying the target to a limit above its size, which must change
                // nothing.
                const auto maxCount = static_cast<YInt32>(random.between(0, count + 2));
                const bool byQuality = random.chance(50);
                const auto threshold = static_cast<YByte>(random.between(0, 100));
                const bool whole = random.chance(30);
                std::vector<std::vector<YFingerMinutia>> before = model;
                if (whole) {
                    ASSERT_EQ(byQuality ? YFingerRecordTruncateMinutiaeByQuality(record.get(), threshold, maxCount)
                                        : YFingerRecordTruncateMinutiae(record.get(), maxCount),
                              0);
                } else {
                    ASSERT_EQ(byQuality ? YFingerSubRecordTruncateMinutiaeByQuality(hSubRecord, threshold, maxCount)
                                        : YFingerSubRecordTruncateMinutiae(hSubRecord, maxCount),
                              0);
                }
                for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
                    std::vector<YFingerMinutia> now = ytest::minutiaeOf(subRecordHandle(record, i));
                    const std::vector<YFingerMinutia>& was = before[static_cast<size_t>(i)];
                    const bool touched = whole ? y::templates::subRecordPresent(fields, i) : i == target;
                    // Truncation by quality has nothing to judge by when the format carries no
                    // qualities, so the list must then stay whole even above maxCount.
                    if (!touched || was.size() <= static_cast<size_t>(maxCount) ||
                        (byQuality && (format & yfmfQuality) == 0)) {
                        ASSERT_EQ(now, was) << i;
                        continue;
                    }
                    ASSERT_TRUE(isSubsequence(now, was)) << i;
                    if (byQuality) {
                        // The result may stay above maxCount, since only minutiae below the
                        // threshold may go. With limit 2, threshold 50 and qualities 80, 30, 70,
                        // 60, only the 30 can be dropped and three remain.
                        ASSERT_GE(now.size(), static_cast<size_t>(maxCount)) << i;
                        size_t at = 0;
                        // Walks both lists together; a minutia of the old list that does not match
                        // the next survivor was removed, so its quality must be below the
                        // threshold.
                        for (const YFingerMinutia& minutia : was) {
                            if (at < now.size() && now[at] == minutia) {
                                ++at;
                            } else {
                                ASSERT_LT(minutia.quality, threshold) << i;
                            }
                        }
                    } else {
                        ASSERT_EQ(now.size(), static_cast<size_t>(maxCount)) << i;
                    }
                    // The test does not predict which minutiae are dropped, so once the result has
                    // passed these checks the model adopts it.
                    model[static_cast<size_t>(i)] = now;
                }
            }
            expectConsistent(fields);
            // Only the target is compared here. A stray change to another sub-record shows up when
            // that one is next targeted, or at the next truncation, which compares them all.
            ASSERT_EQ(ytest::minutiaeOf(hSubRecord), expected) << "step " << step;
        }
    }
}

} // namespace
