// Face matching details records in memory: making, clearing, freeing.
#include "biometrics/matchers/FacesMatchingDetailsInternal.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

namespace y::matchers {

YResult YfacesMatchingDetailsCreate(YInt32 itemCount, YfacesMatchingDetails** ppDetails)
{
    Y_CHECK_NOT_NULL(ppDetails);
    if (itemCount < -1 || itemCount > maxFacesMatchingItems) return raiseOutOfRange(L"itemCount");
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(YfacesMatchingDetails), &block));
    auto* pDetails = static_cast<YfacesMatchingDetails*>(block);
    if (itemCount > 0) {
        void* items = nullptr;
        YResult result = YMemAllocZeroed(static_cast<YSizeType>(itemCount) * sizeof(YfacesMatchingDetailsItem), &items);
        if (result < 0) {
            YMemFree(block);
            return result;
        }
        pDetails->items = static_cast<YfacesMatchingDetailsItem*>(items);
        pDetails->itemCount = itemCount;
    }
    YfacesMatchingDetailsClear(pDetails);
    *ppDetails = pDetails;
    return Y_OK;
}

void YfacesMatchingDetailsClear(YfacesMatchingDetails* pDetails)
{
    pDetails->score = 0.0;
    pDetails->probeRecordIndex = -1;
    for (YInt32 i = 0; i < pDetails->itemCount; ++i) pDetails->items[i] = {0.0, -1};
}

} // namespace y::matchers

extern "C" void YfacesMatchingDetailsFree(YfacesMatchingDetails* pDetails)
{
    if (pDetails == nullptr) return;
    YMemFree(pDetails->items);
    YMemFree(pDetails);
}
