// Truncating a sub-record's minutiae: by quality, or by distance from the centre of
// the minutiae kept; both remove a set of minutiae at once.
#include "biometrics/templates/FingerMinutiaCentre.h"
#include "biometrics/templates/FingerNeighbors.h"
#include "core/YCheck.h"

#include <algorithm>
#include <cstdint>

using namespace y::templates;

namespace {

constexpr YInt32 removed = -1;

// Marks the minutiae that the truncation by quality drops: in ascending quality (ties
// by index), the first count - maxCount, stopping at the first whose quality reaches
// the threshold.
YResult markLowQuality(const YFingerSubRecord& subRecord, YByte threshold, YInt32 maxCount, YInt32* marks)
{
    const YInt32 count = subRecord.Minutiae.Count;
    const YFingerMinutia* minutiae = minutiaeOf(subRecord);
    // Quality (at most 100) above a 16-bit index: one key orders both.
    ScratchArray<YUInt32> byQuality;
    Y_RETURN_IF_FAILED(byQuality.allocate(count));
    for (YInt32 i = 0; i < count; ++i) byQuality[i] = YUInt32{minutiae[i].quality} << 16 | static_cast<YUInt32>(i);
    std::sort(byQuality.data(), byQuality.data() + count);
    for (YInt32 k = 0; k < count - maxCount; ++k) {
        const auto index = static_cast<YInt32>(byQuality[k] & 0xFFFF);
        if (minutiae[index].quality >= threshold) break;
        marks[index] = removed;
    }
    return Y_OK;
}

// Marks count - maxCount minutiae, one at a time: the one farthest from the centre of
// those not yet marked (the lowest index on ties).
void markFarthest(const YFingerSubRecord& subRecord, YInt32 maxCount, YInt32* marks)
{
    const YInt32 count = subRecord.Minutiae.Count;
    const YFingerMinutia* minutiae = minutiaeOf(subRecord);
    int64_t sumX = 0, sumY = 0;
    for (YInt32 i = 0; i < count; ++i) {
        sumX += minutiae[i].x;
        sumY += minutiae[i].y;
    }
    for (YInt32 kept = count; kept > maxCount; --kept) {
        const MinutiaCentre centre = MinutiaCentre::fromSums(sumX, sumY, kept);
        YInt32 farthest = -1;
        int64_t farthestDistance = -1;
        for (YInt32 i = 0; i < count; ++i) {
            if (marks[i] == removed) continue;
            const int64_t distance = centre.squaredDistanceTo(minutiae[i]);
            if (distance > farthestDistance) {
                farthest = i;
                farthestDistance = distance;
            }
        }
        marks[farthest] = removed;
        sumX -= minutiae[farthest].x;
        sumY -= minutiae[farthest].y;
    }
}

// Runs a marking step on a sub-record holding more than maxCount minutiae and removes
// what it marked.
template <typename Mark>
YResult truncate(YFingerSubRecord& subRecord, YInt32 maxCount, Mark mark)
{
    YFingerRecord& record = recordOfSubRecord(subRecord);
    Y_RETURN_IF_FAILED(updateSubRecord(record, subRecord));
    const YInt32 count = subRecord.Minutiae.Count;
    if (count <= maxCount) return Y_OK;
    ScratchArray<YInt32> marks;
    Y_RETURN_IF_FAILED(marks.allocate(count));
    std::fill(marks.data(), marks.data() + count, 0);
    Y_RETURN_IF_FAILED(mark(marks.data()));
    return removeMinutiaSet(record, subRecord, marks.data());
}

} // namespace

namespace y::templates {

YResult checkQualityTruncation(const YFingerRecord& record, YByte threshold, YInt32 maxCount)
{
    if (threshold > YFINGERR_MAX_MINUTIA_QUALITY) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    return checkMaxMinutiaCount(record, maxCount);
}

YResult checkMaxMinutiaCount(const YFingerRecord& record, YInt32 maxCount)
{
    if (maxCount < 0 || maxCount > limitsOf(record).minutiae) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    return Y_OK;
}

YResult removeMinutiaSet(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32* newIndexOf)
{
    const YInt32 count = subRecord.Minutiae.Count;
    // The memory of the rebuild first, so that a refusal leaves the sub-record whole.
    NeighborRebuild rebuild;
    Y_RETURN_IF_FAILED(rebuild.reserve(record, count));
    YFingerMinutia* minutiae = minutiaeOf(subRecord);
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    YInt32 kept = 0;
    for (YInt32 i = 0; i < count; ++i) {
        if (newIndexOf[i] == removed) continue;
        minutiae[kept] = minutiae[i];
        lists[kept] = lists[i];
        newIndexOf[i] = kept++;
    }
    if (kept == count) return Y_OK;
    subRecord.Minutiae.Count = kept;
    subRecord.MinutiaeNeighbors.Count = kept;
    if (record.ridgeCountsType == yfrctNone) return Y_OK;
    remapNeighborIndexes(subRecord, newIndexOf, count);
    // Free lists keep what is left of them; sector lists are searched again.
    rebuild.run(record, subRecord);
    return Y_OK;
}

} // namespace y::templates

extern "C" {

YResult YFingerSubRecordTruncateMinutiaeByQuality(HYFingerSubRecord hSubRecord, YByte threshold, YInt32 maxCount)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    const YFingerRecord& record = recordOfSubRecord(*pSubRecord);
    Y_RETURN_IF_FAILED(checkQualityTruncation(record, threshold, maxCount));
    // Without qualities there is nothing to truncate by.
    if ((record.minutiaFormat & yfmfQuality) == 0) return Y_OK;
    return truncate(*pSubRecord, maxCount,
                    [&](YInt32* marks) { return markLowQuality(*pSubRecord, threshold, maxCount, marks); });
}

YResult YFingerSubRecordTruncateMinutiae(HYFingerSubRecord hSubRecord, YInt32 maxCount)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    Y_RETURN_IF_FAILED(checkMaxMinutiaCount(recordOfSubRecord(*pSubRecord), maxCount));
    return truncate(*pSubRecord, maxCount, [&](YInt32* marks) {
        markFarthest(*pSubRecord, maxCount, marks);
        return Y_OK;
    });
}

} // extern "C"
