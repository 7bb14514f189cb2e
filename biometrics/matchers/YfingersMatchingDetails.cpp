// Finger template matching details records in memory: making, clearing, freeing.
#include "biometrics/matchers/FingersMatchingDetailsInternal.h"

#include "biometrics/matchers/RecordItemsMemory.h"

namespace y::matchers {

YResult YfingersMatchingDetailsCreate(YBool isPalm, YInt32 itemCount, YfingersMatchingDetails** ppDetails)
{
    Y_RETURN_IF_FAILED(allocateItemsRecord(itemCount, maxFingersMatchingItems, ppDetails));
    (*ppDetails)->isPalm = isPalm != 0 ? Y_TRUE : Y_FALSE;
    YfingersMatchingDetailsClear(*ppDetails);
    return Y_OK;
}

void YfingersMatchingDetailsClear(YfingersMatchingDetails* pDetails)
{
    pDetails->score = 0;
    for (YInt32 i = 0; i < pDetails->itemCount; ++i) {
        YfingersMatchingDetailsItem& item = pDetails->items[i];
        item.score = 0;
        item.galleryRecordIndex = -1;
        if (item.details != nullptr) YFingerMatchingDetailsClear(item.details);
    }
}

} // namespace y::matchers

extern "C" void YfingersMatchingDetailsFree(YfingersMatchingDetails* pDetails)
{
    y::matchers::freeItemsRecord(pDetails, YFingerMatchingDetailsFree);
}
