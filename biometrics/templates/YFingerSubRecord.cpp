// The sub-record: its type, lazy decoding, and the minutia functions that the record
// runs on its main sub-record.
//
// Every function that changes minutiae or reads neighbours first brings the
// sub-record up to date (stored minutiae decoded, lists of the record's kind), and
// only then checks indexes and limits against the real count: its result is the same
// whether the record was read with ytfNoCopy or not.
#include "biometrics/templates/YFingerSubRecord.h"

#include "biometrics/templates/FingerMinutiaDecoding.h"
#include "biometrics/templates/FingerNeighbors.h"
#include "core/YCheck.h"

#include <cstring>

using namespace y::templates;

// Sub-records live inside their record and are never freed on their own.
Y_DEFINE_TYPE(YFingerSubRecord, YObjectTypeDescriptor, Y_FALSE, YFingerSubRecord, nullptr, 0, nullptr, nullptr)

namespace {

YResult decodeSubRecord(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    return subRecord.decoded ? Y_OK : decodeStoredMinutiae(record, subRecord);
}

// The caller's minutia as the record stores it: fields the record's format does not
// carry take their absent values; then the checks (-10).
YResult normalizedMinutia(const YFingerRecord& record, const YFingerMinutia* pValue, YFingerMinutia* pMinutia)
{
    YFingerMinutia minutia = *pValue;
    if ((record.minutiaFormat & yfmfQuality) == 0) minutia.quality = YFINGERR_NO_MINUTIA_QUALITY;
    if ((record.minutiaFormat & yfmfCurvature) == 0) minutia.curvature = YFINGERR_NO_MINUTIA_CURVATURE;
    if ((record.minutiaFormat & yfmfG) == 0) minutia.g = YFINGERR_NO_MINUTIA_G;
    if (!minutiaValid(record, minutia)) return y::raise(Y_ERROR_ARGUMENT);
    *pMinutia = minutia;
    return Y_OK;
}

bool movedOrTurned(const YFingerMinutia& before, const YFingerMinutia& after)
{
    return before.x != after.x || before.y != after.y || before.angle != after.angle;
}

// The sub-record, brought up to date for a function that reads neighbours or changes
// minutiae.
YResult openUpdatedSubRecord(HYFingerSubRecord hSubRecord, YFingerSubRecord** ppSubRecord)
{
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, ppSubRecord));
    return updateSubRecord(recordOfSubRecord(**ppSubRecord), **ppSubRecord);
}

// The prologue of setting and inserting a minutia: the handle, the caller's minutia
// (-11, then its checks, -10), then the sub-record brought up to date.
YResult openForStoring(HYFingerSubRecord hSubRecord, const YFingerMinutia* pValue, YFingerSubRecord** ppSubRecord,
                       YFingerMinutia* pMinutia)
{
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, ppSubRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    YFingerRecord& record = recordOfSubRecord(**ppSubRecord);
    Y_RETURN_IF_FAILED(normalizedMinutia(record, pValue, pMinutia));
    return updateSubRecord(record, **ppSubRecord);
}

// One minutia's list, for the neighbour functions: the handle, then their pointer
// argument (-11), then the minutia index once the sub-record is up to date.
YResult neighborListAt(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex, const void* pArgument,
                       YFingerSubRecord** ppSubRecord, YFingerMinutiaNeighbors** ppList)
{
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, ppSubRecord));
    if (pArgument == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    YFingerSubRecord& subRecord = **ppSubRecord;
    Y_RETURN_IF_FAILED(updateSubRecord(recordOfSubRecord(subRecord), subRecord));
    YFingerMinutiaNeighbors list{};
    Y_RETURN_IF_FAILED(Y_LIST_GET(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors, minutiaIndex, &list));
    *ppList = &neighborListsOf(subRecord)[minutiaIndex];
    return Y_OK;
}

// The checks of a new entry for a list of the record's kind: lists saved without
// indexes take a new ridge count only; an empty entry has an unknown ridge count, and
// free lists have no empty entries.
YResult checkNewNeighbor(const YFingerRecord& record, const YFingerMinutiaNeighbor& current,
                         const YFingerMinutiaNeighbor& value)
{
    const YInt32 type = record.ridgeCountsType;
    if ((type == yfrctFourNeighbors || type == yfrctEightNeighbors) && value.index != plainNeighborIndex(current.index))
        return y::raise(Y_ERROR_INVALID_OPERATION);
    if (value.index == noNeighbor &&
        (type == yfrctVariableNeighborsWithIndexes || value.ridgeCount != unknownRidgeCount)) {
        return y::raise(Y_ERROR_ARGUMENT);
    }
    return Y_OK;
}

YFingerMinutiaNeighbor publicNeighbor(const YFingerMinutiaNeighbor& entry)
{
    return {plainNeighborIndex(entry.index), entry.ridgeCount};
}

} // namespace

namespace y::templates {

YResult openSubRecord(HYFingerSubRecord hSubRecord, YFingerSubRecord** ppSubRecord)
{
    YErrorClear();
    Y_CHECK_HANDLE(hSubRecord, YFingerSubRecordTypeDescriptor());
    *ppSubRecord = fingerSubRecordOf(hSubRecord);
    return Y_OK;
}

YResult updateSubRecord(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    Y_RETURN_IF_FAILED(decodeSubRecord(record, subRecord));
    return followRidgeCountsType(record, subRecord);
}

YResult updateAllSubRecords(YFingerRecord& record)
{
    for (YFingerSubRecord& subRecord : record.subRecords) Y_RETURN_IF_FAILED(updateSubRecord(record, subRecord));
    return Y_OK;
}

YResult decodeAllSubRecords(YFingerRecord& record)
{
    for (YFingerSubRecord& subRecord : record.subRecords) Y_RETURN_IF_FAILED(decodeSubRecord(record, subRecord));
    return Y_OK;
}

} // namespace y::templates

extern "C" {

YResult YFingerSubRecordUpdate(HYFingerSubRecord hSubRecord)
{
    YFingerSubRecord* pSubRecord = nullptr;
    return openUpdatedSubRecord(hSubRecord, &pSubRecord);
}

YResult YFingerSubRecordGetMinutiaCount(HYFingerSubRecord hSubRecord, YInt32* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = pSubRecord->Minutiae.Count;
    return Y_OK;
}

YResult YFingerSubRecordGetMinutiaCapacity(HYFingerSubRecord hSubRecord, YInt32* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = pSubRecord->Minutiae.Capacity;
    return Y_OK;
}

YResult YFingerSubRecordSetMinutiaCapacity(HYFingerSubRecord hSubRecord, YInt32 value)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    // Both lists hold the same count, so they accept the same capacities; the
    // neighbour lists go first so that a refusal leaves the minutia list as it was.
    Y_RETURN_IF_FAILED(YListSetCapacity(&pSubRecord->MinutiaeNeighbors, sizeof(YFingerMinutiaNeighbors), value));
    return YListSetCapacity(&pSubRecord->Minutiae, sizeof(YFingerMinutia), value);
}

YResult YFingerSubRecordGetMinutia(HYFingerSubRecord hSubRecord, YInt32 index, YFingerMinutia* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    return Y_LIST_GET(pSubRecord->Minutiae, YFingerMinutia, index, pValue);
}

YResult YFingerSubRecordGetMinutiae(HYFingerSubRecord hSubRecord, YFingerMinutia* arValues)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    if (arValues == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    std::memcpy(arValues, pSubRecord->Minutiae.Items,
                static_cast<size_t>(pSubRecord->Minutiae.Count) * sizeof(YFingerMinutia));
    return Y_OK;
}

YResult YFingerSubRecordSetMinutia(HYFingerSubRecord hSubRecord, YInt32 index, const YFingerMinutia* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    YFingerMinutia minutia{};
    Y_RETURN_IF_FAILED(openForStoring(hSubRecord, pValue, &pSubRecord, &minutia));
    YFingerRecord& record = recordOfSubRecord(*pSubRecord);
    YFingerMinutia previous{};
    Y_RETURN_IF_FAILED(Y_LIST_GET(pSubRecord->Minutiae, YFingerMinutia, index, &previous));

    YFingerMinutia& stored = minutiaeOf(*pSubRecord)[index];
    stored = minutia;
    if (listsFollowGeometry(record.ridgeCountsType) && movedOrTurned(previous, minutia)) {
        YResult result = rebuildNeighbors(record, *pSubRecord);
        if (result < 0) {
            stored = previous;
            return result;
        }
    }
    return Y_OK;
}

YResult YFingerSubRecordAddMinutia(HYFingerSubRecord hSubRecord, const YFingerMinutia* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    // Stored minutiae count too: the end is known once the sub-record is decoded.
    Y_RETURN_IF_FAILED(decodeSubRecord(recordOfSubRecord(*pSubRecord), *pSubRecord));
    return YFingerSubRecordInsertMinutia(hSubRecord, pSubRecord->Minutiae.Count, pValue);
}

YResult YFingerSubRecordInsertMinutia(HYFingerSubRecord hSubRecord, YInt32 index, const YFingerMinutia* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    YFingerMinutia minutia{};
    Y_RETURN_IF_FAILED(openForStoring(hSubRecord, pValue, &pSubRecord, &minutia));
    YFingerRecord& record = recordOfSubRecord(*pSubRecord);
    YList& minutiae = pSubRecord->Minutiae;
    YList& lists = pSubRecord->MinutiaeNeighbors;
    if (minutiae.Count >= limitsOf(record).minutiae) return y::raise(Y_ERROR_INVALID_OPERATION);

    // Room for the new list first: once the minutia is in, its list goes in too.
    Y_RETURN_IF_FAILED(Y_LIST_ENSURE_CAPACITY(lists, YFingerMinutiaNeighbors, lists.Count + 1));
    Y_RETURN_IF_FAILED(Y_LIST_INSERT(minutiae, YFingerMinutia, index, &minutia));
    const YFingerMinutiaNeighbors empty = emptyNeighborList();
    Y_RETURN_IF_FAILED(Y_LIST_INSERT(lists, YFingerMinutiaNeighbors, index, &empty));
    YResult result = neighborsAfterMinutiaInserted(record, *pSubRecord, index);
    if (result < 0) {
        YListRemoveAt(&minutiae, sizeof(YFingerMinutia), index, nullptr);
        YListRemoveAt(&lists, sizeof(YFingerMinutiaNeighbors), index, nullptr);
    }
    return result;
}

YResult YFingerSubRecordRemoveMinutiaAt(HYFingerSubRecord hSubRecord, YInt32 index)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openUpdatedSubRecord(hSubRecord, &pSubRecord));
    YFingerRecord& record = recordOfSubRecord(*pSubRecord);
    YFingerMinutia minutia{};
    Y_RETURN_IF_FAILED(Y_LIST_GET(pSubRecord->Minutiae, YFingerMinutia, index, &minutia));
    const YFingerMinutiaNeighbors list = neighborListsOf(*pSubRecord)[index];
    YListRemoveAt(&pSubRecord->Minutiae, sizeof(YFingerMinutia), index, nullptr);
    YListRemoveAt(&pSubRecord->MinutiaeNeighbors, sizeof(YFingerMinutiaNeighbors), index, nullptr);
    YResult result = neighborsAfterMinutiaRemoved(record, *pSubRecord, index);
    if (result < 0) {
        // The lists still hold the room the removed entries took.
        YListInsert(&pSubRecord->Minutiae, sizeof(YFingerMinutia), index, &minutia, nullptr);
        YListInsert(&pSubRecord->MinutiaeNeighbors, sizeof(YFingerMinutiaNeighbors), index, &list, nullptr);
    }
    return result;
}

YResult YFingerSubRecordClearMinutiae(HYFingerSubRecord hSubRecord)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    YFingerRecord& record = recordOfSubRecord(*pSubRecord);
    // Stored minutiae are decoded first so that nothing is left to decode later.
    Y_RETURN_IF_FAILED(decodeSubRecord(record, *pSubRecord));
    YListClear(&pSubRecord->Minutiae);
    YListClear(&pSubRecord->MinutiaeNeighbors);
    pSubRecord->neighborsComplete = Y_TRUE;
    pSubRecord->neighborsType = record.ridgeCountsType;
    return Y_OK;
}

YResult YFingerSubRecordGetMinutiaNeighborCount(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex, YInt32* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    YFingerMinutiaNeighbors* pList = nullptr;
    Y_RETURN_IF_FAILED(neighborListAt(hSubRecord, minutiaIndex, pValue, &pSubRecord, &pList));
    *pValue = pList->count;
    return Y_OK;
}

YResult YFingerSubRecordGetMinutiaNeighbor(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex, YInt32 index,
                                           YFingerMinutiaNeighbor* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    YFingerMinutiaNeighbors* pList = nullptr;
    Y_RETURN_IF_FAILED(neighborListAt(hSubRecord, minutiaIndex, pValue, &pSubRecord, &pList));
    if (index < 0 || index >= pList->count) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    *pValue = publicNeighbor(pList->entries[index]);
    return Y_OK;
}

YResult YFingerSubRecordGetMinutiaNeighbors(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex,
                                            YFingerMinutiaNeighbor* arValues)
{
    YFingerSubRecord* pSubRecord = nullptr;
    YFingerMinutiaNeighbors* pList = nullptr;
    Y_RETURN_IF_FAILED(neighborListAt(hSubRecord, minutiaIndex, arValues, &pSubRecord, &pList));
    for (YInt32 k = 0; k < pList->count; ++k) arValues[k] = publicNeighbor(pList->entries[k]);
    return Y_OK;
}

YResult YFingerSubRecordSetMinutiaNeighbor(HYFingerSubRecord hSubRecord, YInt32 minutiaIndex, YInt32 index,
                                           const YFingerMinutiaNeighbor* pValue)
{
    YFingerSubRecord* pSubRecord = nullptr;
    YFingerMinutiaNeighbors* pList = nullptr;
    Y_RETURN_IF_FAILED(neighborListAt(hSubRecord, minutiaIndex, pValue, &pSubRecord, &pList));
    if (index < 0 || index >= pList->count) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    const YFingerMinutiaNeighbor value = *pValue;
    if (value.index < noNeighbor || value.index >= pSubRecord->Minutiae.Count) return y::raise(Y_ERROR_ARGUMENT);
    const YFingerRecord& record = recordOfSubRecord(*pSubRecord);
    YFingerMinutiaNeighbor& entry = pList->entries[index];
    Y_RETURN_IF_FAILED(checkNewNeighbor(record, entry, value));
    // A reusable record keeps the distance and direction with the index (none when the
    // neighbour is beyond the table's reach).
    const YInt32 word = value.index == noNeighbor
                            ? noNeighbor
                            : neighborIndexWord(*pSubRecord, minutiaIndex, value.index, record.reusable != Y_FALSE);
    entry = {word, value.ridgeCount};
    return Y_OK;
}

YResult YFingerSubRecordComputeNeighbors(HYFingerSubRecord hSubRecord, YInt32 type)
{
    YFingerSubRecord* pSubRecord = nullptr;
    Y_RETURN_IF_FAILED(openSubRecord(hSubRecord, &pSubRecord));
    YFingerRecord& record = recordOfSubRecord(*pSubRecord);
    Y_RETURN_IF_FAILED(decodeSubRecord(record, *pSubRecord));
    Y_RETURN_IF_FAILED(checkNeighborStorage(*pSubRecord));
    // The search fills entries that hold no neighbour; ridge counts already set stay
    // with the neighbours it finds.
    dropNeighborIndexes(*pSubRecord);
    searchNeighbors(record, *pSubRecord, type);
    return Y_OK;
}

} // extern "C"
