// The record's minutia functions: each runs its sub-record twin, on the main
// sub-record or on every present sub-record.
#include "biometrics/templates/YFingerRecord.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YCheck.h"

using namespace y::templates;

namespace {

// Clears the error record, checks the record handle and runs twin on the main
// sub-record with the remaining arguments.
template <typename... Args, typename... Passed>
YResult onMainSubRecord(HYFingerRecord hRecord, YResult (*twin)(HYFingerSubRecord, Args...), Passed... args)
{
    // The functions built on this helper see the main sub-record only; the other sub-records of
    // the record keep their minutiae as they are.
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    // Args comes from the twin's signature and Passed from the call, as two separate packs, so an
    // argument that merely converts to the twin's parameter type does not break deduction.
    return twin(handleOfSubRecord(fingerRecordOf(hRecord)->subRecords[yfsrSubRecord]), args...);
}

// Clears the error record, checks the record handle and the arguments (check); then,
// when the operation applies to the record, brings all six sub-records up to date and
// runs twin on every present one in order, stopping at the first failure.
template <typename Check, typename Twin, typename Applies>
YResult onPresentSubRecords(HYFingerRecord hRecord, Check check, Twin twin, Applies applies)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    YFingerRecord& record = *fingerRecordOf(hRecord);
    // Arguments are checked before applies is asked, so a bad argument is reported even when there
    // turns out to be nothing to do.
    Y_RETURN_IF_FAILED(check(record));
    if (!applies(record)) return Y_OK;
    // All sub-records are updated before the first twin runs. If one of them cannot be updated,
    // none has been sorted or truncated yet.
    Y_RETURN_IF_FAILED(updateAllSubRecords(record));
    // There is no rollback: when the twin fails on sub-record 2, the present ones among 0 and 1
    // keep their changes.
    for (int i = 0; i < YFINGERR_SUB_RECORD_COUNT; ++i) {
        if (subRecordPresent(record, i)) Y_RETURN_IF_FAILED(twin(handleOfSubRecord(record.subRecords[i])));
    }
    return Y_OK;
}

// The form for operations that apply to every record: the condition is simply true.
template <typename Check, typename Twin>
YResult onPresentSubRecords(HYFingerRecord hRecord, Check check, Twin twin)
{
    return onPresentSubRecords(hRecord, check, twin, [](const YFingerRecord&) { return true; });
}

} // namespace

extern "C" {

YResult YFingerRecordGetMinutiaCount(HYFingerRecord hRecord, YInt32* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordGetMinutiaCount, pValue);
}

// The capacity read here, and the one set by the next function, belong to the main sub-record's
// list alone.
YResult YFingerRecordGetMinutiaCapacity(HYFingerRecord hRecord, YInt32* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordGetMinutiaCapacity, pValue);
}

YResult YFingerRecordSetMinutiaCapacity(HYFingerRecord hRecord, YInt32 value)
{
    return onMainSubRecord(hRecord, YFingerSubRecordSetMinutiaCapacity, value);
}

YResult YFingerRecordGetMinutia(HYFingerRecord hRecord, YInt32 index, YFingerMinutia* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordGetMinutia, index, pValue);
}

// No array length is passed, so the caller has to provide room for as many elements as
// YFingerRecordGetMinutiaCount gives.
YResult YFingerRecordGetMinutiae(HYFingerRecord hRecord, YFingerMinutia* arValues)
{
    return onMainSubRecord(hRecord, YFingerSubRecordGetMinutiae, arValues);
}

YResult YFingerRecordSetMinutia(HYFingerRecord hRecord, YInt32 index, const YFingerMinutia* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordSetMinutia, index, pValue);
}

// The new minutia goes to the main sub-record; the other present sub-records do not receive it.
YResult YFingerRecordAddMinutia(HYFingerRecord hRecord, const YFingerMinutia* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordAddMinutia, pValue);
}

YResult YFingerRecordInsertMinutia(HYFingerRecord hRecord, YInt32 index, const YFingerMinutia* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordInsertMinutia, index, pValue);
}

// Removes from the main sub-record only, unlike the truncating functions below, which work on
// every present sub-record.
YResult YFingerRecordRemoveMinutiaAt(HYFingerRecord hRecord, YInt32 index)
{
    return onMainSubRecord(hRecord, YFingerSubRecordRemoveMinutiaAt, index);
}

// The other sub-records keep their minutiae, so a record cleared here may still hold some.
YResult YFingerRecordClearMinutiae(HYFingerRecord hRecord)
{
    return onMainSubRecord(hRecord, YFingerSubRecordClearMinutiae);
}

YResult YFingerRecordGetMinutiaNeighborCount(HYFingerRecord hRecord, YInt32 minutiaIndex, YInt32* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordGetMinutiaNeighborCount, minutiaIndex, pValue);
}

// Two indexes are in play: minutiaIndex picks the minutia and index picks one of its neighbors.
YResult YFingerRecordGetMinutiaNeighbor(HYFingerRecord hRecord, YInt32 minutiaIndex, YInt32 index,
                                        YFingerMinutiaNeighbor* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordGetMinutiaNeighbor, minutiaIndex, index, pValue);
}

// Again no array length is passed; YFingerRecordGetMinutiaNeighborCount with the same minutiaIndex
// tells how much room is needed.
YResult YFingerRecordGetMinutiaNeighbors(HYFingerRecord hRecord, YInt32 minutiaIndex, YFingerMinutiaNeighbor* arValues)
{
    return onMainSubRecord(hRecord, YFingerSubRecordGetMinutiaNeighbors, minutiaIndex, arValues);
}

YResult YFingerRecordSetMinutiaNeighbor(HYFingerRecord hRecord, YInt32 minutiaIndex, YInt32 index,
                                        const YFingerMinutiaNeighbor* pValue)
{
    return onMainSubRecord(hRecord, YFingerSubRecordSetMinutiaNeighbor, minutiaIndex, index, pValue);
}

// Each present sub-record is sorted on its own. The order is checked first, without looking at the
// record, so a bad order costs no decoding. The twin's last argument is left null.
YResult YFingerRecordSortMinutiae(HYFingerRecord hRecord, YUInt32 order)
{
    return onPresentSubRecords(
        hRecord, [order](const YFingerRecord&) { return checkSortOrder(order); },
        [order](HYFingerSubRecord hSubRecord) { return YFingerSubRecordSortMinutiae(hSubRecord, order, nullptr); });
}

// Each sub-record is given the whole maxCount, not a share of it: with maxCount 50 and two
// sub-records present, both are handed 50. A record whose format lacks quality gives Y_OK
// unchanged, provided that the arguments pass their check.
YResult YFingerRecordTruncateMinutiaeByQuality(HYFingerRecord hRecord, YByte threshold, YInt32 maxCount)
{
    return onPresentSubRecords(
        hRecord, [=](const YFingerRecord& record) { return checkQualityTruncation(record, threshold, maxCount); },
        [=](HYFingerSubRecord hSubRecord) {
            return YFingerSubRecordTruncateMinutiaeByQuality(hSubRecord, threshold, maxCount);
        },
        // Without qualities there is nothing to truncate by: not even decoding runs.
        [](const YFingerRecord& record) { return (record.minutiaFormat & yfmfQuality) != 0; });
}

// Like the quality form, this hands maxCount to each present sub-record separately, but it needs
// no quality field and so has no condition to skip the work.
YResult YFingerRecordTruncateMinutiae(HYFingerRecord hRecord, YInt32 maxCount)
{
    return onPresentSubRecords(
        hRecord, [maxCount](const YFingerRecord& record) { return checkMaxMinutiaCount(record, maxCount); },
        [maxCount](HYFingerSubRecord hSubRecord) { return YFingerSubRecordTruncateMinutiae(hSubRecord, maxCount); });
}

} // extern "C"
