// Iris template matching details records in memory: making, clearing, freeing.
#include "biometrics/matchers/IrissMatchingDetailsInternal.h"

#include "biometrics/matchers/RecordItemsMemory.h"

namespace y::matchers {

YResult YirissMatchingDetailsCreate(YInt32 itemCount, YirissMatchingDetails** ppDetails)
{
    Y_RETURN_IF_FAILED(allocateItemsRecord(itemCount, maxIrissMatchingItems, ppDetails));
    YirissMatchingDetailsClear(*ppDetails);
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
    y::matchers::freeItemsRecord(pDetails, YIrisMatchingDetailsFree);
}
