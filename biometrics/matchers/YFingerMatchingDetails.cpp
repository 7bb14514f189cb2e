// Finger matching details records in memory: making, clearing, copying, freeing.
#include "biometrics/matchers/FingerMatchingDetailsInternal.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <algorithm>

namespace y::matchers {

YResult allocateSlotPairs(YFingerSubRecordMatchingDetails& slot, YInt32 capacity)
{
    YMemFree(slot.pairs);
    slot.pairs = nullptr;
    slot.pairCapacity = -1;
    if (capacity < 0) return Y_OK;
    if (capacity > 0) {
        void* block = nullptr;
        Y_RETURN_IF_FAILED(YMemAlloc(sizeof(YFingerMinutiaPair) * static_cast<YSizeType>(capacity), &block));
        slot.pairs = static_cast<YFingerMinutiaPair*>(block);
    }
    slot.pairCapacity = capacity;
    return Y_OK;
}

} // namespace y::matchers

namespace {

void clearSlot(YFingerSubRecordMatchingDetails& slot)
{
    slot.centerX = slot.centerY = 0;
    slot.rotation = 0;
    slot.translationX = slot.translationY = 0;
    slot.pairCount = -1;
    slot.score = -1;
    slot.consistentPairCount = -1;
}

YResult copySlot(YFingerSubRecordMatchingDetails& destination, const YFingerSubRecordMatchingDetails& source)
{
    if (source.pairCount > 0 && (destination.pairs == nullptr || source.pairCount > destination.pairCapacity))
        return y::raiseOutOfRange(L"pDstDetails pair capacity");
    destination.centerX = source.centerX;
    destination.centerY = source.centerY;
    destination.rotation = source.rotation;
    destination.translationX = source.translationX;
    destination.translationY = source.translationY;
    destination.pairCount = source.pairCount;
    if (source.pairCount > 0) std::copy_n(source.pairs, source.pairCount, destination.pairs);
    destination.score = source.score;
    destination.consistentPairCount = source.consistentPairCount;
    return Y_OK;
}

} // namespace

extern "C" {

YResult YFingerMatchingDetailsCreate(YBool isPalm, const YInt32 pPairCapacities[YFINGERMD_SUB_RECORD_COUNT],
                                     YFingerMatchingDetails** ppDetails)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(ppDetails);
    *ppDetails = nullptr;
    Y_CHECK_NOT_NULL(pPairCapacities);
    const YInt32 maxPairs = y::matchers::maxPairsOf(isPalm != 0);
    for (int k = 0; k < YFINGERMD_SUB_RECORD_COUNT; ++k)
        if (pPairCapacities[k] < -1 || pPairCapacities[k] > maxPairs) return y::raiseOutOfRange(L"pairCapacity");
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(YFingerMatchingDetails), &block));
    auto* pDetails = static_cast<YFingerMatchingDetails*>(block);
    pDetails->isPalm = isPalm != 0 ? Y_TRUE : Y_FALSE;
    for (auto& slot : pDetails->subRecords) slot.pairCapacity = -1;
    for (int k = 0; k < YFINGERMD_SUB_RECORD_COUNT; ++k) {
        const YResult result = y::matchers::allocateSlotPairs(pDetails->subRecords[k], pPairCapacities[k]);
        if (Y_FAILED(result)) {
            YFingerMatchingDetailsFree(pDetails);
            return result;
        }
    }
    YFingerMatchingDetailsClear(pDetails);
    *ppDetails = pDetails;
    return Y_OK;
}

YResult YFingerMatchingDetailsClear(YFingerMatchingDetails* pDetails)
{
    Y_CHECK_NOT_NULL(pDetails);
    pDetails->score = 0;
    for (auto& slot : pDetails->subRecords) clearSlot(slot);
    return Y_OK;
}

YResult YFingerMatchingDetailsCopy(YFingerMatchingDetails* pDstDetails, const YFingerMatchingDetails* pSrcDetails)
{
    Y_CHECK_NOT_NULL(pDstDetails);
    Y_CHECK_NOT_NULL(pSrcDetails);
    if (pDstDetails == pSrcDetails) return Y_OK;
    pDstDetails->isPalm = pSrcDetails->isPalm;
    pDstDetails->score = pSrcDetails->score;
    for (int k = 0; k < YFINGERMD_SUB_RECORD_COUNT; ++k)
        Y_RETURN_IF_FAILED(copySlot(pDstDetails->subRecords[k], pSrcDetails->subRecords[k]));
    return Y_OK;
}

void YFingerMatchingDetailsFree(YFingerMatchingDetails* pDetails)
{
    if (pDetails == nullptr) return;
    for (auto& slot : pDetails->subRecords) YMemFree(slot.pairs);
    YMemFree(pDetails);
}

} // extern "C"
