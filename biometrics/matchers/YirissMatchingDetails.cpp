// Iris template matching details records in memory: making, clearing, freeing.
#include "biometrics/matchers/IrissMatchingDetailsInternal.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

namespace y::matchers {

YResult YirissMatchingDetailsCreate(YInt32 itemCount, YirissMatchingDetails** ppDetails)
{
    Y_CHECK_NOT_NULL(ppDetails);
    *ppDetails = nullptr;
    if (itemCount < 0 || itemCount > maxIrissMatchingItems) return raiseOutOfRange(L"itemCount");
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(YirissMatchingDetails), &block));
    auto* pDetails = static_cast<YirissMatchingDetails*>(block);
    if (itemCount > 0) {
        void* items = nullptr;
        const YResult result =
            YMemAllocZeroed(static_cast<YSizeType>(itemCount) * sizeof(YirissMatchingDetailsItem), &items);
        if (result < 0) {
            YMemFree(block);
            return result;
        }
        pDetails->items = static_cast<YirissMatchingDetailsItem*>(items);
        pDetails->itemCount = itemCount;
    }
    YirissMatchingDetailsClear(pDetails);
    *ppDetails = pDetails;
    return Y_OK;
}

void YirissMatchingDetailsClear(YirissMatchingDetails* pDetails)
{
    pDetails->score = 0;
    for (YInt32 i = 0; i < pDetails->itemCount; ++i) {
        YirissMatchingDetailsItem& item = pDetails->items[i];
        item.score = 0;
        item.galleryRecordIndex = -1;
        if (item.details != nullptr) item.details->score = 0;
    }
}

} // namespace y::matchers

extern "C" void YirissMatchingDetailsFree(YirissMatchingDetails* pDetails)
{
    if (pDetails == nullptr) return;
    for (YInt32 i = 0; i < pDetails->itemCount; ++i) YIrisMatchingDetailsFree(pDetails->items[i].details);
    YMemFree(pDetails->items);
    YMemFree(pDetails);
}
